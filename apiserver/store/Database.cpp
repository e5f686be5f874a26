/*
 * Turns a location string into a DatabaseConfig and hands each thread its own open connection for
 * every Database object. threadDb looks the connection up in a thread_local map keyed by the
 * Database id, and opens and configures it the first time it is needed. That map's destructor
 * closes and unregisters the connections when the thread ends. SQLite connections also receive the
 * Database's shared sqliteWriteLock_.
 */
#include "store/Database.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QUrl>
#include <QUrlQuery>
#include <map>
#include <memory>

namespace orv::server {

DatabaseConfig DatabaseConfig::parse(const QString& location)
{
    DatabaseConfig c;
    if (!location.startsWith("postgresql://", Qt::CaseInsensitive) &&
        !location.startsWith("postgres://", Qt::CaseInsensitive)) {
        c.backend = Backend::SQLite;
        c.sqlitePath = location;
        return c;
    }
    const QUrl url(location, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty())
        throw Error(QString("Endereço de banco PostgreSQL inválido: %1")
                        .arg(url.toDisplayString(QUrl::RemovePassword)));
    c.backend = Backend::PostgreSQL;
    c.host = url.host();
    c.port = url.port(5432);
    c.user = url.userName(QUrl::FullyDecoded);
    c.password = url.password(QUrl::FullyDecoded);
    c.name = url.path(QUrl::FullyDecoded).mid(1);
    // With no path, the database name falls back to "postgres".
    if (c.name.isEmpty()) c.name = "postgres";
    QStringList opts;
    for (const auto& [k, v] : QUrlQuery(url).queryItems(QUrl::FullyDecoded))
        opts << k + "=" + v;
    // The query items become the driver's ';'-separated connect options.
    c.options = opts.join(';');
    return c;
}

QString DatabaseConfig::display() const
{
    if (backend == Backend::SQLite) return sqlitePath;
    QString s = "postgresql://";
    if (!user.isEmpty()) s += user + "@";
    // The password and the options are left out, so the result can be shown or logged.
    return s + host + ":" + QString::number(port) + "/" + name;
}

namespace {

std::atomic<int> nextDatabaseId{1};
std::atomic<int> nextConnectionId{1};

// The connections of one thread; dropped (and removed from Qt's registry) when the thread ends.
struct ThreadConnections
{
    // Keyed by Database id, so one thread can hold connections to several Database objects at
    // once.
    std::map<int, std::unique_ptr<Db>> byDatabase;
    ~ThreadConnections()
    {
        for (auto& [id, db] : byDatabase) {
            const QString name = db->connection().connectionName();
            db->connection().close();
            db.reset();
            // Unregistered only after the Db and its QSqlDatabase copy are gone, so no reference
            // remains.
            QSqlDatabase::removeDatabase(name);
        }
    }
};

thread_local ThreadConnections threadConnections;

void pragma(QSqlDatabase& db, const QString& sql)
{
    QSqlQuery q(db);
    if (!q.exec(sql))
        throw DbError(QString("Não foi possível abrir o banco de dados: %1").arg(q.lastError().text()));
}

} // namespace

Database::Database(DatabaseConfig config) : config_(std::move(config)), id_(nextDatabaseId++) {}

Db& Database::threadDb()
{
    auto it = threadConnections.byDatabase.find(id_);
    // Later calls on the same thread reuse the connection opened earlier.
    if (it != threadConnections.byDatabase.end()) return *it->second;

    // The id and counter make the name unique, for example orv_2_7 for Database 2 and connection
    // 7.
    const QString name = QString("orv_%1_%2").arg(id_).arg(nextConnectionId++);
    const bool pg = config_.backend == Backend::PostgreSQL;
    std::unique_ptr<Db> holder;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(pg ? "QPSQL" : "QSQLITE", name);
        if (pg) {
            db.setHostName(config_.host);
            db.setPort(config_.port);
            db.setDatabaseName(config_.name);
            db.setUserName(config_.user);
            db.setPassword(config_.password);
            db.setConnectOptions(config_.options);
        } else {
            db.setDatabaseName(config_.sqlitePath);
            // Writers wait for each other rather than failing at once.
            db.setConnectOptions("QSQLITE_BUSY_TIMEOUT=30000");
        }
        db.setNumericalPrecisionPolicy(QSql::HighPrecision);
        if (!db.open()) {
            const QString text = db.lastError().text();
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(name);
            throw DbError(
                QString("Não foi possível abrir o banco de dados %1: %2").arg(config_.display(), text));
        }
        try {
            if (pg) {
                pragma(db, "SET client_encoding TO 'UTF8'");
                pragma(db, "SET TIME ZONE 'UTC'");
                pragma(db, "SET client_min_messages TO WARNING");
            } else {
                // WAL lets readers go on while a writer commits.
                pragma(db, "PRAGMA journal_mode=WAL");
                pragma(db, "PRAGMA foreign_keys=ON");
                // The value of sqliteSynchronous is spliced into the statement as given.
                pragma(db, "PRAGMA synchronous=" + config_.sqliteSynchronous);
                // Reads straight from the operating system's file cache, shared by every
                // connection, instead of copying pages into each connection's small cache.
                pragma(db, "PRAGMA mmap_size=1073741824");
            }
        } catch (...) {
            // A connection that opened but could not be configured is closed and unregistered, so
            // the next call starts again.
            db.close();
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(name);
            throw;
        }
        holder = std::make_unique<Db>(db, config_.backend);
        if (!pg) holder->setWriteLock(&sqliteWriteLock_);
    }
    Db& ref = *holder;
    // Stored only after every step succeeded, so a failed open leaves nothing in the map.
    threadConnections.byDatabase.emplace(id_, std::move(holder));
    return ref;
}

} // namespace orv::server
