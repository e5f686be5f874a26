/*
 * Declares the group insert form, which overrides PreparaGravacao to reset the key and the
 * deactivated flag.
 */
#pragma once
#include "registers/FormModelo.Inclusoes.h"

namespace orv {

class TFormT08_GRUPOS_Inclui : public TModelo_Inclui {
    Q_OBJECT
public:
    explicit TFormT08_GRUPOS_Inclui(QWidget* parent = nullptr);

protected:
    void PreparaGravacao() override;
};

} // namespace orv
