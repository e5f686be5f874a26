/*
 * Builds the supplier edit dialog from the person definition and layout shared with clients. It
 * adds the deactivated box at row 8, column 3 and calls AtivaFiltro(2) on the branch lookup. When
 * shown, it reapplies the layout for the checked person type.
 */
#include "registers/T05_FORNEC.Altera.h"

namespace orv {

TFormT05_FORNEC_Altera::TFormT05_FORNEC_Altera(QWidget* parent) : TModelo_Altera(parent)
{
    setObjectName(QStringLiteral("FormT05_FORNEC_Altera"));
    configura(DefinicaoPessoa(true));
    campos = MontaPessoa(*this, true);
    colocaSemRotulo(criaDesativado(), 8, 3);
    campos.FrameLookupFilial->AtivaFiltro(2);
}

void TFormT05_FORNEC_Altera::showEvent(QShowEvent* e)
{
    TModelo_Altera::showEvent(e);
    // Runs after the base show, so the checkbox already reflects the bound record.
    campos.aplicaTipoPessoa(campos.frPJuridica->isChecked());
}

} // namespace orv
