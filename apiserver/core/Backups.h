#pragma once
// Backups of the SQLite database: the one-shot commands (--backup, --restore) and the daily copy
// the running server makes by itself. Each copy and each restore leaves an AUDITORIA row (table
// COPIA_SEGURANCA, user 0: the system) — a copy in the database it copied, a restore in the
// restored database.
#include "core/Settings.h"
#include "store/Database.h"

#include <QDateTime>
#include <QString>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <thread>

struct sqlite3;

namespace orv::server {

// The audit rows' table and operations.
inline const QString BackupAuditTable = QStringLiteral("COPIA_SEGURANCA");
constexpr char BackupWritten = 'C', BackupFailed = 'F', DatabaseRestored = 'R';

// --backup FILE: a copy of the settings' database, also while a server is using it. Exit code 0/1.
int runBackupCommand(const ServerSettings& settings, const QString& target, FILE* out, FILE* err);
// --restore FILE: the server must be stopped. Exit code 0/1.
int runRestoreCommand(const ServerSettings& settings, const QString& backupFile, FILE* out, FILE* err);

// The scheduled copies' file names: "<database name>-copia-AAAAMMDD-HHMMSS.<its extension>".
QString scheduledBackupName(const QString& databasePath, const QDateTime& when);
// When the copy of a file of that form was made; invalid for any other name.
QDateTime scheduledBackupTime(const QString& databasePath, const QString& fileName);
// The last moment at 'hour' o'clock at or before 'now': a copy older than it is due.
QDateTime lastScheduledMoment(const QDateTime& now, int hour);

// The daily copy: a thread that makes one when the newest copy in the folder is older than the
// last scheduled moment (so a server that was off at the hour makes it when it starts), then keeps
// the newest 'keep' copies of this database in the folder; no other file is touched. A failure is
// logged and audited, and tried again an hour later.
class BackupScheduler
{
public:
    BackupScheduler(Database& database, const ServerSettings& settings);
    ~BackupScheduler(); // interrupts a copy in progress and waits for the thread
    BackupScheduler(const BackupScheduler&) = delete;
    BackupScheduler& operator=(const BackupScheduler&) = delete;

private:
    void run();
    void backupNow();

    Database& database_;
    QString databasePath_, folder_;
    int hour_, keep_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool stopping_ = false;
    sqlite3* working_ = nullptr; // the thread's connection while it copies
    std::thread thread_;
};

} // namespace orv::server
