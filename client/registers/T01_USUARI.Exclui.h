#pragma once
// Users: the register only the administrator reaches (the menu runs the administrator check and
// lends its token to this form). User 1 can be neither deleted nor restricted; BotaoAcessos opens
// the access rights of the selected user.
#include "registers/FormModelo.Cadastros.h"

namespace orv {

class TFormT01_USUARI_Exclui : public TModeloCadastro
{
    Q_OBJECT
public:
    explicit TFormT01_USUARI_Exclui(QWidget* parent = nullptr);
    QPushButton* BotaoAcessos;

    void BotaoExcluiClick() override;
    void BotaoAcessosClick();
};

} // namespace orv
