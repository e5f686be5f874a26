#pragma once
// Listing of the active cost centres grouped by branch.
#include "reports/FormModelo.Listagem.h"

namespace orv {

class TFormT11_CENCUS_Relat1 : public TModeloListagem
{
    Q_OBJECT
public:
    explicit TFormT11_CENCUS_Relat1(QWidget* parent = nullptr);
};

} // namespace orv
