/*
 * Defines the account-group chooser. Its Definicao gives the base the group table and refresh
 * query. AtivaFiltro ignores the branch, because groups are filtered only on their deactivated
 * flag.
 */
#include "registers/Frame.LookupGrupos.h"

#include "server/DataModule.h"

#include <QToolButton>

namespace orv {

namespace {
TFrame_LookupBase::Definicao definicaoGrupos()
{
    TFrame_LookupBase::Definicao d;
    d.nomeFrame = QStringLiteral("Frame_LookupGrupos");
    d.titulo = QStringLiteral("Pertencente ao Grupo");
    d.nomeCombo = QStringLiteral("frLookupGrupo");
    d.nomeTabela = QStringLiteral("MemGrupo");
    d.nomeBotaoRefresh = QStringLiteral("BotaoRefreshGrupo");
    d.hintRefresh = QStringLiteral("Reler lista de grupos.");
    d.campoChave = QStringLiteral("T08_NumGrupo");
    d.camposLista = QStringLiteral("T08_Grupo");
    d.linhas = 10;
    d.tabelaDM = &TDM::MemGrupo_Look;
    d.flag = 8;
    d.incluiDesativados = true;
    d.rotina = QStringLiteral("FrameLookupGrupos");
    return d;
}
} // namespace

TFrame_LookupGrupos::TFrame_LookupGrupos(QWidget* parent)
    : TFrame_LookupBase(definicaoGrupos(), parent), frLookupGrupo(combo()), MemGrupo(tabela())
{
}

void TFrame_LookupGrupos::BotaoRefreshGrupoClick() { botaoRefresh()->click(); }

void TFrame_LookupGrupos::AtivaFiltro(const QString& /*pNumFilial*/, const QString& pOperacao)
{
    // "Altera" gives an empty text. Filtering is still switched on because true is passed, but an
    // empty text keeps every group visible. Every other operation shows only active groups.
    const QString texto =
        pOperacao == QLatin1String("Altera") ? QString() : QStringLiteral("(not T08_Desativado)");
    MemGrupo->close();
    copiaTabelaDM();
    // Unlike the other choosers, the table is not moved to its first record after filtering.
    aplicaFiltro(texto, true);
}

} // namespace orv
