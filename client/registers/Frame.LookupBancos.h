#pragma once
// TFrame_LookupBancos: chooser over a copy of MemBanco_Look.
#include "registers/Frame.LookupFilial.h"

namespace orv {

class TFrame_LookupBancos : public TFrame_LookupBase {
    Q_OBJECT
public:
    explicit TFrame_LookupBancos(QWidget* parent = nullptr);
    // pOperacao "Inclui" (new document: active records of the branch and of branch 0), "Altera"
    // (existing document: also deactivated ones), "Relat" (report filter: every active record);
    // any other keeps the previous filter text.
    void AtivaFiltro(const QString& pNumFilial, const QString& pOperacao);

    DBLookupCombo* frLookupBanco;
    MemTable* MemBanco;

public slots:
    void BotaoRefreshBancosClick();
};

} // namespace orv
