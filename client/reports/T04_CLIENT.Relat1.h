#pragma once
// Summary listing of the clients of a branch (and of the shared branch).
#include "reports/FormModelo.Listagem.h"

namespace orv {

class TFormT04_CLIENT_Relat1 : public TModeloListagem
{
    Q_OBJECT
public:
    explicit TFormT04_CLIENT_Relat1(QWidget* parent = nullptr);
};

} // namespace orv
