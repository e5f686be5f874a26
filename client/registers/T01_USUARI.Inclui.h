#pragma once
// Users: insert editor. The password is typed in clear in an unbound masked field and only its
// scrambled form goes into the record; after a failed save the field still holds what was typed.
#include "registers/FormModelo.Inclusoes.h"

namespace orv {

// Shared by both user editors.
DefinicaoEditor DefinicaoUsuarios();
// The masked password field ("#", upper case, at most 20 characters), not bound to the record.
DBEdit* CampoSenhaUsuario(QWidget* parent);

class TFormT01_USUARI_Inclui : public TModelo_Inclui
{
    Q_OBJECT
public:
    explicit TFormT01_USUARI_Inclui(QWidget* parent = nullptr);
    DBEdit* frSenha;
    DBEdit* frEmail;
    void NovoRegistro() override;

protected:
    void Padroes() override;
    void PreparaGravacao() override;
};

} // namespace orv
