#pragma once
// TFrame_LookupClient: chooser over a copy of MemCliente_Look.
#include "registers/Frame.LookupFilial.h"

namespace orv {

class TFrame_LookupClient : public TFrame_LookupBase {
    Q_OBJECT
public:
    explicit TFrame_LookupClient(QWidget* parent = nullptr);
    // pOperacao "Inclui" (new document: active records of the branch and of branch 0), "Altera"
    // (existing document: also deactivated ones), "Relat" (report filter: every active record);
    // any other keeps the previous filter text.
    void AtivaFiltro(const QString& pNumFilial, const QString& pOperacao);

    DBLookupCombo* frLookupCliente;
    MemTable* MemCliente;

public slots:
    void BotaoRefreshClienteClick();
};

} // namespace orv
