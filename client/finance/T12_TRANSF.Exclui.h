#pragma once
// TFormT12_TRANSF_Exclui: the browse form of bank transfers, searched by period and by transfer
// number or the first letters of an account's name.
#include "finance/Financeiro.Periodo.h"

namespace orv {

class TFormT12_TRANSF_Exclui : public TModeloCadastro
{
    Q_OBJECT
public:
    explicit TFormT12_TRANSF_Exclui(QWidget* parent = nullptr);

    QGroupBox* GroupBox2;
    DBDateEdit* frData1;
    DBDateEdit* frData2;

    void FormShow() override;
    void BotaoFiltrarClick() override;
    void BotaoAlteraClick() override;
    void BotaoExcluiClick() override;

protected:
    void Pesquisa() override;
};

} // namespace orv
