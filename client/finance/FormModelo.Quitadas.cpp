/*
 * Defines the settled receivables and payables registers, each built once into a static
 * DefinicaoQuitadas, and three forms over them. TModeloQuitadas_Exclui is a TModeloFinanceiro
 * without marks that searches by settlement period with the register's flagQuitadas. The editor
 * factories passed to it go into its DefinicaoCadastro, and the base template builds the editors
 * from them. TModeloQuitadas_AVista creates a new entry already settled under the open entries'
 * FLAG. TModeloQuitadas_Altera saves edits to a settled entry under flagQuitadas with its amounts
 * locked. When the recibo flag is set, saves in both editors offer a receipt print; the payables
 * register sets it false.
 */
#include "finance/FormModelo.Quitadas.h"

#include "core/Acoes.h"
#include "registers/Frame.LookupBancos.h"
#include "registers/Frame.LookupCCusto.h"
#include "registers/Frame.LookupPlaCon.h"
#include "server/DataModule.h"
#include "server/FuncTAB_HORSE.h"
#include "widgets/DBLookupCombo.h"

#include <QLineEdit>

namespace orv {

// ---- declarations -----------------------------------------------------------------------------

namespace {

// Both registers share these columns; only the partner and amount titles and widths differ, and
// the settlement date, document and installment are centred.
QList<GridColumn> colunasQuitadas(const DefinicaoConta& d, const QString& tituloParceiro, int larguraParceiro,
                                  const QString& tituloValor, int larguraValor)
{
    const auto centro = Qt::AlignHCenter;
    return {
        {d.campoChave, QStringLiteral("No.Lcto."), 60},
        {d.campoNomeParceiro, tituloParceiro, larguraParceiro},
        {d.campo("Quitacao"), QStringLiteral("Quitação"), 100, centro},
        {d.campo("Documento"), QStringLiteral("Doc."), 70, centro},
        {d.campo("Parcela"), QStringLiteral("Parcela"), 60, centro},
        {d.campoQuitado, tituloValor, larguraValor},
    };
}

DefinicaoQuitadas montaRecebidas()
{
    DefinicaoQuitadas q;
    // The pointer refers to the static receivables account definition, which outlives this one.
    q.conta = &ContaReceber();
    q.formExclui = QStringLiteral("FormT06_RECEBI_Exclui");
    q.formAVista = QStringLiteral("FormT06_RECEBI_AVista");
    q.formAltera = QStringLiteral("FormT06_RECEBI_Altera");
    q.caption = QStringLiteral("Contas Recebidas");
    q.prompt = QStringLiteral("Informe o no. do lançamento ou as iniciais do cliente");
    q.colunas = colunasQuitadas(*q.conta, QStringLiteral("Cliente"), 300, QStringLiteral("Recebido"), 110);
    q.acaoInclui = QStringLiteral("FIN_ContaRecebida_Inc");
    q.acaoAltera = QStringLiteral("FIN_ContaRecebida_Alt");
    q.acaoExclui = QStringLiteral("FIN_ContaRecebida_Exc");
    q.acaoImprime = QStringLiteral("REL5_RelacaoContasRecebidas");
    q.dicaImprime = QStringLiteral("Imprime a relação das contas recebidas.");
    q.classeListagem = QStringLiteral("TFormT06_RECEBI_Relat1");
    // Received entries are listed for the last 30 days, ending today.
    q.diasAntes = 30;
    q.diasDepois = 0;
    // A save on this register offers a receipt print.
    q.recibo = true;
    q.msgEdicao = QStringLiteral("Alteração realizada com sucesso.");
    return q;
}

DefinicaoQuitadas montaPagas()
{
    DefinicaoQuitadas q;
    q.conta = &ContaPagar();
    q.formExclui = QStringLiteral("FormT07_PAGAS1_Exclui");
    q.formAVista = QStringLiteral("FormT07_PAGAS1_AVista");
    q.formAltera = QStringLiteral("FormT07_PAGAS1_Altera");
    q.caption = QStringLiteral("Contas Pagas");
    q.prompt = QStringLiteral("Informe o no. do lançamento ou as iniciais do fornec.");
    q.colunas = colunasQuitadas(*q.conta, QStringLiteral("Fornecedor"), 280, QStringLiteral("Pago"), 100);
    q.acaoInclui = QStringLiteral("FIN_ContaPaga_Inc");
    q.acaoAltera = QStringLiteral("FIN_ContaPaga_Alt");
    q.acaoExclui = QStringLiteral("FIN_ContaPaga_Exc");
    q.acaoImprime = QStringLiteral("REL5_RelacaoContasPagas");
    q.dicaImprime = QStringLiteral("Imprime a relação das contas pagas.");
    q.classeListagem = QStringLiteral("TFormT07_PAGAS1_Relat1");
    // Paid entries are listed for 15 days either side of today.
    q.diasAntes = 15;
    q.diasDepois = 15;
    // No receipt is offered for paid entries.
    q.recibo = false;
    q.msgEdicao = QStringLiteral("Quitação realizada com sucesso.");
    return q;
}

// The box size for both editors; its height of 470 is also set on PanelBox before insert and edit.
const QSize kCaixaEditor(680, 470);

} // namespace

const DefinicaoQuitadas& ContasRecebidas()
{
    // The function-local static is built on the first call. Its initialisation is thread-safe in
    // C++11, and the returned reference stays valid for the whole program.
    static const DefinicaoQuitadas q = montaRecebidas();
    return q;
}

const DefinicaoQuitadas& ContasPagas()
{
    static const DefinicaoQuitadas q = montaPagas();
    return q;
}

// ---- browse ------------------------------------------------------------------------------------

TModeloQuitadas_Exclui::TModeloQuitadas_Exclui(const DefinicaoQuitadas& d,
                                               std::function<TModelo_Inclui*(QWidget*)> avista,
                                               std::function<TModelo_Altera*(QWidget*)> altera,
                                               QWidget* parent)
    : TModeloFinanceiro(parent), q_(d)
{
    // d.conta is dereferenced unchecked, so a DefinicaoQuitadas must always name its account.
    const DefinicaoConta& conta = *d.conta;
    DefinicaoCadastro c;
    c.nome = d.formExclui;
    c.caption = d.caption;
    c.prompt = d.prompt;
    c.colunas = d.colunas;
    // A deletion describes the row by its document, partner and settled amount.
    c.descricaoExclusao = {conta.campo("Documento"), conta.campoNomeParceiro, conta.campoQuitado};
    c.campoChave = conta.campoChave;
    c.flag = conta.flagQuitadas; // search; a deletion goes to the open entries' FLAG
    c.rotina = d.formExclui;
    c.acaoInclui = d.acaoInclui;
    c.acaoAltera = d.acaoAltera;
    c.acaoExclui = d.acaoExclui;
    c.acaoImprime = d.acaoImprime;
    c.dicaImprime = d.dicaImprime;
    c.classeListagem = d.classeListagem;
    c.caixaEditor = kCaixaEditor;
    // The base template builds the insert (cash) and edit editors from these factories.
    c.criaInclui = std::move(avista);
    c.criaAltera = std::move(altera);
    configura(c);

    DefinicaoPeriodo p;
    p.titulo = QStringLiteral(" Informe o período de quitação ");
    p.diasAntes = d.diasAntes;
    p.diasDepois = d.diasDepois;
    p.campoValor = conta.campoQuitado;
    // Without marks, CheckQuitacao is never shown for these registers.
    p.selecao = false;
    configuraPeriodo(p);
}

void TModeloQuitadas_Exclui::BotaoIncluiClick()
{
    PanelBox->setFixedHeight(kCaixaEditor.height());
    TModeloCadastro::BotaoIncluiClick();
    // Set after the base call so this caption replaces whatever the base placed there.
    PanelSplitCaption->setText(QStringLiteral("Inclusão - À Vista"));
}

void TModeloQuitadas_Exclui::BotaoAlteraClick()
{
    if (!BotaoAltera->isEnabled()) return;
    try {
        if (!modeloBotaoAlteraClick()) return;
        PanelBox->setFixedHeight(kCaixaEditor.height());
        abreSplit();
        abreEdicao();
        // If the editor is not the settled-entry editor, the panel stays open without the date
        // texts.
        auto* ed = qobject_cast<TModeloQuitadas_Altera*>(editorAtual());
        if (!ed) return;
        const DefinicaoConta& conta = *q_.conta;
        const QString formato = QStringLiteral("dd/MM/yyyy");
        // Emission and due dates are shown as dd/MM/yyyy text, not as editable dates.
        ed->campos.frEmissaoTexto->setText(
            MemTable1->fieldByName(conta.campo("Emissao"))->asDate().toString(formato));
        ed->campos.frVencimentoTexto->setText(
            MemTable1->fieldByName(conta.campo("Vencimento"))->asDate().toString(formato));
        ed->FormShow();
        ed->frNome->setFocus(Qt::OtherFocusReason);
    } catch (const std::exception& e) {
        mostraErro(e);
    }
}

void TModeloQuitadas_Exclui::BotaoExcluiClick()
{
    if (!BotaoExclui->isEnabled()) return;
    try {
        // Stops when no row is selected or the user declines.
        if (!selecaoParaExclusao()) return;
        if (!confirmaExclusao()) return;
        // The server keeps a deleted settled entry, with who and when, for the deletion reports.
        ExcluiDados(chaveAtual(), q_.conta->flag, definicao().rotina, versaoAtual());
        // The local row is removed only after the server call succeeds; an emptied list triggers a
        // fresh search.
        MemTable1->deleteRecord();
        if (MemTable1->isEmpty()) BotaoFiltrarClick();
    } catch (const std::exception& e) {
        mostraErro(e);
    }
}

// ---- cash editor -------------------------------------------------------------------------------

TModeloQuitadas_AVista::TModeloQuitadas_AVista(const DefinicaoQuitadas& d, QWidget* parent)
    : TModelo_Inclui(parent), q_(d), conta_(*d.conta)
{
    setObjectName(d.formAVista);
    // Builds the entry fields on the editor's table and binds the editor to the open entries'
    // FLAG.
    DeclaraCamposConta(*MemTable1, conta_, true);
    configura(DefinicaoEditorConta(conta_, conta_.flag));
    OpcoesConta op;
    op.parcela = true;
    op.quitacao = true;
    campos = MontaConta(*this, conta_, op);
    // Branch changes made inside NovoRegistro are ignored here; NovoRegistro runs
    // frLookupFilialChange once itself at its end.
    connect(campos.frLookupFilial, &DBLookupCombo::keyValueChanged, this, [this] {
        if (!novoRegistro_) frLookupFilialChange();
    });
    AoSair(campos.FrameLookupPlaCon->frLookupPlano, [this] { Frame_LookupPlaConfrLookupPlanoExit(); });
    // Runs once on construction so the branch lookup is filtered before first use.
    FormShow();
}

void TModeloQuitadas_AVista::FormShow()
{
    campos.FrameLookupFilial->AtivaFiltro(4); // active real branches
}

void TModeloQuitadas_AVista::frLookupFilialChange()
{
    // A new branch empties partner, account, cost centre and bank, since their choices depend on
    // the branch.
    campos.frLookupParceiro->setKeyValue(-1);
    campos.FrameLookupPlaCon->frLookupPlano->setKeyValue(-1);
    campos.FrameLookupCCusto->frLookupCCusto->setKeyValue(-1);
    campos.FrameLookupBancos->frLookupBanco->setKeyValue(-1);
    const qint64 filial = campos.frLookupFilial->keyValue();
    // With no branch chosen, the dependants stay cleared and unfiltered.
    if (filial == -1) return;
    const QString f = QString::number(filial);
    campos.filtraDependentes(f, QStringLiteral("Inclui"));
    campos.FrameLookupBancos->AtivaFiltro(f, QStringLiteral("Inclui"));
}

void TModeloQuitadas_AVista::Frame_LookupPlaConfrLookupPlanoExit()
{
    // Runs only with the table open and an account chosen; it puts the table into edit when it is
    // browsing.
    if (!MemTable1->active() || campos.FrameLookupPlaCon->frLookupPlano->keyValue() == -1) return;
    if (MemTable1->state() == TableState::Browse) MemTable1->edit();
    // The account's standard history replaces what was typed.
    MemTable1->fieldByName(conta_.campo("Obs1"))->setAsString(campos.historicoPadrao());
}

void TModeloQuitadas_AVista::NovoRegistro()
{
    // The flag silences the branch change handler while the fields are seeded.
    novoRegistro_ = true;
    TModelo_Inclui::NovoRegistro();
    const QDate hoje = QDate::currentDate();
    MemTable1->fieldByName(conta_.campo("NumFilial"))->setAsInteger(DM->vNumFilial);
    MemTable1->fieldByName(conta_.campo("OrigParcial"))->setAsInteger(0);
    // Key, bank and both amounts start at zero.
    MemTable1->fieldByName(conta_.campoChave)->setAsInteger(0);
    MemTable1->fieldByName(conta_.campo("NumBanco"))->setAsInteger(0);
    MemTable1->fieldByName(conta_.campo("Juros"))->setAsMoney(Money());
    MemTable1->fieldByName(conta_.campoQuitado)->setAsMoney(Money());
    MemTable1->fieldByName(conta_.campo("Emissao"))->setAsDate(hoje);
    MemTable1->fieldByName(conta_.campo("Vencimento"))->setAsDate(hoje);
    MemTable1->fieldByName(conta_.campo("Quitacao"))->setAsDate(hoje);
    // A new entry is a single installment, "001/001", with a 30-day periodicity.
    MemTable1->fieldByName(conta_.campo("Parcela"))->setAsString(QStringLiteral("001/001"));
    MemTable1->fieldByName(QStringLiteral("qParcelas"))->setAsInteger(1);
    MemTable1->fieldByName(QStringLiteral("qPeriodic"))->setAsInteger(30);
    // Only registers that define a cheque field get it reset.
    if (!conta_.campoCheque.isEmpty()) MemTable1->fieldByName(conta_.campoCheque)->setAsInteger(0);
    campos.frTotal->setText(DBCalcEdit::formatted(Money()));
    campos.frQuitado->setText(DBCalcEdit::formatted(Money()));
    // The branch is set to the current one while the flag still suppresses the change handler.
    campos.frLookupFilial->setKeyValue(DM->vNumFilial);
    novoRegistro_ = false;
    // Every record starts from nothing chosen: no memory of the previous one.
    frLookupFilialChange();
    campos.frValor->setFocus(Qt::OtherFocusReason);
}

// Tab and Enter follow the record's order (the shared editors' focus chain).
bool TModeloQuitadas_AVista::focusNextPrevChild(bool proximo)
{
    // MoveFoco is tried first; the standard Qt chain is used only when it does not move the focus.
    return MoveFoco(this, campos.ordemFoco, proximo) || TModelo_Inclui::focusNextPrevChild(proximo);
}

void TModeloQuitadas_AVista::BotaoOKClick()
{
    try {
        // A refused partial-amount confirmation aborts the save without a message.
        if (!campos.confirmaParcial(this)) return;
        DSinclui->updateRecord();
        // The editors' values are written to the record and the settlement is prepared before the
        // request.
        campos.preparaQuitacao(*MemTable1);
        // One entry, created settled; a smaller amount leaves the difference open (same request).
        GravaDados(*MemTable1, conta_.flag, objectName(), true);
        DM->MsgSucesso(QStringLiteral("Inclusão com quitação realizada com sucesso."));
        // The receipt takes the date and amount from the editors and the text from the two
        // remarks.
        if (q_.recibo) {
            DadosRecibo r;
            r.data = campos.frQuitacao->date();
            r.referente = MemTable1->fieldByName(conta_.campo("Obs1"))->asString();
            r.referente1 = MemTable1->fieldByName(conta_.campo("Obs2"))->asString();
            r.valor = campos.frQuitado->value();
            r.nome = campos.frLookupParceiro->displayText();
            r.documento = campos.frDocumento->text();
            ImprimeRecibo(
                this, conta_.classeRecibo,
                QStringLiteral("Inclusão com quitação efetuada com sucesso.\rDeseja imprimir um recibo ?"),
                r);
        }
        // Clears the form for the next cash entry.
        NovoRegistro();
    } catch (const std::exception& e) {
        DM->MyMessage(TextoErro(e), QStringLiteral("OK"), this, TipoMensagem::Erro);
        // On failure the record goes back to editing, and the focus moves to the failing step.
        EditaDeNovo(*MemTable1, false);
        focaEtapa();
    }
}

// ---- edit of a settled entry -------------------------------------------------------------------

TModeloQuitadas_Altera::TModeloQuitadas_Altera(const DefinicaoQuitadas& d, QWidget* parent)
    : TModelo_Altera(parent), q_(d), conta_(*d.conta)
{
    setObjectName(d.formAltera);
    // Settled entries are loaded and saved under flagQuitadas.
    configura(DefinicaoEditorConta(conta_, conta_.flagQuitadas));
    OpcoesConta op;
    op.parcela = true;
    op.datasTexto = true;
    op.filialSimples = true;
    op.quitacao = true;
    op.quitadoLigado = true; // the amounts as settled, not to be changed here
    campos = MontaConta(*this, conta_, op);
    // Value, interest, total and settled amount are shown but locked.
    campos.frValor->setEnabled(false);
    campos.frJuros->setEnabled(false);
    campos.frTotal->setEnabled(false);
    campos.frQuitado->setEnabled(false);
    // The entry number displays the record key.
    frNumero->bind(DSaltera, conta_.campoChave);
    AoSair(campos.FrameLookupPlaCon->frLookupPlano, [this] { Frame_LookupPlaConfrLookupPlanoExit(); });
}

void TModeloQuitadas_Altera::FormShow()
{
    MemTable* t = DSaltera->dataSet();
    // Returns without a current row; otherwise the lookups are refiltered to the row's branch
    // while keeping its current choices.
    if (!t || !t->active() || t->isEmpty()) return;
    campos.refiltraMantendoEscolhas(t->fieldByName(conta_.campo("NumFilial"))->asString());
}

void TModeloQuitadas_Altera::Frame_LookupPlaConfrLookupPlanoExit()
{
    MemTable* t = DSaltera->dataSet();
    // Unlike the cash editor, the standard history is filled only while frNome is empty and an
    // account is chosen.
    if (!t || !t->active() || !frNome->text().trimmed().isEmpty()) return;
    if (campos.FrameLookupPlaCon->frLookupPlano->keyValue() == -1) return;
    if (t->state() == TableState::Browse) t->edit();
    t->fieldByName(conta_.campo("Obs1"))->setAsString(campos.historicoPadrao());
}

bool TModeloQuitadas_Altera::focusNextPrevChild(bool proximo)
{
    return MoveFoco(this, campos.ordemFoco, proximo) || TModelo_Altera::focusNextPrevChild(proximo);
}

void TModeloQuitadas_Altera::BotaoOKClick()
{
    MemTable* t = DSaltera->dataSet();
    if (!t || !t->active()) return;
    try {
        // The partner name is copied into the record and posted before validation.
        DSaltera->updateRecord();
        if (t->state() == TableState::Browse) t->edit();
        campos.copiaNomeParceiro(*t);
        t->post();
        // Either validation throws on an invalid record, and the handler then reopens editing.
        conta_.ValidaRegistro(*t);
        conta_.ValidaQuitacao(*t);
        GravaDados(*t, conta_.flagQuitadas, objectName(), true);
        ContaVersao(*t); // the row stays listed: its next edit names the version now stored
        // Receipt registers show the success message before the receipt prompt; the others show it
        // after the buttons are disabled.
        if (q_.recibo) DM->MsgSucesso(q_.msgEdicao);
        // Disabling the panel and OK prevents a second save of the same record.
        Panel1->setEnabled(false);
        BotaoOK->setEnabled(false);
        if (q_.recibo) {
            DadosRecibo r;
            r.data = t->fieldByName(conta_.campo("Quitacao"))->asDate();
            r.referente = t->fieldByName(conta_.campo("Obs1"))->asString();
            r.referente1 = t->fieldByName(conta_.campo("Obs2"))->asString();
            r.valor = t->fieldByName(conta_.campoQuitado)->asMoney();
            r.nome = campos.frLookupParceiro->displayText();
            r.documento = campos.frDocumento->text();
            ImprimeRecibo(this, conta_.classeRecibo, QStringLiteral("Deseja imprimir o recibo ?"), r);
        } else {
            DM->MsgSucesso(q_.msgEdicao);
        }
        modeloBotaoOKClick();
    } catch (const std::exception& e) {
        DM->MyMessage(TextoErro(e), QStringLiteral("OK"), this, TipoMensagem::Erro);
        // Editing is reopened with true here, against false in the cash editor.
        EditaDeNovo(*t, true);
        // Branch, value, dates and amounts cannot be changed here: their steps move no focus.
        const int etapa = conta_.vEtapa ? *conta_.vEtapa : 0;
        // Every other step, including 0 when vEtapa is null, leaves the focus where it is.
        if (etapa == 2 || etapa == 3 || etapa == 4 || etapa == 8 || etapa == 22) focaEtapa();
    }
}

} // namespace orv
