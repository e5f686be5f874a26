// Recurring entries over HTTP: the server generates each occurrence once (twice asked, or by two
// servers at once), creates the recent ones as entries with their audit rows, keeps the missed
// ones for the clerk's decision (create, skip with a reason, postpone), leaves created entries
// alone when the template is edited or deleted, and refuses a creation in a closed period clearly.
#include "support/DataSetRows.h"
#include "support/FinanceFixture.h"
#include "support/ServerFixture.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <atomic>
#include <chrono>
#include <thread>

using namespace orv;
using namespace orv::test;
using FT = orv::FieldType;

namespace {

QVariant m(const char* text)
{
    return QVariant::fromValue(*Money::parse(std::string_view(text)));
}

QDate hoje()
{
    return QDate::currentDate();
}

struct Rule
{
    Rule(QChar f, int d, int m, const QDate& i, const QDate& fi = {}, int q = 0, bool a = false)
        : frequencia(f), dia(d), mes(m), inicio(i), fim(fi), quantidade(q), adia(a)
    {
    }
    QChar frequencia;
    int dia = 0, mes = 0;
    QDate inicio, fim;
    int quantidade = 0;
    bool adia = false;
};

std::unique_ptr<MemTable> templateRow(const Masters& mk, qint64 key, const Rule& r, const QVariant& valor,
                                      const QString& historico = "Aluguel da sala", bool receivable = true,
                                      qint64 versao = 0, bool ativo = true)
{
    return oneRow({{"T19_NumRecorr", FT::Integer, key},
                   {"T19_Tipo", FT::String, receivable ? "R" : "P", 1},
                   {"T19_NumFilial", FT::Integer, mk.filial},
                   {"T19_NumParceiro", FT::Integer, receivable ? mk.cliente : mk.fornec},
                   {"T19_NumPlano", FT::Integer, receivable ? mk.receita : mk.despesa},
                   {"T19_NumCC", FT::Integer, mk.cc},
                   {"T19_Documento", FT::String, "ALUG", 10},
                   {"T19_Valor", FT::Money, valor},
                   {"T19_Obs1", FT::String, historico, 60},
                   {"T19_Obs2", FT::String, "", 60},
                   {"T19_Frequencia", FT::String, QString(r.frequencia), 1},
                   {"T19_Dia", FT::Integer, r.dia},
                   {"T19_Mes", FT::Integer, r.mes},
                   {"T19_Inicio", FT::Date, r.inicio},
                   {"T19_Fim", FT::Date, r.fim.isValid() ? QVariant(r.fim) : QVariant()},
                   {"T19_Quantidade", FT::Integer, r.quantidade},
                   {"T19_AdiaFimSemana", FT::Boolean, r.adia},
                   {"T19_Ativo", FT::Boolean, ativo},
                   {"T19_Versao", FT::Integer, versao}});
}

// The occurrences of a template as the database keeps them: nominal date, due date, state, entry.
struct Occurrence
{
    qint64 key = 0, versao = 0;
    QDate data, vencimento;
    int estado = -1;
    qint64 titulo = 0;
    QString aviso;
};

class RecurringTest : public ServerTest
{
protected:
    Masters mk;

    void SetUp() override
    {
        ServerTest::SetUp();
        if (IsSkipped()) return;
        mk = makeMasters(server(), api());
    }

    qint64 save(const MemTable& row, ApiClient* c = nullptr)
    {
        const HttpResult r = (c ? *c : api()).write(75, row);
        EXPECT_EQ(r.status, 200) << r.text().toStdString();
        return r.text().toLongLong();
    }

    std::vector<Occurrence> occurrences(qint64 tpl)
    {
        MemTable t;
        const HttpResult r = api().query(76, QString::number(tpl));
        EXPECT_EQ(r.status, 200) << r.text().toStdString();
        r.loadInto(t);
        std::vector<Occurrence> out;
        for (t.first(); !t.eof(); t.next()) {
            Occurrence o;
            o.key = t.fieldByName("T20_NumOcorr")->asLargeInt();
            o.versao = t.fieldByName("T20_Versao")->asLargeInt();
            o.data = t.fieldByName("T20_Data")->asDate();
            o.vencimento = t.fieldByName("T20_Vencimento")->asDate();
            o.estado = t.fieldByName("T20_Estado")->asInteger();
            o.titulo =
                t.fieldByName("T20_NumTitulo")->isNull() ? 0 : t.fieldByName("T20_NumTitulo")->asLargeInt();
            o.aviso = t.fieldByName("T20_Aviso")->asString();
            out.push_back(o);
        }
        return out;
    }

    int entriesOfBranch()
    {
        return server()
            .scalar("SELECT COUNT(*) FROM T06_ARECEB WHERE T06_NumFilial = ?", {mk.filial})
            .toInt();
    }

    // The clerk's decisions: (occurrence, action, reason, new date).
    struct Decision
    {
        Occurrence o;
        QString acao, motivo;
        QDate para;
    };
    HttpResult decide(const std::vector<Decision>& ds, ApiClient* c = nullptr)
    {
        MemTable t;
        t.addField("T20_NumOcorr", FT::Integer);
        t.addField("T20_Versao", FT::Integer);
        t.addField("qAcao", FT::String, 1);
        t.addField("T20_Motivo", FT::String, 120);
        t.addField("qAdiarPara", FT::Date);
        t.open();
        for (const Decision& d : ds) {
            t.append();
            t.fieldByName("T20_NumOcorr")->setAsLargeInt(d.o.key);
            t.fieldByName("T20_Versao")->setAsLargeInt(d.o.versao);
            t.fieldByName("qAcao")->setAsString(d.acao);
            if (!d.motivo.isEmpty()) t.fieldByName("T20_Motivo")->setAsString(d.motivo);
            if (d.para.isValid()) t.fieldByName("qAdiarPara")->setAsDate(d.para);
            t.post();
        }
        return (c ? *c : api()).update(77, t);
    }

    int auditRows(const QString& table, qint64 key, const QString& op)
    {
        return server()
            .scalar("SELECT COUNT(*) FROM AUDITORIA WHERE tabela = ? AND chave = ? AND operacao = ?",
                    {table, key, op})
            .toInt();
    }

    // A signed-in user denied these actions.
    std::unique_ptr<ApiClient> userDenied(const QStringList& denied)
    {
        const QString name = "REC" + uniqueTag(8);
        const qint64 user =
            api()
                .write(1, *oneRow({{"T01_NumUsuario", FT::Integer, 0},
                                   {"T01_Versao", FT::Integer, 0},
                                   {"T01_Usuario", FT::String, name},
                                   {"T01_Desativado", FT::Boolean, false},
                                   {"T01_Senha", FT::String, ApiClient::scramble("SENHA1"), 42}}))
                .text()
                .toLongLong();
        for (const QString& a : denied)
            server().exec("INSERT INTO T02_ACESSO (T02_NumUsuario, T02_Acao) VALUES (?, ?)", {user, a});
        auto c = newClient();
        EXPECT_EQ(c->login(name, "SENHA1").status, 200);
        return c;
    }
};

// A monthly rent started four months ago, on today's day of the month: this month's occurrence
// (due today) is created, the four missed ones wait, and asking again creates nothing more.
TEST_P(RecurringTest, MonthlyRentIsCreatedOnceAndMissedMonthsWaitForReview)
{
    const QDate inicio = hoje().addMonths(-4);
    const qint64 tpl = save(
        *templateRow(mk, 0, {u'M', hoje().day(), 0, QDate(inicio.year(), inicio.month(), 1)}, m("1500.00")));
    for (int run = 0; run < 3; ++run) {
        SCOPED_TRACE(run);
        const auto os = occurrences(tpl);
        ASSERT_EQ(os.size(), 5u);
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(os[size_t(i)].estado, 0);
            EXPECT_EQ(os[size_t(i)].titulo, 0);
            EXPECT_EQ(os[size_t(i)].aviso, "Já estava vencida quando foi gerada.");
            EXPECT_LT(os[size_t(i)].vencimento, hoje().addDays(-25));
        }
        EXPECT_EQ(os[4].estado, 1);
        EXPECT_EQ(os[4].vencimento, hoje());
        EXPECT_EQ(entriesOfBranch(), 1);
        // Opening the form and the review list runs the generation again.
        EXPECT_EQ(api().query(75).status, 200);
        EXPECT_EQ(api().queryParams(77, "", QString::number(mk.filial), "", "").status, 200);
    }
    const auto os = occurrences(tpl);
    const auto row =
        server().rows("SELECT T06_Vencimento, T06_Emissao, T06_Valor, T06_Documento, T06_Parcela, "
                      "T06_Obs1, T06_NumCliente FROM T06_ARECEB WHERE T06_NumTitulo = ?",
                      {os[4].titulo});
    ASSERT_EQ(row.size(), 1u);
    EXPECT_EQ(row[0][0].toString().left(10), hoje().toString(Qt::ISODate));
    EXPECT_EQ(row[0][1].toString().left(10), hoje().toString(Qt::ISODate));
    EXPECT_EQ(Money::parse(QStringView(row[0][2].toString()))->toString(), "1500");
    EXPECT_EQ(row[0][3].toString(), "ALUG");
    EXPECT_EQ(row[0][4].toString(), hoje().toString("MM/yyyy"));
    EXPECT_EQ(row[0][5].toString(), "Aluguel da sala");
    EXPECT_EQ(row[0][6].toLongLong(), mk.cliente);
    // Every occurrence leaves one audit row; the created entry its own.
    for (const Occurrence& o : os)
        EXPECT_EQ(auditRows("T20_RECOCO", o.key, "I"), 1);
    EXPECT_EQ(auditRows("T06_ARECEB", os[4].titulo, "I"), 1);

    // The review list of the branch: the four, oldest first, with what they would write.
    MemTable pend;
    api().queryParams(77, "", QString::number(mk.filial), "", "").loadInto(pend);
    ASSERT_EQ(pend.recordCount(), 4);
    pend.first();
    EXPECT_EQ(pend.fieldByName("T20_NumOcorr")->asLargeInt(), os[0].key);
    EXPECT_EQ(pend.fieldByName("qParceiro")->asString(), mk.nomeCliente);
    EXPECT_EQ(pend.fieldByName("T19_Valor")->asMoney().toString(), "1500");
    EXPECT_EQ(pend.fieldByName("T19_Tipo")->asString(), "R");
}

// A year in twelve steps: the stored dates of the template and its occurrences move back a month
// at a time, which is what a month going by looks like to the rule (its day is at most 28, so no
// month end shortens it). Each month the rent is created once, however often the server runs.
TEST_P(RecurringTest, AMonthlyRentAppearsEveryMonthExactlyOnce)
{
    int k = 0;
    while (hoje().addDays(k).day() > 28)
        ++k;
    const QDate due = hoje().addDays(k); // within the days generated ahead
    const qint64 tpl = save(*templateRow(mk, 0, {u'M', due.day(), 0, due}, m("1200.00")));
    auto shiftMonth = [&] {
        const QString t = "T19_RECORR";
        auto back = [](const QVariant& v) {
            return v.isNull() ? QVariant()
                              : QVariant(QDate::fromString(v.toString().left(10), Qt::ISODate)
                                             .addMonths(-1)
                                             .toString(Qt::ISODate));
        };
        for (const QVariantList& r :
             server().rows("SELECT T19_Inicio, T19_Gerado FROM T19_RECORR WHERE T19_NumRecorr = ?", {tpl}))
            server().exec("UPDATE T19_RECORR SET T19_Inicio = ?, T19_Gerado = ? WHERE T19_NumRecorr = ?",
                          {back(r[0]), back(r[1]), tpl});
        for (const QVariantList& r : server().rows(
                 "SELECT T20_NumOcorr, T20_Data, T20_Vencimento FROM T20_RECOCO WHERE T20_NumRecorr = ?",
                 {tpl}))
            server().exec("UPDATE T20_RECOCO SET T20_Data = ?, T20_Vencimento = ? WHERE T20_NumOcorr = ?",
                          {back(r[1]), back(r[2]), r[0]});
    };
    for (int month = 1; month <= 12; ++month) {
        SCOPED_TRACE(month);
        shiftMonth();
        for (int run = 0; run < 2; ++run)
            ASSERT_EQ(api().queryParams(77, "", QString::number(mk.filial), "", "").status, 200);
        const auto os = occurrences(tpl);
        ASSERT_EQ(os.size(), size_t(month + 1));
        for (const Occurrence& o : os) {
            EXPECT_EQ(o.estado, 1);
            EXPECT_GT(o.titulo, 0);
        }
        EXPECT_EQ(os.back().data, due); // this month's, due on its day
        EXPECT_EQ(entriesOfBranch(), month + 1);
    }
}

TEST_P(RecurringTest, TheClerkCreatesSkipsOrPostponesWhatWaits)
{
    // Weekly, started six weeks ago on today's weekday: six missed; today's and next week's (seven
    // days ahead) created.
    const qint64 tpl =
        save(*templateRow(mk, 0, {u'S', hoje().dayOfWeek(), 0, hoje().addDays(-42)}, m("80.00"), "Faxina"));
    auto os = occurrences(tpl);
    ASSERT_EQ(os.size(), 8u);
    EXPECT_EQ(os[5].estado, 0);
    EXPECT_EQ(os[6].estado, 1);
    EXPECT_EQ(os[7].estado, 1);

    // Refusals change nothing: no reason to skip, no date or a past one to postpone, no action.
    const std::vector<std::pair<Decision, QString>> refused = {
        {{os[1], "P", "", {}}, "informe o motivo de pulá-la."},
        {{os[1], "A", "", {}}, "informe a nova data."},
        {{os[1], "A", "", hoje()}, "a nova data precisa ser posterior a hoje."},
        {{os[1], "X", "", {}}, "escolha criar, pular ou adiar."},
    };
    for (const auto& [d, message] : refused) {
        const HttpResult r = decide({{os[0], "P", "Cliente viajou", {}}, d});
        EXPECT_EQ(r.status, 400);
        EXPECT_EQ(r.text(), "Ocorrência de " + os[1].data.toString("dd/MM/yyyy") + ": " + message);
    }
    EXPECT_EQ(occurrences(tpl)[0].estado, 0);

    const HttpResult r = decide({{os[0], "C", "", {}},
                                 {os[1], "P", "Cliente viajou", {}},
                                 {os[2], "A", "", hoje().addDays(30)},
                                 {os[3], "A", "", hoje().addDays(1)}});
    ASSERT_EQ(r.status, 200) << r.text().toStdString();
    const auto now = occurrences(tpl);
    // Created: due on its own date, issued then.
    EXPECT_EQ(now[0].estado, 1);
    const auto e = server().rows(
        "SELECT T06_Vencimento, T06_Emissao, T06_Parcela FROM T06_ARECEB WHERE T06_NumTitulo = ?",
        {now[0].titulo});
    ASSERT_EQ(e.size(), 1u);
    EXPECT_EQ(e[0][0].toString().left(10), os[0].data.toString(Qt::ISODate));
    EXPECT_EQ(e[0][1].toString().left(10), os[0].data.toString(Qt::ISODate));
    EXPECT_EQ(e[0][2].toString(), os[0].data.toString("dd/MM/yyyy"));
    // Skipped with who and why.
    EXPECT_EQ(now[1].estado, 2);
    EXPECT_EQ(
        server().scalar("SELECT T20_Motivo FROM T20_RECOCO WHERE T20_NumOcorr = ?", {now[1].key}).toString(),
        "Cliente viajou");
    EXPECT_EQ(
        server().scalar("SELECT T20_NumUsuario FROM T20_RECOCO WHERE T20_NumOcorr = ?", {now[1].key}).toInt(),
        api().numUsuario);
    // Postponed a month: waits for its new date, nothing written yet.
    EXPECT_EQ(now[2].estado, 3);
    EXPECT_EQ(now[2].vencimento, hoje().addDays(30));
    EXPECT_EQ(now[2].titulo, 0);
    // Postponed to tomorrow: within the days generated ahead, so created at once, due tomorrow.
    EXPECT_EQ(now[3].estado, 1);
    EXPECT_EQ(server()
                  .scalar("SELECT T06_Vencimento FROM T06_ARECEB WHERE T06_NumTitulo = ?", {now[3].titulo})
                  .toString()
                  .left(10),
              hoje().addDays(1).toString(Qt::ISODate));
    EXPECT_EQ(entriesOfBranch(), 4);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(auditRows("T20_RECOCO", now[size_t(i)].key, "A"), i == 3 ? 2 : 1) << i;

    // A decision on what another user already decided, or at an old version, is refused.
    const HttpResult again = decide({{os[1], "C", "", {}}});
    EXPECT_EQ(again.status, 409);
    EXPECT_EQ(again.text(), "Ocorrência de " + os[1].data.toString("dd/MM/yyyy") +
                                ": ela já foi decidida por outro usuário. Pesquise novamente.");
    EXPECT_EQ(entriesOfBranch(), 4);
}

TEST_P(RecurringTest, EditingATemplateShapesOnlyTheOccurrencesNotGeneratedYet)
{
    // Every two days from two days ago: five created, up to six days ahead.
    const Rule every2{u'D', 2, 0, hoje().addDays(-2)};
    const qint64 tpl = save(*templateRow(mk, 0, every2, m("10.00"), "Entrega"));
    auto before = occurrences(tpl);
    ASSERT_EQ(before.size(), 5u);
    for (const Occurrence& o : before)
        EXPECT_EQ(o.estado, 1);

    // A stale edit is refused; a fresh one changes the value and makes it daily.
    Rule daily = every2;
    daily.dia = 1;
    HttpResult r = api().write(75, *templateRow(mk, tpl, daily, m("12.50"), "Entrega nova", true, 7));
    EXPECT_EQ(r.status, 409);
    r = api().write(75, *templateRow(mk, tpl, daily, m("12.50"), "Entrega nova", true, 0));
    ASSERT_EQ(r.status, 200) << r.text().toStdString();

    // The entries already created keep their value and history; the only new occurrence (the
    // daily rule's day after the last one generated) takes the new ones.
    const auto after = occurrences(tpl);
    ASSERT_EQ(after.size(), 6u);
    for (size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(after[i].titulo, before[i].titulo);
        const auto e =
            server().rows("SELECT T06_Valor, T06_Obs1, T06_Versao FROM T06_ARECEB WHERE T06_NumTitulo = ?",
                          {after[i].titulo});
        ASSERT_EQ(e.size(), 1u);
        EXPECT_EQ(Money::parse(QStringView(e[0][0].toString()))->toString(), "10");
        EXPECT_EQ(e[0][1].toString(), "Entrega");
        EXPECT_EQ(e[0][2].toInt(), 0);
    }
    EXPECT_EQ(after[5].data, hoje().addDays(7));
    const auto e = server().rows("SELECT T06_Valor, T06_Obs1 FROM T06_ARECEB WHERE T06_NumTitulo = ?",
                                 {after[5].titulo});
    ASSERT_EQ(e.size(), 1u);
    EXPECT_EQ(Money::parse(QStringView(e[0][0].toString()))->toString(), "12.5");
    EXPECT_EQ(e[0][1].toString(), "Entrega nova");
}

TEST_P(RecurringTest, DeletingATemplateKeepsItsEntriesAndDropsWhatWaits)
{
    const qint64 tpl = save(*templateRow(mk, 0, {u'D', 1, 0, hoje().addDays(-5)}, m("3.00"), "Pão"));
    const auto os = occurrences(tpl);
    ASSERT_EQ(os.size(), 13u); // two missed, eleven created (three days back to seven ahead)
    EXPECT_EQ(os[0].estado, 0);
    EXPECT_EQ(os[1].estado, 0);
    EXPECT_EQ(entriesOfBranch(), 11);
    EXPECT_EQ(api().remove(75, tpl, 5).status, 409);
    const HttpResult r = api().remove(75, tpl, 0);
    ASSERT_EQ(r.status, 200) << r.text().toStdString();
    EXPECT_EQ(entriesOfBranch(), 11);
    EXPECT_EQ(server().scalar("SELECT COUNT(*) FROM T20_RECOCO WHERE T20_NumRecorr = ?", {tpl}).toInt(), 11);
    EXPECT_EQ(auditRows("T20_RECOCO", os[0].key, "E"), 1);
    EXPECT_EQ(auditRows("T19_RECORR", tpl, "E"), 1);
    EXPECT_EQ(api().query(76, QString::number(tpl)).status, 200);
}

TEST_P(RecurringTest, AClosedPeriodKeepsTheOccurrenceWaitingAndItsCreationIsRefusedClearly)
{
    const QDate closing = hoje().addDays(-1);
    ASSERT_EQ(api()
                  .write(72, *oneRow({{"T00_NumFilial", FT::Integer, mk.filial},
                                      {"T15_Data", FT::Date, closing},
                                      {"T15_Motivo", FT::String, QString(), 200}}))
                  .status,
              200);
    const QString name =
        server().scalar("SELECT T00_Filial FROM T00_FILIAL WHERE T00_NumFilial = ?", {mk.filial}).toString();
    const QString closed =
        QString("O período até %1 está fechado para a filial %2.").arg(closing.toString("dd/MM/yyyy"), name);

    const qint64 tpl = save(*templateRow(mk, 0, {u'D', 1, 0, hoje().addDays(-2)}, m("3.00"), "Leite"));
    const auto os = occurrences(tpl);
    ASSERT_EQ(os.size(), 10u);
    // Yesterday and the day before fall in the closed period: they wait, saying why.
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(os[i].estado, 0);
        EXPECT_EQ(os[i].aviso, closed);
    }
    for (size_t i = 2; i < os.size(); ++i)
        EXPECT_EQ(os[i].estado, 1);
    const HttpResult r = decide({{os[0], "C", "", {}}});
    EXPECT_EQ(r.status, 400);
    EXPECT_EQ(r.text(), "Ocorrência de " + os[0].data.toString("dd/MM/yyyy") + ": " + closed);
    EXPECT_EQ(entriesOfBranch(), 8);
    // Skipping it is still possible: it writes no entry.
    EXPECT_EQ(decide({{os[0], "P", "Período fechado", {}}}).status, 200);
}

TEST_P(RecurringTest, RightsAndRulesAreCheckedBeforeAnythingIsSaved)
{
    const Rule monthly{u'M', 10, 0, hoje()};
    struct Bad
    {
        std::unique_ptr<MemTable> row;
        QString message;
    };
    std::vector<Bad> bad;
    bad.push_back(
        {templateRow(mk, 0, {u'M', 31, 0, hoje(), {}, 0}, m("0")), "O valor precisa ser maior que zero."});
    bad.push_back(
        {templateRow(mk, 0, {u'A', 30, 2, hoje()}, m("1")), "O dia informado não existe nesse mês."});
    bad.push_back({templateRow(mk, 0, {u'M', 10, 0, hoje(), hoje().addDays(60), 2}, m("1")),
                   "Informe a data final ou a quantidade de ocorrências, não as duas."});
    bad.push_back(
        {templateRow(mk, 0, monthly, m("1"), ""), "O histórico do lançamento precisa ser informado."});
    {
        auto row = templateRow(mk, 0, monthly, m("1"));
        row->edit();
        row->fieldByName("T19_NumPlano")->setAsLargeInt(mk.despesa);
        row->post();
        bad.push_back({std::move(row), "O plano de contas informado não é de receita."});
    }
    for (const Bad& b : bad) {
        const HttpResult r = api().write(75, *b.row);
        EXPECT_EQ(r.status, 400);
        EXPECT_EQ(r.text(), b.message);
    }
    EXPECT_EQ(server().scalar("SELECT COUNT(*) FROM T19_RECORR WHERE T19_NumFilial = ?", {mk.filial}).toInt(),
              0);

    auto denied = userDenied({"Lançamentos Recorrentes"});
    for (const HttpResult& r :
         {denied->query(75), denied->query(77), denied->write(75, *templateRow(mk, 0, monthly, m("1")))}) {
        EXPECT_EQ(r.status, 403);
        EXPECT_EQ(r.text(), "Acesso negado: Lançamentos Recorrentes");
    }
    // A template writes entries of its side: saving one needs that side's insert right too.
    auto noPayables = userDenied({"Inclusão de Contas a Pagar"});
    HttpResult r = noPayables->write(75, *templateRow(mk, 0, monthly, m("1"), "Luz", false));
    EXPECT_EQ(r.status, 403);
    EXPECT_EQ(r.text(), "Acesso negado: Inclusão de Contas a Pagar");
    r = noPayables->write(75, *templateRow(mk, 0, monthly, m("1"), "Mensalidade", true));
    EXPECT_EQ(r.status, 200) << r.text().toStdString();
}

ORV_SERVER_SUITE(RecurringTest);

// Two servers on one database, each asked by several clients at once for the same template's
// occurrences: each occurrence exists once, each created once, each with one audit row.
class RecurringTwoServersTest : public ::testing::TestWithParam<std::string>
{
};

TEST_P(RecurringTwoServersTest, GeneratingAtOnceCreatesEachOccurrenceOnce)
{
    if (GetParam() == "pg" && !pgAvailable()) GTEST_SKIP() << "ORVALIS_TEST_PG não definido";
    ServerOptions oa;
    oa.backend = GetParam();
    auto a = std::make_unique<TestServer>(oa);
    ServerOptions ob = oa;
    ob.database = a->database();
    auto b = std::make_unique<TestServer>(ob);
    ApiClient admin(a->baseUrl()), adminB(b->baseUrl());
    ASSERT_EQ(admin.login("ADMIN", "ADMIN").status, 200);
    ASSERT_EQ(adminB.login("ADMIN", "ADMIN").status, 200);
    const Masters mk = makeMasters(*a, admin);
    // Saved inactive (nothing generated), then switched on behind both servers' backs.
    auto row = templateRow(mk, 0, {u'D', 1, 0, hoje().addDays(-10)}, m("7.00"), "Diária", true, 0, false);
    const HttpResult w = admin.write(75, *row);
    ASSERT_EQ(w.status, 200) << w.text().toStdString();
    const qint64 tpl = w.text().toLongLong();
    a->exec("UPDATE T19_RECORR SET T19_Ativo = TRUE WHERE T19_NumRecorr = ?", {tpl});

    std::vector<std::thread> threads;
    std::atomic<int> failures{0};
    for (int i = 0; i < 8; ++i) {
        threads.emplace_back([&, i] {
            ApiClient c((i % 2 ? b : a)->baseUrl());
            c.token = (i % 2 ? adminB : admin).token;
            c.numUsuario = admin.numUsuario;
            const HttpResult r = i % 4 < 2 ? c.query(77) : c.query(75);
            if (r.status != 200) {
                ++failures;
                ADD_FAILURE() << r.status << " " << r.text().toStdString();
            }
        });
    }
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(failures.load(), 0);
    // Ten days back to seven ahead: seven missed (more than three days old), eleven created.
    const auto count = [&](const QString& sql) { return a->scalar(sql, {tpl}).toInt(); };
    EXPECT_EQ(count("SELECT COUNT(*) FROM T20_RECOCO WHERE T20_NumRecorr = ?"), 18);
    EXPECT_EQ(count("SELECT COUNT(DISTINCT T20_Data) FROM T20_RECOCO WHERE T20_NumRecorr = ?"), 18);
    EXPECT_EQ(count("SELECT COUNT(*) FROM T20_RECOCO WHERE T20_NumRecorr = ? AND T20_Estado = 0"), 7);
    EXPECT_EQ(count("SELECT COUNT(*) FROM T20_RECOCO WHERE T20_NumRecorr = ? AND T20_Estado = 1"), 11);
    EXPECT_EQ(a->scalar("SELECT COUNT(*) FROM T06_ARECEB WHERE T06_NumFilial = ?", {mk.filial}).toInt(), 11);
    EXPECT_EQ(count("SELECT COUNT(DISTINCT T20_NumTitulo) FROM T20_RECOCO WHERE T20_NumRecorr = ?"), 11);
    EXPECT_EQ(
        count("SELECT COUNT(*) FROM AUDITORIA WHERE tabela = 'T20_RECOCO' AND operacao = 'I' AND chave IN "
              "(SELECT T20_NumOcorr FROM T20_RECOCO WHERE T20_NumRecorr = ?)"),
        18);
    EXPECT_EQ(
        a->scalar(
             "SELECT COUNT(*) FROM AUDITORIA WHERE tabela = 'T06_ARECEB' AND operacao = 'I' AND chave IN "
             "(SELECT T06_NumTitulo FROM T06_ARECEB WHERE T06_NumFilial = ?)",
             {mk.filial})
            .toInt(),
        11);
    b.reset();
    a.reset();
}

INSTANTIATE_TEST_SUITE_P(Backends, RecurringTwoServersTest, ::testing::ValuesIn(testBackends()), backendName);

// A server killed while it generates leaves each template either generated (its occurrences, their
// entries and audit rows, its cursor) or not at all; the next server generates the rest, once.
class RecurringCrashTest : public ::testing::TestWithParam<std::string>
{
};

TEST_P(RecurringCrashTest, KilledWhileGeneratingLeavesNothingHalfDoneAndTheNextRunFinishes)
{
    if (GetParam() == "pg" && !pgAvailable()) GTEST_SKIP() << "ORVALIS_TEST_PG não definido";
    ServerOptions o;
    o.backend = GetParam();
    TestServer s(o);
    ApiClient admin(s.baseUrl());
    ASSERT_EQ(admin.login("ADMIN", "ADMIN").status, 200);
    const Masters mk = makeMasters(s, admin);
    // Forty daily templates from sixty days back: 57 missed and 11 created each.
    constexpr int Templates = 40, PerTemplate = 68, CreatedPer = 11;
    for (int i = 0; i < Templates; ++i) {
        const HttpResult w = admin.write(
            75, *templateRow(mk, 0, {u'D', 1, 0, hoje().addDays(-60)}, m("1.00"), "Diária", true, 0, false));
        ASSERT_EQ(w.status, 200) << w.text().toStdString();
    }
    s.exec("UPDATE T19_RECORR SET T19_Ativo = TRUE WHERE T19_NumFilial = ?", {mk.filial});

    // Killed once a quarter of the templates are through, inside the transaction of another.
    const bool caught = killDuringWrite(
        s, {"INSERT INTO T20", "INSERT INTO T06", "INSERT INTO AUDIT"},
        [&] {
            ApiClient c(s.baseUrl());
            c.token = admin.token;
            c.query(77);
        },
        [&] {
            return s.scalar("SELECT COUNT(*) FROM T19_RECORR WHERE T19_NumFilial = ? AND T19_Gerado IS NOT NULL",
                            {mk.filial})
                       .toInt() >= Templates / 4;
        });
    // What the killed server left: whole templates only.
    const auto left =
        s.rows("SELECT r.T19_NumRecorr, COUNT(o.T20_NumOcorr) FROM T19_RECORR r LEFT JOIN T20_RECOCO o "
               "ON o.T20_NumRecorr = r.T19_NumRecorr WHERE r.T19_NumFilial = ? GROUP BY r.T19_NumRecorr",
               {mk.filial});
    int whole = 0;
    for (const QVariantList& r : left) {
        EXPECT_TRUE(r[1].toInt() == 0 || r[1].toInt() == PerTemplate) << r[1].toInt();
        if (r[1].toInt() == PerTemplate) ++whole;
    }
    EXPECT_EQ(s.scalar("SELECT COUNT(*) FROM T06_ARECEB WHERE T06_NumFilial = ?", {mk.filial}).toInt(),
              whole * CreatedPer);
    std::printf("killed %s a transaction; templates generated before the kill: %d of %d\n",
                caught ? "inside" : "outside", whole, Templates);

    // The next server finishes: every occurrence once, every created one with its own entry.
    ServerOptions again = o;
    again.database = s.database();
    {
        TestServer t(again);
        ApiClient c(t.baseUrl());
        ASSERT_EQ(c.login("ADMIN", "ADMIN").status, 200);
        ASSERT_EQ(c.query(77).status, 200);
        const QVariantList f{mk.filial};
        auto count = [&](const QString& sql) { return t.scalar(sql, f).toInt(); };
        const QString mine = "(SELECT T19_NumRecorr FROM T19_RECORR WHERE T19_NumFilial = ?)";
        EXPECT_EQ(count("SELECT COUNT(*) FROM T20_RECOCO WHERE T20_NumRecorr IN " + mine),
                  Templates * PerTemplate);
        EXPECT_EQ(count("SELECT COUNT(*) FROM T20_RECOCO WHERE T20_Estado = 1 AND T20_NumTitulo IN (SELECT "
                        "T06_NumTitulo FROM T06_ARECEB) AND T20_NumRecorr IN " +
                        mine),
                  Templates * CreatedPer);
        EXPECT_EQ(count("SELECT COUNT(*) FROM T06_ARECEB WHERE T06_NumFilial = ?"), Templates * CreatedPer);
        EXPECT_EQ(
            count(
                "SELECT COUNT(*) FROM AUDITORIA WHERE tabela = 'T20_RECOCO' AND operacao = 'I' AND chave IN "
                "(SELECT T20_NumOcorr FROM T20_RECOCO WHERE T20_NumRecorr IN " +
                mine + ")"),
            Templates * PerTemplate);
        t.stop();
    }
}

INSTANTIATE_TEST_SUITE_P(Backends, RecurringCrashTest, ::testing::ValuesIn(testBackends()), backendName);

} // namespace
