#pragma once
// A master register described as data (table, key, name, columns, joins, references, rights,
// texts) and the operations every register shares: the search by name initials or number, the
// insert-or-update of posted rows and the guarded delete.
#include "datasets/DataSetSupport.h"

#include <functional>
#include <vector>

namespace orv::server {

struct RegisterColumn
{
    QString name;
    FieldType type = FieldType::String;
    int size = 0;
    QVariant defaultValue = {}; // NOT NULL columns: the value taken when the document leaves it empty
};

// A column that names a record of another table.
struct RegisterLink
{
    QString column;
    QString existsSql; // "SELECT 1 FROM T00_FILIAL WHERE T00_NumFilial = ?"
    QString missing;   // text when no record is named (empty, or a negative number)
    QString unknown;   // text when the named record does not exist
};

// Values of one posted row, in the order of RegisterTable::columns.
struct RegisterRow
{
    std::vector<QVariant> values;
    std::vector<bool> given; // present in the document (updates write only these)
    bool insert = false;
    QVariant& operator[](size_t i) { return values[i]; }
};

struct RegisterTable
{
    QString table, key, name, searchColumn, desativado;
    QString version; // the change counter ("T04_Versao"): answers carry it, edits must send it back
    std::vector<RegisterColumn> columns; // written columns, the name among them, the key not
    std::vector<RegisterLink> links;
    // Extra answer columns: SQL expressions over the joins (the register's own table is "t").
    std::vector<std::pair<QString, FieldDef>> joined;
    QString joins;
    QString orderBy;
    QString nameRequired, notFound, inUse;
    QString insertRefused;           // not empty: inserts are refused with this text
    std::vector<QString> references; // "SELECT 1 FROM T06_ARECEB WHERE T06_NumCliente = ? LIMIT 1"
    QString rightInsert, rightUpdate, rightRemove;
    std::function<void(Db&, RegisterRow&)> validate; // further checks of a row to be written

    // The answer's fields: key, columns, joined.
    std::vector<FieldDef> answerFields() const;
    QString selectList() const;

    // GET: FILTRO "" lists all, a number matches the key (or the initials), anything else the
    // initials of the name ignoring case and accents; INCLUIDESAT false leaves deactivated out.
    void search(Db& db, const Request& req, MemTable& out) const;
    // The same search with another column list (lookup tables).
    void search(Db& db, const Request& req, MemTable& out, const QString& select,
                const std::vector<FieldDef>& fields) const;
    // POST: every row of 'in' (key 0 = insert); one transaction; the key of the last row.
    qint64 write(Db& db, const Request& req, MemTable& in) const;
    // DELETE: 404 for an unknown key, 409 StaleRecordMessage when the record changed since the
    // version the delete sends (VERSAO), 409 with inUse while other records use it.
    void remove(Db& db, const Request& req, qint64 key) const;

    // Reads the current row of 'in' into values (defaults, trimming, size limits, links).
    RegisterRow readRow(Db& db, MemTable& in, bool insert) const;
    // The version an edit of the current row read (409 when it sends none).
    qint64 readVersion(const MemTable& in) const;
    // Writes one prepared row (an edit only if still at 'readVersion'), with its audit row;
    // returns the key.
    qint64 store(Db& db, const ChangeAuthor& who, const RegisterRow& row, qint64 key, qint64 readVersion,
                 const std::vector<std::pair<QString, QVariant>>& extra = {}) const;
    bool recordExists(Db& db, qint64 key) const;
};

} // namespace orv::server
