#pragma once
// Listing of the active bank accounts with their branches.
#include "reports/FormModelo.Listagem.h"

namespace orv {

class TFormT10_BANCOS_Relat1 : public TModeloListagem
{
    Q_OBJECT
public:
    explicit TFormT10_BANCOS_Relat1(QWidget* parent = nullptr);
};

} // namespace orv
