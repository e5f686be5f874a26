/*
 * Provides the register browse template: a filter bar and grid over MemTable1 fill the page, and a
 * button row below runs include, edit, delete, print and close. configura copies a
 * DefinicaoCadastro that drives the rest: flag and rotina for the server search and delete,
 * campoChave for the row key, the columns, the action names that gate the buttons, and the
 * factories that build editors. Include and edit open SplitView1, a panel laid over the whole
 * form, and place one editor at a time in PanelBox. Editing restricts MemTable1 to the chosen key
 * and puts it in edit, so the editor works on the list's own row. Closing the panel cancels
 * unposted changes and drops that filter; the full return can also re-run the search and find the
 * row again. The free helpers for grid width, title sorting and cursor re-seating are also used by
 * the modal search dialog.
 */
#include "registers/FormModelo.Cadastros.h"

#include "widgets/Digitacao.h"
#include "core/Acoes.h"
#include "core/FormRegistry.h"
#include "registers/FormModelo.Alteracao.h"
#include "registers/FormModelo.Inclusoes.h"
#include "server/DataModule.h"
#include "server/FuncTAB_HORSE.h"
#include "server/TokenFormulario.h"

#include <QCloseEvent>
#include <QDialog>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QVBoxLayout>

namespace orv {

// Spreads the viewport's spare width over the visible columns. For example, a 620-pixel viewport
// with columns summing to 400 and 4 visible gives (620 - 400 - 20) / 4 = 50 more each. If the
// columns are wider than the viewport, extra is negative and every visible column shrinks. Nothing
// changes for a hidden grid, when no column is visible, or when the column total already equals
// the grid's width.
void RedimensionaDBGrid(DBGrid* grid)
{
    if (!grid || grid->isHidden()) return;
    int n = 0; // hidden columns (the marks of the financial browses) take no share
    for (int i = 0; i < grid->columnCountShown(); ++i)
        if (!grid->isColumnHidden(i)) ++n;
    if (n == 0) return;
    const int soma = grid->columnsWidth();
    if (soma == grid->width()) return;
    // With a 603-pixel viewport the same way gives 183 / 4 = 45, so 3 pixels stay unused.
    const int extra = (grid->viewport()->width() - soma - 20) / n; // truncates toward zero
    for (int i = 0; i < grid->columnCountShown(); ++i)
        if (!grid->isColumnHidden(i)) grid->setColumnWidth(i, grid->columnWidth(i) + extra);
}

// Rebuilds an index named after the field on each call and moves to the first row. The state
// toggles: a direcao other than "DESC" builds the index with true and sets "DESC", and "DESC"
// builds it with false and clears direcao, so clicks alternate. An empty or unknown field name is
// ignored.
void OrdenaPorTitulo(MemTable& t, const QString& campo, QString& direcao)
{
    if (campo.isEmpty() || t.fieldIndex(campo) < 0) return;
    if (t.hasIndex(campo)) {
        // The index in use is detached before it is deleted.
        if (t.indexName().compare(campo, Qt::CaseInsensitive) == 0) t.setIndexName(QString());
        t.deleteIndex(campo);
    }
    if (direcao == QLatin1String("DESC")) {
        t.addIndex(campo, campo, false);
        t.setIndexName(campo);
        direcao.clear();
    } else {
        t.addIndex(campo, campo, true);
        t.setIndexName(campo);
        direcao = QStringLiteral("DESC");
    }
    t.first();
}

// Acts only on an open table whose cursor is past the end. Any exception from the moves is
// swallowed, so callers never fail here.
void ReposicionaCursor(MemTable& t)
{
    if (!t.active() || !t.eof()) return;
    try {
        t.prior();
        if (!t.bof()) t.next();
    } catch (const std::exception&) {
    }
}

TModeloCadastro::TModeloCadastro(QWidget* parent)
    : QWidget(parent), SplitView1(new QFrame(this)), PanelSplit(new QFrame(SplitView1)),
      PanelSplitCaption(new QLabel(PanelSplit)), BotaoFecharSplit(new QPushButton(PanelSplit)),
      PanelBox(new QFrame(SplitView1)), PanelCadastro(new QWidget(this)), PanelConsulta(new QWidget(PanelCadastro)),
      Panel2(new QWidget(PanelConsulta)), PanelFiltro0(new QLabel(QStringLiteral("Filtro"), Panel2)),
      PanelFiltro1(new QWidget(Panel2)), Label1(new QLabel(PanelFiltro1)), frFiltro(new DBEdit(PanelFiltro1)),
      PanelFiltro2(new QWidget(Panel2)), BotaoFiltrar(new QPushButton(PanelFiltro2)),
      DBGrid1(new DBGrid(PanelConsulta)),
      LblPesq(new QLabel(QStringLiteral("Não existem registros que atendam ao filtro solicitado."), PanelConsulta)),
      Panel1(new QWidget(PanelCadastro)), BotaoInclui(new QPushButton(QStringLiteral("Incluir"), Panel1)),
      BotaoAltera(new QPushButton(QStringLiteral("Alterar"), Panel1)),
      BotaoExclui(new QPushButton(QStringLiteral("Excluir"), Panel1)),
      BotaoImprime(new QPushButton(QStringLiteral("Imprimir"), Panel1)),
      BotaoConverte(new QPushButton(QStringLiteral("Converter"), Panel1)),
      BotaoFechar(new QPushButton(QStringLiteral("Fechar"), Panel1)), MemTable1(new MemTable(this)),
      DSconsulta(new DataSource(this, MemTable1)), JvEnterAsTab1(new EnterAsTab(this))
{
    // Each widget and the table get an object name equal to its member's name.
    const std::pair<QObject*, const char*> nomes[] = {
        {SplitView1, "SplitView1"},   {PanelSplit, "PanelSplit"},       {BotaoFecharSplit, "BotaoFecharSplit"},
        {PanelBox, "PanelBox"},       {PanelCadastro, "PanelCadastro"}, {PanelConsulta, "PanelConsulta"},
        {Panel2, "Panel2"},           {PanelFiltro0, "PanelFiltro0"},   {PanelFiltro1, "PanelFiltro1"},
        {Label1, "Label1"},           {frFiltro, "frFiltro"},           {PanelFiltro2, "PanelFiltro2"},
        {BotaoFiltrar, "BotaoFiltrar"}, {DBGrid1, "DBGrid1"},           {LblPesq, "LblPesq"},
        {Panel1, "Panel1"},           {BotaoInclui, "BotaoInclui"},     {BotaoAltera, "BotaoAltera"},
        {BotaoExclui, "BotaoExclui"}, {BotaoImprime, "BotaoImprime"},   {BotaoConverte, "BotaoConverte"},
        {BotaoFechar, "BotaoFechar"}, {MemTable1, "MemTable1"},         {DSconsulta, "DSconsulta"},
    };
    for (const auto& [o, n] : nomes) o->setObjectName(QLatin1String(n));

    // Filter bar
    frFiltro->setCharCase(CharCase::Upper);
    frFiltro->setMaxChars(60);
    BotaoFiltrar->setText(QStringLiteral("Pesquisar"));
    PanelFiltro0->setStyleSheet(QStringLiteral("font-weight: bold;"));
    auto* f1 = new QVBoxLayout(PanelFiltro1);
    f1->setContentsMargins(0, 0, 0, 0);
    f1->setSpacing(1);
    f1->addWidget(Label1);
    f1->addWidget(frFiltro);
    auto* f2 = new QVBoxLayout(PanelFiltro2);
    f2->setContentsMargins(0, 0, 0, 0);
    f2->addStretch();
    f2->addWidget(BotaoFiltrar);
    auto* bar = new QHBoxLayout(Panel2);
    bar->setContentsMargins(4, 4, 4, 4);
    bar->addWidget(PanelFiltro0);
    bar->addWidget(PanelFiltro1, 1);
    bar->addWidget(PanelFiltro2);
    // The bar keeps its height when neither the grid nor the empty-result label is shown.
    Panel2->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);

    DBGrid1->setDataSource(DSconsulta);
    // Tab leaves the list for the buttons below it (Incluir, Alterar, ...); the arrows move in it.
    DBGrid1->setTabKeyNavigation(false);
    DBGrid1->hide();
    LblPesq->hide();
    LblPesq->setAlignment(Qt::AlignCenter);
    // The filter bar keeps its height and its place at the top whether the grid shows or not; the
    // spacer takes the page while neither the grid nor LblPesq is shown.
    Panel2->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto* cons = new QVBoxLayout(PanelConsulta);
    cons->setContentsMargins(0, 0, 0, 0);
    cons->addWidget(Panel2, 0, Qt::AlignTop);
    cons->addWidget(DBGrid1, 1);
    cons->addWidget(LblPesq, 1);
    cons->addStretch(0);

    BotaoInclui->setToolTip(QStringLiteral("Nova inclusão."));
    BotaoAltera->setToolTip(QStringLiteral("Altera o registro selecionado."));
    BotaoExclui->setToolTip(QStringLiteral("Exclui o registro selecionado."));
    BotaoImprime->hide();
    BotaoConverte->hide();
    auto* botoes = new QHBoxLayout(Panel1);
    botoes->setContentsMargins(4, 4, 4, 4);
    for (QPushButton* b : {BotaoInclui, BotaoAltera, BotaoExclui, BotaoImprime, BotaoConverte}) {
        b->setAutoDefault(false);
        botoes->addWidget(b);
    }
    botoes->addStretch();
    BotaoFechar->setAutoDefault(false);
    botoes->addWidget(BotaoFechar);
    // From the list, Tab goes along its buttons (hidden ones are skipped) and Enter presses one.
    QWidget::setTabOrder(DBGrid1, BotaoInclui);
    QWidget::setTabOrder(BotaoInclui, BotaoAltera);
    QWidget::setTabOrder(BotaoAltera, BotaoExclui);
    QWidget::setTabOrder(BotaoExclui, BotaoImprime);
    QWidget::setTabOrder(BotaoImprime, BotaoConverte);
    QWidget::setTabOrder(BotaoConverte, BotaoFechar);

    auto* cad = new QVBoxLayout(PanelCadastro);
    cad->setContentsMargins(0, 0, 0, 0);
    cad->addWidget(PanelConsulta, 1);
    cad->addWidget(Panel1);
    auto* form = new QVBoxLayout(this);
    form->setContentsMargins(0, 0, 0, 0);
    form->addWidget(PanelCadastro);

    // Side panel: covers the whole form when open (not part of the layout).
    SplitView1->setAutoFillBackground(true);
    SplitView1->setFrameShape(QFrame::StyledPanel);
    PanelSplit->setFixedHeight(32);
    PanelSplit->setAutoFillBackground(true);
    QFont tf(QStringLiteral("Arial"));
    tf.setBold(true);
    tf.setItalic(true);
    tf.setPointSize(11);
    PanelSplitCaption->setFont(tf);
    PanelSplitCaption->setAlignment(Qt::AlignCenter);
    BotaoFecharSplit->setText(QStringLiteral("Retorna"));
    BotaoFecharSplit->setToolTip(QStringLiteral("Retorna"));
    BotaoFecharSplit->setAutoDefault(false);
    auto* ps = new QHBoxLayout(PanelSplit);
    ps->setContentsMargins(4, 2, 4, 2);
    ps->addWidget(BotaoFecharSplit);
    ps->addWidget(PanelSplitCaption, 1);
    PanelBox->setFrameShape(QFrame::StyledPanel);
    auto* box = new QVBoxLayout(PanelBox);
    box->setContentsMargins(0, 0, 0, 0);
    // The event filter recentres PanelBox whenever SplitView1 changes size.
    SplitView1->installEventFilter(this);
    SplitView1->hide(); // FormCreate: closed

    connect(BotaoFiltrar, &QPushButton::clicked, this, [this] {
        // The filter bar's input is validated first; an invalid entry blocks the search.
        if (ValidaDigitacao(Panel2)) BotaoFiltrarClick();
    });
    connect(BotaoInclui, &QPushButton::clicked, this, [this] { BotaoIncluiClick(); });
    connect(BotaoAltera, &QPushButton::clicked, this, [this] { BotaoAlteraClick(); });
    connect(BotaoExclui, &QPushButton::clicked, this, [this] { BotaoExcluiClick(); });
    connect(BotaoImprime, &QPushButton::clicked, this, [this] { BotaoImprimeClick(); });
    connect(BotaoConverte, &QPushButton::clicked, this, [this] { BotaoConverteClick(); });
    connect(BotaoFechar, &QPushButton::clicked, this, [this] { BotaoFecharClick(); });
    connect(BotaoFecharSplit, &QPushButton::clicked, this, [this] {
        // Retorna asks before discarding editor changes; a "No" keeps the panel open.
        if (confirmaDescarte()) BotaoFecharSplitClick();
    });
    connect(DBGrid1, &DBGrid::titleClicked, this, [this](int c, const QString&) { DBGrid1TitleClick(c); });
    connect(DBGrid1, &DBGrid::resized, this, [this] { RedimensionaDBGrid(DBGrid1); }); // PanelConsultaResize
    connect(DBGrid1, &QAbstractItemView::doubleClicked, this, [this] {
        // A double-click edits only when Alterar could be pressed, so a hidden or disabled Alterar
        // also blocks the grid route.
        if (BotaoAltera->isEnabled() && BotaoAltera->isVisible()) BotaoAlteraClick();
    });
}

TModeloCadastro::~TModeloCadastro() = default;

// Must run before the first show, since FormShow reads def_ once. An invalid caixaEditor gives a
// 370x200 editor box, and the print button appears only when a hint is defined.
void TModeloCadastro::configura(const DefinicaoCadastro& def)
{
    def_ = def;
    setObjectName(def.nome);
    setWindowTitle(def.caption);
    Label1->setText(def.prompt);
    DBGrid1->setColumns(def.colunas);
    PanelBox->setFixedSize(def.caixaEditor.isValid() ? def.caixaEditor : QSize(370, 200));
    if (!def.dicaImprime.isEmpty()) {
        BotaoImprime->setToolTip(def.dicaImprime);
        BotaoImprime->show();
    }
}

// ---- side panel -------------------------------------------------------------------------------

void TModeloCadastro::abreSplit()
{
    SplitView1->setGeometry(0, 0, width(), height());
    SplitView1->show();
    SplitView1->raise();
    // The browse under the editor takes neither the focus nor a shortcut while it is covered.
    PanelCadastro->setEnabled(false);
    // PanelBox is centred right away, since the panel may not change size while it opens.
    centraPanelBox();
}

// The editor is deleted later, not at once, because this runs inside the editor's own OK handler
// (modeloBotaoOKClick, then BotaoFecharSplitClick), so it must outlive that call.
void TModeloCadastro::fechaSplit()
{
    SplitView1->hide();
    PanelCadastro->setEnabled(true);
    if (editor_) {
        editor_->hide();
        editor_->deleteLater();
        editor_ = nullptr;
    }
}

// For an 800x600 panel, a 370x200 box and a 32-pixel header: left = 400 - 185 = 215, and top =
// (600 - 200 - 92) / 2 + 32 = 186.
void TModeloCadastro::centraPanelBox()
{
    const int w = SplitView1->width(), h = SplitView1->height();
    PanelSplit->setGeometry(0, 0, w, PanelSplit->height());
    const int left = w / 2 - PanelBox->width() / 2;
    const int top = (h - PanelBox->height() - 92) / 2 + PanelSplit->height();
    PanelBox->move(left, top);
}

bool TModeloCadastro::eventFilter(QObject* o, QEvent* e)
{
    // Returning the base class's answer lets the resize still reach SplitView1.
    if (o == SplitView1 && e->type() == QEvent::Resize) centraPanelBox(); // SplitView1Resize
    return QWidget::eventFilter(o, e);
}

void TModeloCadastro::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    // Also while the page is hidden (another tab): the pending resize arrives before the show.
    if (splitAberto()) SplitView1->setGeometry(0, 0, width(), height());
}

void TModeloCadastro::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    if (splitAberto()) {
        SplitView1->setGeometry(0, 0, width(), height());
        SplitView1->raise();
    }
    // mostrado_ makes FormShow run once, on the first show, and not on each tab switch.
    if (!mostrado_) {
        mostrado_ = true;
        FormShow();
    }
}

void TModeloCadastro::keyPressEvent(QKeyEvent* e)
{
    // Esc with the panel open only closes the panel, with no new search or row lookup; otherwise
    // it closes the whole form, and closeEvent can still refuse that.
    if (e->key() == Qt::Key_Escape) {
        if (splitAberto()) {
            if (confirmaDescarte()) modeloBotaoFecharSplitClick();
        } else {
            close();
        }
        return;
    }
    QWidget::keyPressEvent(e);
}

// The answer is true without asking when the panel is closed, no editor exists, nothing changed or
// DM is missing. A "Yes" marks the editor unchanged, so a later check on the same editor does not
// ask again.
bool TModeloCadastro::confirmaDescarte()
{
    if (!splitAberto() || !editor_ || !TemAlteracoes(editor_)) return true;
    if (!DM) return true;
    if (DM->MyMessage(QStringLiteral("Descartar as alterações?"), QStringLiteral("YesNo"), this,
                      TipoMensagem::Confirmacao, true) == mrYes) {
        MarcaSemAlteracoes(editor_);
        return true;
    }
    return false;
}

// An ignored event keeps the form; WA_DeleteOnClose is set only when the close goes ahead.
void TModeloCadastro::closeEvent(QCloseEvent* e)
{
    if (!confirmaDescarte()) {
        e->ignore();
        return;
    }
    setAttribute(Qt::WA_DeleteOnClose); // FormClose: the tab sheet goes with the form
    QWidget::closeEvent(e);
}

// ---- handlers -----------------------------------------------------------------------------------

void TModeloCadastro::FormShow()
{
    // Include and delete buttons are hidden without an action name, while Alterar is only
    // disabled. Searching is allowed only when editing or deleting is, since a list is needed for
    // nothing else.
    if (def_.acaoInclui.isEmpty()) {
        BotaoInclui->hide();
        BotaoInclui->setEnabled(false);
    } else {
        BotaoInclui->setEnabled(AcaoHabilitada(def_.acaoInclui));
    }
    BotaoAltera->setEnabled(!def_.acaoAltera.isEmpty() && AcaoHabilitada(def_.acaoAltera));
    if (def_.acaoExclui.isEmpty()) {
        BotaoExclui->hide();
        BotaoExclui->setEnabled(false);
    } else {
        BotaoExclui->setEnabled(AcaoHabilitada(def_.acaoExclui));
    }
    BotaoFiltrar->setEnabled(BotaoAltera->isEnabled() || BotaoExclui->isEnabled());
    // The listing opens once its form exists in the program.
    BotaoImprime->setEnabled(!def_.acaoImprime.isEmpty() && AcaoHabilitada(def_.acaoImprime) &&
                             formularioRegistrado(def_.classeListagem));
    frFiltro->setFocus(Qt::OtherFocusReason);
}

void TModeloCadastro::mostraErro(const std::exception& e)
{
    const QString texto = TextoErro(e);
    if (DM) DM->MyMessage(texto, QStringLiteral("OK"), this, TipoMensagem::Erro);
    frFiltro->setFocus(Qt::OtherFocusReason);
}

// This assumes an open table on a row and a field named campoChave.
qint64 TModeloCadastro::chaveAtual() const
{
    return MemTable1->fieldByName(def_.campoChave)->asLargeInt();
}

// The version of the first "_Versao" field travels with the delete. No such field, or a null one,
// sends none.
std::optional<qint64> TModeloCadastro::versaoAtual() const
{
    for (int i = 0; i < MemTable1->fieldCount(); ++i) {
        const QString nome = MemTable1->fieldDef(i).name;
        if (!nome.endsWith(QLatin1String("_Versao"), Qt::CaseInsensitive)) continue;
        const Field* f = MemTable1->findField(nome);
        if (!f || f->isNull()) return std::nullopt;
        return f->asLargeInt();
    }
    return std::nullopt;
}

// Used when the register has no server search (negative flag): it only checks the filter and loads
// nothing.
void TModeloCadastro::modeloBotaoFiltrarClick()
{
    DBGrid1->hide();
    LblPesq->hide();
    if (frFiltro->text().isEmpty()) {
        DM->MyMessage(QStringLiteral("O filtro precisa ser informado."), QStringLiteral("OK"), this,
                      TipoMensagem::Erro);
        frFiltro->setFocus(Qt::OtherFocusReason);
    }
}

void TModeloCadastro::Pesquisa()
{
    EscopoToken escopo(this);
    ConsultaDados(*MemTable1, def_.flag, frFiltro->text(), true, def_.rotina);
}

// The required filter is trimmed here, so a filter of only spaces counts as empty.
void TModeloCadastro::BotaoFiltrarClick()
{
    if (def_.flag < 0) {
        modeloBotaoFiltrarClick();
        return;
    }
    DBGrid1->hide();
    LblPesq->hide();
    try {
        if (def_.filtroObrigatorio && frFiltro->text().trimmed().isEmpty()) {
            DM->MyMessage(QStringLiteral("É necessário informar o filtro a ser pesquisado"), QStringLiteral("OK"),
                          this, TipoMensagem::Erro);
            frFiltro->setFocus(Qt::OtherFocusReason);
            return;
        }
        // The table is closed before searching, so a failed search leaves the list empty with both
        // result widgets hidden.
        MemTable1->close();
        Pesquisa();
        ConfiguraGrid();
    } catch (const std::exception& e) {
        mostraErro(e);
    }
}

void TModeloCadastro::ConfiguraGrid()
{
    DSconsulta->setDataSet(MemTable1);
    DBGrid1->setDataSource(DSconsulta);
    // Focus moves only to a visible, enabled widget; the page may sit in a hidden tab or under the
    // panel.
    if (MemTable1->active() && !MemTable1->isEmpty()) {
        DBGrid1->show();
        RedimensionaDBGrid(DBGrid1);
        if (DBGrid1->isVisible() && DBGrid1->isEnabled()) DBGrid1->setFocus(Qt::OtherFocusReason);
    } else {
        LblPesq->show();
        if (frFiltro->isVisible() && frFiltro->isEnabled()) frFiltro->setFocus(Qt::OtherFocusReason);
    }
}

void TModeloCadastro::modeloBotaoIncluiClick()
{
    PanelSplitCaption->setText(QStringLiteral("Inclusão"));
    abreSplit();
}

// Any previous editor is replaced. NovoRegistro runs after the editor is shown and placed in
// PanelBox.
void TModeloCadastro::BotaoIncluiClick()
{
    modeloBotaoIncluiClick();
    if (!def_.criaInclui) return;
    if (editor_) {
        editor_->hide();
        editor_->deleteLater();
    }
    TModelo_Inclui* ed = def_.criaInclui(PanelBox);
    editor_ = ed;
    PanelBox->layout()->addWidget(ed);
    ed->show();
    ed->NovoRegistro();
}

bool TModeloCadastro::modeloBotaoAlteraClick()
{
    // The cursor is re-seated first so that a cursor past the end still counts as a selected row.
    ReposicionaCursor(*MemTable1);
    if (!MemTable1->active() || MemTable1->isEmpty()) {
        DM->MyMessage(QStringLiteral("Não há item selecionado para ser alterado."), QStringLiteral("OK"), this,
                      TipoMensagem::Erro);
        return false;
    }
    PanelSplitCaption->setText(QStringLiteral("Alteração"));
    abreSplit();
    return true;
}

// The key is read before the filter, while the cursor is still on the chosen row. With campoChave
// "Codigo" and key 42 the filter reads "Codigo = 42". Filtering is switched off before the new
// text is set, so it replaces any earlier filter.
void TModeloCadastro::abreEdicao()
{
    if (!def_.criaAltera) return;
    if (editor_) {
        editor_->hide();
        editor_->deleteLater();
    }
    TModelo_Altera* ed = def_.criaAltera(PanelBox);
    ed->FForm1Ref = this;
    editor_ = ed;
    // The editor works on the list's row, restricted to it and in edit state.
    const qint64 chave = chaveAtual();
    ed->DSaltera->setDataSet(MemTable1);
    MemTable1->setFiltered(false);
    MemTable1->setFilter(QStringLiteral("%1 = %2").arg(def_.campoChave).arg(chave));
    MemTable1->setFiltered(true);
    MemTable1->edit();
    PanelBox->layout()->addWidget(ed);
    ed->show();
    ed->frNome->setFocus(Qt::OtherFocusReason);
}

void TModeloCadastro::BotaoAlteraClick()
{
    // The check repeats here because handlers can call this directly, not only through the button.
    if (!BotaoAltera->isEnabled()) return;
    try {
        if (!modeloBotaoAlteraClick()) return;
        abreEdicao();
    } catch (const std::exception& e) {
        mostraErro(e);
    }
}

bool TModeloCadastro::selecaoParaExclusao()
{
    ReposicionaCursor(*MemTable1);
    if (!MemTable1->active() || MemTable1->isEmpty()) {
        DM->MyMessage(QStringLiteral("Não há item selecionado para ser excluído."), QStringLiteral("OK"), this,
                      TipoMensagem::Erro);
        return false;
    }
    return true;
}

// Describes the row for the delete prompt, from the fields in descricaoExclusao or else the first
// text column. Null or blank values are skipped. Text values are trimmed, so "CAIXA " and "CENTRO"
// give "CAIXA - CENTRO".
QString TModeloCadastro::descricaoSelecionado() const
{
    QStringList campos = def_.descricaoExclusao;
    if (campos.isEmpty()) // the register's name: its first text column
        for (const GridColumn& c : def_.colunas)
            if (const Field* f = MemTable1->findField(c.field); f && f->dataType() == FieldType::String) {
                campos << c.field;
                break;
            }
    QStringList partes;
    for (const QString& nome : campos) {
        const Field* f = MemTable1->findField(nome);
        if (!f || f->isNull()) continue;
        QString v;
        switch (f->dataType()) {
        case FieldType::Money: v = QStringLiteral("R$ ") + f->asMoney().format(u",0.00"); break;
        case FieldType::Date: v = f->asDate().toString(QStringLiteral("dd/MM/yyyy")); break;
        default: v = f->asString().trimmed();
        }
        if (!v.isEmpty()) partes << v;
    }
    return partes.join(QStringLiteral(" - "));
}

bool TModeloCadastro::confirmaExclusao(const QString& pergunta)
{
    // The description, when there is one, goes on its own line under the question.
    const QString oque = descricaoSelecionado();
    return DM->MyMessage(oque.isEmpty() ? pergunta : pergunta + QLatin1Char('\n') + oque, QStringLiteral("YesNo"),
                         this, TipoMensagem::Confirmacao, true) == mrYes;
}

void TModeloCadastro::BotaoExcluiClick()
{
    if (!BotaoExclui->isEnabled()) return;
    try {
        if (!selecaoParaExclusao()) return;
        if (!confirmaExclusao()) return;
        {
            EscopoToken escopo(this);
            // The server delete comes first: if it throws, the local row is kept and the error is
            // shown.
            ExcluiDados(chaveAtual(), def_.flag, def_.rotina, versaoAtual());
        }
        MemTable1->deleteRecord();
        // When the last row is deleted, the search runs again so that the "no records" label
        // replaces the empty grid.
        if (MemTable1->isEmpty()) BotaoFiltrarClick();
    } catch (const std::exception& e) {
        mostraErro(e);
    }
}

void TModeloCadastro::BotaoImprimeClick()
{
    if (MemTable1->active()) ReposicionaCursor(*MemTable1);
    if (def_.classeListagem.isEmpty()) return;
    const FabricaFormulario fabrica = fabricaFormulario(def_.classeListagem);
    if (!fabrica) return;
    // The listing form gets this form as parent and runs modally when it is a dialog; it is
    // deleted either way.
    QWidget* w = fabrica(this);
    if (auto* dlg = qobject_cast<QDialog*>(w))
        dlg->exec();
    delete w;
}

void TModeloCadastro::BotaoConverteClick()
{
    if (MemTable1->active()) ReposicionaCursor(*MemTable1);
}

void TModeloCadastro::BotaoFecharClick()
{
    close();
}

// Cancels any unposted edit and drops the key filter, so the whole list shows again.
void TModeloCadastro::modeloBotaoFecharSplitClick()
{
    fechaSplit();
    if (MemTable1->active()) {
        if (MemTable1->state() != TableState::Browse) MemTable1->cancel();
        if (MemTable1->filtered() || !MemTable1->filter().isEmpty()) {
            MemTable1->setFiltered(false);
            MemTable1->setFilter(QString());
        }
    }
}

void TModeloCadastro::BotaoFecharSplitClick()
{
    // The key is saved before the panel closes, while the filter still holds the edited row. An
    // empty table, as after an include on an empty list, saves no key and nothing is located. A
    // failed locate is ignored.
    if (!MemTable1->active() || def_.campoChave.isEmpty()) {
        modeloBotaoFecharSplitClick();
        return;
    }
    QVariant chave;
    if (!MemTable1->isEmpty()) chave = MemTable1->fieldByName(def_.campoChave)->asLargeInt();
    modeloBotaoFecharSplitClick();
    if (def_.pesquisaAoRetornar) BotaoFiltrarClick();
    try {
        if (chave.isValid() && MemTable1->active()) MemTable1->locate(def_.campoChave, chave);
    } catch (const std::exception&) {
    }
}

void TModeloCadastro::DBGrid1TitleClick(int coluna)
{
    if (!MemTable1->active()) return;
    try {
        // Sorting errors are shown like any other error instead of leaving the handler.
        OrdenaPorTitulo(*MemTable1, DBGrid1->fieldNameOf(coluna), FDirecaoIndice);
    } catch (const std::exception& e) {
        mostraErro(e);
    }
}

} // namespace orv
