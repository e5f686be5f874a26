/*
 * Checks a chart-of-accounts record in order: branch, plan description, group.
 */
#include "registers/FuncTAB_PLACON.h"

#include "registers/FuncTAB_Regras.h"

namespace orv::FuncTAB_PLACON {

void ValidaRegistro(MemTable& t)
{
    Etapa(vEtapa, 1, FilialVazia(t, "T09_NumFilial"), u"É necessário informar a filial/empresa.");
    Etapa(vEtapa, 2, CampoVazio(t, "T09_Plano"), u"É necessário informar a descrição do plano de contas.");
    // The group number goes through FilialVazia, so a blank or "-1" group, meaning nothing chosen,
    // fails this step.
    Etapa(vEtapa, 3, FilialVazia(t, "T09_NumGrupo"), u"É necessário informar o nome do grupo do plano de contas.");
}

} // namespace orv::FuncTAB_PLACON
