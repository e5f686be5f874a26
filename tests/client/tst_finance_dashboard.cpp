// The dashboard page against a real server: the four totals, the two three-month charts, the
// logo page giving way, a branch without figures, and the month arithmetic of the charts.
#include "finance_ajuda.h"

#include "finance/Dashboard.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QCalendarWidget>
#include <QChart>
#include <QChartView>
#include <QLabel>
#include <QTabWidget>
#include <QToolButton>

using namespace orv;
using namespace orv::teste;
using FT = FieldType;

// Test class whose one session and seeded rows serve every slot; initTestCase writes the titles
// that totaisEGraficos and semFiguras later read, so those slots depend on it having run first.
class TstFinanceDashboard : public QObject
{
    Q_OBJECT
    SessaoTeste sessao;
    // Captured once, so the dates seeded in initTestCase and the dates the checks expect come from
    // the same day even if the run crosses midnight.
    const QDate hoje = QDate::currentDate();

    // Values and labels of a chart's two bar sets.
    static QList<qreal> valores(QChartView* v, int serie)
    {
        // value(0) yields null when the chart has no series, so the cast fails and an empty list
        // is returned; an index past the last bar set also gives an empty list.
        auto* s = qobject_cast<QBarSeries*>(v->chart()->series().value(0));
        if (!s || s->barSets().size() <= serie) return {};
        QList<qreal> r;
        for (int i = 0; i < s->barSets()[serie]->count(); ++i)
            r << s->barSets()[serie]->at(i);
        return r;
    }
    // Returns the categories of the first horizontal category axis, or an empty list if the chart
    // has none.
    static QStringList rotulos(QChartView* v)
    {
        for (QAbstractAxis* a : v->chart()->axes(Qt::Horizontal))
            if (auto* c = qobject_cast<QBarCategoryAxis*>(a)) return c->categories();
        return {};
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(sessao.inicia(), qPrintable(sessao.erro));
        // Each GravaLinha result is the new row's key, which the later rows use as a foreign key.
        const qint64 cliente = GravaLinha(4, {{"T04_NumCliente", FT::Integer, 0},
                                              {"T04_Cliente", FT::String, "CLIENTE DASH"},
                                              {"T04_NumFilial", FT::Integer, 1}});
        const qint64 fornec = GravaLinha(5, {{"T05_NumFornec", FT::Integer, 0},
                                             {"T05_Fornecedor", FT::String, "FORNEC DASH"},
                                             {"T05_NumFilial", FT::Integer, 1}});
        const qint64 grupo =
            GravaLinha(8, {{"T08_NumGrupo", FT::Integer, 0}, {"T08_Grupo", FT::String, "G"}});
        // A type of 1 gives the income account and 0 the expense account; both sit in the same
        // group with branch 0.
        auto plano = [&](int tipo) {
            return GravaLinha(9, {{"T09_NumPlano", FT::Integer, 0},
                                  {"T09_Plano", FT::String, tipo ? "RECEITA" : "DESPESA"},
                                  {"T09_Tipo", FT::Integer, tipo},
                                  {"T09_NumFilial", FT::Integer, 0},
                                  {"T09_NumGrupo", FT::Integer, grupo}});
        };
        const qint64 receita = plano(1), despesa = plano(0);
        const qint64 cc = GravaLinha(11, {{"T11_NumCC", FT::Integer, 0},
                                          {"T11_CentroCusto", FT::String, "CC"},
                                          {"T11_NumFilial", FT::Integer, 0}});
        const qint64 banco = GravaLinha(10, {{"T10_NumBanco", FT::Integer, 0},
                                             {"T10_Banco", FT::String, "BANCO"},
                                             {"T10_NumFilial", FT::Integer, 1}});
        // Writes a payable (T07) when pagar is set, otherwise a receivable (T06). An invalid
        // quitacao leaves the bank at 0, the settlement date null and the paid amount zero, so the
        // title stays open. A valid one fills the bank and pays the full value. Emission is always
        // yesterday.
        auto conta = [&](bool pagar, const char* valor, const QDate& venc, const QDate& quitacao) {
            const QString p = pagar ? "T07" : "T06";
            QList<CampoTeste> c = {
                {p + "_NumTitulo", FT::Integer, 0},
                {p + "_NumFilial", FT::Integer, 1},
                {pagar ? "T07_NumFornec" : "T06_NumCliente", FT::Integer, pagar ? fornec : cliente},
                {p + "_NumPlano", FT::Integer, pagar ? despesa : receita},
                {p + "_NumCC", FT::Integer, cc},
                {p + "_NumBanco", FT::Integer, quitacao.isValid() ? banco : 0},
                {p + "_Emissao", FT::Date, hoje.addDays(-1)},
                {p + "_Vencimento", FT::Date, venc},
                {p + "_Quitacao", FT::Date, quitacao.isValid() ? QVariant(quitacao) : QVariant()},
                {p + "_Valor", FT::Money, QVariant::fromValue(Reais(valor))},
                {p + "_Juros", FT::Money, QVariant::fromValue(Money())},
                {pagar ? "T07_Pago" : "T06_Recebido", FT::Money,
                 QVariant::fromValue(quitacao.isValid() ? Reais(valor) : Money())},
                {p + "_Obs1", FT::String, "DASH", 60}};
            // QVERIFY inside the lambda returns only from the lambda, so initTestCase carries on
            // after a failed write.
            QVERIFY(GravaLinha(pagar ? 7 : 6, c) > 0);
        };
        // These rows give the expected totals: 1,234,567.80 receivable due today; 0.10 + 0.20 =
        // 0.30 due within the next seven days; 250.00 payable in three days; 500.00 and 99.99
        // settled today.
        conta(false, "1234567.80", hoje, {});      // to receive today
        conta(false, "0.10", hoje.addDays(1), {}); // next seven days
        conta(false, "0.20", hoje.addDays(7), {});
        conta(true, "250.00", hoje.addDays(3), {}); // to pay in the next days
        conta(false, "500.00", hoje, hoje);         // received today
        conta(true, "99.99", hoje, hoje);           // paid today
        // Branch 1 matches the branch of every seeded title.
        DM->vNumFilial = 1;
    }
    // Clears recorded messages so each slot starts with none.
    void init() { Mensagens::limpa(); }

    void totaisEGraficos()
    {
        QTabWidget abas;
        auto* logo = new QWidget;
        auto* pagina = new QWidget;
        abas.addTab(logo, "*");
        abas.addTab(pagina, "Dashboard");
        // The window is shown so that isVisible on the charts can be true, since a widget only
        // counts as visible when its ancestors are shown.
        abas.resize(1100, 700);
        abas.show();
        MontaDashboard(pagina);
        // The logo page gives way; the dashboard is the first page.
        QCOMPARE(abas.count(), 1);
        QCOMPARE(abas.tabText(0), QString("Dashboard"));
        // The panel is found by its object name beneath the page passed to MontaDashboard.
        auto* d = pagina->findChild<TDashboard*>("Dashboard");
        QVERIFY(d);
        QCOMPARE(d->frValor1->text(), QString("R$ 1.234.567,80"));
        QCOMPARE(d->frvalor2->text(), QString("R$ 0,00"));
        QCOMPARE(d->frValor3->text(), QString("R$ 0,30"));
        QCOMPARE(d->frValor4->text(), QString("R$ 250,00"));
        QCOMPARE(d->CalendarView1->selectedDate(), hoje);

        // Past chart: this month is the last bar; future chart: the first.
        QVERIFY(d->Chart1->isVisible());
        QVERIFY(d->Chart2->isVisible());
        // Labels are built with AbreviaMes, so the check follows the same month names the panel
        // uses; passados[0] and [1] are the two months before this one.
        const QList<QDate> passados = TDashboard::MesesPassados(hoje);
        QCOMPARE(rotulos(d->Chart1), QStringList({TDashboard::AbreviaMes(passados[0].month()),
                                                  TDashboard::AbreviaMes(passados[1].month()),
                                                  TDashboard::AbreviaMes(hoje.month())}));
        // Open titles do not count here: only today's settlements, 500.00 received and 99.99 paid,
        // fall in the last bar.
        QCOMPARE(valores(d->Chart1, 0), QList<qreal>({0, 0, 500.0}));
        QCOMPARE(valores(d->Chart1, 1), QList<qreal>({0, 0, 99.99}));
        QCOMPARE(d->Chart1->chart()->title(), QString("Contas Recebidas/Pagas nos últimos 3 meses"));
        auto* s1 = qobject_cast<QBarSeries*>(d->Chart1->chart()->series().value(0));
        QCOMPARE(s1->barSets()[0]->label(), QString("Recebidas"));
        QCOMPARE(s1->barSets()[0]->color(), QColor(Qt::blue));
        QCOMPARE(s1->barSets()[1]->label(), QString("Pagas"));
        QCOMPARE(s1->barSets()[1]->color(), QColor(Qt::red));

        const QList<QDate> futuros = TDashboard::MesesFuturos(hoje);
        // The expected future bars are rebuilt by matching each due date's month to one of the
        // three months. If today is 28 January, hoje+7 is 4 February, so the 0.20 lands in bar 1.
        // Matching the month alone is enough because three consecutive months never share a month
        // number.
        QList<qreal> aReceber = {0, 0, 0}, aPagar = {0, 0, 0};
        auto soma = [&](QList<qreal>& l, const QDate& venc, double v) {
            for (int i = 0; i < 3; ++i)
                if (futuros[i].month() == venc.month()) l[i] += v;
        };
        soma(aReceber, hoje, 1234567.80);
        soma(aReceber, hoje.addDays(1), 0.10);
        soma(aReceber, hoje.addDays(7), 0.20);
        soma(aPagar, hoje.addDays(3), 250.0);
        const QList<qreal> r2 = valores(d->Chart2, 0), p2 = valores(d->Chart2, 1);
        QCOMPARE(r2.size(), 3);
        for (int i = 0; i < 3; ++i) {
            // The bars are qreal, so sums such as 1234567.80 are compared within a tolerance
            // rather than exactly.
            QVERIFY(qAbs(r2[i] - aReceber[i]) < 0.001);
            QVERIFY(qAbs(p2[i] - aPagar[i]) < 0.001);
        }
        auto* s2 = qobject_cast<QBarSeries*>(d->Chart2->chart()->series().value(0));
        QCOMPARE(s2->barSets()[0]->label(), QString("A Receber"));
        QCOMPARE(s2->barSets()[1]->label(), QString("A Pagar"));

        // Built again (refresh): one panel, the same figures.
        d->BotaoRefreshDashboard->click();
        // The rebuild must reuse the page: one panel, and on the next check one series, not a
        // second one added beside the first.
        QCOMPARE(pagina->findChildren<TDashboard*>().size(), 1);
        QCOMPARE(d->frValor1->text(), QString("R$ 1.234.567,80"));
        QCOMPARE(d->Chart1->chart()->series().size(), 1);
    }

    // Without a dashboard row the totals keep their texts and the charts stay hidden.
    void semFiguras()
    {
        // This panel is built while branch 1 still has the figures seeded in initTestCase.
        QWidget pagina;
        DM->vNumFilial = 1;
        MontaDashboard(&pagina);
        auto* d = pagina.findChild<TDashboard*>("Dashboard");
        pagina.show();
        QCOMPARE(d->frValor1->text(), QString("R$ 1.234.567,80"));
        // Branch -1 has no figures. It is restored right after the rebuild so later slots see
        // branch 1 again, and d from the first build is still checked.
        DM->vNumFilial = -1;
        MontaDashboard(&pagina);
        DM->vNumFilial = 1;
        QCOMPARE(d->frValor1->text(), QString("R$ 1.234.567,80"));
        QVERIFY(d->Chart1->isHidden());
        QVERIFY(d->Chart2->isHidden());
    }

    // The rows cover the year boundary both ways, and 31 March, where going back a month reaches
    // February, which has no 31st.
    void meses_data()
    {
        QTest::addColumn<QDate>("hoje");
        QTest::addColumn<QStringList>("passados");
        QTest::addColumn<QStringList>("futuros");
        QTest::newRow("janeiro") << QDate(2027, 1, 15) << QStringList({"Nov", "Dez", "Jan"})
                                 << QStringList({"Jan", "Fev", "Mar"});
        QTest::newRow("novembro") << QDate(2026, 11, 30) << QStringList({"Set", "Out", "Nov"})
                                  << QStringList({"Nov", "Dez", "Jan"});
        QTest::newRow("31 de marco") << QDate(2026, 3, 31) << QStringList({"Jan", "Fev", "Mar"})
                                     << QStringList({"Mar", "Abr", "Mai"});
    }
    void meses()
    {
        QFETCH(QDate, hoje);
        QFETCH(QStringList, passados);
        QFETCH(QStringList, futuros);
        QStringList p, f;
        for (const QDate& d : TDashboard::MesesPassados(hoje))
            p << TDashboard::AbreviaMes(d.month());
        for (const QDate& d : TDashboard::MesesFuturos(hoje))
            f << TDashboard::AbreviaMes(d.month());
        QCOMPARE(p, passados);
        QCOMPARE(f, futuros);
        // The past months start on day 1, which keeps the 31 March case from overflowing.
        QCOMPARE(TDashboard::MesesPassados(hoje).first().day(), 1);
        QCOMPARE(TDashboard::AbreviaMes(13), QString());
        // The expected text implies 10,000 units per real: 12345678000 / 10000 = 1234567.80.
        QCOMPARE(TDashboard::FormataTotal(Money::fromUnits(12345678000)), QString("R$ 1.234.567,80"));
    }
};

QTEST_MAIN(TstFinanceDashboard)
#include "tst_finance_dashboard.moc"
