#pragma once
// TFormMensagem: the timed success message. A borderless rounded window that unfolds from its
// centre, shows the text for a second and closes itself; only TDM::MsgSucesso opens it. It never
// takes the keyboard: what the clerk types meanwhile goes on reaching the form.
#include <QDialog>

class QLabel;
class QTimer;

namespace orv {

class TFormMensagem : public QDialog
{
    Q_OBJECT
public:
    explicit TFormMensagem(QWidget* parent = nullptr);

    // Shows 'mensagem' near the bottom of 'principal' (the main window) for about two seconds and
    // returns at once; the window closes and deletes itself. Returns it (tests look at it).
    static TFormMensagem* AbreForm(const QString& mensagem, QWidget* principal);

    QLabel* frMensagem;
    QTimer* Timer1;

protected:
    void showEvent(QShowEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void paintEvent(QPaintEvent* e) override;

private:
    QRect final_;
};

} // namespace orv
