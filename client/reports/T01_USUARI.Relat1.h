#pragma once
// Listing of the active users.
#include "reports/FormModelo.Listagem.h"

namespace orv {

class TFormT01_USUARI_Relat1 : public TModeloListagem
{
    Q_OBJECT
public:
    explicit TFormT01_USUARI_Relat1(QWidget* parent = nullptr);
};

} // namespace orv
