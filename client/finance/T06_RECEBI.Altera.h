#pragma once
// TFormT06_RECEBI_Altera: the edit editor of one of the received entries; its amounts stay as settled.
#include "finance/FormModelo.Quitadas.h"

namespace orv {

class TFormT06_RECEBI_Altera : public TModeloQuitadas_Altera
{
    Q_OBJECT
public:
    explicit TFormT06_RECEBI_Altera(QWidget* parent = nullptr)
        : TModeloQuitadas_Altera(ContasRecebidas(), parent)
    {
    }
};

} // namespace orv
