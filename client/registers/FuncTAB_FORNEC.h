#pragma once
// Validation of the supplier register: ValidaRegistro raises the first failed check's message;
// vEtapa holds that check's number, so the editor can focus the faulty control.
#include "dataset/MemTable.h"

namespace orv::FuncTAB_FORNEC {

inline int vEtapa = 0;
void ValidaRegistro(MemTable& t);

} // namespace orv::FuncTAB_FORNEC
