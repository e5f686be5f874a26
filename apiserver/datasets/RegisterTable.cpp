/*
 * Handles search, write and delete generically for one register table, described by its key,
 * columns, optional version column, joined expressions, links and reference queries. search
 * filters by FILTRO and hides deactivated rows unless asked. write runs each document row through
 * readRow, which checks names, links and the validate hook, and then through store, which turns
 * the written columns into one insert or versioned update. remove deletes only after the right,
 * existence, version and references all pass, naming the declared columns in the audit.
 */
#include "datasets/RegisterTable.h"

#include "auth/Accounts.h"

#include <limits>

namespace orv::server {

// Must list the same columns in the same order as selectList (key, columns, version, joined),
// since the selected values are loaded into these fields by position.
std::vector<FieldDef> RegisterTable::answerFields() const
{
    std::vector<FieldDef> fields;
    fields.reserve(1 + columns.size() + joined.size());
    fields.push_back({key, FieldType::Integer});
    for (const RegisterColumn& c : columns)
        fields.push_back({c.name, c.type, c.size});
    if (!version.isEmpty()) fields.push_back({version, FieldType::Integer});
    for (const auto& [expr, def] : joined)
        fields.push_back(def);
    return fields;
}

QString RegisterTable::selectList() const
{
    QStringList parts;
    parts << "t." + key;
    for (const RegisterColumn& c : columns)
        parts << "t." + c.name;
    if (!version.isEmpty()) parts << "t." + version;
    for (const auto& [expr, def] : joined)
        parts << expr;
    return parts.join(", ");
}

void RegisterTable::search(Db& db, const Request& req, MemTable& out) const
{
    search(db, req, out, selectList(), answerFields());
}

void RegisterTable::search(Db& db, const Request& req, MemTable& out, const QString& select,
                           const std::vector<FieldDef>& fields) const
{
    QStringList where;
    QVariantList params;
    const QString filtro = req.filtro.trimmed();
    if (!filtro.isEmpty()) {
        // store writes searchColumn as nomeBusca of the name, so the filter compares against the
        // same form and matches names beginning with it.
        const PrefixRange range = prefixRange(nomeBusca(filtro));
        const QString byName = QString("(t.%1 >= ? AND t.%1 < ?)").arg(searchColumn);
        bool isNumber = false;
        const qint64 number = filtro.toLongLong(&isNumber);
        // A filter such as "123" matches key 123 or names beginning with "123"; a negative number
        // or one beyond int range is searched by name only.
        if (isNumber && number >= 0 && number <= std::numeric_limits<int>::max()) {
            where << QString("(t.%1 = ? OR %2)").arg(key, byName);
            params << int(number) << range.lower << range.upper;
        } else {
            where << byName;
            params << range.lower << range.upper;
        }
    }
    if (!req.incluiDesativados) where << QString("NOT t.%1").arg(desativado);
    QString sql = QString("SELECT %1 FROM %2 t%3").arg(select, table, joins);
    if (!where.isEmpty()) sql += " WHERE " + where.join(" AND ");
    if (!orderBy.isEmpty()) sql += " ORDER BY " + orderBy;
    loadRows(db, sql, params, fields, out);
}

bool RegisterTable::recordExists(Db& db, qint64 k) const
{
    // Keys outside 1 to int max are reported missing without a query, so write and remove answer
    // 404 for them.
    if (k <= 0 || k > std::numeric_limits<int>::max()) return false;
    return exists(db, QString("SELECT 1 FROM %1 WHERE %2 = ?").arg(table, key), {int(k)});
}

RegisterRow RegisterTable::readRow(Db& db, MemTable& in, bool insert) const
{
    RegisterRow row;
    row.insert = insert;
    row.values.reserve(columns.size());
    row.given.reserve(columns.size());
    for (const RegisterColumn& c : columns) {
        const bool given = in.findField(c.name) != nullptr;
        QVariant v;
        switch (c.type) {
        case FieldType::Integer:
        case FieldType::LargeInt:
            v = readInteger(in, c.name);
            break;
        case FieldType::Boolean:
            v = readBoolean(in, c.name);
            break;
        case FieldType::Date:
            v = readDate(in, c.name);
            break;
        case FieldType::Money:
            v = readMoney(in, c.name);
            break;
        default:
            v = readString(in, c.name, c.size);
            break;
        }
        if (c.name == name && v.isValid()) v = v.toString().trimmed();
        // The declared default replaces any value that reads back invalid; on an update it is
        // written only if the column was sent.
        if (!v.isValid() && c.defaultValue.isValid()) v = c.defaultValue;
        row.values.push_back(v);
        // On insert every column is written; on update only those present in the document, so
        // absent columns keep their stored values.
        row.given.push_back(insert || given);
    }
    for (size_t i = 0; i < columns.size(); ++i) {
        // An empty name is refused only when it would be written; an update that omits the name
        // keeps the old one.
        if (columns[i].name == name && row.given[i] && row.values[i].toString().isEmpty())
            throw RequestError(nameRequired);
    }
    for (const RegisterLink& link : links) {
        for (size_t i = 0; i < columns.size(); ++i) {
            if (columns[i].name != link.column || !row.given[i]) continue;
            const QVariant& v = row.values[i];
            // A link value that is invalid or negative counts as missing; otherwise its existsSql
            // must find the linked record.
            if (!v.isValid() || v.toInt() < 0) throw RequestError(link.missing);
            if (!exists(db, link.existsSql, {v.toInt()})) throw RequestError(link.unknown);
        }
    }
    if (validate) validate(db, row);
    return row;
}

qint64 RegisterTable::readVersion(const MemTable& in) const
{
    // Tables without a version column give 0, which store and remove pass on unchanged.
    return version.isEmpty() ? 0 : readRowVersion(in, version);
}

qint64 RegisterTable::store(Db& db, const ChangeAuthor& who, const RegisterRow& row, qint64 k,
                            qint64 readVersion, const std::vector<std::pair<QString, QVariant>>& extra) const
{
    RecordChange change{table, key, version, {}, {}};
    for (size_t i = 0; i < columns.size(); ++i) {
        if (!row.given[i]) continue;
        change.columns << columns[i].name;
        change.values << row.values[i];
        if (columns[i].name == name) {
            // The search column is kept in step with every written name, so search by prefix keeps
            // working after renames.
            change.columns << searchColumn;
            change.values << nomeBusca(row.values[i].toString());
        }
    }
    for (const auto& [col, value] : extra) {
        change.columns << col;
        change.values << value;
    }
    // An insert returns the new key; an update returns the key it was given.
    if (row.insert) return insertRecord(db, who, change);
    updateRecord(db, who, change, k, readVersion, notFound);
    return k;
}

qint64 RegisterTable::write(Db& db, const Request& req, MemTable& in) const
{
    if (!in.active() || in.isEmpty()) throw RequestError("O documento enviado não contém registros.");
    const ChangeAuthor who{req.numUsuario, req.rotina};
    qint64 last = 0;
    db.transaction([&] {
        for (in.first(); !in.eof(); in.next()) {
            const qint64 k = readKey(in, key);
            const bool insert = k == 0;
            if (insert && !insertRefused.isEmpty()) throw RequestError(insertRefused);
            requireRight(db, req.numUsuario, insert ? rightInsert : rightUpdate);
            // Existence is checked before the version is read, so a missing record answers 404
            // rather than a stale-version error.
            if (!insert && !recordExists(db, k)) throw RequestError(notFound, 404);
            const qint64 read = insert ? 0 : readVersion(in);
            const RegisterRow row = readRow(db, in, insert);
            last = store(db, who, row, k, read);
        }
    });
    return last;
}

void RegisterTable::remove(Db& db, const Request& req, qint64 k) const
{
    db.transaction([&] {
        requireRight(db, req.numUsuario, rightRemove);
        const qint64 read = readDeleteVersion(req, version);
        if (!recordExists(db, k)) throw RequestError(notFound, 404);
        // A record changed since it was read is not deleted, whatever else would refuse it.
        if (!version.isEmpty() &&
            !exists(db, QString("SELECT 1 FROM %1 WHERE %2 = ? AND %3 = ?").arg(table, key, version),
                    {int(k), read}))
            throw RequestError(StaleRecordMessage, 409);
        // Each reference query is run with the key; any row found means the record is still in use
        // and it is kept.
        for (const QString& sql : references) {
            if (exists(db, sql, {int(k)})) throw RequestError(inUse, 409);
        }
        // The audit row names the columns as declared (PostgreSQL would report them in lower case).
        QStringList audited{key};
        for (const RegisterColumn& c : columns)
            audited << c.name;
        if (!version.isEmpty()) audited << version;
        // deleteRecord returning false means the row vanished or changed between the checks and
        // the delete.
        if (!deleteRecord(db, ChangeAuthor{req.numUsuario, req.rotina}, table, key, k, audited, version,
                          read))
            throw RequestError(notFound, 404);
    });
}

} // namespace orv::server
