#pragma once
// TFormT07_APAGAR_Quita2: settles the marked payables in full with one date and one bank account.
#include "finance/FormModelo.Contas.h"

namespace orv {

class TFormT07_APAGAR_Quita2 : public TModeloConta_Quita2
{
    Q_OBJECT
public:
    explicit TFormT07_APAGAR_Quita2(QWidget* parent = nullptr) : TModeloConta_Quita2(ContaPagar(), parent) {}
};

} // namespace orv
