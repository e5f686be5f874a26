#pragma once
// Branches: list (branch 0 never shown) and edit only; the client neither creates nor deletes
// branches.
#include "registers/FormModelo.Cadastros.h"

namespace orv {

class TFormT00_FILIAL_Exclui : public TModeloCadastro {
    Q_OBJECT
public:
    explicit TFormT00_FILIAL_Exclui(QWidget* parent = nullptr);
    void BotaoAlteraClick() override;

protected:
    void Pesquisa() override;
};

} // namespace orv
