/*
 * Edits an existing bank transfer with the insert editor's controls and save definition, plus a
 * read-only transfer number. The constructor builds the shared controls, binds the number to the
 * key field and fills the account lookups. Before a save, the amount limit is checked and the
 * chosen account names are written into the row the browse list shows.
 */
#include "finance/T12_TRANSF.Altera.h"

#include "registers/Frame.LookupBancos.h"
#include "widgets/DBLookupCombo.h"

namespace orv {

TFormT12_TRANSF_Altera::TFormT12_TRANSF_Altera(QWidget* parent) : TModelo_Altera(parent)
{
    setObjectName(QStringLiteral("FormT12_TRANSF_Altera"));
    configura(DefinicaoTransf());
    campos = MontaTransf(*this);
    frData = campos.frData;
    Frame_LookupBancosDEB = campos.Frame_LookupBancosDEB;
    Frame_LookupBancosCRE = campos.Frame_LookupBancosCRE;
    frTotal = campos.frTotal;
    frCheque = campos.frCheque;
    frObs2 = campos.frObs2;
    frNumero->bind(DSaltera, QStringLiteral("T12_NumTransf"));
    // The upper bound is the largest 32-bit int, so any stored key fits; the box only displays it.
    frNumero->setRange(0, 2147483647);
    frNumero->setButtonSymbols(QAbstractSpinBox::NoButtons);
    frNumero->setEnabled(false);
    frNumero->show();
    // Row 0, column 1 is the cell MontaTransf leaves free for this number.
    coloca(frNumero, QStringLiteral("Número"), 0, 1);
    FormShow();
}

void TFormT12_TRANSF_Altera::FormShow()
{
    // An existing transfer shows its accounts even when they were deactivated since.
    for (TFrame_LookupBancos* f : {Frame_LookupBancosDEB, Frame_LookupBancosCRE}) {
        f->MemBanco->close();
        // Each lookup is reloaded from the data module's table and its filter cleared before
        // moving to the first account.
        f->copiaTabelaDM();
        f->aplicaFiltro(QString());
        if (f->MemBanco->active()) f->MemBanco->first();
    }
}

void TFormT12_TRANSF_Altera::PreparaGravacao()
{
    // This throws above the limit, so the names below are copied only when the save goes on.
    ConfereLimiteValor(campos);
    // The list shows the accounts' names: keep them in step with the choice.
    if (MemTable* t = DSaltera->dataSet()) {
        if (Field* f = t->findField(QStringLiteral("BancoDeb")))
            f->setAsString(Frame_LookupBancosDEB->frLookupBanco->displayText());
        if (Field* f = t->findField(QStringLiteral("BancoCre")))
            f->setAsString(Frame_LookupBancosCRE->frLookupBanco->displayText());
    }
}

} // namespace orv
