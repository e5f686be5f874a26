#pragma once
// TFormT12_TRANSF_Exclui: the browse form of bank transfers, searched by period and by transfer
// number or the first letters of an account's name.
#include "finance/FormModelo.Financeiro.h"

namespace orv {

class TFormT12_TRANSF_Exclui : public TModeloFinanceiro
{
    Q_OBJECT
public:
    explicit TFormT12_TRANSF_Exclui(QWidget* parent = nullptr);

    void BotaoFiltrarClick() override;
    void BotaoAlteraClick() override;
    void BotaoExcluiClick() override;

protected:
    void Pesquisa() override;
};

} // namespace orv
