#pragma once
// TFrame_LookupGrupos: chooser over a copy of MemGrupo_Look.
#include "registers/Frame.LookupFilial.h"

namespace orv {

class TFrame_LookupGrupos : public TFrame_LookupBase {
    Q_OBJECT
public:
    explicit TFrame_LookupGrupos(QWidget* parent = nullptr);
    // Groups belong to no branch: "Altera" offers every group, any other operation the active ones.
    void AtivaFiltro(const QString& pNumFilial, const QString& pOperacao);

    DBLookupCombo* frLookupGrupo;
    MemTable* MemGrupo;

public slots:
    void BotaoRefreshGrupoClick();
};

} // namespace orv
