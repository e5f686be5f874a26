/*
 * Prints cheque copies: one 52-high block per cheque with number, date, amount, amount in words,
 * payee and entry details, without a page header or footer. A cheque-number range is added to the
 * shared account and period filters. Validacao sends both filters to the server, checking the
 * range instead of the period when the first number is positive. The detail callback fills the
 * amount in words, the account name and the payee for each cheque.
 */
#include "reports/T07_APAGAR.CpCheq.h"

#include "core/FormRegistry.h"
#include "dataset/MemTable.h"
#include "finance/FuncVAL_EXTENS.h"
#include "server/DataModule.h"
#include "server/FuncTAB_HORSE.h"
#include "widgets/DBControls.h"

#include <QApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>

namespace orv {

using namespace rel;

TFormT07_APAGAR_CpCheq::TFormT07_APAGAR_CpCheq(QWidget* parent) : TModeloCheques(parent)
{
    setObjectName(QStringLiteral("FormT07_APAGAR_CpCheq"));
    setWindowTitle(QStringLiteral("Emissão da Cópia dos Cheques"));
    GroupBox2 = new QGroupBox(QStringLiteral(" ou o intervalo de cheques "));
    GroupBox2->setObjectName(QStringLiteral("GroupBox2"));
    frCheque1 = new QSpinBox(GroupBox2);
    frCheque1->setObjectName(QStringLiteral("frCheque1"));
    frCheque2 = new QSpinBox(GroupBox2);
    frCheque2->setObjectName(QStringLiteral("frCheque2"));
    for (QSpinBox* s : {frCheque1, frCheque2})
        s->setRange(0, 999999);
    auto* l = new QHBoxLayout(GroupBox2);
    l->addWidget(frCheque1);
    l->addWidget(new QLabel(QStringLiteral("a"), GroupBox2));
    l->addWidget(frCheque2);
    l->addStretch(1);
    adicionaFiltro(GroupBox2);

    // Each copy is a self-contained block, so the page header and footer bands are hidden.
    ppReport1.cabecalhoPagina.visivel = false;
    ppReport1.rodapePagina.visivel = false;
    Banda& d = ppReport1.detalhe;
    d.altura = 52;
    const Fonte f;
    d.adiciona(Texto(QString(), 0, 1, QStringLiteral("Cópia do Cheque:"), Fonte().bold()));
    d.adiciona(Campo(QStringLiteral("MEM_Cheque"), 36, 1, 20, Fonte().bold(), QStringLiteral("###,###")));
    d.adiciona(Texto(QString(), 62, 1, QStringLiteral("Data:")));
    d.adiciona(Campo(QStringLiteral("MEM_Data"), 75, 1, 24, f, QStringLiteral("dd/mm/yyyy")));
    d.adiciona(Campo(QStringLiteral("ABS_Debito"), 140, 1, 46, Fonte().bold(),
                     QStringLiteral("###,###,##0.00"), Alinhamento::Direita));
    d.adiciona(Texto(QStringLiteral("ppNomeBanco"), 60, 6.5, QString(), f, 126, Alinhamento::Direita));
    Elemento e1 = Texto(QStringLiteral("ppExtenso1"), 0, 12.5, QString(), f, 186);
    // The words lines are clipped to the 186 width instead of spilling past it.
    e1.cortaTexto = true;
    d.adiciona(e1);
    Elemento e2 = Texto(QStringLiteral("ppExtenso2"), 0, 17, QString(), f, 186);
    e2.cortaTexto = true;
    d.adiciona(e2);
    d.adiciona(Texto(QString(), 0, 22.5, QStringLiteral("a ")));
    d.adiciona(Texto(QStringLiteral("ppPara"), 5, 22.5, QString(), Fonte().bold(), 181));
    d.adiciona(Texto(QString(), 0, 29, QStringLiteral("Documento:")));
    d.adiciona(Campo(QStringLiteral("MEM_Documento"), 24, 29, 40));
    d.adiciona(Texto(QString(), 100, 29, QStringLiteral("Parcela .:")));
    d.adiciona(Campo(QStringLiteral("MEM_Parcela"), 124, 29, 30));
    d.adiciona(Texto(QString(), 0, 34, QStringLiteral("Histórico:")));
    d.adiciona(Campo(QStringLiteral("MEM_Historico1"), 24, 34, 160));
    d.adiciona(Campo(QStringLiteral("MEM_Historico2"), 24, 38.5, 160));
    d.adiciona(Texto(QString(), 0, 43.5, QStringLiteral("Plano Contas:")));
    d.adiciona(Campo(QStringLiteral("MEM_Plano"), 30, 43.5, 150));
    // A thick rule at 50 inside the 52-high band separates consecutive copies.
    d.adiciona(Linha(0, 50, 186, 2));
    d.antesDeImprimir = [this](Banda& b, const Contexto& c) { ppReport1DetailBand1BeforePrint(b, c); };
}

bool TFormT07_APAGAR_CpCheq::Validacao()
{
    // Both the period and the range go in the body, whichever of them was validated.
    const QString corpo =
        QStringLiteral(
            "{\"BANCO\":\"%1\", \"DATA1\":\"%2\", \"DATA2\":\"%3\", \"CHEQUE1\":\"%4\", \"CHEQUE2\":\"%5\"}")
            .arg(textoBanco(), frData1->date().toString(QStringLiteral("dd/MM/yyyy")),
                 frData2->date().toString(QStringLiteral("dd/MM/yyyy")), QString::number(frCheque1->value()),
                 QString::number(frCheque2->value()));
    if (nomeBanco().isEmpty()) {
        mostraErro(QStringLiteral("É necessário informar a conta bancária desejada."));
        return false;
    }
    // With a range, the last number must not be below the first: 120 to 118 is rejected, and 120
    // to 120 prints one cheque. The period is not checked in this case.
    if (frCheque1->value() > 0) {
        if (frCheque2->value() < frCheque1->value()) {
            DM->MyMessage(
                QStringLiteral("O número do cheque final precisa ser igual ou posterior ao inicial."),
                QStringLiteral("OK"), this, TipoMensagem::Erro);
            frCheque2->setFocus();
            return false;
        }
    } else if (!DM->ValidaPeriodo1(this, QStringLiteral("frData1"), QStringLiteral("frData2"))) {
        return false;
    }
    return CarregaRelatorio(
        [&] { ConsultaRelatorio(*RelMemTable, corpo, QStringLiteral("FormT07_APAGAR_CpCheq")); },
        QStringLiteral("Não existem cheques emitidos com os filtros solicitados."),
        QStringLiteral("MEM_Cheque:N"));
}

void TFormT07_APAGAR_CpCheq::ppReport1DetailBand1BeforePrint(Banda& b, const Contexto& c)
{
    QStringList linhas;
    // Only the first line of the amount in words is printed, in proper case; the second line is
    // always filled with 90 asterisks.
    ValorExtenso(linhas, QString(), c.dinheiro(QStringLiteral("ABS_Debito")), QString(), 1, 86, u'*');
    b.elemento(QStringLiteral("ppExtenso1")).texto = NomeProprio(linhas[0]);
    b.elemento(QStringLiteral("ppExtenso2")).texto = QString(90, u'*');
    b.elemento(QStringLiteral("ppNomeBanco")).texto = nomeBanco();
    const QString nome = c.texto(QStringLiteral("MEM_Nome"));
    // A payee of exactly "Transf. p/" is a transfer and gets the bank appended, as "Transf. p/ "
    // plus MEM_Banco; any other name prints as it is.
    b.elemento(QStringLiteral("ppPara")).texto =
        nome == QStringLiteral("Transf. p/")
            ? QStringLiteral("Transf. p/ ") + c.texto(QStringLiteral("MEM_Banco"))
            : nome;
}

// Registers the form so it can be created by name.
ORV_REGISTRA_FORMULARIO(TFormT07_APAGAR_CpCheq);

} // namespace orv
