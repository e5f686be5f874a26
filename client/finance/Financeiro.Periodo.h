#pragma once
// The period of the financial browse forms: GroupBox2 with frData1, "a", frData2, placed in the
// filter bar before the prompt and the filter field.
#include "registers/FormModelo.Cadastros.h"

class QGroupBox;

namespace orv {

struct PeriodoFiltro
{
    QGroupBox* GroupBox2 = nullptr;
    DBDateEdit* frData1 = nullptr;
    DBDateEdit* frData2 = nullptr;
};

PeriodoFiltro ColocaPeriodo(TModeloCadastro& form, const QString& titulo);

} // namespace orv
