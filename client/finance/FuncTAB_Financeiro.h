#pragma once
// The rules of an open entry (ValidaRegistro) and of its settlement (ValidaQuitacao), written
// once for receivables and payables: the units FuncTAB_ARECEB and FuncTAB_APAGAR call them with
// their own names and step number. Each rule sets the step before it is checked, so after a
// failure the step names the control to correct; after success it holds the last step.
#include "finance/Financeiro.Definicoes.h"

namespace orv {

void ValidaRegistroConta(const MemTable& t, const DefinicaoConta& d, int& vEtapa);
void ValidaQuitacaoConta(const MemTable& t, const DefinicaoConta& d, int& vEtapa);

// The earliest date an emission, due or settlement date may have.
QDate DataMinimaLancamento();

} // namespace orv
