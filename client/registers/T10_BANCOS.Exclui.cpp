/*
 * Sets up the bank-account listing: columns for account, branch and deactivated flag, the key
 * T10_NumBanco, and flag 10 as in DefinicaoBancos. It also sets the action and report names, a 370
 * by 200 editor box and both editor factories.
 */
#include "registers/T10_BANCOS.Exclui.h"

#include "core/FormRegistry.h"
#include "registers/T10_BANCOS.Altera.h"
#include "registers/T10_BANCOS.Inclui.h"

namespace orv {

ORV_REGISTRA_FORMULARIO(TFormT10_BANCOS_Exclui);

TFormT10_BANCOS_Exclui::TFormT10_BANCOS_Exclui(QWidget* parent) : TModeloCadastro(parent)
{
    DefinicaoCadastro d;
    d.nome = QStringLiteral("FormT10_BANCOS_Exclui");
    d.caption = QStringLiteral("Bancos");
    d.prompt = QStringLiteral("Informe as iniciais da conta bancária");
    d.colunas = {{QStringLiteral("T10_Banco"), QStringLiteral("Contas Bancárias"), 250},
                 {QStringLiteral("T00_FILIAL"), QStringLiteral("Filial/Empresa"), 250},
                 {QStringLiteral("T10_Desativado"), QStringLiteral("Desativado"), 100}};
    d.campoChave = QStringLiteral("T10_NumBanco");
    d.flag = 10;
    // Unlike the group and plan listings, the routine here is the form name, not the caption.
    d.rotina = QStringLiteral("FormT10_BANCOS_Exclui");
    d.acaoInclui = QStringLiteral("CAD_Bancos_Inc");
    d.acaoAltera = QStringLiteral("CAD_Bancos_Alt");
    d.acaoExclui = QStringLiteral("CAD_Bancos_Exc");
    d.acaoImprime = QStringLiteral("REL3_RelacaoBancos");
    d.dicaImprime = QStringLiteral("Imprime a relação das contas bancárias.");
    d.classeListagem = QStringLiteral("TFormT10_BANCOS_Relat1");
    d.caixaEditor = QSize(370, 200);
    // Each factory builds a new editor under the parent widget it is given.
    d.criaInclui = [](QWidget* p) { return new TFormT10_BANCOS_Inclui(p); };
    d.criaAltera = [](QWidget* p) { return new TFormT10_BANCOS_Altera(p); };
    configura(d);
}

} // namespace orv
