/*
 * Declares the bank-account edit form; its branch lookup also supplies the T00_Filial text copied
 * before saving.
 */
#pragma once
#include "registers/FormModelo.Alteracao.h"
#include "registers/Frame.LookupFilial.h"

namespace orv {

class TFormT10_BANCOS_Altera : public TModelo_Altera {
    Q_OBJECT
public:
    explicit TFormT10_BANCOS_Altera(QWidget* parent = nullptr);
    TFrame_LookupFilial* FrameLookupFilial;

protected:
    void PreparaGravacao() override;
};

} // namespace orv
