// Report queries of the listings and of the cheques: rows chosen, fields, refusals, rights.
#include "auth/Passwords.h"
#include "datasets/DataSetSupport.h"
#include "support/DataSetRows.h"
#include "support/ServerFixture.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <set>

using namespace orv::test;
using FT = orv::FieldType;

namespace {

// Fixture for report queries, run once per database backend. The helpers write master rows through
// the API or straight into the server's database, then fetch a report and load it into an
// orv::MemTable. Tests then check which rows came back, which fields they carry, and which
// requests are refused.
class ReportsTest : public ServerTest
{
protected:
    // Builds a tag from "R", then P under the "pg" backend or S otherwise, then a counter; for
    // example, the first call under pg gives "RP1". Tests prefix their names with it so they can
    // pick their own rows out of a database shared with other tests.
    QString tag()
    {
        // The counter is a function-local static, so every test and every derived fixture in the
        // process shares it and each call gets a new number.
        static int n = 0;
        return QString("R%1%2").arg(GetParam() == "pg" ? "P" : "S").arg(++n);
    }

    // Writes one row through the API with the given flag and returns the body text read as an
    // integer; the callers use it as the key of the row just written.
    qint64 writeOk(int flag, const orv::MemTable& row)
    {
        const HttpResult r = api().write(flag, row, true);
        // EXPECT rather than ASSERT, so a refused write still returns. Its text is then parsed,
        // and QString::toLongLong yields 0 for text that is not a number.
        EXPECT_EQ(r.status, 200) << r.text().toStdString();
        return r.text().toLongLong();
    }

    // Creates a branch by direct insert, using the name for both the name and the search name. It
    // then reads its number back by that name, so the name must not already exist in T00_FILIAL.
    int newBranch(const QString& name)
    {
        server().exec("INSERT INTO T00_FILIAL (T00_Filial, T00_NomeBusca) VALUES (?, ?)", {name, name});
        return server().scalar("SELECT T00_NumFilial FROM T00_FILIAL WHERE T00_Filial = ?", {name}).toInt();
    }

    qint64 client(const QString& name, int branch, bool pj = false)
    {
        // Sent with key 0; the key answered by the write is the one the callers keep. All other
        // client fields are left out of the row.
        return writeOk(4, *oneRow({{"T04_NumCliente", FT::Integer, 0},
                                   {"T04_Cliente", FT::String, name},
                                   {"T04_NumFilial", FT::Integer, branch},
                                   {"T04_PJuridica", FT::Boolean, pj},
                                   {"T04_Telefone1", FT::String, "11 5555-0000"}}));
    }

    // Gathers one column of every row into a set, so row order and duplicate values are lost. For
    // example, two rows with "12" give a set of one.
    std::set<QString> names(const orv::MemTable& t, const QString& field)
    {
        std::set<QString> s;
        for (int i = 0; i < t.recordCount(); ++i)
            s.insert(t.valueAt(i, t.fieldIndex(field)).toString());
        return s;
    }

    // Loads the answer only on status 200, so on failure `out` keeps whatever it held. The result
    // is returned so callers can also read the status and text.
    HttpResult reportOk(const QString& name, const QJsonObject& body, orv::MemTable& out)
    {
        HttpResult r = api().report(name, body);
        EXPECT_EQ(r.status, 200) << r.text().toStdString();
        if (r.status == 200) r.loadInto(out);
        return r;
    }
};

TEST_P(ReportsTest, ClientListingTakesTheBranchAndTheSharedBranchActiveOnly)
{
    // Four active clients are created: one on branch 1, one on the shared branch 0, and one on a
    // new branch. A fourth on branch 1 is created and then deactivated.
    const QString t = tag();
    const int other = newBranch("FILIAL " + t);
    client(t + " UM", 1);
    client(t + " ZERO", 0);
    client(t + " OUTRA", other);
    const qint64 off = client(t + " DESATIVADO", 1);
    orv::MemTable row;
    {
        // Only the key, the deactivation flag and version 0 are sent, so this write changes the
        // existing client rather than adding one.
        auto r = oneRow({{"T04_NumCliente", FT::Integer, off},
                         {"T04_Desativado", FT::Boolean, true},
                         {"T04_Versao", FT::Integer, 0}});
        writeOk(4, *r);
    }
    // Other tests' clients live in the same tables, so only names starting with this test's tag
    // are compared.
    auto mine = [&](const orv::MemTable& tab) {
        std::set<QString> s;
        for (const QString& n : names(tab, "T04_Cliente"))
            if (n.startsWith(t)) s.insert(n);
        return s;
    };
    orv::MemTable a;
    // Branch 1 yields the branch-1 client and the branch-0 client. It leaves out the other
    // branch's client and the deactivated one.
    reportOk("FormT04_CLIENT_Relat1", {{"FILIAL", "1"}}, a);
    EXPECT_EQ(mine(a), (std::set<QString>{t + " UM", t + " ZERO"}));
    // Every field the client listing prints must be present in the answer's columns, including the
    // branch name joined from T00_FILIAL.
    for (const char* f :
         {"T04_NumCliente", "T04_Cliente",  "T04_CNPJ",   "T04_Inscricao", "T04_Email",     "T04_Telefone1",
          "T04_Telefone2",  "T04_Endereco", "T04_Bairro", "T04_Cidade",    "T04_Estado",    "T04_CEP",
          "T04_PontoRefer", "T04_Obs1",     "T04_Obs2",   "T04_NumFilial", "T04_PJuridica", "T04_Site",
          "T04_DataNasc",   "T04_Sexo",     "T00_Filial"})
        EXPECT_GE(a.fieldIndex(f), 0) << f;
    // Moves the cursor to the branch-1 client so the next line reads that row's branch name.
    a.locate("T04_Cliente", t + " UM");
    EXPECT_EQ(a.fieldByName("T00_Filial")->asString(),
              server().scalar("SELECT T00_Filial FROM T00_FILIAL WHERE T00_NumFilial = 1").toString());

    // For Relat2, both "0" and an empty FILIAL take every branch, so all three active clients come
    // back.
    for (const char* every : {"0", ""}) {
        orv::MemTable b;
        reportOk("FormT04_CLIENT_Relat2", {{"FILIAL", every}}, b);
        EXPECT_EQ(mine(b), (std::set<QString>{t + " UM", t + " ZERO", t + " OUTRA"})) << every;
    }
    // A FILIAL that is not a plain number is refused with 400, and the value is echoed in the
    // message.
    const HttpResult bad = api().report("FormT04_CLIENT_Relat1", {{"FILIAL", "1 OR 1=1"}});
    EXPECT_EQ(bad.status, 400);
    EXPECT_EQ(bad.text(), "Filial/empresa inválida: \"1 OR 1=1\".");
}

// A listing of every client is read in the table's order and sorted by the server itself; it must
// come out exactly as the database orders it (search name, then key), whole, through the coding
// the program accepts (an answer of megabytes is packed in more than one piece).
TEST_P(ReportsTest, LargeListingComesInTheDatabasesNameOrderAndWhole)
{
    // A server of its own on the same backend, so the 16000 rows below do not reach the shared
    // server used by the other tests.
    ServerOptions o;
    o.backend = GetParam();
    TestServer s(o);
    ApiClient c(s.baseUrl());
    ASSERT_EQ(c.login("ADMIN", "ADMIN").status, 200);
    // Repeated names (order by key), names alike in their first eight letters and beyond, accents
    // and case (the search name decides), some deactivated (left out).
    const QStringList names = {"MARIA APARECIDA SOUZA", "Maria Aparecida Silva", "MARIA APARECIDA SILVA",
                               "José", "JOSE", "Ângela", "ANGELA", "Zé", "ze", "Abel", "A", "",
                               "MARIA APARECIDA", "Maria"};
    // A 55-character filler makes each row long enough for the whole answer to pass several
    // megabytes.
    const QString obs = QString(55, QChar('x'));
    // All inserts run in one transaction on the new server's database.
    s.db().transaction([&] {
        for (int i = 0; i < 16000; ++i) {
            // Names cycle through the 14 samples. Rows whose index is a multiple of 7 keep the
            // bare name; the others get " " plus the index mod 97. For example, i=14 gives "MARIA
            // APARECIDA SOUZA" and i=15 gives "Maria Aparecida Silva 15".
            const QString name = names[i % names.size()] + (i % 7 == 0 ? "" : QString(" %1").arg(i % 97));
            // Every 11th row is deactivated, the branch alternates between 0 and 1, and Obs1 ends
            // with the index so each row's value can be traced. The search name comes from the
            // same nomeBusca the server uses.
            s.db().exec("INSERT INTO T04_CLIENT (T04_Cliente, T04_Desativado, T04_NumFilial, T04_PJuridica, "
                        "T04_Obs1, T04_Obs2, T04_Endereco, T04_NomeBusca) VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
                        {name, i % 11 == 0, i % 2, true, obs + QString::number(i), obs, obs.left(40),
                         orv::server::nomeBusca(name)})
                .finish();
        }
    });
    // The expected order is taken from the database itself: active rows by search name, then by
    // key.
    std::vector<qint64> expected;
    for (const QVariantList& row :
         s.rows("SELECT T04_NumCliente FROM T04_CLIENT WHERE T04_Desativado = ? ORDER BY T04_NomeBusca, "
                "T04_NumCliente",
                {false}))
        expected.push_back(row[0].toLongLong());
    // 1455 of the 16000 indices are multiples of 11, which leaves 14545 inserted rows active. The
    // bound guards against most rows having been lost.
    ASSERT_GT(expected.size(), 14000u);

    // FILIAL "0" takes both branches 0 and 1, so every active row is expected.
    const HttpResult r = c.report("FormT04_CLIENT_Relat1", {{"FILIAL", "0"}});
    ASSERT_EQ(r.status, 200) << r.text().left(300).toStdString();
    // The big answer must come with zstd content encoding.
    EXPECT_EQ(r.contentEncoding, "zstd");
    EXPECT_GT(r.body.size(), 4 * 1024 * 1024); // packed in two frames
    orv::MemTable t;
    r.loadInto(t);
    std::vector<qint64> got;
    // Keys are read in the answer's row order, so any reordering shows up in the vector
    // comparison.
    for (int i = 0; i < t.recordCount(); ++i)
        got.push_back(t.valueAt(i, t.fieldIndex("T04_NumCliente")).toLongLong());
    EXPECT_EQ(got, expected);
    // The rows carry their own values after the sort, not a neighbour's.
    for (int i = 0; i < t.recordCount(); i += 997) {
        const qint64 key = got[size_t(i)];
        EXPECT_EQ(t.valueAt(i, t.fieldIndex("T04_Cliente")).toString(),
                  s.scalar("SELECT T04_Cliente FROM T04_CLIENT WHERE T04_NumCliente = ?", {key}).toString());
        EXPECT_EQ(t.valueAt(i, t.fieldIndex("T04_Obs1")).toString(),
                  s.scalar("SELECT T04_Obs1 FROM T04_CLIENT WHERE T04_NumCliente = ?", {key}).toString());
    }
}

TEST_P(ReportsTest, ChartListingCarriesGroupBranchAndType)
{
    const QString t = tag();
    // A group for the chart account below; its key is the group the account points to.
    const qint64 g =
        writeOk(8, *oneRow({{"T08_NumGrupo", FT::Integer, 0}, {"T08_Grupo", FT::String, "G " + t}}));
    // T09_Tipo 1 and branch 1. The report must join the group name and the branch name onto the
    // account row.
    writeOk(9, *oneRow({{"T09_NumPlano", FT::Integer, 0},
                        {"T09_Plano", FT::String, "P " + t},
                        {"T09_Tipo", FT::Integer, 1},
                        {"T09_NumFilial", FT::Integer, 1},
                        {"T09_NumGrupo", FT::Integer, g}}));
    orv::MemTable a;
    reportOk("FormT09_PLACON_Relat1", {{"FILIAL", "1"}}, a);
    // Fails the test outright when the account is missing, since the field reads below would then
    // read the wrong row.
    ASSERT_TRUE(a.locate("T09_Plano", "P " + t));
    EXPECT_EQ(a.fieldByName("T08_Grupo")->asString(), "G " + t);
    EXPECT_EQ(a.fieldByName("T09_Tipo")->asInteger(), 1);
    EXPECT_FALSE(a.fieldByName("T00_Filial")->asString().isEmpty());
}

TEST_P(ReportsTest, ChequesOfAnAccountFromPaymentsAndTransfers)
{
    const QString t = tag();
    const qint64 g =
        writeOk(8, *oneRow({{"T08_NumGrupo", FT::Integer, 0}, {"T08_Grupo", FT::String, "G " + t}}));
    const qint64 p = writeOk(9, *oneRow({{"T09_NumPlano", FT::Integer, 0},
                                         {"T09_Plano", FT::String, "PLANO " + t},
                                         {"T09_NumFilial", FT::Integer, 1},
                                         {"T09_NumGrupo", FT::Integer, g}}));
    // A cost centre; the payments inserted below point to it.
    const qint64 cc = writeOk(11, *oneRow({{"T11_NumCC", FT::Integer, 0},
                                           {"T11_CentroCusto", FT::String, t},
                                           {"T11_NumFilial", FT::Integer, 1}}));
    // Bank accounts on branch 1; `b` is the account being reported and `other` the one it
    // transfers to.
    auto bank = [&](const QString& n) {
        return writeOk(10, *oneRow({{"T10_NumBanco", FT::Integer, 0},
                                    {"T10_Banco", FT::String, n},
                                    {"T10_NumFilial", FT::Integer, 1}}));
    };
    const qint64 b = bank("BANCO " + t), other = bank("OUTRO " + t);
    const qint64 s = writeOk(5, *oneRow({{"T05_NumFornec", FT::Integer, 0},
                                         {"T05_Fornecedor", FT::String, "FORN " + t},
                                         {"T05_NumFilial", FT::Integer, 1}}));
    // Inserts a payable straight into the table with fixed emission and due dates. The paid text
    // fills Valor, Total and Pago alike, and the cheque number and settlement date vary.
    auto paid = [&](qint64 banco, const char* quitacao, const char* pago, int cheque) {
        server().exec(
            "INSERT INTO T07_APAGAR (T07_NumFilial, T07_NumFornec, T07_NumPlano, T07_NumCC, T07_NumBanco, "
            "T07_Emissao, T07_Vencimento, T07_Quitacao, T07_Documento, T07_Valor, T07_Total, T07_Pago, "
            "T07_Parcela, T07_Obs1, T07_Obs2, T07_Cheque) VALUES (1, ?, ?, ?, ?, '2024-03-01', "
            "'2024-03-10', ?, 'NF10', ?, ?, ?, '001/002', 'ALUGUEL', 'MARCO', ?)",
            {s, p, cc, banco, quitacao, pago, pago, pago, cheque});
    };
    // Only this payment and the transfer match account b, March and a non-zero cheque.
    paid(b, "2024-03-10", "1234.56", 12);
    paid(b, "2024-03-11", "10.00", 0);      // no cheque
    paid(other, "2024-03-10", "20.00", 13); // another account
    paid(b, "2024-05-10", "30.00", 14);     // outside the period
    // A transfer from b (debit side) to `other` with cheque 11 on 15 March.
    server().exec(
        "INSERT INTO T12_TRANSF (T12_NumBanco_D, T12_NumBanco_C, T12_Data, T12_Obs1, T12_Obs2, T12_Total, "
        "T12_Cheque) VALUES (?, ?, '2024-03-15', 'TRANSFERENCIA', '', 500, 11)",
        {b, other});

    orv::MemTable a;
    // Dates are given as dd/mm/yyyy.
    reportOk("FormT07_APAGAR_Cheque",
             {{"BANCO", QString::number(b)}, {"DATA1", "01/03/2024"}, {"DATA2", "31/03/2024"}}, a);
    // Two rows: payment cheque 12 and transfer cheque 11. Left out are cheque 0, the other
    // account's cheque 13, and the May cheque 14.
    ASSERT_EQ(a.recordCount(), 2);
    // Positions on the row whose cheque is 12, so the field reads below refer to the payment.
    a.locate("MEM_Cheque", 12);
    EXPECT_EQ(a.fieldByName("MEM_Nome")->asString(), "FORN " + t);
    EXPECT_EQ(a.fieldByName("MEM_Plano")->asString(), "PLANO " + t);
    EXPECT_EQ(a.fieldByName("ABS_Debito")->asMoney(), *orv::Money::parse(std::string_view("1234.56")));
    EXPECT_EQ(a.fieldByName("MEM_Data")->asDate(), QDate(2024, 3, 10));
    EXPECT_EQ(a.fieldByName("MEM_Documento")->asString(), "NF10");
    EXPECT_EQ(a.fieldByName("MEM_Parcela")->asString(), "001/002");
    EXPECT_EQ(a.fieldByName("MEM_Historico1")->asString(), "ALUGUEL");
    a.locate("MEM_Cheque", 11);
    // A transfer row shows a fixed label as its name and the credited account as its bank.
    EXPECT_EQ(a.fieldByName("MEM_Nome")->asString(), "Transf. p/");
    EXPECT_EQ(a.fieldByName("MEM_Banco")->asString(), "OUTRO " + t);
    EXPECT_EQ(a.fieldByName("ABS_Debito")->asMoney(), orv::Money::fromInt(500));

    // Copies: a range selects instead of the period (an inverted period is not looked at).
    orv::MemTable c;
    // Range 12 to 14 on account b gives 12 and the May cheque 14. Cheque 13 belongs to the other
    // account.
    reportOk("FormT07_APAGAR_CpCheq",
             {{"BANCO", QString::number(b)},
              {"DATA1", "31/12/2024"},
              {"DATA2", "01/01/2024"},
              {"CHEQUE1", "12"},
              {"CHEQUE2", "14"}},
             c);
    EXPECT_EQ(names(c, "MEM_Cheque"), (std::set<QString>{"12", "14"}));
    orv::MemTable d;
    // A 0 to 0 range falls back to the March period, giving the same two cheques as the Cheque
    // report.
    reportOk("FormT07_APAGAR_CpCheq",
             {{"BANCO", QString::number(b)},
              {"DATA1", "01/03/2024"},
              {"DATA2", "31/03/2024"},
              {"CHEQUE1", "0"},
              {"CHEQUE2", "0"}},
             d);
    EXPECT_EQ(d.recordCount(), 2);

    struct Refusal
    {
        QString report;
        QJsonObject body;
        QString text;
    };
    // Each request must fail with 400 and exactly this text. An empty account, a final cheque
    // below the first, and an inverted period in the Cheque report are all refused.
    const std::vector<Refusal> refusals = {
        {"FormT07_APAGAR_Cheque",
         {{"BANCO", ""}, {"DATA1", "01/03/2024"}, {"DATA2", "31/03/2024"}},
         "É necessário informar a conta bancária desejada."},
        {"FormT07_APAGAR_CpCheq",
         {{"BANCO", QString::number(b)},
          {"DATA1", "01/03/2024"},
          {"DATA2", "31/03/2024"},
          {"CHEQUE1", "10"},
          {"CHEQUE2", "5"}},
         "O número do cheque final precisa ser igual ou posterior ao inicial."},
        {"FormT07_APAGAR_Cheque",
         {{"BANCO", QString::number(b)}, {"DATA1", "31/03/2024"}, {"DATA2", "01/03/2024"}},
         "A data final não pode ser anterior à data inicial."},
    };
    for (const Refusal& r : refusals) {
        const HttpResult h = api().report(r.report, r.body);
        EXPECT_EQ(h.status, 400);
        EXPECT_EQ(h.text(), r.text);
    }
}

TEST_P(ReportsTest, ReportQueriesFollowTheAccessRights)
{
    // A separate user with its own password; the search name is built the same way the server
    // builds it.
    const QString name = "RELNEG" + tag();
    server().exec(
        "INSERT INTO T01_USUARI (T01_Usuario, T01_Senha, T01_Desativado, T01_NomeBusca) VALUES (?, ?, ?, ?)",
        {name, orv::server::hashPassword("R1"), false, orv::server::nomeBusca(name)});
    const int user =
        server().scalar("SELECT T01_NumUsuario FROM T01_USUARI WHERE T01_Usuario = ?", {name}).toInt();
    // One T02_ACESSO row naming the complete client listing's action. The test expects that report
    // to answer 403 for this user.
    server().exec("INSERT INTO T02_ACESSO (T02_NumUsuario, T02_Acao) VALUES (?, ?)",
                  {user, "Relação dos Clientes - Completo"});
    // A client with its own session, so the fixture's administrator login is not reused.
    auto c = newClient();
    ASSERT_EQ(c->login(name, "R1").status, 200);
    HttpResult r = c->report("FormT04_CLIENT_Relat2", {{"FILIAL", "0"}});
    EXPECT_EQ(r.status, 403);
    EXPECT_EQ(r.text(), "Acesso negado: Relação dos Clientes - Completo");
    // The summary listing is not named in T02_ACESSO and still answers 200.
    r = c->report("FormT04_CLIENT_Relat1", {{"FILIAL", "0"}});
    EXPECT_EQ(r.status, 200) << r.text().toStdString();
}

// ---- Receivable and payable report queries ------------------------------------------------

struct Side
{
    // True for the receivable side (T06); selects clients and account type 1 in `masters`.
    bool receivable;
    // Column prefix, table, partner key column, the body key that filters by partner, the partner
    // name column in the answer, and the paid-amount column.
    QString p, table, partner, partnerBody, partnerName, paid;
    // Write flag of the side's entries, used by `settle` and by removal.
    int flag;
    // Report names of the open, settled, deleted and Period lists, then the menu actions that
    // guard the open and settled lists.
    QString open, settled, deleted, period, openRight, settledRight;
};

const std::vector<Side>& sides()
{
    // Built once; index 0 is the receivable side and index 1 the payable side.
    static const std::vector<Side> s = {
        {true, "T06_", "T06_ARECEB", "T06_NumCliente", "CLIENTE", "T04_Cliente", "T06_Recebido", 6,
         "FormT06_ARECEB_Relat1", "FormT06_RECEBI_Relat1", "FormT06_EXCLUI_Recebi", "FormT06_ARECEB_Period",
         "Relação das Contas a Receber", "Relação das Contas Recebidas"},
        {false, "T07_", "T07_APAGAR", "T07_NumFornec", "FORNEC", "T05_Fornecedor", "T07_Pago", 7,
         "FormT07_APAGAR_Relat1", "FormT07_PAGAS1_Relat1", "FormT07_EXCLUI_Pagas1", "FormT07_APAGAR_Period",
         "Relação das Contas a Pagar", "Relação das Contas Pagas"},
    };
    return s;
}

orv::Money money(const char* text)
{
    // Dereferences the parse result unchecked, so the text must be a valid amount; it is only
    // called with literals.
    return *orv::Money::parse(std::string_view(text));
}

// Two branches of their own with the masters of one side: two partners, two accounts of the side's
// type in two groups, two cost centres and two bank accounts.
struct Masters
{
    // The two branches made for this fixture; entries go to `filial` except the one meant for the
    // other branch.
    int filial = 0, outra = 0;
    // Index 0 or 1 per master, so a filter on one index picks only the entries made with it.
    qint64 parceiro[2] = {}, plano[2] = {}, grupo[2] = {}, cc[2] = {}, banco[2] = {};
    QString t;
};

class EntryReportsTest : public ReportsTest
{
protected:
    // Creates the branches and two of each master. Partners, accounts and cost centres sit on
    // branch 0, while the banks sit on the fixture's own branch.
    Masters masters(const Side& s)
    {
        Masters mk;
        // Every name below starts with this tag; the field checks later rebuild names from it, for
        // example "CC " + tag + " 0".
        mk.t = uniqueTag(8);
        mk.filial = newBranch(mk.t + " F");
        mk.outra = newBranch(mk.t + " O");
        for (int i = 0; i < 2; ++i) {
            const QString n = QString("%1 %2").arg(mk.t).arg(i);
            // The partner is a client (flag 4) on the receivable side and a supplier (flag 5) on
            // the payable side.
            mk.parceiro[i] = s.receivable ? writeOk(4, *oneRow({{"T04_NumCliente", FT::Integer, 0},
                                                                {"T04_Cliente", FT::String, "CLI " + n},
                                                                {"T04_NumFilial", FT::Integer, 0}}))
                                          : writeOk(5, *oneRow({{"T05_NumFornec", FT::Integer, 0},
                                                                {"T05_Fornecedor", FT::String, "FOR " + n},
                                                                {"T05_NumFilial", FT::Integer, 0}}));
            mk.grupo[i] =
                writeOk(8, *oneRow({{"T08_NumGrupo", FT::Integer, 0}, {"T08_Grupo", FT::String, "G " + n}}));
            // The account type follows the side: 1 for receivable, 0 for payable.
            mk.plano[i] = writeOk(9, *oneRow({{"T09_NumPlano", FT::Integer, 0},
                                              {"T09_Plano", FT::String, "P " + n},
                                              {"T09_Tipo", FT::Integer, s.receivable ? 1 : 0},
                                              {"T09_NumFilial", FT::Integer, 0},
                                              {"T09_NumGrupo", FT::Integer, mk.grupo[i]}}));
            mk.cc[i] = writeOk(11, *oneRow({{"T11_NumCC", FT::Integer, 0},
                                            {"T11_CentroCusto", FT::String, "CC " + n},
                                            {"T11_NumFilial", FT::Integer, 0}}));
            mk.banco[i] = writeOk(10, *oneRow({{"T10_NumBanco", FT::Integer, 0},
                                               {"T10_Banco", FT::String, "B " + n},
                                               {"T10_NumFilial", FT::Integer, mk.filial}}));
        }
        return mk;
    }

    // An entry stored as the server keeps it; 'quitacao' empty = open. Masters by index (0 or 1).
    qint64 entry(const Side& s, const Masters& mk, int filial, int i, const char* emissao,
                 const char* vencimento, const char* quitacao, const QString& documento, const char* valor,
                 const char* pago = "0")
    {
        const QString p = s.p;
        // Insert with the table prefix substituted into every column name. Obs1 is built in SQL as
        // "HIST " plus the document, which is why the document is bound twice.
        server().exec(
            QString("INSERT INTO %1 (%2NumFilial, %3, %2NumPlano, %2NumCC, %2NumBanco, %2Emissao, "
                    "%2Vencimento, %2Quitacao, %2Documento, %2Valor, %2Total, %4, %2Parcela, %2Obs1, "
                    "%2Obs2) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, '001/001', 'HIST ' || ?, 'OBS')")
                .arg(s.table, p, s.partner, s.paid),
            {filial, mk.parceiro[i], mk.plano[i], mk.cc[i], *quitacao ? QVariant(mk.banco[i]) : QVariant(),
             emissao, vencimento, *quitacao ? QVariant(quitacao) : QVariant(), documento, valor, valor, pago,
             documento});
        // Takes the highest key in the table as the new entry's key, so keys must grow and no
        // other insert may run in between.
        return server().scalar(QString("SELECT MAX(%1NumTitulo) FROM %2").arg(p, s.table)).toLongLong();
    }

    // The answer's entries of this test's branches, as "document" (or "document:amount").
    std::set<QString> documents(const Side& s, const Masters& mk, const QString& report, QJsonObject body,
                                const char* amount = nullptr)
    {
        // FILIAL defaults to the fixture's own branch; a body that sets it, even to "", keeps its
        // value.
        if (!body.contains("FILIAL")) body["FILIAL"] = QString::number(mk.filial);
        orv::MemTable a;
        reportOk(report, body, a);
        std::set<QString> got;
        // An empty answer gives an empty set without looking up any columns.
        if (a.recordCount() == 0) return got;
        const int filial = a.fieldIndex(s.p + "NumFilial"), doc = a.fieldIndex(s.p + "Documento");
        // -1 marks that no amount is appended.
        const int value = amount ? a.fieldIndex(amount) : -1;
        for (int i = 0; i < a.recordCount(); ++i) {
            const int f = a.valueAt(i, filial).toInt();
            // Rows of branches other than the fixture's two are skipped, so an empty FILIAL still
            // compares only this fixture's rows.
            if (f != mk.filial && f != mk.outra) continue;
            QString d = a.valueAt(i, doc).toString();
            // Money::toString drops trailing zeros, as the expected sets show: 100.10 prints as
            // "100.1" and 40.00 as "40".
            if (value >= 0) d += ":" + a.valueAt(i, value).value<orv::Money>().toString();
            got.insert(d);
        }
        return got;
    }

    HttpResult settle(const Side& s, qint64 key, const QDate& quitacao, const char* pago, qint64 banco)
    {
        // Settles through the API, so the server splits the entry. The paid amount goes to the
        // side's paid column with zero interest, the given bank, and version 0.
        return api().write(s.flag, *oneRow({{s.p + "NumTitulo", FT::Integer, key},
                                            {s.p + "Quitacao", FT::Date, quitacao},
                                            {s.p + "Juros", FT::Money, QVariant::fromValue(orv::Money())},
                                            {s.paid, FT::Money, QVariant::fromValue(money(pago))},
                                            {s.p + "NumBanco", FT::Integer, banco},
                                            {s.p + "Versao", FT::Integer, 0}}));
    }
};

// One fixture per side: each filter of the open, settled and deleted lists picks its rows.
TEST_P(EntryReportsTest, ListingsChooseTheRowsOfEachFilter)
{
    // The same checks run for both sides, each with fresh masters; SCOPED_TRACE names the table in
    // any failure.
    for (const Side& s : sides()) {
        SCOPED_TRACE(s.table.toStdString());
        const Masters mk = masters(s);
        // "CLIENTE" or "FORNEC", the body key that filters by partner.
        const QString key = s.partnerBody;
        entry(s, mk, mk.filial, 0, "2024-03-01", "2024-04-10", "", "A1", "100.10");
        entry(s, mk, mk.filial, 1, "2024-02-20", "2024-03-15", "", "A2", "200.20");
        entry(s, mk, mk.filial, 0, "2024-03-02", "2024-03-05", "2024-04-02", "Q3", "300.30", "300.30");
        entry(s, mk, mk.filial, 1, "2024-01-10", "2024-03-20", "2024-03-25", "Q4", "50.00", "40.00");
        entry(s, mk, mk.outra, 0, "2024-03-01", "2024-03-10", "", "O5", "5.00");
        // Settled on 4 March and then removed, so it appears only in the deleted list.
        const qint64 gone =
            entry(s, mk, mk.filial, 0, "2024-03-03", "2024-03-03", "2024-03-04", "X6", "70", "70");
        ASSERT_EQ(api().remove(s.flag, gone, 0).status, 200);
        // Settled in part: 60,00 of 100,00; the 40,00 left stay open with the same dates.
        const qint64 part = entry(s, mk, mk.filial, 1, "2024-03-06", "2024-03-07", "", "P7", "100.00");
        // 60.00 of P7's 100.00 is settled on 8 March with bank 1.
        const HttpResult r = settle(s, part, QDate(2024, 3, 8), "60.00", mk.banco[1]);
        ASSERT_EQ(r.status, 200) << r.text().toStdString();

        const QString n0 = QString::number(mk.parceiro[0]);
        struct Case
        {
            QString report;
            QJsonObject body;
            std::set<QString> expected;
        };
        const QString march1 = "01/03/2024", march31 = "31/03/2024";
        const QString g1 = QString::number(mk.grupo[1]), p0 = QString::number(mk.plano[0]),
                      c1 = QString::number(mk.cc[1]), b0 = QString::number(mk.banco[0]);
        // Worked traces: open entries by emission in March are A1 (1 March) and P7 (6 March). By
        // due date they are A2 (15 March) and P7 (7 March). Settled FILTRO "0" matches emission
        // (Q3 on 2 March, P7 on 6 March; Q4 was issued in January), "1" matches the due date (all
        // three fall in March) and "2" the settlement date (Q3 on 2 April is left out).
        const std::vector<Case> cases = {
            {s.open, {{"DATA1", march1}, {"DATA2", march31}, {"FILTRO", "EMISSAO"}}, {"A1", "P7"}},
            {s.open, {{"DATA1", march1}, {"DATA2", march31}, {"FILTRO", "VENCIMENTO"}}, {"A2", "P7"}},
            {s.open,
             {{"DATA1", "01/02/2024"}, {"DATA2", "30/04/2024"}, {"FILTRO", "VENCIMENTO"}, {key, n0}},
             {"A1"}},
            {s.open,
             {{"DATA1", "01/02/2024"},
              {"DATA2", "30/04/2024"},
              {"FILTRO", "VENCIMENTO"},
              {"GRUPO", g1},
              {"PLANO", ""},
              {"CCUSTO", "-1"}},
             {"A2", "P7"}},
            {s.open,
             {{"DATA1", "01/02/2024"}, {"DATA2", "30/04/2024"}, {"FILTRO", "VENCIMENTO"}, {"PLANO", p0}},
             {"A1"}},
            {s.open,
             {{"DATA1", "01/02/2024"}, {"DATA2", "30/04/2024"}, {"FILTRO", "EMISSAO"}, {"CCUSTO", c1}},
             {"A2", "P7"}},
            // Inclusive ends; every branch when FILIAL is empty.
            {s.open,
             {{"FILIAL", ""}, {"DATA1", "10/03/2024"}, {"DATA2", "15/03/2024"}, {"FILTRO", "VENCIMENTO"}},
             {"A2", "O5"}},
            {s.settled, {{"DATA1", march1}, {"DATA2", march31}, {"FILTRO", "0"}}, {"Q3", "P7"}},
            {s.settled, {{"DATA1", march1}, {"DATA2", march31}, {"FILTRO", "1"}}, {"Q3", "Q4", "P7"}},
            {s.settled, {{"DATA1", march1}, {"DATA2", march31}, {"FILTRO", "2"}}, {"Q4", "P7"}},
            {s.settled, {{"DATA1", march1}, {"DATA2", march31}, {"FILTRO", "1"}, {"BANCO", b0}}, {"Q3"}},
            {s.settled,
             {{"DATA1", march1}, {"DATA2", march31}, {"FILTRO", "1"}, {key, n0}, {"BANCO", ""}},
             {"Q3"}},
            {s.settled,
             {{"DATA1", march1}, {"DATA2", march31}, {"FILTRO", "1"}, {key, double(mk.parceiro[1])}},
             {"Q4", "P7"}},
            {s.settled,
             {{"FILIAL", ""}, {"DATA1", march1}, {"DATA2", march31}, {"FILTRO", "1"}, {"GRUPO", g1}},
             {"Q4", "P7"}},
            {s.deleted, {{"DATA1", march1}, {"DATA2", march31}}, {"X6"}},
            {s.deleted, {{"DATA1", march1}, {"DATA2", march31}, {key, n0}, {"CCUSTO", c1}}, {}},
            {s.deleted, {{"DATA1", "05/03/2024"}, {"DATA2", march31}}, {}},
        };
        // Each case prints its report and body when its set of documents differs.
        for (const Case& c : cases)
            EXPECT_EQ(documents(s, mk, c.report, c.body), c.expected)
                << c.report.toStdString() << " " << QJsonDocument(c.body).toJson().toStdString();

        // Amounts: the value still to settle in the open lists (the remainder's 40,00), the amount
        // settled in the others.
        EXPECT_EQ(documents(s, mk, s.open, {{"DATA1", march1}, {"DATA2", march31}, {"FILTRO", "EMISSAO"}},
                            qPrintable(s.p + "Valor")),
                  (std::set<QString>{"A1:100.1", "P7:40"}));
        // Settled lists show what was paid: Q3 fully, Q4 40 of 50, and P7 the 60 of its partial
        // settlement.
        EXPECT_EQ(documents(s, mk, s.settled, {{"DATA1", march1}, {"DATA2", march31}, {"FILTRO", "1"}},
                            qPrintable(s.paid)),
                  (std::set<QString>{"Q3:300.3", "Q4:40", "P7:60"}));

        // The fields the reports print.
        orv::MemTable a;
        // Bank 0 is given only to settled index-0 entries, so exactly Q3 comes back.
        reportOk(s.settled,
                 {{"FILIAL", QString::number(mk.filial)},
                  {"DATA1", march1},
                  {"DATA2", march31},
                  {"FILTRO", "1"},
                  {"BANCO", b0}},
                 a);
        // Exactly one row, so `first` lands on Q3 for the field checks.
        ASSERT_EQ(a.recordCount(), 1);
        a.first();
        EXPECT_EQ(a.fieldByName(s.p + "Emissao")->asDate(), QDate(2024, 3, 2));
        EXPECT_EQ(a.fieldByName(s.p + "Vencimento")->asDate(), QDate(2024, 3, 5));
        EXPECT_EQ(a.fieldByName(s.p + "Quitacao")->asDate(), QDate(2024, 4, 2));
        EXPECT_EQ(a.fieldByName(s.p + "Parcela")->asString(), "001/001");
        EXPECT_EQ(a.fieldByName(s.p + "Obs1")->asString(), "HIST Q3");
        EXPECT_EQ(a.fieldByName(s.p + "Obs2")->asString(), "OBS");
        EXPECT_EQ(a.fieldByName(s.p + "Valor")->asMoney(), money("300.30"));
        EXPECT_EQ(a.fieldByName(s.partnerName)->asString(), (s.receivable ? "CLI " : "FOR ") + mk.t + " 0");
        EXPECT_EQ(a.fieldByName("T11_CentroCusto")->asString(), "CC " + mk.t + " 0");
        EXPECT_EQ(a.fieldByName("T08_Grupo")->asString(), "G " + mk.t + " 0");
        EXPECT_EQ(a.fieldByName("T09_Plano")->asString(), "P " + mk.t + " 0");
        EXPECT_EQ(a.fieldByName("T10_Banco")->asString(), "B " + mk.t + " 0");

        orv::MemTable d;
        // Only X6 was removed, so the deleted list holds one row.
        reportOk(s.deleted, {{"FILIAL", QString::number(mk.filial)}, {"DATA1", march1}, {"DATA2", march31}},
                 d);
        ASSERT_EQ(d.recordCount(), 1);
        d.first();
        // The deleted row names the user who removed it, which the test expects to be ADMIN.
        EXPECT_EQ(d.fieldByName("T01_Usuario")->asString(), "ADMIN");
        // The removal time is the day the test runs.
        EXPECT_EQ(d.fieldByName(s.p + "EXCLUSAO")->asDateTime().date(), QDate::currentDate());
        EXPECT_EQ(d.fieldByName(s.paid)->asMoney(), money("70"));
        EXPECT_EQ(d.fieldByName(s.p + "Quitacao")->asDate(), QDate(2024, 3, 4));
    }
}

TEST_P(EntryReportsTest, MalformedBodiesUnknownNamesAndDeniedRightsAreRefused)
{
    struct Refusal
    {
        QString report;
        QJsonObject body;
        int status;
        QString text;
    };
    // A body every open-list report accepts; each refusal changes one key of it through `with`.
    const QJsonObject ok{
        {"FILIAL", "1"}, {"DATA1", "01/03/2024"}, {"DATA2", "31/03/2024"}, {"FILTRO", "EMISSAO"}};
    // An undefined value removes the key; any other value replaces it.
    auto with = [&](const QString& k, const QJsonValue& v) {
        QJsonObject o = ok;
        if (v.isUndefined())
            o.remove(k);
        else
            o[k] = v;
        return o;
    };
    // Expected refusals include: an impossible date, a missing end or filter, an inverted period,
    // a word filter sent to a settled list or an out-of-range digit, and a missing branch. A
    // non-numeric, negative or fractional key and a non-string value are refused too. A long value
    // is echoed cut to 20 characters, an array is echoed as "?", and an unknown report answers
    // 404.
    const std::vector<Refusal> refusals = {
        {"FormT06_ARECEB_Relat1", with("DATA1", "31/02/2024"), 400,
         "Data inválida em DATA1: \"31/02/2024\". Use o formato dd/mm/aaaa."},
        {"FormT06_ARECEB_Relat1", with("DATA2", QJsonValue::Undefined), 400,
         "É necessário informar o período desejado."},
        {"FormT07_APAGAR_Relat1", with("DATA2", "28/02/2024"), 400,
         "A data final não pode ser anterior à data inicial."},
        {"FormT06_ARECEB_Relat1", with("FILTRO", QJsonValue::Undefined), 400,
         "É necessário informar em FILTRO a data a que o período se refere."},
        {"FormT06_RECEBI_Relat1", with("FILTRO", "EMISSAO"), 400,
         "Critério de data inválido em FILTRO: \"EMISSAO\"."},
        {"FormT07_APAGAR_Relat1", with("FILTRO", "3"), 400, "Critério de data inválido em FILTRO: \"3\"."},
        {"FormT07_APAGAR_Relat1", with("FILIAL", QJsonValue::Undefined), 400,
         "O campo FILIAL precisa ser informado."},
        {"FormT07_EXCLUI_Pagas1", with("FILIAL", "1 OR 1=1"), 400, "Filial/empresa inválida: \"1 OR 1=1\"."},
        {"FormT06_ARECEB_Relat1", with("CLIENTE", "1; DROP TABLE T06_ARECEB"), 400,
         "Valor inválido em CLIENTE: \"1; DROP TABLE T06_AR\"."},
        {"FormT07_PAGAS1_Relat1",
         QJsonObject{{"FILIAL", ""},
                     {"DATA1", "01/03/2024"},
                     {"DATA2", "31/03/2024"},
                     {"FILTRO", "2"},
                     {"BANCO", "-5"}},
         400, "Valor inválido em BANCO: \"-5\"."},
        {"FormT06_ARECEB_Relat1", with("CLIENTE", 1.5), 400, "Valor inválido em CLIENTE: \"1.5\"."},
        {"FormT06_ARECEB_Docume", with("DOCUMEN", QJsonArray{"A"}), 400, "Valor inválido em DOCUMEN: \"?\"."},
        {"FormT06_ARECEB_Relat9", ok, 404, "Relatório não disponível: FormT06_ARECEB_Relat9"},
    };
    for (const Refusal& r : refusals) {
        const HttpResult h = api().report(r.report, r.body);
        EXPECT_EQ(h.status, r.status) << r.report.toStdString() << " " << h.text().toStdString();
        EXPECT_EQ(h.text().toStdString(), r.text.toStdString());
    }
    // A truncated JSON body is refused with 400 before any report runs.
    const HttpResult notJson = api().request("GET", "/relatorio?FLAG=FormT06_ARECEB_Relat1", "{\"FILIAL\":");
    EXPECT_EQ(notJson.status, 400);
    EXPECT_TRUE(notJson.text().startsWith("O corpo da requisição não é um JSON válido"))
        << notJson.text().toStdString();

    // Each report asks for its own menu action.
    const QString name = "RELFIN" + tag();
    server().exec(
        "INSERT INTO T01_USUARI (T01_Usuario, T01_Senha, T01_Desativado, T01_NomeBusca) VALUES (?, ?, ?, ?)",
        {name, orv::server::hashPassword("R1"), false, orv::server::nomeBusca(name)});
    const int user =
        server().scalar("SELECT T01_NumUsuario FROM T01_USUARI WHERE T01_Usuario = ?", {name}).toInt();
    // The user gets one T02_ACESSO row per side, each naming the settled list's action.
    for (const Side& s : sides())
        server().exec("INSERT INTO T02_ACESSO (T02_NumUsuario, T02_Acao) VALUES (?, ?)",
                      {user, s.settledRight});
    auto c = newClient();
    ASSERT_EQ(c->login(name, "R1").status, 200);
    // Each settled list answers 403 with its action's name, while the open list of the same side
    // still answers 200.
    for (const Side& s : sides()) {
        HttpResult h = c->report(s.settled, with("FILTRO", "2"));
        EXPECT_EQ(h.status, 403);
        EXPECT_EQ(h.text(), "Acesso negado: " + s.settledRight);
        h = c->report(s.open, ok);
        EXPECT_EQ(h.status, 200) << h.text().toStdString();
    }
}

// The five reports of open and settled entries together, Period first.
QStringList criteria(const Side& s)
{
    // The Period report comes first; the tests use index 1 as the by-document report and index 2
    // as the by-partner one.
    return s.receivable
               ? QStringList{"FormT06_ARECEB_Period", "FormT06_ARECEB_Docume", "FormT06_ARECEB_Client",
                             "FormT06_ARECEB_CCusto", "FormT06_ARECEB_PConta"}
               : QStringList{"FormT07_APAGAR_Period", "FormT07_APAGAR_Docume", "FormT07_APAGAR_Fornec",
                             "FormT07_APAGAR_CCusto", "FormT07_APAGAR_PConta"};
}

// A fixture of May 2024 in a branch of its own: open entries of a few cents, settled ones, one
// settled in part (33,33 of 100,00), one deleted, one of the other branch.
struct Together
{
    Masters mk;
    QString n0, c1;
};

class TogetherTest : public EntryReportsTest
{
protected:
    // May 2024 entries on the fixture's branch; `n0` and `c1` hold partner 0 and cost centre 1 as
    // body strings.
    Together fixture(const Side& s)
    {
        Together f;
        f.mk = masters(s);
        const Masters& mk = f.mk;
        // O1 is due in June, so the due-date criterion leaves it out while emission keeps it.
        entry(s, mk, mk.filial, 0, "2024-05-02", "2024-06-10", "", "O1", "0.10");
        entry(s, mk, mk.filial, 1, "2024-05-31", "2024-05-31", "", "O2", "0.20");
        entry(s, mk, mk.filial, 0, "2024-05-01", "2024-05-20", "2024-05-20", "S3", "1000.00", "999.99");
        entry(s, mk, mk.filial, 1, "2024-04-30", "2024-05-05", "2024-05-06", "S4", "12.34", "12.34");
        // P5 is settled for 33.33 on 12 May, leaving an open remainder of 66.67.
        const qint64 part = entry(s, mk, mk.filial, 1, "2024-05-10", "2024-05-11", "", "P5", "100.00");
        const HttpResult r = settle(s, part, QDate(2024, 5, 12), "33.33", mk.banco[1]);
        EXPECT_EQ(r.status, 200) << r.text().toStdString();
        // X6 is removed right after being inserted, so only the deleted list could show it.
        const qint64 gone =
            entry(s, mk, mk.filial, 0, "2024-05-03", "2024-05-03", "2024-05-04", "X6", "7", "7");
        EXPECT_EQ(api().remove(s.flag, gone, 0).status, 200);
        // O7 is on the other branch and appears only when FILIAL is empty.
        entry(s, mk, mk.outra, 0, "2024-05-03", "2024-05-03", "", "O7", "1.00");
        f.n0 = QString::number(mk.parceiro[0]);
        f.c1 = QString::number(mk.cc[1]);
        return f;
    }

    // The same FILIAL default as `documents`; the table is returned on the heap and owned by the
    // caller.
    std::unique_ptr<orv::MemTable> load(const Masters& mk, const QString& report, QJsonObject body)
    {
        if (!body.contains("FILIAL")) body["FILIAL"] = QString::number(mk.filial);
        auto a = std::make_unique<orv::MemTable>();
        reportOk(report, body, *a);
        return a;
    }

    // Sum of a money field over the rows (only those still open when 'openOnly').
    static orv::Money sum(const Side& s, orv::MemTable& t, const QString& field, bool openOnly = false)
    {
        // The sum starts from a default-constructed Money.
        orv::Money total;
        for (t.first(); !t.eof(); t.next())
            if (!openOnly || t.fieldByName(s.p + "Quitacao")->isNull())
                total += t.fieldByName(field)->asMoney();
        return total;
    }
};

TEST_P(TogetherTest, OpenPlusSettledListsMakeTheTotalsOfThePeriodReport)
{
    // Every case runs on fresh entries per side.
    for (const Side& s : sides()) {
        SCOPED_TRACE(s.table.toStdString());
        const Together f = fixture(s);
        struct Case
        {
            QString filtro, digit;
            QJsonObject filters;
            const char *open, *paid; // the Period report's two totals, when pinned
        };
        // Worked traces. EMISSAO: open is 0.10 + 0.20 + 66.67 = 66.97, and paid is 999.99 + 33.33
        // = 1033.32, since S4 was issued on 30 April. VENCIMENTO: open is 0.20 + 66.67 = 66.87,
        // since O1 falls due in June, and paid is 999.99 + 12.34 + 33.33 = 1045.66. Partner 0:
        // 0.10 and 999.99. Cost centre 1: 66.87 and 12.34 + 33.33 = 45.67.
        const std::vector<Case> cases = {
            {"EMISSAO", "0", {}, "66.97", "1033.32"},
            {"VENCIMENTO", "1", {}, "66.87", "1045.66"},
            {"EMISSAO", "0", {{s.partnerBody, f.n0}}, "0.10", "999.99"},
            {"VENCIMENTO", "1", {{"CCUSTO", f.c1}}, "66.87", "45.67"},
            {"EMISSAO", "0", {{"FILIAL", ""}, {"GRUPO", QString::number(f.mk.grupo[1])}}, nullptr, nullptr},
        };
        // Each case's filters are added to the May period.
        for (const Case& c : cases) {
            SCOPED_TRACE(c.filtro.toStdString() + " " + QJsonDocument(c.filters).toJson().toStdString());
            QJsonObject body{{"DATA1", "01/05/2024"}, {"DATA2", "31/05/2024"}};
            for (auto it = c.filters.begin(); it != c.filters.end(); ++it)
                body[it.key()] = it.value();
            QJsonObject b = body;
            b["FILTRO"] = c.filtro;
            // The open list and the Period report take the word criterion, while the settled list
            // takes its digit: EMISSAO pairs with "0" and VENCIMENTO with "1".
            auto openRows = load(f.mk, s.open, b);
            auto periodRows = load(f.mk, criteria(s).first(), b);
            b["FILTRO"] = c.digit;
            auto settledRows = load(f.mk, s.settled, b);
            orv::MemTable &open = *openRows, &period = *periodRows, &settled = *settledRows;
            // The Period report holds exactly the open rows plus the settled rows.
            EXPECT_EQ(period.recordCount(), open.recordCount() + settled.recordCount());
            // Summed over its open rows, the Period report's Valor matches the open list's, so an
            // open remainder counts with its remaining amount.
            EXPECT_EQ(sum(s, period, s.p + "Valor", true), sum(s, open, s.p + "Valor"));
            EXPECT_EQ(sum(s, period, s.paid), sum(s, settled, s.paid));
            // Cases with null totals only check that the reports agree with each other.
            if (c.open) {
                EXPECT_EQ(sum(s, period, s.p + "Valor", true), money(c.open));
                EXPECT_EQ(sum(s, period, s.paid), money(c.paid));
            }
        }
        // The partial settlement: the settled entry with its 33,33 and the open remainder of 66,67.
        EXPECT_EQ(documents(s, f.mk, criteria(s).first(),
                            {{"DATA1", "10/05/2024"}, {"DATA2", "10/05/2024"}, {"FILTRO", "EMISSAO"}},
                            qPrintable(s.paid)),
                  (std::set<QString>{"P5:0", "P5:33.33"}));
        // On 10 May alone, P5 shows up twice in the Period report. The two Valor amounts are 100
        // and 66.67, and the two paid amounts are 33.33 and 0.
        EXPECT_EQ(documents(s, f.mk, criteria(s).first(),
                            {{"DATA1", "10/05/2024"}, {"DATA2", "10/05/2024"}, {"FILTRO", "EMISSAO"}},
                            qPrintable(s.p + "Valor")),
                  (std::set<QString>{"P5:100", "P5:66.67"}));
    }
}

TEST_P(TogetherTest, EveryCriterionTakesTheSameRowsAndTheDocumentPrefix)
{
    for (const Side& s : sides()) {
        SCOPED_TRACE(s.table.toStdString());
        const Together f = fixture(s);
        const QJsonObject may{{"DATA1", "01/05/2024"}, {"DATA2", "31/05/2024"}, {"FILTRO", "VENCIMENTO"}};
        // Due in May on the fixture's branch: O2 on 31 May, S3 on 20 May, S4 on 5 May and P5 on 11
        // May. O1 falls due in June, and X6 and O7 are filtered out.
        const std::set<QString> all{"O2", "S3", "S4", "P5"};
        for (const QString& report : criteria(s)) {
            SCOPED_TRACE(report.toStdString());
            // The set hides P5's two rows; only the set of documents is compared.
            EXPECT_EQ(documents(s, f.mk, report, may), all);
            QJsonObject d = may;
            // A lowercase "p" keeps P5, so the document filter matches a prefix without regard to
            // case.
            d["DOCUMEN"] = "p";
            EXPECT_EQ(documents(s, f.mk, report, d), (std::set<QString>{"P5"}));
            // A filter longer than every document matches none.
            d["DOCUMEN"] = "S3X";
            EXPECT_EQ(documents(s, f.mk, report, d), std::set<QString>{});
            // A filter of blanks is ignored and every row comes back.
            d["DOCUMEN"] = "  ";
            EXPECT_EQ(documents(s, f.mk, report, d), all);
        }
        // Grouped by document, the rows come in the group's order.
        auto rows = load(f.mk, criteria(s)[1], may);
        orv::MemTable& t = *rows;
        QStringList docs;
        for (t.first(); !t.eof(); t.next())
            docs << t.fieldByName(s.p + "Documento")->asString();
        QStringList sorted = docs;
        sorted.sort();
        // Document names must come in ascending string order.
        EXPECT_EQ(docs, sorted);
        // The by-partner report rejects the "2" digit criterion that the settled list accepts.
        const HttpResult bad = api().report(
            criteria(s)[2],
            QJsonObject{{"FILIAL", ""}, {"DATA1", "01/05/2024"}, {"DATA2", "31/05/2024"}, {"FILTRO", "2"}});
        EXPECT_EQ(bad.status, 400);
        EXPECT_EQ(bad.text().toStdString(), "Critério de data inválido em FILTRO: \"2\".");
    }

    // Each report asks for its own menu action.
    const QString name = "RELCRI" + tag();
    // A third user, whose rights are set below.
    server().exec(
        "INSERT INTO T01_USUARI (T01_Usuario, T01_Senha, T01_Desativado, T01_NomeBusca) VALUES (?, ?, ?, ?)",
        {name, orv::server::hashPassword("R1"), false, orv::server::nomeBusca(name)});
    const int user =
        server().scalar("SELECT T01_NumUsuario FROM T01_USUARI WHERE T01_Usuario = ?", {name}).toInt();
    // Only the payable by-supplier action is named, so that report answers 403 while the Period
    // report answers 200.
    server().exec("INSERT INTO T02_ACESSO (T02_NumUsuario, T02_Acao) VALUES (?, ?)",
                  {user, "Contas a Pagar/Pagas - Por Fornecedor"});
    auto c = newClient();
    ASSERT_EQ(c->login(name, "R1").status, 200);
    const QJsonObject body{
        {"FILIAL", ""}, {"DATA1", "01/05/2024"}, {"DATA2", "01/05/2024"}, {"FILTRO", "EMISSAO"}};
    HttpResult h = c->report("FormT07_APAGAR_Fornec", body);
    EXPECT_EQ(h.status, 403);
    EXPECT_EQ(h.text().toStdString(), "Acesso negado: Contas a Pagar/Pagas - Por Fornecedor");
    // A one-day period with an empty FILIAL, so every branch is searched.
    h = c->report("FormT07_APAGAR_Period", body);
    EXPECT_EQ(h.status, 200) << h.text().toStdString();
}

} // namespace

ORV_SERVER_SUITE(ReportsTest);
ORV_SERVER_SUITE(EntryReportsTest);
ORV_SERVER_SUITE(TogetherTest);
