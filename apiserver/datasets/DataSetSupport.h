#pragma once
// What the data-set handlers share: the search key of names, typed loading of query results into
// the answer table, and reading the fields of incoming documents with clear refusals.
#include "core/DataSets.h"

#include <QJsonObject>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <vector>

namespace orv::server {

// The form names are searched by: upper case, accents and other combining marks removed,
// outer spaces trimmed ("João " -> "JOAO").
QString nomeBusca(const QString& text);

// Bounds of a prefix search on a column holding nomeBusca() texts, compared by code point:
// rows with lower <= column < upper are exactly those that start with the prefix.
struct PrefixRange
{
    QString lower, upper;
};
PrefixRange prefixRange(const QString& normalisedPrefix);

// Runs 'sql' and loads every row into 'out' with the given fields; the query's columns are read
// by position in the order of 'fields'. The driver's types (SQLite text dates, PostgreSQL
// booleans, exact numeric text) are converted here, so answers are typed alike on both back ends.
void loadRows(Db& db, const QString& sql, const QVariantList& params, const std::vector<FieldDef>& fields,
              MemTable& out);

// The same for a whole register in name order: 'sql' selects, after the answer's columns, the
// register's search name and its key, and has no ORDER BY; the rows are put in (name in byte
// order, key) order here. A register read in name order through its index visits the table in
// random order, a page per row (a hundred thousand clients: about 90 ms on either back end
// against 15-35 ms for the table in its own order and a sort of the names in memory).
void loadRowsByName(Db& db, const QString& sql, const QVariantList& params, const std::vector<FieldDef>& fields,
                    MemTable& out);

// Money read from a NUMERIC column (exact text, or a number on SQLite), rounded to cents.
Money moneyFromDb(const QVariant& v);

// An incoming document's field, read as the column needs it. A missing or null field gives an
// invalid QVariant. Wrong values raise RequestError 400 naming the field.
QVariant readInteger(const MemTable& in, const QString& field);
QVariant readBoolean(const MemTable& in, const QString& field);
QVariant readDate(const MemTable& in, const QString& field);
// Exact text "1234.56"; an amount beyond Money::maximoArmazenavel() is refused (400) naming the field.
QVariant readMoney(const MemTable& in, const QString& field);
// A text longer than 'size' characters (size > 0) is refused with RequestError 400 naming the
// field and its limit: nothing is ever cut silently.
QVariant readString(const MemTable& in, const QString& field, int size);
// The text of that refusal.
QString tooLongMessage(const QString& field, int size);

// Amounts: 'm' itself when the store keeps it exactly, else RequestError 400 naming the field.
Money storableMoney(Money m, const QString& field);
// Totals: a + b, or RequestError 400 TotalTooLargeMessage when the sum leaves Money's range (never a
// wrapped figure).
extern const QString TotalTooLargeMessage;
Money addTotal(Money a, Money b);
// A sum of whole cents as the database answers it (SQLite integer, PostgreSQL NUMERIC text), checked
// the same way.
Money moneyFromCents(const QVariant& cents);
// SUM of a money column as whole cents: the same SQL on both back ends, exact on both.
QString centsSum(const QString& column);
// Runs a query of such sums. SQLite's SUM of integers fails on an overflow instead of wrapping:
// that is a total too large (400 TotalTooLargeMessage), not a fault of the server.
QSqlQuery sumQuery(Db& db, const QString& sql, const QVariantList& params);
// After reading the rows of a sumQuery: SQLite steps groups as they are read, so an overflow may
// also end next() early.
void checkSumRead(const QSqlQuery& q);

// The record key of the current row: 0 for a new record; RequestError 400 when the field is
// missing, not a number or negative.
qint64 readKey(const MemTable& in, const QString& keyField);

// Value to bind for a boolean column (SQLite keeps 0/1, PostgreSQL a BOOLEAN).
QVariant boolValue(bool b);

// Shortcut for 'SELECT 1 ... LIMIT 1' style existence checks.
bool exists(Db& db, const QString& sql, const QVariantList& params);

// ---- what every family calls at its one insert / update / delete place -----------------------
// (how a family adopts them: docs/architecture.md, "Changes to records")

// The text of a stale edit (409).
extern const QString StaleRecordMessage;

// The row version an edit of the current row of 'in' read (the record's change counter, column
// 'versionField', e.g. "T04_Versao"). An edit that does not send it is refused (409): without it
// the server could not tell a stale save from a fresh one.
qint64 readRowVersion(const MemTable& in, const QString& versionField);

// Who and why, for the audit rows.
struct ChangeAuthor
{
    int numUsuario = 0;
    QString rotina;
};

// One record written by a family: its table, key column and version column (empty = the table
// keeps no version), and the columns with the values to store.
struct RecordChange
{
    QString table, keyColumn, versionColumn;
    QStringList columns;
    QVariantList values;
};

// INSERT of a new record (version 0) with its audit row; returns the key.
qint64 insertRecord(Db& db, const ChangeAuthor& who, const RecordChange& change);
// UPDATE of record 'key' read at 'readVersion' (ignored when the table keeps no version): the
// version goes up by one; 404 'notFound' when the record is gone, 409 StaleRecordMessage when it
// changed since it was read. The audit row holds the columns' values before and after.
void updateRecord(Db& db, const ChangeAuthor& who, const RecordChange& change, qint64 key, qint64 readVersion,
                  const QString& notFound);
// The row version a delete read (VERSAO of the body), for a record kept with 'versionField'.
// Every data set whose rows carry a version must be sent it: without it a delete could remove a
// record another user settled or changed after the deleter read it (409). A table that keeps no
// version (empty 'versionField') gives -1 and deletes without one.
qint64 readDeleteVersion(const Request& req, const QString& versionField);
// The text of a delete that did not send the version.
QString missingDeleteVersionMessage(const QString& versionField);

// DELETE of record 'key' with its audit row (the values it had). False when it did not exist.
// With 'columns' the audit row holds those columns under these names; without, every column under
// the name the database gives (PostgreSQL folds unquoted names to lower case). With a
// 'versionColumn' the record is deleted only while still at 'readVersion' (409
// StaleRecordMessage otherwise).
bool deleteRecord(Db& db, const ChangeAuthor& who, const QString& table, const QString& keyColumn, qint64 key,
                  const QStringList& columns = {}, const QString& versionColumn = {},
                  qint64 readVersion = -1);
// The audit row itself, for changes made by other statements (op 'I', 'A' or 'E').
void recordAudit(Db& db, const ChangeAuthor& who, const QString& table, qint64 key, char op,
                 const QJsonObject& before, const QJsonObject& after);

// The values of some columns as an audit row keeps them (dates and money as exact text, passwords
// masked).
QJsonObject auditValues(const QStringList& columns, const QVariantList& values);
// Keeps in 'before'/'after' only the columns whose value changed.
void keepChanged(QJsonObject& before, QJsonObject& after);

// Audit rows of a statement that changed many records: written a few hundred per INSERT.
struct AuditRow
{
    QString table;
    qint64 key = 0;
    char op = 'A';
    QJsonObject before, after;
};
void recordAudits(Db& db, const ChangeAuthor& who, const std::vector<AuditRow>& rows);

} // namespace orv::server
