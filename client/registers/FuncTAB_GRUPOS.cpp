/*
 * Requires the group description, and vEtapa is always 1 afterwards.
 */
#include "registers/FuncTAB_GRUPOS.h"

#include "registers/FuncTAB_Regras.h"

namespace orv::FuncTAB_GRUPOS {

void ValidaRegistro(MemTable& t)
{
    Etapa(vEtapa, 1, CampoVazio(t, "T08_Grupo"), u"É necessário informar a descrição do grupo de contas.");
}

} // namespace orv::FuncTAB_GRUPOS
