#pragma once
// Copies of an SQLite database and their restoration, and the lock that tells a database in use
// from one that nobody has open. PostgreSQL has its own tools (pg_dump / pg_restore).
#include "core/Db.h"

#include <QString>
#include <functional>
#include <memory>

struct sqlite3;

namespace orv::server {

// A connection of its own to one SQLite file, closed when this object ends (a Database's
// connections live as long as their thread).
class SqliteFile
{
public:
    // Opens without any setting (a damaged or foreign file still opens; its first read fails).
    // DbError when the file cannot be opened at all.
    explicit SqliteFile(const QString& path, int busyTimeoutMs = 30000);
    ~SqliteFile();
    SqliteFile(const SqliteFile&) = delete;
    SqliteFile& operator=(const SqliteFile&) = delete;
    Db& db() { return *db_; }

private:
    QString name_;
    std::unique_ptr<Db> db_;
};

// The connection's SQLite handle (for sqlite3_interrupt from another thread); null on PostgreSQL.
sqlite3* sqliteHandleOf(Db& db);

// An advisory lock on "<database>.lock": shared by every process that uses the database (the
// server, --backup, --add-branch), exclusive for a restore. The system drops it when the process
// ends, however it ends, so a crashed server never leaves it behind.
class DatabaseLock
{
public:
    enum class Mode { Shared, Exclusive };
    // Null when another process holds it in a conflicting mode; Error when the lock file cannot be
    // opened (created beside the database, which must therefore be in a writable folder).
    static std::unique_ptr<DatabaseLock> tryLock(const QString& databasePath, Mode mode);
    ~DatabaseLock();
    DatabaseLock(const DatabaseLock&) = delete;
    DatabaseLock& operator=(const DatabaseLock&) = delete;

private:
    explicit DatabaseLock(int fd) : fd_(fd) {}
    int fd_ = -1;
};

// The highest migration this program applies on SQLite.
int knownSchemaVersion();
// The highest migration applied to an open database; -1 when it has no schema_migrations (not a
// database of ours).
int schemaVersionOf(Db& db);

struct BackupInfo
{
    QString file;
    qint64 bytes = 0;
    int schemaVersion = 0;
};

// Writes a consistent copy of the database open in 'source' to 'target', which must not exist:
// VACUUM INTO a temporary name in the target's folder (one read transaction, so a snapshot
// however much is written meanwhile), checked, flushed to disk and only then given its name.
// Error (Portuguese) on failure, the temporary file removed.
BackupInfo writeBackup(Db& source, const QString& target);

struct RestoreInfo
{
    QString backupFile;
    QString previous; // where the replaced database was moved (empty: there was none)
    int schemaVersion = 0;
};

// Puts a copy of 'backupFile' in place of the database at 'databasePath', for a caller that holds
// the exclusive DatabaseLock. Before anything is replaced: nobody may have the database open, and
// the copy must pass SQLite's integrity check, be a database of ours and not have migrations this
// program does not know. 'prepare' then runs on the checked copy (migrations, the audit row),
// still under its temporary name. The replaced database, with its -wal and -shm, is renamed to
// "<database>.antes-restauracao-AAAAMMDD-HHMMSS". Error (Portuguese) when refused or failed;
// the database is then left as it was.
RestoreInfo restoreDatabase(const QString& backupFile, const QString& databasePath,
                            const std::function<void(Db&, const RestoreInfo&)>& prepare);

} // namespace orv::server
