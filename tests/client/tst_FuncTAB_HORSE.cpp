// The exact requests of the server calls (captured by a one-shot listener), the status handling
// and the error texts; transport failures against a closed port.
#include "support/CapturaHttp.h"
#include "support/ClienteFixture.h"

#include "CodificaSenha.h"
#include "dataset/DataSetJson.h"
#include "dataset/MemTable.h"
#include "server/DataModule.h"
#include "server/FuncTAB_HORSE.h"
#include "server/TokenFormulario.h"

#include <QEventLoop>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>
#include <QtTest>
#include <arpa/inet.h>
#include <atomic>
#include <curl/curl.h>
#include <functional>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

using namespace orv;
using orv::teste::CapturaHttp;
using orv::teste::RequisicaoCapturada;

// Lets std::function<void()> be stored in QTest data columns, so each data row can carry the call
// to run.
Q_DECLARE_METATYPE(std::function<void()>)

namespace {

// Today's date as dd/MM/yyyy, which ConsultaDados puts in DATA1 and DATA2 when it is given no
// date.
QString hoje()
{
    return QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy"));
}

// Builds an open table with the fields T04_NumCliente and T04_Cliente holding two rows, keys 1 and
// 2 named "CLIENTE 1" and "CLIENTE 2".
MemTable* tabelaDeUmaLinha(QObject* parent)
{
    auto* t = new MemTable(parent);
    t->addField(QStringLiteral("T04_NumCliente"), FieldType::Integer);
    t->addField(QStringLiteral("T04_Cliente"), FieldType::String, 40);
    t->open();
    for (int i = 1; i <= 2; ++i) {
        t->append();
        t->fieldByName(QStringLiteral("T04_NumCliente"))->setAsInteger(i);
        t->fieldByName(QStringLiteral("T04_Cliente"))->setAsString(QStringLiteral("CLIENTE %1").arg(i));
        t->post();
    }
    return t;
}

// Runs 'chamada' against a listener that answers status/corpo; returns what was sent and the
// error text raised ("" when none).
struct Resultado
{
    // The request as the listener received it: method, target, headers and body.
    RequisicaoCapturada req;
    // The text of the std::exception the call raised, empty when it raised none.
    QString erro;
};

} // namespace

// Every slot shares one TDM, registered as the global DM, and one table; tests that leave the
// table closed or without fields replace it before the next one runs.
class TstFuncTabHorse : public QObject
{
    Q_OBJECT
    QTemporaryDir pasta;
    TDM* dm = nullptr;
    MemTable* tabela = nullptr;
    // Counts the calls to the re-login hook set in initTestCase.
    int reLogins = 0;

    Resultado executa(int status, const QByteArray& corpo, const std::function<void()>& chamada)
    {
        CapturaHttp captura(status, corpo);
        dm->vPorta = QString::number(captura.porta());
        Resultado r;
        try {
            chamada();
        } catch (const std::exception& e) {
            r.erro = QString::fromUtf8(e.what());
        }
        r.req = captura.requisicao();
        return r;
    }

private slots:
    void initTestCase()
    {
        // The module takes the temporary folder, so its Config2.ini is written there; this test
        // object is its parent and deletes it.
        dm = new TDM(pasta.path(), this);
        DM = dm;
        dm->vHost = QStringLiteral("127.0.0.1");
        dm->vJWT = QStringLiteral("tok.en");
        dm->vNumUsuario = 7;
        tabela = tabelaDeUmaLinha(this);
        // The re-login becomes a counter, so a 401 here opens no dialog and the tests can count
        // how often one was asked for.
        setReLogin([this] { ++reLogins; });
    }

    // Calls of one thread go over one kept connection while the server keeps it; one the server
    // closed is replaced without the caller seeing anything.
    void conexaoMantida()
    {
        // A plain loopback socket bound to port 0 lets the system choose a free port, which
        // getsockname then reads back.
        const int escuta = ::socket(AF_INET, SOCK_STREAM, 0);
        QVERIFY(escuta >= 0);
        sockaddr_in end{};
        end.sin_family = AF_INET;
        end.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        QCOMPARE(::bind(escuta, reinterpret_cast<sockaddr*>(&end), sizeof end), 0);
        QCOMPARE(::listen(escuta, 4), 0);
        socklen_t tam = sizeof end;
        ::getsockname(escuta, reinterpret_cast<sockaddr*>(&end), &tam);
        const int porta = ntohs(end.sin_port);
        // Answers each request on its connection; after 'fecharApos' answers it closes it.
        std::atomic<int> conexoes{0}, respostas{0};
        const int fecharApos = 3;
        // Serves until five answers have gone out; each accepted connection answers at most
        // fecharApos requests and is then closed, so the client must open a new one.
        std::thread servidor([&] {
            while (respostas < 5) {
                const int s = ::accept(escuta, nullptr, nullptr);
                if (s < 0) return;
                ++conexoes;
                QByteArray lido;
                for (int nesta = 0; nesta < fecharApos && respostas < 5;) {
                    char buf[4096];
                    const ssize_t n = ::recv(s, buf, sizeof buf, 0);
                    // A closed or failed connection ends this inner loop, and the socket is
                    // closed.
                    if (n <= 0) break;
                    lido.append(buf, n);
                    const qsizetype fim = lido.indexOf("\r\n\r\n");
                    // The header is not complete yet, so more is read before parsing.
                    if (fim < 0) continue;
                    // The header name is looked up in lower case and only counts when it lies
                    // before the blank line; 15 is the length of "content-length:", so the value
                    // starts right after it.
                    const qsizetype pos = lido.toLower().indexOf("content-length:");
                    const qsizetype tamanho =
                        pos >= 0 && pos < fim
                            ? lido.mid(pos + 15, lido.indexOf("\r\n", pos) - pos - 15).trimmed().toLongLong()
                            : 0;
                    // The request is complete only when the header, its four-byte terminator and
                    // the body are all in; with the body "{}" that is the header end plus 4 + 2
                    // bytes.
                    if (lido.size() < fim + 4 + tamanho) continue;
                    // Drops the request just answered, keeping any bytes of a following one.
                    lido.remove(0, fim + 4 + tamanho);
                    const QByteArray r =
                        "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 2\r\n\r\n{}";
                    ::send(s, r.constData(), size_t(r.size()), MSG_NOSIGNAL);
                    ++respostas;
                    ++nesta;
                }
                ::close(s);
            }
        });
        // A GET with a body and gzip, sent straight through ExecutaRequisicao to the raw server
        // above.
        RequisicaoHttp req;
        req.metodo = "GET";
        req.url = QStringLiteral("http://127.0.0.1:%1/?FLAG=4").arg(porta);
        req.corpo = "{}";
        req.gzip = true;
        // Five calls on one thread: three go over the first connection, the server then closes it,
        // and the last two use its replacement, so exactly two connections are seen.
        for (int i = 0; i < 5; ++i)
            QCOMPARE(ExecutaRequisicao(req).status, 200L);
        // The server thread stops after the fifth answer, so join only waits for that.
        servidor.join();
        ::close(escuta);
        QCOMPARE(respostas.load(), 5);
        QCOMPARE(conexoes.load(), 2); // three calls on the first, two on its replacement
    }

    // Body texts: booleans rewritten over the whole text, values escaped only where needed.
    void corpos()
    {
        // The filter, flag, user and routine go in as given, and the one date fills both DATA1 and
        // DATA2 as dd/MM/yyyy.
        QCOMPARE(
            CorpoConsultaDados(QStringLiteral("SILVA"), true, 7, QStringLiteral("FormT04_CLIENT_Exclui"),
                               QDate(2024, 2, 9)),
            QStringLiteral(
                "{\"FILTRO\":\"SILVA\" , \"INCLUIDESAT\":true , \"NUMUSUARIO\":7 , "
                "\"ROTINA\":\"FormT04_CLIENT_Exclui\", \"DATA1\":\"09/02/2024\", \"DATA2\":\"09/02/2024\"}"));
        QCOMPARE(CorpoConsultaDados(QString(), false, 1, QStringLiteral("X"), QDate(2024, 1, 1)),
                 QStringLiteral("{\"FILTRO\":\"\" , \"INCLUIDESAT\":false , \"NUMUSUARIO\":1 , "
                                "\"ROTINA\":\"X\", \"DATA1\":\"01/01/2024\", \"DATA2\":\"01/01/2024\"}"));
        // A typed "TRUE"/"fAlSe" becomes lower case like the flag; quotes and backslashes stay
        // inside the string.
        QCOMPARE(CorpoConsultaDados(QStringLiteral("A\"B\\C TRUE fAlSe"), false, 1, QStringLiteral("R"),
                                    QDate(2024, 1, 1)),
                 QStringLiteral(
                     "{\"FILTRO\":\"A\\\"B\\\\C true false\" , \"INCLUIDESAT\":false , \"NUMUSUARIO\":1 , "
                     "\"ROTINA\":\"R\", \"DATA1\":\"01/01/2024\", \"DATA2\":\"01/01/2024\"}"));
        // The parameters body adds FILIAL after FILTRO and sends an empty ROTINA; the two dates
        // come from vData1 and vData2.
        TParametros p;
        p.vFiltro = QStringLiteral("JOSÉ");
        p.vFilial = QStringLiteral("3");
        p.vBoolean = false;
        p.vData1 = QDate(2023, 1, 1);
        p.vData2 = QDate(2023, 12, 31);
        QCOMPARE(CorpoConsultaParametros(p, 9),
                 QStringLiteral(
                     "{\"FILTRO\":\"JOSÉ\" , \"FILIAL\":\"3\", \"INCLUIDESAT\":false , \"NUMUSUARIO\":9 , "
                     "\"ROTINA\":\"\", \"DATA1\":\"01/01/2023\", \"DATA2\":\"31/12/2023\"}"));
        // VERSAO is appended only when a version is passed.
        QCOMPARE(
            CorpoExcluiDados(15, 2, QStringLiteral("FormT04_CLIENT_Exclui")),
            QStringLiteral("{\"FILTRO\":\"15\" , \"NUMUSUARIO\":2 , \"ROTINA\":\"FormT04_CLIENT_Exclui\"}"));
        QCOMPARE(
            CorpoExcluiDados(15, 2, QStringLiteral("FormT04_CLIENT_Exclui"), 3),
            QStringLiteral("{\"FILTRO\":\"15\" , \"NUMUSUARIO\":2 , \"ROTINA\":\"FormT04_CLIENT_Exclui\", "
                           "\"VERSAO\":3}"));
        QCOMPARE(CorpoValidaLogin(QStringLiteral("ADMIN"), QStringLiteral("0A1B")),
                 QStringLiteral("{\"USUARIO\":\"ADMIN\" , \"SENHA\":\"0A1B\"}"));
        // The new-password body names its routine itself, whatever the caller.
        QCOMPARE(CorpoGravaNovaSenha(QStringLiteral("1"), QStringLiteral("AA"), QStringLiteral("BB")),
                 QStringLiteral("{\"USUARIO\":\"1\", \"ATUAL\":\"AA\", \"NOVA\":\"BB\", "
                                "\"ROTINA\":\"FuncTAB_Usuari.GravaNovaSenha\"}"));
        // Newline and tab become their two-character escapes.
        QCOMPARE(EscapaJson(QStringLiteral("linha\nnova\ttab")), QStringLiteral("linha\\nnova\\ttab"));
        // Spaces become %20, while letters, digits, '-' and '_' pass unchanged.
        QCOMPARE(CodificaUrl(QStringLiteral("Main - FormShow 1")), QStringLiteral("Main%20-%20FormShow%201"));
        QCOMPARE(CodificaUrl(QStringLiteral("FormT06_ARECEB_Relat1")),
                 QStringLiteral("FormT06_ARECEB_Relat1"));
    }

    // Method, target, headers and body of every operation, as they leave the client.
    void requisicoes_data()
    {
        QTest::addColumn<std::function<void()>>("chamada");
        QTest::addColumn<QByteArray>("metodo");
        QTest::addColumn<QByteArray>("alvo");
        QTest::addColumn<bool>("gzip");
        QTest::addColumn<bool>("autorizacao");
        QTest::addColumn<QString>("corpo"); // "" = checked elsewhere

        // The quote in the filter arrives escaped, and with no date given both dates are today's.
        QTest::newRow("ConsultaDados")
            << std::function<void()>([this] {
                   ConsultaDados(*tabela, 4, QStringLiteral("SIL\"VA"), true,
                                 QStringLiteral("FormT04_CLIENT_Exclui"));
               })
            << QByteArray("GET") << QByteArray("/?FLAG=4") << true << true
            << QStringLiteral("{\"FILTRO\":\"SIL\\\"VA\" , \"INCLUIDESAT\":true , \"NUMUSUARIO\":7 , "
                              "\"ROTINA\":\"FormT04_CLIENT_Exclui\", \"DATA1\":\"%1\", \"DATA2\":\"%1\"}")
                   .arg(hoje());
        // FLAG in the target comes from vFlagTab.
        QTest::newRow("ConsultaParametros")
            << std::function<void()>([this] {
                   TParametros p;
                   p.vTabela = tabela;
                   p.vFlagTab = 6;
                   p.vFiltro = QStringLiteral("X");
                   p.vFilial = QStringLiteral("1");
                   p.vBoolean = true;
                   p.vData1 = QDate(2024, 1, 1);
                   p.vData2 = QDate(2024, 1, 31);
                   ConsultaParametros(p);
               })
            << QByteArray("GET") << QByteArray("/?FLAG=6") << true << true
            << QStringLiteral("{\"FILTRO\":\"X\" , \"FILIAL\":\"1\", \"INCLUIDESAT\":true , \"NUMUSUARIO\":7 "
                              ", \"ROTINA\":\"\", \"DATA1\":\"01/01/2024\", \"DATA2\":\"31/01/2024\"}");
        // The report goes to /relatorio with the routine as FLAG, and the given JSON text is sent
        // with its "True" lower-cased.
        QTest::newRow("ConsultaRelatorio") << std::function<void()>([this] {
            ConsultaRelatorio(*tabela, QStringLiteral("{\"FILIAL\":\"1\", \"TODAS\":True}"),
                              QStringLiteral("FormT06_ARECEB_Relat1"));
        }) << QByteArray("GET") << QByteArray("/relatorio?FLAG=FormT06_ARECEB_Relat1")
                                           << true << true
                                           << QStringLiteral("{\"FILIAL\":\"1\", \"TODAS\":true}");
        // Writes put the routine, URL-encoded, and the user in the query string and offer no
        // compression; their body is checked in documentoDaGravacao.
        QTest::newRow("GravaDados") << std::function<void()>([this] {
            GravaDados(*tabela, 4, QStringLiteral("Main - FormShow 1"), true);
        }) << QByteArray("POST") << QByteArray("/?FLAG=4&ROTINA=Main%20-%20FormShow%201&NUMUSUARIO=7")
                                    << false << true << QString();
        QTest::newRow("AtualizaDados") << std::function<void()>([this] {
            AtualizaDados(*tabela, 56, QStringLiteral("FormT06_ARECEB_Quita2"), false);
        }) << QByteArray("PUT") << QByteArray("/?FLAG=56&ROTINA=FormT06_ARECEB_Quita2&NUMUSUARIO=7")
                                       << false << true << QString();
        // The delete sends its key, the module's user 7 and the version 2 in the body.
        QTest::newRow("ExcluiDados")
            << std::function<void()>([] { ExcluiDados(15, 4, QStringLiteral("FormT04_CLIENT_Exclui"), 2); })
            << QByteArray("DELETE") << QByteArray("/?FLAG=4") << false << true
            << QStringLiteral("{\"FILTRO\":\"15\" , \"NUMUSUARIO\":7 , \"ROTINA\":\"FormT04_CLIENT_Exclui\", "
                              "\"VERSAO\":2}");
        // Sign-in goes out without an authorization header.
        QTest::newRow("ValidaLogin") << std::function<void()>([] {
            ValidaLogin(QStringLiteral("ADMIN"), QStringLiteral("SEGREDO"));
        }) << QByteArray("GET") << QByteArray("/login")
                                     << false << false << QString();
        QTest::newRow("GravaNovaSenha") << std::function<void()>([] {
            GravaNovaSenha(QStringLiteral("7"), QStringLiteral("VELHA"), QStringLiteral("NOVA"));
        }) << QByteArray("GET") << QByteArray("/alterasenha")
                                        << false << true << QString();
    }

    // Every row is answered with 200 and an empty object; the checks cover what left the client,
    // not what the call returned.
    void requisicoes()
    {
        QFETCH(std::function<void()>, chamada);
        QFETCH(QByteArray, metodo);
        QFETCH(QByteArray, alvo);
        QFETCH(bool, gzip);
        QFETCH(bool, autorizacao);
        QFETCH(QString, corpo);

        const Resultado r = executa(200, "{}", chamada);
        QCOMPARE(r.req.metodo, metodo);
        QCOMPARE(r.req.alvo, alvo);
        // Header names are looked up in lower case, as the listener records them.
        QCOMPARE(r.req.cabecalhos.value("accept"), QByteArray("application/json"));
        QCOMPARE(r.req.cabecalhos.value("content-type"), QByteArray("application/json"));
        // Queries offer every coding this libcurl decodes: gzip always, zstd where it was built in
        // (Debian's is), which the server prefers.
        const QByteArray oferecidas = r.req.cabecalhos.value("accept-encoding");
        QCOMPARE(oferecidas.contains("gzip"), gzip);
        // zstd is only expected when this libcurl was built with it.
        if (curl_version_info(CURLVERSION_NOW)->features & CURL_VERSION_ZSTD)
            QCOMPARE(oferecidas.contains("zstd"), gzip);
        QCOMPARE(r.req.cabecalhos.value("authorization"),
                 autorizacao ? QByteArray("Bearer tok.en") : QByteArray());
        // An empty expected body means the row leaves the body to another test.
        if (!corpo.isEmpty()) QCOMPARE(QString::fromUtf8(r.req.corpo), corpo);
    }

    // Writes send a document of the table: one row, or every row.
    void documentoDaGravacao()
    {
        // The queries above loaded answers that are not documents, which leaves a table closed
        // and without fields.
        delete tabela;
        // A fresh two-row table with the cursor placed on the second row.
        tabela = tabelaDeUmaLinha(this);
        tabela->first();
        tabela->next(); // second row current
        Resultado r =
            executa(200, "5", [this] { QCOMPARE(GravaDados(*tabela, 4, QStringLiteral("F"), true), 5); });
        MemTable lido;
        JSONParaTabelaUtf8(lido, r.req.corpo);
        QCOMPARE(lido.recordCount(), 1);
        QCOMPARE(lido.fieldByName(QStringLiteral("T04_NumCliente"))->asInteger(), 2);
        QCOMPARE(lido.fieldCount(), 2);
        // With false the write sends every row of the table, so the document read back has both.
        r = executa(200, "", [this] { AtualizaDados(*tabela, 56, QStringLiteral("F"), false); });
        JSONParaTabelaUtf8(lido, r.req.corpo);
        QCOMPARE(lido.recordCount(), 2);
    }

    // The password travels scrambled and comes back to the clear text.
    void senhasEmbaralhadas()
    {
        // A successful sign-in returns NUMUSUARIO as text and stores the JWT of the answer in
        // vJWT.
        Resultado r = executa(200, "{\"NUMUSUARIO\":3,\"JWT\":\"novo\"}", [] {
            QCOMPARE(ValidaLogin(QStringLiteral("ZE\"CA"), QStringLiteral("SEGREDO")), QStringLiteral("3"));
        });
        const QJsonObject o = QJsonDocument::fromJson(r.req.corpo).object();
        QCOMPARE(o.value("USUARIO").toString(), QStringLiteral("ZE\"CA"));
        // The scrambled SENHA, decoded with CodificaSenha and "D", gives back the typed password;
        // the user name travels in clear, quote included.
        QCOMPARE(CodificaSenha(QStringLiteral("D"), o.value("SENHA").toString()), QStringLiteral("SEGREDO"));
        QCOMPARE(dm->vJWT, QStringLiteral("novo"));
        // Restores the token the other tests expect in their authorization header.
        dm->vJWT = QStringLiteral("tok.en");

        // The password change scrambles both the current and the new password and sends the user
        // as given.
        r = executa(200, "", [] {
            GravaNovaSenha(QStringLiteral("7"), QStringLiteral("VELHA"), QStringLiteral("NOVA"));
        });
        const QJsonObject s = QJsonDocument::fromJson(r.req.corpo).object();
        QCOMPARE(s.value("USUARIO").toString(), QStringLiteral("7"));
        QCOMPARE(CodificaSenha(QStringLiteral("D"), s.value("ATUAL").toString()), QStringLiteral("VELHA"));
        QCOMPARE(CodificaSenha(QStringLiteral("D"), s.value("NOVA").toString()), QStringLiteral("NOVA"));
    }

    // Status handling and the error texts with their separators.
    void respostas_data()
    {
        // Each row holds a call, the status and body the listener answers, and the exact error
        // text expected, empty when the call must not raise.
        QTest::addColumn<std::function<void()>>("chamada");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("corpo");
        QTest::addColumn<QString>("erro");

        auto consulta = std::function<void()>(
            [this] { ConsultaDados(*tabela, 4, QString(), true, QStringLiteral("FormT04_CLIENT_Exclui")); });
        auto parametros = std::function<void()>([this] {
            TParametros p;
            p.vTabela = tabela;
            p.vFlagTab = 6;
            ConsultaParametros(p);
        });
        auto relatorio = std::function<void()>([this] {
            ConsultaRelatorio(*tabela, QStringLiteral("{}"), QStringLiteral("FormT10_BANCOS_Fluxo1"));
        });
        auto grava = std::function<void()>(
            [this] { GravaDados(*tabela, 4, QStringLiteral("FormT04_CLIENT_Inclui"), true); });
        auto atualiza = std::function<void()>(
            [this] { AtualizaDados(*tabela, 7, QStringLiteral("FormT07_APAGAR_Quita2"), false); });
        auto exclui =
            std::function<void()>([] { ExcluiDados(3, 4, QStringLiteral("FormT04_CLIENT_Exclui"), 0); });
        auto login = std::function<void()>([] { ValidaLogin(QStringLiteral("A"), QStringLiteral("B")); });
        auto senha = std::function<void()>(
            [] { GravaNovaSenha(QStringLiteral("1"), QStringLiteral("A"), QStringLiteral("B")); });

        // Query errors join a fixed first line and the server text with "\r", then " - " and the
        // routine; the parameters query sends no routine, so its text ends in " - ".
        QTest::newRow("consulta 500") << consulta << 500 << QByteArray("Falha interna")
                                      << QStringLiteral("Ocorreu um erro na consulta dos dados no "
                                                        "servidor\rFalha interna - FormT04_CLIENT_Exclui");
        QTest::newRow("parametros 400")
            << parametros << 400 << QByteArray("Filtro")
            << QStringLiteral("Ocorreu um erro na consulta dos dados no servidor\rFiltro - ");
        QTest::newRow("relatorio 404")
            << relatorio << 404 << QByteArray("Não há")
            << QStringLiteral(
                   "Ocorreu um erro na consulta dos dados no servidor\rNão há - FormT10_BANCOS_Fluxo1");
        // Write, update and delete errors put two spaces on each side of the dash; GravaDados
        // takes 201 as an error, while AtualizaDados and ExcluiDados accept it.
        QTest::newRow("grava 201")
            << grava << 201 << QByteArray("7")
            << QStringLiteral(
                   "Ocorreu um erro na gravação dos dados no servidor\r7  -  FormT04_CLIENT_Inclui");
        QTest::newRow("grava 500")
            << grava << 500 << QByteArray("Duplicado")
            << QStringLiteral(
                   "Ocorreu um erro na gravação dos dados no servidor\rDuplicado  -  FormT04_CLIENT_Inclui");
        QTest::newRow("atualiza 201") << atualiza << 201 << QByteArray() << QString();
        QTest::newRow("atualiza 409")
            << atualiza << 409 << QByteArray("Em uso")
            << QStringLiteral(
                   "Ocorreu um erro na gravação dos dados no servidor\rEm uso  -  FormT07_APAGAR_Quita2");
        QTest::newRow("exclui 201") << exclui << 201 << QByteArray() << QString();
        QTest::newRow("exclui 409")
            << exclui << 409 << QByteArray("Em uso")
            << QStringLiteral(
                   "Ocorreu um erro na exclusão dos dados no servidor\rEm uso  -  FormT04_CLIENT_Exclui");
        // Every sign-in failure here, whether a refused status, a document without JWT or a body
        // that is not JSON, gives the same invalid-user text.
        QTest::newRow("login 403") << login << 403 << QByteArray("{}")
                                   << QStringLiteral("Usuário ou senha inválida.");
        QTest::newRow("login 200 sem JWT") << login << 200 << QByteArray("{\"NUMUSUARIO\":1}")
                                           << QStringLiteral("Usuário ou senha inválida.");
        QTest::newRow("login 200 lixo")
            << login << 200 << QByteArray("<html>") << QStringLiteral("Usuário ou senha inválida.");
        // A refused password change has its own fixed text, and 201 is accepted.
        QTest::newRow("senha 400") << senha << 400 << QByteArray("x")
                                   << QStringLiteral("A senha atual não é válida. Informe a senha correta");
        QTest::newRow("senha 201") << senha << 201 << QByteArray() << QString();
    }

    void respostas()
    {
        QFETCH(std::function<void()>, chamada);
        QFETCH(int, status);
        QFETCH(QByteArray, corpo);
        QFETCH(QString, erro);
        const Resultado r = executa(status, corpo, chamada);
        QCOMPARE(r.erro, erro);
    }

    // GravaDados: the key from the answer, 0 when it is not a number.
    void chaveDaGravacao_data()
    {
        // The answer of a write is its new key: a number is returned as such, an empty or
        // non-numeric answer gives 0.
        QTest::addColumn<QByteArray>("corpo");
        QTest::addColumn<int>("chave");
        QTest::newRow("número") << QByteArray("42") << 42;
        QTest::newRow("vazio") << QByteArray() << 0;
        QTest::newRow("texto") << QByteArray("ok") << 0;
    }
    void chaveDaGravacao()
    {
        QFETCH(QByteArray, corpo);
        QFETCH(int, chave);
        int obtida = -1;
        executa(200, corpo, [&] { obtida = GravaDados(*tabela, 4, QStringLiteral("F"), true); });
        QCOMPARE(obtida, chave);
    }

    // Each write carries its own request identifier; when its answer was lost, the same write
    // saved again carries the same one (the server answers it with the first answer).
    void identificadorDaGravacao()
    {
        // Builds the write call for a flag, so each executa below repeats the same write.
        auto grava = [this](int flag) {
            return [this, flag] { GravaDados(*tabela, flag, QStringLiteral("F"), true); };
        };
        const QByteArray a = executa(200, "1", grava(4)).req.cabecalhos.value("x-request-id");
        const QByteArray b = executa(200, "1", grava(4)).req.cabecalhos.value("x-request-id");
        QVERIFY(!a.isEmpty());
        QVERIFY(a != b);
        // With status 0 the write gets no usable answer and raises an error, so it counts as lost
        // and keeps its identifier.
        const Resultado perdida = executa(0, "", grava(4));
        QVERIFY(!perdida.erro.isEmpty());
        const QByteArray semResposta = perdida.req.cabecalhos.value("x-request-id");
        // Saving the same write again reuses the lost write's identifier.
        QCOMPARE(executa(200, "1", grava(4)).req.cabecalhos.value("x-request-id"), semResposta);
        // Answered now: the next save is a new write.
        QVERIFY(executa(200, "1", grava(4)).req.cabecalhos.value("x-request-id") != semResposta);
        // Queries carry none.
        QVERIFY(
            executa(200, "{}", [this] { ConsultaDados(*tabela, 4, QString(), true, QStringLiteral("F")); })
                .req.cabecalhos.value("x-request-id")
                .isEmpty());
        // The query above loaded "{}", which is not a document; the table is rebuilt so the later
        // tests start from two rows.
        tabela->close();
        tabela->clearFields();
        delete tabela;
        tabela = tabelaDeUmaLinha(this);
    }

    // Too many failed sign-ins: the server's own text, not "wrong password".
    void loginRecusadoPorTentativas()
    {
        const QByteArray texto =
            "Muitas tentativas de acesso sem sucesso. Aguarde 8 segundo(s) e tente novamente.";
        const Resultado r =
            executa(429, texto, [] { ValidaLogin(QStringLiteral("ADMIN"), QStringLiteral("X")); });
        // The 429 body reaches the caller unchanged.
        QCOMPARE(r.erro, QString::fromUtf8(texto));
    }

    // 401: the re-login runs and the call returns without data, leaving the table as it was.
    void naoAutorizado()
    {
        tabela->first();
        const int antes = tabela->recordCount();
        reLogins = 0;
        // The 401 raises nothing: the hook runs once and the table keeps its rows.
        const Resultado r = executa(401, "token expirado", [this] {
            ConsultaDados(*tabela, 4, QString(), true, QStringLiteral("F"));
        });
        QCOMPARE(r.erro, QString());
        QCOMPARE(reLogins, 1);
        QCOMPARE(tabela->recordCount(), antes);
        int chave = -1;
        // A write met by 401 returns key 0 and asks for a second re-login.
        executa(401, "", [&] { chave = GravaDados(*tabela, 4, QStringLiteral("F"), true); });
        QCOMPARE(chave, 0);
        QCOMPARE(reLogins, 2);
    }

    // A token attached to a form goes only with the calls in a scope of that form (or of a widget
    // below it), on this thread and at this event-loop level; a 401 there does not ask for a new
    // sign-in (that would renew the session's token, not the lent one).
    void tokenEmprestado()
    {
        // The form and its child have no parent, so the test deletes them itself; the child finds
        // the token attached to its form.
        auto* form = new QWidget;
        auto* filho = new QWidget(form);
        AnexaTokenFormulario(form, QStringLiteral("adm.in"));
        QCOMPARE(TokenFormulario(filho), QStringLiteral("adm.in"));
        const auto portador = [](const Resultado& r) { return r.req.cabecalhos.value("authorization"); };
        const auto grava = [this] { GravaDados(*tabela, 4, QStringLiteral("F"), true); };

        // Outside any scope the session's token is used.
        QCOMPARE(portador(executa(200, "1", grava)), QByteArray("Bearer tok.en"));
        {
            // Within this scope, calls made directly on this thread carry the lent token.
            EscopoToken escopo(filho);
            QCOMPARE(portador(executa(200, "1", grava)), QByteArray("Bearer adm.in"));
            // Another thread meanwhile: the session's token.
            QCOMPARE(portador(executa(200, "1", [&] { std::thread(grava).join(); })),
                     QByteArray("Bearer tok.en"));
            // A nested event loop (a dialog opened inside the scope): the session's token.
            QCOMPARE(portador(executa(200, "1",
                                      [&] {
                                          QEventLoop laco;
                                          // The zero-delay timer runs the write inside laco.exec,
                                          // one event-loop level deeper than the scope.
                                          QTimer::singleShot(0, &laco, [&] {
                                              grava();
                                              laco.quit();
                                          });
                                          laco.exec();
                                      })),
                     QByteArray("Bearer tok.en"));
            // Back at the scope's own level the lent token applies again.
            QCOMPARE(portador(executa(200, "1", grava)), QByteArray("Bearer adm.in"));
            reLogins = 0;
            // A 401 under the lent token gives the administrator text and leaves the re-login hook
            // uncalled.
            const Resultado r = executa(401, "", grava);
            QCOMPARE(r.erro,
                     QStringLiteral(
                         "A autorização do administrador expirou. Feche esta janela e abra-a novamente."));
            QCOMPARE(reLogins, 0);
        }
        QCOMPARE(portador(executa(200, "1", grava)), QByteArray("Bearer tok.en"));
        delete form; // the token goes with its form
        // With the form deleted its token is gone, so a scope on another widget falls back to the
        // session's token.
        auto* outro = new QWidget;
        {
            EscopoToken escopo(outro);
            QCOMPARE(portador(executa(200, "1", grava)), QByteArray("Bearer tok.en"));
        }
        delete outro;
        // Lending a token never changed the session's token.
        QCOMPARE(dm->vJWT, QStringLiteral("tok.en"));
    }

    // A 200 that is not a document: the codec's error reaches the caller.
    void respostaQueNaoEDocumento()
    {
        // The codec raises on the non-JSON body and the error reaches executa; the table is then
        // rebuilt for the next test.
        const Resultado r = executa(200, "isto não é json", [this] {
            ConsultaDados(*tabela, 4, QString(), true, QStringLiteral("F"));
        });
        QVERIFY(!r.erro.isEmpty());
        tabela->close();
        tabela->clearFields();
        delete tabela;
        tabela = tabelaDeUmaLinha(this);
    }

    // Server down: the HTTP client's own text, no crash.
    void servidorFora()
    {
        // portaLivre gives a port with nothing listening, so the connection fails; the call must
        // throw Error with "connect" in its message, in any case, and getting past the call fails
        // the test.
        dm->vPorta = QString::number(orv::teste::ServidorTeste::portaLivre());
        try {
            ConsultaDados(*tabela, 4, QString(), true, QStringLiteral("F"));
            QFAIL("sem erro");
        } catch (const Error& e) {
            QVERIFY2(e.message().contains(QLatin1String("connect"), Qt::CaseInsensitive),
                     qPrintable(e.message()));
        }
    }
};

QTEST_MAIN(TstFuncTabHorse)
#include "tst_FuncTAB_HORSE.moc"
