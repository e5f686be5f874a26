#pragma once
// TModelo_Inclui: the insert editor template. The editor works on its own one-row table and
// saves one record after another.
#include "registers/FormModelo.Editor.h"

namespace orv {

class TModelo_Inclui : public TModeloEditor {
    Q_OBJECT
public:
    explicit TModelo_Inclui(QWidget* parent = nullptr);

    MemTable* MemTable1;
    DataSource* DSinclui;

    DataSource* fonte() const override { return DSinclui; }
    // A blank record with the register's defaults, focus on the name.
    virtual void NovoRegistro();
    void BotaoOKClick() override;

protected:
    // The register's defaults on a new row (the template's: key 0, deactivated false).
    virtual void Padroes();
};

} // namespace orv
