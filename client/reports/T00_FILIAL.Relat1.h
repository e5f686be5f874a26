#pragma once
// Listing of the branches (branch 0 left out), the deactivation flag as a check box.
#include "reports/FormModelo.Listagem.h"

namespace orv {

class TFormT00_FILIAL_Relat1 : public TModeloListagem
{
    Q_OBJECT
public:
    explicit TFormT00_FILIAL_Relat1(QWidget* parent = nullptr);
};

} // namespace orv
