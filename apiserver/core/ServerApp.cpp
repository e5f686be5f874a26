#include "core/ServerApp.h"

#include "bankfiles/BankFile.h"
#include "core/Backups.h"
#include "core/Demo.h"
#include "store/Backup.h"
#include "datasets/Recurring.h"

#include "CodificaSenha.h"
#include "auth/Passwords.h"
#include "http/HttpServer.h"
#include "store/Migrations.h"
#include "store/Seed.h"

#include <QSqlQuery>
#include <cstdio>

namespace orv::server {

namespace {

void say(FILE* to, const QString& text)
{
    std::fputs(text.toUtf8().constData(), to);
    std::fputc('\n', to);
    std::fflush(to);
}

} // namespace

void prepareDatabase(ServerContext& ctx)
{
    Db& db = ctx.database->threadDb();
    migrate(db);
    QSqlQuery q = db.exec("SELECT COUNT(*) FROM T01_USUARI");
    const bool empty = q.next() && q.value(0).toLongLong() == 0;
    q.finish();
    if (empty) {
        const QString hash = hashPassword(ctx.settings.adminPassword);
        db.transaction([&] { seedDatabase(db, ctx.settings.adminName, hash); });
    }
}

int runServer(const QStringList& arguments)
{
    CommandLine cmd;
    ServerContext ctx;
    try {
        cmd = parseCommandLine(arguments);
        if (cmd.action == CommandLine::Action::Help) {
            say(stdout, helpText());
            return 0;
        }
        if (cmd.action == CommandLine::Action::ReadBankFile)
            return printBankFile(cmd.bankFile, stdout, stderr);
        if (cmd.action == CommandLine::Action::Version) {
            say(stdout, QString("ServerOrvalis %1 (%2)").arg(ORVALIS_VERSION, ORVALIS_VERSION_DATE));
            return 0;
        }
        ctx.settings = loadSettings(cmd);
        // Handlers that unscramble (user editors) use the process-wide key.
        setChaveSenha(ctx.settings.passwordKey);
    } catch (const Error& e) {
        say(stderr, e.message());
        return 1;
    }
    if (cmd.action == CommandLine::Action::Backup)
        return runBackupCommand(ctx.settings, cmd.backupFile, stdout, stderr);
    if (cmd.action == CommandLine::Action::Restore)
        return runRestoreCommand(ctx.settings, cmd.backupFile, stdout, stderr);

    std::unique_ptr<DatabaseLock> databaseLock;
    try {
        if (!ctx.settings.isPostgres()) {
            databaseLock = DatabaseLock::tryLock(ctx.settings.database, DatabaseLock::Mode::Shared);
            if (!databaseLock) throw Error("Uma restauração deste banco está em andamento.");
        }
        DatabaseConfig config = DatabaseConfig::parse(ctx.settings.database);
        config.sqliteSynchronous = ctx.settings.sqliteSynchronous;
        ctx.database = std::make_unique<Database>(config);
        prepareDatabase(ctx);
    } catch (const Error& e) {
        say(stderr,
            QString("ServerOrvalis: não foi possível usar o banco de dados %1\n%2")
                .arg(ctx.database ? ctx.database->config().display() : ctx.settings.database, e.message()));
        return 2;
    }

    if (cmd.action == CommandLine::Action::AddBranch) {
        try {
            Db& db = ctx.database->threadDb();
            int number = 0;
            db.transaction([&] { number = addBranch(db, cmd.branchName); });
            say(stdout, QString::number(number));
            return 0;
        } catch (const Error& e) {
            say(stderr, QString("Não foi possível criar a filial: %1").arg(e.message()));
            return 2;
        }
    }

    try {
        ctx.tokens = std::make_unique<TokenSigner>(loadOrCreateSecret(ctx.settings.jwtSecretFile),
                                                   ctx.settings.tokenLifetimeSeconds);
        ctx.loginThrottle = std::make_unique<LoginThrottle>(ctx.settings.failedLoginsPerName,
                                                            ctx.settings.failedLoginsPerAddress);
        registerDataSets(ctx.dataSets);
        registerReports(ctx.reports);
    } catch (const Error& e) {
        say(stderr, e.message());
        return 1;
    }
    if (cmd.demo) {
        try {
            say(stdout, fillDemoCompany(ctx, QDate::currentDate()));
        } catch (const Error& e) {
            say(stderr, e.message());
            return 1;
        }
    }

    HttpServer server(ctx);
    try {
        server.start();
    } catch (const Error& e) {
        say(stderr, "ServerOrvalis: " + e.message());
        return 3;
    }

    std::unique_ptr<BackupScheduler> backups;
    if (!ctx.settings.backupFolder.isEmpty()) {
        if (ctx.settings.isPostgres())
            say(stderr, "ServerOrvalis: PastaCopias não vale para PostgreSQL (use o pg_dump; veja o README); "
                        "nenhuma cópia será agendada.");
        else
            backups = std::make_unique<BackupScheduler>(*ctx.database, ctx.settings);
    }
    say(stdout, QString("ServerOrvalis %1 atendendo em %2://%3:%4 (banco %5, %6 threads, até %7 conexões)")
                    .arg(ORVALIS_VERSION, ctx.settings.tls() ? "https" : "http", ctx.settings.bindAddress)
                    .arg(ctx.settings.port)
                    .arg(ctx.database->config().display())
                    .arg(ctx.settings.effectiveThreads())
                    .arg(qulonglong(server.maxConnections())));
    {
        // The recurring entries are generated by the server itself every hour, whoever signs in.
        const RecurringTimer recurring(*ctx.database, 60);
        server.waitUntilStopped();
    }
    say(stdout, "ServerOrvalis encerrado.");
    return 0;
}

} // namespace orv::server
