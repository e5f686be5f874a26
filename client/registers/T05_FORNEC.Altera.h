/*
 * Declares the supplier edit dialog, which keeps the person fields from MontaPessoa for use when
 * it is shown.
 */
#pragma once
#include "registers/FormModelo.Alteracao.h"
#include "registers/FormModelo.Pessoas.h"

namespace orv {

class TFormT05_FORNEC_Altera : public TModelo_Altera {
    Q_OBJECT
public:
    explicit TFormT05_FORNEC_Altera(QWidget* parent = nullptr);
    CamposPessoa campos;

protected:
    void showEvent(QShowEvent* e) override;
};

} // namespace orv
