#pragma once
// TFormT01_USUARI_Senha1, "Mudança da Senha": the signed-in user changes his own password. Three
// failures in one opening of the form (blank fields included) end the program.
#include <QDialog>

class QLineEdit;
class QPushButton;

namespace orv {

class DBEdit;

class TFormT01_USUARI_Senha1 : public QDialog
{
    Q_OBJECT
public:
    explicit TFormT01_USUARI_Senha1(QWidget* parent = nullptr);

    QLineEdit* frUsuario;
    DBEdit* frSenhaAtual;
    DBEdit* frSenhaNova;
    QPushButton* BotaoOK;
    QPushButton* BotaoFechar;
    int vTentativa = 0;

    void BotaoOKClick();
};

} // namespace orv
