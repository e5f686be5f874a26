#pragma once
// TFormT15_FECHAM_Altera: closing of periods. Lists the branches with the day up to which nothing
// is written any more (FLAG 72); the administrator moves a branch's date forward, or back with a
// reason; and lends one user, for some hours and with a reason, the right to write in a branch's
// closed period (FLAG 73). Only the administrator reaches it: the main window lends the form the
// administrator's token of its check (server/TokenFormulario.h). Below, the exceptions granted
// (one in force may be ended at once) and the history of every closing and reopening (FLAG 74).
#include <QDialog>

class QDateEdit;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTableWidget;
class QComboBox;

namespace orv {

class MemTable;

class TFormT15_FECHAM_Altera : public QDialog
{
    Q_OBJECT
public:
    explicit TFormT15_FECHAM_Altera(QWidget* parent = nullptr);
    ~TFormT15_FECHAM_Altera() override;

    QTableWidget* GridFiliais; // branch number, name, closed up to
    QDateEdit* frData;
    QLineEdit* frMotivo;
    QPushButton* BotaoGravar;
    QComboBox* frUsuario;
    QSpinBox* frHoras;
    QLineEdit* frMotivoExcecao;
    QPushButton* BotaoExcecao;
    QTableWidget* GridExcecoes;  // user, branch, until, in force, reason
    QPushButton* BotaoEncerrar;  // ends the selected exception now
    QTableWidget* GridHistorico; // when, who, branch, from, to, reason
    QPushButton* BotaoSair;

public slots:
    void Carrega(); // the branches and their dates, and the users
    void BotaoGravarClick();
    void BotaoExcecaoClick();
    void BotaoEncerrarClick();

protected:
    void showEvent(QShowEvent* e) override;

private:
    int filialAtual() const; // the branch of the selected row (-1 when none)
    void carregaListas();    // the exceptions and the history
    bool carregado_ = false;
};

} // namespace orv
