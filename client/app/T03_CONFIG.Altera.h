#pragma once
// TFormT03_CONFIG_Altera: the system settings. The settings row of the server (FLAG 3: report
// footer and top margin, report window size, main-window picture, desktop shortcut) and two
// local preferences of Config2.ini (style, one-year period limit). Only the administrator
// reaches it: the main window lends the form the administrator's token of its check
// (server/TokenFormulario.h), which only the settings write carries.
#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QToolButton;

namespace orv {

class TFormT03_CONFIG_Altera : public QDialog
{
    Q_OBJECT
public:
    explicit TFormT03_CONFIG_Altera(QWidget* parent = nullptr);

    QLineEdit* frRodape;
    QSpinBox* frMargem;
    QCheckBox* CheckRelat;
    QLineEdit* frArquivo;
    QToolButton* BotaoArquivo; // the file dialog of frArquivo
    QLabel* Image1;
    QCheckBox* frCriarAtalho;
    QComboBox* ComboBox1;
    QCheckBox* CheckLimite;
    QPushButton* BotaoOK;
    QPushButton* BotaoCancela;

    static QString mensagemFoto();

public slots:
    // Loads the settings and fills the controls (runs at the first show).
    void FormShow();
    void BotaoOKClick();
    void BotaoArquivoClick();
    // A file chosen in the dialog: copied into the program's folder (an existing file of the
    // same name stays), its name put into frArquivo, shown in Image1.
    void ArquivoEscolhido(const QString& caminho);
    // Shows the program-folder picture named in frArquivo; the message when it cannot.
    bool MostraFoto();

protected:
    void showEvent(QShowEvent* e) override;

private:
    bool mostrado_ = false;
};

} // namespace orv
