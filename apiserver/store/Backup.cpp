/*
 * Makes and restores copies of an SQLite database, and opens separate SQLite connections whose
 * lifetimes are tied to an object. writeBackup VACUUMs into a hidden temporary file, checks it,
 * flushes it, then renames it without replacing anything. restoreDatabase copies the backup beside
 * the live file and checks it, lets the caller's prepare step run on it, then swaps it in and
 * keeps the old file under a timestamped name. DatabaseLock is an flock on "<database>.lock" that
 * a caller holds around these operations. On failure both operations remove their temporary files.
 */
#include "store/Backup.h"

#include "store/Migrations.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orv::server {

namespace {

// Gives each SqliteFile a distinct Qt connection name, since Qt's registry refuses duplicate names
// across threads.
std::atomic<int> nextFileConnection{1};

QString native(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

QString systemError()
{
    // Reads errno at the moment of the call, so callers must invoke it before any other system
    // call changes errno.
    return QString::fromLocal8Bit(std::strerror(errno));
}

// Flushes a file's (or a folder's: its entries) contents to the disk.
void syncPath(const QString& path, bool folder)
{
    const int fd =
        ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | (folder ? O_DIRECTORY : 0));
    if (fd < 0) throw Error(QString("Não foi possível abrir %1: %2").arg(native(path), systemError()));
    const int rc = ::fsync(fd);
    // The message is taken before close(), which could overwrite errno.
    const QString why = rc == 0 ? QString() : systemError();
    ::close(fd);
    if (rc != 0) throw Error(QString("Não foi possível gravar %1 no disco: %2").arg(native(path), why));
}

// rename() that never replaces an existing file, also where the file system cannot say so itself.
void renameNoReplace(const QString& from, const QString& to)
{
    const QByteArray f = QFile::encodeName(from), t = QFile::encodeName(to);
    // With RENAME_NOREPLACE, the kernel itself refuses an existing target.
    if (::renameat2(AT_FDCWD, f.constData(), AT_FDCWD, t.constData(), RENAME_NOREPLACE) == 0) return;
    if (errno == EINVAL || errno == ENOSYS) { // e.g. a FAT-formatted USB disk
        if (!QFileInfo::exists(to) && ::rename(f.constData(), t.constData()) == 0) return;
        // Forces the "already exists" message below, rather than whatever errno rename left.
        if (QFileInfo::exists(to)) errno = EEXIST;
    }
    if (errno == EEXIST)
        throw Error(QString("O arquivo %1 já existe. Informe outro nome: a cópia nunca substitui um arquivo.")
                        .arg(native(to)));
    throw Error(QString("Não foi possível dar o nome %1 ao arquivo %2: %3")
                    .arg(native(to), native(from), systemError()));
}

void renameOrFail(const QString& from, const QString& to)
{
    if (::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0)
        throw Error(
            QString("Não foi possível renomear %1 para %2: %3").arg(native(from), native(to), systemError()));
}

void removeWithCompanions(const QString& path)
{
    // Removes the file together with SQLite's side files; a file that does not exist is simply
    // skipped.
    for (const char* suffix : {"", "-wal", "-shm", "-journal"})
        QFile::remove(path + suffix);
}

QStringList firstColumn(QSqlQuery q, int limit)
{
    QStringList out;
    // Stops after 'limit' rows, so a long list of integrity problems yields at most that many
    // lines.
    while (q.next() && out.size() < limit)
        out << q.value(0).toString();
    return out;
}

// True when another connection (of any process) has the database open: in WAL mode each
// connection keeps a shared lock on the file while it is open, so an exclusive lock fails.
bool openElsewhere(const QString& path)
{
    sqlite3* h = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &h, SQLITE_OPEN_READWRITE, nullptr) !=
        SQLITE_OK) {
        // sqlite3_open_v2 can hand back a handle even when it fails, and that handle must be
        // closed.
        sqlite3_close(h);
        return false; // unreadable or damaged: being replaced is what it needs
    }
    // Waits up to two seconds on a momentary lock before treating the database as in use.
    sqlite3_busy_timeout(h, 2000);
    const int rc =
        sqlite3_exec(h, "PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE; COMMIT;", nullptr, nullptr, nullptr);
    const bool busy = rc == SQLITE_BUSY || rc == SQLITE_LOCKED;
    // Closing the last connection checkpoints the WAL into the file and removes it.
    sqlite3_close(h);
    return busy;
}

} // namespace

SqliteFile::SqliteFile(const QString& path, int busyTimeoutMs)
    : name_(QString("orv_file_%1").arg(nextFileConnection++))
{
    // Each object registers its own named connection, separate from the per-thread ones that
    // Database keeps.
    QSqlDatabase c = QSqlDatabase::addDatabase("QSQLITE", name_);
    c.setDatabaseName(path);
    c.setConnectOptions(QString("QSQLITE_BUSY_TIMEOUT=%1").arg(busyTimeoutMs));
    // Numeric values are not converted to double, so amounts keep their full precision.
    c.setNumericalPrecisionPolicy(QSql::HighPrecision);
    if (!c.open()) {
        const QString text = c.lastError().text();
        // Drops this copy of the handle before removeDatabase, because Qt warns when it removes a
        // connection that is still referenced.
        c = QSqlDatabase();
        QSqlDatabase::removeDatabase(name_);
        throw DbError(QString("Não foi possível abrir o banco de dados %1: %2").arg(native(path), text));
    }
    db_ = std::make_unique<Db>(c, Backend::SQLite);
}

SqliteFile::~SqliteFile()
{
    // The order is close, then destroy the Db and its QSqlDatabase copy, then unregister the name.
    db_->connection().close();
    db_.reset();
    QSqlDatabase::removeDatabase(name_);
}

sqlite3* sqliteHandleOf(Db& db)
{
    if (db.isPostgres()) return nullptr;
    const QVariant h = db.connection().driver()->handle();
    // The QSQLITE driver exposes its handle as a QVariant holding "sqlite3*"; any other type name
    // yields null rather than a wrong cast.
    if (!h.isValid() || qstrcmp(h.typeName(), "sqlite3*") != 0) return nullptr;
    return *static_cast<sqlite3* const*>(h.constData());
}

std::unique_ptr<DatabaseLock> DatabaseLock::tryLock(const QString& databasePath, Mode mode)
{
    const QString path = databasePath + ".lock";
    // The lock file is created with owner-only permissions when absent and is never deleted; only
    // the flock on the open descriptor matters.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        throw Error(
            QString("Não foi possível abrir o arquivo de trava %1: %2").arg(native(path), systemError()));
    if (::flock(fd, (mode == Mode::Exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB) != 0) {
        const int e = errno;
        ::close(fd);
        // EWOULDBLOCK means another process holds a conflicting lock; that is the expected "busy"
        // answer, not an error.
        if (e == EWOULDBLOCK) return nullptr;
        errno = e;
        throw Error(QString("Não foi possível travar %1: %2").arg(native(path), systemError()));
    }
    return std::unique_ptr<DatabaseLock>(new DatabaseLock(fd));
}

DatabaseLock::~DatabaseLock()
{
    // Closing the descriptor releases the flock.
    if (fd_ >= 0) ::close(fd_);
}

int knownSchemaVersion()
{
    const QList<Migration> all = availableMigrations(Backend::SQLite);
    // Uses the number of the last migration in the list; with no migrations the version is 0.
    return all.isEmpty() ? 0 : all.last().number;
}

int schemaVersionOf(Db& db)
{
    QSqlQuery t =
        db.exec("SELECT COUNT(*) FROM sqlite_master WHERE type = 'table' AND name = 'schema_migrations'");
    // -1 when the table is missing; an empty table yields 0 through COALESCE below.
    if (!t.next() || t.value(0).toInt() == 0) return -1;
    // Releases the first statement before the second query runs on the same connection.
    t.finish();
    QSqlQuery q = db.exec("SELECT COALESCE(MAX(numero), 0) FROM schema_migrations");
    return q.next() ? q.value(0).toInt() : 0;
}

BackupInfo writeBackup(Db& source, const QString& target)
{
    const QFileInfo info(target);
    const QString file = info.absoluteFilePath();
    const QString folder = info.absolutePath();
    // The folder must already exist; it is not created.
    if (!QFileInfo(folder).isDir()) throw Error(QString("A pasta %1 não existe.").arg(native(folder)));
    if (info.exists())
        throw Error(QString("O arquivo %1 já existe. Informe outro nome: a cópia nunca substitui um arquivo.")
                        .arg(native(file)));

    // Hidden while incomplete; the process number keeps two copies at once apart.
    const QString temp = QString("%1/.%2.parcial-%3").arg(folder, info.fileName()).arg(::getpid());
    // Clears leftovers of an earlier failed attempt under the same process number, since VACUUM
    // INTO will not write over an existing non-empty file.
    removeWithCompanions(temp);
    BackupInfo out;
    out.file = file;
    try {
        try {
            source.exec("VACUUM INTO ?", {temp}).finish();
        } catch (const Error& e) {
            throw Error(QString("Não foi possível gravar a cópia em %1: %2").arg(native(file), e.message()));
        }
        {
            // Scoped so that the checking connection is closed before the file is flushed and
            // renamed.
            SqliteFile copy(temp);
            // A single self-contained file, readable by any tool without creating companions.
            copy.db().exec("PRAGMA journal_mode=DELETE").finish();
            // A sound file yields exactly one row, "ok"; otherwise up to five problem lines go
            // into the error.
            const QStringList check = firstColumn(copy.db().exec("PRAGMA quick_check"), 5);
            if (check != QStringList{"ok"})
                throw Error(QString("A cópia gravada em %1 não passou na verificação: %2")
                                .arg(native(file), check.join("; ")));
            // Can be -1 when the source has no schema_migrations table.
            out.schemaVersion = schemaVersionOf(copy.db());
        }
        // The whole database, password hashes included: for its owner only.
        QFile::setPermissions(temp, QFile::ReadOwner | QFile::WriteOwner);
        // Content reaches the disk before the final name appears, so a crash never leaves that
        // name on a partial file.
        syncPath(temp, false);
        renameNoReplace(temp, file);
        // Flushing the folder makes the rename itself survive a power loss.
        syncPath(folder, true);
    } catch (...) {
        removeWithCompanions(temp);
        throw;
    }
    // The size is read from the file under its final name.
    out.bytes = QFileInfo(file).size();
    return out;
}

RestoreInfo restoreDatabase(const QString& backupFile, const QString& databasePath,
                            const std::function<void(Db&, const RestoreInfo&)>& prepare)
{
    RestoreInfo out;
    out.backupFile = QFileInfo(backupFile).absoluteFilePath();
    const QFileInfo live(databasePath);
    const QString folder = live.absolutePath();
    const QFileInfo backup(out.backupFile);
    if (!backup.isFile() || !backup.isReadable())
        throw Error(QString("O arquivo %1 não existe ou não pode ser lido.").arg(native(out.backupFile)));
    // canonicalFilePath resolves links, so a backup path that is a symlink to the live database is
    // also refused.
    if (backup.canonicalFilePath() == live.canonicalFilePath())
        throw Error("O arquivo a restaurar é o próprio banco de dados.");
    if (!QFileInfo(folder).isDir()) throw Error(QString("A pasta %1 não existe.").arg(native(folder)));
    // Refuses a swap while any connection is open; such a connection would keep using the old
    // file.
    if (live.exists() && openElsewhere(live.absoluteFilePath()))
        throw Error(
            QString("O banco de dados %1 está aberto por outro programa. Pare o ServerOrvalis (e qualquer "
                    "programa que use o banco) antes de restaurar.")
                .arg(native(live.absoluteFilePath())));

    // The checks run on the copy that will be put in place, never on the administrator's file
    // (which may sit on read-only media).
    const QString temp = QString("%1.restaurando-%2").arg(live.absoluteFilePath()).arg(::getpid());
    removeWithCompanions(temp);
    try {
        // QFile::copy does not overwrite an existing file, which is why the temporary file was
        // removed first.
        if (!QFile::copy(out.backupFile, temp))
            throw Error(
                QString("Não foi possível copiar %1 para %2.").arg(native(out.backupFile), native(temp)));
        QFile::setPermissions(temp, QFile::ReadOwner | QFile::WriteOwner);
        // An administrator restoring as root must not leave the service's account a file it
        // cannot write: the copy takes the replaced database's owner.
        struct stat st
        {
        };
        // The ownership change is done only when running as root and a live database exists to
        // take the owner from.
        if (::geteuid() == 0 && live.exists() &&
            ::stat(QFile::encodeName(live.absoluteFilePath()).constData(), &st) == 0 &&
            ::chown(QFile::encodeName(temp).constData(), st.st_uid, st.st_gid) != 0)
            throw Error(QString("Não foi possível dar a %1 o dono do banco de dados: %2")
                            .arg(native(temp), systemError()));
        {
            SqliteFile copy(temp);
            QStringList check;
            try {
                // A file that is not SQLite fails here on its first read, which is reported as an
                // invalid database instead of a raw driver error.
                check = firstColumn(copy.db().exec("PRAGMA integrity_check"), 5);
            } catch (const Error& e) {
                throw Error(QString("O arquivo %1 não é um banco de dados SQLite válido (%2).")
                                .arg(native(out.backupFile), e.message()));
            }
            if (check != QStringList{"ok"})
                throw Error(
                    QString(
                        "O arquivo %1 está danificado e não foi restaurado. Verificação de integridade: %2")
                        .arg(native(out.backupFile), check.join("; ")));
            out.schemaVersion = schemaVersionOf(copy.db());
            // -1 means no schema_migrations table.
            if (out.schemaVersion < 0)
                throw Error(
                    QString("O arquivo %1 não é um banco de dados do Orvalis.").arg(native(out.backupFile)));
            const int known = knownSchemaVersion();
            if (out.schemaVersion > known)
                throw Error(
                    QString(
                        "O arquivo %1 foi gravado por uma versão mais nova do ServerOrvalis (migração %2; "
                        "esta versão conhece até a %3). Atualize o ServerOrvalis antes de restaurar.")
                        .arg(native(out.backupFile))
                        .arg(out.schemaVersion)
                        .arg(known));
            if (live.exists())
                out.previous = live.absoluteFilePath() + ".antes-restauracao-" +
                               QDateTime::currentDateTime().toString("yyyyMMdd-HHmmss");
            prepare(copy.db(), out);
            // Leaves the copy as one file that holds everything, including what prepare wrote,
            // before it is renamed into place.
            copy.db().exec("PRAGMA journal_mode=DELETE").finish();
        }
        syncPath(temp, false);

        if (!out.previous.isEmpty()) {
            // A second restore within the same second would collide with this name, so it is
            // refused rather than overwriting the earlier one.
            if (QFileInfo::exists(out.previous))
                throw Error(QString("O arquivo %1 já existe; tente de novo em um segundo.")
                                .arg(native(out.previous)));
            renameOrFail(live.absoluteFilePath(), out.previous);
            // Nobody has the database open, so these are normally gone; if not, they belong to it.
            for (const char* suffix : {"-wal", "-shm"})
                if (QFileInfo::exists(live.absoluteFilePath() + suffix))
                    renameOrFail(live.absoluteFilePath() + suffix, out.previous + suffix);
        }
        try {
            // If this rename fails, the previous database and its side files are moved back;
            // errors from those moves are ignored so the original error is the one rethrown.
            renameOrFail(temp, live.absoluteFilePath());
        } catch (...) {
            if (!out.previous.isEmpty())
                for (const char* suffix : {"", "-wal", "-shm"})
                    ::rename(QFile::encodeName(out.previous + suffix).constData(),
                             QFile::encodeName(live.absoluteFilePath() + suffix).constData());
            throw;
        }
        // Makes the swap durable; after a successful rename the removal in the catch below finds
        // no temporary file.
        syncPath(folder, true);
    } catch (...) {
        removeWithCompanions(temp);
        throw;
    }
    return out;
}

} // namespace orv::server
