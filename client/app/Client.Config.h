#pragma once
// TFormClient_Config: server address and port in Config2.ini (opened from the login dialog).
#include <QDialog>

class QLineEdit;
class QSpinBox;
class QPushButton;

namespace orv {

class TFormClient_Config : public QDialog
{
    Q_OBJECT
public:
    explicit TFormClient_Config(QWidget* parent = nullptr);

    QLineEdit* frHost;
    QSpinBox* frPorta;
    QPushButton* BotaoOK;
    QPushButton* BotaoFechar;

public slots:
    void BotaoOKClick();

protected:
    void showEvent(QShowEvent* e) override;
};

} // namespace orv
