/*
 * Sets up the browse form of open receivables with the receivable definition and with factories
 * for the receivable insert, edit, single-settlement and multiple-settlement editors.
 */
#include "finance/T06_ARECEB.Exclui.h"

#include "core/FormRegistry.h"
#include "finance/T06_ARECEB.Altera.h"
#include "finance/T06_ARECEB.Inclui.h"
#include "finance/T06_ARECEB.Quita1.h"
#include "finance/T06_ARECEB.Quita2.h"

namespace orv {

ORV_REGISTRA_FORMULARIO(TFormT06_ARECEB_Exclui);

TFormT06_ARECEB_Exclui::TFormT06_ARECEB_Exclui(QWidget* parent) : TModeloContas_Exclui(ContaReceber(), parent)
{
    defineFormularios([](QWidget* p) { return new TFormT06_ARECEB_Inclui(p); },
                      [](QWidget* p) { return new TFormT06_ARECEB_Altera(p); },
                      [](QWidget* p) { return new TFormT06_ARECEB_Quita1(p); },
                      [](QWidget* p) { return new TFormT06_ARECEB_Quita2(p); });
}

} // namespace orv
