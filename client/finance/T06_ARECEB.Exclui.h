#pragma once
// TFormT06_ARECEB_Exclui: the browse form of the open receivables ("Contas a Receber").
#include "finance/FormModelo.Financeiro.h"

namespace orv {

class TFormT06_ARECEB_Exclui : public TModeloContas_Exclui
{
    Q_OBJECT
public:
    explicit TFormT06_ARECEB_Exclui(QWidget* parent = nullptr);
};

} // namespace orv
