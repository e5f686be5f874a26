/*
 * Fills a caller's QChart with one of three chart shapes. Each builder first empties the chart
 * through limpa, then adds a fresh series and its axes, so calling a builder again on the same
 * chart replaces what an earlier call drew. Amounts arrive as Money and become doubles only for
 * drawing. BarrasComPercentual also parents text items to the chart and keeps them beside the bars
 * as the plot area moves; limpa removes those items on the next rebuild. The shared Brazilian
 * locale gives shares and axis numbers their comma decimals.
 */
#include "widgets/Graficos.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QGraphicsSimpleTextItem>
#include <QHorizontalBarSeries>
#include <QLegendMarker>
#include <QLinearGradient>
#include <QLocale>
#include <QPieSeries>
#include <QPieSlice>
#include <QValueAxis>
#include <algorithm>

namespace orv::graficos {

namespace {

const QLocale& ptBR()
{
    // One locale object, built on first use and shared by every chart and every Percentual call.
    static const QLocale l(QLocale::Portuguese, QLocale::Brazil);
    return l;
}

// An empty chart: no series, no axes; numbers on the axes written the Brazilian way.
void limpa(QChart* chart)
{
    chart->removeAllSeries();
    for (QAbstractAxis* eixo : chart->axes()) {
        chart->removeAxis(eixo);
        delete eixo;
    }
    // Only the share labels that BarrasComPercentual tags with data key 0 are deleted; the chart's
    // own children, such as the legend, stay. childItems() returns a list by value, so deleting
    // items while looping over it does not disturb the loop.
    for (QGraphicsItem* item : chart->childItems())
        if (item->data(0).toString() == QLatin1String("marca")) delete item;
    chart->setLocale(ptBR());
    chart->setLocalizeNumbers(true);
}

// The amount axis from zero to a round figure above the largest value.
QValueAxis* eixoValores(Money maior)
{
    auto* eixo = new QValueAxis;
    // A zero largest value would give an empty 0..0 range, so 1 keeps the axis valid. Otherwise
    // 10% headroom is added: a largest value of 900 gives 990, which applyNiceNumbers then widens
    // to round ticks.
    eixo->setRange(0, maior.isZero() ? 1.0 : maior.toDouble() * 1.1);
    eixo->applyNiceNumbers(); // round ticks (0, 100, 200 ...) instead of fractions of the largest bar
    eixo->setLabelFormat(QStringLiteral("%.0f"));
    return eixo;
}

} // namespace

QString AbreviaMes(int mes)
{
    static const char* const nomes[] = {"Jan", "Fev", "Mar", "Abr", "Mai", "Jun",
                                        "Jul", "Ago", "Set", "Out", "Nov", "Dez"};
    // Numbers outside 1..12, such as 0, 13 or negatives, give an empty string instead of reading
    // past the table.
    return (mes >= 1 && mes <= 12) ? QString::fromLatin1(nomes[mes - 1]) : QString();
}

QString Percentual(double fracao)
{
    // A fracao of 0.125 becomes 12.5, which is written with one decimal in the Brazilian way as
    // "12,5" before the "%".
    return ptBR().toString(fracao * 100, 'f', 1) + u'%';
}

QAbstractBarSeries* BarrasVerticais(QChart* chart, const QStringList& categorias, const QList<SerieBarras>& series)
{
    limpa(chart);
    auto* barras = new QBarSeries;
    Money maior;
    for (const SerieBarras& s : series) {
        auto* conjunto = new QBarSet(s.nome);
        conjunto->setColor(s.cor);
        for (int i = 0; i < categorias.size(); ++i) {
            // value(i) returns a zero Money when a series has fewer amounts than there are
            // categories, so short series draw zero-height bars and extra amounts are ignored.
            const Money v = s.valores.value(i);
            *conjunto << v.toDouble(); // drawing only: the amounts themselves stay exact
            // maior starts at zero, so negative amounts never move the axis below 0.
            maior = std::max(maior, v);
        }
        barras->append(conjunto);
    }
    barras->setLabelsVisible(false);
    chart->addSeries(barras);
    auto* eixoX = new QBarCategoryAxis;
    eixoX->append(categorias);
    chart->addAxis(eixoX, Qt::AlignBottom);
    barras->attachAxis(eixoX);
    QValueAxis* eixoY = eixoValores(maior);
    chart->addAxis(eixoY, Qt::AlignLeft);
    barras->attachAxis(eixoY);
    return barras;
}

QAbstractBarSeries* BarrasComPercentual(QChart* chart, const QStringList& rotulos, const QList<Money>& valores,
                                        const QColor& cor)
{
    limpa(chart);
    // The category axis counts from the bottom: the list is reversed so that it reads top down.
    QStringList categorias;
    QList<Money> ordem;
    Money soma, maior;
    // The loop walks from last to first. For labels A, B, C the axis gets C, B, A; index 0 (C)
    // sits at the bottom, so A ends at the top.
    for (qsizetype i = rotulos.size() - 1; i >= 0; --i) {
        categorias << rotulos[i];
        ordem << valores.value(i);
        soma += valores.value(i);
        maior = std::max(maior, valores.value(i));
    }
    auto* conjunto = new QBarSet(QString());
    QLinearGradient degrade(0, 0, 1, 0);
    degrade.setCoordinateMode(QGradient::ObjectBoundingMode);
    degrade.setColorAt(0, cor.lighter(190));
    degrade.setColorAt(1, cor);
    conjunto->setBrush(degrade);
    conjunto->setPen(QPen(cor.darker(130), 0.5));
    for (const Money& v : ordem)
        *conjunto << v.toDouble();
    auto* barras = new QHorizontalBarSeries;
    barras->append(conjunto);
    barras->setBarWidth(0.6);
    chart->addSeries(barras);
    auto* eixoY = new QBarCategoryAxis;
    eixoY->append(categorias);
    eixoY->setGridLineVisible(false);
    chart->addAxis(eixoY, Qt::AlignLeft);
    barras->attachAxis(eixoY);
    // Room at the right of the longest bar for its share.
    QValueAxis* eixoX = eixoValores(Money::fromDouble(maior.toDouble() * 1.15));
    chart->addAxis(eixoX, Qt::AlignBottom);
    barras->attachAxis(eixoX);
    chart->legend()->hide();

    // Each bar's share at its end, placed again whenever the plot area moves.
    QList<QGraphicsSimpleTextItem*> marcas;
    for (const Money& v : ordem) {
        // Shares are taken over the sum of the items as given. A zero sum prints "0,0%" on every
        // bar instead of dividing by zero.
        auto* m = new QGraphicsSimpleTextItem(Percentual(soma.isZero() ? 0 : v.toDouble() / soma.toDouble()), chart);
        m->setData(0, QStringLiteral("marca"));
        m->setFont(eixoY->labelsFont());
        marcas << m;
    }
    // The lambda captures copies of marcas and ordem, so it outlives this function. ordem[i] is
    // drawn at category index i, the same order the bar set was filled in, so each label meets its
    // own bar's end.
    auto posiciona = [chart, barras, marcas, ordem](const QRectF&) {
        for (int i = 0; i < marcas.size(); ++i) {
            const QPointF fim = chart->mapToPosition(QPointF(ordem[i].toDouble(), i), barras);
            const QRectF r = marcas[i]->boundingRect();
            // Each label sits 4 pixels to the right of its bar's end and is centred vertically on
            // the bar.
            marcas[i]->setPos(fim.x() + 4, fim.y() - r.height() / 2);
        }
    };
    // barras is the context object, so the connection ends when limpa's removeAllSeries deletes
    // this series in a later rebuild.
    QObject::connect(chart, &QChart::plotAreaChanged, barras, posiciona);
    // The labels are placed once now as well, because the plot area may already be final and then
    // no signal would follow.
    posiciona(chart->plotArea());
    return barras;
}

QPieSeries* Pizza(QChart* chart, const QStringList& rotulos, const QList<Money>& valores)
{
    limpa(chart);
    auto* pizza = new QPieSeries;
    Money soma;
    for (const Money& v : valores)
        soma += v;
    for (int i = 0; i < rotulos.size(); ++i) {
        const Money v = valores.value(i);
        // A slice's label is its share, not its name; a zero sum gives "0,0%" on every slice.
        // Labels beyond the amounts get zero-sized slices.
        QPieSlice* fatia = pizza->append(Percentual(soma.isZero() ? 0 : v.toDouble() / soma.toDouble()), v.toDouble());
        fatia->setLabelVisible(true);
        fatia->setLabelPosition(QPieSlice::LabelOutside);
        fatia->setLabelArmLengthFactor(0.12);
    }
    pizza->setPieSize(0.62);
    chart->addSeries(pizza);
    chart->legend()->setAlignment(Qt::AlignBottom);
    chart->legend()->show();
    // The slices show their share; the legend names them.
    const QList<QLegendMarker*> marcadores = chart->legend()->markers(pizza);
    // Markers come in slice order and match rotulos by index. The bound on both sizes keeps a
    // length mismatch from reading past either list.
    for (int i = 0; i < marcadores.size() && i < rotulos.size(); ++i)
        marcadores[i]->setLabel(rotulos[i]);
    return pizza;
}

} // namespace orv::graficos
