/*
 * Checks a client record in order: name, CNPJ/CPF, email, branch. Each call to Etapa sets vEtapa
 * first, so after a failure it holds the failing step, and after success it holds 4.
 */
#include "registers/FuncTAB_CLIENT.h"

#include "registers/FuncTAB_Regras.h"
#include "server/FuncSIS_FERRAM.h"

namespace orv::FuncTAB_CLIENT {

void ValidaRegistro(MemTable& t)
{
    Etapa(vEtapa, 1, CampoVazio(t, "T04_Cliente"), u"É necessário informar o nome do cliente.");
    // An empty CNPJ/CPF passes. Only a filled one must pass ValidaCNPJCPF. Step 3 treats the email
    // the same way.
    Etapa(vEtapa, 2, !CampoVazio(t, "T04_CNPJ") && !ValidaCNPJCPF(t.fieldByName("T04_CNPJ")->asString()),
          u"O CNPJ ou CPF informado não é válido.");
    Etapa(vEtapa, 3, !CampoVazio(t, "T04_Email") && !ValidaEmail(t.fieldByName("T04_Email")->asString()),
          u"O email informado não é válido.");
    Etapa(vEtapa, 4, FilialVazia(t, "T04_NumFilial"), u"É necessário informar a filial/empresa.");
}

} // namespace orv::FuncTAB_CLIENT
