/*
 * Builds the group edit form: the shared DefinicaoGrupos, the name on row 0, the deactivated box
 * on row 1 and spare space below.
 */
#include "registers/T08_GRUPOS.Altera.h"

namespace orv {

TFormT08_GRUPOS_Altera::TFormT08_GRUPOS_Altera(QWidget* parent) : TModelo_Altera(parent)
{
    setObjectName(QStringLiteral("FormT08_GRUPOS_Altera"));
    configura(DefinicaoGrupos());
    coloca(frNome, {}, 0, 0, 1, Label3);
    colocaSemRotulo(criaDesativado(), 1, 0);
    grade()->setRowStretch(2, 1);
}

} // namespace orv
