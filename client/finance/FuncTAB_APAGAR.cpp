/*
 * Passes the payable definition and this unit's vEtapa to the shared entry and settlement rules.
 */
#include "finance/FuncTAB_APAGAR.h"

#include "finance/FuncTAB_Financeiro.h"

namespace orv::FuncTAB_APAGAR {

void ValidaRegistro(MemTable& t)
{
    ValidaRegistroConta(t, ContaPagar(), vEtapa);
}

void ValidaQuitacao(MemTable& t)
{
    ValidaQuitacaoConta(t, ContaPagar(), vEtapa);
}

} // namespace orv::FuncTAB_APAGAR
