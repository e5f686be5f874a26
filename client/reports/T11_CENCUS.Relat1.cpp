// Listing of the active cost centres grouped by branch.
#include "reports/T11_CENCUS.Relat1.h"

#include "core/FormRegistry.h"

namespace orv {

using namespace rel;

namespace {

DefinicaoListagem declaracao()
{
    DefinicaoListagem d;
    d.nome = QStringLiteral("FormT11_CENCUS_Relat1");
    d.caption = QStringLiteral("Relação dos Centros de Custo");
    d.titulo = QStringLiteral("Relação dos Centros de Custo");
    d.rotuloSemFiltro = QStringLiteral("Listagem dos centros de custo");
    d.flag = 11;
    d.rotinaCaption = true;
    d.mensagemVazia = QStringLiteral("Não existem registros cadastrados ou ativos.");
    d.layout = [](Relatorio& r) {
        r.legendas = {{QStringLiteral("T00_Filial"), QStringLiteral("Filial")},
                      {QStringLiteral("T11_CentroCusto"), QStringLiteral("Centro de Custo")}};
        Grupo filial;
        filial.campoQuebra = QStringLiteral("T00_Filial");
        // Rows are broken by branch, each branch kept together under an 8-high bold underlined
        // header.
        filial.manterJunto = true;
        filial.cabecalho.altura = 8;
        filial.cabecalho.adiciona(
            Campo(QStringLiteral("T00_FILIAL"), 0, 2.0, 150, Fonte().bold().underline()));
        r.grupos = {filial};
        r.detalhe.altura = 5;
        // Cost centres are indented to 20.1 under the branch header, which starts at 0.
        r.detalhe.adiciona(Campo(QStringLiteral("T11_CentroCusto"), 20.1, 0.5, 150));
    };
    return d;
}

} // namespace

TFormT11_CENCUS_Relat1::TFormT11_CENCUS_Relat1(QWidget* parent) : TModeloListagem(declaracao(), parent) {}

ORV_REGISTRA_FORMULARIO(TFormT11_CENCUS_Relat1);

} // namespace orv
