/*
 * Holds the program's fixed catalogue of actions and, on first use, builds one QAction per entry;
 * these actions live for the whole process. Each entry gives an action its category, object name,
 * caption and whether the permissions form lists it. Acao and AcaoHabilitada look an action up by
 * object name. AplicaAcessos disables every action whose caption appears in a table of accesses,
 * and HabilitaTodasAcoes turns every action back on. AplicaAcessos only ever disables, so to apply
 * a new set of accesses from scratch, call HabilitaTodasAcoes first; otherwise earlier
 * restrictions stay in place.
 */
#include "core/Acoes.h"

#include "dataset/MemTable.h"

#include <QAction>
#include <QHash>

namespace orv {

// Returns a reference to one static list, built once. The caption of each entry is also the text
// AplicaAcessos compares with the stored access rows. Changing a caption here, even its spacing,
// changes which rows match it.
const QList<DefinicaoAcao>& DefinicoesAcoes()
{
    // Entries marked false become actions with Tag 1 in ListaAcoes, which keeps them out of the
    // permissions form.
    static const QList<DefinicaoAcao> acoes = {
        {"01 Cadastros", "CAD_GrupoContas_Inc", "Inclusão do Grupo de Contas", true},
        {"01 Cadastros", "CAD_GrupoContas_Alt", "Alteração do Grupo de Contas", true},
        {"01 Cadastros", "CAD_GrupoContas_Con", "Consulta do Grupo de Contas", false},
        {"01 Cadastros", "CAD_GrupoContas_Exc", "Exclusão do Grupo de Contas", true},
        {"01 Cadastros", "CAD_CentroCusto_Inc", "Inclusão de Centros de Custo", true},
        {"01 Cadastros", "CAD_CentroCusto_Alt", "Alteração de Centros de Custo", true},
        {"01 Cadastros", "CAD_CentroCusto_Con", "Consulta de Centros de Custo", false},
        {"01 Cadastros", "CAD_CentroCusto_Exc", "Exclusão de Centros de Custo", true},
        {"01 Cadastros", "CAD_Clientes_Inc", "Inclusão de Clientes", true},
        {"01 Cadastros", "CAD_Clientes_Alt", "Alteração de Clientes", true},
        {"01 Cadastros", "CAD_Clientes_Con", "Consulta de Clientes", false},
        {"01 Cadastros", "CAD_Clientes_Exc", "Exclusão de Clientes", true},
        {"01 Cadastros", "CAD_PlanoContas_Inc", "Inclusão do Plano de Contas", true},
        {"01 Cadastros", "CAD_PlanoContas_Alt", "Alteração do Plano de Contas", true},
        {"01 Cadastros", "CAD_PlanoContas_Con", "Consulta do Plano de Contas", false},
        {"01 Cadastros", "CAD_PlanoContas_Exc", "Exclusão do Plano de Contas", true},
        {"01 Cadastros", "CAD_Filiais_Alt", "Alteração das Filiais/Empresas", true},
        {"01 Cadastros", "CAD_Filiais_Con", "Consulta Filiais/Empresas", false},
        {"01 Cadastros", "CAD_Bancos_Inc", "Inclusão de Contas Bancárias", true},
        {"01 Cadastros", "CAD_Bancos_Alt", "Alteração de Contas Bancárias", true},
        {"01 Cadastros", "CAD_Bancos_Con", "Consulta Contas Bancárias", false},
        {"01 Cadastros", "CAD_Bancos_Exc", "Exclusão de Contas Bancárias", true},
        {"01 Cadastros", "CAD_Fornec_Inc", "Inclusão de Fornecedores", true},
        {"01 Cadastros", "CAD_Fornec_Alt", "Alteração de Fornecedores", true},
        {"01 Cadastros", "CAD_Fornec_Con", "Consulta  Fornecedores", false},
        {"01 Cadastros", "CAD_Fornec_Exc", "Exclusão de Fornecedores", true},
        {"02 Financeiro", "FIN_ContaReceber_Inc", "Inclusão de Contas a Receber", true},
        {"02 Financeiro", "FIN_ContaReceber_Alt", "Alteração de Contas a Receber", true},
        {"02 Financeiro", "FIN_ContaReceber_Con", "Consulta de Contas a Receber", false},
        {"02 Financeiro", "FIN_ContaReceber_Exc", "Exclusão  de Contas a Receber", true},
        {"02 Financeiro", "FIN_ContaReceber_Qui", "Quitação de Contas a Receber", true},
        {"02 Financeiro", "FIN_ContaPagar_Inc", "Inclusão de Contas a Pagar", true},
        {"02 Financeiro", "FIN_ContaPagar_Alt", "Alteração de Contas a Pagar", true},
        {"02 Financeiro", "FIN_ContaPagar_Con", "Consulta Contas a Pagar", false},
        {"02 Financeiro", "FIN_ContaPagar_Exc", "Exclusão de Contas a Pagar", true},
        {"02 Financeiro", "FIN_ContaPagar_Qui", "Quitação de Contas a Pagar", true},
        {"02 Financeiro", "FIN_ContaRecebida_Inc", "Inclusão de Contas Recebidas", true},
        {"02 Financeiro", "FIN_ContaRecebida_Alt", "Alteração das Contas Recebidas", true},
        {"02 Financeiro", "FIN_ContaRecebida_Con", "Consulta Contas Recebidas", false},
        {"02 Financeiro", "FIN_ContaRecebida_Exc", "Exclusão das Contas Recebidas", true},
        {"02 Financeiro", "FIN_Transferencia_Inc", "Inclusão da Transferência", true},
        {"02 Financeiro", "FIN_Transferencia_Alt", "Alteração da Transferência", true},
        {"02 Financeiro", "FIN_Transferencia_Con", "Consulta Transferência", false},
        {"02 Financeiro", "FIN_Transferencia_Exc", "Exclusão da Transferência", true},
        {"02 Financeiro", "FIN_ContaPaga_Inc", "Inclusão de Contas Pagas", true},
        {"02 Financeiro", "FIN_ContaPaga_Alt", "Alteração das Contas Pagas", true},
        {"02 Financeiro", "FIN_ContaPaga_Con", "Consulta Contas Pagas", false},
        {"02 Financeiro", "FIN_ContaPaga_Exc", "Exclusão das Contas Pagas", true},
        {"02 Financeiro", "FIN_Conciliacao", "Conciliação Bancária", true},
        {"02 Financeiro", "FIN_Recorrentes", "Lançamentos Recorrentes", true},
        {"03 Relatórios Gerais", "REL3_RelacaoGrupoContas", "Relação dos Grupos de Contas", true},
        {"03 Relatórios Gerais", "REL3_RelacaoCentroCusto", "Relação dos Centros de Custo", true},
        {"03 Relatórios Gerais", "REL3_RelacaoClientes", "Relação dos Clientes - Resumido", true},
        {"03 Relatórios Gerais", "REL3_RelacaoClientesFicha", "Relação dos Clientes - Completo", true},
        {"03 Relatórios Gerais", "REL3_RelacaoUsuarios", "Relação dos Usuários", true},
        {"03 Relatórios Gerais", "REL3_RelacaoFiliais", "Relação das Filiais/Empresas", true},
        {"03 Relatórios Gerais", "REL3_RelacaoFormas", "Relação das  Formas de Pgto.", true},
        {"03 Relatórios Gerais", "REL3_RelacaoPlanoContas", "Relação do Plano de Contas", true},
        {"03 Relatórios Gerais", "REL3_RelacaoBancos", "Relação das Contas Bancárias", true},
        {"03 Relatórios Gerais", "REL3_RelacaoVeiculos", "Relação dos Veiculos", true},
        {"03 Relatórios Gerais", "REL3_RelacaoFornec", "Relação dos Fornecedores - Resumido", true},
        {"03 Relatórios Gerais", "REL3_RelacaoFornecFicha", "Relação dos Fornecedores - Completo", true},
        {"03 Relatórios Gerais", "REL3_RelacaoFazendas", "Relação das Fazendas", true},
        {"03 Relatórios Gerais", "REL3_RelacaoPatrimonio", "Relação dos Bens Patrimoniais", true},
        {"04 Relatórios Demonstrativos", "REL4_DemonsMensal", "Demonstrativo Mensal", true},
        {"04 Relatórios Demonstrativos", "REL4_DemonsSemestral", "Demonstrativo Semestral", true},
        {"04 Relatórios Demonstrativos", "REL4_DemonsAnual", "Demonstrativo Anual", true},
        {"05 Relatórios Financeiros I", "REL5_RelacaoContasReceber", "Relação das Contas a Receber", true},
        {"05 Relatórios Financeiros I", "REL5_RelacaoContasPagar", "Relação das Contas a Pagar", true},
        {"05 Relatórios Financeiros I", "REL5_RelacaoContasRecebidas", "Relação das Contas Recebidas", true},
        {"05 Relatórios Financeiros I", "REL5_RelacaoContasPagas", "Relação das Contas Pagas", true},
        {"05 Relatórios Financeiros I", "REL5_FluxoCaixa1", "Fluxo de Caixa - A Realizar", true},
        {"05 Relatórios Financeiros I", "REL5_FluxoCaixa2", "Fluxo de Caixa - Realizado", true},
        {"06 Relatórios Financeiros II", "REL6_ContasRecPorPeriodo", "Contas a Receber/Recebidas", true},
        {"06 Relatórios Financeiros II", "REL6_ContasRecPorDoc", "Contas a Receber/Recebidas - Por Documento",
         true},
        {"06 Relatórios Financeiros II", "REL6_ContasRecPorCliente",
         "Contas a Receber/Recebidas - Por Cliente", true},
        {"06 Relatórios Financeiros II", "REL6_ContasRecPorCenCusto",
         "Contas a Receber/Recebidas - Por C. Custo", true},
        {"06 Relatórios Financeiros II", "REL6_ContasRecPorPlanContas",
         "Contas a Receber/Receb. - Por Plano de Contas", true},
        {"06 Relatórios Financeiros II", "REL6_Recibo", "Emissão do Recibo", true},
        {"07 Relatórios Financeiros III", "REL7_ContasPagarPorPeriodo", "Contas a Pagar/Pagas", true},
        {"07 Relatórios Financeiros III", "REL7_ContasPagarPorDoc", "Contas a Pagar/Pagas - Por Documento",
         true},
        {"07 Relatórios Financeiros III", "REL7_ContasPagarPorFornec",
         "Contas a Pagar/Pagas - Por Fornecedor", true},
        {"07 Relatórios Financeiros III", "REL7_ContasPagarPorCenCusto",
         "Contas a Pagar/Pagas - Por Centro de Custo", true},
        {"07 Relatórios Financeiros III", "REL7_ContasPagarPorPlanContas",
         "Contas a Pagar/Pagas - Por Plano de Contas", true},
        {"08 Relatórios Bancários", "REL8_SaldoBancos", "Saldo das Contas Bancárias", true},
        {"08 Relatórios Bancários", "REL8_MovBancos", "Movimentação Bancária", true},
        {"08 Relatórios Bancários", "REL8_ChequesEmitidos", "Relação dos Cheques Emitidos", true},
        {"08 Relatórios Bancários", "REL8_CopiaCheque", "Emissão da Cópia do Cheque", true},
        {"08 Relatórios Bancários", "REL8_RelacaoTransf", "Transferências Realizadas", true},
        {"09 Gráficos", "GRAF_DespesaReceita", "Despesas x Receitas", true},
        {"09 Gráficos", "GRAF_PContaColuna", "Plano de Contas - Coluna", true},
        {"09 Gráficos", "GRAF_PContaPizza", "Plano de Contas - Pizza", true},
        {"09 Gráficos", "GRAF_GrupoConta", "Grupo de Contas", true},
        {"10 Relatórios de Exclusões", "REL10_RelacaoExclusaoREC", "Relação das Contas Excluídas - Recebidas",
         true},
        {"10 Relatórios de Exclusões", "REL10_RelacaoExclusaoPAG", "Relação das Contas Excluídas - Pagas",
         true},
        {"10 Relatórios de Exclusões", "REL10_RelacaoExclusaoTRF", "Relação das Transferências Excluídas",
         true},
        {"88 Ferramentas", "FER_AlteraSenha", "Altera Senha", false},
        {"88 Ferramentas", "FER_Atualiza", "Atualização", false},
        {"88 Ferramentas", "FER_Dashboard", "Dashboard Financeiro", true},
        {"99 Sistema", "CAD_Usuarios_Inc", "Inclusão de Usuários", false},
        {"99 Sistema", "CAD_Usuarios_Alt", "Alteração de Usuários", false},
        {"99 Sistema", "CAD_Usuarios_Exc", "Exclusão de Usuários", false},
        {"99 Sistema", "CAD_Usuarios_Con", "Consulta de Usuários", false},
        {"99 Sistema", "FER_Configura", "Configuração do Sistema", false},
        {"99 Sistema", "SIS_Historico", "Histórico das Correções e Modificações", false},
        {"99 Sistema", "SIS_Sobre", "Sobre", false},
    };
    return acoes;
}

namespace {

// The single set of live actions, in the same order as the catalogue, with an index by object
// name.
struct ListaAcoes
{
    // Parent of every QAction created below, so the actions exist exactly as long as this object.
    QObject dono; // ActionList1
    // Catalogue order; TodasAcoes and the enable and disable loops walk this list.
    QList<QAction*> acoes;
    // If two entries ever shared an object name, insert would keep only the later action here,
    // while acoes would hold both.
    QHash<QString, QAction*> porNome;

    ListaAcoes()
    {
        dono.setObjectName(QStringLiteral("ActionList1"));
        for (const DefinicaoAcao& d : DefinicoesAcoes()) {
            // Captions are decoded as UTF-8 because they carry accented letters. Object names are
            // plain ASCII, so Latin-1 reads them correctly.
            auto* a = new QAction(QString::fromUtf8(d.caption), &dono);
            a->setObjectName(QString::fromLatin1(d.nome));
            // Dynamic properties, readable elsewhere by name through QObject::property.
            a->setProperty("Category", QString::fromUtf8(d.categoria));
            // Tag 1 keeps an action out of the permissions form.
            a->setProperty("Tag", d.listada ? 0 : 1);
            // Appended and indexed one by one, so both containers always hold the same actions.
            acoes.append(a);
            porNome.insert(a->objectName(), a);
        }
    }
};

// Built on the first call from any of the public functions below. Initialising the static pointer
// is thread-safe, and the object is never deleted.
ListaAcoes& lista()
{
    // Never destroyed: the actions live as long as the process.
    static ListaAcoes* l = new ListaAcoes;
    return *l;
}

} // namespace

// Returns nullptr for a name not in the catalogue, because QHash::value gives a
// default-constructed pointer.
QAction* Acao(const QString& nome)
{
    return lista().porNome.value(nome);
}

// Returns a copy of the pointer list. The actions themselves stay owned by the hidden parent, and
// callers must not delete them.
QList<QAction*> TodasAcoes()
{
    return lista().acoes;
}

// A name not in the catalogue counts as disabled rather than failing.
bool AcaoHabilitada(const QString& nome)
{
    QAction* a = Acao(nome);
    return a && a->isEnabled();
}

// Each row's T02_Acao field holds the caption of an action to deny. The function disables every
// matching action and returns the object names it disabled.
QStringList AplicaAcessos(MemTable& acessos)
{
    QStringList desabilitadas;
    // An inactive table, or one without the field, changes no action and gives an empty list.
    if (!acessos.active()) return desabilitadas;
    Field* campo = acessos.findField(QStringLiteral("T02_Acao"));
    if (!campo) return desabilitadas;
    // The loop walks from the first row and leaves the table's cursor at the end.
    acessos.first();
    while (!acessos.eof()) {
        const QString caption = campo->asString();
        // Compares each row with every action's current text, not its object name. A caption
        // shared by several actions disables all of them, and a row matching none is silently
        // skipped.
        for (QAction* a : lista().acoes) {
            if (a->text() == caption) {
                a->setEnabled(false);
                // A caption repeated in the table adds the same object name again, so the returned
                // list can hold duplicates.
                desabilitadas << a->objectName();
            }
        }
        acessos.next();
    }
    return desabilitadas;
}

// Restores every action to enabled, undoing any earlier AplicaAcessos call.
void HabilitaTodasAcoes()
{
    for (QAction* a : lista().acoes)
        a->setEnabled(true);
}

} // namespace orv
