/*
 * Creates the "from … to …" date pair of a financial browse form and puts it into the form's
 * filter bar. The boxes are returned so the form can read the period.
 */
#include "finance/Financeiro.Periodo.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>

namespace orv {

PeriodoFiltro ColocaPeriodo(TModeloCadastro& form, const QString& titulo)
{
    PeriodoFiltro p;
    p.GroupBox2 = new QGroupBox(titulo, form.Panel2);
    p.GroupBox2->setObjectName(QStringLiteral("GroupBox2"));
    p.frData1 = new DBDateEdit(p.GroupBox2);
    p.frData1->setObjectName(QStringLiteral("frData1"));
    p.frData2 = new DBDateEdit(p.GroupBox2);
    p.frData2->setObjectName(QStringLiteral("frData2"));
    auto* a = new QLabel(QStringLiteral("a"), p.GroupBox2);
    auto* lay = new QHBoxLayout(p.GroupBox2);
    lay->setContentsMargins(6, 2, 6, 4);
    lay->addWidget(p.frData1);
    lay->addWidget(a);
    lay->addWidget(p.frData2);
    // Placed at index 1 of the bar only when Panel2's layout is a QHBoxLayout; otherwise the group
    // box is created but not laid out.
    if (auto* barra = qobject_cast<QHBoxLayout*>(form.Panel2->layout())) barra->insertWidget(1, p.GroupBox2);
    // Tab order: the period, then the filter, then the search button.
    QWidget::setTabOrder(p.frData1, p.frData2);
    QWidget::setTabOrder(p.frData2, form.frFiltro);
    return p;
}

} // namespace orv
