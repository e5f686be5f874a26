/*
 * Runs the command-line backup and restore of the SQLite database, and the thread that makes the
 * server's daily copy. runBackupCommand takes a shared lock, checks the schema, writes the copy
 * and audits it in the copied database. runRestoreCommand holds an exclusive lock through
 * restoreDatabase, whose callback migrates the restored database and audits there.
 * BackupScheduler's thread loops in run() and calls backupNow() when no copy in the folder is as
 * new as the last scheduled moment. It shares stopping_ and working_ with the destructor under
 * mutex_, so shutdown can interrupt a copy in progress; copy names carry their time, which both
 * scheduling and pruning read back.
 */
#include "core/Backups.h"

#include "datasets/DataSetSupport.h"
#include "store/Backup.h"
#include "store/Migrations.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonObject>
#include <QRegularExpression>
#include <algorithm>
#include <chrono>
#include <sqlite3.h>

namespace orv::server {

namespace {

void say(FILE* to, const QString& text)
{
    // Flushed at once, so lines from the scheduler thread and from the commands reach the console
    // or log without waiting for a buffer.
    std::fputs(text.toUtf8().constData(), to);
    std::fputc('\n', to);
    std::fflush(to);
}

QString native(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

QString megabytes(qint64 bytes)
{
    // Decimal comma on one digit: 1572864 bytes gives "1,5 MB".
    return QString::number(double(bytes) / (1024.0 * 1024.0), 'f', 1).replace('.', ',') + " MB";
}

QString postgresHint(const ServerSettings& settings)
{
    const QString url = DatabaseConfig::parse(settings.database).display();
    return QString(
               "O banco de dados é PostgreSQL (%1): as cópias de segurança são feitas com as ferramentas "
               "dele.\n"
               "  Cópia (com o servidor funcionando): pg_dump -Fc -f orvalis.dump \"%1\"\n"
               "  Restauração (com os servidores parados), em um banco novo e vazio:\n"
               "    pg_restore --no-owner -d \"postgresql://usuario@host:porta/banco_novo\" orvalis.dump\n"
               "Veja o README (\"Backups on PostgreSQL\").")
        .arg(url);
}

void audit(Db& db, const QString& rotina, char op, const QJsonObject& details)
{
    // Each audit row gets its own transaction, with author id 0 and the routine's name.
    db.transaction([&] { recordAudit(db, ChangeAuthor{0, rotina}, BackupAuditTable, 0, op, {}, details); });
}

QJsonObject backupDetails(const BackupInfo& info)
{
    return {{"arquivo", info.file}, {"bytes", double(info.bytes)}, {"versaoBanco", info.schemaVersion}};
}

} // namespace

int runBackupCommand(const ServerSettings& settings, const QString& target, FILE* out, FILE* err)
{
    // PostgreSQL databases are not copied here; only the hint is printed, with exit code 1.
    if (settings.isPostgres()) {
        say(err, postgresHint(settings));
        return 1;
    }
    const QString database = settings.database;
    const QString rotina = "Cópia de segurança (--backup)";
    try {
        if (!QFileInfo(database).isFile())
            throw Error(QString("O banco de dados %1 não existe.").arg(native(database)));
        // A shared lock lets a running server and this copy proceed together. It fails only while
        // an exclusive holder, a restore, has the file, and it is kept until return so no restore
        // starts mid-copy.
        const auto lock = DatabaseLock::tryLock(database, DatabaseLock::Mode::Shared);
        if (!lock)
            throw Error(
                QString("Uma restauração do banco %1 está em andamento; tente de novo quando ela terminar.")
                    .arg(native(database)));
        SqliteFile source(database);
        // A negative schema version marks a file that is not one of this program's databases.
        if (schemaVersionOf(source.db()) < 0)
            throw Error(QString("%1 não é um banco de dados do Orvalis.").arg(native(database)));
        BackupInfo info;
        try {
            info = writeBackup(source.db(), target);
        } catch (const Error& e) {
            // Auditing the failure is best effort: its own error is swallowed so the original
            // error is what gets rethrown and reported.
            try {
                audit(source.db(), rotina, BackupFailed,
                      {{"arquivo", QFileInfo(target).absoluteFilePath()}, {"erro", e.message()}});
            } catch (const Error&) {
            }
            throw;
        }
        say(out, QString("Cópia de segurança de %1 gravada em %2 (%3, migração %4).")
                     .arg(native(database), native(info.file), megabytes(info.bytes))
                     .arg(info.schemaVersion));
        // The copy already exists, so an audit failure here only warns and the command still exits
        // 0.
        try {
            audit(source.db(), rotina, BackupWritten, backupDetails(info));
        } catch (const Error& e) {
            say(err, QString("Aviso: a cópia foi gravada, mas não foi possível registrá-la na auditoria: %1")
                         .arg(e.message()));
        }
        return 0;
    } catch (const Error& e) {
        say(err, QString("A cópia de segurança não foi feita.\n%1").arg(e.message()));
        return 1;
    }
}

int runRestoreCommand(const ServerSettings& settings, const QString& backupFile, FILE* out, FILE* err)
{
    if (settings.isPostgres()) {
        say(err, postgresHint(settings));
        return 1;
    }
    const QString database = settings.database;
    try {
        // Held until the end, so no server starts on the database while it is being replaced.
        const auto lock = DatabaseLock::tryLock(database, DatabaseLock::Mode::Exclusive);
        if (!lock)
            throw Error(QString("O banco de dados %1 está em uso por um ServerOrvalis (ou por uma cópia de "
                                "segurança em andamento). Pare o servidor antes de restaurar.")
                            .arg(native(database)));
        // Migration runs before the audit row is written, so the row goes into the restored
        // database at the current schema.
        const RestoreInfo info = restoreDatabase(backupFile, database, [&](Db& db, const RestoreInfo& r) {
            migrate(db);
            QJsonObject details{{"arquivo", r.backupFile}, {"versaoBanco", r.schemaVersion}};
            if (!r.previous.isEmpty()) details["bancoAnterior"] = r.previous;
            audit(db, "Restauração (--restore)", DatabaseRestored, details);
        });
        say(out, QString("Banco de dados %1 restaurado de %2 (migração %3).")
                     .arg(native(database), native(info.backupFile))
                     .arg(info.schemaVersion));
        if (!info.previous.isEmpty())
            say(out, QString("O banco substituído foi guardado em %1.").arg(native(info.previous)));
        return 0;
    } catch (const Error& e) {
        say(err,
            QString("A restauração não foi feita; o banco de dados não foi alterado.\n%1").arg(e.message()));
        return 1;
    }
}

// ---- the daily copy ----------------------------------------------------------------------------

namespace {

QString namePrefix(const QString& databasePath)
{
    // completeBaseName drops only the last extension: "/dados/orvalis.db" gives "orvalis-copia-",
    // and "a.b.db" gives "a.b-copia-".
    return QFileInfo(databasePath).completeBaseName() + "-copia-";
}

QString nameSuffix(const QString& databasePath)
{
    const QString ext = QFileInfo(databasePath).suffix();
    // With no extension the suffix is empty, and names end right after the timestamp.
    return ext.isEmpty() ? QString() : "." + ext;
}

} // namespace

QString scheduledBackupName(const QString& databasePath, const QDateTime& when)
{
    return namePrefix(databasePath) + when.toString("yyyyMMdd-HHmmss") + nameSuffix(databasePath);
}

QDateTime scheduledBackupTime(const QString& databasePath, const QString& fileName)
{
    const QString prefix = namePrefix(databasePath), suffix = nameSuffix(databasePath);
    // An empty suffix always matches endsWith, so then only the prefix is checked.
    if (!fileName.startsWith(prefix) || !fileName.endsWith(suffix)) return {};
    const QString stamp = fileName.mid(prefix.size(), fileName.size() - prefix.size() - suffix.size());
    static const QRegularExpression form(R"(^\d{8}-\d{6}$)");
    // Other files that share the prefix fail the fixed 8-6 digit form, so they are neither counted
    // as copies nor removed.
    if (!form.match(stamp).hasMatch()) return {};
    return QDateTime::fromString(stamp, "yyyyMMdd-HHmmss");
}

QDateTime lastScheduledMoment(const QDateTime& now, int hour)
{
    // With hour 2, at 01:30 today's 02:00 is still ahead, so yesterday's 02:00 is returned; at
    // 02:00 exactly, today's.
    QDateTime today(now.date(), QTime(hour, 0));
    return today <= now ? today : today.addDays(-1);
}

BackupScheduler::BackupScheduler(Database& database, const ServerSettings& settings)
    : database_(database), databasePath_(settings.database), folder_(settings.backupFolder),
      hour_(settings.backupHour), keep_(settings.backupsKept)
{
    // thread_ is declared last, so every member it reads is initialized before the thread starts.
    thread_ = std::thread([this] { run(); });
}

BackupScheduler::~BackupScheduler()
{
    {
        std::lock_guard<std::mutex> g(mutex_);
        stopping_ = true;
        // Interrupting the connection makes the running copy fail quickly, so join does not wait
        // for a whole copy to finish.
        if (working_) sqlite3_interrupt(working_);
    }
    wake_.notify_all();
    thread_.join();
}

void BackupScheduler::run()
{
    using namespace std::chrono;
    QDateTime retryAfter;
    for (;;) {
        const QDateTime now = QDateTime::currentDateTime();
        const QDateTime due = lastScheduledMoment(now, hour_);
        QDateTime newest;
        for (const QString& f : QDir(folder_).entryList(QDir::Files)) {
            const QDateTime t = scheduledBackupTime(databasePath_, f);
            if (t.isValid() && (!newest.isValid() || t > newest)) newest = t;
        }
        // After a failure, retryAfter holds off new attempts for an hour even though the copy is
        // still due; a success clears it.
        if ((!newest.isValid() || newest < due) && (!retryAfter.isValid() || now >= retryAfter)) {
            try {
                backupNow();
                retryAfter = {};
            } catch (const Error& e) {
                retryAfter = now.addSecs(3600);
                say(stderr,
                    QString("ServerOrvalis: a cópia de segurança agendada falhou (nova tentativa em uma "
                            "hora): %1")
                        .arg(e.message()));
            }
        }
        // Woken at least every ten minutes: the clock may jump, the machine may sleep.
        const QDateTime next = due.addDays(1);
        // Example: the next due moment five hours away still gives a wait of 600000 ms; a moment
        // already passed gives 1000 ms.
        qint64 waitMs = std::clamp<qint64>(QDateTime::currentDateTime().msecsTo(next), 1000, 600000);
        // A pending retry can shorten the wait to its own time, but never below one second.
        if (retryAfter.isValid())
            waitMs =
                std::min(waitMs, std::max<qint64>(1000, QDateTime::currentDateTime().msecsTo(retryAfter)));
        std::unique_lock<std::mutex> g(mutex_);
        // The predicate guards against spurious wakeups and returns at once if stopping_ was set
        // before the wait began.
        if (wake_.wait_for(g, milliseconds(waitMs), [this] { return stopping_; })) return;
    }
}

void BackupScheduler::backupNow()
{
    const QString rotina = "Cópia de segurança agendada";
    const QString target =
        QDir(folder_).absoluteFilePath(scheduledBackupName(databasePath_, QDateTime::currentDateTime()));
    Db& db = database_.threadDb();
    BackupInfo info;
    {
        std::lock_guard<std::mutex> g(mutex_);
        // Checking stopping_ and publishing working_ under one lock means the destructor either
        // sees the handle and interrupts it, or this copy never starts.
        if (stopping_) return;
        working_ = sqliteHandleOf(db);
    }
    try {
        if (!QFileInfo(folder_).isDir() && !QDir().mkpath(folder_))
            throw Error(QString("Não foi possível criar a pasta %1.").arg(native(folder_)));
        info = writeBackup(db, target);
    } catch (const Error& e) {
        {
            std::lock_guard<std::mutex> g(mutex_);
            // working_ is cleared first, so the destructor cannot interrupt a connection that is
            // no longer copying.
            working_ = nullptr;
            // With stopping_ set, the error is taken to come from the shutdown's interrupt:
            // nothing is audited or rethrown.
            if (stopping_) { // interrupted by the shutdown: not a failure
                say(stdout, "ServerOrvalis: cópia de segurança agendada interrompida pelo encerramento.");
                return;
            }
        }
        try {
            audit(db, rotina, BackupFailed, {{"arquivo", target}, {"erro", e.message()}});
        } catch (const Error&) {
        }
        throw;
    }
    {
        std::lock_guard<std::mutex> g(mutex_);
        working_ = nullptr;
    }
    say(stdout, QString("ServerOrvalis: cópia de segurança agendada gravada em %1 (%2).")
                    .arg(native(info.file), megabytes(info.bytes)));
    try {
        audit(db, rotina, BackupWritten, backupDetails(info));
    } catch (const Error& e) {
        say(stderr, QString("ServerOrvalis: a cópia %1 foi gravada, mas não foi registrada na auditoria: %2")
                        .arg(native(info.file), e.message()));
    }

    // Names sort by their time; only this database's copies are counted and removed.
    QStringList own;
    // The fixed-width timestamp makes name order time order, so takeFirst removes the oldest. With
    // keep_ 7 and nine copies, the first two names go. A failed removal is only logged, and the
    // loop still ends because each name is taken off the list.
    for (const QString& f : QDir(folder_).entryList(QDir::Files, QDir::Name))
        if (scheduledBackupTime(databasePath_, f).isValid()) own << f;
    while (own.size() > keep_) {
        const QString oldest = QDir(folder_).absoluteFilePath(own.takeFirst());
        if (QFile::remove(oldest))
            say(stdout, QString("ServerOrvalis: cópia antiga removida: %1").arg(native(oldest)));
        else
            say(stderr,
                QString("ServerOrvalis: não foi possível remover a cópia antiga %1").arg(native(oldest)));
    }
}

} // namespace orv::server
