/*
 * Adds a date period and an optional batch-settlement mode to the browse template, then builds the
 * open receivables or payables browse on top of it. Subclass constructors call configuraPeriodo,
 * and FormShow then seeds the two dates from diasAntes and diasDepois. BotaoFiltrarClick clears
 * any marks, runs Pesquisa with FLAG, filter, period and branch, and shows CheckQuitacao only when
 * the register has marks and the grid came back visible. With the box ticked, column 0 shows the
 * qSelecao marks, which a click or Space toggles. TotalizaSelecao sums the marked rows for the
 * batch dialog; with the box unticked, the settle button opens the single-entry editor in the side
 * panel instead.
 */
#include "finance/FormModelo.Financeiro.h"

#include "core/Acoes.h"
#include "finance/FormModelo.Contas.h"
#include "server/DataModule.h"
#include "server/FuncTAB_HORSE.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>

namespace orv {

// ---- TModeloFinanceiro ------------------------------------------------------------------------

TModeloFinanceiro::TModeloFinanceiro(QWidget* parent)
    : TModeloCadastro(parent), GroupBox2(new QGroupBox(Panel2)), frData1(new DBDateEdit(GroupBox2)),
      frData2(new DBDateEdit(GroupBox2)),
      CheckQuitacao(new QCheckBox(QStringLiteral("Quitação múltipla"), Panel1))
{
    GroupBox2->setObjectName(QStringLiteral("GroupBox2"));
    frData1->setObjectName(QStringLiteral("frData1"));
    frData2->setObjectName(QStringLiteral("frData2"));
    CheckQuitacao->setObjectName(QStringLiteral("CheckQuitacao"));
    // Both date editors get the same fixed width of 120 so the period box keeps one size.
    frData1->setFixedWidth(120);
    frData2->setFixedWidth(120);
    auto* h = new QHBoxLayout(GroupBox2);
    h->setContentsMargins(6, 2, 6, 4);
    h->addWidget(frData1);
    h->addWidget(new QLabel(QStringLiteral("a"), GroupBox2));
    h->addWidget(frData2);
    // Maximum horizontally keeps the group box from stretching beyond its two dates and the label.
    GroupBox2->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    // The period sits between the filter and the search button.
    if (auto* bar = qobject_cast<QHBoxLayout*>(Panel2->layout())) bar->insertWidget(2, GroupBox2);
    // Tab runs from the first date to the second, then to the filter text, then to the search
    // button.
    setTabOrder(frData1, frData2);
    setTabOrder(frData2, frFiltro);
    setTabOrder(frFiltro, BotaoFiltrar);

    // In the button bar, after the settlement button.
    if (auto* botoes = qobject_cast<QHBoxLayout*>(Panel1->layout()))
        botoes->insertWidget(botoes->indexOf(BotaoConverte) + 1, CheckQuitacao);
    // Stays hidden until a search on a register with marks shows the grid.
    CheckQuitacao->hide();
    // Reached with Tab among the buttons (Space ticks it); a click leaves the focus where it was.
    CheckQuitacao->setFocusPolicy(Qt::TabFocus);
    setTabOrder(BotaoConverte, CheckQuitacao);
    setTabOrder(CheckQuitacao, BotaoFechar);
    // clicked, unlike toggled, is not emitted by setChecked, so BotaoFiltrarClick can untick the
    // box without running CheckQuitacaoClick.
    connect(CheckQuitacao, &QCheckBox::clicked, this, [this] { CheckQuitacaoClick(); });
    connect(DBGrid1, &QAbstractItemView::clicked, this,
            [this](const QModelIndex& i) { DBGrid1CellClick(i); });
    // The filter lets eventFilter catch Space on the grid.
    DBGrid1->installEventFilter(this);
    // A new result or a sort rebuilds the grid's columns: the selection column keeps its state.
    connect(DBGrid1->model(), &QAbstractItemModel::modelReset, this, [this] {
        // Registers without marks leave column 0 as the base template configured it.
        if (!periodo_.selecao) return;
        const bool mostra = CheckQuitacao->isChecked();
        DBGrid1->setColumnHidden(0, !mostra);
        if (mostra) DBGrid1->setColumnWidth(0, 50);
    });
}

// Stores the definition used by FormShow, BotaoFiltrarClick, TotalizaSelecao and the selection
// methods, so it must be called before the form is shown. Selection registers start with the mark
// column hidden.
void TModeloFinanceiro::configuraPeriodo(const DefinicaoPeriodo& p)
{
    periodo_ = p;
    GroupBox2->setTitle(p.titulo);
    if (p.selecao) DBGrid1->setColumnHidden(0, true);
}

void TModeloFinanceiro::FormShow()
{
    TModeloCadastro::FormShow();
    const QDate hoje = QDate::currentDate();
    // With diasAntes and diasDepois both 15, the window spans 31 days centred on today; with 30
    // and 0, it covers the last 30 days and ends today.
    frData1->setDate(hoje.addDays(-periodo_.diasAntes));
    frData2->setDate(hoje.addDays(periodo_.diasDepois));
    frData1->setFocus(Qt::OtherFocusReason);
}

void TModeloFinanceiro::Pesquisa()
{
    TParametros p;
    p.vTabela = MemTable1;
    p.vFlagTab = def_.flag;
    // Surrounding spaces in the typed filter are not sent.
    p.vFiltro = frFiltro->text().trimmed();
    p.vData1 = frData1->date();
    p.vData2 = frData2->date();
    // The branch comes from the data module's current branch number, sent as text.
    p.vFilial = QString::number(DM->vNumFilial);
    ConsultaParametros(p);
}

void TModeloFinanceiro::BotaoFiltrarClick()
{
    // A new result starts without marks: the box is unticked and the column hidden.
    if (CheckQuitacao->isChecked()) {
        CheckQuitacao->setChecked(false);
        mostraSelecao(false);
    }
    // The totals are reset before querying, so a failed search leaves no stale sum or count.
    DBGrid1->hide();
    LblPesq->hide();
    vTotSelec = Money();
    vQtdSelec = 0;
    try {
        // Closing and unfiltering also removes the single-key filter left by a single settlement.
        MemTable1->close();
        MemTable1->setFiltered(false);
        // Controls stay disabled while the result loads. The inner handler re-enables them for any
        // exception type and rethrows, so only a std::exception reaches the outer handler.
        MemTable1->disableControls();
        try {
            Pesquisa();
        } catch (...) {
            MemTable1->enableControls();
            throw;
        }
        MemTable1->enableControls();
        ConfiguraGrid();
        // The format is applied only when the table is open and the register names a value field
        // that exists in the result.
        if (MemTable1->active() && !periodo_.campoValor.isEmpty())
            if (Field* f = MemTable1->findField(periodo_.campoValor))
                f->setDisplayFormat(QStringLiteral("###,##0.00"));
    } catch (const std::exception& e) {
        mostraErro(e);
    }
    // The grid was hidden at the start, so after an error it stays hidden and the box stays hidden
    // with it.
    CheckQuitacao->setVisible(periodo_.selecao && DBGrid1->isVisible());
}

bool TModeloFinanceiro::selecaoVisivel() const
{
    // True only for registers with marks while column 0 is shown.
    return periodo_.selecao && !DBGrid1->isColumnHidden(0);
}

void TModeloFinanceiro::mostraSelecao(bool sim)
{
    DBGrid1->setColumnHidden(0, !sim);
    if (sim) DBGrid1->setColumnWidth(0, 50);
    // Column widths change, so the grid is resized to fit them.
    RedimensionaDBGrid(DBGrid1);
}

void TModeloFinanceiro::CheckQuitacaoClick()
{
    if (!periodo_.selecao) return;
    const bool marcado = CheckQuitacao->isChecked();
    mostraSelecao(marcado);
    // Ticking only reveals the column. Unticking with a closed or empty table only hides it.
    if (marcado || !MemTable1->active() || MemTable1->isEmpty()) return;
    // Unticking clears every mark.
    const qint64 chave = chaveAtual();
    MemTable1->disableControls();
    try {
        const int col = MemTable1->fieldIndex(QStringLiteral("qSelecao"));
        // A missing qSelecao field ends the loop at once. Only rows with a nonzero mark are
        // edited, each with its own edit and post.
        for (int i = 0; col >= 0 && i < MemTable1->recordCount(); ++i) {
            if (!MemTable1->intAt(i, col)) continue;
            MemTable1->setRecNo(i);
            MemTable1->edit();
            MemTable1->fieldByName(QStringLiteral("qSelecao"))->setAsBoolean(false);
            MemTable1->post();
        }
    } catch (const std::exception& e) {
        // On failure the controls come back, but the cursor is not moved back to the saved key.
        MemTable1->enableControls();
        mostraErro(e);
        return;
    }
    MemTable1->locate(def_.campoChave, chave);
    MemTable1->enableControls();
    DBGrid1->setFocus(Qt::OtherFocusReason);
}

void TModeloFinanceiro::DBGrid1CellClick(const QModelIndex& indice)
{
    // Only clicks on column 0 count, and only while that column is shown.
    if (!selecaoVisivel() || !indice.isValid() || indice.column() != 0) return;
    if (!MemTable1->active() || MemTable1->isEmpty()) return;
    try {
        // The grid row is taken as the table's record number when the cursor is moved there.
        if (MemTable1->recNo() != indice.row()) MemTable1->setRecNo(indice.row());
        Field* f = MemTable1->fieldByName(QStringLiteral("qSelecao"));
        // The mark is read, then written inverted: false becomes true and true becomes false.
        const bool marcado = f->asBoolean();
        MemTable1->edit();
        f->setAsBoolean(!marcado);
        MemTable1->post();
    } catch (const std::exception& e) {
        mostraErro(e);
    }
}

bool TModeloFinanceiro::eventFilter(QObject* o, QEvent* e)
{
    // Space on the grid marks the current row, as a click on its box does.
    if (o == DBGrid1 && e->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->key() == Qt::Key_Space &&
        selecaoVisivel() && MemTable1->active() && !MemTable1->isEmpty()) {
        // Builds the index of the current record in column 0 and reuses the click logic. Returning
        // true keeps the grid from handling the Space itself.
        DBGrid1CellClick(DBGrid1->model()->index(MemTable1->recNo(), 0));
        return true;
    }
    return TModeloCadastro::eventFilter(o, e);
}

void TModeloFinanceiro::TotalizaSelecao()
{
    // Cleared first, so an unticked box or a closed table reports zero, nothing and an invalid
    // date.
    vTotSelec = Money();
    vQtdSelec = 0;
    v1Emissao = QDate();
    if (!CheckQuitacao->isChecked() || !MemTable1->active()) return;
    // Read straight from the rows: the cursor does not move.
    const int cSel = MemTable1->fieldIndex(QStringLiteral("qSelecao"));
    const int cValor = MemTable1->fieldIndex(periodo_.campoSelecao);
    const int cEmissao = MemTable1->fieldIndex(periodo_.campoEmissao);
    // The mark and value columns are required; the emission column is optional.
    if (cSel < 0 || cValor < 0) return;
    for (int i = 0; i < MemTable1->recordCount(); ++i) {
        if (MemTable1->isNullAt(i, cSel) || !MemTable1->intAt(i, cSel)) continue;
        // A marked row with a null value is counted in vQtdSelec but adds nothing to vTotSelec.
        if (!MemTable1->isNullAt(i, cValor)) vTotSelec += MemTable1->moneyAt(i, cValor);
        ++vQtdSelec;
        if (cEmissao >= 0 && !MemTable1->isNullAt(i, cEmissao)) {
            const QDate d = MemTable1->dateAt(i, cEmissao);
            // Keeps the earliest date: marked rows emitted on the 5th and the 2nd leave v1Emissao
            // on the 2nd.
            if (!v1Emissao.isValid() || d < v1Emissao) v1Emissao = d;
        }
    }
}

// ---- TModeloContas_Exclui ---------------------------------------------------------------------

TModeloContas_Exclui::TModeloContas_Exclui(const DefinicaoConta& d, QWidget* parent)
    : TModeloFinanceiro(parent), conta_(d)
{
    // The browse definition is taken from the account definition; a deletion describes the row by
    // its document, partner and total.
    DefinicaoCadastro c;
    c.nome = d.formExclui;
    c.caption = d.captionAbertas;
    c.prompt = d.promptAbertas;
    c.colunas = d.colunasAbertas;
    c.descricaoExclusao = {d.campo("Documento"), d.campoNomeParceiro, d.campo("Total")};
    c.campoChave = d.campoChave;
    c.flag = d.flag;
    c.rotina = d.formExclui;
    c.acaoInclui = d.acaoInclui;
    c.acaoAltera = d.acaoAltera;
    c.acaoExclui = d.acaoExclui;
    c.acaoImprime = d.acaoImprime;
    c.dicaImprime = d.dicaImprime;
    c.classeListagem = d.classeListagem;
    c.caixaEditor = QSize(680, 360);
    configura(c);

    // The period is over due dates. Marks sum the Valor field, while Total is the field formatted
    // after each search.
    DefinicaoPeriodo p;
    p.titulo = QStringLiteral(" Informe o período de vencimento ");
    p.diasAntes = 15;
    p.diasDepois = 15;
    p.campoValor = d.campo("Total");
    p.selecao = true;
    p.campoSelecao = d.campo("Valor");
    p.campoEmissao = d.campo("Emissao");
    configuraPeriodo(p);

    // The template's convert button becomes the settle button.
    BotaoConverte->setText(QStringLiteral("Quitar"));
    BotaoConverte->setToolTip(QStringLiteral("Realiza a quitação do(s) lançamento(s) selecionado(s)."));
    BotaoConverte->show();
}

void TModeloContas_Exclui::defineFormularios(std::function<TModelo_Inclui*(QWidget*)> inclui,
                                             std::function<TModelo_Altera*(QWidget*)> altera,
                                             std::function<TModelo_Altera*(QWidget*)> quita1,
                                             std::function<TModeloConta_Quita2*(QWidget*)> quita2)
{
    criaInclui_ = std::move(inclui);
    criaAltera_ = std::move(altera);
    criaQuita1_ = std::move(quita1);
    criaQuita2_ = std::move(quita2);
    // Only the insert and edit factories go into def_ for the base template; the two settlement
    // factories stay in this class.
    def_.criaInclui = criaInclui_;
    def_.criaAltera = criaAltera_;
}

void TModeloContas_Exclui::FormShow()
{
    TModeloFinanceiro::FormShow();
    // Settling follows the acaoQuita permission. Searching stays enabled while at least one of
    // edit, delete or settle is allowed.
    BotaoConverte->setEnabled(AcaoHabilitada(conta_.acaoQuita));
    BotaoFiltrar->setEnabled(BotaoAltera->isEnabled() || BotaoExclui->isEnabled() ||
                             BotaoConverte->isEnabled());
}

void TModeloContas_Exclui::BotaoIncluiClick()
{
    PanelBox->setFixedHeight(360);
    TModeloCadastro::BotaoIncluiClick();
}

void TModeloContas_Exclui::BotaoAlteraClick()
{
    if (!BotaoAltera->isEnabled()) return;
    try {
        if (!modeloBotaoAlteraClick()) return;
        PanelBox->setFixedHeight(360);
        abreSplit();
        abreEdicao();
        if (auto* ed = qobject_cast<TModeloConta_Altera*>(editor_)) ed->FormShow();
        if (auto* ed = qobject_cast<TModelo_Altera*>(editor_)) ed->frNome->setFocus(Qt::OtherFocusReason);
    } catch (const std::exception& e) {
        mostraErro(e);
    }
}

void TModeloContas_Exclui::BotaoConverteClick()
{
    if (!BotaoConverte->isEnabled() || !DBGrid1->isVisible()) return;
    try {
        TModeloCadastro::BotaoConverteClick();
        // A pending mark edit is posted, so TotalizaSelecao and the dialog see it.
        if (MemTable1->state() != TableState::Browse) MemTable1->post();
        if (CheckQuitacao->isChecked())
            quitacaoMultipla();
        else
            quitacaoSimples();
    } catch (const std::exception& e) {
        mostraErro(e);
    }
}

void TModeloContas_Exclui::quitacaoMultipla()
{
    TotalizaSelecao();
    // Zero marked rows raises an error, which BotaoConverteClick shows.
    if (vQtdSelec < 1)
        throw Error(
            QStringLiteral("Não existem lançamentos selecionados para realizar a quitação múltipla."));
    if (!criaQuita2_) return;
    std::unique_ptr<TModeloConta_Quita2> dlg(criaQuita2_(window()));
    // The dialog receives the table's rows and the totals computed by TotalizaSelecao.
    dlg->MemQuitacao->setData(*MemTable1);
    dlg->defineSelecao(vQtdSelec, vTotSelec);
    dlg->v1Emissao = v1Emissao;
    dlg->exec();
    // The dialog is destroyed before the list is searched again.
    dlg.reset();
    // Settled or not, the list is read again (which also clears the marks).
    BotaoFiltrarClick();
}

void TModeloContas_Exclui::quitacaoSimples()
{
    ReposicionaCursor(*MemTable1);
    // Raises an error when there is no current row to settle.
    if (!MemTable1->active() || MemTable1->isEmpty())
        throw Error(QStringLiteral("Não há item selecionado para ser quitado."));
    if (!criaQuita1_) return;
    PanelSplitCaption->setText(QStringLiteral("Quitação"));
    PanelBox->setFixedHeight(470);
    abreSplit();
    // Any previous editor is hidden now and deleted later by the event loop.
    if (editor_) {
        editor_->hide();
        editor_->deleteLater();
    }
    TModelo_Altera* ed = criaQuita1_(PanelBox);
    ed->FForm1Ref = this;
    editor_ = ed;
    const qint64 chave = chaveAtual();
    ed->DSaltera->setDataSet(MemTable1);
    PanelBox->layout()->addWidget(ed);
    // Restricts the table to the current row: key 123 gives the filter "<campoChave> = 123". The
    // next BotaoFiltrarClick removes it.
    MemTable1->setFiltered(false);
    MemTable1->setFilter(QStringLiteral("%1 = %2").arg(def_.campoChave).arg(chave));
    MemTable1->setFiltered(true);
    MemTable1->edit();
    // The settlement date starts at today.
    MemTable1->fieldByName(conta_.campo("Quitacao"))->setAsDate(QDate::currentDate());
    if (auto* q = qobject_cast<TModeloConta_Quita1*>(ed)) {
        const QString formato = QStringLiteral("dd/MM/yyyy");
        q->campos.frEmissaoTexto->setText(
            MemTable1->fieldByName(conta_.campo("Emissao"))->asDate().toString(formato));
        q->campos.frVencimentoTexto->setText(
            MemTable1->fieldByName(conta_.campo("Vencimento"))->asDate().toString(formato));
        q->FormShow();
        ed->show();
        q->campos.frQuitacao->setFocus(Qt::OtherFocusReason);
    } else {
        ed->show();
    }
}

void TModeloContas_Exclui::BotaoFecharSplitClick()
{
    // The "Quitação" caption set by quitacaoSimples marks the settlement panel; closing it
    // searches again, which also drops the single-row filter.
    if (MemTable1->active() && PanelSplitCaption->text() == QStringLiteral("Quitação")) {
        modeloBotaoFecharSplitClick();
        BotaoFiltrarClick();
        return;
    }
    TModeloCadastro::BotaoFecharSplitClick();
}

} // namespace orv
