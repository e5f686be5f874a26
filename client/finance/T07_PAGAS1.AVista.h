#pragma once
// TFormT07_PAGAS1_AVista: the cash editor of the paid entries: an entry inserted already settled.
#include "finance/FormModelo.Quitadas.h"

namespace orv {

class TFormT07_PAGAS1_AVista : public TModeloQuitadas_AVista
{
    Q_OBJECT
public:
    explicit TFormT07_PAGAS1_AVista(QWidget* parent = nullptr) : TModeloQuitadas_AVista(ContasPagas(), parent)
    {
    }
};

} // namespace orv
