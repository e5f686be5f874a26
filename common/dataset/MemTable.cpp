/*
 * Implements an in-memory, column-oriented table with a cursor, an edit buffer, sort orders, a
 * filter, key search and a bulk loader. Each Column keeps a null byte and one typed value per
 * physical slot. Rows are slot numbers, and three slot lists give the natural order (base), the
 * sorted order (order) and the sorted and filtered order (view) that the cursor and the *At
 * readers index. Field reads go through a Raw view of either the storage or the edit buffer and
 * are converted by the rawTo* helpers; writes go only into the Cell buffer, which post() stores
 * into a slot and places into order and view by binary search. Deleted slots are flagged dead and
 * reclaimed by compaction, notifications are held back while controls are disabled, and Loader
 * fills slots directly until finish() activates the table.
 */
#include "dataset/MemTable.h"

#include "dataset/Filter.h"
#include "dataset/TableStore.h"

#include <QHash>
#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <numeric>

namespace orv {

using detail::Column;
using detail::kMsPerDay;

// Returns the English name of each FieldType; a value outside the enumeration falls through the
// switch to an empty QString.
QString fieldTypeName(FieldType t)
{
    switch (t) {
    case FieldType::Integer:
        return QStringLiteral("Integer");
    case FieldType::LargeInt:
        return QStringLiteral("LargeInt");
    case FieldType::Money:
        return QStringLiteral("Money");
    case FieldType::Float:
        return QStringLiteral("Float");
    case FieldType::Boolean:
        return QStringLiteral("Boolean");
    case FieldType::Date:
        return QStringLiteral("Date");
    case FieldType::DateTime:
        return QStringLiteral("DateTime");
    case FieldType::String:
        return QStringLiteral("String");
    case FieldType::Memo:
        return QStringLiteral("Memo");
    case FieldType::Blob:
        return QStringLiteral("Blob");
    }
    return QString();
}

namespace {

// Division rounded towards minus infinity, where C++ '/' truncates towards zero. For example
// floorDiv(-7, 2) first gives q = -3 with remainder -1, the signs of a and b differ, so q becomes
// -4. Used so that millisecond counts before a day boundary fall on the earlier day.
int64_t floorDiv(int64_t a, int64_t b)
{
    int64_t q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
    return q;
}

// Days between julian day 0 and the zero of the classic floating-point date (30/12/1899).
constexpr int64_t kSerialDateEpochJd = 2415019;

// The fail* helpers throw Error with user-facing Portuguese messages; [[noreturn]] lets callers
// use them as the last statement of a switch default without a return.
[[noreturn]] void failClosed()
{
    throw Error(QStringLiteral("Operação não permitida em uma tabela fechada."));
}
[[noreturn]] void failNotEditing()
{
    throw Error(QStringLiteral("A tabela não está em modo de edição ou inclusão."));
}
[[noreturn]] void failValue(const QString& text, const QString& field)
{
    throw Error(QStringLiteral("'%1' não é um valor válido para o campo '%2'.").arg(text, field));
}
[[noreturn]] void failType(const QString& field, const char* what)
{
    throw Error(QStringLiteral("O campo '%1' não pode ser %2.").arg(field, QString::fromUtf8(what)));
}

// The edit buffer keeps one of these per field.
struct Cell
{
    // Stays true until a setter writes a value; clear() and an invalid date reset the whole Cell
    // back to this state.
    bool null = true;
    // Holds Integer, LargeInt and Boolean values, Money units, Date julian days, DateTime
    // milliseconds and a Float's bit pattern, the same encoding as the column storage.
    int64_t i = 0;
    // Used only by String and Memo fields; loadBuffer copies it out of the pool so the buffer
    // survives later pool changes.
    QString s;
    QByteArray b;
};

// A read-only view of one value, from the storage or from the edit buffer.
struct Raw
{
    // Carries the field type so the rawTo* converters can pick a conversion without touching the
    // column.
    FieldType type = FieldType::String;
    bool null = true;
    int64_t i = 0;
    // Points into the column's text pool or a Cell's string, so it is valid only until that
    // storage is next changed.
    QStringView s;
    const QByteArray* b = nullptr;
    // Float values travel in i as raw bits (see setAsFloat); this reinterprets them without any
    // numeric conversion.
    double dbl() const { return std::bit_cast<double>(i); }
};

// One resolved part of a sort spec: the column index, ':N' (compare folded text only) and the
// direction.
struct SortKey
{
    int col = 0;
    bool nocase = false;
    bool desc = false;
};

// Default text form for dates, day first; rawToString, rawDisplay, setAsDate and the locate text
// conversion all use it.
QString dateText(const QDate& d)
{
    return d.toString(u"dd/MM/yyyy");
}
QString dateTimeText(const QDateTime& dt)
{
    return dt.toString(u"dd/MM/yyyy hh:mm:ss");
}

// Shortest text that reads back as the same double, e.g. 0.1 gives "0.1" rather than a long
// expansion.
QString floatText(double d)
{
    return QString::number(d, 'g', QLocale::FloatingPointShortest);
}

// Dot-decimal text is tried first. Failing that, Brazilian text such as "1.234,5678" has its '.'
// removed and ',' turned into '.', giving "1234.5678", which is read as a double; if that reparse
// fails, the parsed Money value is converted instead.
std::optional<double> parseFloatText(QStringView s)
{
    s = s.trimmed();
    bool ok = false;
    double d = s.toDouble(&ok);
    if (ok) return d;
    if (auto m = Money::parseBR(s)) {
        // Brazilian text: reparse the digits as a double to keep more than four decimals.
        QString t = s.toString();
        t.remove(u'.');
        t.replace(u',', u'.');
        d = t.toDouble(&ok);
        return ok ? d : m->toDouble();
    }
    return std::nullopt;
}

// Compares the trimmed text, ignoring case, against the Portuguese and English yes and no words
// and '1'/'0'; any other text yields nullopt so each caller can raise its own error.
std::optional<bool> parseBoolText(QStringView s)
{
    s = s.trimmed();
    static constexpr const char16_t* yes[] = {u"true", u"t", u"s", u"sim", u"y", u"yes", u"1"};
    static constexpr const char16_t* no[] = {u"false", u"f", u"n", u"não", u"nao", u"no", u"0", u""};
    for (auto w : yes)
        if (s.compare(QStringView(w), Qt::CaseInsensitive) == 0) return true;
    for (auto w : no)
        if (s.compare(QStringView(w), Qt::CaseInsensitive) == 0) return false;
    return std::nullopt;
}

// Classic date masks ("dd/mm/yyyy hh:nn") to Qt ones.
QString qtDateFormat(QString f)
{
    // The minutes token 'nn' is parked as \x01 so the later m to M swap (months in Qt) leaves it
    // alone, and 'hh:mm' is parked too because there 'mm' means minutes. Example: "dd/mm/yyyy
    // hh:nn" becomes "dd/MM/yyyy hh:mm".
    f.replace(QStringLiteral("nn"), QStringLiteral("\x01"));
    f.replace(QStringLiteral("hh:mm"), QStringLiteral("hh:\x01"));
    f.replace(u'm', u'M');
    f.replace(QStringLiteral("\x01"), QStringLiteral("mm"));
    return f;
}

// Shared integer reading for Field::asLargeInt, asInteger and intAt. Null reads as 0; Money is
// rounded to whole amounts; text is trimmed and parsed, blank text reading as 0; Date, DateTime
// and Blob throw.
int64_t rawToInt64(const Raw& r, const QString& name)
{
    if (r.null) return 0;
    switch (r.type) {
    case FieldType::Integer:
    case FieldType::LargeInt:
    case FieldType::Boolean:
        return r.i;
    case FieldType::Money:
        // Rounds to zero decimal places first, so dividing out Money::Scale leaves the whole
        // amount without truncating a fraction.
        return Money::fromUnits(r.i).rounded(0).units() / Money::Scale;
    case FieldType::Float: {
        const double d = std::round(r.dbl());
        // The negated '<' also catches NaN, which compares false with everything, so NaN and
        // values beyond the int64 range both throw.
        if (!(std::fabs(d) < 9.2e18)) failType(name, "lido como inteiro");
        return int64_t(d);
    }
    case FieldType::String:
    case FieldType::Memo: {
        bool ok = false;
        const qlonglong v = r.s.trimmed().toLongLong(&ok);
        if (ok) return v;
        if (r.s.trimmed().isEmpty()) return 0;
        throw Error(QStringLiteral("'%1' não é um valor inteiro válido.").arg(r.s));
    }
    default:
        failType(name, "lido como inteiro");
    }
}

// Null gives a default Money. Text tries Money::parse and then the Brazilian form before throwing;
// Date, DateTime and Blob cannot be read as money.
Money rawToMoney(const Raw& r, const QString& name)
{
    if (r.null) return Money();
    switch (r.type) {
    case FieldType::Integer:
    case FieldType::LargeInt:
    case FieldType::Boolean:
        return Money::fromInt(r.i);
    case FieldType::Money:
        return Money::fromUnits(r.i);
    case FieldType::Float:
        return Money::fromDouble(r.dbl());
    case FieldType::String:
    case FieldType::Memo: {
        if (r.s.trimmed().isEmpty()) return Money();
        auto m = Money::parse(r.s);
        if (!m) m = Money::parseBR(r.s);
        if (!m) throw Error(QStringLiteral("'%1' não é um valor numérico válido.").arg(r.s));
        return *m;
    }
    default:
        failType(name, "lido como valor");
    }
}

// Dates become the classic serial number, julian day minus kSerialDateEpochJd: julian day 2415020
// reads as 1.0. Blank text reads as 0; other text goes through parseFloatText.
double rawToDouble(const Raw& r, const QString& name)
{
    if (r.null) return 0;
    switch (r.type) {
    case FieldType::Integer:
    case FieldType::LargeInt:
    case FieldType::Boolean:
        return double(r.i);
    case FieldType::Money:
        return Money::fromUnits(r.i).toDouble();
    case FieldType::Float:
        return r.dbl();
    case FieldType::Date:
        return double(r.i - kSerialDateEpochJd);
    case FieldType::DateTime:
        // DateTime values are milliseconds counted from julian day 0, so dividing by kMsPerDay
        // gives a fractional julian day, which is then shifted to the serial epoch.
        return double(r.i) / kMsPerDay - double(kSerialDateEpochJd);
    case FieldType::String:
    case FieldType::Memo: {
        if (r.s.trimmed().isEmpty()) return 0;
        if (auto d = parseFloatText(r.s)) return *d;
        throw Error(QStringLiteral("'%1' não é um valor numérico válido.").arg(r.s));
    }
    default:
        failType(name, "lido como número");
    }
}

// Any nonzero stored number is true, Money units included; text must be one of the words
// parseBoolText knows, otherwise an Error is thrown.
bool rawToBool(const Raw& r, const QString& name)
{
    if (r.null) return false;
    switch (r.type) {
    case FieldType::Integer:
    case FieldType::LargeInt:
    case FieldType::Boolean:
    case FieldType::Money:
        return r.i != 0;
    case FieldType::Float:
        return r.dbl() != 0;
    case FieldType::String:
    case FieldType::Memo: {
        if (auto b = parseBoolText(r.s)) return *b;
        throw Error(QStringLiteral("'%1' não é um valor lógico válido.").arg(r.s));
    }
    default:
        failType(name, "lido como lógico");
    }
}

// A Date is scaled from days to milliseconds. A Float is read as a serial date whose fraction is
// the time of day, the inverse of rawToDouble; blank text gives an invalid QDateTime.
QDateTime rawToDateTime(const Raw& r, const QString& name)
{
    if (r.null) return QDateTime();
    switch (r.type) {
    case FieldType::Date:
        return detail::msToDateTime(r.i * kMsPerDay);
    case FieldType::DateTime:
        return detail::msToDateTime(r.i);
    case FieldType::Float: {
        const double d = r.dbl();
        // Values of this magnitude or NaN are refused before the multiplication to milliseconds.
        if (!(std::fabs(d) < 3e6)) failType(name, "lido como data");
        return detail::msToDateTime(int64_t(std::llround((d + double(kSerialDateEpochJd)) * kMsPerDay)));
    }
    case FieldType::String:
    case FieldType::Memo: {
        if (r.s.trimmed().isEmpty()) return QDateTime();
        const auto ms = detail::parseDateTimeMs(r.s);
        if (!ms) throw Error(QStringLiteral("'%1' não é uma data válida.").arg(r.s));
        return detail::msToDateTime(*ms);
    }
    default:
        failType(name, "lido como data");
    }
}

// Date returns its julian day directly. DateTime and parsed text keep only the day through
// floorDiv, so negative milliseconds land on the earlier day; Float and the rest go through
// rawToDateTime.
QDate rawToDate(const Raw& r, const QString& name)
{
    if (r.null) return QDate();
    if (r.type == FieldType::Date) return QDate::fromJulianDay(r.i);
    if (r.type == FieldType::DateTime) return QDate::fromJulianDay(floorDiv(r.i, kMsPerDay));
    if (detail::isStringType(r.type) && !r.s.trimmed().isEmpty()) {
        const auto ms = detail::parseDateTimeMs(r.s);
        if (!ms) throw Error(QStringLiteral("'%1' não é uma data válida.").arg(r.s));
        return QDate::fromJulianDay(floorDiv(*ms, kMsPerDay));
    }
    return rawToDateTime(r, name).date();
}

// Locale-free text for each type: Money through toString, dates day first, booleans as True/False.
// rawDisplay is the formatted counterpart shown to users.
QString rawToString(const Raw& r)
{
    if (r.null) return QString();
    switch (r.type) {
    case FieldType::Integer:
    case FieldType::LargeInt:
        return QString::number(r.i);
    case FieldType::Money:
        return Money::fromUnits(r.i).toString();
    case FieldType::Float:
        return floatText(r.dbl());
    case FieldType::Boolean:
        return r.i ? QStringLiteral("True") : QStringLiteral("False");
    case FieldType::Date:
        return dateText(QDate::fromJulianDay(r.i));
    case FieldType::DateTime:
        return dateTimeText(detail::msToDateTime(r.i));
    case FieldType::String:
    case FieldType::Memo:
        return r.s.toString();
    case FieldType::Blob:
        return r.b ? QString::fromUtf8(*r.b) : QString();
    }
    return QString();
}

// Integer fields become int and LargeInt qlonglong; Money is wrapped as its own QVariant type,
// which setValue and makeMatcher recognise before any numeric conversion.
QVariant rawToVariant(const Raw& r)
{
    if (r.null) return QVariant();
    switch (r.type) {
    case FieldType::Integer:
        return QVariant(int(r.i));
    case FieldType::LargeInt:
        return QVariant(qlonglong(r.i));
    case FieldType::Money:
        return QVariant::fromValue(Money::fromUnits(r.i));
    case FieldType::Float:
        return QVariant(r.dbl());
    case FieldType::Boolean:
        return QVariant(r.i != 0);
    case FieldType::Date:
        return QVariant(QDate::fromJulianDay(r.i));
    case FieldType::DateTime:
        return QVariant(detail::msToDateTime(r.i));
    case FieldType::String:
    case FieldType::Memo:
        return QVariant(r.s.toString());
    case FieldType::Blob:
        return QVariant(r.b ? *r.b : QByteArray());
    }
    return QVariant();
}

// Formats with the field's display format. Numbers go through Money::format when a format is given
// and the value lies inside the magnitude bound; without one, the decimal point becomes a comma. A
// Boolean format such as "Sim;Não" shows its first section for true and its second for false.
QString rawDisplay(const Raw& r, const QString& fmt)
{
    if (r.null) return QString();
    switch (r.type) {
    case FieldType::Integer:
    case FieldType::LargeInt:
        if (!fmt.isEmpty() && r.i < 900000000000000LL && r.i > -900000000000000LL)
            return Money::fromInt(r.i).format(fmt);
        return QString::number(r.i);
    case FieldType::Money:
        if (!fmt.isEmpty()) return Money::fromUnits(r.i).format(fmt);
        return Money::fromUnits(r.i).toString().replace(u'.', u',');
    case FieldType::Float: {
        const double d = r.dbl();
        if (!fmt.isEmpty() && std::fabs(d) < 9e14) return Money::fromDouble(d).format(fmt);
        return floatText(d).replace(u'.', u',');
    }
    case FieldType::Boolean: {
        if (fmt.contains(u';')) return fmt.section(u';', r.i ? 0 : 1, r.i ? 0 : 1);
        return r.i ? QStringLiteral("True") : QStringLiteral("False");
    }
    case FieldType::Date: {
        const QDate d = QDate::fromJulianDay(r.i);
        return fmt.isEmpty() ? dateText(d) : d.toString(qtDateFormat(fmt));
    }
    case FieldType::DateTime: {
        const QDateTime dt = detail::msToDateTime(r.i);
        return fmt.isEmpty() ? dateTimeText(dt) : dt.toString(qtDateFormat(fmt));
    }
    case FieldType::String:
    case FieldType::Memo:
        return r.s.toString();
    case FieldType::Blob:
        return QStringLiteral("(BLOB)");
    }
    return QString();
}

// Builds a view of slot p. Only the member matching the column's storage is filled, and a null
// slot leaves all of them at their defaults.
Raw rawFromColumn(const Column& c, uint32_t p)
{
    Raw r;
    r.type = c.def.type;
    r.null = c.null[p] != 0;
    if (r.null) return r;
    if (c.isString())
        r.s = c.str(p);
    else if (c.isBlob())
        r.b = &c.blobs[p];
    else
        r.i = c.num[p];
    return r;
}

// All three members are set because the Cell holds only the one its field type uses; the view
// borrows the Cell's string and bytes, so the buffer must outlive it.
Raw rawFromCell(FieldType t, const Cell& cell)
{
    Raw r;
    r.type = t;
    r.null = cell.null;
    if (r.null) return r;
    r.i = cell.i;
    r.s = cell.s;
    r.b = &cell.b;
    return r;
}

} // namespace

// -----------------------------------------------------------------------------------------------

struct MemTable::Impl
{
    // Back-pointer used only to emit the table's signals.
    MemTable* q;
    // One per field, at the same index as fields; all row data lives here, addressed by physical
    // slot.
    std::vector<Column> cols;
    // The Field objects handed to callers; clearFields destroys them, so earlier pointers become
    // invalid.
    std::vector<std::unique_ptr<Field>> fields;
    // Also used by addField to refuse names that differ only in case.
    QHash<QString, int> byName;  // case-folded names
    QHash<QString, int> byExact; // names as defined: the usual spelling needs no folding

    // Rows, the cursor and the *At readers are meaningful only while true; close() and
    // clearFields() turn it off.
    bool active = false;
    TableState state = TableState::Inactive;

    // Rows: physical slots, append-only until compaction. 'base' is the natural order (as added),
    // 'order' the sorted one, 'view' the sorted and filtered one: all hold slot numbers.
    uint32_t phys = 0;
    // One byte per physical slot, 1 once deleted. Dead slots are absent from base, order and view
    // but keep their storage until compactIfWorthIt.
    std::vector<uint8_t> dead;
    // Counts the 1 bytes in dead; with phys it decides when compaction is worth it.
    size_t deadCount = 0;
    // rank[slot] is the slot's position in base and breaks sort ties by natural order in post();
    // it is stale while rankDirty is set or its size differs from phys.
    std::vector<uint32_t> base, order, view, rank;
    bool rankDirty = false;

    // Position in view, not a slot; -1 only when the view is empty.
    int cur = -1;
    // Set by navigation independently of cur, so next() on the last row sets eof while cur stays
    // on that row.
    bool eof = true, bof = true;

    // The edit buffer, one Cell per column, filled by loadBuffer on edit, insert and append and
    // cleared by post and cancel.
    std::vector<Cell> buf;
    // Set by every field write; an Insert with no writes is cancelled instead of posted by
    // checkBrowse.
    bool modified = false;
    // When set, post() adds the new row at the end of base; otherwise in front of insertBefore.
    bool appendMode = true;
    int64_t insertBefore = -1; // slot the inserted row goes in front of

    struct NamedIndex
    {
        QString name, fields;
        bool desc = false;
    };
    // At most one of these is non-empty: indexFields is an ad hoc sort spec, indexName names an
    // entry of indexes.
    QString indexFields, indexName;
    std::vector<NamedIndex> indexes;
    // The resolved sort used by rebuildOrder and post; empty means natural order.
    std::vector<SortKey> keys;

    QString filterText;
    bool filtered = false;
    // Compiled from filterText against cols; a null program means no row is filtered out even when
    // filtered is set.
    std::unique_ptr<detail::FilterProgram> prog;

    // Nesting count from disableControls; signals are held back while it is above zero.
    int disabled = 0;
    // Structure and state signals owed when disabled returns to zero; enableControls emits them.
    bool pendStructure = false, pendState = false;

    explicit Impl(MemTable* t) : q(t) {}

    // Bounds check for the *At readers, where row is a view position rather than a slot.
    bool valid(int row, int col) const
    {
        return active && row >= 0 && size_t(row) < view.size() && col >= 0 && size_t(col) < cols.size();
    }

    // ---- notifications ----
    void emitStructure()
    {
        // Only structure and state changes are remembered while disabled; row and cursor signals
        // are dropped because enableControls always emits rowsReset and currentRowChanged at the
        // end.
        if (disabled)
            pendStructure = true;
        else
            emit q->structureChanged();
    }
    void emitReset()
    {
        if (!disabled) emit q->rowsReset();
    }
    void emitFieldValue(int col)
    {
        if (!disabled) emit q->fieldValueChanged(col);
    }
    void emitCurrent()
    {
        if (!disabled) emit q->currentRowChanged(cur);
    }
    void setState(TableState s)
    {
        // An unchanged state emits nothing and marks nothing pending.
        if (state == s) return;
        state = s;
        if (disabled)
            pendState = true;
        else
            emit q->stateChanged(s);
    }

    // ---- rows ----
    int count() const { return active ? int(view.size()) : 0; }
    bool editing() const { return state == TableState::Edit || state == TableState::Insert; }

    // Drops every row but keeps the columns and their definitions; the cursor ends on an empty
    // view with both bof and eof set.
    void clearRows()
    {
        for (Column& c : cols)
            c.clearRows();
        phys = 0;
        dead.clear();
        deadCount = 0;
        base.clear();
        order.clear();
        view.clear();
        rank.clear();
        rankDirty = false;
        cur = -1;
        eof = bof = true;
    }

    // Appends a null cell to every column and a live dead flag. The new slot is in none of the
    // slot lists until the caller puts it there; throws once slot numbers would reach the uint32
    // maximum.
    uint32_t newSlot()
    {
        if (phys == std::numeric_limits<uint32_t>::max()) throw Error(QStringLiteral("Tabela cheia."));
        for (Column& c : cols)
            c.pushNull();
        dead.push_back(0);
        return phys++;
    }

    void ensureRank()
    {
        // Also rebuilds when slots were added without ranking them, which the size check detects;
        // dead slots keep rank 0.
        if (!rankDirty && rank.size() == phys) return;
        rank.assign(phys, 0);
        for (uint32_t i = 0; i < base.size(); ++i)
            rank[base[i]] = i;
        rankDirty = false;
    }

    Raw rawAt(uint32_t p, int col) const { return rawFromColumn(cols[size_t(col)], p); }

    // What Field reads see: the edit buffer while editing, else the cursor row. With no current
    // row a null Raw of the column's type is returned, so reads give null defaults instead of
    // failing.
    Raw current(int col) const
    {
        if (editing()) return rawFromCell(cols[size_t(col)].def.type, buf[size_t(col)]);
        if (cur < 0 || cur >= int(view.size())) {
            Raw r;
            r.type = cols[size_t(col)].def.type;
            return r;
        }
        return rawAt(view[size_t(cur)], col);
    }

    // Copies slot p into the edit buffer; p < 0 leaves every Cell null, which starts a new row for
    // append and insert.
    void loadBuffer(int64_t p)
    {
        buf.assign(cols.size(), Cell());
        if (p < 0) return;
        for (size_t c = 0; c < cols.size(); ++c) {
            const Column& col = cols[c];
            Cell& cell = buf[c];
            cell.null = col.null[size_t(p)] != 0;
            if (cell.null) continue;
            if (col.isString())
                cell.s = col.str(uint32_t(p)).toString();
            else if (col.isBlob())
                cell.b = col.blobs[size_t(p)];
            else
                cell.i = col.num[size_t(p)];
        }
    }

    // Writes the buffer back into slot p. Text is rewritten only when it differs from what the
    // slot holds; a nulled text adds its old length to garbage so the pool can later be compacted.
    void storeBuffer(uint32_t p)
    {
        for (size_t c = 0; c < cols.size(); ++c) {
            Column& col = cols[c];
            const Cell& cell = buf[c];
            if (col.isString()) {
                if (cell.null) {
                    col.garbage += col.len[p];
                    col.len[p] = 0;
                    col.null[p] = 1;
                } else if (col.null[p] || col.str(p) != QStringView(cell.s)) {
                    col.setString(p, cell.s);
                }
            } else if (col.isBlob()) {
                col.blobs[p] = cell.null ? QByteArray() : cell.b;
                col.null[p] = cell.null;
            } else {
                col.num[p] = cell.null ? 0 : cell.i;
                col.null[p] = cell.null;
            }
        }
    }

    // ---- sorting ----
    std::vector<SortKey> resolveSort(const QString& spec, bool forceDesc) const
    {
        // Spec syntax: field names separated by ';', each optionally followed by ':' and the
        // letters N (compare folded), D (descending) or A (back to forceDesc). Example:
        // "Nome:N;Data:D" gives two keys. An unknown letter or field throws, so callers resolve
        // before changing any state.
        std::vector<SortKey> out;
        for (const QString& partRaw : spec.split(u';', Qt::SkipEmptyParts)) {
            const QString part = partRaw.trimmed();
            if (part.isEmpty()) continue;
            const qsizetype colon = part.indexOf(u':');
            const QString name = (colon < 0 ? part : part.left(colon)).trimmed();
            SortKey k;
            k.desc = forceDesc;
            if (colon >= 0) {
                for (QChar o : part.mid(colon + 1).trimmed()) {
                    const char16_t u = o.toUpper().unicode();
                    if (u == 'N')
                        k.nocase = true;
                    else if (u == 'D')
                        k.desc = true;
                    else if (u == 'A')
                        k.desc = forceDesc;
                    else
                        throw Error(
                            QStringLiteral("Opção de índice '%1' inválida em '%2'.").arg(o).arg(part));
                }
            }
            k.col = fieldIndex(name);
            if (k.col < 0) throw Error(QStringLiteral("Campo '%1' não encontrado.").arg(name));
            out.push_back(k);
        }
        return out;
    }

    int fieldIndex(const QString& name) const
    {
        // The exact spelling is tried first so the usual lookup needs no case folding; otherwise
        // names match ignoring case, and -1 means not found.
        if (auto e = byExact.constFind(name); e != byExact.constEnd()) return *e;
        auto it = byName.constFind(name.toCaseFolded());
        return it == byName.constEnd() ? -1 : *it;
    }

    const NamedIndex* findIndex(const QString& name) const
    {
        // Index names match ignoring case; a linear scan, as tables hold few named indexes.
        for (const NamedIndex& n : indexes)
            if (n.name.compare(name, Qt::CaseInsensitive) == 0) return &n;
        return nullptr;
    }

    // Resolves the active sort against the current fields; an order that no longer fits the
    // structure (fields replaced) is dropped rather than failing the load.
    void resolveKeysQuietly()
    {
        // Used by open, setData and similar whole-table paths: an index that no longer exists
        // leaves natural order, and a spec naming missing fields is caught and dropped.
        keys.clear();
        try {
            if (!indexName.isEmpty()) {
                if (const NamedIndex* n = findIndex(indexName)) keys = resolveSort(n->fields, n->desc);
            } else {
                keys = resolveSort(indexFields, false);
            }
        } catch (const Error&) {
            keys.clear();
        }
    }

    // Three-way comparison of two slots on one key. Nulls sort before values; text compares folded
    // and then, unless ':N', exactly, so case variants still get a fixed order; Booleans order
    // false before true.
    int compareKey(const SortKey& k, uint32_t a, uint32_t b) const
    {
        const Column& c = cols[size_t(k.col)];
        const bool na = c.null[a], nb = c.null[b];
        int r;
        if (na || nb) {
            r = na == nb ? 0 : (na ? -1 : 1);
        } else {
            switch (c.def.type) {
            case FieldType::Float: {
                // NaN after every number, so that the order stays a strict weak one.
                const double x = c.dbl(a), y = c.dbl(b);
                const bool xn = std::isnan(x), yn = std::isnan(y);
                if (xn || yn)
                    r = xn == yn ? 0 : (xn ? 1 : -1);
                else
                    r = x < y ? -1 : (y < x ? 1 : 0);
                break;
            }
            case FieldType::String:
            case FieldType::Memo: {
                const QStringView x = c.str(a), y = c.str(b);
                r = detail::compareFolded(x, y);
                if (r == 0 && !k.nocase) r = x.compare(y);
                break;
            }
            case FieldType::Blob:
                r = c.blobs[a].compare(c.blobs[b]);
                break;
            case FieldType::Boolean:
                r = int(c.num[a] != 0) - int(c.num[b] != 0);
                break;
            default: {
                const int64_t x = c.num[a], y = c.num[b];
                r = x < y ? -1 : (y < x ? 1 : 0);
            }
            }
        }
        // Normalising to -1, 0 or 1 before the descending flip keeps the result symmetric and in
        // range.
        if (r > 0)
            r = 1;
        else if (r < 0)
            r = -1;
        return k.desc ? -r : r;
    }

    int compareRows(uint32_t a, uint32_t b) const
    {
        // The first key that differs decides; 0 means a full tie, which callers break by natural
        // order.
        for (const SortKey& k : keys)
            if (const int r = compareKey(k, a, b)) return r;
        return 0;
    }

    void sortSlots(std::vector<uint32_t>& v) const;

    // order starts as base and sortSlots is stable, so rows equal on every key stay in natural
    // order; post() relies on this when it binary-searches with rank as tie-breaker.
    void rebuildOrder()
    {
        order = base;
        if (!keys.empty()) sortSlots(order);
    }

    void rebuildView()
    {
        // Without a compiled program view is just a copy of order.
        if (filtered && prog) {
            // Evaluate in storage order (sequential reads of every column), then pick the
            // passing rows in sort order from a byte map.
            std::vector<uint8_t> pass(phys, 0);
            size_t n = 0;
            for (uint32_t p = 0; p < phys; ++p)
                if (!dead[p] && prog->matches(p)) pass[p] = 1, ++n;
            view.clear();
            view.reserve(n);
            for (uint32_t p : order)
                if (pass[p]) view.push_back(p);
        } else {
            view = order;
        }
    }

    // Single-slot filter check used by post(); with no compiled program every row passes.
    bool passes(uint32_t p) const { return !(filtered && prog) || prog->matches(p); }

    void cursorFirst()
    {
        // Moves to view position 0 with bof set; eof only when the view is empty.
        cur = view.empty() ? -1 : 0;
        bof = true;
        eof = view.empty();
    }

    // Keeps the cursor on the same row when it is still visible, else the first row.
    void cursorFollow(int64_t slot)
    {
        // A linear search of the view, so following a slot costs time proportional to the row
        // count.
        if (slot >= 0) {
            const auto it = std::find(view.begin(), view.end(), uint32_t(slot));
            if (it != view.end()) {
                cur = int(it - view.begin());
                bof = eof = false;
                return;
            }
        }
        cursorFirst();
    }

    int64_t currentSlot() const
    {
        // -1 when the cursor is on no row, which callers use to mean none to follow or insert
        // before.
        return cur >= 0 && cur < int(view.size()) ? int64_t(view[size_t(cur)]) : -1;
    }

    // The sorted and filtered order again, e.g. after a sort or filter change.
    void refresh(bool keepCursor)
    {
        // The slot is captured before the rebuild because its view position changes with the new
        // order or filter.
        const int64_t slot = keepCursor ? currentSlot() : -1;
        rebuildOrder();
        rebuildView();
        cursorFollow(slot);
        emitReset();
        emitCurrent();
    }

    // With no columns there is nothing to compile against; a bad expression throws from compile.
    void compileFilter() { prog = cols.empty() ? nullptr : detail::FilterProgram::compile(filterText, cols); }

    // Used on open and loads: a filter that no longer compiles is switched off instead of failing
    // the whole operation.
    void compileFilterQuietly()
    {
        try {
            compileFilter();
        } catch (const Error&) {
            prog.reset();
            filtered = false;
        }
    }

    // ---- compaction of deleted rowsIn ----
    void compactIfWorthIt()
    {
        // Compacts only when at least 4096 rows are dead and they make up half or more of the
        // slots: 5000 dead of 10000 compacts, 4000 dead of 6000 does not.
        if (deadCount < 4096 || deadCount * 2 < phys) return;
        // Old slot to new slot; dead slots map to UINT32_MAX and must never be looked up.
        std::vector<uint32_t> map(phys, UINT32_MAX);
        uint32_t n = 0;
        for (uint32_t p = 0; p < phys; ++p)
            if (!dead[p]) map[p] = n++;
        for (Column& c : cols) {
            uint32_t w = 0;
            // The write position w never passes the read position p, so the live cells move down
            // in place.
            for (uint32_t p = 0; p < phys; ++p) {
                if (dead[p]) continue;
                c.null[w] = c.null[p];
                if (c.isString()) {
                    c.off[w] = c.off[p];
                    c.len[w] = c.len[p];
                } else if (c.isBlob()) {
                    c.blobs[w] = std::move(c.blobs[p]);
                } else {
                    c.num[w] = c.num[p];
                }
                ++w;
            }
            c.null.resize(n);
            if (c.isString()) {
                c.off.resize(n);
                c.len.resize(n);
                c.compactPool();
            } else if (c.isBlob()) {
                c.blobs.resize(n);
            } else {
                c.num.resize(n);
            }
        }
        // Every slot list and the pending insert position are renumbered, so they still point at
        // the same rows and view positions do not change.
        for (auto* v : {&base, &order, &view})
            for (uint32_t& p : *v)
                p = map[p];
        if (insertBefore >= 0) insertBefore = map[size_t(insertBefore)];
        phys = n;
        dead.assign(n, 0);
        deadCount = 0;
        rankDirty = true;
        // rank is rebuilt at once because all slot numbers changed.
        ensureRank();
    }

    // ---- editing ----
    Cell& editCell(int col)
    {
        // Every field write passes here: it refuses writes outside Edit and Insert and marks the
        // buffer modified even if the value ends up unchanged.
        if (!editing()) failNotEditing();
        modified = true;
        return buf[size_t(col)];
    }

    // Called before navigation, searches and sort or filter changes. An Insert with no writes is
    // dropped; any other edit is posted, and a failing post throws and stops the operation.
    void checkBrowse()
    {
        if (!editing()) return;
        if (state == TableState::Insert && !modified)
            q->cancel();
        else
            q->post();
    }
};

namespace {

// Flipping this bit maps signed order onto unsigned order in columnOrdinals.
constexpr uint64_t kSignBit = uint64_t(1) << 63;

// Ranks of distinct texts by direct comparisons (for texts too large to fold into one buffer).
std::vector<uint64_t> textOrdinalsByComparison(const std::vector<QStringView>& distinct,
                                               const std::vector<uint32_t>& idOf, bool nocase)
{
    // Sorts the distinct ids with the same folded-then-exact rule as compareKey, then gives dense
    // ranks from 1; rankOf is indexed by id + 1 so that idOf's 0 (null) maps to rank 0.
    std::vector<uint32_t> ids(distinct.size());
    std::iota(ids.begin(), ids.end(), 0u);
    auto cmp = [&](uint32_t a, uint32_t b) {
        int r = detail::compareFolded(distinct[a], distinct[b]);
        if (r == 0 && !nocase) r = distinct[a].compare(distinct[b]);
        return r;
    };
    std::sort(ids.begin(), ids.end(), [&](uint32_t a, uint32_t b) { return cmp(a, b) < 0; });
    std::vector<uint64_t> rankOf(distinct.size() + 1, 0);
    uint64_t rank = 0;
    for (size_t i = 0; i < ids.size(); ++i) {
        // Equal neighbours share a rank: under ':N', "abc", "ABC" and "b" get 1, 1 and 2.
        if (i == 0 || cmp(ids[i - 1], ids[i]) != 0) ++rank;
        rankOf[ids[i] + 1] = rank;
    }
    std::vector<uint64_t> out(idOf.size());
    for (size_t i = 0; i < idOf.size(); ++i)
        out[i] = rankOf[idOf[i]];
    return out;
}

// Dense ranks (1..n, 0 = null) of a text column over the given rowsIn, equal texts (equal ignoring
// case and accents under ':N') sharing a rank. Distinct texts are found by hashing, so only they
// are compared.
std::vector<uint64_t> textOrdinals(const Column& c, const std::vector<uint32_t>& rowsIn, bool nocase)
{
    // cap is the smallest power of two, at least 16, not below 2n, so the open-addressing table
    // stays at most half full: 100 rows give 256 entries.
    const size_t n = rowsIn.size();
    std::vector<uint32_t> idOf(n, 0); // distinct id + 1, 0 = null
    std::vector<QStringView> distinct;
    size_t cap = 16;
    while (cap < n * 2)
        cap <<= 1;
    std::vector<uint32_t> table(cap, 0); // distinct id + 1
    for (size_t i = 0; i < n; ++i) {
        const uint32_t p = rowsIn[i];
        if (c.null[p]) continue;
        const QStringView s = c.str(p);
        // Masking works because cap is a power of two; collisions probe the next entry linearly.
        size_t h = qHash(s, 0) & (cap - 1);
        for (;;) {
            const uint32_t e = table[h];
            if (e == 0) {
                distinct.push_back(s);
                table[h] = uint32_t(distinct.size());
                idOf[i] = uint32_t(distinct.size());
                break;
            }
            if (distinct[e - 1] == s) {
                idOf[i] = e;
                break;
            }
            h = (h + 1) & (cap - 1);
        }
    }
    // Released before the folded buffer is built, to keep peak memory down.
    table = {};
    // Each distinct text folded once into one buffer; comparisons then read plain code units.
    const char16_t* fold = detail::foldTable();
    std::vector<char16_t> folded;
    std::vector<uint32_t> fstart(distinct.size() + 1, 0);
    // Units whose fold entry is 0 are left out of the folded text.
    for (size_t d = 0; d < distinct.size(); ++d) {
        fstart[d] = uint32_t(folded.size());
        for (QChar ch : distinct[d])
            if (const char16_t f = fold[ch.unicode()]) folded.push_back(f);
        // fstart holds uint32 offsets, so beyond this size the comparison-based ranking takes
        // over.
        if (folded.size() > UINT32_MAX / 2) return textOrdinalsByComparison(distinct, idOf, nocase);
    }
    fstart[distinct.size()] = uint32_t(folded.size());
    struct D
    {
        uint64_t p0, p1; // first eight folded characters
        uint32_t id;
    };
    std::vector<D> ds(distinct.size());
    for (uint32_t d = 0; d < distinct.size(); ++d) {
        // Packs the first eight folded units, 16 bits each, highest first, so comparing p0 then p1
        // as integers orders like comparing those units; shorter texts are padded with 0, which
        // sorts before any kept unit.
        uint64_t key[2] = {0, 0};
        const uint32_t len = std::min<uint32_t>(fstart[d + 1] - fstart[d], 8);
        for (uint32_t k = 0; k < len; ++k)
            key[k / 4] |= uint64_t(folded[fstart[d] + k]) << (48 - 16 * (k % 4));
        ds[d] = {key[0], key[1], d};
    }
    // Only when the packed prefixes tie is the rest of the folded text compared; equal folded text
    // falls back to exact comparison unless ':N'.
    auto cmp = [&](const D& a, const D& b) {
        if (a.p0 != b.p0) return a.p0 < b.p0 ? -1 : 1;
        if (a.p1 != b.p1) return a.p1 < b.p1 ? -1 : 1;
        const uint32_t la = fstart[a.id + 1] - fstart[a.id], lb = fstart[b.id + 1] - fstart[b.id];
        const uint32_t from = std::min<uint32_t>({la, lb, 8});
        const std::u16string_view fa(folded.data() + fstart[a.id] + from, la - from);
        const std::u16string_view fb(folded.data() + fstart[b.id] + from, lb - from);
        int r = fa.compare(fb);
        if (r == 0 && !nocase) r = distinct[a.id].compare(distinct[b.id]);
        return r;
    };
    std::sort(ds.begin(), ds.end(), [&](const D& a, const D& b) { return cmp(a, b) < 0; });
    // Dense ranks as in textOrdinalsByComparison, with rank 0 left for null rows.
    std::vector<uint64_t> rankOf(distinct.size() + 1, 0);
    uint64_t rank = 0;
    for (size_t i = 0; i < ds.size(); ++i) {
        if (i == 0 || cmp(ds[i - 1], ds[i]) != 0) ++rank;
        rankOf[ds[i].id + 1] = rank;
    }
    std::vector<uint64_t> out(n);
    for (size_t i = 0; i < n; ++i)
        out[i] = rankOf[idOf[i]];
    return out;
}

// Unsigned keys whose order is the column's order with nulls first; false when a value would
// collide with the null key (then the caller sorts by comparisons).
bool columnOrdinals(const Column& c, const std::vector<uint32_t>& rowsIn, bool nocase,
                    std::vector<uint64_t>& out)
{
    // Text gets dense ranks, Blob cannot be mapped, and the remaining types map their stored
    // number directly below.
    const size_t n = rowsIn.size();
    switch (c.def.type) {
    case FieldType::String:
    case FieldType::Memo:
        out = textOrdinals(c, rowsIn, nocase);
        return true;
    case FieldType::Blob:
        return false;
    default:
        break;
    }
    out.resize(n);
    for (size_t i = 0; i < n; ++i) {
        const uint32_t p = rowsIn[i];
        if (c.null[p]) {
            out[i] = 0;
            continue;
        }
        uint64_t k;
        if (c.def.type == FieldType::Boolean) {
            // Keys 1 and 2 keep false before true and both above the null key 0.
            k = c.num[p] != 0 ? 2 : 1;
        } else if (c.def.type == FieldType::Float) {
            double d = c.dbl(p);
            if (d == 0) d = 0;                                               // -0 sorts with 0
            if (std::isnan(d)) d = std::numeric_limits<double>::quiet_NaN(); // after +inf
            const uint64_t bits = std::bit_cast<uint64_t>(d);
            // Positives get the sign bit set and negatives are inverted whole, so unsigned order
            // matches numeric order: -1.0 maps below +0.0, which maps below 1.0.
            k = (bits & kSignBit) ? ~bits : (bits | kSignBit);
        } else {
            // Covers Integer, LargeInt, Money, Date and DateTime. Only INT64_MIN maps to 0, the
            // null key, which makes this return false and sends the sort to comparisons.
            k = uint64_t(c.num[p]) ^ kSignBit;
        }
        if (k == 0) return false;
        out[i] = k;
    }
    return true;
}

} // namespace

void MemTable::Impl::sortSlots(std::vector<uint32_t>& v) const
{
    // Up to two keys: turn each into an unsigned ordinal and sort plain records by
    // (ordinal, ordinal, position), which is stable by construction and avoids per-comparison
    // text folding. Longer keys sort by comparisons.
    if (keys.size() <= 2 && v.size() > 64) {
        std::vector<uint64_t> ord[2];
        bool ok = true;
        for (size_t k = 0; k < keys.size() && ok; ++k) {
            // A column that cannot be mapped (Blob, or a value hitting the null key) abandons the
            // fast path for the stable comparison sort.
            ok = columnOrdinals(cols[size_t(keys[k].col)], v, keys[k].nocase, ord[k]);
            // Inverting every key reverses the order and moves nulls (0) to the end, matching
            // compareKey's negation for descending keys.
            if (ok && keys[k].desc)
                for (uint64_t& x : ord[k])
                    x = ~x;
        }
        if (ok) {
            struct E
            {
                uint64_t k0, k1;
                uint32_t pos;
            };
            std::vector<E> es(v.size());
            for (size_t i = 0; i < v.size(); ++i)
                es[i] = {ord[0][i], keys.size() > 1 ? ord[1][i] : 0, uint32_t(i)};
            // Key vectors are freed before sorting, since es already holds copies.
            ord[0] = {};
            ord[1] = {};
            std::sort(es.begin(), es.end(), [](const E& a, const E& b) {
                if (a.k0 != b.k0) return a.k0 < b.k0;
                if (a.k1 != b.k1) return a.k1 < b.k1;
                return a.pos < b.pos;
            });
            std::vector<uint32_t> sorted(v.size());
            for (size_t i = 0; i < es.size(); ++i)
                sorted[i] = v[es[i].pos];
            v.swap(sorted);
            return;
        }
    }
    // Used for three or more keys, for 64 rows or fewer, and whenever a column gave no ordinals.
    std::stable_sort(v.begin(), v.end(), [this](uint32_t a, uint32_t b) { return compareRows(a, b) < 0; });
}

// -----------------------------------------------------------------------------------------------
// Field

const QString& Field::fieldName() const
{
    // Field holds only its table and column index; every accessor reads through the table's Impl,
    // so a Field follows row changes but not clearFields.
    return table_->d->cols[size_t(index_)].def.name;
}
FieldType Field::dataType() const
{
    return table_->d->cols[size_t(index_)].def.type;
}
int Field::size() const
{
    return table_->d->cols[size_t(index_)].def.size;
}
bool Field::isNull() const
{
    // While editing this reports the buffer's null flag, not the stored row's.
    return table_->d->current(index_).null;
}
int Field::asInteger() const
{
    // Reads as 64-bit first so values outside the int range raise a clear error instead of
    // wrapping.
    const int64_t v = rawToInt64(table_->d->current(index_), fieldName());
    if (v > std::numeric_limits<int>::max() || v < std::numeric_limits<int>::min())
        throw Error(
            QStringLiteral("Valor %1 fora da faixa de inteiros no campo '%2'.").arg(v).arg(fieldName()));
    return int(v);
}
qint64 Field::asLargeInt() const
{
    return rawToInt64(table_->d->current(index_), fieldName());
}
Money Field::asMoney() const
{
    return rawToMoney(table_->d->current(index_), fieldName());
}
double Field::asFloat() const
{
    return rawToDouble(table_->d->current(index_), fieldName());
}
bool Field::asBoolean() const
{
    return rawToBool(table_->d->current(index_), fieldName());
}
QDate Field::asDate() const
{
    return rawToDate(table_->d->current(index_), fieldName());
}
QDateTime Field::asDateTime() const
{
    return rawToDateTime(table_->d->current(index_), fieldName());
}
QString Field::asString() const
{
    return rawToString(table_->d->current(index_));
}
QByteArray Field::asBytes() const
{
    const Raw r = table_->d->current(index_);
    if (r.null) return QByteArray();
    // A non-Blob field's bytes are its rawToString text encoded as UTF-8.
    if (r.type == FieldType::Blob) return r.b ? *r.b : QByteArray();
    return rawToString(r).toUtf8();
}
QVariant Field::value() const
{
    return rawToVariant(table_->d->current(index_));
}
QString Field::displayText() const
{
    // Uses this field's display format; displayTextAt uses the same formatter for grid cells.
    return rawDisplay(table_->d->current(index_), displayFormat_);
}

namespace {
// Marks the cell non-null; text and bytes members are left as they are and ignored for numeric
// types.
void setNumber(Cell& c, int64_t v)
{
    c.null = false;
    c.i = v;
}
} // namespace

void Field::setAsInteger(int v)
{
    setAsLargeInt(v);
}

// Converts to the field's storage: Integer is range-checked, Money is scaled by Money::Scale after
// an overflow check, Float stores the bit pattern and text stores decimal digits. Date, DateTime
// and Blob refuse integers.
void Field::setAsLargeInt(qint64 v)
{
    MemTable::Impl& d = *table_->d;
    Cell& c = d.editCell(index_);
    switch (dataType()) {
    case FieldType::Integer:
        if (v > std::numeric_limits<int>::max() || v < std::numeric_limits<int>::min())
            failValue(QString::number(v), fieldName());
        setNumber(c, v);
        break;
    case FieldType::LargeInt:
        setNumber(c, v);
        break;
    case FieldType::Boolean:
        setNumber(c, v != 0);
        break;
    case FieldType::Money:
        if (v > std::numeric_limits<int64_t>::max() / Money::Scale ||
            v < -(std::numeric_limits<int64_t>::max() / Money::Scale))
            failValue(QString::number(v), fieldName());
        setNumber(c, v * Money::Scale);
        break;
    case FieldType::Float:
        setNumber(c, std::bit_cast<int64_t>(double(v)));
        break;
    case FieldType::String:
    case FieldType::Memo:
        c.null = false;
        c.s = QString::number(v);
        break;
    default:
        failValue(QString::number(v), fieldName());
    }
    // Emitted after the buffer holds the new value, so listeners reading the field see it.
    table_->d->emitFieldValue(index_);
}

// Integer targets take the amount rounded to whole units, with Integer also checked against the
// int range; Date, DateTime and Blob refuse money.
void Field::setAsMoney(Money v)
{
    MemTable::Impl& d = *table_->d;
    Cell& c = d.editCell(index_);
    switch (dataType()) {
    case FieldType::Integer:
    case FieldType::LargeInt: {
        const int64_t w = v.rounded(0).units() / Money::Scale;
        if (dataType() == FieldType::Integer &&
            (w > std::numeric_limits<int>::max() || w < std::numeric_limits<int>::min()))
            failValue(v.toString(), fieldName());
        setNumber(c, w);
        break;
    }
    case FieldType::Boolean:
        setNumber(c, !v.isZero());
        break;
    case FieldType::Money:
        setNumber(c, v.units());
        break;
    case FieldType::Float:
        setNumber(c, std::bit_cast<int64_t>(v.toDouble()));
        break;
    case FieldType::String:
    case FieldType::Memo:
        c.null = false;
        c.s = v.toString();
        break;
    default:
        failValue(v.toString(), fieldName());
    }
    table_->d->emitFieldValue(index_);
}

// Non-finite values are refused for every type. Integer targets use std::round, so 2.5 gives 3; a
// Date takes the floor of the serial number, so 1.75 gives julian day 2415020, while a DateTime
// keeps the fraction, 1.75 being 18:00 on that day.
void Field::setAsFloat(double v)
{
    MemTable::Impl& d = *table_->d;
    Cell& c = d.editCell(index_);
    if (!std::isfinite(v)) failValue(floatText(v), fieldName());
    switch (dataType()) {
    case FieldType::Integer:
    case FieldType::LargeInt: {
        const double r = std::round(v);
        const double lim = dataType() == FieldType::Integer ? 2147483647.0 : 9.2e18;
        if (std::fabs(r) > lim) failValue(floatText(v), fieldName());
        setNumber(c, int64_t(r));
        break;
    }
    case FieldType::Boolean:
        setNumber(c, v != 0);
        break;
    case FieldType::Money:
        if (std::fabs(v) >= 9.2e14) failValue(floatText(v), fieldName());
        setNumber(c, Money::fromDouble(v).units());
        break;
    case FieldType::Float:
        setNumber(c, std::bit_cast<int64_t>(v));
        break;
    case FieldType::Date:
        if (std::fabs(v) > 3e6) failValue(floatText(v), fieldName());
        setNumber(c, int64_t(std::floor(v)) + kSerialDateEpochJd);
        break;
    case FieldType::DateTime:
        if (std::fabs(v) > 3e6) failValue(floatText(v), fieldName());
        setNumber(c, std::llround((v + double(kSerialDateEpochJd)) * kMsPerDay));
        break;
    case FieldType::String:
    case FieldType::Memo:
        c.null = false;
        c.s = floatText(v);
        break;
    default:
        failValue(floatText(v), fieldName());
    }
    table_->d->emitFieldValue(index_);
}

// Money, Float, Date, DateTime and Blob fields refuse a boolean.
void Field::setAsBoolean(bool v)
{
    MemTable::Impl& d = *table_->d;
    Cell& c = d.editCell(index_);
    switch (dataType()) {
    case FieldType::Boolean:
    case FieldType::Integer:
    case FieldType::LargeInt:
        setNumber(c, v);
        break;
    case FieldType::String:
    case FieldType::Memo:
        c.null = false;
        c.s = v ? QStringLiteral("True") : QStringLiteral("False");
        break;
    default:
        failValue(v ? QStringLiteral("True") : QStringLiteral("False"), fieldName());
    }
    table_->d->emitFieldValue(index_);
}

void Field::setAsDate(const QDate& v)
{
    // An invalid date clears the field rather than storing a value.
    if (!v.isValid()) {
        clear();
        return;
    }
    MemTable::Impl& d = *table_->d;
    switch (dataType()) {
    case FieldType::Date:
        setNumber(d.editCell(index_), v.toJulianDay());
        break;
    case FieldType::DateTime:
        setNumber(d.editCell(index_), detail::dateToMs(v));
        break;
    case FieldType::Float:
        // Float fields take the serial date number, the same mapping rawToDouble reads back.
        setNumber(d.editCell(index_), std::bit_cast<int64_t>(double(v.toJulianDay() - kSerialDateEpochJd)));
        break;
    case FieldType::String:
    case FieldType::Memo: {
        Cell& c = d.editCell(index_);
        c.null = false;
        c.s = dateText(v);
        break;
    }
    default:
        failValue(dateText(v), fieldName());
    }
    d.emitFieldValue(index_);
}

void Field::setAsDateTime(const QDateTime& v)
{
    MemTable::Impl& d = *table_->d;
    Cell& c = d.editCell(index_);
    // An invalid date-time resets the Cell to null.
    if (!v.isValid()) {
        c = Cell();
    } else {
        switch (dataType()) {
        case FieldType::Date:
            setNumber(c, v.date().toJulianDay());
            break;
        case FieldType::DateTime:
            setNumber(c, detail::dateTimeToMs(v));
            break;
        case FieldType::Float:
            setNumber(c, std::bit_cast<int64_t>(double(detail::dateTimeToMs(v)) / kMsPerDay -
                                                double(kSerialDateEpochJd)));
            break;
        case FieldType::String:
        case FieldType::Memo:
            c.null = false;
            // A midnight value is written as a plain date, so date-only values keep their short
            // text form.
            c.s = v.time() == QTime(0, 0) ? dateText(v.date()) : dateTimeText(v);
            break;
        default:
            failValue(dateTimeText(v), fieldName());
        }
    }
    table_->d->emitFieldValue(index_);
}

// String fields with a size above 0 keep only that many characters: size 10 and a 12-character
// text keep the first 10; Memo keeps everything. Other types trim and parse the text, and blank
// text clears the field.
void Field::setAsString(const QString& v)
{
    MemTable::Impl& d = *table_->d;
    const FieldType t = dataType();
    if (t == FieldType::String || t == FieldType::Memo) {
        Cell& c = d.editCell(index_);
        c.null = false;
        c.s = (t == FieldType::String && size() > 0 && v.size() > size()) ? v.left(size()) : v;
        table_->d->emitFieldValue(index_);
        return;
    }
    if (t == FieldType::Blob) {
        setAsBytes(v.toUtf8());
        return;
    }
    const QStringView s = QStringView(v).trimmed();
    if (s.isEmpty()) {
        clear();
        return;
    }
    switch (t) {
    case FieldType::Integer:
    case FieldType::LargeInt: {
        bool ok = false;
        const qlonglong n = s.toLongLong(&ok);
        // Decimal text is accepted only when its fraction is zero, then stored through
        // setAsLargeInt with that type's range checks.
        if (!ok) {
            auto m = Money::parse(s);
            if (!m) m = Money::parseBR(s);
            if (!m || m->units() % Money::Scale != 0)
                throw Error(QStringLiteral("'%1' não é um valor inteiro válido.").arg(v));
            setAsLargeInt(m->units() / Money::Scale);
            return;
        }
        setAsLargeInt(n);
        return;
    }
    case FieldType::Money: {
        auto m = Money::parse(s);
        if (!m) m = Money::parseBR(s);
        if (!m) throw Error(QStringLiteral("'%1' não é um valor numérico válido.").arg(v));
        setAsMoney(*m);
        return;
    }
    case FieldType::Float: {
        const auto f = parseFloatText(s);
        if (!f) throw Error(QStringLiteral("'%1' não é um valor numérico válido.").arg(v));
        setAsFloat(*f);
        return;
    }
    case FieldType::Boolean: {
        const auto b = parseBoolText(s);
        if (!b) throw Error(QStringLiteral("'%1' não é um valor lógico válido.").arg(v));
        setAsBoolean(*b);
        return;
    }
    case FieldType::Date:
    case FieldType::DateTime: {
        const auto ms = detail::parseDateTimeMs(s);
        if (!ms) throw Error(QStringLiteral("'%1' não é uma data válida.").arg(v));
        Cell& c = d.editCell(index_);
        // A Date field keeps only the day of the parsed moment, floored so times before midnight
        // of day zero fall on the earlier day.
        setNumber(c, t == FieldType::Date ? floorDiv(*ms, kMsPerDay) : *ms);
        d.emitFieldValue(index_);
        return;
    }
    default:
        break;
    }
}

void Field::setAsBytes(const QByteArray& v)
{
    MemTable::Impl& d = *table_->d;
    // setAsString sends Blob fields back here, so the two calls cannot bounce between each other.
    if (dataType() != FieldType::Blob) {
        setAsString(QString::fromUtf8(v));
        return;
    }
    Cell& c = d.editCell(index_);
    c.null = false;
    c.b = v;
    table_->d->emitFieldValue(index_);
}

// Dispatches on the variant's type, checking the custom Money type first. Unsigned 64-bit values
// above the qint64 maximum are refused, and any type not listed goes through its text form.
void Field::setValue(const QVariant& v)
{
    if (!v.isValid() || v.isNull()) {
        clear();
        return;
    }
    const QMetaType mt = v.metaType();
    if (mt == QMetaType::fromType<Money>()) return setAsMoney(v.value<Money>());
    switch (mt.id()) {
    case QMetaType::Bool:
        return setAsBoolean(v.toBool());
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
        return setAsLargeInt(v.toLongLong());
    case QMetaType::ULongLong:
    case QMetaType::ULong: {
        const qulonglong u = v.toULongLong();
        if (u > qulonglong(std::numeric_limits<qint64>::max())) failValue(v.toString(), fieldName());
        return setAsLargeInt(qint64(u));
    }
    case QMetaType::Double:
    case QMetaType::Float:
        return setAsFloat(v.toDouble());
    case QMetaType::QDate:
        return setAsDate(v.toDate());
    case QMetaType::QDateTime:
        return setAsDateTime(v.toDateTime());
    case QMetaType::QByteArray:
        return setAsBytes(v.toByteArray());
    default:
        return setAsString(v.toString());
    }
}

void Field::clear()
{
    // Resets the buffer cell to null; like every write it requires Edit or Insert state.
    Cell& c = table_->d->editCell(index_);
    c = Cell();
    table_->d->emitFieldValue(index_);
}

// -----------------------------------------------------------------------------------------------
// MemTable

MemTable::MemTable(QObject* parent) : QObject(parent), d(std::make_unique<Impl>(this)) {}
MemTable::~MemTable() = default;

Field* MemTable::addField(const QString& name, FieldType type, int size)
{
    FieldDef def;
    def.name = name;
    def.type = type;
    def.size = size;
    return addField(def);
}

// Allowed only while closed. Names are trimmed and must be unique ignoring case; a Money field
// with neither precision nor scale gets 18 and 2. Rows already held are dropped, since the other
// columns would have cells the new one lacks.
Field* MemTable::addField(const FieldDef& defIn)
{
    if (d->active) throw Error(QStringLiteral("Não é possível alterar os campos de uma tabela aberta."));
    FieldDef def = defIn;
    def.name = def.name.trimmed();
    if (def.name.isEmpty()) throw Error(QStringLiteral("Nome de campo vazio."));
    const QString key = def.name.toCaseFolded();
    if (d->byName.contains(key)) throw Error(QStringLiteral("Campo '%1' duplicado.").arg(def.name));
    if (def.type == FieldType::Money && def.precision == 0 && def.scale == 0) {
        def.precision = 18;
        def.scale = 2;
    }
    if (d->phys != 0) d->clearRows();
    const int idx = int(d->cols.size());
    Column col;
    col.def = def;
    // Adding a column invalidates the compiled filter (it refers to the column list).
    d->prog.reset();
    d->cols.push_back(std::move(col));
    // The Field object is owned by fields and shares idx with its column.
    d->fields.emplace_back(new Field(this, idx));
    d->byName.insert(key, idx);
    d->byExact.insert(def.name, idx);
    d->emitStructure();
    return d->fields.back().get();
}

void MemTable::clearFields()
{
    // Closes first, which may emit signals, then destroys every Field, so pointers handed out
    // earlier become invalid.
    close();
    d->clearRows();
    d->prog.reset();
    d->keys.clear();
    d->fields.clear();
    d->cols.clear();
    d->byName.clear();
    d->byExact.clear();
    d->buf.clear();
    d->emitStructure();
}

int MemTable::fieldCount() const
{
    return int(d->cols.size());
}
const FieldDef& MemTable::fieldDef(int index) const
{
    return d->cols.at(size_t(index)).def;
}
Field* MemTable::field(int index) const
{
    return d->fields.at(size_t(index)).get();
}
Field* MemTable::fieldByName(const QString& name) const
{
    // Throws when absent; findField is the variant that returns nullptr instead.
    if (Field* f = findField(name)) return f;
    throw Error(QStringLiteral("Campo '%1' não encontrado.").arg(name));
}
Field* MemTable::findField(const QString& name) const
{
    const int i = d->fieldIndex(name.trimmed());
    return i < 0 ? nullptr : d->fields[size_t(i)].get();
}
int MemTable::fieldIndex(const QString& name) const
{
    return d->fieldIndex(name.trimmed());
}

void MemTable::open()
{
    if (d->active) return;
    // Opens empty: rows come only through append and insert, setData or Loader. A sort or filter
    // that no longer fits the fields is dropped quietly.
    if (d->cols.empty()) throw Error(QStringLiteral("A tabela não tem campos definidos."));
    d->clearRows();
    d->active = true;
    d->resolveKeysQuietly();
    if (d->filtered) d->compileFilterQuietly();
    d->cursorFirst();
    d->setState(TableState::Browse);
    d->emitStructure();
    d->emitReset();
    d->emitCurrent();
}

void MemTable::close()
{
    // Drops rows and the edit buffer without posting; a pending edit is lost.
    if (!d->active) return;
    d->buf.clear();
    d->modified = false;
    d->active = false;
    d->clearRows();
    d->setState(TableState::Inactive);
    d->emitStructure();
    d->emitReset();
}

bool MemTable::active() const
{
    return d->active;
}

// ---- cursor ----

void MemTable::first()
{
    // Each navigation first posts or drops a pending edit through checkBrowse, which may throw.
    if (!d->active) return;
    d->checkBrowse();
    d->cursorFirst();
    d->emitCurrent();
}

void MemTable::next()
{
    if (!d->active) return;
    d->checkBrowse();
    // At the last row only eof is set and no signal is emitted, which ends a while (!eof()) loop.
    if (d->cur + 1 < int(d->view.size())) {
        ++d->cur;
        d->bof = d->eof = false;
        d->emitCurrent();
    } else {
        d->eof = true;
    }
}

void MemTable::prior()
{
    if (!d->active) return;
    d->checkBrowse();
    if (d->cur > 0) {
        --d->cur;
        d->bof = d->eof = false;
        d->emitCurrent();
    } else {
        d->bof = true;
    }
}

void MemTable::last()
{
    if (!d->active) return;
    d->checkBrowse();
    // eof is set at once, so a loop started with last() stops; bof is set only for an empty view.
    d->cur = int(d->view.size()) - 1;
    d->eof = true;
    d->bof = d->view.empty();
    d->emitCurrent();
}

bool MemTable::eof() const
{
    // An inactive table reports eof, bof and isEmpty as true.
    return !d->active || d->eof || d->view.empty();
}
bool MemTable::bof() const
{
    return !d->active || d->bof || d->view.empty();
}
bool MemTable::isEmpty() const
{
    return !d->active || d->view.empty();
}
int MemTable::recordCount() const
{
    return d->count();
}
int MemTable::recNo() const
{
    // A zero-based view position, -1 when closed or empty.
    return d->active && !d->view.empty() ? d->cur : -1;
}

void MemTable::setRecNo(int row)
{
    if (!d->active) return;
    d->checkBrowse();
    if (d->view.empty()) return;
    // Out-of-range requests are clamped: row 50 in a 10-row view goes to row 9; the flags are
    // reset even when the row does not change.
    row = std::clamp(row, 0, int(d->view.size()) - 1);
    d->bof = d->eof = false;
    if (row == d->cur) return;
    d->cur = row;
    d->emitCurrent();
}

// ---- editing ----

TableState MemTable::state() const
{
    return d->state;
}

void MemTable::append()
{
    if (!d->active) failClosed();
    d->checkBrowse();
    // Starts Insert with an all-null buffer; the row is not stored until post().
    d->loadBuffer(-1);
    d->modified = false;
    d->appendMode = true;
    d->insertBefore = -1;
    d->setState(TableState::Insert);
}

void MemTable::insert()
{
    if (!d->active) failClosed();
    d->checkBrowse();
    d->loadBuffer(-1);
    d->modified = false;
    d->appendMode = false;
    // Remembers the current slot, not its view position, because post() places the row in base;
    // compaction renumbers it.
    d->insertBefore = d->currentSlot();
    d->setState(TableState::Insert);
}

void MemTable::edit()
{
    if (!d->active) failClosed();
    if (d->editing()) return;
    // As in the classic data sets, editing an empty table starts a new row.
    if (d->view.empty()) {
        insert();
        return;
    }
    d->loadBuffer(d->currentSlot());
    d->modified = false;
    d->setState(TableState::Edit);
}

void MemTable::post()
{
    // Stores the buffer into a new or the current slot, then moves that slot to its sorted place
    // in order and, when it passes the filter, in view; the cursor follows the row.
    if (!d->editing()) failNotEditing();
    Impl& m = *d;
    const bool isNew = m.state == TableState::Insert;
    const int oldPos = isNew ? -1 : m.cur;
    uint32_t p;
    if (isNew) {
        p = m.newSlot();
        // Keeps rank the same size as phys so an appended slot can be ranked directly without a
        // rebuild.
        if (!m.rankDirty) m.rank.resize(m.phys);
        if (m.appendMode || m.insertBefore < 0) {
            m.base.push_back(p);
            if (!m.rankDirty) m.rank[p] = uint32_t(m.base.size() - 1);
        } else {
            // Inserting into the middle of base shifts every later rank, so rank is rebuilt by
            // ensureRank below.
            auto it = std::find(m.base.begin(), m.base.end(), uint32_t(m.insertBefore));
            m.base.insert(it, p);
            m.rankDirty = true;
        }
    } else {
        p = m.view[size_t(m.cur)];
    }
    m.storeBuffer(p);
    m.buf.clear();
    m.modified = false;

    // Put the row where the sort order wants it (ties keep the natural order) and check it
    // against the filter.
    m.ensureRank();
    // Sort order with natural order as tie-break, the same order rebuildOrder's stable sort
    // produces, so lower_bound finds the row's place in both order and view.
    auto less = [&m](uint32_t a, uint32_t b) {
        const int c = m.compareRows(a, b);
        return c ? c < 0 : m.rank[a] < m.rank[b];
    };
    // An edited row is taken out first, since changed key values may move it.
    if (!isNew) m.order.erase(std::find(m.order.begin(), m.order.end(), p));
    m.order.insert(std::lower_bound(m.order.begin(), m.order.end(), p, less), p);
    // oldPos is the row's view position before the edit, still valid since view has not changed
    // yet.
    if (!isNew) m.view.erase(m.view.begin() + oldPos);
    const bool visible = m.passes(p);
    int newPos = -1;
    if (visible) {
        const auto it = std::lower_bound(m.view.begin(), m.view.end(), p, less);
        newPos = int(it - m.view.begin());
        m.view.insert(it, p);
        m.cur = newPos;
        m.bof = m.eof = false;
    } else if (m.view.empty()) {
        m.cur = -1;
        m.bof = m.eof = true;
    } else {
        // A row the filter now hides leaves the cursor at the same view position, clamped: hiding
        // the last of 5 rows puts it on position 3.
        const int at = oldPos >= 0 ? oldPos : m.cur;
        m.cur = std::clamp(at, 0, int(m.view.size()) - 1);
        m.bof = m.eof = false;
    }
    m.setState(TableState::Browse);
    // Listeners get the narrowest signal: rowChanged when the row stayed in place, else a removal
    // at its old position and an insertion at the new one.
    if (!m.disabled) {
        if (isNew) {
            if (visible) emit rowInserted(newPos);
        } else if (visible && newPos == oldPos) {
            emit rowChanged(newPos);
        } else {
            emit rowRemoved(oldPos);
            if (visible) emit rowInserted(newPos);
        }
    }
    m.emitCurrent();
}

void MemTable::cancel()
{
    // Discards the buffer; no stored row changes, so only the state and current-row signals are
    // emitted.
    if (!d->editing()) return;
    d->buf.clear();
    d->modified = false;
    d->setState(TableState::Browse);
    d->emitCurrent();
}

void MemTable::deleteRecord()
{
    if (!d->active) failClosed();
    // In Insert state delete only abandons the new row; in Edit the changes are dropped before the
    // stored row is deleted.
    if (d->state == TableState::Insert) {
        cancel();
        return;
    }
    if (d->state == TableState::Edit) cancel();
    Impl& m = *d;
    if (m.view.empty()) throw Error(QStringLiteral("Operação não permitida em uma tabela vazia."));
    const int pos = m.cur;
    // The row leaves all three slot lists and its cells are emptied, but the slot stays allocated
    // and flagged dead until compaction.
    const uint32_t p = m.view[size_t(pos)];
    m.view.erase(m.view.begin() + pos);
    m.order.erase(std::find(m.order.begin(), m.order.end(), p));
    m.base.erase(std::find(m.base.begin(), m.base.end(), p));
    m.rankDirty = true; // ranks after the gap shift; a row appended later must rank last
    m.dead[p] = 1;
    ++m.deadCount;
    for (Column& c : m.cols) {
        if (c.isString()) {
            c.garbage += c.len[p];
            c.len[p] = 0;
        } else if (c.isBlob()) {
            c.blobs[p] = QByteArray();
        }
        c.null[p] = 1;
    }
    // Keeps the cursor at the same view position, which now shows the next row.
    if (m.view.empty()) {
        m.cur = -1;
        m.bof = m.eof = true;
    } else if (pos >= int(m.view.size())) {
        // The last row went: the cursor sits on the new last row, past the end for loops.
        m.cur = int(m.view.size()) - 1;
        m.eof = true;
        m.bof = false;
    } else {
        m.bof = m.eof = false;
    }
    // Compaction renumbers slots but not view positions, so pos is still right for the signal.
    m.compactIfWorthIt();
    if (!m.disabled) emit rowRemoved(pos);
    m.emitCurrent();
}

void MemTable::copyRecord(const MemTable& source)
{
    // Copies same-named fields from the source's current record, or its edit buffer, into this
    // table's buffer, entering Edit (or Insert on an empty table) if needed. Fields the source
    // lacks keep their values.
    if (!d->active) failClosed();
    if (!d->editing()) edit();
    for (size_t i = 0; i < d->fields.size(); ++i) {
        const Field* src = source.findField(d->cols[i].def.name);
        if (!src) continue;
        Field* dst = d->fields[i].get();
        // Same types copy the raw value; different types convert through QVariant and setValue,
        // which may throw.
        if (src->dataType() == dst->dataType()) {
            const Raw r = source.d->current(src->index());
            Cell& c = d->editCell(int(i));
            c = Cell();
            if (!r.null) {
                c.null = false;
                if (detail::isStringType(r.type))
                    c.s = r.s.toString();
                else if (r.type == FieldType::Blob)
                    c.b = r.b ? *r.b : QByteArray();
                else
                    c.i = r.i;
                // String sizes may differ between tables, so the copy is cut to this field's size
                // like setAsString does.
                if (r.type == FieldType::String && dst->size() > 0 && c.s.size() > dst->size())
                    c.s.truncate(dst->size());
            }
            d->emitFieldValue(int(i));
        } else {
            dst->setValue(src->value());
        }
    }
}

// ---- search ----

namespace {

// One key of a locate: the wanted value converted once to the column's kind.
struct KeyMatcher
{
    int col = 0;
    FieldType type = FieldType::String;
    bool wantNull = false;
    bool impossible = false; // the value cannot equal anything in this column
    // __int128 because a 64-bit integer times Money::Scale can exceed int64.
    __int128 units = 0;      // numbers as money units
    double dbl = 0;
    // Set for Float columns and for double search values; numbers then compare as doubles instead
    // of money units.
    bool useDouble = false;
    // Date keys hold a julian day and DateTime keys milliseconds, the columns' own encodings.
    int64_t i = 0; // booleans, dates (julian), date-times (ms)
    QString text;
    QByteArray bytes;
    LocateOptions opt;

    // Null cells match only a null key. Text compares whole or, with partialKey, as a prefix,
    // ignoring case when asked; Blob compares bytes exactly.
    bool match(const Column& c, uint32_t p) const
    {
        if (c.null[p]) return wantNull;
        if (wantNull || impossible) return false;
        switch (type) {
        case FieldType::Integer:
        case FieldType::LargeInt:
            if (useDouble) return double(c.num[p]) == dbl;
            return __int128(c.num[p]) * Money::Scale == units;
        case FieldType::Money:
            if (useDouble) return double(c.num[p]) / Money::Scale == dbl;
            return __int128(c.num[p]) == units;
        case FieldType::Float:
            return c.dbl(p) == dbl;
        case FieldType::Boolean:
            return (c.num[p] != 0) == (i != 0);
        case FieldType::Date:
        case FieldType::DateTime:
            return c.num[p] == i;
        case FieldType::String:
        case FieldType::Memo: {
            const QStringView s = c.str(p);
            const Qt::CaseSensitivity cs = opt.caseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive;
            if (opt.partialKey) return s.startsWith(text, cs);
            return s.size() == text.size() && s.compare(text, cs) == 0;
        }
        case FieldType::Blob:
            return c.blobs[p] == bytes;
        }
        return false;
    }
};

// Converts the wanted value once to the column's encoding so the scan only compares stored
// numbers; a value that cannot convert marks the key impossible instead of throwing.
KeyMatcher makeMatcher(const Column& c, int col, const QVariant& v, LocateOptions opt)
{
    KeyMatcher k;
    k.col = col;
    k.type = c.def.type;
    k.opt = opt;
    if (!v.isValid() || v.isNull()) {
        k.wantNull = true;
        return k;
    }
    const QMetaType mt = v.metaType();
    const bool isMoney = mt == QMetaType::fromType<Money>();
    const int id = mt.id();
    const bool isText = id == QMetaType::QString || id == QMetaType::QByteArray;
    const bool isFloat = id == QMetaType::Double || id == QMetaType::Float;
    switch (k.type) {
    case FieldType::Integer:
    case FieldType::LargeInt:
    case FieldType::Money:
    case FieldType::Float: {
        // Money keys carry both exact units and a double, so Integer and Money columns compare
        // exactly and Float columns by double.
        if (isMoney) {
            k.units = v.value<Money>().units();
            k.dbl = v.value<Money>().toDouble();
        } else if (isFloat) {
            k.dbl = v.toDouble();
            k.useDouble = true;
        } else if (isText) {
            auto m = Money::parse(QStringView(v.toString()));
            if (!m) m = Money::parseBR(v.toString());
            if (!m) {
                k.impossible = true;
                break;
            }
            k.units = m->units();
            k.dbl = m->toDouble();
        } else if (id == QMetaType::Bool) {
            k.units = v.toBool() ? Money::Scale : 0;
            k.dbl = v.toBool();
        } else {
            bool ok = false;
            const qlonglong n = v.toLongLong(&ok);
            if (!ok) {
                k.impossible = true;
                break;
            }
            k.units = __int128(n) * Money::Scale;
            k.dbl = double(n);
        }
        // Float columns always compare as doubles, whatever the key's own type.
        if (k.type == FieldType::Float) k.useDouble = true;
        break;
    }
    case FieldType::Boolean:
        if (isText) {
            const auto b = parseBoolText(v.toString());
            if (!b)
                k.impossible = true;
            else
                k.i = *b;
        } else if (isMoney) {
            k.i = !v.value<Money>().isZero();
        } else {
            k.i = v.toBool();
        }
        break;
    case FieldType::Date:
    case FieldType::DateTime: {
        std::optional<int64_t> ms;
        if (id == QMetaType::QDate && v.toDate().isValid())
            ms = detail::dateToMs(v.toDate());
        else if (id == QMetaType::QDateTime && v.toDateTime().isValid())
            ms = detail::dateTimeToMs(v.toDateTime());
        else if (isText)
            ms = detail::parseDateTimeMs(v.toString());
        if (!ms) {
            k.impossible = true;
            break;
        }
        // A Date column can only equal a value on a day boundary: a date-time with a time of day
        // makes the key impossible.
        if (k.type == FieldType::Date) {
            if (*ms % kMsPerDay != 0) k.impossible = true;
            k.i = floorDiv(*ms, kMsPerDay);
        } else {
            k.i = *ms;
        }
        break;
    }
    case FieldType::String:
    case FieldType::Memo:
        // Values become the same text forms rawToString produces, so a QDate searched in a String
        // column matches "dd/MM/yyyy" text.
        if (isMoney)
            k.text = v.value<Money>().toString();
        else if (id == QMetaType::QDate)
            k.text = dateText(v.toDate());
        else if (id == QMetaType::QDateTime)
            k.text = dateTimeText(v.toDateTime());
        else if (id == QMetaType::Bool)
            k.text = v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
        else
            k.text = v.toString();
        break;
    case FieldType::Blob:
        k.bytes = v.toByteArray();
        break;
    }
    return k;
}

std::vector<KeyMatcher> makeMatchers(const MemTable& t, const std::vector<Column>& cols,
                                     const QString& keyFields, const QVariant& keyValues, LocateOptions opt)
{
    // Field names are separated by ';'. One name takes a plain value or a one-element list;
    // several names need a list of the same length. Unknown names throw through fieldByName.
    const QStringList names = keyFields.split(u';', Qt::SkipEmptyParts);
    if (names.isEmpty()) throw Error(QStringLiteral("Nenhum campo de pesquisa informado."));
    QVariantList values;
    if (names.size() == 1) {
        values.append(keyValues.metaType().id() == QMetaType::QVariantList && keyValues.toList().size() == 1
                          ? keyValues.toList().first()
                          : keyValues);
    } else {
        values = keyValues.toList();
        if (values.size() != names.size())
            throw Error(
                QStringLiteral("Número de valores diferente do número de campos em '%1'.").arg(keyFields));
    }
    std::vector<KeyMatcher> out;
    for (qsizetype i = 0; i < names.size(); ++i) {
        const Field* f = t.fieldByName(names[i].trimmed());
        out.push_back(makeMatcher(cols[size_t(f->index())], f->index(), values[i], opt));
    }
    return out;
}

int findRow(const std::vector<Column>& cols, const std::vector<uint32_t>& view,
            const std::vector<KeyMatcher>& keys)
{
    // A linear scan of view positions where the first match wins; an impossible key makes the
    // result -1 without scanning.
    for (const KeyMatcher& k : keys)
        if (k.impossible && !k.wantNull) return -1;
    // The single-key case skips the inner loop over keys.
    if (keys.size() == 1) {
        const KeyMatcher& k = keys[0];
        const Column& c = cols[size_t(k.col)];
        for (size_t i = 0; i < view.size(); ++i)
            if (k.match(c, view[i])) return int(i);
        return -1;
    }
    for (size_t i = 0; i < view.size(); ++i) {
        bool all = true;
        for (const KeyMatcher& k : keys) {
            if (!k.match(cols[size_t(k.col)], view[i])) {
                all = false;
                break;
            }
        }
        if (all) return int(i);
    }
    return -1;
}

} // namespace

bool MemTable::locate(const QString& keyFields, const QVariant& keyValues, LocateOptions options)
{
    // Posts or drops a pending edit first, then moves the cursor to the first matching view row;
    // on a miss the cursor and flags are left untouched.
    if (!d->active) return false;
    d->checkBrowse();
    const auto keys = makeMatchers(*this, d->cols, keyFields, keyValues, options);
    const int row = findRow(d->cols, d->view, keys);
    if (row < 0) return false;
    d->bof = d->eof = false;
    if (row != d->cur) {
        d->cur = row;
        d->emitCurrent();
    }
    return true;
}

QVariant MemTable::lookup(const QString& keyFields, const QVariant& keyValues,
                          const QString& resultField) const
{
    // Unlike locate this leaves the cursor and any edit alone. Result field names are checked, and
    // may throw, before the search; one name gives a value, several give a QVariantList, no match
    // gives an invalid QVariant.
    if (!d->active) return QVariant();
    const auto keys = makeMatchers(*this, d->cols, keyFields, keyValues, {});
    const QStringList results = resultField.split(u';', Qt::SkipEmptyParts);
    std::vector<int> resultCols;
    for (const QString& r : results)
        resultCols.push_back(fieldByName(r.trimmed())->index());
    const int row = findRow(d->cols, d->view, keys);
    if (row < 0) return QVariant();
    if (resultCols.size() == 1) return valueAt(row, resultCols[0]);
    QVariantList out;
    for (int c : resultCols)
        out.append(valueAt(row, c));
    return out;
}

// ---- sort orders ----

void MemTable::setIndexFieldNames(const QString& fields)
{
    std::vector<SortKey> keys;
    // Resolving before touching state means a bad spec throws with the old sort intact; while
    // closed the spec is only stored and resolved quietly at open.
    if (d->active) keys = d->resolveSort(fields, false);
    d->checkBrowse();
    d->indexFields = fields.trimmed();
    d->indexName.clear();
    d->keys = std::move(keys);
    if (d->active) d->refresh(true);
}

QString MemTable::indexFieldNames() const
{
    return d->indexFields;
}

void MemTable::addIndex(const QString& name, const QString& fields, bool descending)
{
    if (name.trimmed().isEmpty()) throw Error(QStringLiteral("Nome de índice vazio."));
    // The fields are checked only while open; a closed table accepts any spec and drops a bad one
    // at open.
    if (d->active) d->resolveSort(fields, descending);
    Impl::NamedIndex n{name.trimmed(), fields, descending};
    for (Impl::NamedIndex& e : d->indexes) {
        if (e.name.compare(n.name, Qt::CaseInsensitive) == 0) {
            e = n;
            // Replacing the active index re-applies it, so the new definition takes effect at
            // once.
            if (d->indexName.compare(n.name, Qt::CaseInsensitive) == 0) setIndexName(n.name);
            return;
        }
    }
    d->indexes.push_back(n);
}

bool MemTable::hasIndex(const QString& name) const
{
    return d->findIndex(name.trimmed()) != nullptr;
}

void MemTable::deleteIndex(const QString& name)
{
    auto it = std::find_if(d->indexes.begin(), d->indexes.end(), [&](const Impl::NamedIndex& n) {
        return n.name.compare(name.trimmed(), Qt::CaseInsensitive) == 0;
    });
    if (it == d->indexes.end()) return;
    // Removing the active index returns the table to natural order.
    const bool wasActive = d->indexName.compare(it->name, Qt::CaseInsensitive) == 0;
    d->indexes.erase(it);
    if (wasActive) setIndexName(QString());
}

void MemTable::setIndexName(const QString& nameIn)
{
    const QString name = nameIn.trimmed();
    std::vector<SortKey> keys;
    if (!name.isEmpty()) {
        const Impl::NamedIndex* n = d->findIndex(name);
        // An unknown name throws even while closed, since registered indexes are known then too.
        if (!n) throw Error(QStringLiteral("Índice '%1' não encontrado.").arg(name));
        if (d->active) keys = d->resolveSort(n->fields, n->desc);
    }
    d->checkBrowse();
    d->indexName = name;
    d->indexFields.clear();
    d->keys = std::move(keys);
    if (d->active) d->refresh(true);
}

QString MemTable::indexName() const
{
    return d->indexName;
}

// ---- filter ----

void MemTable::setFilter(const QString& expression)
{
    // While a filter is on and the table open, the new expression is compiled before anything
    // changes, so a bad one throws and leaves the old filter in force. Otherwise the text is only
    // stored and compiled when filtering is switched on.
    if (d->filtered && d->active) {
        auto prog = detail::FilterProgram::compile(expression, d->cols);
        d->checkBrowse();
        d->filterText = expression;
        d->prog = std::move(prog);
        if (d->active) {
            d->rebuildView();
            d->cursorFirst();
            d->emitReset();
            d->emitCurrent();
        }
        return;
    }
    d->filterText = expression;
    d->prog.reset();
}

QString MemTable::filter() const
{
    return d->filterText;
}

void MemTable::setFiltered(bool on)
{
    // Nothing to do when the flag is unchanged, unless filtering is on in an open table with
    // filter text but no compiled program; then it is compiled now.
    if (on == d->filtered && (!on || d->prog || !d->active || d->filterText.trimmed().isEmpty())) return;
    if (on && d->active) {
        // Compiled before checkBrowse and before the flag changes, so a bad expression throws with
        // the table as it was.
        auto prog = detail::FilterProgram::compile(d->filterText, d->cols);
        d->checkBrowse();
        d->prog = std::move(prog);
    } else {
        d->checkBrowse();
        if (!on) d->prog.reset();
    }
    d->filtered = on;
    if (d->active) {
        d->rebuildView();
        d->cursorFirst();
        d->emitReset();
        d->emitCurrent();
    }
}

bool MemTable::filtered() const
{
    return d->filtered;
}

// ---- whole-table operations ----

void MemTable::setData(const MemTable& source)
{
    // Replaces this table's rows with the source's, leaving the table open in Browse with the
    // cursor on the first row.
    if (&source == this) return;
    if (d->editing()) cancel();
    const bool wasDisabled = d->disabled > 0;
    ++d->disabled; // one notification at the end
    // The same structure keeps this table's fields (and what the form set on them); another one
    // replaces them with copies of the source's.
    bool same = d->cols.size() == source.d->cols.size();
    for (size_t i = 0; same && i < d->cols.size(); ++i) {
        const FieldDef& a = d->cols[i].def;
        const FieldDef& b = source.d->cols[i].def;
        same = a.name == b.name && a.type == b.type && a.size == b.size && a.precision == b.precision &&
               a.scale == b.scale;
    }
    const bool wasActive = d->active;
    if (same) {
        d->clearRows();
    } else {
        clearFields();
        for (size_t i = 0; i < source.d->cols.size(); ++i) {
            Field* f = addField(source.d->cols[i].def);
            const Field* sf = source.d->fields[i].get();
            f->setDisplayFormat(sf->displayFormat());
            f->displayLabel = sf->displayLabel;
            f->displayWidth = sf->displayWidth;
            f->visible = sf->visible;
        }
    }
    Impl& m = *d;
    const Impl& s = *source.d;
    // Rows are copied in the source's natural order, skipping its dead slots, and each text goes
    // into a fresh pool in that order; slot r here is base position r there.
    if (s.active) {
        const size_t n = s.base.size();
        for (size_t c = 0; c < m.cols.size(); ++c) {
            Column& dst = m.cols[c];
            const Column& src = s.cols[c];
            dst.null.resize(n);
            if (dst.isString()) {
                dst.off.resize(n);
                dst.len.resize(n);
                // The total text length of live rows, so the new pool is allocated once.
                size_t chars = 0;
                for (uint32_t p : s.base)
                    chars += src.len[p];
                dst.pool.reserve(chars);
            } else if (dst.isBlob()) {
                dst.blobs.resize(n);
            } else {
                dst.num.resize(n);
            }
            for (size_t r = 0; r < n; ++r) {
                const uint32_t p = s.base[r];
                dst.null[r] = src.null[p];
                if (dst.isString()) {
                    dst.off[r] = uint32_t(dst.pool.size());
                    dst.len[r] = src.len[p];
                    dst.pool.insert(dst.pool.end(), src.pool.begin() + src.off[p],
                                    src.pool.begin() + src.off[p] + src.len[p]);
                } else if (dst.isBlob()) {
                    dst.blobs[r] = src.blobs[p];
                } else {
                    dst.num[r] = src.num[p];
                }
            }
        }
        m.phys = uint32_t(n);
        m.dead.assign(n, 0);
        m.base.resize(n);
        std::iota(m.base.begin(), m.base.end(), 0u);
        // Slots are already in natural order, so every slot's rank is its own number.
        m.rank = m.base;
    }
    m.active = true;
    m.resolveKeysQuietly();
    if (m.filtered) m.compileFilterQuietly();
    m.rebuildOrder();
    m.rebuildView();
    m.cursorFirst();
    m.setState(TableState::Browse);
    // A structure signal is owed only when fields were replaced or the table had been closed;
    // enableControls sends it with rowsReset and currentRowChanged.
    if (!same || !wasActive) m.pendStructure = true;
    // When the caller had already disabled controls, its own enableControls emits the owed
    // signals.
    if (wasDisabled) {
        --m.disabled;
    } else {
        enableControls();
    }
}

void MemTable::emptyDataSet()
{
    if (!d->active) return;
    // Keeps fields, sort and filter; only rows and any pending edit go.
    if (d->editing()) cancel();
    d->clearRows();
    d->emitReset();
    d->emitCurrent();
}

void MemTable::disableControls()
{
    // Nests: each call must be matched by one enableControls.
    ++d->disabled;
}

void MemTable::enableControls()
{
    if (d->disabled == 0) return;
    // Signals are emitted only when the outermost disable is undone; rowsReset and
    // currentRowChanged always follow, since row signals were not recorded while disabled.
    if (--d->disabled > 0) return;
    if (d->pendStructure) {
        d->pendStructure = false;
        emit structureChanged();
    }
    if (d->pendState) {
        d->pendState = false;
        emit stateChanged(d->state);
    }
    emit rowsReset();
    emit currentRowChanged(recNo());
}

bool MemTable::controlsDisabled() const
{
    return d->disabled > 0;
}

size_t MemTable::memoryUsage() const
{
    // An estimate: slot lists count 4 bytes per uint32 of capacity and dead one byte per slot.
    size_t b = sizeof(Impl);
    for (const Column& c : d->cols)
        b += sizeof(Column) + c.memoryBytes();
    b += d->dead.capacity() +
         4 * (d->base.capacity() + d->order.capacity() + d->view.capacity() + d->rank.capacity());
    return b;
}

// ---- fast read access ----

bool MemTable::isNullAt(int row, int col) const
{
    // Out-of-range positions and a closed table read as null rather than throwing.
    if (!d->valid(row, col)) return true;
    return d->cols[size_t(col)].null[d->view[size_t(row)]] != 0;
}

qint64 MemTable::intAt(int row, int col) const
{
    // Integer, LargeInt and Date (julian day) return the stored number directly; other types go
    // through rawToInt64, which may throw on unreadable text.
    if (!d->valid(row, col)) return 0;
    const Column& c = d->cols[size_t(col)];
    const uint32_t p = d->view[size_t(row)];
    if (c.null[p]) return 0;
    switch (c.def.type) {
    case FieldType::Integer:
    case FieldType::LargeInt:
    case FieldType::Date:
        return c.num[p];
    case FieldType::Boolean:
        return c.num[p] != 0;
    default:
        return rawToInt64(rawFromColumn(c, p), c.def.name);
    }
}

Money MemTable::moneyAt(int row, int col) const
{
    if (!d->valid(row, col)) return Money();
    const Column& c = d->cols[size_t(col)];
    const uint32_t p = d->view[size_t(row)];
    // Money columns skip the Raw conversion; other types convert and may throw.
    if (c.def.type == FieldType::Money) return c.null[p] ? Money() : Money::fromUnits(c.num[p]);
    return rawToMoney(rawFromColumn(c, p), c.def.name);
}

double MemTable::floatAt(int row, int col) const
{
    if (!d->valid(row, col)) return 0;
    const Column& c = d->cols[size_t(col)];
    return rawToDouble(rawFromColumn(c, d->view[size_t(row)]), c.def.name);
}

QDate MemTable::dateAt(int row, int col) const
{
    if (!d->valid(row, col)) return QDate();
    const Column& c = d->cols[size_t(col)];
    return rawToDate(rawFromColumn(c, d->view[size_t(row)]), c.def.name);
}

QDateTime MemTable::dateTimeAt(int row, int col) const
{
    if (!d->valid(row, col)) return QDateTime();
    const Column& c = d->cols[size_t(col)];
    return rawToDateTime(rawFromColumn(c, d->view[size_t(row)]), c.def.name);
}

QDate MemTable::dateTimePartsAt(int row, int col, QTime* time) const
{
    // Splits without building a QDateTime; floorDiv keeps negative milliseconds on the earlier
    // day, so the time part is never negative. Columns other than Date and DateTime give an
    // invalid date.
    if (time) *time = QTime();
    if (!d->valid(row, col)) return QDate();
    const Column& c = d->cols[size_t(col)];
    const uint32_t p = d->view[size_t(row)];
    if (c.null[p]) return QDate();
    if (c.def.type == FieldType::Date) {
        if (time) *time = QTime(0, 0);
        return QDate::fromJulianDay(c.num[p]);
    }
    if (c.def.type != FieldType::DateTime) return QDate();
    const int64_t ms = c.num[p];
    const int64_t day = floorDiv(ms, kMsPerDay);
    if (time) *time = QTime::fromMSecsSinceStartOfDay(int(ms - day * kMsPerDay));
    return QDate::fromJulianDay(day);
}

QStringView MemTable::stringAt(int row, int col) const
{
    // A view into the pool without copying, valid only until the table's text storage changes;
    // non-text columns give a null view rather than a conversion.
    if (!d->valid(row, col)) return QStringView();
    const Column& c = d->cols[size_t(col)];
    const uint32_t p = d->view[size_t(row)];
    if (!c.isString() || c.null[p]) return QStringView();
    return c.str(p);
}

QByteArray MemTable::bytesAt(int row, int col) const
{
    if (!d->valid(row, col)) return QByteArray();
    const Column& c = d->cols[size_t(col)];
    const uint32_t p = d->view[size_t(row)];
    if (c.null[p]) return QByteArray();
    if (c.isBlob()) return c.blobs[p];
    // Non-Blob values become their rawToString text in UTF-8.
    return rawToString(rawFromColumn(c, p)).toUtf8();
}

QVariant MemTable::valueAt(int row, int col) const
{
    if (!d->valid(row, col)) return QVariant();
    return rawToVariant(rawFromColumn(d->cols[size_t(col)], d->view[size_t(row)]));
}

QString MemTable::displayTextAt(int row, int col) const
{
    if (!d->valid(row, col)) return QString();
    // Uses the same formatter as Field::displayText, with that column's display format.
    return rawDisplay(rawFromColumn(d->cols[size_t(col)], d->view[size_t(row)]),
                      d->fields[size_t(col)]->displayFormat());
}

// ---- bulk loading ----

MemTable::Loader::Loader(MemTable& target) : t_(target)
{
    // Starting a load discards any edit, every sort and named index and all fields, which also
    // closes the table until finish().
    Impl& m = *t_.d;
    if (m.editing()) t_.cancel();
    m.indexFields.clear();
    m.indexName.clear();
    m.indexes.clear();
    m.keys.clear();
    t_.clearFields();
}

MemTable::Loader::~Loader()
{
    // A Loader destroyed without finish(), for example when an exception unwinds, leaves the table
    // with no fields rather than half loaded.
    if (!finished_) t_.clearFields();
}

int MemTable::Loader::addField(const FieldDef& def)
{
    return t_.addField(def)->index();
}

void MemTable::Loader::reserve(int rows)
{
    // Reserves every per-slot array, including the dead flags, so loading known counts does not
    // reallocate.
    if (rows <= 0) return;
    Impl& m = *t_.d;
    for (Column& c : m.cols) {
        c.null.reserve(size_t(rows));
        if (c.isString()) {
            c.off.reserve(size_t(rows));
            c.len.reserve(size_t(rows));
        } else if (c.isBlob()) {
            c.blobs.reserve(size_t(rows));
        } else {
            c.num.reserve(size_t(rows));
        }
    }
    m.dead.reserve(size_t(rows));
}

void MemTable::Loader::reserveText(int col, qsizetype chars)
{
    Impl& m = *t_.d;
    if (col < 0 || size_t(col) >= m.cols.size() || chars <= 0) return;
    Column& c = m.cols[size_t(col)];
    if (!c.isString()) return;
    // Capped at UINT32_MAX because text offsets are uint32.
    c.pool.reserve(std::min<size_t>(size_t(chars), UINT32_MAX));
}

void MemTable::Loader::beginRow()
{
    // Every setter writes to slot phys - 1, the one made here; cells not set stay null.
    t_.d->newSlot();
}

void MemTable::Loader::setNull(int col)
{
    Impl& m = *t_.d;
    Column& c = m.cols[size_t(col)];
    // Text length is counted as garbage so finish(order) and compaction know how much pool is
    // unused.
    const uint32_t r = m.phys - 1;
    if (c.isString()) {
        c.garbage += c.len[r];
        c.len[r] = 0;
    } else if (c.isBlob()) {
        c.blobs[r] = QByteArray();
    } else {
        c.num[r] = 0;
    }
    c.null[r] = 1;
}

// Integer, LargeInt, Date and DateTime store v as is, so a Date takes it as a julian day and a
// DateTime as milliseconds. Money is scaled by Money::Scale.
void MemTable::Loader::setInt(int col, qint64 v)
{
    Impl& m = *t_.d;
    Column& c = m.cols[size_t(col)];
    const uint32_t r = m.phys - 1;
    switch (c.def.type) {
    case FieldType::Boolean:
        c.num[r] = v != 0;
        break;
    case FieldType::Money:
        c.num[r] = v * Money::Scale;
        break;
    case FieldType::Float:
        c.num[r] = std::bit_cast<int64_t>(double(v));
        break;
    case FieldType::String:
    case FieldType::Memo:
        c.setString(r, QString::number(v));
        break;
    case FieldType::Blob:
        c.blobs[r] = QByteArray::number(v);
        break;
    default:
        c.num[r] = v;
    }
    c.null[r] = 0;
}

// Types that cannot take money (dates, Blob) return early and leave the cell as it was, null if
// never set.
void MemTable::Loader::setMoney(int col, Money v)
{
    Impl& m = *t_.d;
    Column& c = m.cols[size_t(col)];
    const uint32_t r = m.phys - 1;
    switch (c.def.type) {
    case FieldType::Money:
        c.num[r] = v.units();
        break;
    case FieldType::Float:
        c.num[r] = std::bit_cast<int64_t>(v.toDouble());
        break;
    case FieldType::Integer:
    case FieldType::LargeInt:
        c.num[r] = v.rounded(0).units() / Money::Scale;
        break;
    case FieldType::Boolean:
        c.num[r] = !v.isZero();
        break;
    case FieldType::String:
    case FieldType::Memo:
        c.setString(r, v.toString());
        break;
    default:
        return;
    }
    c.null[r] = 0;
}

// Integer targets use std::llround; NaN and values beyond the bound are skipped and leave the cell
// unset. Dates and Blob ignore floats.
void MemTable::Loader::setFloat(int col, double v)
{
    Impl& m = *t_.d;
    Column& c = m.cols[size_t(col)];
    const uint32_t r = m.phys - 1;
    switch (c.def.type) {
    case FieldType::Float:
        c.num[r] = std::bit_cast<int64_t>(v);
        break;
    case FieldType::Money:
        c.num[r] = Money::fromDouble(v).units();
        break;
    case FieldType::Integer:
    case FieldType::LargeInt:
        if (!(std::fabs(v) < 9.2e18)) return;
        c.num[r] = std::llround(v);
        break;
    case FieldType::Boolean:
        c.num[r] = v != 0;
        break;
    case FieldType::String:
    case FieldType::Memo:
        c.setString(r, floatText(v));
        break;
    default:
        return;
    }
    c.null[r] = 0;
}

void MemTable::Loader::setDate(int col, const QDate& v)
{
    // An invalid date writes null, as the field setters clear on one.
    if (!v.isValid()) return setNull(col);
    Impl& m = *t_.d;
    Column& c = m.cols[size_t(col)];
    const uint32_t r = m.phys - 1;
    switch (c.def.type) {
    case FieldType::Date:
        c.num[r] = v.toJulianDay();
        break;
    case FieldType::DateTime:
        c.num[r] = detail::dateToMs(v);
        break;
    case FieldType::String:
    case FieldType::Memo:
        c.setString(r, dateText(v));
        break;
    default:
        return;
    }
    c.null[r] = 0;
}

void MemTable::Loader::setDateTime(int col, const QDateTime& v)
{
    if (!v.isValid()) return setNull(col);
    Impl& m = *t_.d;
    Column& c = m.cols[size_t(col)];
    const uint32_t r = m.phys - 1;
    switch (c.def.type) {
    case FieldType::Date:
        c.num[r] = v.date().toJulianDay();
        break;
    case FieldType::DateTime:
        c.num[r] = detail::dateTimeToMs(v);
        break;
    case FieldType::String:
    case FieldType::Memo:
        c.setString(r, v.time() == QTime(0, 0) ? dateText(v.date()) : dateTimeText(v));
        break;
    default:
        return;
    }
    c.null[r] = 0;
}

// An invalid time counts as midnight, and a midnight value is written to text columns as a plain
// date.
void MemTable::Loader::setDateTime(int col, const QDate& date, const QTime& time)
{
    if (!date.isValid()) return setNull(col);
    Impl& m = *t_.d;
    Column& c = m.cols[size_t(col)];
    const uint32_t r = m.phys - 1;
    const int64_t ms = detail::dateToMs(date) + (time.isValid() ? time.msecsSinceStartOfDay() : 0);
    switch (c.def.type) {
    case FieldType::Date:
        c.num[r] = date.toJulianDay();
        break;
    case FieldType::DateTime:
        c.num[r] = ms;
        break;
    case FieldType::String:
    case FieldType::Memo:
        c.setString(r, time.isValid() && time.msecsSinceStartOfDay() != 0
                           ? dateTimeText(detail::msToDateTime(ms))
                           : dateText(date));
        break;
    default:
        return;
    }
    c.null[r] = 0;
}

// Typed columns convert as a field would, except that numbers use only Money::parse and unreadable
// text leaves the cell unset instead of throwing.
void MemTable::Loader::setString(int col, QStringView v)
{
    Impl& m = *t_.d;
    Column& c = m.cols[size_t(col)];
    const uint32_t r = m.phys - 1;
    if (c.isString()) {
        c.setString(r, v);
    } else if (c.isBlob()) {
        c.blobs[r] = v.toUtf8();
        c.null[r] = 0;
    } else {
        // Text for a typed column: convert as a field would; unreadable text stays null.
        const QString s = v.toString();
        if (s.trimmed().isEmpty()) return setNull(col);
        switch (c.def.type) {
        case FieldType::Integer:
        case FieldType::LargeInt:
        case FieldType::Money: {
            // Integer columns get the parsed amount rounded to whole units through setMoney.
            const auto mo = Money::parse(QStringView(s));
            if (!mo) return setNull(col);
            setMoney(col, *mo);
            return;
        }
        case FieldType::Float: {
            const auto f = parseFloatText(s);
            if (f) setFloat(col, *f);
            return;
        }
        case FieldType::Boolean: {
            const auto b = parseBoolText(s);
            if (b) setInt(col, *b);
            return;
        }
        default: {
            const auto ms = detail::parseDateTimeMs(s);
            if (!ms) return;
            // Date columns keep only the day, floored as elsewhere; DateTime keeps the
            // milliseconds.
            c.num[m.phys - 1] = c.def.type == FieldType::Date ? floorDiv(*ms, kMsPerDay) : *ms;
            c.null[m.phys - 1] = 0;
            return;
        }
        }
    }
}

void MemTable::Loader::setStringUtf8(int col, std::string_view utf8)
{
    Impl& m = *t_.d;
    Column& c = m.cols[size_t(col)];
    // Text columns take the UTF-8 directly; other types decode it and convert as setString does.
    if (c.isString()) {
        c.setStringUtf8(m.phys - 1, utf8);
        return;
    }
    setString(col, QString::fromUtf8(utf8.data(), qsizetype(utf8.size())));
}

// Blob takes the bytes, text columns read them as UTF-8, and other types ignore them.
void MemTable::Loader::setBytes(int col, QByteArray v)
{
    Impl& m = *t_.d;
    Column& c = m.cols[size_t(col)];
    const uint32_t r = m.phys - 1;
    if (c.isBlob()) {
        c.blobs[r] = std::move(v);
        c.null[r] = 0;
    } else if (c.isString()) {
        c.setStringUtf8(r, std::string_view(v.constData(), size_t(v.size())));
    }
}

void MemTable::Loader::endRow() {}

// order[i] is the slot that becomes row i and must name each slot exactly once. Example: order {2,
// 0, 1} puts the third loaded row first.
void MemTable::Loader::finish(std::vector<uint32_t> order)
{
    Impl& m = *t_.d;
    if (order.size() != m.phys) throw Error(QStringLiteral("Ordem de linhas inválida."));
    std::vector<uint8_t> seen(m.phys, 0);
    for (const uint32_t p : order) {
        if (p >= m.phys || seen[p]) throw Error(QStringLiteral("Ordem de linhas inválida."));
        seen[p] = 1;
    }
    // The rows are moved into that order, texts included, so reading them in order (a document
    // of a hundred thousand rows) walks memory forwards instead of jumping for every cell.
    auto permute = [&order](auto& values) {
        std::remove_reference_t<decltype(values)> moved;
        moved.reserve(values.size());
        for (const uint32_t p : order)
            moved.push_back(std::move(values[p]));
        values.swap(moved);
    };
    for (detail::Column& c : m.cols) {
        permute(c.null);
        if (c.isString()) {
            std::vector<char16_t> pool;
            // Only live text is copied, so the new pool leaves out the garbage counted by setNull
            // and overwritten texts.
            pool.reserve(c.pool.size() - std::min(c.garbage, c.pool.size()));
            std::vector<uint32_t> off;
            off.reserve(order.size());
            for (const uint32_t p : order) {
                off.push_back(uint32_t(pool.size()));
                pool.insert(pool.end(), c.pool.begin() + c.off[p], c.pool.begin() + c.off[p] + c.len[p]);
            }
            permute(c.len);
            c.off.swap(off);
            c.pool.swap(pool);
            c.garbage = 0;
        } else if (c.isBlob()) {
            permute(c.blobs);
        } else {
            permute(c.num);
        }
    }
    // The dead flags move with the rows so every per-slot array stays aligned.
    permute(m.dead);
    finish();
}

// Natural order is slot order, so base and rank are the identity; sort keys are empty after the
// Loader cleared them, and the filter is compiled quietly before the view is built and signals go
// out.
void MemTable::Loader::finish()
{
    Impl& m = *t_.d;
    if (m.cols.empty()) throw Error(QStringLiteral("A tabela não tem campos definidos."));
    m.base.resize(m.phys);
    std::iota(m.base.begin(), m.base.end(), 0u);
    m.rank = m.base;
    m.rankDirty = false;
    m.active = true;
    if (m.filtered) m.compileFilterQuietly();
    m.rebuildOrder();
    m.rebuildView();
    m.cursorFirst();
    finished_ = true;
    m.setState(TableState::Browse);
    m.emitStructure();
    m.emitReset();
    m.emitCurrent();
}

} // namespace orv
