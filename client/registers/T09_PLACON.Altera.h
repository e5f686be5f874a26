/*
 * Declares the account-plan edit form with its branch and group lookups.
 */
#pragma once
#include "registers/FormModelo.Alteracao.h"
#include "registers/Frame.LookupFilial.h"
#include "registers/Frame.LookupGrupos.h"

namespace orv {

class TFormT09_PLACON_Altera : public TModelo_Altera {
    Q_OBJECT
public:
    explicit TFormT09_PLACON_Altera(QWidget* parent = nullptr);
    // MontaPlanoContas creates both widgets and assigns them through its reference arguments.
    DBRadioGroup* frTipo;
    DBEdit* frObs;
    TFrame_LookupFilial* FrameLookupFilial;
    TFrame_LookupGrupos* FrameLookupGrupos;

protected:
    void PreparaGravacao() override;

private:
    void FilialAlterada(qint64 filial);
};

} // namespace orv
