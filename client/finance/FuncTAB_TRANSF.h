#pragma once
// Validation of the bank transfer register: ValidaRegistro raises the first failed rule's
// message; vEtapa holds that rule's step (1 date, 2 debit account, 3 credit account, 4 amount,
// 5 description), so the editor can focus the control to correct.
#include "dataset/MemTable.h"

namespace orv::FuncTAB_TRANSF {

inline int vEtapa = 0;
void ValidaRegistro(MemTable& t);

} // namespace orv::FuncTAB_TRANSF
