#pragma once
// TFrame_LookupPlaCon: chooser over a copy of MemPlano_Look.
#include "registers/Frame.LookupFilial.h"

namespace orv {

class TFrame_LookupPlaCon : public TFrame_LookupBase {
    Q_OBJECT
public:
    explicit TFrame_LookupPlaCon(QWidget* parent = nullptr);
    // pOperacao "Inclui" (new document: active accounts of that type of the branch and of branch
    // 0), "Altera" (existing document: also deactivated ones), "Relat" (report filter: every active
    // one of that type); any other keeps the previous filter text.
    void AtivaFiltro(const QString& pNumFilial, const QString& pOperacao, const QString& pTipo);

    DBLookupCombo* frLookupPlano;
    MemTable* MemPlano;

public slots:
    void BotaoRefreshPlanoClick();
};

} // namespace orv
