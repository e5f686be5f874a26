/*
 * Builds the cost-centre edit form from the shared definition and layout and puts the deactivated
 * box on the free row 2. Before saving it copies the branch name into T00_Filial.
 */
#include "registers/T11_CENCUS.Altera.h"

namespace orv {

DefinicaoEditor DefinicaoCentroCusto();
void MontaCentroCusto(TModeloEditor& ed, TFrame_LookupFilial* filial);
void CopiaFilialCentroCusto(DataSource* ds, TFrame_LookupFilial* filial);

TFormT11_CENCUS_Altera::TFormT11_CENCUS_Altera(QWidget* parent)
    : TModelo_Altera(parent), FrameLookupFilial(new TFrame_LookupFilial(Panel1))
{
    setObjectName(QStringLiteral("FormT11_CENCUS_Altera"));
    configura(DefinicaoCentroCusto());
    MontaCentroCusto(*this, FrameLookupFilial);
    colocaSemRotulo(criaDesativado(), 2, 0);
    FrameLookupFilial->AtivaFiltro(2);
}

void TFormT11_CENCUS_Altera::PreparaGravacao()
{
    CopiaFilialCentroCusto(DSaltera, FrameLookupFilial);
}

} // namespace orv
