#pragma once
// TFormT01_USUARI_Acess1, "Permissões de Acesso": the menu options (the actions offered in the
// permissions form) with a check for each option the user may NOT use. Saving sends every row;
// the server keeps the checked ones and applies them from the user's next sign-in.
#include <QDialog>

class QLabel;
class QPushButton;

namespace orv {

class MemTable;
class DataSource;
class DBGrid;

class TFormT01_USUARI_Acess1 : public QDialog
{
    Q_OBJECT
public:
    explicit TFormT01_USUARI_Acess1(QWidget* parent = nullptr);

    int vNumUsuario = 0;
    QLabel* Label1;
    DBGrid* DBGrid1;
    QPushButton* BotaoMarcaTodos;
    QPushButton* BotaoDesmarcaTodos;
    QPushButton* BotaoOK;
    QPushButton* BotaoFechar;
    MemTable* MemTable1; // Check, Categoria, Opcao, NumUsuario; ordered by Categoria, Opcao
    MemTable* MemTable2; // the denied options as the server returns them (T02_Acao)
    DataSource* DataSource1;

    void FormShow();
    void MarcaTodos(bool marcado);
    void BotaoOKClick();
    // Toggles the Check of the current row.
    void InverteAtual();

protected:
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    bool mostrado_ = false;
};

} // namespace orv
