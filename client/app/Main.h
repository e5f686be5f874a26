#pragma once
// TFormMain: the program's window. Its creation starts the local server, guards against a second
// instance and sets the formats; showing it runs the sign-in, loads the settings and the access
// rows; then (once, after the first successful sign-in, with or without a window activation) the
// background loading starts, and the completion timer opens the branch choice.
#include <QMainWindow>

class QLabel;
class QStatusBar;
class QTimer;

namespace orv {

class TFrameMenu;

class TFormMain : public QMainWindow
{
    Q_OBJECT
public:
    struct Opcoes
    {
        QString nomeInstancia = QStringLiteral("SoftOrvalis2.OnlyOne");
        bool iniciaServidor = true;   // start ServerOrvalis when the host is localhost
        int esperaServidorMs = 10000; // wait for a just-started server to accept connections
        QString pastaDesktop;         // where the shortcut goes ("" = the user's desktop)
        bool executaFormShow = true;  // tests may drive FormShow / FormActivate themselves
    };
    static Opcoes& opcoes();

    explicit TFormMain(QWidget* parent = nullptr);
    ~TFormMain() override;

    TFrameMenu* FrameMenu1;
    QStatusBar* StatusBar1;
    QLabel* Painel[6];
    QTimer* Timer1;

    // Termination was requested during creation (missing server module, second instance).
    bool terminando() const { return terminando_; }

    static void ExibeLogin();
    static void KillProcess();

    void FormShow();
    void FormActivate();
    void Timer1Timer();
    void BotaoEscolheFilialClick();
    // After the branch is chosen: recurring entries waiting for a decision are told, and the form
    // opened on request.
    void AvisaRecorrentes();
    bool FecharTodasAbas();
    QWidget* MostrarFormulario(const QString& classe, const QString& caption);
    // "Configuração" and "Usuários": the administrator check first.
    void ConfiguracaoClick();
    void UsuariosClick();
    void FechamentoClick(); // "Fechamento de Período", behind the administrator check
    // The shortcut was written in this run (T03_CriarAtalho on).
    bool atalhoCriado() const { return atalhoCriado_; }
    // Process id of the server this window started (-1 when it started none).
    qint64 pidServidor() const { return pidServidor_; }

protected:
    void showEvent(QShowEvent* e) override;
    void changeEvent(QEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    void FormCreate();
    void iniciaModuloServidor();
    void requisitaTermino();
    bool formShowFeito_ = false;
    bool ativado_ = false;
    bool terminando_ = false;
    bool atalhoCriado_ = false;
    qint64 pidServidor_ = -1;
};

extern TFormMain* FormMain;

} // namespace orv
