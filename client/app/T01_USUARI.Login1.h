#pragma once
// TFormT01_USUARI_Login1: the sign-in dialog. ExibeLogin runs it (at start and after a 401) and
// ends the process when no sign-in succeeded.
#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace orv {

// The initial-password tip (tip-of-the-day dialog).
class TTipOfDay : public QDialog
{
    Q_OBJECT
public:
    explicit TTipOfDay(QWidget* parent = nullptr);
    QLabel* header;
    QLabel* dica;
    QCheckBox* naoMostrar;
    QPushButton* BotaoProximo;
    QPushButton* BotaoFechar;
};

class TFormT01_USUARI_Login1 : public QDialog
{
    Q_OBJECT
public:
    explicit TFormT01_USUARI_Login1(QWidget* parent = nullptr);

    QLineEdit* frNome;
    QLineEdit* frSenha;
    QPushButton* PngSpeedButton1; // confirms
    QToolButton* BotaoConfig;
    QLabel* frTitulo;
    int vTentativa = 0;

    // The tip text, naming the initial account.
    static QString textoDica();

public slots:
    void BotaoOKClick();
    void BotaoConfigClick();
    // Shows the tip when DM->vDicaSenha is on (the dialog's activation).
    void MostraDica();
    // Reads the update document in the background (short time limit; the sign-in never waits
    // for it) and, when a newer version exists, offers the update form.
    void VerificaAtualizacao();

protected:
    void showEvent(QShowEvent* e) override;
    bool event(QEvent* e) override;

    // Time limit of the sign-in's update check.
    static constexpr int kTempoLimiteAtualizacaoMs = 3000;

private:
    void perguntaAtualizacao();
    bool atualizacaoDisponivel_ = false;
    QObject* atualizador_ = nullptr;
    bool mostrandoDica_ = false;
    bool ignorarAtivacao_ = false;
};

// Runs the sign-in dialog; ends the process when no sign-in succeeded (TFormMain::ExibeLogin).
void ExibeLogin();

} // namespace orv
