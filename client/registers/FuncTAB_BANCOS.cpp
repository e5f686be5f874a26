/*
 * Checks a bank-account record: the branch first, then the account data. The first failure raises,
 * and vEtapa keeps its step number.
 */
#include "registers/FuncTAB_BANCOS.h"

#include "registers/FuncTAB_Regras.h"

namespace orv::FuncTAB_BANCOS {

void ValidaRegistro(MemTable& t)
{
    Etapa(vEtapa, 1, FilialVazia(t, "T10_NumFilial"), u"É necessário informar a filial/empresa.");
    Etapa(vEtapa, 2, CampoVazio(t, "T10_Banco"), u"É necessário informar os dados da conta bancária.");
}

} // namespace orv::FuncTAB_BANCOS
