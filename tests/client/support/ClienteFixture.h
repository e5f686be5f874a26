#pragma once
// Client test fixture: a real ServerOrvalis on a free port with a temporary SQLite database, a
// data module pointed at it, a signed-in session, and every message box answered automatically.
//
//     class TstClientes : public QObject {
//         Q_OBJECT
//         orv::teste::SessaoTeste sessao;
//     private slots:
//         void initTestCase() { QVERIFY2(sessao.inicia(), qPrintable(sessao.erro)); }
//         void init() { orv::teste::Mensagens::limpa(); }
//         void grava() {
//             ... click a button ...
//             QCOMPARE(orv::teste::Mensagens::ultima(), QString("Inclusão realizada com sucesso."));
//         }
//     };
//
// The server comes from ORVALIS_BIN_DIR (built before the client tests) and is stopped when the
// session object is destroyed. A fresh database holds user ADMIN/ADMIN (number 1) and branches
// 0 and 1. Config2.ini of the session lives in a temporary folder (DM->vPasta), host
// "127.0.0.1" so no server is started by the client itself.
//
// Messages: every MyMessage / MsgSucesso / ShowMessage / MessageBox is recorded in
// Mensagens::exibidas() and answered with the next queued answer, or by default with OK (for
// "OK" boxes) or Sim (for "YesNo"). The timed success message does not wait.
//
// TFormMain::KillProcess does not end the test process: it sets Mensagens::processoEncerrado().
#include "server/DataModule.h"

#include <QList>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <functional>
#include <memory>

class QDialog;

namespace orv::teste {

class ServidorTeste
{
public:
    ServidorTeste() = default;
    ~ServidorTeste();
    ServidorTeste(const ServidorTeste&) = delete;
    ServidorTeste& operator=(const ServidorTeste&) = delete;

    // Starts ServerOrvalis on a free port with a new database in 'pasta' (a temporary folder when
    // empty) and waits until it answers (at most ~15 s). False with 'erro' filled otherwise.
    bool inicia(QString* erro = nullptr, const QStringList& argumentosExtras = {});
    void para();
    bool ativo() const;

    QStringList ajustes; // extra "Chave=valor" lines of [SERVIDOR], set before inicia()
    QString host() const { return QStringLiteral("127.0.0.1"); }
    int porta() const { return porta_; }
    QString banco() const { return banco_; }
    QString saida() const; // what the server printed (for failure messages)

    // Adds a branch to the database (the server's --add-branch); returns its number, 0 on error.
    int adicionaFilial(const QString& nome);

    static QString executavel(); // ORVALIS_BIN_DIR/ServerOrvalis
    static int portaLivre();

private:
    std::unique_ptr<QProcess> proc_;
    std::unique_ptr<QTemporaryDir> dir_;
    int porta_ = 0;
    QString banco_;
    QString ini_;
};

// Records and answers the program's messages.
class Mensagens
{
public:
    static void instala(); // installs the automatic answer in TDM (SessaoTeste does it)
    static void limpa();   // forgets recorded messages and queued answers
    static const QList<MensagemExibida>& exibidas();
    static QStringList textos();
    static QString ultima(); // text of the last message ("" when none)
    // Answers for the next messages, in order (mrYes, mrNo, mrOk ...).
    static void responde(int resultado);
    // Called for every message before it is answered (e.g. to look at the screen).
    static void aoExibir(std::function<void(const MensagemExibida&)> f);
    static bool processoEncerrado();
    static void setProcessoEncerrado(bool v);
};

// Runs 'acao' on the dialog named 'nome' as soon as it is shown (modal dialogs block the test, so
// the action is queued before the call that opens it). Polls every 20 ms for at most 'msMax'.
void quandoAbrir(const QString& nome, std::function<void(QDialog*)> acao, int msMax = 20000);
// Creates a user through the server (FLAG 1) and returns its number (0 on failure).
int criaUsuario(const QString& nome, const QString& senha);
// Replaces the access rows of a user (FLAG 2, as the signed-in administrator): the actions whose
// captions are given are denied. False on failure.
bool defineAcessos(int numUsuario, const QStringList& captionsNegados);
// Sets one field of the settings row (FLAG 3) on the server.
bool gravaConfiguracao(const QString& campo, const QVariant& valor);

class SessaoTeste
{
public:
    SessaoTeste() = default;
    ~SessaoTeste();

    // Starts the server, creates DM (Config2.ini in a temporary folder, host and port of the
    // server), installs the message answers and the KillProcess hook and, when 'login' is true,
    // signs in as usuario/senha (ValidaLogin: vJWT, vNumUsuario, vUsuario set).
    bool inicia(bool login = true, const QString& usuario = QStringLiteral("ADMIN"),
                const QString& senha = QStringLiteral("ADMIN"));
    // Signs in again (another user, or to refresh the token).
    bool entra(const QString& usuario, const QString& senha);

    ServidorTeste servidor;
    TDM* dm = nullptr;
    QString erro;
    QString pastaConfig() const;

private:
    std::unique_ptr<QTemporaryDir> pasta_;
};

} // namespace orv::teste
