/*
 * Builds the client edit dialog from the person definition and layout shared with suppliers. It
 * adds the deactivated box at row 8, column 3 and calls AtivaFiltro(2) on the branch lookup. When
 * shown, it reapplies the layout for the checked person type.
 */
#include "registers/T04_CLIENT.Altera.h"

namespace orv {

TFormT04_CLIENT_Altera::TFormT04_CLIENT_Altera(QWidget* parent) : TModelo_Altera(parent)
{
    setObjectName(QStringLiteral("FormT04_CLIENT_Altera"));
    configura(DefinicaoPessoa(false));
    campos = MontaPessoa(*this, false);
    colocaSemRotulo(criaDesativado(), 8, 3);
    campos.FrameLookupFilial->AtivaFiltro(2);
}

void TFormT04_CLIENT_Altera::showEvent(QShowEvent* e)
{
    TModelo_Altera::showEvent(e);
    // Runs after the base show, so the checkbox already reflects the bound record.
    campos.aplicaTipoPessoa(campos.frPJuridica->isChecked());
}

} // namespace orv
