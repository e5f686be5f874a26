#pragma once
// TFormT07_APAGAR_Quita1: settlement of one open payable, with interest or discount and partial settlement.
#include "finance/FormModelo.Contas.h"

namespace orv {

class TFormT07_APAGAR_Quita1 : public TModeloConta_Quita1
{
    Q_OBJECT
public:
    explicit TFormT07_APAGAR_Quita1(QWidget* parent = nullptr) : TModeloConta_Quita1(ContaPagar(), parent) {}
};

} // namespace orv
