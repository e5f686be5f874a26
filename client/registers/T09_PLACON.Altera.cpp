/*
 * Builds the account-plan edit form from the definition and layout in T09_PLACON.Inclui.cpp. It
 * adds the deactivated box and a group list filtered by the chosen branch. A save step then copies
 * the shown group name into the record.
 */
#include "registers/T09_PLACON.Altera.h"

#include "widgets/DBLookupCombo.h"

namespace orv {

DefinicaoEditor DefinicaoPlanoContas();
void MontaPlanoContas(TModeloEditor& ed, DBRadioGroup*& tipo, DBEdit*& obs, TFrame_LookupFilial* filial,
                      TFrame_LookupGrupos* grupo);

TFormT09_PLACON_Altera::TFormT09_PLACON_Altera(QWidget* parent)
    : TModelo_Altera(parent), FrameLookupFilial(new TFrame_LookupFilial(Panel1)),
      FrameLookupGrupos(new TFrame_LookupGrupos(Panel1))
{
    setObjectName(QStringLiteral("FormT09_PLACON_Altera"));
    configura(DefinicaoPlanoContas());
    MontaPlanoContas(*this, frTipo, frObs, FrameLookupFilial, FrameLookupGrupos);
    // MontaPlanoContas fills rows 0 to 4 and stretches row 6, which leaves row 5 free.
    colocaSemRotulo(criaDesativado(), 5, 0);
    FrameLookupFilial->AtivaFiltro(2);
    FrameLookupGrupos->AtivaFiltro(QString(), QStringLiteral("Altera"));
    // Only later branch changes refilter the groups; the constructor does not call FilialAlterada
    // for the starting branch.
    connect(FrameLookupFilial->frLookupFilial, &DBLookupCombo::keyValueChanged, this,
            &TFormT09_PLACON_Altera::FilialAlterada);
}

void TFormT09_PLACON_Altera::FilialAlterada(qint64 filial)
{
    // A key of -1 leaves the group filter as it was; unlike the insert form, the chosen group is
    // kept.
    if (filial != -1) FrameLookupGrupos->AtivaFiltro(QString::number(filial), QStringLiteral("Altera"));
}

void TFormT09_PLACON_Altera::PreparaGravacao()
{
    // The list shows the group's description: keep it in step with the chosen group.
    if (MemTable* t = DSaltera->dataSet())
        if (Field* f = t->findField(QStringLiteral("T08_Grupo")))
            f->setAsString(FrameLookupGrupos->frLookupGrupo->displayText());
}

} // namespace orv
