#pragma once
// TModelo_Altera: the edit editor template. It works directly on the browse list's current row
// (DSaltera is bound to the list's table by the browse form) and returns to the list after a
// successful save.
#include "registers/FormModelo.Editor.h"

#include <QPointer>

namespace orv {

class TModeloCadastro;

class TModelo_Altera : public TModeloEditor {
    Q_OBJECT
public:
    explicit TModelo_Altera(QWidget* parent = nullptr);

    DBSpinEdit* frNumero;          // hidden, bound to the key: the save reads the number here
    DBCheckBox* frDesativado = nullptr; // created by registers with criaDesativado()
    DataSource* DSaltera;
    QPointer<TModeloCadastro> FForm1Ref;

    DataSource* fonte() const override { return DSaltera; }
    void BotaoOKClick() override;
    // After a stored edit: the row's version field ("..._Versao") goes up by one, as on the server.
    static void ContaVersao(MemTable& t);

protected:
    // The template's OK: the browse form's return (its BotaoFecharSplit handler).
    void modeloBotaoOKClick();
    DBCheckBox* criaDesativado();
};

} // namespace orv
