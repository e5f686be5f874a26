/*
 * Defines the bank-account/cash chooser. An anonymous-namespace Definicao gives the base its
 * widget names, key and list fields, the DM table it copies and its refresh query. AtivaFiltro
 * then rebuilds the frame's copy of that table under a filter picked by operation. The public
 * fields are aliases of the base's combo and table.
 */
#include "registers/Frame.LookupBancos.h"

#include "server/DataModule.h"

#include <QToolButton>

namespace orv {

namespace {
TFrame_LookupBase::Definicao definicaoBancos()
{
    TFrame_LookupBase::Definicao d;
    d.nomeFrame = QStringLiteral("Frame_LookupBancos");
    d.titulo = QStringLiteral("Conta Bancária/Caixa");
    d.nomeCombo = QStringLiteral("frLookupBanco");
    d.nomeTabela = QStringLiteral("MemBanco");
    d.nomeBotaoRefresh = QStringLiteral("BotaoRefreshBancos");
    d.hintRefresh = QStringLiteral("Reler lista de bancos");
    d.campoChave = QStringLiteral("T10_NUMBANCO");
    d.camposLista = QStringLiteral("T10_BANCO");
    d.linhas = 6;
    d.tabelaDM = &TDM::MemBanco_Look;
    d.flag = 10;
    d.incluiDesativados = true;
    d.rotina = QStringLiteral("FrameLookupBancos");
    return d;
}
} // namespace

// The base is built first, so combo() and tabela() already return the widgets it created, and both
// aliases point at them.
TFrame_LookupBancos::TFrame_LookupBancos(QWidget* parent)
    : TFrame_LookupBase(definicaoBancos(), parent), frLookupBanco(combo()), MemBanco(tabela())
{
}

void TFrame_LookupBancos::BotaoRefreshBancosClick() { botaoRefresh()->click(); }

void TFrame_LookupBancos::AtivaFiltro(const QString& pNumFilial, const QString& pOperacao)
{
    // The previous filter text is the starting value, so an operation other than the three named
    // keeps it unchanged. For example, "Inclui" with branch "3" gives "(T10_NumFilial = 3 or
    // T10_NumFilial = 0) and (not T10_Desativado)".
    QString texto = MemBanco->filter();
    if (pOperacao == QLatin1String("Inclui"))
        texto = QStringLiteral("(T10_NumFilial = %1 or T10_NumFilial = 0) and (not T10_Desativado)").arg(pNumFilial);
    else if (pOperacao == QLatin1String("Altera"))
        texto = QStringLiteral("(T10_NumFilial = %1 or T10_NumFilial = 0)").arg(pNumFilial);
    else if (pOperacao == QLatin1String("Relat"))
        texto = QStringLiteral("(not T10_Desativado)");
    // Closing first makes the copy start fresh. If DM or its table is missing, copiaTabelaDM
    // returns early and the table stays closed. If the DM table is inactive, the copy is closed
    // too.
    MemBanco->close();
    copiaTabelaDM();
    // Here ligaQuandoVazio is false. An empty text, possible only when an unknown operation keeps
    // an empty previous filter, leaves filtering off.
    aplicaFiltro(texto, false);
    // The table may be closed after the copy, so it is moved to its first record only when active.
    if (MemBanco->active()) MemBanco->first();
}

} // namespace orv
