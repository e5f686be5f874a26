/*
 * Declares the group edit form and DefinicaoGrupos, which T08_GRUPOS.Inclui.cpp defines.
 */
#pragma once
#include "registers/FormModelo.Alteracao.h"

namespace orv {

DefinicaoEditor DefinicaoGrupos();

class TFormT08_GRUPOS_Altera : public TModelo_Altera {
    Q_OBJECT
public:
    explicit TFormT08_GRUPOS_Altera(QWidget* parent = nullptr);
};

} // namespace orv
