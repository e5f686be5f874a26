#pragma once
// Summary listing of the suppliers of a branch (and of the shared branch).
#include "reports/FormModelo.Listagem.h"

namespace orv {

class TFormT05_FORNEC_Relat1 : public TModeloListagem
{
    Q_OBJECT
public:
    explicit TFormT05_FORNEC_Relat1(QWidget* parent = nullptr);
};

} // namespace orv
