#pragma once
// Users: edit editor. The server never returns a password, so the password field starts empty;
// left empty, the save keeps the current password. User 1 (the administrator) has no
// "Desativado" box.
#include "registers/FormModelo.Alteracao.h"

namespace orv {

class TFormT01_USUARI_Altera : public TModelo_Altera
{
    Q_OBJECT
public:
    explicit TFormT01_USUARI_Altera(QWidget* parent = nullptr);
    DBEdit* frSenha;
    DBEdit* frEmail;

protected:
    void PreparaGravacao() override;
    void showEvent(QShowEvent* e) override;
};

} // namespace orv
