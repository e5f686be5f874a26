#pragma once
// TFormT01_USUARI_Login2: the administrator check before the system settings and the users
// register. The caller shows it modally and reads vPodeProsseguir.
#include <QDialog>

class QLineEdit;
class QPushButton;

namespace orv {

class TFormT01_USUARI_Login2 : public QDialog
{
    Q_OBJECT
public:
    explicit TFormT01_USUARI_Login2(QWidget* parent = nullptr);

    QLineEdit* frUsuario;
    QLineEdit* frSenha;
    QPushButton* BotaoOK;
    QPushButton* BotaoFechar;
    int vTentativa = 0;
    bool vPodeProsseguir = false;
    QString vTokenAdministrador; // the administrator's token after a confirmed check

    // Creates the dialog, shows it and answers whether the administrator confirmed. The session
    // keeps its token; the administrator's goes to 'tokenAdministrador', for the caller to attach
    // to the form it opens (server/TokenFormulario.h).
    static bool Confirma(QWidget* parent, QString* tokenAdministrador = nullptr);

public slots:
    void BotaoOKClick();
};

} // namespace orv
