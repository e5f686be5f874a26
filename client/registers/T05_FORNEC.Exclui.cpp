/*
 * Registers and builds the supplier browse form. It sets columns for name, phone and e-mail, key
 * T05_NumFornec and flag 5, with insert, edit, delete and print actions. It also sets factories
 * for the supplier insert and edit dialogs, and hands everything to the base through configura.
 */
#include "registers/T05_FORNEC.Exclui.h"

#include "core/FormRegistry.h"
#include "registers/T05_FORNEC.Altera.h"
#include "registers/T05_FORNEC.Inclui.h"

namespace orv {

ORV_REGISTRA_FORMULARIO(TFormT05_FORNEC_Exclui);

TFormT05_FORNEC_Exclui::TFormT05_FORNEC_Exclui(QWidget* parent) : TModeloCadastro(parent)
{
    DefinicaoCadastro d;
    d.nome = QStringLiteral("FormT05_FORNEC_Exclui");
    d.caption = QStringLiteral("Fornecedores");
    d.prompt = QStringLiteral("Informe as iniciais do fornecedor");
    d.colunas = {{QStringLiteral("T05_Fornecedor"), QStringLiteral("Nome do Fornecedor"), 374},
                 {QStringLiteral("T05_Telefone1"), QStringLiteral("Telefone"), 113},
                 {QStringLiteral("T05_Email"), QStringLiteral("Email"), 180}};
    d.campoChave = QStringLiteral("T05_NumFornec");
    d.flag = 5;
    // The routine here is "Fornecedores", whereas the other browse forms use their own form name.
    d.rotina = QStringLiteral("Fornecedores");
    // The filter is set as required, as in the client form.
    d.filtroObrigatorio = true;
    d.acaoInclui = QStringLiteral("CAD_Fornec_Inc");
    d.acaoAltera = QStringLiteral("CAD_Fornec_Alt");
    d.acaoExclui = QStringLiteral("CAD_Fornec_Exc");
    d.acaoImprime = QStringLiteral("REL3_RelacaoFornec");
    d.dicaImprime = QStringLiteral("Imprime a relação dos fornecedores");
    d.classeListagem = QStringLiteral("TFormT05_FORNEC_Relat1");
    d.caixaEditor = QSize(613, 520);
    d.criaInclui = [](QWidget* p) { return new TFormT05_FORNEC_Inclui(p); };
    d.criaAltera = [](QWidget* p) { return new TFormT05_FORNEC_Altera(p); };
    configura(d);
}

} // namespace orv
