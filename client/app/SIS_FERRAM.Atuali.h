#pragma once
// TFormSIS_FERRAM_Atuali: the software update (modal). Its button runs once per run of the
// program: it reads the update document (server/Atualizacao.h), and when a newer version exists
// downloads the package, with progress and cancel, into a folder the user chooses, keeps it only
// when its SHA-256 matches, and opens that folder with the desktop's file manager. The program
// never runs what it downloaded: the package is installed by the person, with the system's
// package installer.
#include "server/Atualizacao.h"

#include <QDialog>
#include <functional>

class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;

namespace orv {

class TFormSIS_FERRAM_Atuali : public QDialog
{
    Q_OBJECT
public:
    explicit TFormSIS_FERRAM_Atuali(QWidget* parent = nullptr);

    QLabel* Label1;
    QPlainTextEdit* Memo1;
    QLabel* LabelSituacao;
    QProgressBar* ProgressBar1;
    QPushButton* BotaoOK;
    QPushButton* BotaoCancela; // stops a download
    QPushButton* BotaoFechar;
    TAtualizador* AutoUpgrader1;

    // Tests replace the folder dialog and the desktop's opening of the folder.
    static void setEscolhePasta(std::function<QString(QWidget*)> f);
    static void setAbrePasta(std::function<void(const QString&)> f);
    // Time limit of reading the update document from this form.
    static constexpr int kTempoLimiteMs = 15000;

public slots:
    void BotaoOKClick();
    void BotaoCancelaClick();
    void reject() override;

private:
    void termina(const QString& mensagem, bool erro);
    bool baixando_ = false;
};

} // namespace orv
