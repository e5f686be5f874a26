/*
 * Declares the bank-account listing form, which is configured wholly in its constructor.
 */
#pragma once
#include "registers/FormModelo.Cadastros.h"

namespace orv {

class TFormT10_BANCOS_Exclui : public TModeloCadastro {
    Q_OBJECT
public:
    explicit TFormT10_BANCOS_Exclui(QWidget* parent = nullptr);
};

} // namespace orv
