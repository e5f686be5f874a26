#pragma once
// Validation of the receivable register: ValidaRegistro (the open entry) and ValidaQuitacao (its
// settlement, checked after ValidaRegistro) raise the first failed rule's message; vEtapa holds
// that rule's step (1 to 8 for the entry, 20 to 22 for the settlement), so the editor can focus
// the control to correct.
#include "dataset/MemTable.h"

namespace orv::FuncTAB_ARECEB {

inline int vEtapa = 0;
void ValidaRegistro(MemTable& t);
void ValidaQuitacao(MemTable& t);

} // namespace orv::FuncTAB_ARECEB
