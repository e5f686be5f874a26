/*
 * Sets up the account-plan listing: columns for group, plan and deactivated flag, and the key
 * T09_NumPlano. It also sets the action and report names, a 507 by 380 editor box and the
 * factories for the insert and edit editors.
 */
#include "registers/T09_PLACON.Exclui.h"

#include "core/FormRegistry.h"
#include "registers/T09_PLACON.Altera.h"
#include "registers/T09_PLACON.Inclui.h"

namespace orv {

ORV_REGISTRA_FORMULARIO(TFormT09_PLACON_Exclui);

TFormT09_PLACON_Exclui::TFormT09_PLACON_Exclui(QWidget* parent) : TModeloCadastro(parent)
{
    DefinicaoCadastro d;
    d.nome = QStringLiteral("FormT09_PLACON_Exclui");
    d.caption = QStringLiteral("Plano de Contas");
    d.prompt = QStringLiteral("Informe as iniciais do plano de contas");
    // T08_Grupo is the text that the edit form's PreparaGravacao copies from the group lookup
    // before saving.
    d.colunas = {{QStringLiteral("T08_Grupo"), QStringLiteral("Grupo"), 250},
                 {QStringLiteral("T09_Plano"), QStringLiteral("Plano de Contas"), 250},
                 {QStringLiteral("T09_Desativado"), QStringLiteral("Desativado"), 90}};
    d.campoChave = QStringLiteral("T09_NumPlano");
    // Matches the flag 9 set in DefinicaoPlanoContas.
    d.flag = 9;
    d.rotina = d.caption;
    d.acaoInclui = QStringLiteral("CAD_PlanoContas_Inc");
    d.acaoAltera = QStringLiteral("CAD_PlanoContas_Alt");
    d.acaoExclui = QStringLiteral("CAD_PlanoContas_Exc");
    d.acaoImprime = QStringLiteral("REL3_RelacaoPlanoContas");
    d.dicaImprime = QStringLiteral("Imprime a relação do plano de contas.");
    d.classeListagem = QStringLiteral("TFormT09_PLACON_Relat1");
    d.caixaEditor = QSize(507, 380);
    d.criaInclui = [](QWidget* p) { return new TFormT09_PLACON_Inclui(p); };
    d.criaAltera = [](QWidget* p) { return new TFormT09_PLACON_Altera(p); };
    configura(d);
}

} // namespace orv
