/*
 * Provides a lookup of received entries restricted to a settlement period and the current branch.
 * The constructor places a period box at the top of the inherited layout and sets the grid
 * columns. Each time the form is shown, showEvent resets the period. Pesquisa sends the filter,
 * branch, dates and form name to the query and formats the amount column of the result.
 */
#include "finance/T06_RECEBI.Consul.h"

#include "server/DataModule.h"
#include "server/FuncTAB_HORSE.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace orv {

TFormT06_RECEBI_Consul::TFormT06_RECEBI_Consul(QWidget* parent) : TFormModal_Consultas1(parent)
{
    setObjectName(QStringLiteral("FormT06_RECEBI_Consul"));
    setWindowTitle(QStringLiteral("Consulta Contas Recebidas"));
    auto* periodo = new QGroupBox(QStringLiteral(" Informe o período de quitação "), this);
    periodo->setObjectName(QStringLiteral("GroupBox1"));
    frData1 = new DBDateEdit(periodo);
    frData1->setObjectName(QStringLiteral("frData1"));
    frData2 = new DBDateEdit(periodo);
    frData2->setObjectName(QStringLiteral("frData2"));
    auto* lp = new QHBoxLayout(periodo);
    lp->addWidget(frData1);
    lp->addWidget(new QLabel(QStringLiteral("a"), periodo));
    lp->addWidget(frData2);
    lp->addStretch(1);
    // The period box is added only when the base form's layout is a QVBoxLayout; otherwise it is
    // never placed in a layout.
    if (auto* lay = qobject_cast<QVBoxLayout*>(layout())) lay->insertWidget(0, periodo);
    Label1->setText(QStringLiteral("Informe o no. do lançamento ou as iniciais do cliente"));
    DBGrid1->setColumns({{QStringLiteral("T06_NumTitulo"), QStringLiteral("Número"), 62},
                         {QStringLiteral("T04_Cliente"), QStringLiteral("Cliente"), 435},
                         {QStringLiteral("T06_Quitacao"), QStringLiteral("Quitação"), 90, Qt::AlignCenter},
                         {QStringLiteral("T06_Recebido"), QStringLiteral("Valor"), 99}});
    resize(780, 460);
}

void TFormT06_RECEBI_Consul::showEvent(QShowEvent* e)
{
    TFormModal_Consultas1::showEvent(e);
    const QDate hoje = QDate::currentDate();
    // The period is reset on every show to the last 30 days up to today, so the dates chosen
    // earlier are not kept.
    frData1->setDate(hoje.addDays(-30));
    frData2->setDate(hoje);
    frData1->setFocus();
}

void TFormT06_RECEBI_Consul::Pesquisa()
{
    TParametros p;
    p.vTabela = MemTable1;
    p.vFlagTab = 56;
    p.vFiltro = frFiltro->text().trimmed();
    // With no data module, branch 0 is sent.
    p.vFilial = QString::number(DM ? DM->vNumFilial : 0);
    p.vData1 = frData1->date();
    p.vData2 = frData2->date();
    p.vRotina = objectName();
    ConsultaParametros(p);
    // The display format is set only when the query left the table open and the column exists.
    if (MemTable1->active())
        if (Field* f = MemTable1->findField(QStringLiteral("T06_Recebido")))
            f->setDisplayFormat(QStringLiteral("###,##0.00"));
}

} // namespace orv
