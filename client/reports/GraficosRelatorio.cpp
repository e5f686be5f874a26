/*
 * Builds four chart report forms on one template, where the Tipo chosen decides which filters the
 * constructor adds, how the query body is made, which index sorts the result and which chart is
 * drawn. Validacao builds a JSON-style body from the filter widgets and loads RelMemTable through
 * CarregaRelatorio. preencheSeries then copies the rows into pontos_ and meses_, and at layout
 * time the chart element's callback montaGrafico draws from those lists, not from the table. The
 * header handler sets the branch line and title, then calls the base handler, which copies that
 * title into the document name. Each concrete form only sets its object name and title and is
 * registered for creation by name.
 */
#include "reports/GraficosRelatorio.h"

#include "core/FormRegistry.h"
#include "dataset/MemTable.h"
#include "registers/Frame.LookupCCusto.h"
#include "registers/Frame.LookupFilial.h"
#include "registers/Frame.LookupGrupos.h"
#include "reports/FiltrosRelatorio.h"
#include "server/DataModule.h"
#include "server/FuncTAB_HORSE.h"
#include "widgets/DBControls.h"
#include "widgets/DBLookupCombo.h"
#include "widgets/Graficos.h"

#include <QAbstractBarSeries>
#include <QButtonGroup>
#include <QChart>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPieSeries>
#include <QPushButton>
#include <QRadioButton>
#include <QValueAxis>
#include <map>

namespace orv {

using namespace rel;
using namespace filtros;
using Tipo = TModeloGrafico::Tipo;

namespace {

// Date format for both the query body and the header period text, so both read day/month/year.
const QString kData = QStringLiteral("dd/MM/yyyy");
// Chart width in mm, centred in the 186 mm band: x = (186 - 184.9) / 2 = 0.55.
constexpr double kLarguraGrafico = 184.9;

// Reads a total as Money from either a money field or a floating-point one; a missing or null
// field counts as the default Money.
Money valorDe(const MemTable& t, const QString& campo)
{
    const Field* f = t.findField(campo);
    if (!f || f->isNull()) return Money();
    if (f->dataType() == FieldType::Money) return f->asMoney();
    return Money::fromDouble(f->asFloat());
}

// A chart printed on white paper: no frame, no rounded background, no margins to spare.
QChart* novoGrafico()
{
    auto* chart = new QChart;
    chart->setBackgroundBrush(Qt::white);
    chart->setBackgroundPen(Qt::NoPen);
    chart->setBackgroundRoundness(0);
    chart->setDropShadowEnabled(false);
    chart->setMargins(QMargins(4, 4, 4, 4));
    chart->setAnimationOptions(QChart::NoAnimation);
    return chart;
}

} // namespace

TModeloGrafico::TModeloGrafico(Tipo tipo, QWidget* parent) : TModeloRelatorio(parent), tipo_(tipo)
{
    // Charts have no spreadsheet output, so the Excel button is hidden.
    BotaoExcel->hide();

    GroupBoxFilial = Caixa(QStringLiteral("GroupBoxFilial"), QStringLiteral(" Informe a filial/empresa "));
    Frame_LookupFilial = FrameEm<TFrame_LookupFilial>(GroupBoxFilial);
    adicionaFiltro(GroupBoxFilial);

    RadioGroup1 = new QGroupBox(QStringLiteral(" Selecionar somente: "));
    RadioGroup1->setObjectName(QStringLiteral("RadioGroup1"));
    botoesFiltro = new QButtonGroup(RadioGroup1);
    auto* lr = new QHBoxLayout(RadioGroup1);
    // The radio ids 0 and 1 are what recebidas() reads: id 1 is the second choice, whatever labels
    // this type shows.
    const QStringList itens = tipo_ == Tipo::DespesasReceitas
                                  ? QStringList{QStringLiteral("Contas pagas e recebidas"),
                                                QStringLiteral("Contas a pagar e a receber")}
                                  : QStringList{QStringLiteral("Contas Pagas"), QStringLiteral("Contas Recebidas")};
    for (int i = 0; i < itens.size(); ++i) {
        auto* r = new QRadioButton(itens[i], RadioGroup1);
        r->setObjectName(QStringLiteral("RadioFiltro%1").arg(i));
        botoesFiltro->addButton(r, i);
        lr->addWidget(r);
    }
    // The first choice starts checked, so checkedId is never -1.
    botoesFiltro->button(0)->setChecked(true);
    lr->addStretch(1);
    adicionaFiltro(RadioGroup1);

    if (tipo_ == Tipo::DespesasReceitas) {
        auto* g = new QGroupBox(QStringLiteral(" Informe o ano "));
        g->setObjectName(QStringLiteral("GroupBoxAno"));
        frAno = new DBSpinEdit(g);
        frAno->setObjectName(QStringLiteral("frAno"));
        // The spin range and a four-character edit keep the year to four digits; ano() still
        // guards an empty or zero text.
        frAno->setRange(2000, 2100);
        frAno->setMaximumWidth(90);
        if (auto* e = frAno->findChild<QLineEdit*>()) e->setMaxLength(4);
        auto* la = new QHBoxLayout(g);
        la->addWidget(frAno);
        la->addStretch(1);
        adicionaFiltro(g);
    } else {
        GroupBoxPeriodo = adicionaPeriodo(QStringLiteral("GroupBoxPeriodo"), QStringLiteral(" Com quitação em: "),
                                          frData1, frData2);
    }
    // Only the account column chart adds the group and cost-centre filters; corpo, FormShow and
    // the header test Frame_LookupGrupos to know whether they exist.
    if (tipo_ == Tipo::PlanoColuna) {
        auto* gg = Caixa(QStringLiteral("GroupBoxGrupo"), QStringLiteral(" Exibir somente as contas do grupo  "));
        Frame_LookupGrupos = FrameEm<TFrame_LookupGrupos>(gg);
        adicionaFiltro(gg);
        auto* gc =
            Caixa(QStringLiteral("GroupBoxCCusto"), QStringLiteral(" Informe o centro de custo (opcional) "));
        Frame_LookupCCusto = FrameEm<TFrame_LookupCCusto>(gc);
        adicionaFiltro(gc);
    }

    // Header: the branch under the title, no column titles.
    ppReport1.cabecalhoPagina.adiciona(
        Texto(QStringLiteral("ppFilial"), 0, 9.2, QString(), Fonte().tamanho(9).bold(), 186));
    // One chart in the detail band, one page whatever the number of rows.
    double banda = 227.0, altura = 224.6;
    // Band and chart heights in mm per type: 227 and 224.6 for the column charts, 144 and 135.7
    // for the monthly chart, 170 and 165.1 for the pie.
    if (tipo_ == Tipo::DespesasReceitas) {
        banda = 144.0;
        altura = 135.7;
    } else if (tipo_ == Tipo::PlanoPizza) {
        banda = 170.0;
        altura = 165.1;
    }
    ppReport1.detalhe.altura = banda;
    ppReport1.detalhe.adiciona(Grafico(QStringLiteral("Chart1"), (186 - kLarguraGrafico) / 2, 1, kLarguraGrafico,
                                       altura, [this](const Contexto&) { return montaGrafico(); }));
    ppReport1.limitePaginas = 1;
    resize(560, tipo_ == Tipo::PlanoColuna ? 480 : 340);
}

void TModeloGrafico::FormShow()
{
    // Defaults: the current year, or the last 30 days up to today; group and cost centre are set
    // to key -1; the branch is DM's current one.
    Frame_LookupFilial->AtivaFiltro(4);
    if (frAno) {
        frAno->setValue(QDate::currentDate().year());
    } else {
        frData1->setDate(QDate::currentDate().addDays(-30));
        frData2->setDate(QDate::currentDate());
    }
    if (Frame_LookupGrupos) {
        Frame_LookupGrupos->AtivaFiltro(QString(), QStringLiteral("Relat"));
        Frame_LookupGrupos->frLookupGrupo->setKeyValue(-1);
        Frame_LookupCCusto->AtivaFiltro(QString(), QStringLiteral("Relat"));
        Frame_LookupCCusto->frLookupCCusto->setKeyValue(-1);
    }
    if (DM) Frame_LookupFilial->frLookupFilial->setKeyValue(DM->vNumFilial);
}

int TModeloGrafico::ano()
{
    bool ok = false;
    // Reads the edit's text rather than value(); an unparsable or zero year is replaced by the
    // current year, both in the widget and in the value returned.
    const int a = frAno->cleanText().trimmed().toInt(&ok);
    if (ok && a != 0) return a;
    frAno->setValue(QDate::currentDate().year());
    return QDate::currentDate().year();
}

bool TModeloGrafico::recebidas() const
{
    // True only when the second radio button (id 1) is checked.
    return botoesFiltro->checkedId() == 1;
}

QString TModeloGrafico::corpo()
{
    // The branch key always comes first; keys keep their insertion order in the body.
    QList<std::pair<QString, QString>> chaves;
    chaves << std::pair{QStringLiteral("FILIAL"), chave(Frame_LookupFilial->frLookupFilial)};
    if (frAno) {
        const QString a = QString::number(ano());
        // The monthly chart covers the whole year: year a gives 01/01/a to 31/12/a. Its second
        // choice sends APAGAR, while the period charts send RECEBIDAS.
        chaves << std::pair{QStringLiteral("DATA1"), QStringLiteral("01/01/") + a};
        chaves << std::pair{QStringLiteral("DATA2"), QStringLiteral("31/12/") + a};
        chaves << std::pair{QStringLiteral("FILTRO"), recebidas() ? QStringLiteral("APAGAR") : QStringLiteral("PAGAS")};
    } else {
        chaves << std::pair{QStringLiteral("DATA1"), frData1->date().toString(kData)};
        chaves << std::pair{QStringLiteral("DATA2"), frData2->date().toString(kData)};
        chaves << std::pair{QStringLiteral("FILTRO"),
                            recebidas() ? QStringLiteral("RECEBIDAS") : QStringLiteral("PAGAS")};
    }
    if (Frame_LookupGrupos) {
        chaves << std::pair{QStringLiteral("GRUPO"), chave(Frame_LookupGrupos->frLookupGrupo)};
        chaves << std::pair{QStringLiteral("CCUSTO"), chave(Frame_LookupCCusto->frLookupCCusto)};
    }
    QStringList partes;
    for (const auto& [k, v] : chaves)
        partes << QStringLiteral("\"%1\":\"%2\"").arg(k, EscapaJson(v));
    return u'{' + partes.join(QStringLiteral(", ")) + u'}';
}

bool TModeloGrafico::Validacao()
{
    // The body is built before the checks, so ano() has already replaced an invalid year in the
    // edit by the time the query runs.
    const QString body = corpo();
    if (Frame_LookupFilial->frLookupFilial->displayText().isEmpty()) {
        mostraErro(QStringLiteral("É necessário informar o nome da filial desejada."));
        return false;
    }
    if (frData1 && !DM->ValidaPeriodo2(this, QStringLiteral("frData1"), QStringLiteral("frData2"))) return false;
    // Sort index per type: month for the monthly chart, group for the group chart, account for
    // both account charts.
    QString indice = QStringLiteral("MEM_Plano:N");
    if (tipo_ == Tipo::DespesasReceitas) indice = QStringLiteral("MEM_Mes:N");
    if (tipo_ == Tipo::GrupoColuna) indice = QStringLiteral("MEM_Grupo:N");
    // Points are cleared before the load, so a failed or empty load leaves no chart data from an
    // earlier run.
    pontos_.clear();
    meses_.clear();
    if (!CarregaRelatorio([&] { ConsultaRelatorio(*RelMemTable, body, objectName()); },
                          QStringLiteral("Não existem lançamentos para os filtros informado."), indice))
        return false;
    RelMemTable->first();
    preencheSeries();
    return true;
}

// The points, in table order: per month (expenses to the first series, anything else to the
// second; a month outside 1..12 adds none), or per account or group with a positive total.
void TModeloGrafico::preencheSeries()
{
    MemTable& t = *RelMemTable;
    const QString campoRotulo = tipo_ == Tipo::GrupoColuna ? QStringLiteral("MEM_Grupo") : QStringLiteral("MEM_Plano");
    for (int i = 0; i < t.recordCount(); ++i) {
        // Walks the table by record number and puts the cursor back on the first record at the
        // end.
        t.setRecNo(i);
        const Money total = valorDe(t, QStringLiteral("MEM_Total"));
        if (tipo_ == Tipo::DespesasReceitas) {
            const int mes = t.fieldByName(QStringLiteral("MEM_Mes"))->asInteger();
            if (mes < 1 || mes > 12) continue;
            // Series 0 holds rows whose MEM_Tipo is exactly Despesa, series 1 all others; meses_
            // stays parallel to pontos_ so montaGrafico can regroup by month.
            const bool despesa = t.fieldByName(QStringLiteral("MEM_Tipo"))->asString() == QLatin1String("Despesa");
            pontos_ << Ponto{graficos::AbreviaMes(mes), total, despesa ? 0 : 1};
            meses_ << mes;
        } else if (total > Money()) {
            pontos_ << Ponto{t.fieldByName(campoRotulo)->asString(), total, 0};
        }
    }
    t.first();
}

QChart* TModeloGrafico::montaGrafico() const
{
    QChart* chart = novoGrafico();
    QStringList rotulos;
    QList<Money> valores;
    switch (tipo_) {
    case Tipo::DespesasReceitas: {
        // The months with a bar of either series, in order; each series has its bar in its month.
        std::map<int, std::pair<Money, Money>> porMes;
        for (int i = 0; i < pontos_.size(); ++i) {
            // Rows of the same month and series are summed: two expense rows of 100 and 50 in
            // month 3 give one expense bar of 150, while that month's receipt bar stays at the
            // default Money.
            auto& [despesa, receita] = porMes[meses_[i]];
            (pontos_[i].serie == 0 ? despesa : receita) += pontos_[i].valor;
        }
        QList<Money> despesas, receitas;
        for (const auto& [mes, par] : porMes) {
            rotulos << graficos::AbreviaMes(mes);
            despesas << par.first;
            receitas << par.second;
        }
        graficos::BarrasVerticais(chart, rotulos,
                                  {{QStringLiteral("Despesas"), Qt::red, despesas},
                                   {QStringLiteral("Receitas"), Qt::blue, receitas}});
        // Legend at the bottom; the vertical axes lose grid lines and minor ticks for a plainer
        // print.
        chart->legend()->setAlignment(Qt::AlignBottom);
        for (QAbstractAxis* eixo : chart->axes(Qt::Vertical)) {
            eixo->setGridLineVisible(false);
            if (auto* v = qobject_cast<QValueAxis*>(eixo)) v->setMinorTickCount(0);
        }
        break;
    }
    case Tipo::PlanoColuna:
    case Tipo::GrupoColuna:
        for (const Ponto& p : pontos_) {
            rotulos << p.rotulo;
            valores << p.valor;
        }
        // Account and group columns share one colour, with the bars in table order, which follows
        // the index set in Validacao.
        graficos::BarrasComPercentual(chart, rotulos, valores, QColor(0x1f, 0x4e, 0xc8));
        break;
    case Tipo::PlanoPizza:
        for (const Ponto& p : pontos_) {
            rotulos << p.rotulo;
            valores << p.valor;
        }
        graficos::Pizza(chart, rotulos, valores)->setName(QStringLiteral("Despesas"));
        break;
    }
    return chart;
}

void TModeloGrafico::ppReport1HeaderBand1BeforePrint(Banda& b, const Contexto& c)
{
    b.elemento(QStringLiteral("ppFilial")).texto =
        QStringLiteral("Filial/Empresa: ") + Frame_LookupFilial->frLookupFilial->displayText();
    QString titulo;
    // The monthly chart has no date edits, so its period is empty and its title uses the year text
    // instead.
    const QString periodo = frData1 ? frData1->date().toString(kData) + QStringLiteral(" a ") +
                                          frData2->date().toString(kData)
                                    : QString();
    const QString lado = recebidas() ? QStringLiteral("RECEITAS") : QStringLiteral("DESPESAS");
    switch (tipo_) {
    case Tipo::DespesasReceitas:
        titulo = QStringLiteral("Gráfico de Despesas x Receitas de ") + frAno->cleanText();
        break;
    case Tipo::PlanoColuna:
        // With a group chosen, the account column chart is titled by that group; without one it
        // falls through to the account title it shares with the pie chart.
        if (!chave(Frame_LookupGrupos->frLookupGrupo).isEmpty()) {
            titulo = QStringLiteral("Demonstrativo das contas do grupo ") +
                     Frame_LookupGrupos->frLookupGrupo->displayText();
            break;
        }
        [[fallthrough]];
    case Tipo::PlanoPizza:
        titulo = lado + QStringLiteral(" - Demonstrativo por Conta - ") + periodo;
        break;
    case Tipo::GrupoColuna:
        titulo = lado + QStringLiteral(" - Demonstrativo por Grupo de Contas - ") + periodo;
        break;
    }
    b.elemento(QStringLiteral("ppRelator")).texto = titulo;
    // The base handler runs after the title is set, so it copies this title into the document
    // name.
    TModeloRelatorio::ppReport1HeaderBand1BeforePrint(b, c);
}

// The concrete forms differ only in Tipo, object name and title; the object name is also passed to
// ConsultaRelatorio in Validacao.
TFormGRF_DESPES_Receit::TFormGRF_DESPES_Receit(QWidget* parent) : TModeloGrafico(Tipo::DespesasReceitas, parent)
{
    setObjectName(QStringLiteral("FormGRF_DESPES_Receit"));
    setWindowTitle(QStringLiteral("Gráfico de Despesas x Receitas"));
}

TFormGRF_PLACON_Coluna::TFormGRF_PLACON_Coluna(QWidget* parent) : TModeloGrafico(Tipo::PlanoColuna, parent)
{
    setObjectName(QStringLiteral("FormGRF_PLACON_Coluna"));
    setWindowTitle(QStringLiteral("Gráfico por Plano de Contas - Coluna"));
}

TFormGRF_PLACON_Pizza1::TFormGRF_PLACON_Pizza1(QWidget* parent) : TModeloGrafico(Tipo::PlanoPizza, parent)
{
    setObjectName(QStringLiteral("FormGRF_PLACON_Pizza1"));
    setWindowTitle(QStringLiteral("Gráfico por Plano de Contas - Pizza"));
}

TFormGRF_GRUPOS_Coluna::TFormGRF_GRUPOS_Coluna(QWidget* parent) : TModeloGrafico(Tipo::GrupoColuna, parent)
{
    setObjectName(QStringLiteral("FormGRF_GRUPOS_Coluna"));
    setWindowTitle(QStringLiteral("Gráfico por Grupo de Contas"));
}

// Registers each concrete form with the form registry.
ORV_REGISTRA_FORMULARIO(TFormGRF_DESPES_Receit);
ORV_REGISTRA_FORMULARIO(TFormGRF_PLACON_Coluna);
ORV_REGISTRA_FORMULARIO(TFormGRF_PLACON_Pizza1);
ORV_REGISTRA_FORMULARIO(TFormGRF_GRUPOS_Coluna);

} // namespace orv
