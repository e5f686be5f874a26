/*
 * Defines the client chooser. An anonymous-namespace Definicao gives the base its widget names,
 * key and list fields, the DM table it copies and its refresh query. AtivaFiltro rebuilds the
 * frame's copy of that table under a filter picked by operation.
 */
#include "registers/Frame.LookupClient.h"

#include "server/DataModule.h"

#include <QToolButton>

namespace orv {

namespace {
TFrame_LookupBase::Definicao definicaoClient()
{
    TFrame_LookupBase::Definicao d;
    d.nomeFrame = QStringLiteral("Frame_LookupClient");
    d.titulo = QStringLiteral("Cliente");
    d.nomeCombo = QStringLiteral("frLookupCliente");
    d.nomeTabela = QStringLiteral("MemCliente");
    d.nomeBotaoRefresh = QStringLiteral("BotaoRefreshCliente");
    d.hintRefresh = QStringLiteral("Reler lista de clientes");
    d.campoChave = QStringLiteral("T04_NumCliente");
    d.camposLista = QStringLiteral("T04_Cliente");
    d.linhas = 10;
    d.tabelaDM = &TDM::MemCliente_Look;
    d.flag = 54;
    d.incluiDesativados = true;
    d.rotina = QStringLiteral("FrameLookupCliente");
    return d;
}
} // namespace

// The base is built first, so combo() and tabela() already return the widgets it created, and both
// aliases point at them.
TFrame_LookupClient::TFrame_LookupClient(QWidget* parent)
    : TFrame_LookupBase(definicaoClient(), parent), frLookupCliente(combo()), MemCliente(tabela())
{
}

void TFrame_LookupClient::BotaoRefreshClienteClick() { botaoRefresh()->click(); }

void TFrame_LookupClient::AtivaFiltro(const QString& pNumFilial, const QString& pOperacao)
{
    // An operation other than "Inclui", "Altera" or "Relat" keeps the previous filter text. For
    // example, "Inclui" with branch "5" keeps clients of branch 5 or branch 0 that are not
    // deactivated.
    QString texto = MemCliente->filter();
    if (pOperacao == QLatin1String("Inclui"))
        texto = QStringLiteral("(T04_NumFilial = %1 or T04_NumFilial = 0) and (not T04_Desativado)").arg(pNumFilial);
    else if (pOperacao == QLatin1String("Altera"))
        texto = QStringLiteral("(T04_NumFilial = %1 or T04_NumFilial = 0)").arg(pNumFilial);
    else if (pOperacao == QLatin1String("Relat"))
        texto = QStringLiteral("(not T04_Desativado)");
    // Close, then copy again. The table stays closed when DM is absent or its table is inactive.
    MemCliente->close();
    copiaTabelaDM();
    // Passing true turns filtering on even when the kept text is empty.
    aplicaFiltro(texto, true);
    // The table may be closed after the copy, so it is moved to its first record only when active.
    if (MemCliente->active()) MemCliente->first();
}

} // namespace orv
