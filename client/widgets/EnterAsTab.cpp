#include "widgets/EnterAsTab.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTextEdit>
#include <QToolButton>
#include <QWidget>

namespace orv {

EnterAsTab::EnterAsTab(QWidget* form) : QObject(form), form_(form)
{
    qApp->installEventFilter(this);
}

bool EnterAsTab::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress) return false;
    auto* ke = static_cast<QKeyEvent*>(event);
    if (ke->key() != Qt::Key_Return && ke->key() != Qt::Key_Enter) return false;
    if (ke->modifiers() & ~Qt::KeypadModifier) return false;
    auto* w = qobject_cast<QWidget*>(watched);
    // The window's own focus child, not the application's: without a window manager no window is
    // ever activated, and the keys still reach the focus child of the window under the pointer.
    if (!w || w != w->window()->focusWidget() || !form_->isAncestorOf(w)) return false;
    // Enter on a focused button presses it, whether or not the button is a default button (the
    // forms turn autoDefault off, so the button would ignore it). Check boxes and radio buttons
    // are fields: Enter moves on from them.
    if (qobject_cast<QPushButton*>(w) || qobject_cast<QToolButton*>(w)) {
        auto* b = static_cast<QAbstractButton*>(w);
        if (b->isEnabled() && !ke->isAutoRepeat()) b->click();
        return true;
    }
    if (qobject_cast<QTextEdit*>(w) || qobject_cast<QPlainTextEdit*>(w) ||
        qobject_cast<QAbstractItemView*>(w))
        return false;
    for (QWidget* p = w; p && p != form_; p = p->parentWidget())
        if (auto* cb = qobject_cast<QComboBox*>(p); cb && cb->view() && cb->view()->isVisible()) return false;
    // A synthetic Tab, so each control leaves as it would with Tab (a lookup combo takes the
    // typed choice when it loses the focus).
    QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
    QApplication::sendEvent(w, &tab);
    return true;
}

namespace {

// The control a stop gives the focus to: the stop itself, or the checked (else the first usable)
// button of a group of radio buttons.
QWidget* alvoDaParada(QWidget* w)
{
    if (w->focusPolicy() & Qt::TabFocus) return w;
    const auto botoes = w->findChildren<QRadioButton*>();
    for (QRadioButton* b : botoes)
        if (b->isChecked() && b->isEnabled()) return b;
    for (QRadioButton* b : botoes)
        if (b->isEnabled()) return b;
    return nullptr;
}

} // namespace

bool MoveFoco(QWidget* raiz, const QList<QWidget*>& ordem, bool proximo)
{
    // The window's focus child, not the application's: without a window manager no window is
    // ever active.
    QWidget* atual = raiz->window()->focusWidget();
    if (!atual) atual = QApplication::focusWidget();
    if (!atual) return false;
    const int n = int(ordem.size());
    int i = -1;
    for (int k = 0; k < n && i < 0; ++k)
        if (ordem[k] && (ordem[k] == atual || ordem[k]->isAncestorOf(atual))) i = k;
    if (i < 0) return false;
    for (int passo = 1; passo < n; ++passo) {
        QWidget* w = ordem[((i + (proximo ? passo : -passo)) % n + n) % n];
        if (!w || !w->isEnabled() || !w->isVisibleTo(raiz)) continue;
        if (QWidget* alvo = alvoDaParada(w)) {
            alvo->setFocus(proximo ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            return true;
        }
    }
    return false;
}

} // namespace orv
