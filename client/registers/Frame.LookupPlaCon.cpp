/*
 * Defines the chart-of-accounts chooser. Its list shows two fields, the plan and its group.
 * AtivaFiltro adds the account type to the branch and active tests used by the other choosers.
 */
#include "registers/Frame.LookupPlaCon.h"

#include "server/DataModule.h"

#include <QToolButton>

namespace orv {

namespace {
TFrame_LookupBase::Definicao definicaoPlaCon()
{
    TFrame_LookupBase::Definicao d;
    d.nomeFrame = QStringLiteral("Frame_LookupPlaCon");
    d.titulo = QStringLiteral("Plano de Contas");
    d.nomeCombo = QStringLiteral("frLookupPlano");
    d.nomeTabela = QStringLiteral("MemPlano");
    d.nomeBotaoRefresh = QStringLiteral("BotaoRefreshPlano");
    d.hintRefresh = QStringLiteral("Reler lista do plano de contas");
    d.campoChave = QStringLiteral("T09_NumPlano");
    // The two list fields are separated by ";", as the Definicao expects.
    d.camposLista = QStringLiteral("T09_PLANO;T08_GRUPO");
    d.linhas = 10;
    d.tabelaDM = &TDM::MemPlano_Look;
    d.flag = 9;
    d.incluiDesativados = true;
    d.rotina = QStringLiteral("FrameLookupPlaCon");
    return d;
}
} // namespace

TFrame_LookupPlaCon::TFrame_LookupPlaCon(QWidget* parent)
    : TFrame_LookupBase(definicaoPlaCon(), parent), frLookupPlano(combo()), MemPlano(tabela())
{
}

void TFrame_LookupPlaCon::BotaoRefreshPlanoClick() { botaoRefresh()->click(); }

void TFrame_LookupPlaCon::AtivaFiltro(const QString& pNumFilial, const QString& pOperacao, const QString& pTipo)
{
    // An operation other than "Inclui", "Altera" or "Relat" keeps the previous filter text. For
    // example, branch "3" and type "1" with "Altera" give "(T09_NumFilial = 3 or T09_NumFilial =
    // 0) and (T09_Tipo = 1)".
    QString texto = MemPlano->filter();
    if (pOperacao == QLatin1String("Inclui"))
        texto = QStringLiteral("(T09_NumFilial = %1 or T09_NumFilial = 0) and (not T09_Desativado) and (T09_Tipo = %2)")
                    .arg(pNumFilial, pTipo);
    else if (pOperacao == QLatin1String("Altera"))
        texto = QStringLiteral("(T09_NumFilial = %1 or T09_NumFilial = 0) and (T09_Tipo = %2)").arg(pNumFilial, pTipo);
    else if (pOperacao == QLatin1String("Relat"))
        texto = QStringLiteral("(not T09_Desativado) and (T09_Tipo = %1)").arg(pTipo);
    // Close, then copy and filter. The table stays closed without a DM table, and it is not moved
    // to its first record.
    MemPlano->close();
    copiaTabelaDM();
    aplicaFiltro(texto, true);
}

} // namespace orv
