/*
 * Declares the cost-centre insert form, which seeds the branch on each new record and copies its
 * name before saving.
 */
#pragma once
#include "registers/FormModelo.Inclusoes.h"
#include "registers/Frame.LookupFilial.h"

namespace orv {

class TFormT11_CENCUS_Inclui : public TModelo_Inclui {
    Q_OBJECT
public:
    explicit TFormT11_CENCUS_Inclui(QWidget* parent = nullptr);
    TFrame_LookupFilial* FrameLookupFilial;
    void NovoRegistro() override;

protected:
    void PreparaGravacao() override;
};

} // namespace orv
