/*
 * Declares the branch edit dialog, exposing the three receipt fields its constructor builds.
 */
#pragma once
#include "registers/FormModelo.Alteracao.h"

namespace orv {

class TFormT00_FILIAL_Altera : public TModelo_Altera {
    Q_OBJECT
public:
    explicit TFormT00_FILIAL_Altera(QWidget* parent = nullptr);
    DBEdit* frEmitente;
    DBEdit* frCidade;
    DBEdit* frCNPJ;
};

} // namespace orv
