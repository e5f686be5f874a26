#pragma once
// The "Dashboard" page of the menu frame: for the chosen branch, what is to be received and paid
// today and in the next seven days, a chart of the last three months (received / paid) and one
// of the next three (to receive / to pay), beside a calendar. MontaDashboard builds it on the
// page it is given (installed as the menu frame's dashboard builder) and rebuilds it completely
// at each call.
#include "Money.h"

#include <QDate>
#include <QWidget>

class QCalendarWidget;
class QLabel;
class QToolButton;

class QChartView;

namespace orv {

class TDashboard : public QWidget
{
    Q_OBJECT
public:
    explicit TDashboard(QWidget* parent = nullptr);

    QLabel* frValor1; // to receive today
    QLabel* frvalor2; // to pay today
    QLabel* frValor3; // to receive in the next 7 days
    QLabel* frValor4; // to pay in the next 7 days
    QChartView* Chart1;
    QChartView* Chart2;
    QCalendarWidget* CalendarView1;
    QToolButton* BotaoRefreshDashboard;

    void MontaDashboard();
    // The two charts' three months ending (Chart1) or starting (Chart2) with 'hoje''s month.
    static QList<QDate> MesesPassados(const QDate& hoje);
    static QList<QDate> MesesFuturos(const QDate& hoje);
    static QString AbreviaMes(int mes);       // 1 "Jan" ... 12 "Dez"; other numbers ""
    static QString FormataTotal(Money valor); // "R$ 1.234.567,80"

private:
    // Fills one chart from the report "FormGRF_DESPES_Receit"; false when there were no rows.
    bool PreencheGrafico(QChartView* grafico, const QList<QDate>& meses, const QString& filtro,
                         const QString& serieReceita, const QString& serieDespesa);
};

// The builder the menu frame calls after each branch choice and on refresh ('pagina' = TabSheet2).
void MontaDashboard(QWidget* pagina);

} // namespace orv
