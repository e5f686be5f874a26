// The HTTP interface as a whole: routing, bad input, gzip, percent-decoding, rights, history,
// and the command line (port taken, database that cannot be opened, adding a branch).
#include "auth/Passwords.h"
#include "dataset/DataSetJson.h"
#include "datasets/DataSetSupport.h"
#include "http/Compression.h"
#include "support/ServerFixture.h"

#include <QFile>
#include <QJsonObject>
#include <QTemporaryDir>

using namespace orv::test;

namespace {

// An empty client table with the structure the server declares, plus one new row named 'name'.
void newClientRow(ApiClient& api, orv::MemTable& t, const QString& name)
{
    // The filter is meant to match nothing, so the answer carries only the table's structure. An
    // ASSERT failing here returns only from this function, and the caller goes on with whatever t
    // holds.
    const HttpResult r = api.query(4, "ZZZ_NO_MATCH_ZZZ", true);
    ASSERT_EQ(r.status, 200) << r.text().toStdString();
    r.loadInto(t);
    ASSERT_TRUE(t.active());
    t.append();
    // Key 0 makes the write a creation.
    t.fieldByName("T04_NumCliente")->setAsInteger(0);
    t.fieldByName("T04_Cliente")->setAsString(name);
    t.fieldByName("T04_NumFilial")->setAsInteger(0);
    t.post();
}

// Snapshot compared with the defaulted ==. maxKey catches a row added under a new key even when
// the count ends up the same.
struct DbState
{
    qint64 clients = 0, maxKey = 0, branches = 0;
    bool operator==(const DbState&) const = default;
};

DbState state(TestServer& s)
{
    return {s.count("T04_CLIENT"),
            s.scalar("SELECT COALESCE(MAX(T04_NumCliente), 0) FROM T04_CLIENT").toLongLong(),
            s.count("T00_FILIAL")};
}

// Inserts the user straight into the table, bypassing the API, and hashes the password the way the
// server does. The key is read back by name, so the name must be unique.
int createUser(TestServer& s, const QString& name, const QString& password)
{
    s.exec(
        "INSERT INTO T01_USUARI (T01_Usuario, T01_Senha, T01_Desativado, T01_NomeBusca) VALUES (?, ?, ?, ?)",
        {name, orv::server::hashPassword(password), false, orv::server::nomeBusca(name)});
    return s.scalar("SELECT T01_NumUsuario FROM T01_USUARI WHERE T01_Usuario = ?", {name}).toInt();
}

} // namespace

class HttpTest : public ServerTest
{
};

TEST_P(HttpTest, WriteAnswersTheKeyAndIsRecordedWithDecodedQueryValues)
{
    orv::MemTable t;
    newClientRow(api(), t, "CLIENTE HISTORICO");
    // The query string is decoded after it is split: %26 stays inside ROTINA as '&' instead of
    // starting a new parameter. %C3%AA is UTF-8 for 'ê', so "Form%20Cli%C3%AAntes%26Cia" must be
    // recorded as "Form Cliêntes&Cia".
    const HttpResult r = api().request("POST", "?FLAG=4&ROTINA=Form%20Cli%C3%AAntes%26Cia&NUMUSUARIO=1",
                                       orv::TabelaParaJSONUtf8(t, true));
    ASSERT_EQ(r.status, 200) << r.text().toStdString();
    bool ok = false;
    // The body holds only the new key as text. ok is false for anything else.
    const qint64 key = r.body.toLongLong(&ok);
    ASSERT_TRUE(ok && key > 0) << r.body.constData();
    EXPECT_EQ(
        server()
            .scalar("SELECT rotina FROM HISTORICO WHERE metodo = 'POST' AND flag = '4' AND chave = ? AND "
                    "num_usuario = 1 AND status = 200",
                    {QString::number(key)})
            .toString(),
        "Form Cliêntes&Cia");

    // Deleted with its key in FILTRO, and recorded too.
    ASSERT_EQ(api().remove(4, key, 0, "FormT04_CLIENT_Exclui").status, 200);
    EXPECT_EQ(server().scalar("SELECT COUNT(*) FROM T04_CLIENT WHERE T04_NumCliente = ?", {key}).toInt(), 0);
    EXPECT_EQ(
        server()
            .scalar("SELECT COUNT(*) FROM HISTORICO WHERE metodo = 'DELETE' AND flag = '4' AND chave = ?",
                    {QString::number(key)})
            .toInt(),
        1);
}

TEST_P(HttpTest, AnswersCompressedAsTheClientAsks)
{
    const QByteArray body =
        R"({"FILTRO":"20","INCLUIDESAT":false,"NUMUSUARIO":1,"ROTINA":"T","DATA1":"","DATA2":""})";
    // With gzip off, the answer is uncompressed. It is the reference body that every case below is
    // decoded and compared against.
    ApiClient::Options none;
    none.gzip = false;
    const HttpResult plain = api().request("GET", "?FLAG=0", body, none);
    ASSERT_EQ(plain.status, 200);
    EXPECT_TRUE(plain.contentEncoding.isEmpty());
    orv::MemTable t;
    orv::JSONParaTabelaUtf8(t, plain.body);
    EXPECT_GE(t.recordCount(), 2); // branches 0 and 1 at least

    // q=0 removes a coding, names and spaces around ';' are accepted in any case, and zstd wins
    // over gzip when both are allowed. Codings outside gzip and zstd, or none at all, give an
    // uncompressed answer.
    const struct
    {
        const char* accept;
        const char* coding; // what the server must answer with
    } cases[] = {
        {"gzip", "gzip"},
        {"zstd", "zstd"},
        {"deflate, gzip, br, zstd", "zstd"}, // what libcurl offers: zstd preferred
        {"gzip, zstd;q=0", "gzip"},
        {"ZSTD ; q=0.5", "zstd"},
        {"gzip;q=0", ""},
        {"br, deflate", ""},
        {"identity", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.accept);
        ApiClient::Options o;
        o.gzip = false;
        // rawBody keeps the compressed bytes, which the test decodes with the server's own
        // functions.
        o.rawBody = true;
        o.headers = {QByteArray("Accept-Encoding: ") + c.accept};
        const HttpResult r = api().request("GET", "?FLAG=0", body, o);
        ASSERT_EQ(r.status, 200);
        EXPECT_EQ(r.contentEncoding, QByteArray(c.coding));
        const QByteArray decoded = r.contentEncoding == "gzip"   ? orv::server::gzipDecompress(r.body)
                                   : r.contentEncoding == "zstd" ? orv::server::zstdDecompress(r.body)
                                                                 : r.body;
        EXPECT_EQ(decoded, plain.body);
    }
    // What the program sends (every coding its libcurl decodes) comes back decoded as it was.
    const HttpResult decoded = api().request("GET", "?FLAG=0", body);
    ASSERT_EQ(decoded.status, 200);
    EXPECT_FALSE(decoded.contentEncoding.isEmpty());
    EXPECT_EQ(decoded.body, plain.body);
}

TEST_P(HttpTest, BadInputAnswers4xxWithATextAndChangesNothing)
{
    orv::MemTable t;
    newClientRow(api(), t, "CLIENTE RUIM");
    const QByteArray doc = orv::TabelaParaJSONUtf8(t, true);
    // The replacement only works if the document writes the key exactly as "T04_NumCliente":0;
    // ASSERT_NE confirms it did.
    QByteArray wrongType = doc;
    wrongType.replace("\"T04_NumCliente\":0", "\"T04_NumCliente\":\"abc\"");
    ASSERT_NE(wrongType, doc);

    const struct Case
    {
        const char* what;
        QByteArray method;
        QString target;
        QByteArray body;
        int status;
        // The huge key has twenty digits, beyond the range of a 64-bit integer.
        QString text; // exact text, or empty to only require some text
    } cases[] = {
        {"malformed JSON", "POST", "?FLAG=4&ROTINA=T", "{\"FDBS\":{", 400, {}},
        {"truncated document", "POST", "?FLAG=4&ROTINA=T", doc.left(doc.size() / 2), 400, {}},
        {"document of another shape", "POST", "?FLAG=4&ROTINA=T", R"({"a":1})", 400, {}},
        {"wrong field type", "POST", "?FLAG=4&ROTINA=T", wrongType, 400, {}},
        {"missing body", "POST", "?FLAG=4&ROTINA=T", "", 400, {}},
        {"missing FLAG", "GET", "/", R"({"FILTRO":""})", 400, "O parâmetro FLAG precisa ser informado."},
        {"FLAG not a number", "GET", "?FLAG=abc", R"({"FILTRO":""})", 400, "FLAG inválido: abc"},
        {"unknown FLAG", "GET", "?FLAG=777", R"({"FILTRO":""})", 404, "FLAG desconhecido: 777"},
        {"unknown FLAG on write", "POST", "?FLAG=-3&ROTINA=T", doc, 404, "FLAG desconhecido: -3"},
        {"unknown report", "GET", "/relatorio?FLAG=FormNada%20Aqui", "{}", 404,
         "Relatório não disponível: FormNada Aqui"},
        {"unknown path", "GET", "/nada", "{}", 404, {}},
        {"body not an object", "GET", "?FLAG=4", "[1,2]", 400,
         "O corpo da requisição precisa ser um objeto JSON."},
        {"INCLUIDESAT not boolean", "GET", "?FLAG=4", R"({"FILTRO":"","INCLUIDESAT":"sim"})", 400,
         "O campo INCLUIDESAT precisa ser true ou false."},
        {"FILTRO not text", "GET", "?FLAG=4", R"({"FILTRO":{"a":1}})", 400,
         "O campo FILTRO precisa ser um texto."},
        {"invalid date", "GET", "?FLAG=4", R"({"FILTRO":"","DATA1":"31/02/2024","DATA2":"01/03/2024"})", 400,
         "Data inválida em DATA1: \"31/02/2024\". Use o formato dd/mm/aaaa."},
        {"date in another format", "GET", "?FLAG=4", R"({"FILTRO":"","DATA1":"2024-01-01"})", 400, {}},
        {"negative key", "DELETE", "?FLAG=4", R"({"FILTRO":"-5","ROTINA":"T"})", 400,
         "Chave inválida: \"-5\"."},
        {"huge key", "DELETE", "?FLAG=4", R"({"FILTRO":"99999999999999999999","ROTINA":"T"})", 400,
         "Chave inválida: \"99999999999999999999\"."},
        {"key not a number", "DELETE", "?FLAG=4", R"({"FILTRO":"1 OR 1=1","ROTINA":"T"})", 400, {}},
        {"empty key", "DELETE", "?FLAG=4", R"({"FILTRO":"","ROTINA":"T"})", 400,
         "A chave do registro precisa ser informada em FILTRO."},
        {"delete without body", "DELETE", "?FLAG=4", "", 400, {}},
        {"method not allowed", "PATCH", "?FLAG=4", "{}", 405, {}},
        // No column keeps a NUL: refused where it comes in, on either back end.
        {"NUL in the query string", "POST", "?FLAG=4&ROTINA=A%00B", doc, 400,
         "O campo ROTINA contém um caractere nulo, que não é aceito."},
        {"NUL in a body field", "GET", "?FLAG=4", R"({"FILTRO":"A\u0000B"})", 400,
         "O campo FILTRO contém um caractere nulo, que não é aceito."},
        {"NUL in a user name", "GET", "/login", R"({"USUARIO":"ADMIN\u0000","SENHA":"00"})", 400,
         "O campo USUARIO contém um caractere nulo, que não é aceito."},
        {"update not offered", "PUT", "?FLAG=4&ROTINA=T", doc, 405, "Operação não disponível para o FLAG 4."},
    };
    // One snapshot covers every case, so none of the refused requests may leave a change behind.
    const DbState before = state(server());
    for (const Case& c : cases) {
        const HttpResult r = api().request(c.method, c.target, c.body);
        EXPECT_EQ(r.status, c.status) << c.what << ": " << r.text().toStdString();
        // Every refusal must carry some text, even where the exact text is not fixed.
        EXPECT_FALSE(r.text().trimmed().isEmpty()) << c.what;
        if (!c.text.isEmpty()) {
            EXPECT_EQ(r.text(), c.text) << c.what;
        }
        EXPECT_TRUE(r.contentType.startsWith("text/plain")) << c.what;
    }
    EXPECT_EQ(state(server()), before);
    // A reader's message says "invalid document" once.
    const HttpResult malformed = api().request("POST", "?FLAG=4&ROTINA=T", "{\"FDBS\":{");
    EXPECT_TRUE(malformed.text().startsWith("Documento de dados inválido: "))
        << malformed.text().toStdString();
    EXPECT_EQ(malformed.text().count("Documento de dados inválido"), 1) << malformed.text().toStdString();
    // Still serving.
    EXPECT_EQ(api().query(0, "20", false).status, 200);
}

TEST_P(HttpTest, SqlLookingFilterIsJustText)
{
    const DbState before = state(server());
    // Each filter must come back as zero rows and change nothing, so it is matched as plain text.
    for (const QString f : {"' OR 1=1 --", "'; DROP TABLE T04_CLIENT; --", "\" OR \"\"=\"", "%' OR '%'='"}) {
        orv::MemTable t;
        const HttpResult r = api().query(4, f, true);
        ASSERT_EQ(r.status, 200) << r.text().toStdString();
        r.loadInto(t);
        EXPECT_EQ(t.recordCount(), 0) << f.toStdString();
    }
    EXPECT_EQ(state(server()), before);
}

TEST_P(HttpTest, DeniedActionsAndAdministratorOperationsAnswer403)
{
    // The static counter plus the back-end letter keeps names unique across the runs on each back
    // end within one process; createUser needs this because it looks users up by name.
    static int n = 0;
    const QString name = QString("RESTRITO%1_%2").arg(GetParam() == "pg" ? "P" : "S").arg(++n);
    const int user = createUser(server(), name, "R1");
    // The denied action is inserted straight into the table, without going through the permissions
    // form.
    server().exec("INSERT INTO T02_ACESSO (T02_NumUsuario, T02_Acao) VALUES (?, ?)",
                  {user, "Inclusão de Clientes"});
    auto c = newClient();
    ASSERT_EQ(c->login(name, "R1").status, 200);

    const DbState before = state(server());
    orv::MemTable t;
    newClientRow(*c, t, "CLIENTE PROIBIDO");
    HttpResult r = c->write(4, t, true);
    EXPECT_EQ(r.status, 403);
    EXPECT_EQ(r.text(), "Acesso negado: Inclusão de Clientes");
    EXPECT_EQ(state(server()), before);
    // The refused write is still logged in the history, with status 403.
    EXPECT_GE(
        server()
            .scalar(
                "SELECT COUNT(*) FROM HISTORICO WHERE num_usuario = ? AND metodo = 'POST' AND status = 403",
                {user})
            .toInt(),
        1);

    // The settings record is the administrator's.
    orv::MemTable cfg;
    // The first query checks the status and the second loads the record that is then written back.
    ASSERT_EQ(c->query(3, "", false).status, 200);
    c->query(3, "", false).loadInto(cfg);
    r = c->write(3, cfg, true);
    EXPECT_EQ(r.status, 403);
    EXPECT_EQ(r.text(), "Somente o usuário administrador pode realizar esta operação.");

    // The administrator is never restricted.
    server().exec("INSERT INTO T02_ACESSO (T02_NumUsuario, T02_Acao) VALUES (1, ?)",
                  {"Inclusão de Clientes"});
    orv::MemTable t2;
    newClientRow(api(), t2, "CLIENTE DO ADMIN");
    r = api().write(4, t2, true);
    server().exec("DELETE FROM T02_ACESSO WHERE T02_NumUsuario = 1");
    EXPECT_EQ(r.status, 200) << r.text().toStdString();
}

TEST_P(HttpTest, SecondServerOnTheSamePortExitsAndTheFirstKeepsServing)
{
    // Started with the same configuration, the second server finds its port taken, exits with code
    // 3 and names the port.
    const auto r = TestServer::runOnce({"--config", server().configFile()});
    EXPECT_EQ(r.exitCode, 3) << r.output.toStdString();
    EXPECT_TRUE(r.output.contains(QString::number(server().port()))) << r.output.toStdString();
    EXPECT_TRUE(r.output.contains("porta")) << r.output.toStdString();
    EXPECT_TRUE(server().running());
    EXPECT_EQ(api().query(0, "20", false).status, 200);
}

TEST_P(HttpTest, AddBranchFromTheCommandLine)
{
    // The only output is the new branch number. It must be above 1 because branches 0 and 1
    // already exist. A name of blanks fails with code 1.
    const auto r =
        TestServer::runOnce({"--config", server().configFile(), "--add-branch", "Filial Linha de Comando"});
    ASSERT_EQ(r.exitCode, 0) << r.output.toStdString();
    bool ok = false;
    const int number = r.output.trimmed().toInt(&ok);
    ASSERT_TRUE(ok && number > 1) << r.output.toStdString();

    orv::MemTable t;
    const HttpResult q = api().query(0, "20", false);
    ASSERT_EQ(q.status, 200);
    q.loadInto(t);
    ASSERT_TRUE(t.locate("T00_NumFilial", number));
    EXPECT_EQ(t.fieldByName("T00_Filial")->asString(), "Filial Linha de Comando");

    EXPECT_EQ(TestServer::runOnce({"--config", server().configFile(), "--add-branch", "  "}).exitCode, 1);
}

ORV_SERVER_SUITE(HttpTest);

// This test is not parameterized, so the server runs with the default options apart from the 64 KB
// body limit.
TEST(HttpSettingsTest, OversizedBodyIsRefusedAndTheServerGoesOn)
{
    ServerOptions o;
    o.serverSettings << "LimiteCorpoKB=64";
    TestServer s(o);
    ApiClient c(s.baseUrl());
    ASSERT_EQ(c.login("ADMIN", "ADMIN").status, 200);
    const qint64 before = s.count("T04_CLIENT");

    // Over the limit the connection is closed from the declared length, before the body is read.
    for (const QByteArray& body :
         {"{\"FILTRO\":\"" + QByteArray(100 * 1024, 'A') + "\"}", QByteArray(8 * 1024 * 1024, 'B')}) {
        const HttpResult r = c.request("POST", "?FLAG=4&ROTINA=T", body);
        EXPECT_EQ(r.status, 0) << r.text().toStdString();
    }
    EXPECT_EQ(s.count("T04_CLIENT"), before);
    EXPECT_EQ(c.query(0, "20", false).status, 200);
}

// Information options exit with 0 and bad options with 1. This includes a port above 65535 and a
// missing configuration file.
TEST(CommandLineTest, VersionHelpAndBadOptions)
{
    auto r = TestServer::runOnce({"--version"});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_TRUE(r.output.startsWith("ServerOrvalis " ORVALIS_VERSION)) << r.output.toStdString();
    r = TestServer::runOnce({"--help"});
    EXPECT_EQ(r.exitCode, 0);
    for (const char* opt : {"--config", "--port", "--database", "--add-branch", "--version"})
        EXPECT_TRUE(r.output.contains(opt)) << opt;
    r = TestServer::runOnce({"--nada"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.output.contains("Opção desconhecida: --nada")) << r.output.toStdString();
    r = TestServer::runOnce({"--port", "99999"});
    EXPECT_EQ(r.exitCode, 1);
    r = TestServer::runOnce({"--config", "/nao/existe/Config2.ini"});
    EXPECT_EQ(r.exitCode, 1);
}

// A database that cannot be opened exits with 2, whether the path is missing, the file is junk or
// the PostgreSQL server cannot be reached. The same port is reused because each run exits.
TEST(CommandLineTest, DatabaseThatCannotBeOpenedExitsWithAMessage)
{
    const QString port = QString::number(TestServer::freePort());
    auto r = TestServer::runOnce({"--port", port, "--database", "/nao/existe/pasta/banco.fdb"});
    EXPECT_EQ(r.exitCode, 2) << r.output.toStdString();
    EXPECT_TRUE(r.output.contains("/nao/existe/pasta/banco.fdb")) << r.output.toStdString();

    QTemporaryDir dir;
    QFile junk(dir.path() + "/lixo.fdb");
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write(QByteArray(8192, 'x'));
    junk.close();
    r = TestServer::runOnce({"--port", port, "--database", junk.fileName()});
    EXPECT_EQ(r.exitCode, 2) << r.output.toStdString();

    r = TestServer::runOnce({"--port", port, "--database", "postgresql://ninguem@127.0.0.1:1/nada"});
    EXPECT_EQ(r.exitCode, 2) << r.output.toStdString();
}

// The history row is written in the write's own transaction: when it cannot be written, the
// write is undone and the client gets a 500 with the database's text, and the server goes on.
TEST(HttpFailureTest, WriteIsUndoneWhenItsHistoryCannotBeWritten)
{
    // As a plain TEST, this one loops over the back ends itself and skips pg when it is not
    // available.
    for (const std::string& backend : testBackends()) {
        if (backend == "pg" && !pgAvailable()) continue;
        SCOPED_TRACE(backend);
        ServerOptions o;
        o.backend = backend;
        TestServer s(o);
        ApiClient c(s.baseUrl());
        ASSERT_EQ(c.login("ADMIN", "ADMIN").status, 200);
        orv::MemTable t;
        newClientRow(c, t, "CLIENTE SEM HISTORICO");
        // The table is dropped only after sign-in and after the row is built.
        s.exec("DROP TABLE HISTORICO");

        const HttpResult r = c.write(4, t, true);
        EXPECT_EQ(r.status, 500);
        EXPECT_TRUE(r.text().startsWith("Erro no banco de dados")) << r.text().toStdString();
        // The fresh server had no clients, so 0 shows the insert was undone.
        EXPECT_EQ(s.count("T04_CLIENT"), 0);
        // The server's own output logs the 500 answer.
        EXPECT_TRUE(s.output().contains("-> 500")) << s.output().toStdString();

        // Sign-in still works (its history is best effort) and so do queries.
        ApiClient other(s.baseUrl());
        EXPECT_EQ(other.login("ADMIN", "ADMIN").status, 200);
        EXPECT_EQ(other.query(0, "20", false).status, 200);
    }
}
