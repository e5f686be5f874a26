#pragma once
// Charts drawn by the dashboard and by the chart reports: bars per month, bars per account or
// group with their share of the whole, a pie. The functions fill a QChart given to them (its
// series and axes are replaced); the caller shows it in a view or hands it to a report band.
#include "Money.h"

#include <QColor>
#include <QList>
#include <QString>
#include <QStringList>

class QAbstractBarSeries;
class QChart;
class QPieSeries;

namespace orv::graficos {

// 1 "Jan" ... 12 "Dez"; other numbers "".
QString AbreviaMes(int mes);

struct SerieBarras
{
    QString nome;
    QColor cor;
    QList<Money> valores; // one per category
};

// Vertical bars: one bar set per series, side by side in each category; categories along the
// bottom, amounts at the left in round steps.
QAbstractBarSeries* BarrasVerticais(QChart* chart, const QStringList& categorias, const QList<SerieBarras>& series);

// Horizontal bars, one per item (first item at the top), each with its share of the sum of all
// printed at the bar's end; the bars run from lighter to full 'cor'.
QAbstractBarSeries* BarrasComPercentual(QChart* chart, const QStringList& rotulos, const QList<Money>& valores,
                                        const QColor& cor);

// A pie with one slice per item in the palette's colours, the share of each written beside its
// slice and the legend listing the items with their amounts.
QPieSeries* Pizza(QChart* chart, const QStringList& rotulos, const QList<Money>& valores);

// The share as printed beside bars and slices: "12,5%".
QString Percentual(double fracao);

} // namespace orv::graficos
