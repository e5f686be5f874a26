/*
 * Checks a supplier record in order: name, CPF/CNPJ, email, branch. The first failure raises, and
 * vEtapa holds the step where checking stopped.
 */
#include "registers/FuncTAB_FORNEC.h"

#include "registers/FuncTAB_Regras.h"
#include "server/FuncSIS_FERRAM.h"

namespace orv::FuncTAB_FORNEC {

void ValidaRegistro(MemTable& t)
{
    Etapa(vEtapa, 1, CampoVazio(t, "T05_Fornecedor"), u"É necessário informar o nome do fornecedor.");
    // Blank CPF/CNPJ and email fields pass. Only filled ones must pass their validators.
    Etapa(vEtapa, 2, !CampoVazio(t, "T05_CNPJ") && !ValidaCNPJCPF(t.fieldByName("T05_CNPJ")->asString()),
          u"O CPF ou CNPJ informado não é válido.");
    Etapa(vEtapa, 3, !CampoVazio(t, "T05_Email") && !ValidaEmail(t.fieldByName("T05_Email")->asString()),
          u"O email informado não é válido.");
    Etapa(vEtapa, 4, FilialVazia(t, "T05_NumFilial"), u"É necessário informar a filial/empresa.");
}

} // namespace orv::FuncTAB_FORNEC
