/*
 * Sets up the browse form of open payables with the payable definition and with factories for the
 * payable insert, edit, single-settlement and multiple-settlement editors.
 */
#include "finance/T07_APAGAR.Exclui.h"

#include "core/FormRegistry.h"
#include "finance/T07_APAGAR.Altera.h"
#include "finance/T07_APAGAR.Inclui.h"
#include "finance/T07_APAGAR.Quita1.h"
#include "finance/T07_APAGAR.Quita2.h"

namespace orv {

ORV_REGISTRA_FORMULARIO(TFormT07_APAGAR_Exclui);

TFormT07_APAGAR_Exclui::TFormT07_APAGAR_Exclui(QWidget* parent) : TModeloContas_Exclui(ContaPagar(), parent)
{
    defineFormularios([](QWidget* p) { return new TFormT07_APAGAR_Inclui(p); },
                      [](QWidget* p) { return new TFormT07_APAGAR_Altera(p); },
                      [](QWidget* p) { return new TFormT07_APAGAR_Quita1(p); },
                      [](QWidget* p) { return new TFormT07_APAGAR_Quita2(p); });
}

} // namespace orv
