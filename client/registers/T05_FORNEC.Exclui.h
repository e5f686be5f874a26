/*
 * Declares the T05 listing form; it adds only a constructor to TModeloCadastro.
 */
#pragma once
#include "registers/FormModelo.Cadastros.h"

namespace orv {

class TFormT05_FORNEC_Exclui : public TModeloCadastro {
    Q_OBJECT
public:
    explicit TFormT05_FORNEC_Exclui(QWidget* parent = nullptr);
};

} // namespace orv
