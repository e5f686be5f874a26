/*
 * Declares the cost-centre edit form; its branch lookup supplies the name that
 * CopiaFilialCentroCusto copies.
 */
#pragma once
#include "registers/FormModelo.Alteracao.h"
#include "registers/Frame.LookupFilial.h"

namespace orv {

class TFormT11_CENCUS_Altera : public TModelo_Altera {
    Q_OBJECT
public:
    explicit TFormT11_CENCUS_Altera(QWidget* parent = nullptr);
    TFrame_LookupFilial* FrameLookupFilial;

protected:
    void PreparaGravacao() override;
};

} // namespace orv
