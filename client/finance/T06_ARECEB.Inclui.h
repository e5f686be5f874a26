#pragma once
// TFormT06_ARECEB_Inclui: the insert editor of receivables, with instalments; it remembers the choices of
// the last record it saved.
#include "finance/FormModelo.Contas.h"

namespace orv {

class TFormT06_ARECEB_Inclui : public TModeloConta_Inclui
{
    Q_OBJECT
public:
    explicit TFormT06_ARECEB_Inclui(QWidget* parent = nullptr) : TModeloConta_Inclui(ContaReceber(), parent)
    {
    }
    int& vRepeteCliente = vRepeteParceiro;
};

} // namespace orv
