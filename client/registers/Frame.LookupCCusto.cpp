/*
 * Defines the cost-centre chooser. An anonymous-namespace Definicao gives the base its widget
 * names, key and list fields, the DM table it copies and its refresh query. AtivaFiltro rebuilds
 * the frame's copy of that table under a filter picked by operation.
 */
#include "registers/Frame.LookupCCusto.h"

#include "server/DataModule.h"

#include <QToolButton>

namespace orv {

namespace {
TFrame_LookupBase::Definicao definicaoCCusto()
{
    TFrame_LookupBase::Definicao d;
    d.nomeFrame = QStringLiteral("Frame_LookupCCusto");
    d.titulo = QStringLiteral("Centro de Custo");
    d.nomeCombo = QStringLiteral("frLookupCCusto");
    d.nomeTabela = QStringLiteral("MemCCusto");
    d.nomeBotaoRefresh = QStringLiteral("BotaoRefreshCCusto");
    d.hintRefresh = QStringLiteral("Reler lista de centros de custo");
    d.campoChave = QStringLiteral("T11_NUMCC");
    d.camposLista = QStringLiteral("T11_CENTROCUSTO");
    d.linhas = 10;
    d.tabelaDM = &TDM::MemCCusto_Look;
    d.flag = 11;
    d.incluiDesativados = true;
    d.rotina = QStringLiteral("FrameLookupCCusto");
    return d;
}
} // namespace

// The base is built first, so combo() and tabela() already return the widgets it created, and both
// aliases point at them.
TFrame_LookupCCusto::TFrame_LookupCCusto(QWidget* parent)
    : TFrame_LookupBase(definicaoCCusto(), parent), frLookupCCusto(combo()), MemCCusto(tabela())
{
}

void TFrame_LookupCCusto::BotaoRefreshCCustoClick() { botaoRefresh()->click(); }

void TFrame_LookupCCusto::AtivaFiltro(const QString& pNumFilial, const QString& pOperacao)
{
    // An operation other than "Inclui", "Altera" or "Relat" keeps the previous filter text. For
    // example, "Altera" with branch "2" gives "(T11_NumFilial = 2 or T11_NumFilial = 0)".
    QString texto = MemCCusto->filter();
    if (pOperacao == QLatin1String("Inclui"))
        texto = QStringLiteral("(T11_NumFilial = %1 or T11_NumFilial = 0) and (not T11_Desativado)").arg(pNumFilial);
    else if (pOperacao == QLatin1String("Altera"))
        texto = QStringLiteral("(T11_NumFilial = %1 or T11_NumFilial = 0)").arg(pNumFilial);
    else if (pOperacao == QLatin1String("Relat"))
        texto = QStringLiteral("(not T11_Desativado)");
    // Close, then copy again. The table stays closed when DM is absent or its table is inactive.
    MemCCusto->close();
    copiaTabelaDM();
    // Passing true turns filtering on even when the kept text is empty.
    aplicaFiltro(texto, true);
    // The table may be closed after the copy, so it is moved to its first record only when active.
    if (MemCCusto->active()) MemCCusto->first();
}

} // namespace orv
