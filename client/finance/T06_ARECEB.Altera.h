#pragma once
// TFormT06_ARECEB_Altera: the edit editor of an open receivable.
#include "finance/FormModelo.Contas.h"

namespace orv {

class TFormT06_ARECEB_Altera : public TModeloConta_Altera
{
    Q_OBJECT
public:
    explicit TFormT06_ARECEB_Altera(QWidget* parent = nullptr) : TModeloConta_Altera(ContaReceber(), parent)
    {
    }
};

} // namespace orv
