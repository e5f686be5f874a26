#pragma once
// TFormT06_RECEBI_AVista: the cash editor of the received entries: an entry inserted already settled.
#include "finance/FormModelo.Quitadas.h"

namespace orv {

class TFormT06_RECEBI_AVista : public TModeloQuitadas_AVista
{
    Q_OBJECT
public:
    explicit TFormT06_RECEBI_AVista(QWidget* parent = nullptr)
        : TModeloQuitadas_AVista(ContasRecebidas(), parent)
    {
    }
};

} // namespace orv
