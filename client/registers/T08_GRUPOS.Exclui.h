/*
 * Declares the group listing form, which is configured wholly in its constructor.
 */
#pragma once
#include "registers/FormModelo.Cadastros.h"

namespace orv {

class TFormT08_GRUPOS_Exclui : public TModeloCadastro {
    Q_OBJECT
public:
    explicit TFormT08_GRUPOS_Exclui(QWidget* parent = nullptr);
};

} // namespace orv
