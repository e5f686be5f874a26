#pragma once
// TFormT06_RECEBI_Exclui: the browse form of the received entries, searched by settlement period.
#include "finance/FormModelo.Quitadas.h"

namespace orv {

class TFormT06_RECEBI_Exclui : public TModeloQuitadas_Exclui
{
    Q_OBJECT
public:
    explicit TFormT06_RECEBI_Exclui(QWidget* parent = nullptr);
};

} // namespace orv
