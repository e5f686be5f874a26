#pragma once
// TFormT07_PAGAS1_Altera: the edit editor of one of the paid entries; its amounts stay as settled.
#include "finance/FormModelo.Quitadas.h"

namespace orv {

class TFormT07_PAGAS1_Altera : public TModeloQuitadas_Altera
{
    Q_OBJECT
public:
    explicit TFormT07_PAGAS1_Altera(QWidget* parent = nullptr) : TModeloQuitadas_Altera(ContasPagas(), parent)
    {
    }
};

} // namespace orv
