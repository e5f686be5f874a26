/*
 * Keeps each column's rows, mostly in flat arrays with strings in one shared UTF-16 pool, and
 * supplies the text and date helpers that filters use. setString and setStringUtf8 append each new
 * value to the pool and count the text it replaces as garbage. When that waste grows large they
 * call compactPool, which rebuilds the pool and every row's offset. compareFolded walks both
 * strings through a fold table that is built once. parseDateTimeMs reads the date with
 * parseDateText and adds an optional time of day in milliseconds.
 */
#include "dataset/TableStore.h"

#include "Error.h"

#include <QChar>
#include <QRegularExpression>
#include <cstring>
#include <memory>

namespace orv::detail {

namespace {

// Offsets and lengths are uint32_t, so the pool may never exceed UINT32_MAX code units; the check
// throws Error before anything is written.
void ensurePoolRoom(const std::vector<char16_t>& pool, size_t extra)
{
    if (pool.size() + extra > UINT32_MAX) throw Error(QStringLiteral("Texto grande demais para a tabela."));
}

} // namespace

void Column::setString(uint32_t r, QStringView s)
{
    // The old text stays in the pool and only its length is counted as garbage; a row fresh from
    // pushNull has length 0 and adds nothing.
    if (len[r]) garbage += len[r];
    ensurePoolRoom(pool, size_t(s.size()));
    off[r] = uint32_t(pool.size());
    len[r] = uint32_t(s.size());
    pool.insert(pool.end(), s.utf16(), s.utf16() + s.size());
    null[r] = 0;
    // Compacts only when over 1M code units are dead and they are more than half the pool: a 3M
    // pool with 1.6M garbage compacts, one with 1.2M does not.
    if (garbage > (1u << 20) && garbage * 2 > pool.size()) compactPool();
}

void Column::setStringUtf8(uint32_t r, std::string_view utf8)
{
    if (len[r]) garbage += len[r];
    ensurePoolRoom(pool, utf8.size());
    const size_t start = pool.size();
    // Never more UTF-16 code units than bytes: decode in place, then trim.
    pool.resize(start + utf8.size());
    char16_t* o = pool.data() + start;
    const auto* p = reinterpret_cast<const unsigned char*>(utf8.data());
    const auto* end = p + utf8.size();
    while (p < end) {
        while (end - p >= 8) {
            uint64_t v;
            std::memcpy(&v, p, 8);
            if (v & 0x8080808080808080ULL) break;
            for (int i = 0; i < 8; ++i)
                o[i] = char16_t(p[i]);
            p += 8;
            o += 8;
        }
        if (p >= end) break;
        const unsigned c = *p;
        if (c < 0x80) {
            *o++ = char16_t(c);
            ++p;
            continue;
        }
        uint32_t cp = 0xFFFD;
        int n = 0;
        uint32_t minCp = 0;
        if ((c & 0xE0) == 0xC0)
            n = 1, cp = c & 0x1F, minCp = 0x80;
        else if ((c & 0xF0) == 0xE0)
            n = 2, cp = c & 0x0F, minCp = 0x800;
        else if ((c & 0xF8) == 0xF0)
            n = 3, cp = c & 0x07, minCp = 0x10000;
        // The lead byte needs n continuation bytes after it; a stray continuation byte or a lead
        // of 0xF8 or above leaves n at 0 and fails.
        bool ok = n > 0 && end - p > n;
        for (int i = 1; ok && i <= n; ++i) {
            if ((p[i] & 0xC0) != 0x80)
                ok = false;
            else
                cp = (cp << 6) | (p[i] & 0x3F);
        }
        // Rejects overlong forms, values past U+10FFFF and encoded surrogates: C3 A9 gives 0xE9
        // and passes, while C0 A9 gives 0x29, below 0x80, and fails.
        if (ok && (cp < minCp || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))) ok = false;
        // On failure only the lead byte is consumed and U+FFFD written, so each continuation byte
        // that follows becomes its own U+FFFD.
        if (!ok) {
            *o++ = 0xFFFD;
            ++p;
            continue;
        }
        p += n + 1;
        // Supplementary code points become a surrogate pair, e.g. U+1F600 gives 0xF600, then
        // 0xD83D and 0xDE00; four input bytes give two units, so output never outruns input.
        if (cp >= 0x10000) {
            *o++ = char16_t(0xD800 + ((cp - 0x10000) >> 10));
            *o++ = char16_t(0xDC00 + ((cp - 0x10000) & 0x3FF));
        } else {
            *o++ = char16_t(cp);
        }
    }
    pool.resize(size_t(o - pool.data()));
    off[r] = uint32_t(start);
    len[r] = uint32_t(pool.size() - start);
    null[r] = 0;
    if (garbage > (1u << 20) && garbage * 2 > pool.size()) compactPool();
}

void Column::compactPool()
{
    std::vector<char16_t> fresh;
    fresh.reserve(pool.size() - garbage);
    // Copies each row's live text in row order, null rows included with length 0; views taken from
    // str() before this point refer to the released buffer.
    for (size_t r = 0; r < off.size(); ++r) {
        const uint32_t o = uint32_t(fresh.size());
        fresh.insert(fresh.end(), pool.begin() + off[r], pool.begin() + off[r] + len[r]);
        off[r] = o;
    }
    pool.swap(fresh);
    garbage = 0;
}

size_t Column::memoryBytes() const
{
    size_t b = num.capacity() * 8 + null.capacity() + off.capacity() * 4 + len.capacity() * 4 +
               pool.capacity() * 2 + blobs.capacity() * sizeof(QByteArray);
    for (const QByteArray& a : blobs)
        b += size_t(a.capacity());
    return b;
}

namespace {

std::unique_ptr<char16_t[]> buildFold()
{
    auto t = std::make_unique<char16_t[]>(65536);
    for (uint32_t c = 0; c < 65536; ++c) {
        QChar ch{char16_t(c)};
        if (ch.isSurrogate()) {
            t[c] = char16_t(c);
            continue;
        }
        // Combining marks and NUL map to 0, which compareFolded skips.
        if (ch.category() == QChar::Mark_NonSpacing || c == 0) {
            t[c] = 0;
            continue;
        }
        // Strip canonical decompositions down to the base letter ("ǖ" -> "ü" -> "u").
        for (int guard = 0; guard < 8 && ch.decompositionTag() == QChar::Canonical; ++guard) {
            const QString d = ch.decomposition();
            // The guard caps the chain at 8 steps; a decomposition that starts with a surrogate
            // keeps the last BMP character reached.
            if (d.isEmpty() || d[0].isSurrogate()) break;
            ch = d[0];
        }
        t[c] = ch.toCaseFolded().unicode();
    }
    return t;
}

} // namespace

const char16_t* foldTable()
{
    static const std::unique_ptr<char16_t[]> table = buildFold();
    return table.get();
}

int compareFolded(QStringView a, QStringView b)
{
    const char16_t* f = foldTable();
    const char16_t* pa = a.utf16();
    const char16_t* pb = b.utf16();
    const char16_t* ea = pa + a.size();
    const char16_t* eb = pb + b.size();
    for (;;) {
        char16_t ca = 0, cb = 0;
        // Skips zero entries; a string that runs out leaves its value at 0, so a folded prefix
        // sorts first, e.g. "agua" before "Águas".
        while (pa < ea && (ca = f[*pa++]) == 0) {
        }
        while (pb < eb && (cb = f[*pb++]) == 0) {
        }
        if (ca != cb) return ca < cb ? -1 : 1;
        if (ca == 0) return 0; // both exhausted
    }
}

QDate parseDateText(QStringView s)
{
    s = s.trimmed();
    auto num = [&](qsizetype from, qsizetype n, bool& ok) {
        int v = 0;
        for (qsizetype i = from; i < from + n; ++i) {
            const QChar c = s[i];
            // isDigit also accepts other scripts' digits; the code check keeps only ASCII 0-9.
            if (!c.isDigit() || c.unicode() > '9') {
                ok = false;
                return 0;
            }
            v = v * 10 + (c.unicode() - '0');
        }
        return v;
    };
    bool ok = true;
    int d = 0, m = 0, y = 0;
    if (s.size() == 10 && s[2] == u'/' && s[5] == u'/') {
        d = num(0, 2, ok), m = num(3, 2, ok), y = num(6, 4, ok);
    } else if (s.size() == 10 && s[4] == u'-' && s[7] == u'-') {
        y = num(0, 4, ok), m = num(5, 2, ok), d = num(8, 2, ok);
    } else if (s.size() == 8) {
        y = num(0, 4, ok), m = num(4, 2, ok), d = num(6, 2, ok);
    } else {
        // "d/m/yyyy" with one-digit day or month
        const QList<QStringView> parts = s.split(u'/');
        if (parts.size() != 3 || parts[0].isEmpty() || parts[0].size() > 2 || parts[1].isEmpty() ||
            parts[1].size() > 2 || parts[2].size() != 4)
            return {};
        bool a = true, b = true, c = true;
        d = parts[0].toInt(&a), m = parts[1].toInt(&b), y = parts[2].toInt(&c);
        ok = a && b && c;
    }
    if (!ok) return {};
    // Parts out of range, such as 31/02/2024, give an invalid QDate rather than an error.
    return QDate(y, m, d);
}

std::optional<int64_t> parseDateTimeMs(QStringView s)
{
    s = s.trimmed();
    qsizetype sep = s.indexOf(u' ');
    if (sep < 0) sep = s.indexOf(u'T');
    const QDate date = parseDateText(sep < 0 ? s : s.left(sep));
    if (!date.isValid()) return std::nullopt;
    if (sep < 0) return dateToMs(date);
    const QStringView t = s.mid(sep + 1).trimmed();
    QTime time = QTime::fromString(t.toString(), u"hh:mm:ss.zzz");
    if (!time.isValid()) time = QTime::fromString(t.toString(), u"hh:mm:ss");
    if (!time.isValid()) time = QTime::fromString(t.toString(), u"hh:mm");
    if (!time.isValid()) time = QTime::fromString(t.toString(), u"hhmmss");
    if (!time.isValid()) return std::nullopt;
    // The sum takes no account of time zones: "2024-03-10 14:30" adds 52200000 ms (14 h 30 min) to
    // the day's julian milliseconds.
    return dateToMs(date) + time.msecsSinceStartOfDay();
}

} // namespace orv::detail
