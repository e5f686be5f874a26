#pragma once
// What the data-set handlers share: the search key of names, typed loading of query results into
// the answer table, and reading the fields of incoming documents with clear refusals.
#include "core/DataSets.h"

#include <QSqlQuery>
#include <QString>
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

// Money read from a NUMERIC column (exact text, or a number on SQLite), rounded to cents.
Money moneyFromDb(const QVariant& v);

// An incoming document's field, read as the column needs it. A missing or null field gives an
// invalid QVariant. Wrong values raise RequestError 400 naming the field.
QVariant readInteger(const MemTable& in, const QString& field);
QVariant readBoolean(const MemTable& in, const QString& field);
QVariant readDate(const MemTable& in, const QString& field);
QVariant readMoney(const MemTable& in, const QString& field);            // exact text "1234.56"
QVariant readString(const MemTable& in, const QString& field, int size); // cut to size

// The record key of the current row: 0 for a new record; RequestError 400 when the field is
// missing, not a number or negative.
qint64 readKey(const MemTable& in, const QString& keyField);

// Value to bind for a boolean column (SQLite keeps 0/1, PostgreSQL a BOOLEAN).
QVariant boolValue(bool b);

// Shortcut for 'SELECT 1 ... LIMIT 1' style existence checks.
bool exists(Db& db, const QString& sql, const QVariantList& params);

} // namespace orv::server
