// Report queries of the listings and of the cheques: rows chosen, fields, refusals, rights.
#include "auth/Passwords.h"
#include "datasets/DataSetSupport.h"
#include "support/DataSetRows.h"
#include "support/ServerFixture.h"

#include <QJsonObject>
#include <set>

using namespace orv::test;
using FT = orv::FieldType;

namespace {

class ReportsTest : public ServerTest
{
protected:
    QString tag()
    {
        static int n = 0;
        return QString("R%1%2").arg(GetParam() == "pg" ? "P" : "S").arg(++n);
    }

    qint64 writeOk(int flag, const orv::MemTable& row)
    {
        const HttpResult r = api().write(flag, row, true);
        EXPECT_EQ(r.status, 200) << r.text().toStdString();
        return r.text().toLongLong();
    }

    int newBranch(const QString& name)
    {
        server().exec("INSERT INTO T00_FILIAL (T00_Filial, T00_NomeBusca) VALUES (?, ?)", {name, name});
        return server().scalar("SELECT T00_NumFilial FROM T00_FILIAL WHERE T00_Filial = ?", {name}).toInt();
    }

    qint64 client(const QString& name, int branch, bool pj = false)
    {
        return writeOk(4, *oneRow({{"T04_NumCliente", FT::Integer, 0},
                                   {"T04_Cliente", FT::String, name},
                                   {"T04_NumFilial", FT::Integer, branch},
                                   {"T04_PJuridica", FT::Boolean, pj},
                                   {"T04_Telefone1", FT::String, "11 5555-0000"}}));
    }

    std::set<QString> names(const orv::MemTable& t, const QString& field)
    {
        std::set<QString> s;
        for (int i = 0; i < t.recordCount(); ++i)
            s.insert(t.valueAt(i, t.fieldIndex(field)).toString());
        return s;
    }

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
    const QString t = tag();
    const int other = newBranch("FILIAL " + t);
    client(t + " UM", 1);
    client(t + " ZERO", 0);
    client(t + " OUTRA", other);
    const qint64 off = client(t + " DESATIVADO", 1);
    orv::MemTable row;
    {
        auto r = oneRow({{"T04_NumCliente", FT::Integer, off},
                         {"T04_Desativado", FT::Boolean, true},
                         {"T04_Versao", FT::Integer, 0}});
        writeOk(4, *r);
    }
    auto mine = [&](const orv::MemTable& tab) {
        std::set<QString> s;
        for (const QString& n : names(tab, "T04_Cliente"))
            if (n.startsWith(t)) s.insert(n);
        return s;
    };
    orv::MemTable a;
    reportOk("FormT04_CLIENT_Relat1", {{"FILIAL", "1"}}, a);
    EXPECT_EQ(mine(a), (std::set<QString>{t + " UM", t + " ZERO"}));
    for (const char* f :
         {"T04_NumCliente", "T04_Cliente",  "T04_CNPJ",   "T04_Inscricao", "T04_Email",     "T04_Telefone1",
          "T04_Telefone2",  "T04_Endereco", "T04_Bairro", "T04_Cidade",    "T04_Estado",    "T04_CEP",
          "T04_PontoRefer", "T04_Obs1",     "T04_Obs2",   "T04_NumFilial", "T04_PJuridica", "T04_Site",
          "T04_DataNasc",   "T04_Sexo",     "T00_Filial"})
        EXPECT_GE(a.fieldIndex(f), 0) << f;
    a.locate("T04_Cliente", t + " UM");
    EXPECT_EQ(a.fieldByName("T00_Filial")->asString(),
              server().scalar("SELECT T00_Filial FROM T00_FILIAL WHERE T00_NumFilial = 1").toString());

    for (const char* every : {"0", ""}) {
        orv::MemTable b;
        reportOk("FormT04_CLIENT_Relat2", {{"FILIAL", every}}, b);
        EXPECT_EQ(mine(b), (std::set<QString>{t + " UM", t + " ZERO", t + " OUTRA"})) << every;
    }
    const HttpResult bad = api().report("FormT04_CLIENT_Relat1", {{"FILIAL", "1 OR 1=1"}});
    EXPECT_EQ(bad.status, 400);
    EXPECT_EQ(bad.text(), "Filial/empresa inválida: \"1 OR 1=1\".");
}

TEST_P(ReportsTest, ChartListingCarriesGroupBranchAndType)
{
    const QString t = tag();
    const qint64 g =
        writeOk(8, *oneRow({{"T08_NumGrupo", FT::Integer, 0}, {"T08_Grupo", FT::String, "G " + t}}));
    writeOk(9, *oneRow({{"T09_NumPlano", FT::Integer, 0},
                        {"T09_Plano", FT::String, "P " + t},
                        {"T09_Tipo", FT::Integer, 1},
                        {"T09_NumFilial", FT::Integer, 1},
                        {"T09_NumGrupo", FT::Integer, g}}));
    orv::MemTable a;
    reportOk("FormT09_PLACON_Relat1", {{"FILIAL", "1"}}, a);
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
    const qint64 cc = writeOk(11, *oneRow({{"T11_NumCC", FT::Integer, 0},
                                           {"T11_CentroCusto", FT::String, t},
                                           {"T11_NumFilial", FT::Integer, 1}}));
    auto bank = [&](const QString& n) {
        return writeOk(10, *oneRow({{"T10_NumBanco", FT::Integer, 0},
                                    {"T10_Banco", FT::String, n},
                                    {"T10_NumFilial", FT::Integer, 1}}));
    };
    const qint64 b = bank("BANCO " + t), other = bank("OUTRO " + t);
    const qint64 s = writeOk(5, *oneRow({{"T05_NumFornec", FT::Integer, 0},
                                         {"T05_Fornecedor", FT::String, "FORN " + t},
                                         {"T05_NumFilial", FT::Integer, 1}}));
    auto paid = [&](qint64 banco, const char* quitacao, const char* pago, int cheque) {
        server().exec(
            "INSERT INTO T07_APAGAR (T07_NumFilial, T07_NumFornec, T07_NumPlano, T07_NumCC, T07_NumBanco, "
            "T07_Emissao, T07_Vencimento, T07_Quitacao, T07_Documento, T07_Valor, T07_Total, T07_Pago, "
            "T07_Parcela, T07_Obs1, T07_Obs2, T07_Cheque) VALUES (1, ?, ?, ?, ?, '2024-03-01', "
            "'2024-03-10', ?, 'NF10', ?, ?, ?, '001/002', 'ALUGUEL', 'MARCO', ?)",
            {s, p, cc, banco, quitacao, pago, pago, pago, cheque});
    };
    paid(b, "2024-03-10", "1234.56", 12);
    paid(b, "2024-03-11", "10.00", 0);      // no cheque
    paid(other, "2024-03-10", "20.00", 13); // another account
    paid(b, "2024-05-10", "30.00", 14);     // outside the period
    server().exec(
        "INSERT INTO T12_TRANSF (T12_NumBanco_D, T12_NumBanco_C, T12_Data, T12_Obs1, T12_Obs2, T12_Total, "
        "T12_Cheque) VALUES (?, ?, '2024-03-15', 'TRANSFERENCIA', '', 500, 11)",
        {b, other});

    orv::MemTable a;
    reportOk("FormT07_APAGAR_Cheque",
             {{"BANCO", QString::number(b)}, {"DATA1", "01/03/2024"}, {"DATA2", "31/03/2024"}}, a);
    ASSERT_EQ(a.recordCount(), 2);
    a.locate("MEM_Cheque", 12);
    EXPECT_EQ(a.fieldByName("MEM_Nome")->asString(), "FORN " + t);
    EXPECT_EQ(a.fieldByName("MEM_Plano")->asString(), "PLANO " + t);
    EXPECT_EQ(a.fieldByName("ABS_Debito")->asMoney(), *orv::Money::parse(std::string_view("1234.56")));
    EXPECT_EQ(a.fieldByName("MEM_Data")->asDate(), QDate(2024, 3, 10));
    EXPECT_EQ(a.fieldByName("MEM_Documento")->asString(), "NF10");
    EXPECT_EQ(a.fieldByName("MEM_Parcela")->asString(), "001/002");
    EXPECT_EQ(a.fieldByName("MEM_Historico1")->asString(), "ALUGUEL");
    a.locate("MEM_Cheque", 11);
    EXPECT_EQ(a.fieldByName("MEM_Nome")->asString(), "Transf. p/");
    EXPECT_EQ(a.fieldByName("MEM_Banco")->asString(), "OUTRO " + t);
    EXPECT_EQ(a.fieldByName("ABS_Debito")->asMoney(), orv::Money::fromInt(500));

    // Copies: a range selects instead of the period (an inverted period is not looked at).
    orv::MemTable c;
    reportOk("FormT07_APAGAR_CpCheq",
             {{"BANCO", QString::number(b)},
              {"DATA1", "31/12/2024"},
              {"DATA2", "01/01/2024"},
              {"CHEQUE1", "12"},
              {"CHEQUE2", "14"}},
             c);
    EXPECT_EQ(names(c, "MEM_Cheque"), (std::set<QString>{"12", "14"}));
    orv::MemTable d;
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
    const QString name = "RELNEG" + tag();
    server().exec(
        "INSERT INTO T01_USUARI (T01_Usuario, T01_Senha, T01_Desativado, T01_NomeBusca) VALUES (?, ?, ?, ?)",
        {name, orv::server::hashPassword("R1"), false, orv::server::nomeBusca(name)});
    const int user =
        server().scalar("SELECT T01_NumUsuario FROM T01_USUARI WHERE T01_Usuario = ?", {name}).toInt();
    server().exec("INSERT INTO T02_ACESSO (T02_NumUsuario, T02_Acao) VALUES (?, ?)",
                  {user, "Relação dos Clientes - Completo"});
    auto c = newClient();
    ASSERT_EQ(c->login(name, "R1").status, 200);
    HttpResult r = c->report("FormT04_CLIENT_Relat2", {{"FILIAL", "0"}});
    EXPECT_EQ(r.status, 403);
    EXPECT_EQ(r.text(), "Acesso negado: Relação dos Clientes - Completo");
    r = c->report("FormT04_CLIENT_Relat1", {{"FILIAL", "0"}});
    EXPECT_EQ(r.status, 200) << r.text().toStdString();
}

} // namespace

ORV_SERVER_SUITE(ReportsTest);
