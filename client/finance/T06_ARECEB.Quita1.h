#pragma once
// TFormT06_ARECEB_Quita1: settlement of one open receivable, with interest or discount and partial
// settlement.
#include "finance/FormModelo.Contas.h"

namespace orv {

class TFormT06_ARECEB_Quita1 : public TModeloConta_Quita1
{
    Q_OBJECT
public:
    explicit TFormT06_ARECEB_Quita1(QWidget* parent = nullptr) : TModeloConta_Quita1(ContaReceber(), parent)
    {
    }
};

} // namespace orv
