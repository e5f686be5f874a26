#pragma once
// TFormT12_TRANSF_Inclui: the insert editor of bank transfers (a debit account, a credit account,
// a date, an amount, an optional cheque number and a description).
#include "registers/FormModelo.Inclusoes.h"

namespace orv {

class TFrame_LookupBancos;

// The controls both transfer editors share, built on either of them.
struct CamposTransf
{
    DBDateEdit* frData = nullptr;
    TFrame_LookupBancos* Frame_LookupBancosDEB = nullptr;
    TFrame_LookupBancos* Frame_LookupBancosCRE = nullptr;
    DBCalcEdit* frTotal = nullptr;
    DBSpinEdit* frCheque = nullptr;
    DBEdit* frObs2 = nullptr;
};

// Definition of the register's save (FLAG 12, validation and its steps).
DefinicaoEditor DefinicaoTransf();
// Builds the controls on 'ed', bound to its source (row 0, column 1 stays free for the edit
// editor's number).
CamposTransf MontaTransf(TModeloEditor& ed);
// The amount box takes at most 999.999.999,00: raises the message (step 4) above it.
void ConfereLimiteValor(const CamposTransf& c);

class TFormT12_TRANSF_Inclui : public TModelo_Inclui
{
    Q_OBJECT
public:
    explicit TFormT12_TRANSF_Inclui(QWidget* parent = nullptr);

    CamposTransf campos;
    DBDateEdit* frData;
    TFrame_LookupBancos* Frame_LookupBancosDEB;
    TFrame_LookupBancos* Frame_LookupBancosCRE;
    DBCalcEdit* frTotal;
    DBSpinEdit* frCheque;
    DBEdit* frObs2;

    void FormShow();
    void NovoRegistro() override;

protected:
    void PreparaGravacao() override;
};

} // namespace orv
