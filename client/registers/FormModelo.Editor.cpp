/*
 * Builds what the insert and edit editors share: a name field, a centred OK button and a grid
 * where registers place their controls, each caption stacked over its control. OK first runs the
 * screen validation, then the subclass's BotaoOKClick. If the count of success messages shown by
 * the data module changed during that call, the typed changes are marked clean. configura must
 * receive the register's DefinicaoEditor before the name is bound and before a validation step can
 * refocus its control. Tab and Enter follow ordemLeitura, and focaEtapa puts the focus back on the
 * control of the step that failed.
 */
#include "registers/FormModelo.Editor.h"

#include "widgets/Digitacao.h"
#include "server/DataModule.h"

#include <QVBoxLayout>
#include <algorithm>

namespace orv {

TModeloEditor::TModeloEditor(QWidget* parent)
    : QWidget(parent), Panel1(new QFrame(this)), Label3(new QLabel(Panel1)), frNome(new DBEdit(Panel1)),
      Panel11(new QFrame(this)), BotaoOK(new QPushButton(QStringLiteral("OK"), Panel11)),
      JvEnterAsTab1(new EnterAsTab(this)), grade_(new QGridLayout(Panel1))
{
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Label3->setObjectName(QStringLiteral("Label3"));
    frNome->setObjectName(QStringLiteral("frNome"));
    Panel11->setObjectName(QStringLiteral("Panel11"));
    BotaoOK->setObjectName(QStringLiteral("BotaoOK"));
    BotaoOK->setToolTip(QStringLiteral("Grava informações no banco de dados."));
    BotaoOK->setAutoDefault(false);
    // Defaults only: configura replaces the case and length with the register's.
    frNome->setCharCase(CharCase::Upper);
    frNome->setMaxChars(40);

    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(6, 6, 6, 6);
    lay->addWidget(Panel1, 1);
    lay->addWidget(Panel11);
    grade_->setContentsMargins(4, 4, 4, 4);
    grade_->setHorizontalSpacing(8);
    grade_->setVerticalSpacing(4);
    auto* bot = new QHBoxLayout(Panel11);
    bot->setContentsMargins(0, 0, 0, 0);
    bot->addStretch();
    bot->addWidget(BotaoOK);
    bot->addStretch();
    connect(BotaoOK, &QPushButton::clicked, this, [this] {
        if (!ValidaDigitacao(this)) return;
        // BotaoOKClick catches its own errors, so the before/after count of shown success messages
        // is how this tells a save that went through from one that only showed an error.
        const int antes = DM ? DM->sucessosExibidos() : 0;
        BotaoOKClick();
        // Saved: what is on screen now is what the server has (or a new, empty record).
        if (DM && DM->sucessosExibidos() != antes) MarcaSemAlteracoes(this);
    });
    AcompanhaAlteracoes(this);
}

void EditaDeNovo(MemTable& t, bool cancela)
{
    try {
        if (!t.active()) return;
        // Cancelling first brings an Insert or Edit table back to Browse, so the next line can
        // reopen it; without 'cancela' a table already editing is left as it is, and an empty one
        // stays in Browse.
        if (cancela && t.state() != TableState::Browse) t.cancel();
        if (t.state() == TableState::Browse && !t.isEmpty()) t.edit();
    } catch (const std::exception&) {
    }
}

void TModeloEditor::configura(const DefinicaoEditor& def)
{
    def_ = def;
    Label3->setText(def.rotuloNome);
    frNome->setCharCase(def.caixaNome);
    frNome->setMaxChars(def.tamanhoNome);
    frNome->bind(fonte(), def.campoNome);
    // Step 1 of the validation is the name, so an error there returns the cursor to frNome.
    focoEtapa(1, frNome);
}

QLabel* TModeloEditor::coloca(QWidget* controle, const QString& texto, int linha, int coluna, int colunas,
                              QLabel* rotulo)
{
    // An existing caption is moved into the cell and relabelled only when 'texto' is not empty, so
    // an empty 'texto' keeps the text it already has.
    if (!rotulo)
        rotulo = new QLabel(texto, Panel1);
    else if (!texto.isEmpty())
        rotulo->setText(texto);
    // Caption and control share one cell widget, so the grid and ordemLeitura see a single item
    // per position; setBuddy lets the caption's mnemonic focus the control.
    auto* celula = new QWidget(Panel1);
    auto* v = new QVBoxLayout(celula);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(1);
    rotulo->setParent(celula);
    controle->setParent(celula);
    v->addWidget(rotulo);
    v->addWidget(controle);
    grade_->addWidget(celula, linha, coluna, 1, colunas);
    rotulo->setBuddy(controle);
    return rotulo;
}

void TModeloEditor::colocaSemRotulo(QWidget* controle, int linha, int coluna, int colunas)
{
    controle->setParent(Panel1);
    grade_->addWidget(controle, linha, coluna, 1, colunas);
}

DBEdit* TModeloEditor::texto(const QString& nome, const QString& campo, int tamanho, CharCase caixa)
{
    auto* e = new DBEdit(Panel1);
    e->setObjectName(nome);
    e->setCharCase(caixa);
    e->setMaxChars(tamanho);
    e->bind(fonte(), campo);
    return e;
}

void TModeloEditor::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    // The template makes BotaoOK before the register adds its fields, so in creation order it
    // would come right after the name: Enter from the name would land on OK (and press it). OK
    // goes after the editor's last control.
    QWidget* ultimo = nullptr;
    // Walks the focus chain from the editor and keeps the last tab-focusable descendant other than
    // OK; the 10000-step cap ends the loop on a chain that never comes back to the editor.
    QWidget* w = nextInFocusChain();
    for (int passos = 0; w && w != this && passos < 10000; ++passos, w = w->nextInFocusChain())
        if (w != BotaoOK && isAncestorOf(w) && (w->focusPolicy() & Qt::TabFocus)) ultimo = w;
    if (ultimo) QWidget::setTabOrder(ultimo, BotaoOK);
}

QList<QWidget*> TModeloEditor::ordemLeitura() const
{
    struct Celula
    {
        int linha, coluna;
        QWidget* w;
    };
    std::vector<Celula> celulas;
    // Spacer items have no widget and are skipped; each widget is keyed by its top-left cell.
    for (int i = 0; i < grade_->count(); ++i) {
        QWidget* w = grade_->itemAt(i)->widget();
        if (!w) continue;
        int linha = 0, coluna = 0, linhas = 0, colunas = 0;
        grade_->getItemPosition(i, &linha, &coluna, &linhas, &colunas);
        celulas.push_back({linha, coluna, w});
    }
    // Example: items at (1,0), (0,3), (0,0) sort to (0,0), (0,3), (1,0); stable_sort keeps
    // insertion order for two items that share a position.
    std::stable_sort(celulas.begin(), celulas.end(), [](const Celula& a, const Celula& b) {
        return a.linha != b.linha ? a.linha < b.linha : a.coluna < b.coluna;
    });
    // Inside a cell its controls go in creation order; a group of radio buttons is one stop, and
    // a control's own parts (a combo's line edit) are not stops of their own.
    QList<QWidget*> ordem;
    const auto parada = [](QWidget* w) {
        return (w->focusPolicy() & Qt::TabFocus) || qobject_cast<DBRadioGroup*>(w);
    };
    const auto acrescenta = [&](QWidget* w) {
        // A widget inside one already listed (a radio button of a listed group) is not a stop of
        // its own.
        for (QWidget* ja : std::as_const(ordem))
            if (ja->isAncestorOf(w)) return;
        ordem << w;
    };
    for (const Celula& c : celulas) {
        if (parada(c.w)) {
            acrescenta(c.w);
            continue;
        }
        // A cell that is not a stop itself, such as a caption-over-control cell or a group box,
        // contributes its focusable descendants in the order findChildren returns them.
        for (QWidget* w : c.w->findChildren<QWidget*>())
            if (parada(w)) acrescenta(w);
    }
    // Removing first and appending keeps OK exactly once and always last.
    ordem.removeAll(BotaoOK);
    ordem << BotaoOK;
    return ordem;
}

bool TModeloEditor::focusNextPrevChild(bool proximo)
{
    // Qt's own chain is the fallback when MoveFoco reports it did not move the focus.
    return MoveFoco(this, ordemLeitura(), proximo) || QWidget::focusNextPrevChild(proximo);
}

void TModeloEditor::executaValidacao(MemTable& t)
{
    if (def_.valida) def_.valida(t);
}

void TModeloEditor::mostraErro(const std::exception& e)
{
    const QString texto = TextoErro(e);
    if (DM) DM->MyMessage(texto, QStringLiteral("OK"), this, TipoMensagem::Erro);
}

void TModeloEditor::focaEtapa()
{
    if (!def_.etapa) return;
    // vEtapa is read through the pointer at error time, so it names the step the validation
    // stopped at; with no pointer, no control for that step, or a disabled or hidden control, the
    // focus stays where it is.
    if (QWidget* w = focos_.value(*def_.etapa)) {
        if (w->isEnabled() && w->isVisibleTo(this)) w->setFocus(Qt::OtherFocusReason);
    }
}

} // namespace orv
