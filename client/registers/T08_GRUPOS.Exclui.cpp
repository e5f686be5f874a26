/*
 * Sets up the group listing. A DefinicaoCadastro names the columns, key field, action names,
 * report class and editor box, and gives the factories that create the insert or edit editor.
 */
#include "registers/T08_GRUPOS.Exclui.h"

#include "core/FormRegistry.h"
#include "registers/T08_GRUPOS.Altera.h"
#include "registers/T08_GRUPOS.Inclui.h"

namespace orv {

ORV_REGISTRA_FORMULARIO(TFormT08_GRUPOS_Exclui);

TFormT08_GRUPOS_Exclui::TFormT08_GRUPOS_Exclui(QWidget* parent) : TModeloCadastro(parent)
{
    DefinicaoCadastro d;
    d.nome = QStringLiteral("FormT08_GRUPOS_Exclui");
    d.caption = QStringLiteral("Grupos");
    d.prompt = QStringLiteral("Informe as iniciais do grupo de contas");
    d.colunas = {{QStringLiteral("T08_Grupo"), QStringLiteral("Grupo de Contas"), 400},
                 {QStringLiteral("T08_Desativado"), QStringLiteral("Desativado"), 100}};
    d.campoChave = QStringLiteral("T08_NumGrupo");
    // Matches the flag 8 and the key T08_NumGrupo that DefinicaoGrupos sets for the editors.
    d.flag = 8;
    d.rotina = d.caption;
    d.acaoInclui = QStringLiteral("CAD_GrupoContas_Inc");
    d.acaoAltera = QStringLiteral("CAD_GrupoContas_Alt");
    d.acaoExclui = QStringLiteral("CAD_GrupoContas_Exc");
    d.acaoImprime = QStringLiteral("REL3_RelacaoGrupoContas");
    d.dicaImprime = QStringLiteral("Imprime a relação dos grupos de contas.");
    d.classeListagem = QStringLiteral("TFormT08_GRUPOS_Relat1");
    d.caixaEditor = QSize(370, 190);
    // Each lambda creates a fresh editor under the parent widget p it is given.
    d.criaInclui = [](QWidget* p) { return new TFormT08_GRUPOS_Inclui(p); };
    d.criaAltera = [](QWidget* p) { return new TFormT08_GRUPOS_Altera(p); };
    configura(d);
}

} // namespace orv
