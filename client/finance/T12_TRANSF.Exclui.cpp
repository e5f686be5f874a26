/*
 * Browse form of bank transfers. It sets up the list columns, the key, the actions, both editors
 * and a period bar on the financial model, then overrides the filter, search, edit and delete
 * steps. A search sends the period and the typed text with no branch. Editing hands the transfer
 * number to the edit editor. Deleting sends the key and version, drops the row and searches again
 * when the list runs empty.
 */
#include "finance/T12_TRANSF.Exclui.h"

#include "core/FormRegistry.h"
#include "finance/T12_TRANSF.Altera.h"
#include "server/DataModule.h"
#include "server/FuncTAB_HORSE.h"

#include <QGroupBox>
#include <QHBoxLayout>

namespace orv {

ORV_REGISTRA_FORMULARIO(TFormT12_TRANSF_Exclui);

TFormT12_TRANSF_Exclui::TFormT12_TRANSF_Exclui(QWidget* parent) : TModeloFinanceiro(parent)
{
    // The definition ties the list to the key T12_NumTransf and to the insert and edit editors
    // made by the two factories below.
    DefinicaoCadastro d;
    d.nome = QStringLiteral("FormT12_TRANSF_Exclui");
    d.caption = QStringLiteral("Transferência");
    d.prompt = QStringLiteral("e o no. da transferência ou as iniciais do banco");
    d.colunas = {{QStringLiteral("T12_Data"), QStringLiteral("Data"), 90, Qt::AlignCenter},
                 {QStringLiteral("T12_Total"), QStringLiteral("Valor"), 120},
                 {QStringLiteral("BancoDeb"), QStringLiteral("Conta Bancária - Débito"), 225},
                 {QStringLiteral("BancoCre"), QStringLiteral("Conta Bancária - Crédito"), 225}};
    d.descricaoExclusao = {QStringLiteral("T12_Data"), QStringLiteral("T12_Total"), QStringLiteral("BancoDeb"),
                           QStringLiteral("BancoCre")};
    d.campoChave = QStringLiteral("T12_NumTransf");
    d.flag = 12;
    d.rotina = QStringLiteral("FormT12_TRANSF_Exclui");
    d.acaoInclui = QStringLiteral("FIN_Transferencia_Inc");
    d.acaoAltera = QStringLiteral("FIN_Transferencia_Alt");
    d.acaoExclui = QStringLiteral("FIN_Transferencia_Exc");
    d.acaoImprime = QStringLiteral("REL8_RelacaoTransf");
    d.dicaImprime = QStringLiteral("Imprime a relação das transferências bancárias.");
    d.classeListagem = QStringLiteral("TFormT12_TRANSF_Relat1");
    d.caixaEditor = QSize(510, 330);
    d.criaInclui = [](QWidget* p) { return new TFormT12_TRANSF_Inclui(p); };
    d.criaAltera = [](QWidget* p) { return new TFormT12_TRANSF_Altera(p); };
    configura(d);
    DefinicaoPeriodo p;
    p.titulo = QStringLiteral(" Informe o período ");
    // The default period reaches 30 days back and none ahead.
    p.diasAntes = 30;
    p.diasDepois = 0;
    // T12_Total is named as the period's value field.
    p.campoValor = QStringLiteral("T12_Total");
    configuraPeriodo(p);
    // The prompt goes on from the period ("Informe o período / e o no. da transferência ..."), so
    // the period comes first in the bar.
    if (auto* barra = qobject_cast<QHBoxLayout*>(Panel2->layout())) {
        barra->removeWidget(GroupBox2);
        barra->insertWidget(1, GroupBox2);
    }
}

void TFormT12_TRANSF_Exclui::BotaoFiltrarClick()
{
    // A bad period has been told and focused by the check; nothing else happens.
    if (!DM->ValidaPeriodo2(this, QStringLiteral("frData1"), QStringLiteral("frData2"))) return;
    // Only a valid period reaches the base search.
    TModeloFinanceiro::BotaoFiltrarClick();
}

// Transfers belong to no branch: the search sends none.
void TFormT12_TRANSF_Exclui::Pesquisa()
{
    TParametros p;
    p.vTabela = MemTable1;
    p.vFlagTab = 12;
    // The typed text is trimmed, so blanks around it do not change the match.
    p.vFiltro = frFiltro->text().trimmed();
    p.vData1 = frData1->date();
    p.vData2 = frData2->date();
    ConsultaParametros(p);
}

void TFormT12_TRANSF_Exclui::BotaoAlteraClick()
{
    // A disabled button still reached by a shortcut does nothing.
    if (!BotaoAltera->isEnabled()) return;
    try {
        if (!modeloBotaoAlteraClick()) return;
        // The key is read as text before the editor opens and handed to it once it exists.
        const QString numero = QString::number(chaveAtual());
        abreEdicao();
        // The cast gives null for any other editor type, and the number and focus are then
        // skipped.
        if (auto* ed = qobject_cast<TFormT12_TRANSF_Altera*>(editorAtual())) {
            ed->vNumero = numero;
            ed->frData->setFocus(Qt::OtherFocusReason);
        }
    } catch (const std::exception& e) {
        mostraErro(e);
    }
}

void TFormT12_TRANSF_Exclui::BotaoExcluiClick()
{
    if (!BotaoExclui->isEnabled()) return;
    try {
        if (!selecaoParaExclusao()) return;
        if (!confirmaExclusao(QStringLiteral("Confirma a exclusão da transferência ?"))) return;
        // The row's version goes to the server along with its key.
        ExcluiDados(chaveAtual(), 12, definicao().rotina, versaoAtual());
        // After the server deletes it, the row is dropped locally instead of reloading everything;
        // an emptied list triggers a fresh search, which runs the same period check.
        MemTable1->deleteRecord();
        if (MemTable1->isEmpty()) BotaoFiltrarClick();
    } catch (const std::exception& e) {
        mostraErro(e);
    }
}

} // namespace orv
