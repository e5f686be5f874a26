/*
 * Defines the supplier chooser. An anonymous-namespace Definicao gives the base its widget names,
 * key and list fields, the DM table it copies and its refresh query. AtivaFiltro rebuilds the
 * frame's copy of that table under a filter picked by operation.
 */
#include "registers/Frame.LookupFornec.h"

#include "server/DataModule.h"

#include <QToolButton>

namespace orv {

namespace {
TFrame_LookupBase::Definicao definicaoFornec()
{
    TFrame_LookupBase::Definicao d;
    d.nomeFrame = QStringLiteral("Frame_LookupFornec");
    d.titulo = QStringLiteral("Fornecedor");
    d.nomeCombo = QStringLiteral("frLookupFornec");
    d.nomeTabela = QStringLiteral("MemFornec");
    d.nomeBotaoRefresh = QStringLiteral("BotaoRefreshFornec");
    d.hintRefresh = QStringLiteral("Reler lista de fornecedores");
    d.campoChave = QStringLiteral("T05_NumFornec");
    d.camposLista = QStringLiteral("T05_Fornecedor");
    d.linhas = 10;
    d.tabelaDM = &TDM::MemFornec_Look;
    d.flag = 55;
    d.incluiDesativados = true;
    d.rotina = QStringLiteral("FrameLookupFornec");
    return d;
}
} // namespace

// The base is built first, so combo() and tabela() already return the widgets it created, and both
// aliases point at them.
TFrame_LookupFornec::TFrame_LookupFornec(QWidget* parent)
    : TFrame_LookupBase(definicaoFornec(), parent), frLookupFornec(combo()), MemFornec(tabela())
{
}

void TFrame_LookupFornec::BotaoRefreshFornecClick() { botaoRefresh()->click(); }

void TFrame_LookupFornec::AtivaFiltro(const QString& pNumFilial, const QString& pOperacao)
{
    // An operation other than "Inclui", "Altera" or "Relat" keeps the previous filter text. For
    // example, "Relat" gives "(not T05_Desativado)" whatever the branch.
    QString texto = MemFornec->filter();
    if (pOperacao == QLatin1String("Inclui"))
        texto = QStringLiteral("(T05_NumFilial = %1 or T05_NumFilial = 0) and (not T05_Desativado)").arg(pNumFilial);
    else if (pOperacao == QLatin1String("Altera"))
        texto = QStringLiteral("(T05_NumFilial = %1 or T05_NumFilial = 0)").arg(pNumFilial);
    else if (pOperacao == QLatin1String("Relat"))
        texto = QStringLiteral("(not T05_Desativado)");
    // Close, then copy again. The table stays closed when DM is absent or its table is inactive.
    MemFornec->close();
    copiaTabelaDM();
    // Passing true turns filtering on even when the kept text is empty.
    aplicaFiltro(texto, true);
    // The table may be closed after the copy, so it is moved to its first record only when active.
    if (MemFornec->active()) MemFornec->first();
}

} // namespace orv
