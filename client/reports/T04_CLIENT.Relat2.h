#pragma once
// Complete listing of the clients: one block per record.
#include "reports/FormModelo.Listagem.h"

namespace orv {

class TFormT04_CLIENT_Relat2 : public TModeloListagem
{
    Q_OBJECT
public:
    explicit TFormT04_CLIENT_Relat2(QWidget* parent = nullptr);
};

} // namespace orv
