#pragma once
// Enter moves the focus to the next control, as Tab does, in every form that installs it.
// Buttons keep Enter (it presses them), and a combo with its list open takes the choice first.
#include <QObject>

class QWidget;

namespace orv {

class EnterAsTab : public QObject {
    Q_OBJECT
public:
    explicit EnterAsTab(QWidget* form);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* form_;
};

} // namespace orv
