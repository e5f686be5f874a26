#pragma once
// Complete listing of the suppliers: one block per record.
#include "reports/FormModelo.Listagem.h"

namespace orv {

class TFormT05_FORNEC_Relat2 : public TModeloListagem
{
    Q_OBJECT
public:
    explicit TFormT05_FORNEC_Relat2(QWidget* parent = nullptr);
};

} // namespace orv
