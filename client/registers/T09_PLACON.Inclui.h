/*
 * Declares the account-plan insert form with its branch and group lookups.
 */
#pragma once
#include "registers/FormModelo.Inclusoes.h"
#include "registers/Frame.LookupFilial.h"
#include "registers/Frame.LookupGrupos.h"

namespace orv {

class TFormT09_PLACON_Inclui : public TModelo_Inclui {
    Q_OBJECT
public:
    explicit TFormT09_PLACON_Inclui(QWidget* parent = nullptr);
    DBRadioGroup* frTipo;
    DBEdit* frObs;
    TFrame_LookupFilial* FrameLookupFilial;
    TFrame_LookupGrupos* FrameLookupGrupos;
    void NovoRegistro() override;

private:
    // Runs on branch key changes: clears the group and refilters the groups by the new branch.
    void FilialAlterada(qint64 filial);
};

} // namespace orv
