/*
 * Links a branch chooser to the choosers that depend on it. Each real change of branch clears
 * every dependent combo and, when a branch is chosen, runs that chooser's filter again with the
 * new branch number.
 */
#include "registers/Frame.Dependentes.h"

#include "widgets/DBLookupCombo.h"

#include <QPointer>

namespace orv {

void LigaDependentes(TFrame_LookupFilial* filial, const QList<ChooserDependente>& dependentes)
{
    // The last key is held in a shared counter that the lambda owns, and it starts at the current
    // choice. A signal that repeats the key already seen therefore does nothing.
    auto ultima = std::make_shared<qint64>(filial->frLookupFilial->keyValue());
    QObject::connect(filial->frLookupFilial, &DBLookupCombo::keyValueChanged, filial,
                     [ultima, dependentes](qint64 chave) {
                         if (chave == *ultima) return; // the same branch shown again (record moved)
                         *ultima = chave;
                         for (const ChooserDependente& d : dependentes) {
                             // The combo is cleared before the new filter runs, so a choice made
                             // under the old branch never carries over. Choosing -1 clears the
                             // combos and skips the filter.
                             d.combo->setKeyValue(-1);
                             if (chave != -1 && d.ativaFiltro) d.ativaFiltro(QString::number(chave));
                         }
                     });
}

} // namespace orv
