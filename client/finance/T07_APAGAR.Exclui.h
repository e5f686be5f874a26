#pragma once
// TFormT07_APAGAR_Exclui: the browse form of the open payables ("Contas a Pagar").
#include "finance/FormModelo.Financeiro.h"

namespace orv {

class TFormT07_APAGAR_Exclui : public TModeloContas_Exclui
{
    Q_OBJECT
public:
    explicit TFormT07_APAGAR_Exclui(QWidget* parent = nullptr);
};

} // namespace orv
