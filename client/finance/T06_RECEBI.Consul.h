#pragma once
// TFormT06_RECEBI_Consul: picks a received entry of the current branch in a settlement period
// (the receipt fills itself from it). An empty filter lists every entry of the period.
#include "registers/FormModal.Consultas1.h"

namespace orv {

class TFormT06_RECEBI_Consul : public TFormModal_Consultas1
{
    Q_OBJECT
public:
    explicit TFormT06_RECEBI_Consul(QWidget* parent = nullptr);

    DBDateEdit* frData1;
    DBDateEdit* frData2;

protected:
    bool temPesquisa() const override { return true; }
    void Pesquisa() override;
    void showEvent(QShowEvent* e) override;
};

} // namespace orv
