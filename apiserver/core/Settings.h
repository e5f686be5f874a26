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

    QString configFile; // the INI that was read (may not exist)

    bool isPostgres() const;
    int effectiveThreads() const;
};

// What the command line asks for.
struct CommandLine
{
    enum class Action { Run, Help, Version, AddBranch };
    Action action = Action::Run;
    QString configFile;      // --config
    std::optional<int> port; // --port
    QString database;        // --database
    QString branchName;      // --add-branch
};

// Error (Portuguese text) for unknown options or bad values.
CommandLine parseCommandLine(const QStringList& args);
QString helpText();

// Reads the INI ('file' empty = Config2.ini beside the executable) and applies the options.
ServerSettings loadSettings(const CommandLine& cmd);

} // namespace orv::server
