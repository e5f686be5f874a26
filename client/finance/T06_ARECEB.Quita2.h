#pragma once
// TFormT06_ARECEB_Quita2: settles the marked receivables in full with one date and one bank account.
#include "finance/FormModelo.Contas.h"

namespace orv {

class TFormT06_ARECEB_Quita2 : public TModeloConta_Quita2
{
    Q_OBJECT
public:
    explicit TFormT06_ARECEB_Quita2(QWidget* parent = nullptr) : TModeloConta_Quita2(ContaReceber(), parent)
    {
    }
};

} // namespace orv
