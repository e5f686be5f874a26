#include "core/Settings.h"

#include "CodificaSenha.h"
#include "Error.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QThread>
#include <algorithm>

namespace orv::server {

bool ServerSettings::isPostgres() const
{
    return database.startsWith("postgresql://", Qt::CaseInsensitive) ||
           database.startsWith("postgres://", Qt::CaseInsensitive);
}

int ServerSettings::effectiveThreads() const
{
    if (threads > 0) return threads;
    return std::max(4, QThread::idealThreadCount() * 2);
}

int ServerSettings::effectivePasswordThreads() const
{
    if (passwordThreads > 0) return passwordThreads;
    return std::max(1, QThread::idealThreadCount() / 2);
}

namespace {

QString executableDir()
{
    if (QCoreApplication::instance()) return QCoreApplication::applicationDirPath();
    return QDir::currentPath();
}

int parsePort(const QString& text, const QString& where)
{
    bool ok = false;
    const int port = text.trimmed().toInt(&ok);
    if (!ok || port < 1 || port > 65535)
        throw Error(QString("Porta inválida em %1: \"%2\" (use um número de 1 a 65535).").arg(where, text));
    return port;
}

int parsePositive(const QVariant& value, const QString& key, int min, int max)
{
    bool ok = false;
    const int v = value.toString().trimmed().toInt(&ok);
    if (!ok || v < min || v > max)
        throw Error(QString("Valor inválido para %1: \"%2\" (de %3 a %4).")
                        .arg(key, value.toString())
                        .arg(min)
                        .arg(max));
    return v;
}

} // namespace

CommandLine parseCommandLine(const QStringList& args)
{
    CommandLine cmd;
    auto valueOf = [&](int& i, const QString& opt) -> QString {
        const QString a = args[i];
        const int eq = a.indexOf('=');
        if (eq > 0) return a.mid(eq + 1);
        if (i + 1 >= args.size()) throw Error(QString("A opção %1 precisa de um valor.").arg(opt));
        return args[++i];
    };
    for (int i = 1; i < args.size(); ++i) {
        const QString a = args[i];
        const QString name = a.section('=', 0, 0);
        if (name == "--help" || name == "-h")
            cmd.action = CommandLine::Action::Help;
        else if (name == "--version" || name == "-v")
            cmd.action = CommandLine::Action::Version;
        else if (name == "--config")
            cmd.configFile = valueOf(i, name);
        else if (name == "--port")
            cmd.port = parsePort(valueOf(i, name), "--port");
        else if (name == "--database")
            cmd.database = valueOf(i, name);
        else if (name == "--add-branch") {
            cmd.branchName = valueOf(i, name).trimmed();
            if (cmd.branchName.isEmpty()) throw Error("O nome da filial precisa ser informado.");
            if (cmd.action == CommandLine::Action::Run) cmd.action = CommandLine::Action::AddBranch;
        } else if (name == "--demo")
            cmd.demo = true;
        else if (name == "--ler-extrato") {
            cmd.bankFile = valueOf(i, name);
            cmd.action = CommandLine::Action::ReadBankFile;
        } else if (name == "--backup" || name == "--restore") {
            cmd.backupFile = valueOf(i, name);
            if (cmd.backupFile.trimmed().isEmpty())
                throw Error(QString("A opção %1 precisa do nome de um arquivo.").arg(name));
            cmd.action = name == "--backup" ? CommandLine::Action::Backup : CommandLine::Action::Restore;
        } else
            throw Error(QString("Opção desconhecida: %1 (veja --help).").arg(a));
    }
    return cmd;
}

QString helpText()
{
    return QStringLiteral(
        "Uso: ServerOrvalis [opções]\n"
        "\n"
        "Servidor de dados do Orvalis. Lê Config2.ini na pasta do executável\n"
        "(seção [INDICE]: Porta, LocalDB; seção [SERVIDOR]: demais ajustes).\n"
        "\n"
        "Opções:\n"
        "  --config ARQUIVO        lê outro arquivo INI com as mesmas seções\n"
        "  --port N                porta TCP (substitui Porta)\n"
        "  --database BANCO        arquivo SQLite ou URL postgresql://usuario:senha@host:porta/banco\n"
        "                          (substitui LocalDB)\n"
        "  --add-branch NOME       cria uma filial, mostra o seu número e termina\n"
        "  --demo                  preenche um banco vazio com a empresa de demonstração e o atende\n"
        "                          (recusa um banco que já tenha dados)\n"
        "  --ler-extrato ARQUIVO   lê um extrato OFX ou um retorno CNAB 240/400 e mostra cada\n"
        "                          lançamento como um objeto JSON por linha (não usa o banco)\n"
        "  --backup ARQUIVO        grava uma cópia de segurança do banco SQLite em ARQUIVO, também\n"
        "                          com o servidor funcionando (o arquivo não pode existir)\n"
        "  --restore ARQUIVO       com o servidor parado, confere a cópia ARQUIVO e a põe no lugar do\n"
        "                          banco; o banco substituído fica ao lado, com o nome\n"
        "                          <banco>.antes-restauracao-AAAAMMDD-HHMMSS\n"
        "  --version               mostra a versão e termina\n"
        "  --help                  mostra esta ajuda e termina\n");
}

ServerSettings loadSettings(const CommandLine& cmd)
{
    ServerSettings s;
    s.passwordKey = chaveSenhaPadrao();
    s.configFile = cmd.configFile.isEmpty() ? executableDir() + "/Config2.ini"
                                            : QFileInfo(cmd.configFile).absoluteFilePath();
    const QString iniDir = QFileInfo(s.configFile).absolutePath();

    if (!cmd.configFile.isEmpty() && !QFileInfo::exists(s.configFile))
        throw Error(QString("Arquivo de configuração não encontrado: %1").arg(s.configFile));

    QString localDb = "Orvalis2.FDB";
    if (QFileInfo::exists(s.configFile)) {
        QSettings ini(s.configFile, QSettings::IniFormat);
        if (ini.status() != QSettings::NoError)
            throw Error(QString("Não foi possível ler o arquivo de configuração %1.").arg(s.configFile));
        ini.beginGroup("INDICE");
        if (ini.contains("Porta") && !ini.value("Porta").toString().trimmed().isEmpty())
            s.port = parsePort(ini.value("Porta").toString(), "Porta de " + s.configFile);
        if (!ini.value("LocalDB").toString().trimmed().isEmpty())
            localDb = ini.value("LocalDB").toString().trimmed();
        ini.endGroup();

        ini.beginGroup("SERVIDOR");
        auto text = [&](const char* key, QString& target) {
            const QString v = ini.value(key).toString();
            if (!v.trimmed().isEmpty()) target = v.trimmed();
        };
        text("Endereco", s.bindAddress);
        text("ArquivoChaveJWT", s.jwtSecretFile);
        text("AdministradorNome", s.adminName);
        if (ini.contains("AdministradorSenha") && !ini.value("AdministradorSenha").toString().isEmpty())
            s.adminPassword = ini.value("AdministradorSenha").toString();
        text("ChaveSenha", s.passwordKey);
        if (ini.contains("ValidadeTokenSegundos"))
            s.tokenLifetimeSeconds =
                parsePositive(ini.value("ValidadeTokenSegundos"), "ValidadeTokenSegundos", 1, 366 * 86400);
        if (ini.contains("Threads")) s.threads = parsePositive(ini.value("Threads"), "Threads", 0, 1024);
        if (ini.contains("LimiteCorpoMB"))
            s.bodyLimitBytes =
                qint64(parsePositive(ini.value("LimiteCorpoMB"), "LimiteCorpoMB", 1, 2048)) * 1024 * 1024;
        if (ini.contains("LimiteCorpoKB")) // finer limit, mainly for tests
            s.bodyLimitBytes =
                qint64(parsePositive(ini.value("LimiteCorpoKB"), "LimiteCorpoKB", 1, 2048 * 1024)) * 1024;
        auto number = [&](const char* key, int& target, int min, int max) {
            if (ini.contains(key)) target = parsePositive(ini.value(key), key, min, max);
        };
        if (ini.contains("LimiteCorpoSemTokenKB"))
            s.smallBodyLimitBytes =
                qint64(parsePositive(ini.value("LimiteCorpoSemTokenKB"), "LimiteCorpoSemTokenKB", 1, 1024)) *
                1024;
        number("LimiteLinhasGravacao", s.maxWriteRows, 1, 100000000);
        number("MaxConexoes", s.maxConnections, 0, 1000000);
        number("MaxConexoesPorEndereco", s.maxConnectionsPerAddress, 0, 1000000);
        number("ArquivosAbertos", s.openFiles, 0, 100000000);
        number("TempoLimiteLeituraSegundos", s.readTimeoutSeconds, 1, 3600);
        number("ThreadsSenha", s.passwordThreads, 0, 64);
        number("TentativasSenha", s.failedLoginsPerName, 1, 1000000);
        number("TentativasSenhaEndereco", s.failedLoginsPerAddress, 1, 1000000);
        number("RetencaoRequisicoesHoras", s.requestIdHours, 1, 24 * 366);
        if (ini.contains("SincronismoSQLite")) {
            const QString v = ini.value("SincronismoSQLite").toString().trimmed().toUpper();
            if (v != "FULL" && v != "NORMAL" && v != "EXTRA")
                throw Error(QString("Valor inválido para SincronismoSQLite: \"%1\" (FULL, EXTRA ou NORMAL).")
                                .arg(ini.value("SincronismoSQLite").toString()));
            s.sqliteSynchronous = v;
        }
        text("PastaCopias", s.backupFolder);
        number("HoraCopia", s.backupHour, 0, 23);
        number("CopiasMantidas", s.backupsKept, 1, 100000);
        text("CertificadoTLS", s.tlsCertificate);
        text("ChaveTLS", s.tlsKey);
        ini.endGroup();
    }

    if (cmd.port) s.port = *cmd.port;
    if (!cmd.database.isEmpty())
        s.database = cmd.database;
    else
        s.database = localDb;

    if (!s.isPostgres()) {
        // LocalDB is relative to the INI's folder; --database to the working folder.
        const QString base = cmd.database.isEmpty() ? iniDir : QDir::currentPath();
        s.database = QDir::cleanPath(QDir(base).absoluteFilePath(s.database));
    }
    if (s.jwtSecretFile.isEmpty())
        s.jwtSecretFile = s.isPostgres() ? iniDir + "/ServerOrvalis.jwtkey" : s.database + ".jwtkey";
    else
        s.jwtSecretFile = QDir(iniDir).absoluteFilePath(s.jwtSecretFile);

    if (!s.backupFolder.isEmpty())
        s.backupFolder = QDir::cleanPath(QDir(iniDir).absoluteFilePath(s.backupFolder));

    if (s.tlsCertificate.isEmpty() != s.tlsKey.isEmpty())
        throw Error("Para atender com TLS informe CertificadoTLS e ChaveTLS.");
    if (s.tls()) {
        s.tlsCertificate = QDir(iniDir).absoluteFilePath(s.tlsCertificate);
        s.tlsKey = QDir(iniDir).absoluteFilePath(s.tlsKey);
    }

    if (s.passwordKey != chaveSenhaPadrao()) {
        const QString key = s.passwordKey;
        const bool ok = key.size() == 93 && std::all_of(key.begin(), key.end(), [](QChar c) {
                            return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
                        });
        if (!ok) throw Error("ChaveSenha precisa ter 93 caracteres, letras de A a Z e dígitos.");
    }
    return s;
}

} // namespace orv::server
