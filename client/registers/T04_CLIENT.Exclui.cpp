/*
 * Registers and builds the client browse form. It sets columns for name, phone and e-mail, key
 * T04_NumCliente and flag 4, with insert, edit, delete and print actions. It also sets factories
 * for the client insert and edit dialogs, and hands everything to the base through configura.
 */
#include "registers/T04_CLIENT.Exclui.h"

#include "core/FormRegistry.h"
#include "registers/T04_CLIENT.Altera.h"
#include "registers/T04_CLIENT.Inclui.h"

namespace orv {

ORV_REGISTRA_FORMULARIO(TFormT04_CLIENT_Exclui);

TFormT04_CLIENT_Exclui::TFormT04_CLIENT_Exclui(QWidget* parent) : TModeloCadastro(parent)
{
    DefinicaoCadastro d;
    d.nome = QStringLiteral("FormT04_CLIENT_Exclui");
    d.caption = QStringLiteral("Clientes");
    d.prompt = QStringLiteral("Informe as iniciais do cliente");
    d.colunas = {{QStringLiteral("T04_Cliente"), QStringLiteral("Nome do Cliente"), 374},
                 {QStringLiteral("T04_Telefone1"), QStringLiteral("Telefone"), 113},
                 {QStringLiteral("T04_Email"), QStringLiteral("Email"), 180}};
    d.campoChave = QStringLiteral("T04_NumCliente");
    d.flag = 4;
    d.rotina = QStringLiteral("FormT04_CLIENT_Exclui");
    // The filter is set as required here, which the branch and user forms do not set.
    d.filtroObrigatorio = true;
    d.acaoInclui = QStringLiteral("CAD_Clientes_Inc");
    d.acaoAltera = QStringLiteral("CAD_Clientes_Alt");
    d.acaoExclui = QStringLiteral("CAD_Clientes_Exc");
    d.acaoImprime = QStringLiteral("REL3_RelacaoClientes");
    d.dicaImprime = QStringLiteral("Imprime a relação dos clientes");
    d.classeListagem = QStringLiteral("TFormT04_CLIENT_Relat1");
    d.caixaEditor = QSize(613, 490);
    d.criaInclui = [](QWidget* p) { return new TFormT04_CLIENT_Inclui(p); };
    d.criaAltera = [](QWidget* p) { return new TFormT04_CLIENT_Altera(p); };
    configura(d);
}

} // namespace orv
