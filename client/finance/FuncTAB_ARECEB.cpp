/*
 * Passes the receivable definition and this unit's vEtapa to the shared entry and settlement
 * rules.
 */
#include "finance/FuncTAB_ARECEB.h"

#include "finance/FuncTAB_Financeiro.h"

namespace orv::FuncTAB_ARECEB {

void ValidaRegistro(MemTable& t)
{
    ValidaRegistroConta(t, ContaReceber(), vEtapa);
}

void ValidaQuitacao(MemTable& t)
{
    ValidaQuitacaoConta(t, ContaReceber(), vEtapa);
}

} // namespace orv::FuncTAB_ARECEB
