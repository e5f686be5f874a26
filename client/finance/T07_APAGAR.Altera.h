#pragma once
// TFormT07_APAGAR_Altera: the edit editor of an open payable.
#include "finance/FormModelo.Contas.h"

namespace orv {

class TFormT07_APAGAR_Altera : public TModeloConta_Altera
{
    Q_OBJECT
public:
    explicit TFormT07_APAGAR_Altera(QWidget* parent = nullptr) : TModeloConta_Altera(ContaPagar(), parent) {}
};

} // namespace orv
