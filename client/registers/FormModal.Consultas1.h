#pragma once
// TFormModal_Consultas1: a modal dialog to search records and pick one. Derived dialogs give the
// columns, the prompt and the search (Pesquisa, loading MemTable1). The caller shows it modally and
// then reads MemTable1's current row: the table is closed when the user cancelled.
#include "widgets/DBControls.h"
#include "widgets/DBGrid.h"
#include "widgets/EnterAsTab.h"

#include <QDialog>
#include <QLabel>
#include <QPushButton>

namespace orv {

class TFormModal_Consultas1 : public QDialog {
    Q_OBJECT
public:
    explicit TFormModal_Consultas1(QWidget* parent = nullptr);

    QWidget* Panel2;
    QLabel* PanelFiltro0;
    QLabel* Label1;
    DBEdit* frFiltro;
    QPushButton* BotaoFiltrar;
    DBGrid* DBGrid1;
    QLabel* LblPesq;
    QPushButton* BotaoOK;
    QPushButton* BotaoFechar;
    MemTable* MemTable1;
    DataSource* DSconsulta;
    EnterAsTab* JvEnterAsTab1;
    QString vDirecaoIndice;

    virtual void BotaoFiltrarClick();
    void ConfiguraGrid();
    void DBGrid1DblClick();
    void DBGrid1TitleClick(int coluna);
    void BotaoFecharClick();

protected:
    // The derived dialog's query into MemTable1; the template's BotaoFiltrarClick hides the
    // results, closes the table, runs it and shows the result. Without one, an empty filter is
    // refused and nothing is searched.
    virtual bool temPesquisa() const { return false; }
    virtual void Pesquisa() {}
    void done(int r) override; // FormClose: a cursor past the end is re-seated
    void reject() override;    // Esc and BotaoFechar
};

} // namespace orv
