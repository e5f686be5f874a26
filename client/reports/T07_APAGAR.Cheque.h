#pragma once
// The cheques drawn on one bank account: the list of cheques issued in a settlement period
// (TFormT07_APAGAR_Cheque) and the cheque copies, by period or by a range of numbers
// (TFormT07_APAGAR_CpCheq, in T07_APAGAR.CpCheq). Both share the account and period filters.
#include "reports/FormModelo.Relatorio.h"

class QGroupBox;

namespace orv {

class DBDateEdit;
class TFrame_LookupBancos;

class TModeloCheques : public TModeloRelatorio
{
    Q_OBJECT
public:
    explicit TModeloCheques(QWidget* parent = nullptr);

    QGroupBox* GroupBox3;
    TFrame_LookupBancos* FrameLookupBancos;
    QGroupBox* GroupBox1;
    DBDateEdit* frData1;
    DBDateEdit* frData2;

    void FormShow() override;
    QString textoBanco() const; // the chosen account's number, "" when none
    QString nomeBanco() const;  // the combo's text
    QString filialDoBanco() const;
};

class TFormT07_APAGAR_Cheque : public TModeloCheques
{
    Q_OBJECT
public:
    explicit TFormT07_APAGAR_Cheque(QWidget* parent = nullptr);

    bool Validacao() override;
    void ppReport1HeaderBand1BeforePrint(rel::Banda& b, const rel::Contexto& c) override;
    void ppReport1DetailBand1BeforePrint(rel::Banda& b, const rel::Contexto& c);
};

} // namespace orv
