#pragma once
// TFormT07_PAGAS1_Exclui: the browse form of the paid entries, searched by settlement period.
#include "finance/FormModelo.Quitadas.h"

namespace orv {

class TFormT07_PAGAS1_Exclui : public TModeloQuitadas_Exclui
{
    Q_OBJECT
public:
    explicit TFormT07_PAGAS1_Exclui(QWidget* parent = nullptr);
};

} // namespace orv
