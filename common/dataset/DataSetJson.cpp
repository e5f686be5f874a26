// The FireDAC JSON storage format, read straight into a MemTable and written straight from one:
// no intermediate JSON tree, one pass over the bytes each way.
#include "dataset/DataSetJson.h"

#include "dataset/JsonScan.h"


#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <unordered_map>

namespace orv {

namespace {

using json::Num;
using json::Scanner;
using json::Str;

// How a column's values are read from and written to the document.
enum class Conv : uint8_t { Int32, Int64, Money, Float, Bool, Date, DateTime, Text, Blob };

// One row of the type table: the format's data type name, the field type it loads as, and the
// conversion used for its values.
struct TypeInfo
{
    std::string_view name;
    FieldType type;
    Conv conv;
};

// Every data type name of the format that maps onto a field type of ours.
constexpr TypeInfo knownTypes[] = {
    {"Boolean", FieldType::Boolean, Conv::Bool},
    {"SByte", FieldType::Integer, Conv::Int32},
    {"Int16", FieldType::Integer, Conv::Int32},
    {"Int32", FieldType::Integer, Conv::Int32},
    {"Byte", FieldType::Integer, Conv::Int32},
    {"UInt16", FieldType::Integer, Conv::Int32},
    {"Int64", FieldType::LargeInt, Conv::Int64},
    {"UInt32", FieldType::LargeInt, Conv::Int64},
    {"UInt64", FieldType::LargeInt, Conv::Int64},
    {"Single", FieldType::Float, Conv::Float},
    {"Double", FieldType::Float, Conv::Float},
    {"Extended", FieldType::Float, Conv::Float},
    {"Currency", FieldType::Money, Conv::Money},
    {"BCD", FieldType::Money, Conv::Money},
    {"FmtBCD", FieldType::Money, Conv::Money},
    {"Date", FieldType::Date, Conv::Date},
    {"DateTime", FieldType::DateTime, Conv::DateTime},
    {"DateTimeStamp", FieldType::DateTime, Conv::DateTime},
    // A time of day has no field type of its own here; its text is kept as written.
    {"Time", FieldType::String, Conv::Text},
    {"AnsiString", FieldType::String, Conv::Text},
    {"WideString", FieldType::String, Conv::Text},
    {"FixedChar", FieldType::String, Conv::Text},
    {"FixedWideChar", FieldType::String, Conv::Text},
    {"GUID", FieldType::String, Conv::Text},
    {"Memo", FieldType::Memo, Conv::Text},
    {"WideMemo", FieldType::Memo, Conv::Text},
    {"HMemo", FieldType::Memo, Conv::Text},
    {"WideHMemo", FieldType::Memo, Conv::Text},
    {"XML", FieldType::Memo, Conv::Text},
    {"Blob", FieldType::Blob, Conv::Blob},
    {"HBlob", FieldType::Blob, Conv::Blob},
    {"HBFile", FieldType::Blob, Conv::Blob},
    {"ByteString", FieldType::Blob, Conv::Blob},
    {"Bytes", FieldType::Blob, Conv::Blob},
    {"VarBytes", FieldType::Blob, Conv::Blob},
};

// Linear, case-sensitive search of knownTypes; an unknown name gives nullptr, which columnList
// reports as an error.
const TypeInfo* findType(std::string_view name)
{
    for (const TypeInfo& t : knownTypes)
        if (t.name == name) return &t;
    return nullptr;
}

// Picks the value conversion for a field type. Inferred columns use it because they have no format
// type name; any type not listed falls back to text.
Conv convFor(FieldType t)
{
    switch (t) {
    case FieldType::Integer:
        return Conv::Int32;
    case FieldType::LargeInt:
        return Conv::Int64;
    case FieldType::Money:
        return Conv::Money;
    case FieldType::Float:
        return Conv::Float;
    case FieldType::Boolean:
        return Conv::Bool;
    case FieldType::Date:
        return Conv::Date;
    case FieldType::DateTime:
        return Conv::DateTime;
    case FieldType::String:
    case FieldType::Memo:
        return Conv::Text;
    case FieldType::Blob:
        return Conv::Blob;
    }
    return Conv::Text;
}

// Treats the bytes as UTF-8 and returns them as a QString for messages and field names.
QString qs(std::string_view utf8)
{
    return QString::fromUtf8(utf8.data(), qsizetype(utf8.size()));
}

// ---- value conversions ----------------------------------------------------------------------

bool parseInt(std::string_view s, qint64& out)
{
    // JSON-validated integral text: optional '-', digits.
    const bool neg = !s.empty() && s[0] == '-';
    uint64_t v = 0;
    // A negative number may reach one more than INT64_MAX in magnitude, so "-9223372036854775808"
    // parses while the same digits without the sign fail.
    const uint64_t limit =
        neg ? uint64_t(std::numeric_limits<qint64>::max()) + 1 : uint64_t(std::numeric_limits<qint64>::max());
    for (std::size_t i = neg ? 1 : 0; i < s.size(); ++i) {
        const unsigned d = unsigned(s[i] - '0');
        // Checks v*10+d <= limit without overflowing, by rearranging it through integer division;
        // any digit that would pass the limit rejects the whole text.
        if (v > (limit - d) / 10) return false;
        v = v * 10 + d;
    }
    // Negation happens in unsigned arithmetic, so a magnitude of 2^63 becomes INT64_MIN without
    // signed overflow.
    out = neg ? qint64(0 - v) : qint64(v);
    return true;
}

// Reads exactly n characters as a decimal number, or -1 when any of them is not a digit; the
// caller must guarantee that n bytes exist.
int digits(const char* p, int n)
{
    int v = 0;
    for (int i = 0; i < n; ++i) {
        if (!json::isDigit(p[i])) return -1;
        v = v * 10 + (p[i] - '0');
    }
    return v;
}

bool parseDate(const char* p, std::size_t n, QDate& out)
{
    // Only the first eight characters are read here; parseDateTime decides what may follow them.
    if (n < 8) return false;
    const int y = digits(p, 4), m = digits(p + 4, 2), d = digits(p + 6, 2);
    // y < 1 also catches the -1 of non-digits, and year 0 is refused. QDate::isValid rejects dates
    // such as 31/02.
    if (y < 1 || m < 0 || d < 0 || !QDate::isValid(y, m, d)) return false;
    out = QDate(y, m, d);
    return true;
}

// "yyyymmddThhnnss", optionally ".zzz" (any number of fraction digits; milliseconds kept);
// a bare "yyyymmdd" is midnight.
bool parseDateTime(const char* p, std::size_t n, QDate& date, QTime& time)
{
    if (!parseDate(p, n, date)) return false;
    if (n == 8) {
        time = QTime(0, 0);
        return true;
    }
    // Lengths 9 to 14, or a missing 'T', are malformed; a time needs at least "Thhnnss".
    if (n < 15 || p[8] != 'T') return false;
    const int h = digits(p + 9, 2), mi = digits(p + 11, 2), s = digits(p + 13, 2);
    int ms = 0;
    if (n > 15) {
        if (p[15] != '.' || n == 16) return false;
        // Fraction digits weigh 100, 10, 1 and then 0, so digits past the third are checked but
        // dropped: ".1234" gives 123 ms and ".5" gives 500 ms.
        int scale = 100;
        for (std::size_t i = 16; i < n; ++i) {
            if (!json::isDigit(p[i])) return false;
            ms += (p[i] - '0') * scale;
            scale /= 10;
        }
    }
    if (h < 0 || mi < 0 || s < 0 || !QTime::isValid(h, mi, s, ms)) return false;
    time = QTime(h, mi, s, ms);
    return true;
}

bool parseHex(std::string_view s, QByteArray& out)
{
    if (s.size() % 2 != 0) return false;
    // The output is sized before decoding, so a failure leaves partly written bytes in 'out';
    // callers treat false as a hard error.
    out.resize(qsizetype(s.size() / 2));
    char* o = out.data();
    for (std::size_t i = 0; i < s.size(); i += 2) {
        int v = 0;
        for (int j = 0; j < 2; ++j) {
            const char c = s[i + j];
            int d;
            // Upper- and lower-case hex digits are both accepted; the writer emits upper case.
            if (c >= '0' && c <= '9')
                d = c - '0';
            else if (c >= 'A' && c <= 'F')
                d = c - 'A' + 10;
            else if (c >= 'a' && c <= 'f')
                d = c - 'a' + 10;
            else
                return false;
            v = v * 16 + d;
        }
        *o++ = char(v);
    }
    return true;
}

// ---- reader ---------------------------------------------------------------------------------

class Reader : public Scanner
{
public:
    // begin_ and end_ keep the whole document range for the byte order mark, error positions and
    // the size estimates in rowList.
    Reader(const char* b, const char* e, MemTable::Loader& loader)
        : Scanner(b, e), begin_(b), end_(e), ld_(loader)
    {
    }

    void document();

private:
    // JSON value kinds of a row member. False is folded into True when inferring, so both mean a
    // boolean column.
    enum class Kind : uint8_t { String, Integer, Number, True, False, Null };

    // One member of a row's "Original" or "Current" object, captured before column lookup so that
    // the same record serves both loading and inference.
    struct Member
    {
        Str key;
        Kind kind;
        const char* at; // the value, for error positions
        Str str;        // String
        Num num;        // Integer, Number
    };

    // name holds the exact bytes used to match row keys; qname is for case-insensitive matching,
    // messages and the field definition.
    struct Column
    {
        std::string name; // UTF-8, as in the rows
        QString qname;
        FieldDef def;
        Conv conv = Conv::Text;
        // Starts as Null, so a column whose rows held only nulls keeps whatever type it was
        // created with.
        Kind inferred = Kind::Null; // columns inferred from rows: widest kind seen
    };

    // Infer is an extra pass over a deferred RowList, used only when no columns are known; Load
    // always follows it.
    enum class RowPass { Load, Infer };

    template <typename F> void object(int depth, F&& onMember);
    template <typename F> void array(int depth, F&& onElement);
    std::string_view key(Str k, std::string& scratch);

    void root();
    void fdbs(int depth);
    void manager(int depth);
    void table(int depth);
    void columnList(int depth);
    void defineFields();
    void rowList(int depth, RowPass pass);
    void row(int depth, RowPass pass);
    void section(int depth, std::vector<Member>& out);
    void commit(const std::vector<Member>& values);
    void infer(const std::vector<Member>& values);
    int resolve(const Member& m, int expected);
    void convert(int col, const Member& m);
    [[noreturn]] void failValue(int col, const Member& m);
    [[noreturn]] void failMember(const char* at, std::string_view name, const char* what);

    const char* begin_;
    const char* end_;
    MemTable::Loader& ld_;
    bool sawFdbs_ = false;
    bool sawManager_ = false;
    bool sawTable_ = false;
    bool sawColumns_ = false;
    bool fieldsDefined_ = false;
    const char* deferredRows_ = nullptr;
    int deferredDepth_ = 0;
    int rowNumber_ = 0;
    std::vector<Column> cols_;
    std::unordered_map<std::string, int> byName_;
    std::vector<Member> original_;
    std::vector<Member> current_;
    std::string scratch_;
    std::vector<std::size_t> firstRowText_; // text bytes per column in the first row
    std::string keyScratch_;
    std::u16string text16_;
};

template <typename F> void Reader::object(int depth, F&& onMember)
{
    // Depth is checked before consuming anything, which caps recursion over nested documents.
    if (depth > json::MaxDepth) failDepth();
    expect('{');
    if (peek() == '}') {
        setPos(pos() + 1);
        return;
    }
    do {
        if (peek() != '"') failExpected('"');
        const char* at = pos();
        const std::string_view k = key(string(), keyScratch_);
        expect(':');
        // peek() leaves the position at the value's first character, which the callbacks test
        // through *pos(). Each callback must consume the whole value, or the next more('}') fails.
        peek();
        onMember(k, at);
    } while (more('}'));
}

template <typename F> void Reader::array(int depth, F&& onElement)
{
    if (depth > json::MaxDepth) failDepth();
    expect('[');
    if (peek() == ']') {
        setPos(pos() + 1);
        return;
    }
    do {
        // The empty list was handled above, so a ']' here means a trailing comma such as "[1,]".
        if (peek() == ']') failUnexpected(); // a comma before the end
        onElement();
    } while (more(']'));
}

std::string_view Reader::key(Str k, std::string& scratch)
{
    // Keys without escapes are used as they stand; escaped ones are decoded into 'scratch', which
    // the next decode overwrites, so a key must be used before another key is read.
    if (!k.escaped) return k.raw();
    json::unescape(k, scratch);
    return scratch;
}

void Reader::failMember(const char* at, std::string_view name, const char* what)
{
    fail(at, QStringLiteral("o membro \"%1\" deveria ser %2").arg(qs(name), QString::fromUtf8(what)));
}

void Reader::document()
{
    // An optional UTF-8 byte order mark, as written by programs that save to files.
    if (end_ - begin_ >= 3 && std::memcmp(begin_, "\xEF\xBB\xBF", 3) == 0) setPos(begin_ + 3);
    // Whitespace before the root is allowed, but the root must be an object.
    ws();
    if (atEnd()) fail(QStringLiteral("documento vazio"));
    if (*pos() != '{') fail(QStringLiteral("o documento não é um objeto JSON"));
    root();
    ws();
    if (!atEnd()) fail(QStringLiteral("texto após o fim do documento"));
    // Presence checks run only after the whole document parsed, so the messages point at the
    // document's start.
    if (!sawFdbs_) fail(begin_, QStringLiteral("falta o membro \"FDBS\""));
    if (!sawManager_) fail(begin_, QStringLiteral("falta o membro \"Manager\""));
    if (!sawTable_) fail(begin_, QStringLiteral("o documento não contém nenhuma tabela"));
    if (cols_.empty()) // nothing to open a table on (no column list and no rows to infer one)
        fail(begin_, QStringLiteral("a tabela do documento não tem colunas"));
}

void Reader::root()
{
    // Only the first "FDBS" member is read; later ones and any other root members are skipped but
    // still checked as JSON.
    object(1, [&](std::string_view k, const char* at) {
        if (k == "FDBS" && !sawFdbs_) {
            if (*pos() != '{') failMember(at, k, "um objeto");
            sawFdbs_ = true;
            fdbs(2);
        } else {
            skipValue(2);
        }
    });
}

void Reader::fdbs(int depth)
{
    object(depth, [&](std::string_view k, const char* at) {
        // Version must be a number, but its value is not used.
        if (k == "Version") {
            if (*pos() != '-' && !json::isDigit(*pos())) failMember(at, k, "um número");
            number();
        } else if (k == "Manager" && !sawManager_) {
            if (*pos() != '{') failMember(at, k, "um objeto");
            sawManager_ = true;
            manager(depth + 1);
        } else {
            skipValue(depth + 1);
        }
    });
}

void Reader::manager(int depth)
{
    object(depth, [&](std::string_view k, const char* at) {
        if (k == "TableList") {
            if (*pos() != '[') failMember(at, k, "uma lista");
            array(depth + 1, [&] {
                if (*pos() != '{') fail(QStringLiteral("um item de \"TableList\" deveria ser um objeto"));
                // Only the first table is loaded; the others are parsed to validate the document
                // and then discarded.
                if (sawTable_) { // one table per document; further ones are only checked
                    skipValue(depth + 2);
                    return;
                }
                sawTable_ = true;
                table(depth + 2);
            });
        } else {
            skipValue(depth + 1);
        }
    });
}

void Reader::table(int depth)
{
    object(depth, [&](std::string_view k, const char* at) {
        if (k == "ColumnList") {
            if (*pos() != '[') failMember(at, k, "uma lista");
            // A second ColumnList would append columns after fields may already exist, so it is
            // refused.
            if (sawColumns_) fail(at, QStringLiteral("\"ColumnList\" repetido"));
            columnList(depth + 1);
        } else if (k == "RowList") {
            if (*pos() != '[') failMember(at, k, "uma lista");
            if (fieldsDefined_ || deferredRows_) fail(at, QStringLiteral("\"RowList\" repetido"));
            // The one-pass case: columns came first, so fields are defined and rows loaded as they
            // are read. An empty ColumnList counts as no columns, so the rows are inferred.
            if (sawColumns_ && !cols_.empty()) {
                defineFields();
                rowList(depth + 1, RowPass::Load);
            } else {
                // The structure comes later or is to be inferred from the rows themselves.
                deferredRows_ = pos();
                deferredDepth_ = depth + 1;
                skipValue(depth + 1);
            }
        } else if (k == "Name" || k == "SourceName" || k == "class") {
            if (*pos() != '"') failMember(at, k, "um texto");
            string();
        } else {
            skipValue(depth + 1);
        }
    });

    // Reached with fields still undefined when RowList came before ColumnList, when there was no
    // ColumnList, or when there was no RowList at all.
    if (fieldsDefined_) return;
    // The position after the table object, restored after the replays so parsing resumes after
    // this TableList item.
    const char* resume = pos();
    // Inference needs one pass to learn the columns and their types; the load pass then reads the
    // same bytes again.
    if (deferredRows_ && cols_.empty()) {
        setPos(deferredRows_);
        rowList(deferredDepth_, RowPass::Infer);
    }
    // Fields are defined even without rows, so a table with columns and no RowList opens empty.
    defineFields();
    if (deferredRows_) {
        setPos(deferredRows_);
        rowList(deferredDepth_, RowPass::Load);
    }
    setPos(resume);
}

void Reader::columnList(int depth)
{
    sawColumns_ = true;
    array(depth, [&] {
        if (*pos() != '{') fail(QStringLiteral("um item de \"ColumnList\" deveria ser um objeto"));
        const char* start = pos();
        std::string name, sourceName, dataType;
        bool hasName = false, hasSourceName = false, hasType = false;
        int size = -1, precision = -1, scale = -1;
        object(depth + 1, [&](std::string_view k, const char* at) {
            auto text = [&](std::string& out, bool& has) {
                if (*pos() != '"') failMember(at, k, "um texto");
                const Str s = string();
                if (s.escaped)
                    json::unescape(s, out);
                else
                    out.assign(s.data, s.size);
                has = true;
            };
            auto integer = [&](int& out) {
                if (*pos() != '-' && !json::isDigit(*pos())) failMember(at, k, "um número");
                const Num n = number();
                qint64 v = 0;
                if (!n.integral || !parseInt(n.text(), v) || v < 0 || v > std::numeric_limits<int>::max())
                    failMember(at, k, "um número inteiro não negativo");
                out = int(v);
            };
            if (k == "Name")
                text(name, hasName);
            else if (k == "SourceName")
                text(sourceName, hasSourceName);
            else if (k == "DataType")
                text(dataType, hasType);
            else if (k == "Size")
                integer(size);
            else if (k == "Precision")
                integer(precision);
            else if (k == "Scale")
                integer(scale);
            else
                skipValue(depth + 2);
        });
        // Without "Name" the column takes "SourceName"; with neither, the check below fails.
        if (!hasName) {
            name = sourceName;
            hasName = hasSourceName;
        }
        if (!hasName || name.empty()) fail(start, QStringLiteral("coluna sem nome"));
        const QString qname = qs(name);
        if (!hasType) fail(start, QStringLiteral("a coluna \"%1\" não tem \"DataType\"").arg(qname));
        const TypeInfo* t = findType(dataType);
        if (!t)
            fail(
                start,
                QStringLiteral("tipo de dado desconhecido \"%1\" na coluna \"%2\"").arg(qs(dataType), qname));
        // A case-insensitive duplicate check, matching how resolve() finds columns by name.
        for (const Column& c : cols_)
            if (c.qname.compare(qname, Qt::CaseInsensitive) == 0)
                fail(start, QStringLiteral("coluna \"%1\" repetida").arg(qname));
        Column c;
        c.name = std::move(name);
        c.qname = qname;
        c.def.name = qname;
        c.def.type = t->type;
        c.conv = t->conv;
        // A missing or non-positive Size gives size 0.
        if (t->type == FieldType::String) c.def.size = size > 0 ? size : 0;
        if (t->type == FieldType::Money) {
            // Defaults for decimals: "Currency" gets precision 19 and scale 4, other decimal types
            // 18 and 2. Precision 0 takes the default, but an explicit scale 0 is kept.
            const bool currency = t->name == "Currency";
            c.def.precision = precision > 0 ? precision : (currency ? 19 : 18);
            c.def.scale = scale >= 0 ? scale : (currency ? 4 : 2);
        }
        cols_.push_back(std::move(c));
    });
}

void Reader::defineFields()
{
    // The flag is set first so that table() can tell whether the rows were already loaded.
    fieldsDefined_ = true;
    byName_.clear();
    for (std::size_t i = 0; i < cols_.size(); ++i) {
        Column& c = cols_[i];
        // A column inferred only from nulls or strings may still carry the text conversion; this
        // aligns it with its type.
        if (c.conv == Conv::Text && c.def.type != FieldType::String && c.def.type != FieldType::Memo)
            c.conv = convFor(c.def.type); // inferred columns
        // Field indices must equal column indices, because every later value is set by column
        // number.
        const int index = ld_.addField(c.def);
        Q_ASSERT(index == int(i));
        (void)index;
        // Rebuilt from scratch: during inference byName_ already held the same names.
        byName_.emplace(c.name, int(i));
    }
}

void Reader::rowList(int depth, RowPass pass)
{
    // Restarted in each pass, so row numbers in messages count from 1 in whichever pass reports
    // them.
    rowNumber_ = 0;
    const char* listStart = pos();
    // The inference pass reserves nothing, since no fields exist yet.
    bool reserved = pass == RowPass::Infer;
    firstRowText_.assign(cols_.size(), 0);
    array(depth, [&] {
        if (*pos() != '{') fail(QStringLiteral("uma linha de \"RowList\" deveria ser um objeto"));
        const char* rowStart = pos();
        ++rowNumber_;
        row(depth + 1, pass);
        if (!reserved) {
            // Rows of a document are alike: the first one tells roughly how many follow.
            reserved = true;
            // At least 16 bytes per row keeps a tiny first row from inflating the estimate.
            // Example: a 1,000,000-byte list whose first row is 200 bytes gives 1,000,000/200 + 1
            // = 5001 rows.
            const auto rowBytes = std::max<std::ptrdiff_t>(pos() - rowStart, 16);
            const auto estimate = (end_ - listStart) / rowBytes + 1;
            ld_.reserve(int(std::min<std::ptrdiff_t>(estimate, 50'000'000)));
            // Text pools sized from the first row, a little over; never more characters in
            // all than the bytes left in the document.
            auto budget = std::size_t(end_ - listStart);
            for (std::size_t c = 0; c < firstRowText_.size(); ++c) {
                if (!firstRowText_[c]) continue;
                // Example: 20 text bytes in the first row and 5001 rows give 20*5001*1.1 + 64 =
                // 110086 characters, capped by what is left of the budget.
                const std::size_t want =
                    std::min(std::size_t(double(firstRowText_[c]) * double(estimate) * 1.1) + 64, budget);
                ld_.reserveText(int(c), qsizetype(want));
                budget -= want;
            }
        }
    });
}

void Reader::row(int depth, RowPass pass)
{
    // The vectors are reused across rows to avoid allocating for each one.
    bool deleted = false, hasCurrent = false;
    original_.clear();
    current_.clear();
    object(depth, [&](std::string_view k, const char* at) {
        if (k == "Original" || k == "Current") {
            if (*pos() != '{') failMember(at, k, "um objeto");
            const bool cur = k == "Current";
            hasCurrent |= cur;
            section(depth + 1, cur ? current_ : original_);
        } else if (k == "RowState") {
            if (*pos() != '"') failMember(at, k, "um texto");
            // Compared on the raw text, so an escaped spelling of "Deleted" does not count.
            // Deleted rows are still parsed in full, but then dropped.
            deleted = string().raw() == "Deleted";
        } else {
            skipValue(depth + 1);
        }
    });
    if (deleted) return;
    // A changed or inserted row carries its present values in "Current".
    const std::vector<Member>& values = hasCurrent ? current_ : original_;
    if (pass == RowPass::Infer)
        infer(values);
    else
        commit(values);
}

void Reader::section(int depth, std::vector<Member>& out)
{
    out.clear();
    // Same depth guard as object(), because sections are read by hand to capture every value as a
    // Member.
    if (depth > json::MaxDepth) failDepth();
    expect('{');
    if (peek() == '}') {
        setPos(pos() + 1);
        return;
    }
    do {
        if (peek() != '"') failExpected('"');
        Member m;
        m.key = string();
        expect(':');
        const char c = peek();
        // Records where the value starts, so conversion errors point at the value rather than the
        // key.
        m.at = pos();
        switch (c) {
        case '"':
            m.kind = Kind::String;
            m.str = string();
            break;
        case 't':
        case 'f':
            m.kind = boolean() ? Kind::True : Kind::False;
            break;
        case 'n':
            null();
            m.kind = Kind::Null;
            break;
        default:
            if (c == '-' || json::isDigit(c)) {
                m.num = number();
                m.kind = m.num.integral ? Kind::Integer : Kind::Number;
            } else if (c == '{' || c == '[') {
                // Column values must be scalars; nested objects and lists are refused with the row
                // number.
                fail(QStringLiteral("valor de coluna não pode ser objeto nem lista (linha %1)")
                         .arg(rowNumber_));
            } else {
                failUnexpected();
            }
        }
        out.push_back(m);
    } while (more('}'));
}

int Reader::resolve(const Member& m, int expected)
{
    const std::string_view k = key(m.key, keyScratch_);
    // Rows list their values in column order, skipping nulls: look a few columns ahead first.
    const int n = int(cols_.size());
    // Window lookup. Example: after column 1 a null column 2 is omitted, so key 3 is found at i =
    // 3 inside the window without hashing.
    for (int i = expected, stop = std::min(n, expected + 4); i < stop; ++i)
        if (cols_[std::size_t(i)].name == k) return i;
    // The window missed, so the key is tried by exact bytes and then by a case-insensitive scan. A
    // name matching none of them stops the load.
    auto it = byName_.find(std::string(k));
    if (it != byName_.end()) return it->second;
    const QString name = qs(k);
    for (std::size_t i = 0; i < cols_.size(); ++i)
        if (cols_[i].qname.compare(name, Qt::CaseInsensitive) == 0) return int(i);
    fail(
        m.key.data - 1,
        QStringLiteral("a coluna \"%1\" da linha %2 não está na lista de colunas").arg(name).arg(rowNumber_));
}

void Reader::commit(const std::vector<Member>& values)
{
    ld_.beginRow();
    int expected = 0;
    for (const Member& m : values) {
        const int col = resolve(m, expected);
        // The next lookup starts right after the column just found, which keeps the window useful
        // when columns are in order.
        expected = col + 1;
        // Omitted members and explicit nulls both leave the column unset in the row.
        if (m.kind != Kind::Null) convert(col, m);
    }
    ld_.endRow();
}

void Reader::failValue(int col, const Member& m)
{
    const Column& c = cols_[std::size_t(col)];
    fail(m.at, QStringLiteral("valor inválido para a coluna \"%1\" (%2) na linha %3")
                   .arg(c.qname, fieldTypeName(c.def.type))
                   .arg(rowNumber_));
}

void Reader::convert(int col, const Member& m)
{
    const Column& c = cols_[std::size_t(col)];
    switch (c.conv) {
    case Conv::Int32:
    case Conv::Int64: {
        qint64 v;
        if (m.kind != Kind::Integer || !parseInt(m.num.text(), v)) failValue(col, m);
        // Int32 columns refuse values outside 32 bits instead of truncating them.
        if (c.conv == Conv::Int32 &&
            (v < std::numeric_limits<qint32>::min() || v > std::numeric_limits<qint32>::max()))
            failValue(col, m);
        ld_.setInt(col, v);
        return;
    }
    case Conv::Money: {
        if (m.kind != Kind::Integer && m.kind != Kind::Number) failValue(col, m);
        // The decimal text itself, never a double: amounts arrive exactly as written.
        const std::optional<Money> v = Money::parse(m.num.text());
        if (!v) failValue(col, m);
        ld_.setMoney(col, *v);
        return;
    }
    case Conv::Float: {
        if (m.kind != Kind::Integer && m.kind != Kind::Number) failValue(col, m);
        double v = 0;
        const auto r = std::from_chars(m.num.data, m.num.data + m.num.size, v);
        // The whole number text must be consumed; a value out of double range sets ec and is
        // refused.
        if (r.ec != std::errc() || r.ptr != m.num.data + m.num.size) failValue(col, m);
        ld_.setFloat(col, v);
        return;
    }
    case Conv::Bool:
        if (m.kind != Kind::True && m.kind != Kind::False) failValue(col, m);
        // Booleans are stored as the integers 1 and 0.
        ld_.setInt(col, m.kind == Kind::True ? 1 : 0);
        return;
    case Conv::Date: {
        QDate d;
        QTime t;
        // The same parser as date-times, so a date column also accepts "yyyymmddThhnnss". The time
        // part is checked but then discarded.
        if (m.kind != Kind::String || !parseDateTime(m.str.data, m.str.size, d, t)) failValue(col, m);
        // As a UTC midnight: a local one would consult the time-zone database per value.
        ld_.setDateTime(col, QDateTime(d, QTime(0, 0), Qt::UTC));
        return;
    }
    case Conv::DateTime: {
        QDate d;
        QTime t;
        if (m.kind != Kind::String || !parseDateTime(m.str.data, m.str.size, d, t)) failValue(col, m);
        // Wall-clock values without a zone: built in UTC so that a daylight-saving gap of the
        // local zone cannot shift them on the way in.
        ld_.setDateTime(col, QDateTime(d, t, Qt::UTC));
        return;
    }
    case Conv::Text:
        if (m.kind != Kind::String) failValue(col, m);
        // Only the first row's UTF-8 byte counts are gathered; rowList turns them into text-pool
        // reservations.
        if (rowNumber_ == 1 && std::size_t(col) < firstRowText_.size())
            firstRowText_[std::size_t(col)] += m.str.size;
        if (m.str.escaped) {
            // Escaped text is decoded to UTF-8 and converted to UTF-16 in reused buffers, then
            // handed over as a view.
            json::unescape(m.str, scratch_);
            json::utf8ToUtf16(scratch_, text16_);
            ld_.setString(col, QStringView(text16_.data(), qsizetype(text16_.size())));
        } else {
            // Validated by the scanner: straight into the column's text pool.
            ld_.setStringUtf8(col, m.str.raw());
        }
        return;
    case Conv::Blob: {
        QByteArray bytes;
        // Hex text with escapes is refused outright instead of decoded.
        if (m.kind != Kind::String || m.str.escaped || !parseHex(m.str.raw(), bytes)) failValue(col, m);
        ld_.setBytes(col, std::move(bytes));
        return;
    }
    }
}

void Reader::infer(const std::vector<Member>& values)
{
    for (const Member& m : values) {
        const std::string_view k = key(m.key, keyScratch_);
        auto it = byName_.find(std::string(k));
        int col;
        if (it != byName_.end()) {
            col = it->second;
        } else {
            // New columns are added in the order their names first appear across the rows.
            col = int(cols_.size());
            Column c;
            c.name = std::string(k);
            c.qname = qs(k);
            c.def.name = c.qname;
            cols_.push_back(std::move(c));
            byName_.emplace(std::string(k), col);
        }
        Column& c = cols_[std::size_t(col)];
        // A null still creates the column, but says nothing about its type.
        if (m.kind == Kind::Null) continue;
        Kind kind = m.kind == Kind::False ? Kind::True : m.kind;
        if (kind == Kind::Integer) {
            qint64 v;
            // An integer too big for 64 bits is treated as a floating point number.
            if (!parseInt(m.num.text(), v))
                kind = Kind::Number;
            else if (v < std::numeric_limits<qint32>::min() || v > std::numeric_limits<qint32>::max())
                c.def.type = FieldType::LargeInt;
        }
        const Kind was = c.inferred;
        const bool numeric = kind == Kind::Integer || kind == Kind::Number;
        const bool wasNumeric = was == Kind::Integer || was == Kind::Number;
        // Integers and decimals may share a column; strings, booleans and numbers may not mix.
        if (was != Kind::Null && was != kind && !(numeric && wasNumeric))
            fail(m.at, QStringLiteral("valores de tipos diferentes na coluna \"%1\" (linha %2)")
                           .arg(c.qname)
                           .arg(rowNumber_));
        // A single decimal widens the column to Float for good. Example: values 1 then 2.5 give
        // Float.
        if (was == Kind::Number || kind == Kind::Number)
            c.inferred = Kind::Number;
        else
            c.inferred = kind;
        switch (c.inferred) {
        case Kind::String:
            c.def.type = FieldType::String;
            break;
        case Kind::True:
            c.def.type = FieldType::Boolean;
            break;
        case Kind::Number:
            c.def.type = FieldType::Float;
            break;
        case Kind::Integer:
            if (c.def.type != FieldType::LargeInt) c.def.type = FieldType::Integer;
            break;
        default:
            break;
        }
        c.conv = convFor(c.def.type);
    }
}

// ---- writer ---------------------------------------------------------------------------------

// A growing byte buffer written through a raw pointer: callers reserve, then put.
class Out
{
public:
    // At least 4096 bytes are allocated up front, so small outputs never grow.
    explicit Out(qsizetype initial)
    {
        buf_.resize(std::max<qsizetype>(initial, 4096));
        reset(0);
    }

    void reserve(std::size_t n)
    {
        // Growing may move the buffer, so pointers taken from raw() are only valid after the
        // reserve that covers the bytes written through them.
        if (std::size_t(end_ - p_) < n) grow(n);
    }
    void reserveExact(std::size_t n)
    {
        if (std::size_t(end_ - p_) >= n) return;
        const qsizetype used = size();
        // Grows to exactly used + n, for when the caller has already estimated the rest of the
        // output.
        buf_.resize(used + qsizetype(n));
        reset(used);
    }
    qsizetype size() const { return p_ - buf_.data(); }
    void put(char c)
    {
        reserve(1);
        *p_++ = c;
    }
    void put(std::string_view s)
    {
        reserve(s.size());
        std::memcpy(p_, s.data(), s.size());
        p_ += s.size();
    }
    void putInt(qint64 v)
    {
        reserve(24);
        p_ = std::to_chars(p_, p_ + 24, v).ptr;
    }
    // A reference, so a writer can take the pointer, write after its own reserve and store the
    // advanced pointer back.
    char*& raw() { return p_; }
    QByteArray take()
    {
        // Shrinks to the bytes written and moves the buffer out; the Out holds nothing afterwards.
        buf_.resize(p_ - buf_.data());
        return std::move(buf_);
    }

private:
    void reset(qsizetype used)
    {
        p_ = buf_.data() + used;
        end_ = buf_.data() + buf_.size();
    }
    void grow(std::size_t n)
    {
        const qsizetype used = p_ - buf_.data();
        // Doubles the buffer, or adds n plus 4096 when doubling is not enough.
        buf_.resize(std::max<qsizetype>(buf_.size() * 2, used + qsizetype(n) + 4096));
        reset(used);
    }

    QByteArray buf_;
    char* p_ = nullptr;
    char* end_ = nullptr;
};

// A JSON string from UTF-16: only what JSON requires is escaped; the rest goes as raw UTF-8.
void putString(Out& o, QStringView s)
{
    o.reserve(std::size_t(s.size()) * 6 + 2);
    char* p = o.raw();
    *p++ = '"';
    const char16_t* u = s.utf16();
    const char16_t* ue = u + s.size();
    while (u < ue) {
        const char16_t c = *u++;
        if (c < 0x80) {
            if (c >= 0x20 && c != '"' && c != '\\') {
                *p++ = char(c);
                continue;
            }
            *p++ = '\\';
            switch (c) {
            case '"':
                *p++ = '"';
                break;
            case '\\':
                *p++ = '\\';
                break;
            case '\n':
                *p++ = 'n';
                break;
            case '\r':
                *p++ = 'r';
                break;
            case '\t':
                *p++ = 't';
                break;
            case '\b':
                *p++ = 'b';
                break;
            case '\f':
                *p++ = 'f';
                break;
            default:
                *p++ = 'u';
                *p++ = '0';
                *p++ = '0';
                *p++ = "0123456789ABCDEF"[c >> 4];
                *p++ = "0123456789ABCDEF"[c & 0xF];
            }
        } else if (c < 0x800) {
            *p++ = char(0xC0 | (c >> 6));
            *p++ = char(0x80 | (c & 0x3F));
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            // A high surrogate followed by a low one forms one code point. Example: D83D DE00
            // gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600, written as four bytes.
            if (c <= 0xDBFF && u < ue && *u >= 0xDC00 && *u <= 0xDFFF) {
                const uint32_t cp = 0x10000 + ((uint32_t(c) - 0xD800) << 10) + (uint32_t(*u++) - 0xDC00);
                *p++ = char(0xF0 | (cp >> 18));
                *p++ = char(0x80 | ((cp >> 12) & 0x3F));
                *p++ = char(0x80 | ((cp >> 6) & 0x3F));
                *p++ = char(0x80 | (cp & 0x3F));
            } else { // a lone surrogate has no UTF-8 form
                *p++ = char(0xEF);
                *p++ = char(0xBF);
                *p++ = char(0xBD);
            }
        } else {
            *p++ = char(0xE0 | (c >> 12));
            *p++ = char(0x80 | ((c >> 6) & 0x3F));
            *p++ = char(0x80 | (c & 0x3F));
        }
    }
    *p++ = '"';
    o.raw() = p;
}

// Same text as Money::toString(): the shortest exact decimal, '.' separator.
void putMoney(Out& o, Money m)
{
    o.reserve(32);
    char* p = o.raw();
    const int64_t units = m.units();
    // The magnitude is taken in unsigned arithmetic, so INT64_MIN has no positive counterpart to
    // overflow.
    const uint64_t a = units < 0 ? 0 - uint64_t(units) : uint64_t(units);
    if (units < 0) *p++ = '-';
    p = std::to_chars(p, p + 24, a / uint64_t(Money::Scale)).ptr;
    uint64_t frac = a % uint64_t(Money::Scale);
    if (frac) {
        *p++ = '.';
        int n = Money::Decimals;
        // Trailing zeros of the fraction are dropped. Example: -12345000 units gives whole part
        // 1234 and fraction 5000, trimmed to 5 with one digit: "-1234.5".
        while (frac % 10 == 0) {
            frac /= 10;
            --n;
        }
        // The kept fraction digits are written right to left, so leading zeros survive: fraction
        // 50 with four places becomes ".005".
        for (int i = n - 1; i >= 0; --i) {
            p[i] = char('0' + frac % 10);
            frac /= 10;
        }
        p += n;
    }
    o.raw() = p;
}

// Writes exactly two digits, so v must be 0..99.
void put2(char*& p, int v)
{
    *p++ = char('0' + v / 10);
    *p++ = char('0' + v % 10);
}

void putDateDigits(char*& p, const QDate& d)
{
    int y, m, day;
    d.getDate(&y, &m, &day);
    // Also catches invalid dates, whose year is 0. Four-digit years are all the reader's parseDate
    // accepts.
    if (y < 1 || y > 9999)
        throw Error(
            QStringLiteral("Data fora do intervalo aceito (01/01/0001 a 31/12/9999): ano %1.").arg(y));
    put2(p, y / 100);
    put2(p, y % 100);
    put2(p, m);
    put2(p, day);
}

void putDate(Out& o, const QDate& d)
{
    o.reserve(16);
    char* p = o.raw();
    *p++ = '"';
    putDateDigits(p, d);
    *p++ = '"';
    o.raw() = p;
}

void putDateTime(Out& o, const QDate& d, const QTime& t)
{
    o.reserve(32);
    char* p = o.raw();
    *p++ = '"';
    putDateDigits(p, d);
    *p++ = 'T';
    put2(p, t.hour());
    put2(p, t.minute());
    put2(p, t.second());
    // Milliseconds as three digits, 5 ms giving ".005", and omitted when zero; parseDateTime reads
    // both forms back.
    if (const int ms = t.msec()) {
        *p++ = '.';
        *p++ = char('0' + ms / 100);
        put2(p, ms % 100);
    }
    *p++ = '"';
    o.raw() = p;
}

void putHex(Out& o, const QByteArray& b)
{
    o.reserve(std::size_t(b.size()) * 2 + 2);
    char* p = o.raw();
    *p++ = '"';
    for (char c : b) {
        const auto v = static_cast<unsigned char>(c);
        *p++ = "0123456789ABCDEF"[v >> 4];
        *p++ = "0123456789ABCDEF"[v & 0xF];
    }
    *p++ = '"';
    o.raw() = p;
}

// The member key is encoded once per column, quotes and colon included, and written for every row.
struct OutColumn
{
    FieldType type;
    QByteArray key; // "Name":
};

// Values of the posted rows, read without moving the cursor.
struct RowValues
{
    const MemTable& t;
    int row;
    bool isNull(int c) const { return t.isNullAt(row, c); }
    qint64 integer(int c) const { return t.intAt(row, c); }
    bool boolean(int c) const { return t.intAt(row, c) != 0; }
    Money money(int c) const { return t.moneyAt(row, c); }
    double real(int c) const { return t.floatAt(row, c); }
    // Reads stored date and time parts directly rather than building a QDateTime.
    QDate date(int c) const { return t.dateTimePartsAt(row, c, nullptr); }
    // Stored wall-clock parts: a local QDateTime per value would consult the time zone.
    QDate dateTime(int c, QTime& time) const { return t.dateTimePartsAt(row, c, &time); }
    QStringView text(int c) const { return t.stringAt(row, c); }
    QByteArray bytes(int c) const { return t.bytesAt(row, c); }
};

// Values as the fields show them: the edit buffer while the table is editing or inserting.
struct FieldValues
{
    const MemTable& t;
    // text() keeps the field's string here so the returned view stays valid until the next text()
    // call; that is why text() is not const and putRow takes Values by reference.
    QString held;
    bool isNull(int c) const { return t.field(c)->isNull(); }
    qint64 integer(int c) const { return t.field(c)->asLargeInt(); }
    bool boolean(int c) const { return t.field(c)->asBoolean(); }
    Money money(int c) const { return t.field(c)->asMoney(); }
    double real(int c) const { return t.field(c)->asFloat(); }
    QDate date(int c) const { return t.field(c)->asDate(); }
    QDate dateTime(int c, QTime& time) const
    {
        const QDateTime dt = t.field(c)->asDateTime();
        time = dt.time();
        // An invalid date-time returns an invalid date, which putRow omits.
        return dt.isValid() ? dt.date() : QDate();
    }
    QStringView text(int c) { return held = t.field(c)->asString(); }
    QByteArray bytes(int c) const { return t.field(c)->asBytes(); }
};

// Writes one row object: the RowID followed by the non-null values in "Original", in column order.
// The same code serves posted rows and the edit buffer through the Values type.
template <typename Values> void putRow(Out& o, int rowId, const std::vector<OutColumn>& cols, Values& v)
{
    o.put(R"({"RowID":)");
    o.putInt(rowId);
    o.put(R"(,"Original":{)");
    bool first = true;
    for (int c = 0; c < int(cols.size()); ++c) {
        if (v.isNull(c)) continue; // a null is an omitted member
        const OutColumn& col = cols[std::size_t(c)];
        double real = 0;
        QDate date;
        QTime time;
        // Values JSON cannot carry (NaN, infinities) and invalid dates are written as null.
        switch (col.type) {
        case FieldType::Float:
            real = v.real(c);
            if (!std::isfinite(real)) continue;
            break;
        case FieldType::Date:
            date = v.date(c);
            if (!date.isValid()) continue;
            break;
        case FieldType::DateTime:
            date = v.dateTime(c, time);
            if (!date.isValid()) continue;
            break;
        default:
            break;
        }
        if (!first) o.put(',');
        first = false;
        o.put(std::string_view(col.key.constData(), std::size_t(col.key.size())));
        switch (col.type) {
        case FieldType::Integer:
        case FieldType::LargeInt:
            o.putInt(v.integer(c));
            break;
        case FieldType::Boolean:
            o.put(v.boolean(c) ? std::string_view("true") : std::string_view("false"));
            break;
        case FieldType::Money:
            putMoney(o, v.money(c));
            break;
        case FieldType::Float: {
            o.reserve(32);
            // std::to_chars with no precision writes the shortest text that reads back to the same
            // double.
            o.raw() = std::to_chars(o.raw(), o.raw() + 32, real).ptr;
            break;
        }
        case FieldType::Date:
            putDate(o, date);
            break;
        case FieldType::DateTime:
            putDateTime(o, date, time);
            break;
        case FieldType::String:
        case FieldType::Memo:
            putString(o, v.text(c));
            break;
        case FieldType::Blob:
            putHex(o, v.bytes(c));
            break;
        }
    }
    o.put("}}");
}

// Each name written here maps back to the same field type through knownTypes, so a table written
// and read again keeps its types.
std::string_view wireType(FieldType t)
{
    switch (t) {
    case FieldType::Integer:
        return "Int32";
    case FieldType::LargeInt:
        return "Int64";
    case FieldType::Money:
        return "FmtBCD";
    case FieldType::Float:
        return "Double";
    case FieldType::Boolean:
        return "Boolean";
    case FieldType::Date:
        return "Date";
    case FieldType::DateTime:
        return "DateTime";
    case FieldType::String:
        return "WideString";
    case FieldType::Memo:
        return "WideMemo";
    case FieldType::Blob:
        return "Blob";
    }
    return "WideString";
}

void putColumn(Out& o, const FieldDef& def, int sourceId)
{
    o.put(R"({"class":"Column","Name":)");
    putString(o, def.name);
    o.put(R"(,"SourceName":)");
    putString(o, def.name);
    o.put(R"(,"SourceID":)");
    o.putInt(sourceId);
    o.put(R"(,"DataType":")");
    o.put(wireType(def.type));
    o.put("\"");
    if (def.type == FieldType::String) {
        o.put(R"(,"Size":)");
        o.putInt(def.size);
    } else if (def.type == FieldType::Money) {
        o.put(R"(,"Precision":)");
        // Precision and scale fall back together to 18 and 2 when no precision is set, the same
        // defaults the reader uses for a decimal column without them.
        o.putInt(def.precision > 0 ? def.precision : 18);
        o.put(R"(,"Scale":)");
        o.putInt(def.precision > 0 ? def.scale : 2);
    }
    o.put(R"(,"Searchable":true,"AllowNull":true)");
    if (def.type == FieldType::Blob || def.type == FieldType::Memo) o.put(R"(,"BlobData":true)");
    // The column name is written three times, as Name, SourceName and OriginColName.
    o.put(R"(,"Base":true,"OAllowNull":true,"OInUpdate":true,"OInWhere":true,"OriginColName":)");
    putString(o, def.name);
    if (def.type == FieldType::String) {
        o.put(R"(,"SourceSize":)");
        o.putInt(def.size);
    }
    o.put("}");
}

QByteArray write(const MemTable& t, bool currentRowOnly)
{
    const int ncols = t.fieldCount();
    const bool editing = t.state() == TableState::Edit || t.state() == TableState::Insert;
    // An inactive table gives no rows. For the current row only, there is one row while editing or
    // when a record is current, otherwise none.
    const int rows = !t.active() ? 0 : currentRowOnly ? (editing || t.recNo() >= 0 ? 1 : 0) : t.recordCount();

    std::vector<OutColumn> cols;
    cols.reserve(std::size_t(ncols));
    for (int c = 0; c < ncols; ++c) {
        const FieldDef& def = t.fieldDef(c);
        Out key(64);
        putString(key, def.name);
        key.put(':');
        cols.push_back({def.type, key.take()});
    }

    // Sizes the buffer from at most 256 rows at 32 bytes per value plus room for the headers.
    // Example: 10 columns give 81920 + 3000 + 1024 = 85944 bytes.
    Out o(qsizetype(std::min(rows, 256)) * qsizetype(ncols) * 32 + qsizetype(ncols) * 300 + 1024);
    // An unnamed table is written as "Table".
    const QString name = t.objectName().isEmpty() ? QStringLiteral("Table") : t.objectName();
    o.put(R"({"FDBS":{"Version":15,"Manager":{"UpdatesRegistry":true,"TableList":[{"class":"Table","Name":)");
    putString(o, name);
    o.put(R"(,"SourceName":)");
    putString(o, name);
    o.put(
        R"(,"TabID":0,"EnforceConstraints":false,"MinimumCapacity":50,"CheckNotNull":false,"ColumnList":[)");
    for (int c = 0; c < ncols; ++c) {
        if (c) o.put(',');
        putColumn(o, t.fieldDef(c), c + 1);
    }
    o.put(R"(],"ConstraintList":[],"ViewList":[],"RowList":[)");
    if (currentRowOnly && rows) {
        if (editing) {
            // While editing or inserting, the row is read through the fields, so unposted changes
            // are included.
            FieldValues v{t, {}};
            putRow(o, 0, cols, v);
        } else {
            RowValues v{t, t.recNo()};
            putRow(o, 0, cols, v);
        }
    } else if (!currentRowOnly) {
        const qsizetype headerBytes = o.size();
        for (int r = 0; r < rows; ++r) {
            if (r) o.put(',');
            RowValues v{t, r};
            putRow(o, r, cols, v);
            // After the first 256 rows, large tables reserve the rest in one step. Example: 200
            // bytes per row and 10000 rows reserve 200*9744*1.05 + 4096 = 2,050,336 bytes.
            if (r == 255 && rows > 1024) {
                // Rows are alike: size the buffer once for the rest instead of doubling it.
                const double perRow = double(o.size() - headerBytes) / 256.0;
                o.reserveExact(std::size_t(perRow * double(rows - 256) * 1.05) + 4096);
            }
        }
    }
    // Closes the open structures with empty relation and change lists.
    o.put(R"(]}],"RelationList":[],"UpdatesJournal":{"Changes":[]}}}})");
    return o.take();
}

} // namespace

QByteArray TabelaParaJSONUtf8(const MemTable& table, bool currentRowOnly)
{
    return write(table, currentRowOnly);
}

QString TabelaParaJSON(const MemTable& table, bool currentRowOnly)
{
    // Writes UTF-8 and then converts the whole document to a QString.
    return QString::fromUtf8(write(table, currentRowOnly));
}

void JSONParaTabelaUtf8(MemTable& table, QByteArrayView utf8Document)
{
    // Built first: whatever fails below, the table ends closed and without fields.
    MemTable::Loader loader(table);
    Reader reader(utf8Document.data(), utf8Document.data() + utf8Document.size(), loader);
    reader.document();
    // Reached only when the whole document was read without error.
    loader.finish();
}

void JSONParaTabela(MemTable& table, const QString& document)
{
    // The temporary UTF-8 bytes live until the call returns, which covers the whole parse.
    JSONParaTabelaUtf8(table, document.toUtf8());
}

} // namespace orv
