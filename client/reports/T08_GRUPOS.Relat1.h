#pragma once
// Listing of the active account groups.
#include "reports/FormModelo.Listagem.h"

namespace orv {

class TFormT08_GRUPOS_Relat1 : public TModeloListagem
{
    Q_OBJECT
public:
    explicit TFormT08_GRUPOS_Relat1(QWidget* parent = nullptr);
};

} // namespace orv
