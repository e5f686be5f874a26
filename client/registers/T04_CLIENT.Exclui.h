/*
 * Declares the client browse form, whose behavior comes entirely from its definition.
 */
#pragma once
#include "registers/FormModelo.Cadastros.h"

namespace orv {

class TFormT04_CLIENT_Exclui : public TModeloCadastro {
    Q_OBJECT
public:
    explicit TFormT04_CLIENT_Exclui(QWidget* parent = nullptr);
};

} // namespace orv
