#pragma once
// The server's settings: Config2.ini beside the executable (section "INDICE" shared with the
// client, section "SERVIDOR" for the server alone), overridden by command-line options.
#include <QString>
#include <QStringList>
#include <optional>

namespace orv::server {

struct ServerSettings
{
    // [INDICE]
    int port = 7051;  // Porta
    QString database; // LocalDB: SQLite file path or postgresql:// URL
    // [SERVIDOR]
    QString bindAddress = "0.0.0.0";            // Endereco
    int tokenLifetimeSeconds = 12 * 3600;       // ValidadeTokenSegundos
    QString jwtSecretFile;                      // ArquivoChaveJWT (default: beside the database)
    QString adminName = "ADMIN";                // AdministradorNome
    QString adminPassword = "ADMIN";            // AdministradorSenha (used only to create user 1)
    QString passwordKey;                        // ChaveSenha (the scrambler key shared with the client)
    int threads = 0;                            // Threads (0 = max(4, 2 x cores))
    qint64 bodyLimitBytes = 64ll * 1024 * 1024; // LimiteCorpoMB
    qint64 smallBodyLimitBytes = 16 * 1024;     // LimiteCorpoSemTokenKB: requests without a valid token
    int maxWriteRows = 50000;                   // LimiteLinhasGravacao: rows of one write request
    int maxConnections = 0;                     // MaxConexoes (0 = from the open-file limit)
    int maxConnectionsPerAddress = 0;           // MaxConexoesPorEndereco (0 = a quarter of MaxConexoes)
    int openFiles = 0;                          // ArquivosAbertos (0 = raise the soft limit to the hard one)
    int readTimeoutSeconds = 15;                // TempoLimiteLeituraSegundos: a request's head (and idle time)
    int passwordThreads = 0;                    // ThreadsSenha (0 = half the cores, at least 1)
    int failedLoginsPerName = 5;                // TentativasSenha: per user name and address
    int failedLoginsPerAddress = 20;            // TentativasSenhaEndereco: per address, any name
    QString sqliteSynchronous = "FULL";         // SincronismoSQLite: FULL or NORMAL
    int requestIdHours = 48;                    // RetencaoRequisicoesHoras
    QString tlsCertificate, tlsKey;             // CertificadoTLS, ChaveTLS (PEM files): HTTPS when both given
    QString backupFolder;                       // PastaCopias: the daily copy's folder (empty = none)
    int backupHour = 2;                         // HoraCopia: the hour of the daily copy (0 to 23)
    int backupsKept = 7;                        // CopiasMantidas: the newest copies kept in PastaCopias

    QString configFile; // the INI that was read (may not exist)

    bool isPostgres() const;
    int effectiveThreads() const;
    int effectivePasswordThreads() const;
    bool tls() const { return !tlsCertificate.isEmpty(); }
};

// What the command line asks for.
struct CommandLine
{
    enum class Action { Run, Help, Version, AddBranch, ReadBankFile, Backup, Restore };
    Action action = Action::Run;
    QString configFile;      // --config
    std::optional<int> port; // --port
    QString database;        // --database
    QString branchName;      // --add-branch
    QString bankFile;        // --ler-extrato
    QString backupFile;      // --backup (the copy to write), --restore (the copy to read)
    bool demo = false;       // --demo: fill an empty database with the demonstration company, then serve
};

// Error (Portuguese text) for unknown options or bad values.
CommandLine parseCommandLine(const QStringList& args);
QString helpText();

// Reads the INI ('file' empty = Config2.ini beside the executable) and applies the options.
ServerSettings loadSettings(const CommandLine& cmd);

} // namespace orv::server
