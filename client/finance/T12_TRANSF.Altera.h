#pragma once
// TFormT12_TRANSF_Altera: the edit editor of a transfer, working on the browse list's row.
#include "finance/T12_TRANSF.Inclui.h"
#include "registers/FormModelo.Alteracao.h"

namespace orv {

class TFormT12_TRANSF_Altera : public TModelo_Altera
{
    Q_OBJECT
public:
    explicit TFormT12_TRANSF_Altera(QWidget* parent = nullptr);

    CamposTransf campos;
    DBDateEdit* frData;
    TFrame_LookupBancos* Frame_LookupBancosDEB;
    TFrame_LookupBancos* Frame_LookupBancosCRE;
    DBCalcEdit* frTotal;
    DBSpinEdit* frCheque;
    DBEdit* frObs2;
    QString vNumero; // the transfer number, as text, given by the browse form

    void FormShow();

protected:
    void PreparaGravacao() override;
};

} // namespace orv
