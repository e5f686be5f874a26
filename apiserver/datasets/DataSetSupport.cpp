/*
 * Shared helpers for the data-set handlers: normalising search names, turning database cells into
 * Money, dates and booleans, loading query answers into a MemTable, reading and checking client
 * fields, and writing records with an audit trail. loadRows and loadRowsByName both go through
 * loadRowsInto. It uses SQLite's own API when the handle is SQLite and every parameter is
 * bindable, then libpq when the handle is PostgreSQL and loadRowsPg accepts the statement, and
 * otherwise Qt Sql; each path hands to setCell any cell it cannot read directly. Sums are taken in
 * integer cents with centsSum, run through sumQuery and read back with moneyFromCents, and
 * checkSumRead and addTotal give overflows the same message. insertRecord, updateRecord and
 * deleteRecord each write one AUDITORIA row through recordAudit after their statement succeeds,
 * and the last two compare a version column to refuse stale writes with status 409.
 */
#include "datasets/DataSetSupport.h"

#include <QDate>
#include <QDateTime>
#include <QJsonDocument>
#include <QJsonValue>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlRecord>
#include <charconv>
#include <libpq-fe.h>
#include <sqlite3.h>
#include <algorithm>
#include <cmath>
#include <limits>

namespace orv::server {

// Declared here because the direct SQLite and PostgreSQL readers in the anonymous namespace fall
// back to it before its definition further down.
void setCell(MemTable::Loader& loader, int i, FieldType type, const QVariant& v);

// Builds the search form of a name: trimmed, decomposed with NFKD so accented letters split into a
// base letter plus combining marks, marks dropped, upper-cased and cut to 100 UTF-16 units. For
// example " josé " decomposes to j, o, s, e and a combining acute, loses the mark and becomes
// "JOSE"; compatibility decomposition also folds forms such as ligatures into plain letters.
QString nomeBusca(const QString& text)
{
    const QString decomposed = text.trimmed().normalized(QString::NormalizationForm_KD);
    QString out;
    out.reserve(decomposed.size());
    for (QChar c : decomposed) {
        const auto cat = c.category();
        if (cat == QChar::Mark_NonSpacing || cat == QChar::Mark_SpacingCombining ||
            cat == QChar::Mark_Enclosing)
            continue;
        out.append(c);
    }
    out = out.toUpper();
    out.truncate(100); // the width of the search columns
    return out;
}

// Gives the lower and upper bound of a prefix search over normalised names: every name that starts
// with the prefix sorts between the prefix itself and the prefix followed by U+10FFFF.
PrefixRange prefixRange(const QString& normalisedPrefix)
{
    // U+10FFFF is above every character a name can hold, in UTF-8 byte order (SQLite BINARY,
    // PostgreSQL "C") as in code-point order.
    return {normalisedPrefix, normalisedPrefix + QString::fromUcs4(U"\U0010FFFF")};
}

// Converts a cell read as a QVariant into Money. A double is rounded to cents, so binary error
// such as 0.30000000000000004 reads as 0.30. A whole number is taken as whole units, and anything
// else is parsed as decimal text.
Money moneyFromDb(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return Money::fromDouble(v.toDouble()).rounded(2);
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return Money::fromInt(v.toLongLong());
    default: {
        const QString s = v.toString();
        // Text that Money parses is rounded to two decimals like the double branch.
        if (const auto m = Money::parse(QStringView(s))) return m->rounded(2);
        // A number beyond Money's range (stored before amounts were bounded) is shown at the range's
        // edge rather than failing every listing that contains it; totals over it are refused.
        bool ok = false;
        const double d = s.toDouble(&ok);
        if (ok && std::isfinite(d)) return Money::fromDouble(d).rounded(2);
        // Text that is not a finite number raises Error with the offending text, not RequestError.
        throw Error(QString("Valor monetário inválido no banco de dados: %1").arg(s));
    }
    }
}

// Shared by every total check in this file, so an overflow in Money arithmetic, in the cents
// conversion or in the database's own SUM reaches the client with the same words.
const QString TotalTooLargeMessage = QStringLiteral("O total excede o limite de valores do sistema.");

// Adds through somaVerificada, which answers an empty result when the sum leaves Money's range;
// that case becomes a RequestError instead of a value.
Money addTotal(Money a, Money b)
{
    const auto sum = a.somaVerificada(b);
    if (!sum) throw RequestError(TotalTooLargeMessage);
    return *sum;
}

// Turns the value of a centsSum column into Money. NULL, which SUM gives when no row matched, is
// zero. The driver may give an integer or text with a fraction, so everything from the first dot
// on is dropped: "12345.0" becomes 12345 cents. The cents are then scaled by Scale/100 with an
// overflow check; with a Scale of 10000 each cent is 100 units.
Money moneyFromCents(const QVariant& cents)
{
    if (cents.isNull()) return Money();
    QString s = cents.toString();
    const qsizetype dot = s.indexOf('.');
    if (dot >= 0) s.truncate(dot);
    bool ok = false;
    const qint64 c = s.toLongLong(&ok);
    int64_t units = 0;
    // Text that is no whole number after truncation, such as one beyond qint64, fails toLongLong
    // and is reported as an overflowing total too.
    if (!ok || __builtin_mul_overflow(c, Money::Scale / 100, &units)) throw RequestError(TotalTooLargeMessage);
    return Money::fromUnits(units);
}

// SQL that sums a column as whole cents: each value is multiplied by 100, rounded and cast to a
// 64-bit integer before adding, so 0.1 + 0.2 adds 10 + 20 = 30 cents exactly instead of binary
// doubles. The argument is inserted into the SQL as written, so it must be a column name or
// expression.
QString centsSum(const QString& column)
{
    return QString("SUM(CAST(ROUND(%1 * 100) AS BIGINT))").arg(column);
}

// Runs a sum statement; a DbError whose message contains "integer overflow" becomes the
// total-too-large RequestError, and any other DbError is rethrown unchanged.
QSqlQuery sumQuery(Db& db, const QString& sql, const QVariantList& params)
{
    try {
        return db.exec(sql, params);
    } catch (const DbError& e) {
        if (e.message().contains("integer overflow")) throw RequestError(TotalTooLargeMessage);
        throw;
    }
}

// Called after the rows of a sum have been read. An error raised while stepping rather than
// executing shows only in lastError, so it gets the same overflow test as sumQuery; a query with
// no error returns without effect.
void checkSumRead(const QSqlQuery& q)
{
    if (!q.lastError().isValid()) return;
    if (q.lastError().text().contains("integer overflow")) throw RequestError(TotalTooLargeMessage);
    throw DbError(QString("Erro no banco de dados: %1").arg(q.lastError().text()));
}

// Returns m when armazenavel says it fits, otherwise refuses it naming the field and the limit:
// the positive maximum for a value above zero, its negation for any other.
Money storableMoney(Money m, const QString& field)
{
    if (m.armazenavel()) return m;
    const Money max = Money::maximoArmazenavel();
    throw RequestError(m > Money() ? QString("O campo %1 aceita no máximo %2.").arg(field, max.format())
                                   : QString("O campo %1 aceita no mínimo %2.").arg(field, (-max).format()));
}

namespace {

// Accepts a QDate, a QDateTime (its date part) or text whose first ten characters are an ISO date,
// so a time after the date is ignored; anything else gives an invalid date, which setCell stores
// as NULL.
QDate dateFromDb(const QVariant& v)
{
    if (v.typeId() == QMetaType::QDate) return v.toDate();
    if (v.typeId() == QMetaType::QDateTime) return v.toDateTime().date();
    const QString s = v.toString();
    return QDate::fromString(s.left(10), Qt::ISODate);
}

// A date alone becomes the start of that day. In text every space becomes T, so the "yyyy-MM-dd
// hh:mm:ss" form parses as ISO.
QDateTime dateTimeFromDb(const QVariant& v)
{
    if (v.typeId() == QMetaType::QDateTime) return v.toDateTime();
    if (v.typeId() == QMetaType::QDate) return v.toDate().startOfDay();
    QString s = v.toString();
    s.replace(' ', 'T');
    return QDateTime::fromString(s, Qt::ISODateWithMs);
}

// Text counts as true only for "1", or "t" or "true" in any case; any other text, such as "yes",
// is false. Other types follow QVariant::toBool, so a nonzero number is true.
bool boolFromDb(const QVariant& v)
{
    if (v.typeId() == QMetaType::QString) {
        const QString s = v.toString();
        return s == "1" || s.compare("t", Qt::CaseInsensitive) == 0 ||
               s.compare("true", Qt::CaseInsensitive) == 0;
    }
    return v.toBool();
}

// Counts code points rather than UTF-16 units: a high surrogate followed by a low one counts once,
// so a character outside the BMP adds 1, not 2, and a lone surrogate still counts as one.
qsizetype characterCount(const QString& s)
{
    qsizetype n = 0;
    for (qsizetype i = 0; i < s.size(); ++i) {
        if (s[i].isHighSurrogate() && i + 1 < s.size() && s[i + 1].isLowSurrogate()) ++i;
        ++n;
    }
    return n;
}

// Refuses a value that cannot be read as its field's type; noreturn lets the readers below call it
// where a value would otherwise be returned.
[[noreturn]] void badField(const QString& field)
{
    throw RequestError(QString("Valor inválido no campo %1.").arg(field));
}

// The field, or null when the document lacks it or holds NULL in it; the readers below treat both
// as no value given.
const Field* present(const MemTable& in, const QString& field)
{
    const Field* f = in.findField(field);
    if (!f || f->isNull()) return nullptr;
    return f;
}


// ---- PostgreSQL: the answer read straight from libpq ------------------------------------------
//
// Through Qt Sql a parameterised statement is prepared, executed and deallocated (three round
// trips) and a forward-only answer comes a row at a time, each value turned into a QVariant.
// Reading a browse or a report, the statement goes in one round trip (PQexecParams) on the same
// connection and inside the same transaction, and the whole answer's text goes into the table.

PGconn* pgHandle(Db& db)
{
    // Null on other back ends, or when the driver handle's type name is neither spelling of the
    // libpq connection type; only then is the pointer taken out of the QVariant.
    if (!db.isPostgres()) return nullptr;
    const QVariant h = db.connection().driver()->handle();
    if (!h.isValid() || (qstrcmp(h.typeName(), "PGconn*") != 0 && qstrcmp(h.typeName(), "pg_conn*") != 0))
        return nullptr;
    return *static_cast<PGconn* const*>(h.constData());
}

// The statement with PostgreSQL's numbered parameters: each '?' outside quoted text becomes $n.
QByteArray numberedParameters(const QString& sql, int& count)
{
    // Works on the UTF-8 bytes and tracks quotes: a single or double quote opens a span that ends
    // at the next quote of the same kind, so a doubled quote inside a literal just closes and
    // reopens it. "a = ? AND b = '?' AND c = ?" becomes "a = $1 AND b = '?' AND c = $2" with count
    // 2. count is reset here so the caller can compare it with the parameters.
    const QByteArray in = sql.toUtf8();
    QByteArray out;
    out.reserve(in.size() + 32);
    count = 0;
    char quote = 0;
    for (char c : in) {
        if (quote) {
            if (c == quote) quote = 0;
            out += c;
        } else if (c == '\'' || c == '"') {
            quote = c;
            out += c;
        } else if (c == '?') {
            out += '$' + QByteArray::number(++count);
        } else {
            out += c;
        }
    }
    return out;
}

// libpq receives every parameter as text with its type left to the server: booleans as true or
// false, dates and date-times in ISO form, doubles with 17 significant digits so they read back as
// the same double, the rest through toString.
QByteArray pgText(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::Bool:
        return v.toBool() ? "true" : "false";
    case QMetaType::QDate:
        return v.toDate().toString(Qt::ISODate).toLatin1();
    case QMetaType::QDateTime:
        return v.toDateTime().toString(Qt::ISODateWithMs).toLatin1();
    case QMetaType::Double:
        return QByteArray::number(v.toDouble(), 'g', 17);
    default:
        return v.toString().toUtf8();
    }
}

// Owns one PGresult and clears it when the loop iteration ends, also when loading a row throws; an
// empty holder clears nothing.
struct PgResult
{
    PGresult* r = nullptr;
    ~PgResult() { PQclear(r); }
};

// False when the connection is in the middle of another answer: then the driver reads it.
// The (name, key) of each row read, for loadRowsByName. Names compare as bytes: UTF-8 byte order
// is code-point order, the order of the search-name columns on both back ends (SQLite BINARY,
// PostgreSQL "C").
class NameOrder
{
public:
    // Stores a row's name and key in arrival order. The name's bytes go into one shared buffer,
    // and its first eight bytes are packed most significant first, padded with zero bytes, so
    // comparing two prefixes as numbers orders them as their bytes: "AB" gives 0x4142000000000000.
    // The row index is the number of keys added before it.
    void add(std::string_view name, qint64 key)
    {
        uint64_t prefix = 0;
        for (size_t i = 0; i < 8; ++i)
            prefix = prefix << 8 | (i < name.size() ? uint8_t(name[i]) : 0u);
        keys_.push_back({prefix, chars_.size(), name.size(), key, uint32_t(keys_.size())});
        chars_.append(name);
    }

    // Sorts the keys by name, prefix first and then the full bytes, and then by key, so equal
    // names get a fixed order by record number. Returns the arrival indexes in that order.
    std::vector<uint32_t> order()
    {
        std::sort(keys_.begin(), keys_.end(), [this](const Key& a, const Key& b) {
            if (a.prefix != b.prefix) return a.prefix < b.prefix;
            // Equal prefixes fall back to the full strings, compared again from their first byte.
            const int c = text(a).compare(text(b));
            if (c != 0) return c < 0;
            return a.key < b.key;
        });
        std::vector<uint32_t> rows(keys_.size());
        for (size_t i = 0; i < keys_.size(); ++i)
            rows[i] = keys_[i].row;
        return rows;
    }

private:
    struct Key
    {
        uint64_t prefix; // the first eight bytes, most significant first: most comparisons end here
        // The name's place in chars_, held as positions rather than views because appending to
        // chars_ may move its storage.
        size_t offset, size;
        // The record number, the tie-break between equal names.
        qint64 key;
        // The row's position in arrival order, which order() returns.
        uint32_t row;
    };
    std::string_view text(const Key& k) const { return std::string_view(chars_).substr(k.offset, k.size); }
    std::string chars_;
    std::vector<Key> keys_;
};

// Ends a load, passing the row indexes in name order to finish when the rows were read by name.
void finishLoad(MemTable::Loader& loader, NameOrder* names)
{
    if (names)
        loader.finish(names->order());
    else
        loader.finish();
}

// Cells read as the text the database keeps them in, without a QString and a QVariant each: an
// amount ("1234.5", "-0.01") and a date ("2024-03-31", with or without a time after it). Anything
// else — an amount beyond Money's range, a malformed date — answers false and goes through
// setCell, whose conversions and messages are those of every other read.
bool setMoneyText(MemTable::Loader& loader, int i, std::string_view text)
{
    const auto m = Money::parse(text);
    if (!m) return false;
    // Rounded to cents like every other money read, so text read here and text through setCell
    // give the same amount.
    loader.setMoney(i, m->rounded(2));
    return true;
}

bool setDateText(MemTable::Loader& loader, int i, std::string_view v)
{
    // Checks the shape first: four digits, dash, two digits, dash, two digits, then the end or a
    // space or T before a time that is ignored. A well-shaped but impossible date such as month 13
    // makes an invalid QDate and answers false, leaving it to setCell.
    if (v.size() < 10 || v[4] != '-' || v[7] != '-' || (v.size() > 10 && v[10] != ' ' && v[10] != 'T'))
        return false;
    for (int k : {0, 1, 2, 3, 5, 6, 8, 9})
        if (v[size_t(k)] < '0' || v[size_t(k)] > '9') return false;
    auto digit = [&](int k) { return v[size_t(k)] - '0'; };
    const QDate d(digit(0) * 1000 + digit(1) * 100 + digit(2) * 10 + digit(3), digit(5) * 10 + digit(6),
                  digit(8) * 10 + digit(9));
    if (!d.isValid()) return false;
    loader.setDate(i, d);
    return true;
}

// Runs the statement through libpq and loads the answer. It answers false, before sending
// anything, when the connection is busy or running a command, or when the count of '?' marks
// differs from the parameters; the caller then uses the Qt driver. Once sent, it either loads
// every row and finishes the table or throws DbError with the first error PostgreSQL reported.
bool loadRowsPg(PGconn* c, const QString& sql, const QVariantList& params, const std::vector<FieldDef>& fields,
                MemTable& out, NameOrder* names)
{
    // PQTRANS_ACTIVE means a command is in progress; a transaction that is only open is accepted,
    // so the load runs inside the caller's transaction.
    if (PQisBusy(c) || PQtransactionStatus(c) == PQTRANS_ACTIVE) return false;
    int count = 0;
    const QByteArray text = numberedParameters(sql, count);
    // A mismatch, such as a '?' inside a comment, is left to the driver rather than sent with
    // wrongly numbered parameters.
    if (count != params.size()) return false;
    std::vector<QByteArray> values(size_t(params.size()));
    std::vector<const char*> pointers(size_t(params.size()), nullptr);
    for (qsizetype i = 0; i < params.size(); ++i) {
        // A null parameter keeps a null pointer, which libpq sends as SQL NULL.
        if (params[i].isNull()) continue;
        // The text stays alive in values until the call, since pointers only borrow it.
        values[size_t(i)] = pgText(params[i]);
        pointers[size_t(i)] = values[size_t(i)].constData();
    }
    // The rows are read as the server sends them (one at a time), so this thread fills the table
    // while PostgreSQL is still producing and sending the rest: on two cores the two overlap.
    if (!PQsendQueryParams(c, text.constData(), int(params.size()), nullptr, pointers.data(), nullptr, nullptr, 0))
        throw DbError(QString("Erro no banco de dados: %1").arg(QString::fromUtf8(PQerrorMessage(c)).trimmed()));
    PQsetSingleRowMode(c); // when refused, the whole answer comes at once: read the same way
    // Whatever happens below, the connection is left with no answer pending for its next query.
    struct Drain
    {
        PGconn* c;
        ~Drain()
        {
            // PQgetResult answers null once the command is complete; on the normal path the loop
            // below has read everything already, and this finds nothing.
            while (PGresult* x = PQgetResult(c))
                PQclear(x);
        }
    } drain{c};
    MemTable::Loader loader(out);
    for (const FieldDef& f : fields)
        loader.addField(f);
    // The number of columns to load, set from the first result: the smaller of the field list and
    // the answer's columns, so extra columns are not read. Until then it is -1.
    int n = -1;
    auto loadRow = [&](PGresult* r, int row) {
        loader.beginRow();
        for (int i = 0; i < n; ++i) {
            if (PQgetisnull(r, row, i)) {
                loader.setNull(i);
                continue;
            }
            const char* v = PQgetvalue(r, row, i);
            const int len = PQgetlength(r, row, i);
            const FieldType type = fields[size_t(i)].type;
            switch (type) {
            case FieldType::Integer:
            case FieldType::LargeInt: {
                qint64 x = 0;
                if (len > 0 && (v[0] == 't' || v[0] == 'f')) { // a boolean column read as a number
                    loader.setInt(i, v[0] == 't' ? 1 : 0);
                    break;
                }
                // from_chars must consume the whole text; anything else, such as a numeric
                // column's "12.0", goes through setCell's conversion.
                const auto [end, ec] = std::from_chars(v, v + len, x);
                if (ec == std::errc() && end == v + len)
                    loader.setInt(i, x);
                else
                    setCell(loader, i, type, QVariant(QString::fromUtf8(v, len)));
                break;
            }
            case FieldType::String:
            case FieldType::Memo:
                // The UTF-8 bytes go straight to the loader without building a QString.
                loader.setStringUtf8(i, std::string_view(v, size_t(len)));
                break;
            case FieldType::Boolean:
                // PostgreSQL's boolean text is "t" or "f"; "1" covers a number column read as a
                // boolean, and any other text is false.
                loader.setInt(i, (len > 0 && (v[0] == 't' || v[0] == '1')) ? 1 : 0);
                break;
            case FieldType::Date:
                if (!setDateText(loader, i, std::string_view(v, size_t(len))))
                    setCell(loader, i, type, QVariant(QString::fromUtf8(v, len)));
                break;
            case FieldType::Money:
                if (!setMoneyText(loader, i, std::string_view(v, size_t(len))))
                    setCell(loader, i, type, QVariant(QString::fromUtf8(v, len)));
                break;
            default:
                setCell(loader, i, type, QVariant(QString::fromUtf8(v, len)));
                break;
            }
        }
        // A by-name query carries two columns after the loaded fields: column n is the search name
        // and n + 1 the key. A key that does not parse leaves 0.
        if (names) {
            qint64 key = 0;
            const char* k = PQgetvalue(r, row, n + 1);
            std::from_chars(k, k + PQgetlength(r, row, n + 1), key);
            names->add(std::string_view(PQgetvalue(r, row, n), size_t(PQgetlength(r, row, n))), key);
        }
        loader.endRow();
    };
    // Only the first error message is kept. After it, later results are still read so the
    // connection ends idle, but their rows are skipped.
    QString failure;
    for (;;) {
        PgResult res;
        res.r = PQgetResult(c);
        if (!res.r) break;
        const ExecStatusType status = PQresultStatus(res.r);
        if (status != PGRES_SINGLE_TUPLE && status != PGRES_TUPLES_OK) {
            if (failure.isEmpty()) failure = QString::fromUtf8(PQresultErrorMessage(res.r)).trimmed();
            continue;
        }
        if (!failure.isEmpty()) continue;
        if (n < 0) {
            n = std::min(int(fields.size()), PQnfields(res.r));
            // A by-name load needs the answer to have at least two columns beyond the fields; this
            // is checked once, on the first result.
            if (names && PQnfields(res.r) < n + 2)
                failure = QStringLiteral("colunas de ordem ausentes.");
        }
        if (!failure.isEmpty()) continue;
        // In single-row mode each result holds one row and a final empty result ends the set; when
        // that mode was refused, one result holds every row.
        for (int row = 0, rows = PQntuples(res.r); row < rows; ++row)
            loadRow(res.r, row);
    }
    if (!failure.isEmpty()) throw DbError(QString("Erro no banco de dados: %1").arg(failure));
    finishLoad(loader, names);
    return true;
}

} // namespace

void setCell(MemTable::Loader& loader, int i, FieldType type, const QVariant& v);

namespace {

// SQLite: the rows are read with the library's own calls on the connection's handle, text as the
// UTF-8 it is stored in, straight into the table. The Qt driver would build a UTF-16 string and a
// QVariant for every cell first: most of the time of a listing of 100,000 records. Values that
// are neither text nor whole numbers take the same QVariant forms the driver gives them
// (INTEGER as a 64-bit number, REAL as its exact text, TEXT as a string, BLOB as bytes), so the
// conversions below stay the ones of every other read.
sqlite3* sqliteHandle(Db& db)
{
    // Null on PostgreSQL or when the handle is not a sqlite3 pointer; otherwise the raw handle of
    // the same connection the Db uses.
    if (db.isPostgres()) return nullptr;
    const QVariant h = db.connection().driver()->handle();
    if (!h.isValid() || qstrcmp(h.typeName(), "sqlite3*") != 0) return nullptr;
    return *static_cast<sqlite3* const*>(h.constData());
}

// Parameters of the kinds the servers' queries bind; anything else goes through the driver.
bool bindable(const QVariantList& params)
{
    // Null values of any type pass, since they bind as SQL NULL; a non-null QDate, for instance,
    // fails, and the query then runs through the Qt driver.
    for (const QVariant& v : params) {
        if (v.isNull()) continue;
        switch (v.typeId()) {
        case QMetaType::Bool:
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::Double:
        case QMetaType::QString:
        case QMetaType::QByteArray:
            break;
        default:
            return false;
        }
    }
    return true;
}

// Finalizes the prepared statement on every way out, throws included; finalizing a null statement
// does nothing.
struct Statement
{
    sqlite3_stmt* s = nullptr;
    ~Statement() { sqlite3_finalize(s); }
};

// sqlite3_errmsg gives the latest error on the connection, so this is called right after the call
// that failed.
[[noreturn]] void sqliteFailed(sqlite3* h)
{
    throw DbError(QString("Erro no banco de dados: %1").arg(QString::fromUtf8(sqlite3_errmsg(h))));
}

QVariant sqliteValue(sqlite3_stmt* s, int i)
{
    switch (sqlite3_column_type(s, i)) {
    case SQLITE_INTEGER:
        return QVariant(qint64(sqlite3_column_int64(s, i)));
    case SQLITE_BLOB:
        return QByteArray(static_cast<const char*>(sqlite3_column_blob(s, i)), sqlite3_column_bytes(s, i));
    case SQLITE_NULL:
        return QVariant();
    default: // TEXT, and REAL as its exact text (high precision)
        return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, i)),
                                 sqlite3_column_bytes(s, i));
    }
}

// Prepares, binds and steps the statement with SQLite's C API, filling the table as rows arrive.
// Any failure throws DbError with SQLite's message, and Statement finalizes the statement either
// way. Unlike loadRowsPg it never declines, since the caller has already checked the parameters
// with bindable.
void loadRowsSqlite(sqlite3* h, const QString& sql, const QVariantList& params,
                    const std::vector<FieldDef>& fields, MemTable& out, NameOrder* names)
{
    Statement st;
    const QByteArray text = sql.toUtf8();
    if (sqlite3_prepare_v2(h, text.constData(), int(text.size()), &st.s, nullptr) != SQLITE_OK) sqliteFailed(h);
    // SQLite numbers parameters from 1. Bool and all the integer kinds fall to the last branch and
    // bind as int64, so true binds 1.
    for (int i = 0; i < params.size(); ++i) {
        const QVariant& v = params[i];
        int rc;
        if (v.isNull())
            rc = sqlite3_bind_null(st.s, i + 1);
        else if (v.typeId() == QMetaType::Double)
            rc = sqlite3_bind_double(st.s, i + 1, v.toDouble());
        else if (v.typeId() == QMetaType::QString) {
            const QByteArray u = v.toString().toUtf8();
            // SQLITE_TRANSIENT makes SQLite copy the bytes, which is needed because u is destroyed
            // at the end of this block, before the statement steps.
            rc = sqlite3_bind_text64(st.s, i + 1, u.constData(), sqlite3_uint64(u.size()), SQLITE_TRANSIENT,
                                     SQLITE_UTF8);
        } else if (v.typeId() == QMetaType::QByteArray) {
            const QByteArray b = v.toByteArray();
            rc = sqlite3_bind_blob64(st.s, i + 1, b.constData(), sqlite3_uint64(b.size()), SQLITE_TRANSIENT);
        } else
            rc = sqlite3_bind_int64(st.s, i + 1, v.toLongLong());
        if (rc != SQLITE_OK) sqliteFailed(h);
    }
    MemTable::Loader loader(out);
    for (const FieldDef& f : fields)
        loader.addField(f);
    const int n = int(fields.size());
    // The column count is known once the statement is prepared, so a by-name query without its two
    // trailing columns fails before any row is read.
    if (names && sqlite3_column_count(st.s) < n + 2)
        throw DbError("Erro no banco de dados: colunas de ordem ausentes.");
    for (;;) {
        const int rc = sqlite3_step(st.s);
        if (rc == SQLITE_DONE) break;
        if (rc != SQLITE_ROW) sqliteFailed(h);
        loader.beginRow();
        for (int i = 0; i < n; ++i) {
            // SQLite keeps a storage class per cell, not per column: the same column can hold an
            // integer in one row and text in another, so each case below checks it.
            const int type = sqlite3_column_type(st.s, i);
            if (type == SQLITE_NULL) {
                loader.setNull(i);
                continue;
            }
            switch (fields[size_t(i)].type) {
            case FieldType::Integer:
            case FieldType::LargeInt:
                // sqlite3_column_int64 converts a text or real cell itself.
                loader.setInt(i, sqlite3_column_int64(st.s, i));
                break;
            case FieldType::String:
            case FieldType::Memo: {
                const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(st.s, i));
                loader.setStringUtf8(i, std::string_view(t, size_t(sqlite3_column_bytes(st.s, i))));
                break;
            }
            case FieldType::Money:
                // Amounts are kept as REAL: their text at 15 significant digits (what the driver
                // gives, and exact for every amount of up to 15 digits) read as a decimal.
                if (type == SQLITE_FLOAT) {
                    // A REAL 0.1 prints as "0.1" at 15 digits, while 17 digits would show its
                    // binary error as 0.10000000000000001.
                    char buf[40];
                    const auto r = std::to_chars(buf, buf + sizeof buf, sqlite3_column_double(st.s, i),
                                                 std::chars_format::general, 15);
                    if (r.ec == std::errc() && setMoneyText(loader, i, std::string_view(buf, size_t(r.ptr - buf))))
                        break;
                } else if (type == SQLITE_INTEGER) {
                    // An amount stored as a whole number is taken as whole units.
                    loader.setMoney(i, Money::fromInt(sqlite3_column_int64(st.s, i)));
                    break;
                }
                // Reached by a REAL whose text Money did not accept, such as one beyond its range,
                // and by text or blob cells.
                setCell(loader, i, FieldType::Money, sqliteValue(st.s, i));
                break;
            case FieldType::Date:
                if (type == SQLITE_TEXT) {
                    const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(st.s, i));
                    if (setDateText(loader, i, std::string_view(t, size_t(sqlite3_column_bytes(st.s, i))))) break;
                }
                setCell(loader, i, FieldType::Date, sqliteValue(st.s, i));
                break;
            default:
                setCell(loader, i, fields[size_t(i)].type, sqliteValue(st.s, i));
                break;
            }
        }
        if (names) {
            // A NULL name gives a null pointer from sqlite3_column_text; it is taken as an empty
            // name.
            const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(st.s, n));
            names->add(std::string_view(t ? t : "", size_t(sqlite3_column_bytes(st.s, n))),
                       sqlite3_column_int64(st.s, n + 1));
        }
        loader.endRow();
    }
    finishLoad(loader, names);
}

} // namespace

// The conversion from a QVariant to a table cell: the Qt path uses it for every cell, the direct
// paths for what they cannot read themselves. NULL stays NULL for every type. A date or date-time
// that does not parse is stored as NULL rather than refused, while money that cannot be read
// throws from moneyFromDb.
void setCell(MemTable::Loader& loader, int i, FieldType type, const QVariant& v)
{
    if (v.isNull()) {
        loader.setNull(i);
        return;
    }
    switch (type) {
    case FieldType::Integer:
    case FieldType::LargeInt:
        loader.setInt(i, v.toLongLong());
        break;
    case FieldType::Boolean:
        loader.setInt(i, boolFromDb(v) ? 1 : 0);
        break;
    case FieldType::Money:
        loader.setMoney(i, moneyFromDb(v));
        break;
    case FieldType::Float:
        loader.setFloat(i, v.toDouble());
        break;
    case FieldType::Date: {
        const QDate d = dateFromDb(v);
        if (d.isValid())
            loader.setDate(i, d);
        else
            loader.setNull(i);
        break;
    }
    case FieldType::DateTime: {
        const QDateTime d = dateTimeFromDb(v);
        if (d.isValid())
            loader.setDateTime(i, d);
        else
            loader.setNull(i);
        break;
    }
    case FieldType::Blob:
        loader.setBytes(i, v.toByteArray());
        break;
    case FieldType::String:
    case FieldType::Memo:
        loader.setString(i, v.toString());
        break;
    }
}

namespace {

// Chooses the reader: SQLite's API when the handle is SQLite and every parameter is bindable,
// libpq when it is PostgreSQL and loadRowsPg accepts the statement, else Qt Sql through db.exec.
// On the Qt path a by-name load reads the two columns after the fields as the name, converted to
// UTF-8 for byte order, and the key.
void loadRowsInto(Db& db, const QString& sql, const QVariantList& params, const std::vector<FieldDef>& fields,
                  MemTable& out, NameOrder* names)
{
    if (sqlite3* h = sqliteHandle(db); h && bindable(params)) {
        loadRowsSqlite(h, sql, params, fields, out, names);
        return;
    }
    if (PGconn* c = pgHandle(db); c && loadRowsPg(c, sql, params, fields, out, names)) return;
    QSqlQuery q = db.exec(sql, params);
    MemTable::Loader loader(out);
    for (const FieldDef& f : fields)
        loader.addField(f);
    const int n = int(fields.size());
    while (q.next()) {
        loader.beginRow();
        for (int i = 0; i < n; ++i)
            setCell(loader, i, fields[size_t(i)].type, q.value(i));
        if (names) names->add(q.value(n).toString().toUtf8().toStdString(), q.value(n + 1).toLongLong());
        loader.endRow();
    }
    finishLoad(loader, names);
}

} // namespace

// Loads the answer in the order the database sent it.
void loadRows(Db& db, const QString& sql, const QVariantList& params, const std::vector<FieldDef>& fields,
              MemTable& out)
{
    loadRowsInto(db, sql, params, fields, out, nullptr);
}

// Loads the answer and gives the loader the row order by the bytes of the name in the column after
// the fields, then by the key in the next; the statement must select those two columns after the
// table's fields.
void loadRowsByName(Db& db, const QString& sql, const QVariantList& params, const std::vector<FieldDef>& fields,
                    MemTable& out)
{
    NameOrder names;
    loadRowsInto(db, sql, params, fields, out, &names);
}

// Reads an optional integer from a client document as an int QVariant, or an invalid QVariant when
// the field is absent, NULL or blank text. Text must be a whole number. Money and float values
// must have no fraction, so 3.0 gives 3 and 3.5 is refused. A conversion Error from the field
// becomes badField, and the result must fit in int, so 3000000000 is refused.
QVariant readInteger(const MemTable& in, const QString& field)
{
    const Field* f = present(in, field);
    if (!f) return {};
    qint64 v = 0;
    try {
        if (f->dataType() == FieldType::String || f->dataType() == FieldType::Memo) {
            const QString s = f->asString().trimmed();
            if (s.isEmpty()) return {};
            bool ok = false;
            v = s.toLongLong(&ok);
            if (!ok) badField(field);
        } else if (f->dataType() == FieldType::Money || f->dataType() == FieldType::Float) {
            const double d = f->asFloat();
            if (d != double(qint64(d))) badField(field);
            v = qint64(d);
        } else {
            v = f->asLargeInt();
        }
    } catch (const RequestError&) {
        // A RequestError, from badField or the field itself, passes on as it is, ahead of the
        // general Error handler.
        throw;
    } catch (const Error&) {
        badField(field);
    }
    if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max()) badField(field);
    return QVariant(int(v));
}

// Text accepts true, 1 or T and false, 0 or F in any case, and blank counts as false; other text
// is refused. Other field types use the field's own asBoolean.
QVariant readBoolean(const MemTable& in, const QString& field)
{
    const Field* f = present(in, field);
    if (!f) return {};
    try {
        if (f->dataType() == FieldType::String || f->dataType() == FieldType::Memo) {
            const QString s = f->asString().trimmed();
            if (s.compare("true", Qt::CaseInsensitive) == 0 || s == "1" ||
                s.compare("T", Qt::CaseInsensitive) == 0)
                return QVariant(true);
            if (s.compare("false", Qt::CaseInsensitive) == 0 || s == "0" ||
                s.compare("F", Qt::CaseInsensitive) == 0 || s.isEmpty())
                return QVariant(false);
            badField(field);
        }
        return QVariant(f->asBoolean());
    } catch (const RequestError&) {
        throw;
    } catch (const Error&) {
        badField(field);
    }
}

// Returns the date as ISO text for binding, or an invalid QVariant when the field is absent, NULL
// or blank. Text is tried first as dd/MM/yyyy, then as ISO. Years outside 1 to 9999 are refused.
QVariant readDate(const MemTable& in, const QString& field)
{
    const Field* f = present(in, field);
    if (!f) return {};
    QDate d;
    try {
        if (f->dataType() == FieldType::String || f->dataType() == FieldType::Memo) {
            const QString s = f->asString().trimmed();
            if (s.isEmpty()) return {};
            d = QDate::fromString(s, "dd/MM/yyyy");
            if (!d.isValid()) d = QDate::fromString(s, Qt::ISODate);
            if (!d.isValid()) badField(field);
        } else {
            d = f->asDate();
        }
    } catch (const RequestError&) {
        throw;
    } catch (const Error&) {
        badField(field);
    }
    // A non-text field holding an empty date gives an invalid QDate, which counts as no value
    // rather than an error.
    if (!d.isValid()) return {};
    if (d.year() < 1 || d.year() > 9999) badField(field);
    return QVariant(d.toString(Qt::ISODate));
}

// Returns the amount as Money's text for binding. Text that Money cannot parse is refused, except
// a finite number too large for Money, which gets storableMoney's limit message instead. More than
// two decimals are refused rather than rounded, and the result must fit the columns.
QVariant readMoney(const MemTable& in, const QString& field)
{
    const Field* f = present(in, field);
    if (!f) return {};
    try {
        Money m;
        bool beyondCents = false;
        if (f->dataType() == FieldType::String || f->dataType() == FieldType::Memo) {
            const QString t = f->asString().trimmed();
            const auto parsed = Money::parse(QStringView(t));
            if (!parsed) {
                // A well-formed number too large even for Money gets the bound's text, not "invalid".
                bool ok = false;
                const double d = t.toDouble(&ok);
                if (ok && std::isfinite(d)) storableMoney(Money::fromDouble(d), field);
                badField(field);
            }
            m = *parsed;
            // Digits past the fourth decimal never reach the amount: count them in the text.
            if (const qsizetype dot = t.indexOf('.'); dot >= 0) {
                QString decimals = t.mid(dot + 1);
                while (decimals.endsWith('0'))
                    decimals.chop(1);
                beyondCents = decimals.size() > 2;
            }
        } else {
            m = f->asMoney();
        }
        // Cents, as the client's fields take them: 10,005 is refused, not rounded to 10,01.
        if (beyondCents || m.rounded(2) != m)
            throw RequestError(QString("O campo %1 aceita no máximo duas casas decimais.").arg(field));
        m = storableMoney(m, field);
        return QVariant(m.toString());
    } catch (const RequestError&) {
        throw;
    } catch (const Error&) {
        badField(field);
    }
}

// Returns the text untrimmed, refusing a NUL character and, when size is positive, text longer
// than size characters. The UTF-16 length is checked first and characterCount runs only when it is
// over the limit, since surrogate pairs can only make the count smaller.
QVariant readString(const MemTable& in, const QString& field, int size)
{
    const Field* f = present(in, field);
    if (!f) return {};
    QString s;
    try {
        s = f->asString();
    } catch (const Error&) {
        badField(field);
    }
    if (s.contains(QChar(0)))
        throw RequestError(QString("O campo %1 contém um caractere nulo, que não é aceito.").arg(field));
    // Characters as the column counts them: a character outside the BMP is one, not two.
    if (size > 0 && s.size() > size && characterCount(s) > size)
        throw RequestError(tooLongMessage(field, size));
    return QVariant(s);
}

QString tooLongMessage(const QString& field, int size)
{
    return QString("O campo %1 aceita no máximo %2 caracteres.").arg(field).arg(size);
}

// The key field must be in the document, but an empty or NULL value reads as 0; a negative key is
// refused.
qint64 readKey(const MemTable& in, const QString& keyField)
{
    if (!in.findField(keyField))
        throw RequestError(QString("O documento não contém o campo %1.").arg(keyField));
    const QVariant v = readInteger(in, keyField);
    if (!v.isValid()) return 0;
    const qint64 key = v.toLongLong();
    if (key < 0) throw RequestError(QString("Número de registro inválido no campo %1.").arg(keyField));
    return key;
}

QVariant boolValue(bool b)
{
    return QVariant(b);
}

// True when the statement returns at least one row; only the first row is fetched.
bool exists(Db& db, const QString& sql, const QVariantList& params)
{
    QSqlQuery q = db.exec(sql, params);
    return q.next();
}

const QString StaleRecordMessage =
    QStringLiteral("O registro foi alterado por outro usuário. Consulte-o novamente antes de gravar.");

// The version is required: missing, NULL, blank or negative all give status 409, the status of a
// stale write.
qint64 readRowVersion(const MemTable& in, const QString& versionField)
{
    const QVariant v = in.findField(versionField) ? readInteger(in, versionField) : QVariant();
    if (!v.isValid() || v.toLongLong() < 0)
        throw RequestError(QString("A alteração não informou a versão do registro (%1). Consulte-o novamente "
                                   "antes de gravar.")
                               .arg(versionField),
                           409);
    return v.toLongLong();
}

namespace {

// Turns a bound value into JSON for the audit row. An invalid value, a null one or a null QString
// becomes JSON null. Booleans and integers stay typed, and every other type, doubles included,
// becomes its toString text.
QJsonValue jsonOf(const QVariant& v)
{
    if (!v.isValid() || v.isNull()) return QJsonValue::Null;
    // A null text is stored as NULL: the audit row says so too.
    if (v.typeId() == QMetaType::QString && v.toString().isNull()) return QJsonValue::Null;
    switch (v.typeId()) {
    case QMetaType::Bool:
        return v.toBool();
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return v.toLongLong();
    default:
        return v.toString(); // money and dates stay exact text
    }
}

// Password hashes stay out of the audit trail.
bool secret(const QString& column)
{
    // Matched as a substring in any case, so "NovaSenha" and "SENHA_HASH" both count.
    return column.contains(QLatin1String("Senha"), Qt::CaseInsensitive);
}

// A masked column shows "***" whatever its value, NULL included.
QJsonValue auditValue(const QString& column, const QVariant& v)
{
    return secret(column) ? QJsonValue(QStringLiteral("***")) : jsonOf(v);
}

// Pairs columns with values up to the shorter of the two lists.
QJsonObject valuesOf(const QStringList& columns, const QVariantList& values)
{
    QJsonObject o;
    for (int i = 0; i < columns.size() && i < values.size(); ++i)
        o.insert(columns[i], auditValue(columns[i], values[i]));
    return o;
}

// The current values of some columns of a record (empty object when it does not exist).
QJsonObject currentValues(Db& db, const QString& table, const QString& keyColumn, qint64 key,
                          const QStringList& columns, bool* found = nullptr)
{
    // Reads the listed columns of the record by key. An empty list selects only the key column, so
    // found can still tell whether the record exists. A date becomes ISO text and an invalid one
    // null, the form readDate writes, so keepChanged sees an unchanged date as equal.
    if (found) *found = false;
    const QString list = columns.isEmpty() ? keyColumn : columns.join(", ");
    QSqlQuery q = db.exec(QString("SELECT %1 FROM %2 WHERE %3 = ?").arg(list, table, keyColumn), {key});
    QJsonObject o;
    if (!q.next()) return o;
    if (found) *found = true;
    for (int i = 0; i < columns.size(); ++i) {
        QVariant v = q.value(i);
        if (v.typeId() == QMetaType::QDate)
            v = v.toDate().isValid() ? QVariant(v.toDate().toString(Qt::ISODate)) : QVariant();
        o.insert(columns[i], auditValue(columns[i], v));
    }
    return o;
}

QString utcNow()
{
    // UTC in ISO form with milliseconds, the timestamp of every audit row.
    return QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs);
}

} // namespace

// The masked JSON of columns and values, for handlers that build their own audit rows.
QJsonObject auditValues(const QStringList& columns, const QVariantList& values)
{
    return valuesOf(columns, values);
}

// Reduces before and after, in place, to the columns whose value differs. Only the keys of after
// are looked at, so a column read but not written never appears. Two differences of form are not
// changes: a boolean written over a stored 0 or 1, and text written over a number within 1e-9 of
// it, so writing "10.50" over a stored 10.5 records nothing.
void keepChanged(QJsonObject& before, QJsonObject& after)
{
    QJsonObject was, now;
    for (auto it = after.begin(); it != after.end(); ++it) {
        QJsonValue old = before.value(it.key());
        if (it.value().isBool() && old.isDouble()) old = old.toInt() != 0; // SQLite keeps 0/1
        if (old == it.value()) continue;
        // SQLite gives a NUMERIC column back as a number; the value written is exact text.
        if (old.isDouble() && it.value().isString()) {
            bool ok = false;
            const double now = it.value().toString().toDouble(&ok);
            if (ok && std::abs(now - old.toDouble()) < 1e-9) continue;
        }
        // The old value recorded is the one read, not the boolean made for the comparison.
        was.insert(it.key(), before.value(it.key()));
        now.insert(it.key(), it.value());
    }
    before = was;
    after = now;
}

namespace {

QVariant auditText(const QJsonObject& o)
{
    // An empty object is stored as an empty string rather than "{}", as in the before of an
    // insert.
    return o.isEmpty() ? QVariant(QString())
                       : QVariant(QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact)));
}

} // namespace

void recordAudits(Db& db, const ChangeAuthor& who, const std::vector<AuditRow>& rows)
{
    // Rows go in multi-row INSERTs of at most 400, so 1000 rows take statements of 400, 400 and
    // 200; all of them share one timestamp and the routine name cut to 100 characters.
    constexpr size_t Chunk = 400; // 8 values a row: far below either back end's limit of parameters
    const QString when = utcNow();
    const QString rotina = who.rotina.left(100);
    for (size_t from = 0; from < rows.size(); from += Chunk) {
        const size_t n = std::min(Chunk, rows.size() - from);
        QStringList tuples;
        QVariantList params;
        for (size_t i = from; i < from + n; ++i) {
            const AuditRow& r = rows[i];
            tuples << "(?, ?, ?, ?, ?, ?, ?, ?)";
            // The operation letter is bound as a one-character string.
            params << when << who.numUsuario << rotina << r.table << r.key << QString(QChar(r.op))
                   << auditText(r.before) << auditText(r.after);
        }
        db.exec("INSERT INTO AUDITORIA (data_hora, num_usuario, rotina, tabela, chave, operacao, antes, depois)"
                " VALUES " +
                    tuples.join(", "),
                params)
            .finish();
    }
}

// Writes a single audit row with its own timestamp.
void recordAudit(Db& db, const ChangeAuthor& who, const QString& table, qint64 key, char op,
                 const QJsonObject& before, const QJsonObject& after)
{
    const auto text = auditText;
    db.exec("INSERT INTO AUDITORIA (data_hora, num_usuario, rotina, tabela, chave, operacao, antes, depois)"
            " VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
            {utcNow(), who.numUsuario, who.rotina.left(100), table, key, QString(QChar(op)), text(before),
             text(after)})
        .finish();
}

// Inserts one record with one placeholder per column, takes the generated key from
// insertReturningKey, and audits the insert with the written values as after and nothing as
// before.
qint64 insertRecord(Db& db, const ChangeAuthor& who, const RecordChange& c)
{
    QStringList marks;
    for (int i = 0; i < c.columns.size(); ++i)
        marks << "?";
    const qint64 key = db.insertReturningKey(
        QString("INSERT INTO %1 (%2) VALUES (%3)").arg(c.table, c.columns.join(", "), marks.join(", ")),
        c.values, c.keyColumn);
    recordAudit(db, who, c.table, key, 'I', {}, valuesOf(c.columns, c.values));
    return key;
}

// Updates the listed columns of one record and audits what changed. The record is read first, to
// answer notFound with 404 when it is gone and to have the before values. With a version column
// the statement also raises the version by one and requires it to equal readVersion. If someone
// saved in between, the version no longer matches: read at 4, now 5, no row changes, and the
// update is refused with 409.
void updateRecord(Db& db, const ChangeAuthor& who, const RecordChange& c, qint64 key, qint64 readVersion,
                  const QString& notFound)
{
    bool found = false;
    const QJsonObject before = currentValues(db, c.table, c.keyColumn, key, c.columns, &found);
    if (!found) throw RequestError(notFound, 404);
    QStringList sets;
    for (const QString& col : c.columns)
        sets << col + " = ?";
    QVariantList params = c.values;
    QString where = c.keyColumn + " = ?";
    params << key;
    if (!c.versionColumn.isEmpty()) {
        sets << QString("%1 = %1 + 1").arg(c.versionColumn);
        where += " AND " + c.versionColumn + " = ?";
        params << readVersion;
    }
    // With no columns and no version column there is nothing to set; the call ends without writing
    // or auditing.
    if (sets.isEmpty()) return;
    QSqlQuery q = db.exec(QString("UPDATE %1 SET %2 WHERE %3").arg(c.table, sets.join(", "), where), params);
    const int n = q.numRowsAffected();
    q.finish();
    // A count other than one is reported as stale, with or without a version column.
    if (n != 1) throw RequestError(StaleRecordMessage, 409);
    // Only what changed goes into the audit row. A password is written only when a new one is
    // given: masked on both sides it would look unchanged.
    QJsonObject was = before, now = valuesOf(c.columns, c.values);
    keepChanged(was, now);
    // keepChanged dropped written password columns because "***" equals "***"; they are put back
    // masked on both sides, so setting a password still shows in the audit row.
    for (const QString& col : c.columns) {
        if (!secret(col)) continue;
        was.insert(col, auditValue(col, {}));
        now.insert(col, auditValue(col, {}));
    }
    recordAudit(db, who, c.table, key, 'A', was, now);
}

qint64 readDeleteVersion(const Request& req, const QString& versionField)
{
    // -1 when the table has no version column, whose delete compares no version; otherwise the
    // version the client sent, or 409 when it sent none.
    if (versionField.isEmpty()) return -1;
    if (!req.versao) throw RequestError(missingDeleteVersionMessage(versionField), 409);
    return *req.versao;
}

QString missingDeleteVersionMessage(const QString& versionField)
{
    return QString(
               "A exclusão não informou a versão do registro (%1). Consulte-o novamente antes de excluir.")
        .arg(versionField);
}

// Deletes one record and audits its former values, answering false when no record has that key.
// The before values come from the listed columns, or from every column of the row when the list is
// empty. With a version column, a record still there after a delete that removed nothing was
// changed since it was read and is refused with 409; one that is gone answers false.
bool deleteRecord(Db& db, const ChangeAuthor& who, const QString& table, const QString& keyColumn, qint64 key,
                  const QStringList& columns, const QString& versionColumn, qint64 readVersion)
{
    QJsonObject before;
    if (!columns.isEmpty()) {
        bool found = false;
        before = currentValues(db, table, keyColumn, key, columns, &found);
        if (!found) return false;
    } else {
        // Every column, read by name from the record itself.
        QSqlQuery q = db.exec(QString("SELECT * FROM %1 WHERE %2 = ?").arg(table, keyColumn), {key});
        if (!q.next()) return false;
        const QSqlRecord rec = q.record();
        for (int i = 0; i < rec.count(); ++i) {
            QVariant v = q.value(i);
            // Dates become ISO text or null, as in currentValues.
            if (v.typeId() == QMetaType::QDate)
                v = v.toDate().isValid() ? QVariant(v.toDate().toString(Qt::ISODate)) : QVariant();
            before.insert(rec.fieldName(i), auditValue(rec.fieldName(i), v));
        }
        // The read is finished before the DELETE runs on the same connection.
        q.finish();
    }
    QString sql = QString("DELETE FROM %1 WHERE %2 = ?").arg(table, keyColumn);
    QVariantList params{key};
    if (!versionColumn.isEmpty()) {
        sql += QString(" AND %1 = ?").arg(versionColumn);
        params << readVersion;
    }
    QSqlQuery d = db.exec(sql, params);
    const int n = d.numRowsAffected();
    d.finish();
    if (n != 1) {
        if (versionColumn.isEmpty()) return false;
        // Still there: changed since it was read (a concurrent delete waits, then finds it gone).
        if (exists(db, QString("SELECT 1 FROM %1 WHERE %2 = ?").arg(table, keyColumn), {key}))
            throw RequestError(StaleRecordMessage, 409);
        return false;
    }
    // Audited only after exactly one row was deleted, with nothing as after.
    recordAudit(db, who, table, key, 'E', before, {});
    return true;
}

} // namespace orv::server
