#pragma once
// Where the data lives (an SQLite file or a PostgreSQL URL) and one connection per thread:
// a Qt Sql connection belongs to the thread that opened it.
#include "core/Db.h"

#include <QString>
#include <atomic>
#include <mutex>

namespace orv::server {

struct DatabaseConfig
{
    Backend backend = Backend::SQLite;
    QString sqlitePath;
    // PostgreSQL
    QString host, user, password, name, options;
    int port = 5432;
    // SQLite: FULL makes an acknowledged write survive a power cut too (NORMAL only a process kill).
    QString sqliteSynchronous = "FULL";

    // An SQLite path, or postgresql://user:password@host:port/database[?key=value&...].
    // Error for a malformed URL.
    static DatabaseConfig parse(const QString& location);
    QString display() const; // for messages: the path or the URL without the password
};

class Database
{
public:
    explicit Database(DatabaseConfig config);
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    const DatabaseConfig& config() const { return config_; }
    // The calling thread's connection, opened on first use (Error with the driver's text when the
    // database cannot be opened). Closed when the thread ends.
    Db& threadDb();

private:
    DatabaseConfig config_;
    int id_;
    std::mutex sqliteWriteLock_;
};

} // namespace orv::server
