#pragma once
// Choosers that depend on the branch chosen in a branch frame (the receivable, payable, transfer
// and report forms): when the user changes the branch, each dependent combo goes back to nothing
// chosen (-1) and, when a branch is chosen, its frame's AtivaFiltro runs again with the new branch
// number.
//
//     LigaDependentes(FrameLookupFilial, {
//         {FrameLookupClient->frLookupCliente, [=](const QString& f) { FrameLookupClient->AtivaFiltro(f, "Inclui"); }},
//         {FrameLookupPlaCon->frLookupPlano, [=](const QString& f) { FrameLookupPlaCon->AtivaFiltro(f, "Inclui", "1"); }},
//     });
#include "registers/Frame.LookupFilial.h"

#include <functional>

namespace orv {

struct ChooserDependente {
    DBLookupCombo* combo;
    std::function<void(const QString& filial)> ativaFiltro;
};

// Only changes after the call count; the host sets the starting filters itself.
void LigaDependentes(TFrame_LookupFilial* filial, const QList<ChooserDependente>& dependentes);

} // namespace orv
