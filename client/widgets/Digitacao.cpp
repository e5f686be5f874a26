/*
 * Strict readers of typed amounts and dates, per-control error checks, and an application-wide
 * event filter that refuses to let the focus leave a control holding an error. Errors go through a
 * replaceable warning function; avisa shows it and gives the control the focus again with its text
 * selected. ValidaDigitacao checks a whole form at once, while the guard checks the focused
 * control on clicks, Tab, Enter and shortcuts. The same filter marks typed changes on roots that
 * follow them, kept as the dynamic properties orvAcompanhaAlteracoes and orvAlterado.
 */
#include "widgets/Digitacao.h"

#include "widgets/DBControls.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <QMessageBox>
#include <QPointer>
#include <QMouseEvent>
#include <QSpinBox>
#include <QWindow>

namespace orv {

namespace {

QString amostra(QStringView texto)
{
    // Messages quote at most 30 characters of what was typed, trimmed, with an ellipsis when cut.
    QString t = texto.trimmed().toString();
    if (t.size() > 30) t = t.left(30) + QStringLiteral("…");
    return t;
}

bool soDigitos(QStringView s)
{
    // Empty is not digits, so callers reject empty groups, parts and decimals through this check.
    if (s.isEmpty()) return false;
    for (QChar c : s)
        if (c < u'0' || c > u'9') return false;
    return true;
}

} // namespace

QString TextoLimiteValor(QStringView texto, Money maximo)
{
    return QStringLiteral("Valor fora do limite: \"%1\". O maior valor aceito é %2.")
        .arg(amostra(texto), maximo.format(u",0.00"));
}

// Example: "1.234,56" splits at the comma into "1.234" and "56", the groups "1" and "234" pass,
// digitos becomes "1234" and the result is 1234 * Scale + 56 * (Scale / 100) units.
std::optional<Money> LeValorDigitado(QStringView texto, QString* erro)
{
    auto falha = [&](const QString& porque) -> std::optional<Money> {
        if (erro) *erro = porque;
        return std::nullopt;
    };
    const QString formato = QStringLiteral("Valor inválido: \"%1\". Digite o valor como 1.234,56 (vírgula antes dos "
                                           "centavos, pontos só entre milhares).")
                                .arg(amostra(texto));
    QStringView t = texto.trimmed();
    bool negativo = false;
    // The sign comes before the currency mark: "-R$ 5" is read, while "R$ -5" leaves "-5", which
    // fails the digit check.
    if (t.startsWith(u'-') || t.startsWith(u'+')) {
        negativo = t.front() == u'-';
        t = t.mid(1).trimmed();
    }
    if (t.startsWith(u"R$")) t = t.mid(2).trimmed();
    if (t.isEmpty()) return falha(formato);
    // Only the first comma splits; a second one ends up in decimais and fails the digit check.
    const qsizetype virgula = t.indexOf(u',');
    QStringView inteira = virgula >= 0 ? t.left(virgula) : t;
    const QStringView decimais = virgula >= 0 ? t.mid(virgula + 1) : QStringView();
    // A trailing comma such as "12," is refused.
    if (virgula >= 0 && (decimais.isEmpty() || !soDigitos(decimais))) return falha(formato);
    // "1,234" is refused with the two-decimals message, not read as a thousands group.
    if (decimais.size() > 2)
        return falha(QStringLiteral("Valor inválido: \"%1\". O valor aceita no máximo duas casas decimais.")
                         .arg(amostra(texto)));
    QString digitos;
    // The first group takes one to three digits and every later group exactly three: "1.234.567"
    // passes, "12.34", "1234.567" and ".5" do not.
    if (inteira.contains(u'.')) {
        const QList<QStringView> grupos = inteira.split(u'.');
        if (grupos.first().size() < 1 || grupos.first().size() > 3 || !soDigitos(grupos.first()))
            return falha(formato);
        for (qsizetype i = 1; i < grupos.size(); ++i)
            if (grupos[i].size() != 3 || !soDigitos(grupos[i])) return falha(formato);
        digitos = inteira.toString().remove(u'.');
    } else {
        // An empty integer part is allowed here, so ",50" is read as fifty hundredths.
        if (!inteira.isEmpty() && !soDigitos(inteira)) return falha(formato);
        digitos = inteira.toString();
    }
    if (digitos.isEmpty() && decimais.isEmpty()) return falha(formato);
    while (digitos.size() > 1 && digitos.front() == u'0') digitos.remove(0, 1);
    const QString limite = TextoLimiteValor(texto, kMaximoValor);
    // More than 13 integer digits is refused as out of limit before any conversion.
    if (digitos.size() > 13) return falha(limite);
    int64_t unidades = digitos.isEmpty() ? 0 : digitos.toLongLong() * Money::Scale;
    if (!decimais.isEmpty())
        unidades += decimais.toString().leftJustified(2, u'0').toLongLong() * (Money::Scale / 100);
    const Money m = Money::fromUnits(negativo ? -unidades : unidades);
    // The final limit is symmetric: anything beyond kMaximoValor or below its negative is refused.
    if (m > kMaximoValor || m < -kMaximoValor) return falha(limite);
    return m;
}

bool DataEmBranco(QStringView texto)
{
    // Only slashes, underscores and spaces (an empty input mask) count as blank; an empty text is
    // blank as well.
    for (QChar c : texto)
        if (c != u'/' && c != u'_' && !c.isSpace()) return false;
    return true;
}

QDate LeDataDigitada(QStringView texto, QString* erro)
{
    const QString t = texto.trimmed().toString();
    QString dia, mes, ano;
    if (t.contains(u'/')) {
        const QStringList partes = t.split(u'/');
        // With slashes there must be exactly three parts; otherwise dia, mes and ano stay empty
        // and the form check below fails.
        if (partes.size() == 3) {
            dia = partes[0].trimmed();
            mes = partes[1].trimmed();
            ano = partes[2].trimmed();
        }
    } else if (soDigitos(t) && (t.size() == 8 || t.size() == 6)) {
        dia = t.left(2);
        mes = t.mid(2, 2);
        ano = t.mid(4);
    }
    // "5/3/2027" passes with one-digit day and month; a three-digit year never does.
    const bool forma = soDigitos(dia) && soDigitos(mes) && soDigitos(ano) && dia.size() <= 2 &&
                       mes.size() <= 2 && (ano.size() == 4 || ano.size() == 2);
    if (!forma) {
        if (erro)
            *erro = QStringLiteral("Data inválida: \"%1\". Digite a data como dd/mm/aaaa (por exemplo 05/03/2027).")
                        .arg(amostra(texto));
        return {};
    }
    int a = ano.toInt();
    if (ano.size() == 2) {
        // Two-digit years fall in the hundred years that end 20 years from now.
        const int fim = QDate::currentDate().year() + 20;
        const int seculo = fim / 100 * 100;
        // Years up to fim's last two digits land in fim's century, larger ones one century
        // earlier: with fim ending in 45, "45" stays in that century and "46" falls in the one
        // before.
        a = seculo + a > fim ? seculo - 100 + a : seculo + a;
    }
    const QDate d(a, mes.toInt(), dia.toInt());
    // QDate rejects days such as 31/02, which get the calendar message.
    if (!d.isValid()) {
        if (erro)
            *erro = QStringLiteral("Data inválida: \"%1\". Esse dia não existe no calendário.").arg(amostra(texto));
        return {};
    }
    // The range check comes after validity, so a nonexistent day is reported as such even before
    // 1900.
    if (a < 1900) {
        if (erro)
            *erro = QStringLiteral("Data fora do limite: \"%1\". Informe uma data a partir de 01/01/1900.")
                        .arg(amostra(texto));
        return {};
    }
    return d;
}

QString ErroDigitacao(const QWidget* controle)
{
    if (!controle || !controle->isEnabled()) return {};
    // Money and date edits report their own erro(); read-only ones never hold an error.
    if (auto* v = qobject_cast<const DBCalcEdit*>(controle)) return v->isReadOnly() ? QString() : v->erro();
    if (auto* d = qobject_cast<const DBDateEdit*>(controle))
        return d->lineEdit()->isReadOnly() ? QString() : d->erro();
    if (auto* e = qobject_cast<const QLineEdit*>(controle))
        if (auto* d = qobject_cast<const DBDateEdit*>(e->parentWidget())) return ErroDigitacao(d);
    if (auto* s = qobject_cast<const QSpinBox*>(controle)) {
        // A spin box is only wrong when its text is not acceptable; the message gives its bounds
        // in Brazilian number format.
        if (s->isReadOnly() || s->hasAcceptableInput()) return {};
        return QStringLiteral("Número inválido: \"%1\". Digite um número inteiro de %2 a %3.")
            .arg(amostra(s->cleanText()), QLocale(QLocale::Portuguese, QLocale::Brazil).toString(s->minimum()),
                 QLocale(QLocale::Portuguese, QLocale::Brazil).toString(s->maximum()));
    }
    return {};
}

namespace {

AvisoDigitacao& aviso()
{
    static AvisoDigitacao f = [](QWidget* c, const QString& texto) {
        // The default warning is a message box on the control's window, or without a parent when
        // no control is given.
        QMessageBox::warning(c ? c->window() : nullptr, QStringLiteral("Atenção"), texto);
    };
    return f;
}

// The control that owns a focus widget for the purpose of checking it: the date edit for its
// inner line edit, the widget itself otherwise.
QWidget* dono(QWidget* w)
{
    if (!w) return nullptr;
    if (auto* d = qobject_cast<DBDateEdit*>(w->parentWidget())) return d;
    if (auto* s = qobject_cast<QAbstractSpinBox*>(w->parentWidget())) return s;
    return w;
}

void selecionaTudo(QWidget* c)
{
    if (auto* e = qobject_cast<QLineEdit*>(c)) e->selectAll();
    if (auto* d = qobject_cast<DBDateEdit*>(c)) d->lineEdit()->selectAll();
    if (auto* s = qobject_cast<QAbstractSpinBox*>(c)) s->selectAll();
}

void avisa(QWidget* controle, const QString& texto)
{
    // While one warning is open, a second one is dropped instead of stacking message boxes.
    static bool avisando = false;
    if (avisando) return;
    avisando = true;
    // The control may be destroyed while the modal warning runs, so the focus is restored only
    // when it still exists and is visible.
    QPointer<QWidget> c(controle);
    aviso()(controle, texto);
    if (c && c->isVisible()) {
        c->setFocus(Qt::OtherFocusReason);
        selecionaTudo(c);
    }
    avisando = false;
}

class GuardaDigitacao : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* alvo, QEvent* e) override
    {
        // Changes are marked before any check, so a keystroke or click counts even when the guard
        // then refuses it.
        if (e->type() == QEvent::KeyPress || e->type() == QEvent::MouseButtonPress) marcaAlteracao(alvo, e);
        switch (e->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick: {
            // Checked as the press reaches the window: by the time it reaches the widget, the
            // application has already moved the focus to it.
            auto* janela = qobject_cast<QWindow*>(alvo);
            // Presses delivered to widgets pass; only the one reaching the window is checked.
            if (!janela) return false;
            QWidget* topo = nullptr;
            for (QWidget* t : QApplication::topLevelWidgets())
                if (t->windowHandle() == janela) {
                    topo = t;
                    break;
                }
            if (!topo) return false;
            const QPoint pos = static_cast<QMouseEvent*>(e)->position().toPoint();
            QWidget* w = topo->childAt(pos);
            if (!w) w = topo;
            // The window's own focus child: without a window manager no window is ever active.
            QWidget* c = dono(w->window()->focusWidget());
            // Nothing is held when no control has the focus, the click lands on it or inside it,
            // or it lands in another window.
            if (!c || c == w || c->isAncestorOf(w) || w->window() != c->window()) return false;
            // Only the control's own form is held: the menu and the other pages stay usable.
            QWidget* formulario = c->window();
            // The nearest dialog or widget whose name starts with Form bounds the check; without
            // one the whole window does.
            for (QWidget* p = c->parentWidget(); p; p = p->parentWidget())
                if (p->inherits("QDialog") || p->objectName().startsWith(QLatin1String("Form"))) {
                    formulario = p;
                    break;
                }
            if (formulario != w && !formulario->isAncestorOf(w)) return false;
            // Leaving the editor is not held: it asks before discarding what was typed.
            if (w->objectName() == QLatin1String("BotaoFecharSplit") || w->objectName() == QLatin1String("BotaoFechar"))
                return false;
            return recusa(c);
        }
        case QEvent::KeyPress: {
            auto* ke = static_cast<QKeyEvent*>(e);
            const int k = ke->key();
            // Only keys that leave the field are checked; typing inside it always goes through.
            if (k != Qt::Key_Tab && k != Qt::Key_Backtab && k != Qt::Key_Return && k != Qt::Key_Enter)
                return false;
            return recusa(focoSob(alvo));
        }
        case QEvent::ShortcutOverride: {
            // A shortcut (Alt+letter of a button, a function key) would act on the form while
            // the field still holds something unreadable.
            auto* ke = static_cast<QKeyEvent*>(e);
            const bool atalho = (ke->modifiers() & Qt::AltModifier) ||
                                (ke->key() >= Qt::Key_F1 && ke->key() <= Qt::Key_F35);
            if (!atalho) return false;
            // Accepting the override and filtering it keeps the shortcut from firing while the
            // warning is shown.
            if (recusa(focoSob(alvo))) {
                e->accept();
                return true;
            }
            return false;
        }
        default:
            return false;
        }
    }

private:
    // The control holding the window's focus when a key is sent to it or to one of its parents
    // (a spin box passes its keys to its inner edit; tests send keys to the form).
    static QWidget* focoSob(QObject* alvo)
    {
        auto* w = qobject_cast<QWidget*>(alvo);
        if (!w) return nullptr;
        QWidget* f = w->window()->focusWidget();
        // A key sent to a widget outside the focus chain is not checked.
        if (!f || (f != w && !w->isAncestorOf(f))) return nullptr;
        return dono(f);
    }

    static void marcaAlteracao(QObject* alvo, QEvent* e)
    {
        auto* w = qobject_cast<QWidget*>(alvo);
        if (!w || !w->isEnabled()) return;
        bool muda = false;
        if (e->type() == QEvent::KeyPress) {
            auto* ke = static_cast<QKeyEvent*>(e);
            const QString t = ke->text();
            // Printable text without Ctrl or Alt counts as typing; Backspace, Delete, paste and
            // cut count as editing.
            const bool texto = !t.isEmpty() && t[0].isPrint() && !(ke->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
            const bool apaga = ke->key() == Qt::Key_Backspace || ke->key() == Qt::Key_Delete ||
                               ke->matches(QKeySequence::Paste) || ke->matches(QKeySequence::Cut);
            // Line edits and spin boxes count only when writable, text edits also count Enter,
            // checkable buttons only Space, and combos and lists typed text or the arrows.
            if (auto* le = qobject_cast<QLineEdit*>(w))
                muda = (texto || apaga) && !le->isReadOnly();
            else if (auto* sb = qobject_cast<QAbstractSpinBox*>(w))
                muda = (texto || apaga || ke->key() == Qt::Key_Up || ke->key() == Qt::Key_Down) && !sb->isReadOnly();
            else if (w->inherits("QPlainTextEdit") || w->inherits("QTextEdit"))
                muda = (texto || apaga || ke->key() == Qt::Key_Return || ke->key() == Qt::Key_Enter) &&
                       !w->property("readOnly").toBool();
            else if (auto* b = qobject_cast<QAbstractButton*>(w))
                muda = b->isCheckable() && ke->key() == Qt::Key_Space;
            else if (w->inherits("QComboBox") || w->inherits("QAbstractItemView"))
                muda = texto || ke->key() == Qt::Key_Up || ke->key() == Qt::Key_Down;
        } else {
            // A click that changes a choice: check boxes and radio buttons, the list of a combo,
            // the calendar of a date, the arrows of a number.
            if (auto* b = qobject_cast<QAbstractButton*>(w)) muda = b->isCheckable();
            // A click anywhere inside a combo's popup or a calendar counts, found by walking up
            // the parents.
            for (QWidget* p = w; p && !muda; p = p->parentWidget())
                muda = p->inherits("QComboBoxPrivateContainer") || p->inherits("QCalendarWidget");
            // Any press on a spin box counts, which covers its arrows.
            muda = muda || qobject_cast<QAbstractSpinBox*>(w);
        }
        if (!muda) return;
        // The calendar and the combo lists are windows of their own, children of their control.
        for (QWidget* p = w; p; p = p->parentWidget())
            if (p->property("orvAcompanhaAlteracoes").toBool()) {
                // Only the nearest root that follows changes is marked; the walk stops there.
                p->setProperty("orvAlterado", true);
                return;
            }
    }

    static bool recusa(QWidget* controle)
    {
        const QString erro = ErroDigitacao(controle);
        if (erro.isEmpty()) return false;
        avisa(controle, erro);
        return true;
    }
};

} // namespace

bool ValidaDigitacao(QWidget* raiz)
{
    if (!raiz) return true;
    QList<QWidget*> controles;
    // Only money, date and spin box controls are collected; ErroDigitacao itself skips the
    // disabled and read-only ones.
    for (QWidget* w : raiz->findChildren<QWidget*>())
        if (qobject_cast<DBCalcEdit*>(w) || qobject_cast<DBDateEdit*>(w) || qobject_cast<QSpinBox*>(w))
            controles << w;
    for (QWidget* c : controles) {
        // Controls hidden under raiz are skipped, and the first error found, in findChildren
        // order, stops the check.
        if (!c->isVisibleTo(raiz)) continue;
        const QString erro = ErroDigitacao(c);
        if (!erro.isEmpty()) {
            avisa(c, erro);
            return false;
        }
    }
    return true;
}

AvisoDigitacao DefineAvisoDigitacao(AvisoDigitacao f)
{
    AvisoDigitacao anterior = aviso();
    // Passing an empty function keeps the current warning, so it only returns the one in use.
    if (f) aviso() = std::move(f);
    return anterior;
}

namespace {
class FiltroSaida : public QObject
{
public:
    // The filter is a child of the field and dies with it; each call adds another filter, so every
    // function given runs.
    FiltroSaida(QWidget* w, std::function<void()> f) : QObject(w), f_(std::move(f)) { w->installEventFilter(this); }
    bool eventFilter(QObject*, QEvent* e) override
    {
        // Losing the focus to the field's own popup does not count as leaving.
        if (e->type() == QEvent::FocusOut && static_cast<QFocusEvent*>(e)->reason() != Qt::PopupFocusReason)
            f_();
        return false;
    }

private:
    std::function<void()> f_;
};
} // namespace

void AoSair(QWidget* campo, std::function<void()> f)
{
    new FiltroSaida(campo, std::move(f));
}

void AcompanhaAlteracoes(QWidget* raiz)
{
    // Marking changes is done by the guard's filter, so following a root installs it first.
    InstalaGuardaDigitacao();
    raiz->setProperty("orvAcompanhaAlteracoes", true);
    // A root starts unchanged when it begins to follow changes.
    raiz->setProperty("orvAlterado", false);
}

void MarcaSemAlteracoes(QWidget* raiz)
{
    if (raiz) raiz->setProperty("orvAlterado", false);
}

bool TemAlteracoes(const QWidget* raiz)
{
    return raiz && raiz->property("orvAlterado").toBool();
}

void InstalaGuardaDigitacao()
{
    static QPointer<QObject> guarda;
    // The guard is installed again only when the earlier one was destroyed; without an application
    // nothing happens and a later call retries.
    if (guarda || !qApp) return;
    guarda = new GuardaDigitacao(qApp);
    qApp->installEventFilter(guarda);
}

} // namespace orv
