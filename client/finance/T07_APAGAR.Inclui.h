#pragma once
// TFormT07_APAGAR_Inclui: the insert editor of payables, with instalments; it remembers the choices of
// the last record it saved.
#include "finance/FormModelo.Contas.h"

namespace orv {

class TFormT07_APAGAR_Inclui : public TModeloConta_Inclui
{
    Q_OBJECT
public:
    explicit TFormT07_APAGAR_Inclui(QWidget* parent = nullptr) : TModeloConta_Inclui(ContaPagar(), parent) {}
    int& vRepeteFornec = vRepeteParceiro;
};

} // namespace orv
