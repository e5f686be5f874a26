#pragma once
// Enter moves the focus to the next control, as Tab does, in every form that installs it.
// Enter on a focused push or tool button presses it; a combo with its list open takes the choice
// first; multi-line editors and grids keep Enter.
#include <QList>
#include <QObject>

class QWidget;

namespace orv {

class EnterAsTab : public QObject
{
    Q_OBJECT
public:
    explicit EnterAsTab(QWidget* form);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* form_;
};

// Moves the focus inside 'raiz' along 'ordem' (its stops in reading order, wrapping around) from
// the stop that holds the window's focus child, skipping stops that are disabled, hidden or take
// no focus; a radio group is one stop (its checked button). False when the focus is on none of
// the stops (the caller then lets Qt's own chain decide).
bool MoveFoco(QWidget* raiz, const QList<QWidget*>& ordem, bool proximo);

} // namespace orv
