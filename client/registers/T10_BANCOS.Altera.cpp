/*
 * Builds the bank-account edit form from DefinicaoBancos and MontaBancos and adds the deactivated
 * box. Before saving it copies the chosen branch's name into the record.
 */
#include "registers/T10_BANCOS.Altera.h"

#include "widgets/DBLookupCombo.h"

namespace orv {

DefinicaoEditor DefinicaoBancos();
void MontaBancos(TModeloEditor& ed, TFrame_LookupFilial* filial, const QString& campoFilial);

TFormT10_BANCOS_Altera::TFormT10_BANCOS_Altera(QWidget* parent)
    : TModelo_Altera(parent), FrameLookupFilial(new TFrame_LookupFilial(Panel1))
{
    setObjectName(QStringLiteral("FormT10_BANCOS_Altera"));
    configura(DefinicaoBancos());
    MontaBancos(*this, FrameLookupFilial, QStringLiteral("T10_NumFilial"));
    // MontaBancos uses rows 0 and 1 and stretches row 3, so row 2 is free.
    colocaSemRotulo(criaDesativado(), 2, 0);
    FrameLookupFilial->AtivaFiltro(5);
}

void TFormT10_BANCOS_Altera::PreparaGravacao()
{
    // The list shows the branch's name: keep it in step with the chosen branch.
    if (MemTable* t = DSaltera->dataSet())
        if (Field* f = t->findField(QStringLiteral("T00_Filial")))
            f->setAsString(FrameLookupFilial->frLookupFilial->displayText());
}

} // namespace orv
