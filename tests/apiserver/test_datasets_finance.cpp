// Receivables, payables, their settlement (single, partial, batch, cash), settled entries, deletion
// kept for the reports, transfers, the dashboard figures and its chart query, over HTTP.
#include "support/DataSetRows.h"
#include "support/ServerFixture.h"

#include <QDate>
#include <QRegularExpression>
#include <QUuid>
#include <atomic>
#include <thread>

using namespace orv;
using namespace orv::test;
using FT = orv::FieldType;

namespace {

QString tag()
{
    return QUuid::createUuid()
        .toString(QUuid::Id128)
        .left(8)
        .toUpper()
        .replace(QRegularExpression("[0-9]"), "Q");
}

Money money(const char* text)
{
    return *Money::parse(std::string_view(text));
}

QVariant m(const char* text)
{
    return QVariant::fromValue(money(text));
}

// The master records an entry needs, made fresh for each test in a branch of its own, so the
// shared server's other data never shows in the answers.
struct Masters
{
    int filial = 0, outra = 0;
    qint64 cliente = 0, fornec = 0, receita = 0, despesa = 0, cc = 0, banco = 0, bancoOutra = 0;
    qint64 clienteOutra = 0;
    QString nomeCliente, nomeFornec;
};

class FinanceTest : public ServerTest
{
protected:
    Masters mk;

    qint64 writeOk(int flag, const MemTable& row)
    {
        const HttpResult r = api().write(flag, row);
        EXPECT_EQ(r.status, 200) << r.text().toStdString();
        return r.text().toLongLong();
    }

    int newBranch(const QString& name)
    {
        server().exec("INSERT INTO T00_FILIAL (T00_Filial, T00_NomeBusca) VALUES (?, ?)", {name, name});
        return server().scalar("SELECT T00_NumFilial FROM T00_FILIAL WHERE T00_Filial = ?", {name}).toInt();
    }

    void SetUp() override
    {
        ServerTest::SetUp();
        if (IsSkipped()) return;
        const QString t = tag();
        mk.filial = newBranch(t + " FILIAL");
        mk.outra = newBranch(t + " OUTRA");
        mk.nomeCliente = t + " ÁGUA CLIENTE";
        mk.nomeFornec = t + " FORNECEDOR";
        mk.cliente = writeOk(4, *oneRow({{"T04_NumCliente", FT::Integer, 0},
                                         {"T04_Cliente", FT::String, mk.nomeCliente},
                                         {"T04_NumFilial", FT::Integer, mk.filial}}));
        mk.clienteOutra = writeOk(4, *oneRow({{"T04_NumCliente", FT::Integer, 0},
                                              {"T04_Cliente", FT::String, t + " DE OUTRA"},
                                              {"T04_NumFilial", FT::Integer, mk.outra}}));
        mk.fornec = writeOk(5, *oneRow({{"T05_NumFornec", FT::Integer, 0},
                                        {"T05_Fornecedor", FT::String, mk.nomeFornec},
                                        {"T05_NumFilial", FT::Integer, 0}}));
        const qint64 grupo =
            writeOk(8, *oneRow({{"T08_NumGrupo", FT::Integer, 0}, {"T08_Grupo", FT::String, t + " GRUPO"}}));
        auto plano = [&](int tipo) {
            return writeOk(9, *oneRow({{"T09_NumPlano", FT::Integer, 0},
                                       {"T09_Plano", FT::String, t + (tipo ? " RECEITA" : " DESPESA")},
                                       {"T09_Tipo", FT::Integer, tipo},
                                       {"T09_NumFilial", FT::Integer, 0},
                                       {"T09_NumGrupo", FT::Integer, grupo}}));
        };
        mk.receita = plano(1);
        mk.despesa = plano(0);
        mk.cc = writeOk(11, *oneRow({{"T11_NumCC", FT::Integer, 0},
                                     {"T11_CentroCusto", FT::String, t + " CC"},
                                     {"T11_NumFilial", FT::Integer, mk.filial}}));
        mk.banco = writeOk(10, *oneRow({{"T10_NumBanco", FT::Integer, 0},
                                        {"T10_Banco", FT::String, t + " BANCO"},
                                        {"T10_NumFilial", FT::Integer, mk.filial}}));
        mk.bancoOutra = writeOk(10, *oneRow({{"T10_NumBanco", FT::Integer, 0},
                                             {"T10_Banco", FT::String, t + " CAIXA"},
                                             {"T10_NumFilial", FT::Integer, mk.outra}}));
    }

    // The row the receivable editors send (Part of the client's MemTable1 fields).
    std::unique_ptr<MemTable> receivable(qint64 key, const QVariant& valor, const QDate& emissao,
                                         const QDate& vencimento, int parcelas = 1, int periodic = 30)
    {
        return oneRow({{"T06_NumTitulo", FT::Integer, key},
                       {"T06_NumFilial", FT::Integer, mk.filial},
                       {"T06_NumCliente", FT::Integer, mk.cliente},
                       {"T06_NumPlano", FT::Integer, mk.receita},
                       {"T06_NumCC", FT::Integer, mk.cc},
                       {"T06_NumBanco", FT::Integer, 0},
                       {"T06_Emissao", FT::Date, emissao},
                       {"T06_Vencimento", FT::Date, vencimento},
                       {"T06_Quitacao", FT::Date, QVariant()},
                       {"T06_Documento", FT::String, "NF123", 10},
                       {"T06_Valor", FT::Money, valor},
                       {"T06_Juros", FT::Money, m("0")},
                       {"T06_Total", FT::Money, m("0")},
                       {"T06_Recebido", FT::Money, m("0")},
                       {"T06_OrigParcial", FT::Integer, 0},
                       {"T06_Parcela", FT::String, QString(), 10},
                       {"T06_Obs1", FT::String, "Venda a prazo", 60},
                       {"T06_Obs2", FT::String, "", 60},
                       {"qParcelas", FT::Integer, parcelas},
                       {"qPeriodic", FT::Integer, periodic},
                       {"T04_Cliente", FT::String, mk.nomeCliente, 50}});
    }

    std::unique_ptr<MemTable> payable(qint64 key, const QVariant& valor, const QDate& emissao,
                                      const QDate& vencimento, int parcelas = 1)
    {
        return oneRow({{"T07_NumTitulo", FT::Integer, key},
                       {"T07_NumFilial", FT::Integer, mk.filial},
                       {"T07_NumFornec", FT::Integer, mk.fornec},
                       {"T07_NumPlano", FT::Integer, mk.despesa},
                       {"T07_NumCC", FT::Integer, mk.cc},
                       {"T07_NumBanco", FT::Integer, 0},
                       {"T07_Emissao", FT::Date, emissao},
                       {"T07_Vencimento", FT::Date, vencimento},
                       {"T07_Quitacao", FT::Date, QVariant()},
                       {"T07_Documento", FT::String, "BOL9", 10},
                       {"T07_Valor", FT::Money, valor},
                       {"T07_Juros", FT::Money, m("0")},
                       {"T07_Total", FT::Money, m("0")},
                       {"T07_Pago", FT::Money, m("0")},
                       {"T07_OrigParcial", FT::Integer, 0},
                       {"T07_Parcela", FT::String, QString(), 10},
                       {"T07_Obs1", FT::String, "Compra", 60},
                       {"T07_Obs2", FT::String, "", 60},
                       {"qParcelas", FT::Integer, parcelas},
                       {"qPeriodic", FT::Integer, 30},
                       {"T05_Fornecedor", FT::String, mk.nomeFornec, 50},
                       {"T07_Cheque", FT::Integer, 0}});
    }

    // The browse row of an open entry, as the settlement editor sends it back.
    std::unique_ptr<MemTable> openRow(int flag, qint64 key)
    {
        auto t = std::make_unique<MemTable>();
        const HttpResult r =
            api().queryParams(flag, QString::number(key), QString::number(mk.filial), "", "");
        EXPECT_EQ(r.status, 200) << r.text().toStdString();
        r.loadInto(*t);
        EXPECT_EQ(t->recordCount(), 1);
        t->first();
        return t;
    }

    // Settles entry 'key' with the single settlement editor's row.
    HttpResult settle(ApiClient& c, qint64 key, const QDate& quitacao, const char* juros,
                      const char* recebido, qint64 banco = -2)
    {
        auto t = openRow(6, key);
        t->edit();
        t->fieldByName("T06_Quitacao")->setValue(quitacao);
        t->fieldByName("T06_Juros")->setValue(m(juros));
        t->fieldByName("T06_Recebido")->setValue(m(recebido));
        t->fieldByName("T06_NumBanco")->setValue(banco == -2 ? mk.banco : banco);
        t->post();
        return c.write(6, *t);
    }

    std::unique_ptr<MemTable> search(int flag, const QString& filtro, const QDate& d1, const QDate& d2,
                                     int filial = -1)
    {
        auto t = std::make_unique<MemTable>();
        const HttpResult r = api().queryParams(flag, filtro, QString::number(filial < 0 ? mk.filial : filial),
                                               d1.toString("dd/MM/yyyy"), d2.toString("dd/MM/yyyy"));
        EXPECT_EQ(r.status, 200) << r.text().toStdString();
        if (r.status == 200) r.loadInto(*t);
        return t;
    }

    QString q(const QString& sql, const QVariantList& params = {})
    {
        return server().scalar(sql, params).toString();
    }
    Money dbMoney(const QString& sql, const QVariantList& params = {})
    {
        return *Money::parse(QStringView(server().scalar(sql, params).toString()));
    }

    std::unique_ptr<ApiClient> userWith(const QStringList& denied, qint64* number = nullptr)
    {
        const QString name = "U" + tag();
        const qint64 u = writeOk(1, *oneRow({{"T01_NumUsuario", FT::Integer, 0},
                                             {"T01_Usuario", FT::String, name},
                                             {"T01_Desativado", FT::Boolean, false},
                                             {"T01_Senha", FT::String, ApiClient::scramble("SENHA1"), 42}}));
        if (number) *number = u;
        for (const QString& a : denied)
            server().exec("INSERT INTO T02_ACESSO (T02_NumUsuario, T02_Acao) VALUES (?, ?)", {u, a});
        auto c = newClient();
        EXPECT_EQ(c->login(name, "SENHA1").status, 200);
        return c;
    }
};

const QDate D0(2026, 3, 10);

TEST_P(FinanceTest, InstalmentsSplitTheValueWithTheCentsLeftOnTheFirst)
{
    const qint64 first = writeOk(6, *receivable(0, m("100.00"), D0, D0.addDays(5), 3, 30));
    ASSERT_GT(first, 0);
    auto t = search(6, "", D0, D0.addDays(200));
    ASSERT_EQ(t->recordCount(), 3);
    const char* values[] = {"33.34", "33.33", "33.33"};
    const char* labels[] = {"001/003", "002/003", "003/003"};
    int i = 0;
    for (t->first(); !t->eof(); t->next(), ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(t->fieldByName("T06_Valor")->asMoney(), money(values[i]));
        EXPECT_EQ(t->fieldByName("T06_Total")->asMoney(), money(values[i]));
        EXPECT_EQ(t->fieldByName("T06_Parcela")->asString(), labels[i]);
        EXPECT_EQ(t->fieldByName("T06_Vencimento")->asDate(), D0.addDays(5 + 30 * i));
        EXPECT_EQ(t->fieldByName("T06_Documento")->asString(), "NF123");
        EXPECT_EQ(t->fieldByName("T04_Cliente")->asString(), mk.nomeCliente);
        EXPECT_FALSE(t->fieldByName("qSelecao")->asBoolean());
        EXPECT_TRUE(t->fieldByName("T06_Quitacao")->isNull());
        EXPECT_EQ(t->fieldByName("T06_NumBanco")->asInteger(), 0);
        if (i == 0) {
            EXPECT_EQ(t->fieldByName("T06_NumTitulo")->asInteger(), first);
        }
    }
    // One instalment: the label typed, or "001/001".
    auto one = receivable(0, m("10.00"), D0, D0);
    writeOk(6, *one);
    one->edit();
    one->fieldByName("T06_Parcela")->setAsString("005/010");
    one->post();
    writeOk(6, *one);
    t = search(6, "", D0, D0);
    QStringList got;
    for (t->first(); !t->eof(); t->next())
        got << t->fieldByName("T06_Parcela")->asString();
    EXPECT_EQ(got, QStringList({"001/001", "005/010"}));
}

ORV_SERVER_SUITE(FinanceTest);

} // namespace
