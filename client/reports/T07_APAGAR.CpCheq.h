#pragma once
// Cheque copies: one block per cheque with the amount in words.
#include "reports/T07_APAGAR.Cheque.h"

class QSpinBox;

namespace orv {

class TFormT07_APAGAR_CpCheq : public TModeloCheques
{
    Q_OBJECT
public:
    explicit TFormT07_APAGAR_CpCheq(QWidget* parent = nullptr);

    QGroupBox* GroupBox2;
    QSpinBox* frCheque1;
    QSpinBox* frCheque2;

    bool Validacao() override;
    void ppReport1HeaderBand1BeforePrint(rel::Banda&, const rel::Contexto&) override {}
    void ppReport1DetailBand1BeforePrint(rel::Banda& b, const rel::Contexto& c);
};

} // namespace orv
