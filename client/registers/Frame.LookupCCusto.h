#pragma once
// TFrame_LookupCCusto: chooser over a copy of MemCCusto_Look.
#include "registers/Frame.LookupFilial.h"

namespace orv {

class TFrame_LookupCCusto : public TFrame_LookupBase {
    Q_OBJECT
public:
    explicit TFrame_LookupCCusto(QWidget* parent = nullptr);
    // pOperacao "Inclui" (new document: active records of the branch and of branch 0), "Altera"
    // (existing document: also deactivated ones), "Relat" (report filter: every active record);
    // any other keeps the previous filter text.
    void AtivaFiltro(const QString& pNumFilial, const QString& pOperacao);

    DBLookupCombo* frLookupCCusto;
    MemTable* MemCCusto;

public slots:
    void BotaoRefreshCCustoClick();
};

} // namespace orv
