#pragma once
// Chart of accounts: each branch on its own pages, accounts grouped by account group.
#include "reports/FormModelo.Listagem.h"

namespace orv {

class TFormT09_PLACON_Relat1 : public TModeloListagem
{
    Q_OBJECT
public:
    explicit TFormT09_PLACON_Relat1(QWidget* parent = nullptr);
};

} // namespace orv
