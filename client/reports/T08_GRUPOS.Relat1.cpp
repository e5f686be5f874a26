// Listing of the active account groups.
#include "reports/T08_GRUPOS.Relat1.h"

#include "core/FormRegistry.h"

namespace orv {

using namespace rel;

namespace {

DefinicaoListagem declaracao()
{
    DefinicaoListagem d;
    d.nome = QStringLiteral("FormT08_GRUPOS_Relat1");
    d.caption = QStringLiteral("Relação dos Grupos de Contas");
    d.titulo = QStringLiteral("Relação dos Grupos de Contas");
    d.rotuloSemFiltro = QStringLiteral("Listagem dos Grupos de Contas");
    d.flag = 8;
    d.rotinaCaption = true;
    d.mensagemVazia = QStringLiteral("Não existem registros cadastrados ou ativos.");
    // One centred heading, 84 wide, over a 40-dash rule, both starting at 48.5 so they sit over
    // the single detail field.
    d.cabecalhos = {{QStringLiteral("Grupos de Contas"), 48.5, 84, Alinhamento::Centro}};
    d.tracos = {{QString(40, u'-'), 48.5}};
    // The layout callback adds the legend for T08_Grupo and a 5-high detail line with the group
    // name under the heading.
    d.layout = [](Relatorio& r) {
        r.legendas = {{QStringLiteral("T08_Grupo"), QStringLiteral("Grupo de Contas")}};
        r.detalhe.altura = 5;
        r.detalhe.adiciona(Campo(QStringLiteral("T08_Grupo"), 48.4, 0.5, 100));
    };
    return d;
}

} // namespace

TFormT08_GRUPOS_Relat1::TFormT08_GRUPOS_Relat1(QWidget* parent) : TModeloListagem(declaracao(), parent) {}

ORV_REGISTRA_FORMULARIO(TFormT08_GRUPOS_Relat1);

} // namespace orv
