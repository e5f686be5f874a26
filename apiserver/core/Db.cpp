#include "core/Db.h"

#include <QSqlDriver>
#include <QSqlError>

namespace orv::server {

namespace {

[[noreturn]] void fail(const QSqlError& e)
{
    QString text = e.databaseText().trimmed();
    if (text.isEmpty()) text = e.text().trimmed();
    throw DbError(QString("Erro no banco de dados: %1").arg(text));
}

} // namespace

QSqlQuery Db::exec(const QString& sql, const QVariantList& params)
{
    QSqlQuery q(db_);
    q.setForwardOnly(true);
    q.setNumericalPrecisionPolicy(QSql::HighPrecision);
    // Without parameters the statement runs directly: PostgreSQL cannot prepare DDL.
    if (params.isEmpty()) {
        if (!q.exec(sql)) fail(q.lastError());
        return q;
    }
    if (!q.prepare(sql)) fail(q.lastError());
    for (int i = 0; i < params.size(); ++i)
        q.bindValue(i, params[i]);
    if (!q.exec()) fail(q.lastError());
    return q;
}

qint64 Db::insertReturningKey(const QString& sql, const QVariantList& params, const QString& keyColumn)
{
    QSqlQuery q = exec(sql + " RETURNING " + keyColumn, params);
    if (!q.next()) throw DbError("Erro no banco de dados: a inclusão não devolveu a chave do registro.");
    const qint64 key = q.value(0).toLongLong();
    // SQLite keeps the row uncommitted until the statement is finished.
    q.finish();
    return key;
}

void Db::transaction(const std::function<void()>& work)
{
    if (inTransaction_) { // nested: part of the outer transaction
        work();
        return;
    }
    // SQLite: take the write lock at the start, so two writers wait for each other (busy timeout)
    // instead of failing when a read transaction tries to become a write transaction.
    auto raw = [this](const char* sql) {
        QSqlQuery q(db_);
        if (!q.exec(QString::fromLatin1(sql))) fail(q.lastError());
    };
    std::unique_lock<std::mutex> writer;
    if (writeLock_) writer = std::unique_lock<std::mutex>(*writeLock_);
    if (isPostgres()) {
        if (!db_.transaction()) fail(db_.lastError());
    } else
        raw("BEGIN IMMEDIATE");
    inTransaction_ = true;
    try {
        work();
        inTransaction_ = false;
        if (isPostgres()) {
            if (!db_.commit()) fail(db_.lastError());
        } else
            raw("COMMIT");
    } catch (...) {
        inTransaction_ = false;
        if (isPostgres())
            db_.rollback();
        else {
            QSqlQuery q(db_);
            q.exec("ROLLBACK");
        }
        throw;
    }
}

} // namespace orv::server
