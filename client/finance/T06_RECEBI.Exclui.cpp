/*
 * Sets up the received-entries browse form with the received definition and factories for its cash
 * and edit editors.
 */
#include "finance/T06_RECEBI.Exclui.h"

#include "core/FormRegistry.h"
#include "finance/T06_RECEBI.AVista.h"
#include "finance/T06_RECEBI.Altera.h"

namespace orv {

ORV_REGISTRA_FORMULARIO(TFormT06_RECEBI_Exclui);

TFormT06_RECEBI_Exclui::TFormT06_RECEBI_Exclui(QWidget* parent)
    : TModeloQuitadas_Exclui(
          ContasRecebidas(), [](QWidget* p) { return new TFormT06_RECEBI_AVista(p); },
          [](QWidget* p) { return new TFormT06_RECEBI_Altera(p); }, parent)
{
}

} // namespace orv
