#pragma once
// One database connection of the calling thread, over SQLite or PostgreSQL. Every statement
// takes bound parameters: no SQL is ever built from request input.
#include "Error.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <functional>
#include <mutex>

namespace orv::server {

enum class Backend { SQLite, PostgreSQL };

// A failure of the database itself (answered 500), as opposed to refused input.
class DbError : public Error
{
public:
    using Error::Error;
};

class Db
{
public:
    Backend backend() const { return backend_; }
    bool isPostgres() const { return backend_ == Backend::PostgreSQL; }
    QSqlDatabase& connection() { return db_; }

    // Prepares and runs 'sql' with positional '?' parameters; Error (with the driver's text) on
    // failure (DbError). NUMERIC columns come back as exact text (high-precision mode). The query is
    // forward-only: read it with next().
    QSqlQuery exec(const QString& sql, const QVariantList& params = {});
    // Runs an INSERT ... RETURNING <key> and gives the key.
    qint64 insertReturningKey(const QString& sql, const QVariantList& params, const QString& keyColumn);
    // Runs 'work' in one transaction: commit when it returns, rollback when it throws. A nested
    // call joins the outer transaction. On SQLite the write lock is taken at the start.
    void transaction(const std::function<void()>& work);
    bool inTransaction() const { return inTransaction_; }

    Db(QSqlDatabase db, Backend backend) : db_(std::move(db)), backend_(backend) {}
    // SQLite allows one writer at a time: the connections of one process queue on this lock
    // instead of polling the file lock (the busy timeout stays for other processes).
    void setWriteLock(std::mutex* lock) { writeLock_ = lock; }

private:
    QSqlDatabase db_;
    Backend backend_;
    bool inTransaction_ = false;
    std::mutex* writeLock_ = nullptr;
};

} // namespace orv::server
