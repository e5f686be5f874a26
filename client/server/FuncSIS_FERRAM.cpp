#include "server/FuncSIS_FERRAM.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTcpSocket>
#include <QTextStream>
#include <QThread>
#include <QUrl>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace orv {

qint64 ExecutaModulo(const QString& caminho, const QStringList& argumentos)
{
    if (!QFileInfo(caminho).isFile()) return -1;
    qint64 pid = -1;
    QProcess proc;
    proc.setProgram(caminho);
    proc.setArguments(argumentos);
    proc.setWorkingDirectory(QFileInfo(caminho).absolutePath());
    // Detached: the server keeps running after the client ends.
    if (!proc.startDetached(&pid)) return -1;
    return pid;
}

QString NomeModuloServidor()
{
#ifdef Q_OS_WIN
    return QStringLiteral("ServerOrvalis.exe");
#else
    return QStringLiteral("ServerOrvalis");
#endif
}

QString ModuloServidor(const QString& configurado)
{
    if (!configurado.trimmed().isEmpty()) return configurado;
    // A Config2.ini written by hand or by an older version may leave the key out.
    return QDir(QCoreApplication::applicationDirPath()).filePath(NomeModuloServidor());
}

bool AguardaPorta(const QString& host, int porta, int msMax)
{
    QElapsedTimer t;
    t.start();
    do {
        QTcpSocket s;
        s.connectToHost(host, quint16(porta));
        if (s.waitForConnected(250)) {
            s.disconnectFromHost();
            return true;
        }
        QThread::msleep(50);
    } while (t.elapsed() < msMax);
    return false;
}

QString ArquivoInstanciaUnica(const QString& nome)
{
    QString arquivo = nome;
    arquivo.replace(QLatin1Char('/'), QLatin1Char('_'));
    // Per person, like a session's named mutex: on a machine shared by several people (or with
    // the program installed for all) one person's running client must not lock out another.
    QString pasta = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (pasta.isEmpty() || !QFileInfo(pasta).isWritable()) pasta = QDir::tempPath();
    return QDir(pasta).filePath(arquivo + QStringLiteral(".lock"));
}

bool InstanciaUnica(const QString& nome)
{
    // One guard per name for the life of the process; asking again for the same name in this
    // process answers the first result.
    static QString nomeAtual;
    static std::unique_ptr<QLockFile> trava;
    static bool resultado = false;
    if (trava && nomeAtual == nome) return resultado;
    nomeAtual = nome;
    trava = std::make_unique<QLockFile>(ArquivoInstanciaUnica(nome));
    trava->setStaleLockTime(0); // only a dead owner frees it
    resultado = trava->tryLock(0);
    return resultado;
}

QString PastaDesktop()
{
    const QString p = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    return p.isEmpty() ? QDir::homePath() + QStringLiteral("/Desktop") : p;
}

bool CriaAtalho(const QString& nome, const QString& descricao, const QString& pastaDesktop)
{
    const QString pasta = pastaDesktop.isEmpty() ? PastaDesktop() : pastaDesktop;
    const QString exe = QCoreApplication::applicationFilePath();
    const QString dir = QCoreApplication::applicationDirPath();
    if (!QDir().mkpath(pasta)) return false;
#ifdef Q_OS_WIN
    // QFile::link writes a shell link (.lnk) pointing at the executable.
    const QString lnk = QDir(pasta).filePath(nome + QStringLiteral(".lnk"));
    QFile::remove(lnk);
    Q_UNUSED(descricao);
    Q_UNUSED(dir);
    return QFile::link(exe, lnk);
#else
    const QString arquivo = QDir(pasta).filePath(nome + QStringLiteral(".desktop"));
    QFile f(arquivo);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text)) return false;
    auto aspas = [](QString s) {
        if (s.contains(QLatin1Char(' ')) || s.contains(QLatin1Char('"')))
            return QLatin1Char('"') + s.replace(QLatin1Char('"'), QLatin1String("\\\"")) + QLatin1Char('"');
        return s;
    };
    QTextStream out(&f);
    out << "[Desktop Entry]\n"
        << "Type=Application\n"
        << "Version=1.0\n"
        << "Name=" << nome << "\n"
        << "Comment=" << descricao << "\n"
        << "Exec=" << aspas(exe) << "\n"
        << "Path=" << dir << "\n"
        << "Terminal=false\n";
    out.flush();
    f.close();
    f.setPermissions(f.permissions() | QFileDevice::ExeOwner | QFileDevice::ExeUser);
    return true;
#endif
}

bool AbreArquivo(const QString& caminho)
{
    if (caminho.contains(QLatin1String("://"))) return QDesktopServices::openUrl(QUrl(caminho));
    return QDesktopServices::openUrl(QUrl::fromLocalFile(caminho));
}

namespace {
std::function<void()>& encerraHook()
{
    static std::function<void()> h;
    return h;
}
} // namespace

void setEncerraProcesso(std::function<void()> hook)
{
    encerraHook() = std::move(hook);
}

void EncerraProcesso()
{
    if (auto& h = encerraHook()) {
        h();
        return;
    }
    std::fflush(nullptr);
    std::_Exit(0);
}

QString MesAbreviado(int mes)
{
    static const char* const nomes[] = {"Jan", "Fev", "Mar", "Abr", "Mai", "Jun",
                                        "Jul", "Ago", "Set", "Out", "Nov", "Dez"};
    return mes >= 1 && mes <= 12 ? QString::fromLatin1(nomes[mes - 1]) : QString();
}

} // namespace orv
