/*
 * Checks a branch record: its name is required, and a CNPJ/CPF, when given, must pass
 * ValidaCNPJCPF. vEtapa keeps the last step run.
 */
#include "registers/FuncTAB_FILIAL.h"

#include "registers/FuncTAB_Regras.h"
#include "server/FuncSIS_FERRAM.h"

namespace orv::FuncTAB_FILIAL {

void ValidaRegistro(MemTable& t)
{
    Etapa(vEtapa, 1, CampoVazio(t, "T00_Filial"), u"O nome da filial/empresa precisa ser informado.");
    Etapa(vEtapa, 2, !CampoVazio(t, "T00_CNPJ") && !ValidaCNPJCPF(t.fieldByName("T00_CNPJ")->asString()),
          u"O CNPJ ou CPF informado não é válido.");
}

} // namespace orv::FuncTAB_FILIAL
