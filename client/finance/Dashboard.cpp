/*
 * Builds the dashboard panel and installs it as the menu frame's dashboard builder. The free
 * MontaDashboard finds or creates one TDashboard on the given page and hides the logo tab. It then
 * calls the panel's MontaDashboard, which reads the branch's totals from DM->MemDashboard into
 * four cards. It fills two bar charts through PreencheGrafico, one report query per chart, both
 * using DM->RelMemTable, so the charts are filled one after the other. The refresh button reruns
 * the same rebuild, only while the FER_Dashboard action is enabled.
 */
#include "finance/Dashboard.h"

#include "core/Acoes.h"
#include "core/FormRegistry.h"
#include "server/DataModule.h"
#include "server/FuncTAB_HORSE.h"
#include "widgets/Graficos.h"

#include <QCalendarWidget>
#include <QChart>
#include <QChartView>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QStyle>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace orv {

namespace {

// Runs while this unit's statics are initialised, so the builder is in place before the menu frame
// first asks for it.
const bool registrado = [] {
    registraDashboard([](QWidget* pagina) { MontaDashboard(pagina); });
    return true;
}();

// Adds one card to column 'coluna' of the grid's first row: three centred caption lines ("Contas
// a", linha2, linha3), then the value label in a bold font 5 points larger and in colour 'cor'.
// Only the value label is returned; its object name lets it be found with findChild.
QLabel* Cartao(QWidget* pai, QGridLayout* grade, int coluna, const QString& linha2, const QString& linha3,
               const QString& nome, const QColor& cor)
{
    auto* quadro = new QFrame(pai);
    quadro->setMinimumWidth(110);
    quadro->setFrameShape(QFrame::StyledPanel);
    quadro->setAutoFillBackground(true);
    auto* v = new QVBoxLayout(quadro);
    v->setSpacing(0);
    for (const QString& t : {QStringLiteral("Contas a"), linha2, linha3}) {
        auto* l = new QLabel(t, quadro);
        l->setAlignment(Qt::AlignCenter);
        v->addWidget(l);
    }
    auto* valor = new QLabel(QStringLiteral("R$ 0,00"), quadro);
    valor->setObjectName(nome);
    valor->setAlignment(Qt::AlignCenter);
    QFont f = valor->font();
    f.setPointSize(f.pointSize() + 5);
    f.setBold(true);
    valor->setFont(f);
    QPalette pal = valor->palette();
    pal.setColor(QPalette::WindowText, cor);
    valor->setPalette(pal);
    v->addSpacing(6);
    v->addWidget(valor);
    grade->addWidget(quadro, 0, coluna);
    return valor;
}

// The chart starts hidden and is shown only by PreencheGrafico when its report returns rows, so a
// chart without data never appears empty.
QChartView* Grafico(QWidget* pai, const QString& nome, const QString& titulo)
{
    auto* chart = new QChart;
    chart->setTitle(titulo);
    chart->legend()->setAlignment(Qt::AlignBottom);
    auto* v = new QChartView(chart, pai);
    v->setObjectName(nome);
    v->setRenderHint(QPainter::Antialiasing);
    v->setMinimumSize(220, 240);
    v->hide();
    return v;
}

QDate PrimeiroDia(const QDate& d)
{
    return QDate(d.year(), d.month(), 1);
}

// A missing or null field gives a default Money. Money fields are read directly, and any other
// type goes through asFloat.
Money ValorCampo(const MemTable& t, const QString& campo)
{
    const Field* f = t.findField(campo);
    if (!f || f->isNull()) return Money();
    if (f->dataType() == FieldType::Money) return f->asMoney();
    return Money::fromDouble(f->asFloat());
}

} // namespace

TDashboard::TDashboard(QWidget* parent)
    : QWidget(parent), Chart1(Grafico(this, QStringLiteral("Chart1"),
                                      QStringLiteral("Contas Recebidas/Pagas nos últimos 3 meses"))),
      Chart2(Grafico(this, QStringLiteral("Chart2"),
                     QStringLiteral("Contas a Receber/a Pagar nos próximos 3 meses"))),
      CalendarView1(new QCalendarWidget(this)), BotaoRefreshDashboard(new QToolButton(this))
{
    setObjectName(QStringLiteral("Dashboard"));
    (void)registrado;
    auto* cartoes = new QGridLayout;
    const QColor azul(0x1f, 0x4e, 0x9c), vermelho(0xb0, 0x20, 0x20);
    frValor1 = Cartao(this, cartoes, 0, QStringLiteral("Receber"), QStringLiteral("Hoje"),
                      QStringLiteral("frValor1"), azul);
    frvalor2 = Cartao(this, cartoes, 1, QStringLiteral("Pagar"), QStringLiteral("Hoje"),
                      QStringLiteral("frvalor2"), vermelho);
    frValor3 = Cartao(this, cartoes, 2, QStringLiteral("Receber nos"), QStringLiteral("Prox. 7 dias"),
                      QStringLiteral("frValor3"), azul);
    frValor4 = Cartao(this, cartoes, 3, QStringLiteral("Pagar nos"), QStringLiteral("Prox. 7 dias"),
                      QStringLiteral("frValor4"), vermelho);
    CalendarView1->setObjectName(QStringLiteral("CalendarView1"));
    CalendarView1->setGridVisible(true);
    CalendarView1->setLocale(QLocale(QLocale::Portuguese, QLocale::Brazil));
    CalendarView1->setMaximumWidth(280);
    BotaoRefreshDashboard->setObjectName(QStringLiteral("BotaoRefreshDashboard"));
    BotaoRefreshDashboard->setToolTip(QStringLiteral("Refresh dashboard"));
    BotaoRefreshDashboard->setText(QStringLiteral("Atualizar"));
    BotaoRefreshDashboard->setIcon(style()->standardIcon(QStyle::SP_BrowserReload));
    BotaoRefreshDashboard->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    // Errors from the rebuild are shown as a message box and do not escape the slot.
    connect(BotaoRefreshDashboard, &QToolButton::clicked, this, [this] {
        if (!AcaoHabilitada(QStringLiteral("FER_Dashboard"))) return;
        try {
            MontaDashboard();
        } catch (const std::exception& e) {
            DM->MyMessage(TextoErro(e), QStringLiteral("OK"), this, TipoMensagem::Erro);
        }
    });

    auto* graficos = new QHBoxLayout;
    graficos->addWidget(Chart1, 1);
    graficos->addWidget(Chart2, 1);
    auto* esquerda = new QVBoxLayout;
    esquerda->addLayout(cartoes);
    esquerda->addLayout(graficos, 1);
    auto* direita = new QVBoxLayout;
    direita->addWidget(BotaoRefreshDashboard, 0, Qt::AlignRight);
    direita->addWidget(CalendarView1);
    direita->addStretch();
    auto* lay = new QHBoxLayout(this);
    lay->addLayout(esquerda, 1);
    lay->addLayout(direita);
}

QString TDashboard::AbreviaMes(int mes)
{
    return graficos::AbreviaMes(mes);
}

QString TDashboard::FormataTotal(Money valor)
{
    // Formats with the "#,##0.00" pattern after "R$ ". The header shows a million-range amount
    // coming out as "R$ 1.234.567,80".
    return QStringLiteral("R$ ") + valor.format(u"#,##0.00");
}

// Works from the first day of the month, so addMonths never clamps a day. For a day in January it
// gives November, December and January, crossing the year.
QList<QDate> TDashboard::MesesPassados(const QDate& hoje)
{
    const QDate m = PrimeiroDia(hoje);
    return {m.addMonths(-2), m.addMonths(-1), m};
}

QList<QDate> TDashboard::MesesFuturos(const QDate& hoje)
{
    const QDate m = PrimeiroDia(hoje);
    return {m, m.addMonths(1), m.addMonths(2)};
}

// The charts are hidden first, so a chart whose report comes back empty stays hidden instead of
// showing old bars.
void TDashboard::MontaDashboard()
{
    Chart1->hide();
    Chart2->hide();
    const QDate hoje = QDate::currentDate();
    CalendarView1->setSelectedDate(hoje);
    MemTable& dash = *DM->MemDashboard;
    dash.close();
    ConsultaDados(dash, 60, QString::number(DM->vNumFilial), false,
                  QStringLiteral("MainFrame.CarregaDashboard"));
    // With no row the method returns before touching the cards, so they keep what they last
    // showed.
    if (!dash.active() || dash.isEmpty()) return;
    dash.first();
    frValor1->setText(FormataTotal(ValorCampo(dash, QStringLiteral("qReceberDia"))));
    frvalor2->setText(FormataTotal(ValorCampo(dash, QStringLiteral("qPagarDia"))));
    frValor3->setText(FormataTotal(ValorCampo(dash, QStringLiteral("qReceberSem"))));
    frValor4->setText(FormataTotal(ValorCampo(dash, QStringLiteral("qPagarSem"))));
    PreencheGrafico(Chart1, MesesPassados(hoje), QStringLiteral("PAGAS"), QStringLiteral("Recebidas"),
                    QStringLiteral("Pagas"));
    PreencheGrafico(Chart2, MesesFuturos(hoje), QStringLiteral("APAGAR"), QStringLiteral("A Receber"),
                    QStringLiteral("A Pagar"));
}

// The period runs from the first month's first day to the last month's last day. For March, April
// and May, fim is the first of June minus one day, the 31st of May. 'meses' must hold exactly
// three dates, because the loop indexes meses[0..2].
bool TDashboard::PreencheGrafico(QChartView* grafico, const QList<QDate>& meses, const QString& filtro,
                                 const QString& serieReceita, const QString& serieDespesa)
{
    const QDate inicio = meses.first();
    const QDate fim = meses.last().addMonths(1).addDays(-1);
    const QString formato = QStringLiteral("dd/MM/yyyy");
    const QString corpo =
        QStringLiteral(R"({"FILIAL":"%1", "DATA1":"%2", "DATA2":"%3", "FILTRO":"%4"})")
            .arg(QString::number(DM->vNumFilial), inicio.toString(formato), fim.toString(formato), filtro);
    MemTable& rel = *DM->RelMemTable;
    rel.close();
    // The index and field list are cleared before the query, so the report builds its own fields
    // instead of reusing those of the previous query on this shared table.
    rel.setIndexFieldNames(QString());
    rel.clearFields();
    ConsultaRelatorio(rel, corpo, QStringLiteral("FormGRF_DESPES_Receit"));
    if (!rel.active() || rel.isEmpty()) return false;
    grafico->show();
    // Sorting by year, then month, makes a later row for the same month and type overwrite an
    // earlier one in the arrays.
    rel.setIndexFieldNames(QStringLiteral("MEM_Ano:N;MEM_Mes:N"));
    rel.first();
    Money receita[3], despesa[3];
    while (!rel.eof()) {
        const int mes = rel.fieldByName(QStringLiteral("MEM_Mes"))->asInteger();
        const QString tipo = rel.fieldByName(QStringLiteral("MEM_Tipo"))->asString();
        for (int i = 0; i < 3; ++i) {
            // The match uses the month number only. Three consecutive months never repeat a month
            // number, so no two slots can match the same row.
            if (meses[i].month() != mes) continue;
            if (tipo == QLatin1String("Despesa")) despesa[i] = ValorCampo(rel, QStringLiteral("MEM_Total"));
            if (tipo == QLatin1String("Receita")) receita[i] = ValorCampo(rel, QStringLiteral("MEM_Total"));
        }
        rel.next();
    }

    QStringList rotulos;
    for (const QDate& m : meses)
        rotulos << AbreviaMes(m.month());
    // Each series has one value per month, in the order of 'meses'. A month with no row stays at
    // the default Money.
    graficos::BarrasVerticais(grafico->chart(), rotulos,
                              {{serieReceita, Qt::blue, {receita[0], receita[1], receita[2]}},
                               {serieDespesa, Qt::red, {despesa[0], despesa[1], despesa[2]}}});
    return true;
}

// Returns without doing anything when there is no page or no data module. The panel is found by
// the object name its constructor sets, so repeated calls reuse one panel.
void MontaDashboard(QWidget* pagina)
{
    if (!pagina || !DM) return;
    auto* painel = pagina->findChild<TDashboard*>(QStringLiteral("Dashboard"));
    if (!painel) {
        painel = new TDashboard(pagina);
        // An existing layout that is not a QVBoxLayout leaves 'lay' null; a page without a layout
        // gets a new vertical one.
        auto* lay = qobject_cast<QVBoxLayout*>(pagina->layout());
        if (!pagina->layout()) lay = new QVBoxLayout(pagina);
        if (lay) lay->addWidget(painel);
        painel->show();
    }
    // The logo page gives way to the dashboard (it is taken out of the tabs, not destroyed, since
    // the menu frame keeps a pointer to it).
    for (QWidget* w = pagina->parentWidget(); w; w = w->parentWidget()) {
        if (auto* abas = qobject_cast<QTabWidget*>(w)) {
            const int atual = abas->currentIndex();
            if (atual >= 0 && abas->tabText(atual) == QLatin1String("*")) abas->removeTab(atual);
            break;
        }
    }
    painel->MontaDashboard();
}

} // namespace orv
