/*
 * Checks the cost-centre name, then the T00_Filial text field. Because that field is tested with
 * CampoVazio, "-1" counts as filled in.
 */
#include "registers/FuncTAB_CENCUS.h"

#include "registers/FuncTAB_Regras.h"

namespace orv::FuncTAB_CENCUS {

void ValidaRegistro(MemTable& t)
{
    Etapa(vEtapa, 1, CampoVazio(t, "T11_CentroCusto"), u"É necessário informar o nome do centro de custo.");
    Etapa(vEtapa, 2, CampoVazio(t, "T00_Filial"), u"É necessário informar a filial/empresa.");
}

} // namespace orv::FuncTAB_CENCUS
