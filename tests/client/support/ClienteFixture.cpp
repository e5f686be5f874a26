/*
 * Runs a real ServerOrvalis as a child process for client tests and wires the client's global data
 * module, message boxes and sign-in to it. ServidorTeste writes a private settings file and a
 * database path into a temporary folder, starts the executable on a port chosen by the system and
 * polls until a TCP connection succeeds. SessaoTeste builds on it: it creates a TDM, makes it the
 * global DM, points it at that host and port and signs in. Mensagens keeps one process-wide record
 * of shown messages and a queue of answers, which the hook installed in TDM consumes in order. The
 * free helpers create users, deny actions and change settings by sending MemTable rows through
 * GravaDados and ConsultaDados.
 */
#include "ClienteFixture.h"

#include "CodificaSenha.h"
#include "app/T01_USUARI.Login1.h"
#include "dataset/MemTable.h"
#include "server/FuncSIS_FERRAM.h"
#include "server/FuncTAB_HORSE.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>

namespace orv::teste {

// ---- server --------------------------------------------------------------------------------

ServidorTeste::~ServidorTeste()
{
    // Stopping here means a fixture going out of scope never leaves a server process behind; para
    // does nothing when no process was started.
    para();
}

QString ServidorTeste::executavel()
{
#ifdef Q_OS_WIN
    return QStringLiteral(ORVALIS_BIN_DIR "/ServerOrvalis.exe");
#else
    return QStringLiteral(ORVALIS_BIN_DIR "/ServerOrvalis");
#endif
}

// Asks the system for a free port by listening on port 0 and reading the port it chose. The
// listener closes when 's' leaves scope, so the port is only likely to still be free when the
// server binds it. Returns 0 if listening fails.
int ServidorTeste::portaLivre()
{
    QTcpServer s;
    if (!s.listen(QHostAddress::LocalHost, 0)) return 0;
    return s.serverPort();
}

bool ServidorTeste::inicia(QString* erro, const QStringList& argumentosExtras)
{
    // Every failure path captures the server's printed output before para() stops it, so 'erro'
    // shows why the process failed. It always returns false, so callers can write 'return
    // falha(...)'.
    auto falha = [&](const QString& texto) {
        if (erro) *erro = texto + QStringLiteral("\n") + saida();
        para();
        return false;
    };
    // A second inicia on the same object first stops the previous process, then replaces the
    // folder and process below.
    para();
    if (!QFile::exists(executavel()))
        return falha(QStringLiteral("ServerOrvalis não encontrado em ") + executavel());
    // Replacing dir_ removes the previous temporary folder, unless ORVALIS_GUARDA_SAIDAS kept it.
    dir_ = std::make_unique<QTemporaryDir>();
    if (!dir_->isValid()) return falha(QStringLiteral("pasta temporária"));
    banco_ = dir_->filePath(QStringLiteral("orvalis.db"));
    // Kept with the test's outputs, to open the test's data in the program afterwards.
    if (!qEnvironmentVariableIsEmpty("ORVALIS_GUARDA_SAIDAS")) {
        dir_->setAutoRemove(false);
        qInfo("banco do servidor em %s", qPrintable(banco_));
    }
    // Its own settings file, so a Config2.ini beside the executable does not leak in.
    const QString ini = dir_->filePath(QStringLiteral("ServerOrvalis.ini"));
    ini_ = ini;
    {
        QFile f(ini);
        if (!f.open(QIODevice::WriteOnly))
            return falha(QStringLiteral("arquivo de configuração do servidor"));
        // The file always has an [INDICE] section. With ajustes {"A=1", "B=2"}, it also gets
        // "[SERVIDOR]\nA=1\nB=2\n".
        f.write("[INDICE]\n");
        if (!ajustes.isEmpty()) f.write("[SERVIDOR]\n" + ajustes.join('\n').toUtf8() + "\n");
    }
    // Makes up to three attempts, each with a new port and a new process. Only a process that
    // exits during the wait leads to another attempt.
    for (int tentativa = 0; tentativa < 3; ++tentativa) {
        porta_ = portaLivre();
        proc_ = std::make_unique<QProcess>();
        proc_->setProcessChannelMode(QProcess::MergedChannels);
        proc_->setWorkingDirectory(dir_->path());
        QStringList args{QStringLiteral("--config"),   ini,
                         QStringLiteral("--port"),     QString::number(porta_),
                         QStringLiteral("--database"), banco_};
        args += argumentosExtras;
        proc_->start(executavel(), args);
        if (!proc_->waitForStarted(5000)) return falha(QStringLiteral("o servidor não iniciou"));
        QElapsedTimer t;
        t.start();
        // Polls for up to 15 s. Each round tries a 200 ms connection, and waitForFinished(50) both
        // pauses and refreshes the process state, so an early exit ends the loop.
        while (t.elapsed() < 15000 && proc_->state() == QProcess::Running) {
            QTcpSocket s;
            s.connectToHost(host(), quint16(porta_));
            if (s.waitForConnected(200)) return true;
            proc_->waitForFinished(50);
        }
        // A process still running but never accepting is not retried, since a fresh port would not
        // help.
        if (proc_->state() == QProcess::Running)
            return falha(QStringLiteral("o servidor não aceitou conexões em 15 s"));
        // Port taken between the choice and the start: try another one.
    }
    // Reached after three processes that all exited while starting.
    return falha(QStringLiteral("o servidor terminou ao iniciar"));
}

int ServidorTeste::adicionaFilial(const QString& nome)
{
    QProcess p;
    // Runs the executable a second time as a one-shot command on the same settings file and
    // database. The new branch number is read from standard output, so "7\n" gives 7. Non-numeric
    // output, a 20 s timeout or a non-zero exit code gives 0.
    p.start(executavel(), {QStringLiteral("--config"), ini_, QStringLiteral("--database"), banco_,
                           QStringLiteral("--add-branch"), nome});
    if (!p.waitForFinished(20000) || p.exitCode() != 0) return 0;
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed().toInt();
}

void ServidorTeste::para()
{
    // Asks the process to terminate and waits 5 s, then kills it and waits 2 s more. proc_ is
    // kept, so saida() can still read what the server printed.
    if (proc_ && proc_->state() != QProcess::NotRunning) {
        proc_->terminate();
        if (!proc_->waitForFinished(5000)) {
            proc_->kill();
            proc_->waitForFinished(2000);
        }
    }
}

bool ServidorTeste::ativo() const
{
    return proc_ && proc_->state() == QProcess::Running;
}

QString ServidorTeste::saida() const
{
    // readAll consumes the buffered output, so each call returns only what was printed since the
    // previous call.
    return proc_ ? QString::fromUtf8(proc_->readAll()) : QString();
}

// ---- messages ------------------------------------------------------------------------------

namespace {
// One record for the whole test process, reached only through estado(). Nothing resets it on its
// own, so tests call limpa between cases.
struct EstadoMensagens
{
    QList<MensagemExibida> exibidas;
    QList<int> respostas;
    std::function<void(const MensagemExibida&)> aoExibir;
    bool encerrado = false;
};
EstadoMensagens& estado()
{
    static EstadoMensagens e;
    return e;
}
} // namespace

void Mensagens::instala()
{
    // Each message is recorded and passed to the aoExibir callback before the answer is chosen. A
    // callback that calls responde therefore sets the answer for this very message.
    TDM::setRespostaAutomatica([](const MensagemExibida& m) {
        auto& e = estado();
        e.exibidas.append(m);
        if (e.aoExibir) e.aoExibir(m);
        // Queued answers are used first in, first out. Once the queue is empty, boxes whose
        // buttons are empty or "OK" (in any case) get mrOk, and all others get mrYes.
        if (!e.respostas.isEmpty()) return e.respostas.takeFirst();
        const QString b = m.botoes.toUpper();
        return b.isEmpty() || b == QLatin1String("OK") ? mrOk : mrYes;
    });
    // Replaces process termination with a flag, so the test process keeps running.
    setEncerraProcesso([] { estado().encerrado = true; });
}

// Also drops the aoExibir callback and the end flag, but leaves the hooks from instala in place.
void Mensagens::limpa()
{
    auto& e = estado();
    e.exibidas.clear();
    e.respostas.clear();
    e.aoExibir = nullptr;
    e.encerrado = false;
}

const QList<MensagemExibida>& Mensagens::exibidas()
{
    return estado().exibidas;
}

QStringList Mensagens::textos()
{
    QStringList l;
    for (const auto& m : estado().exibidas)
        l << m.texto;
    return l;
}

QString Mensagens::ultima()
{
    // Empty string when no message was recorded since the last limpa.
    return estado().exibidas.isEmpty() ? QString() : estado().exibidas.last().texto;
}

void Mensagens::responde(int resultado)
{
    estado().respostas.append(resultado);
}

void Mensagens::aoExibir(std::function<void(const MensagemExibida&)> f)
{
    estado().aoExibir = std::move(f);
}

bool Mensagens::processoEncerrado()
{
    return estado().encerrado;
}

void Mensagens::setProcessoEncerrado(bool v)
{
    estado().encerrado = v;
}

// ---- dialogs ----------------------------------------------------------------------------------

void quandoAbrir(const QString& nome, std::function<void(QDialog*)> acao, int msMax)
{
    // Parented to qApp so it outlives the caller's scope. The callback itself frees the timer and
    // the elapsed clock, on success or on timeout.
    auto* timer = new QTimer(qApp);
    auto* relogio = new QElapsedTimer;
    relogio->start();
    timer->setInterval(20);
    QObject::connect(timer, &QTimer::timeout, [timer, relogio, nome, acao, msMax] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* d = qobject_cast<QDialog*>(w);
            if (d && d->objectName() == nome && d->isVisible()) {
                // Cleanup happens before acao, so if acao runs a nested event loop, the timer
                // cannot fire again and act on the same dialog twice.
                timer->stop();
                timer->deleteLater();
                delete relogio;
                acao(d);
                return;
            }
        }
        // If no matching visible dialog appears within msMax ms, polling just stops. Nothing
        // reports this, so the test's own checks must notice it.
        if (relogio->elapsed() > msMax) {
            timer->stop();
            timer->deleteLater();
            delete relogio;
        }
    });
    timer->start();
}

int criaUsuario(const QString& nome, const QString& senha)
{
    // A one-row table holding the fields sent for a new user; T01_Email is declared but left
    // unset.
    MemTable t;
    t.addField(QStringLiteral("T01_NumUsuario"), FieldType::Integer);
    t.addField(QStringLiteral("T01_Usuario"), FieldType::String, 30);
    t.addField(QStringLiteral("T01_Senha"), FieldType::String, 200);
    t.addField(QStringLiteral("T01_Desativado"), FieldType::Boolean);
    t.addField(QStringLiteral("T01_Email"), FieldType::String, 50);
    t.open();
    t.append();
    // The row goes out with number 0; the caller receives the number that GravaDados returns.
    t.fieldByName(QStringLiteral("T01_NumUsuario"))->setAsInteger(0);
    t.fieldByName(QStringLiteral("T01_Usuario"))->setAsString(nome);
    t.fieldByName(QStringLiteral("T01_Senha"))->setAsString(CodificaSenha(QStringLiteral("C"), senha));
    t.fieldByName(QStringLiteral("T01_Desativado"))->setAsBoolean(false);
    t.post();
    // Any std::exception from the server call becomes 0 with a warning.
    try {
        return GravaDados(t, 1, QStringLiteral("ClienteFixture"), true);
    } catch (const std::exception& e) {
        qWarning("criaUsuario: %s", e.what());
        return 0;
    }
}

bool defineAcessos(int numUsuario, const QStringList& captionsNegados)
{
    MemTable t;
    t.addField(QStringLiteral("T02_NumUsuario"), FieldType::Integer);
    t.addField(QStringLiteral("T02_Acao"), FieldType::String, 60);
    t.open();
    // Adds one row per denied caption. An empty list still sends an empty table with flag 2.
    for (const QString& c : captionsNegados) {
        t.append();
        t.fieldByName(QStringLiteral("T02_NumUsuario"))->setAsInteger(numUsuario);
        t.fieldByName(QStringLiteral("T02_Acao"))->setAsString(c);
        t.post();
    }
    try {
        // The value returned by GravaDados is ignored; only an exception makes this function
        // return false.
        GravaDados(t, 2, QStringLiteral("ClienteFixture"), false);
        return true;
    } catch (const std::exception& e) {
        qWarning("defineAcessos: %s", e.what());
        return false;
    }
}

bool gravaConfiguracao(const QString& campo, const QVariant& valor)
{
    try {
        MemTable t;
        // Reads the rows of flag 3, then edits whichever row is current after the read.
        ConsultaDados(t, 3, QString(), false, QStringLiteral("ClienteFixture"));
        // Returns false without writing when the read gave no open table or no rows.
        if (!t.active() || t.isEmpty()) return false;
        t.edit();
        t.fieldByName(campo)->setValue(valor);
        t.post();
        GravaDados(t, 3, QStringLiteral("ClienteFixture"), true);
        return true;
    } catch (const std::exception& e) {
        qWarning("gravaConfiguracao: %s", e.what());
        return false;
    }
}

// ---- session -------------------------------------------------------------------------------

SessaoTeste::~SessaoTeste()
{
    // The global DM is cleared only while it still points at this session's module, so a DM set
    // elsewhere is left alone. Members are destroyed after this body runs: the temporary folder
    // goes next, and the server stops last.
    if (dm) {
        if (DM == dm) DM = nullptr;
        delete dm;
        dm = nullptr;
    }
}

QString SessaoTeste::pastaConfig() const
{
    return pasta_ ? pasta_->path() : QString();
}

bool SessaoTeste::inicia(bool login, const QString& usuario, const QString& senha)
{
    // On server failure, erro holds the server's message and no DM is created.
    if (!servidor.inicia(&erro)) return false;
    pasta_ = std::make_unique<QTemporaryDir>();
    // The data module keeps its settings in the pasta_ folder, which lives as long as the session.
    dm = new TDM(pasta_->path());
    // Making this module the global DM lets code that reaches the data module through DM use this
    // session.
    DM = dm;
    dm->vHost = servidor.host();
    dm->vPorta = QString::number(servidor.porta());
    dm->vDicaSenha = false;
    Mensagens::instala();
    // A re-login request from the program shows the sign-in dialog.
    setReLogin([] { ExibeLogin(); });
    if (login) return entra(usuario, senha);
    return true;
}

bool SessaoTeste::entra(const QString& usuario, const QString& senha)
{
    try {
        // ValidaLogin returns the user number as text. A failed sign-in throws, which leaves
        // vLogin and the other fields unchanged and puts the message in erro.
        const QString numero = ValidaLogin(usuario, senha);
        dm->vNumUsuario = numero.toInt();
        dm->vUsuario = usuario;
        dm->vLogin = true;
        return true;
    } catch (const std::exception& e) {
        erro = QString::fromUtf8(e.what());
        return false;
    }
}

} // namespace orv::teste
