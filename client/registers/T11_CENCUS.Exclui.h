/*
 * Declares the cost-centre listing form, which is configured wholly in its constructor.
 */
#pragma once
#include "registers/FormModelo.Cadastros.h"

namespace orv {

class TFormT11_CENCUS_Exclui : public TModeloCadastro {
    Q_OBJECT
public:
    explicit TFormT11_CENCUS_Exclui(QWidget* parent = nullptr);
};

} // namespace orv
