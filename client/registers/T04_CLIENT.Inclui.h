/*
 * Declares the client insert dialog, keeping its person fields so NovoRegistro can set defaults.
 */
#pragma once
#include "registers/FormModelo.Inclusoes.h"
#include "registers/FormModelo.Pessoas.h"

namespace orv {

class TFormT04_CLIENT_Inclui : public TModelo_Inclui {
    Q_OBJECT
public:
    explicit TFormT04_CLIENT_Inclui(QWidget* parent = nullptr);
    CamposPessoa campos;
    void NovoRegistro() override;
};

} // namespace orv
