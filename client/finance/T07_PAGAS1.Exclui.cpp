/*
 * Registers the paid-entries browse form and gives its base the paid-entries definition plus
 * factories for the cash and the edit editors.
 */
#include "finance/T07_PAGAS1.Exclui.h"

#include "core/FormRegistry.h"
#include "finance/T07_PAGAS1.AVista.h"
#include "finance/T07_PAGAS1.Altera.h"

namespace orv {

ORV_REGISTRA_FORMULARIO(TFormT07_PAGAS1_Exclui);

TFormT07_PAGAS1_Exclui::TFormT07_PAGAS1_Exclui(QWidget* parent)
    : TModeloQuitadas_Exclui(
          ContasPagas(), [](QWidget* p) { return new TFormT07_PAGAS1_AVista(p); },
          [](QWidget* p) { return new TFormT07_PAGAS1_Altera(p); }, parent)
{
}

} // namespace orv
