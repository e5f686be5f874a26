/*
 * Sets up the cost-centre listing: columns for centre, branch and deactivated flag, the key
 * T11_NumCC, and flag 11 as in DefinicaoCentroCusto. It also sets the action and report names, a
 * 370 by 190 editor box and factories for both editors.
 */
#include "registers/T11_CENCUS.Exclui.h"

#include "core/FormRegistry.h"
#include "registers/T11_CENCUS.Altera.h"
#include "registers/T11_CENCUS.Inclui.h"

namespace orv {

ORV_REGISTRA_FORMULARIO(TFormT11_CENCUS_Exclui);

TFormT11_CENCUS_Exclui::TFormT11_CENCUS_Exclui(QWidget* parent) : TModeloCadastro(parent)
{
    DefinicaoCadastro d;
    d.nome = QStringLiteral("FormT11_CENCUS_Exclui");
    d.caption = QStringLiteral("Centro de Custo");
    d.prompt = QStringLiteral("Informe as iniciais do centro de custo");
    d.colunas = {{QStringLiteral("T11_CentroCusto"), QStringLiteral("Centro de Custo"), 250},
                 {QStringLiteral("T00_Filial"), QStringLiteral("Filial/Empresa"), 250},
                 {QStringLiteral("T11_Desativado"), QStringLiteral("Desativado"), 100}};
    d.campoChave = QStringLiteral("T11_NumCC");
    d.flag = 11;
    // The routine is the form name here, as in the bank listing.
    d.rotina = QStringLiteral("FormT11_CENCUS_Exclui");
    d.acaoInclui = QStringLiteral("CAD_CentroCusto_Inc");
    d.acaoAltera = QStringLiteral("CAD_CentroCusto_Alt");
    d.acaoExclui = QStringLiteral("CAD_CentroCusto_Exc");
    d.acaoImprime = QStringLiteral("REL3_RelacaoCentroCusto");
    d.dicaImprime = QStringLiteral("Imprime a relação dos centros de custo.");
    d.classeListagem = QStringLiteral("TFormT11_CENCUS_Relat1");
    d.caixaEditor = QSize(370, 190);
    // Each factory builds a new editor under the parent widget it is given.
    d.criaInclui = [](QWidget* p) { return new TFormT11_CENCUS_Inclui(p); };
    d.criaAltera = [](QWidget* p) { return new TFormT11_CENCUS_Altera(p); };
    configura(d);
}

} // namespace orv
