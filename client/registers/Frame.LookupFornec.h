#pragma once
// TFrame_LookupFornec: chooser over a copy of MemFornec_Look.
#include "registers/Frame.LookupFilial.h"

namespace orv {

class TFrame_LookupFornec : public TFrame_LookupBase {
    Q_OBJECT
public:
    explicit TFrame_LookupFornec(QWidget* parent = nullptr);
    // pOperacao "Inclui" (new document: active records of the branch and of branch 0), "Altera"
    // (existing document: also deactivated ones), "Relat" (report filter: every active record);
    // any other keeps the previous filter text.
    void AtivaFiltro(const QString& pNumFilial, const QString& pOperacao);

    DBLookupCombo* frLookupFornec;
    MemTable* MemFornec;

public slots:
    void BotaoRefreshFornecClick();
};

} // namespace orv
