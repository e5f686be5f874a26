/*
 * Declares the account-plan listing form, which is configured wholly in its constructor.
 */
#pragma once
#include "registers/FormModelo.Cadastros.h"

namespace orv {

class TFormT09_PLACON_Exclui : public TModeloCadastro {
    Q_OBJECT
public:
    explicit TFormT09_PLACON_Exclui(QWidget* parent = nullptr);
};

} // namespace orv
