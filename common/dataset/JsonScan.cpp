/*
 * Validates and decodes JSON text for the scanner declared in JsonScan.h: error reporting with a
 * byte position, escape and UTF-8 checks inside strings, literal matching, and a skip over whole
 * values that uses no recursion. Scanner::string() calls escape() and utf8() only to check and
 * advance. unescape() and utf8ToUtf16() decode later and skip those checks, so they must only
 * receive spans that Scanner::string() accepted. Every failure throws Error through fail().
 */
#include "dataset/JsonScan.h"

namespace orv::json {

namespace {

int hexDigit(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// Four hex digits at p (bounds checked by the caller); -1 when any is not hex.
int hex4(const char* p)
{
    // Builds the value most significant digit first, e.g. "00e9" gives 0, 0, 14, 9 and so 0xE9
    // (233).
    int v = 0;
    for (int i = 0; i < 4; ++i) {
        const int d = hexDigit(p[i]);
        if (d < 0) return -1;
        v = v * 16 + d;
    }
    return v;
}

// Writes 1 to 4 bytes by range without checking cp; callers give at most U+10FFFF. Example 0xE9 is
// below 0x800, so it writes 0xC3 (0xC0|233>>6) and then 0xA9 (0x80|41).
void putUtf8(std::string& out, uint32_t cp)
{
    if (cp < 0x80) {
        out.push_back(char(cp));
    } else if (cp < 0x800) {
        out.push_back(char(0xC0 | (cp >> 6)));
        out.push_back(char(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(char(0xE0 | (cp >> 12)));
        out.push_back(char(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(char(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(char(0xF0 | (cp >> 18)));
        out.push_back(char(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(char(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(char(0x80 | (cp & 0x3F)));
    }
}

} // namespace

void Scanner::fail(const char* at, const QString& detail) const
{
    // The position is the byte offset plus one, so an error at the first byte reports 1.
    throw Error(QStringLiteral("Documento de dados inválido: %1 (posição %2).")
                    .arg(detail)
                    .arg(qint64(at - begin_) + 1));
}

void Scanner::failEnd() const
{
    fail(end_, QStringLiteral("fim inesperado do documento"));
}

void Scanner::failExpected(char c) const
{
    // When the input has run out, this reports the end of the document instead of a wrong
    // character, and never reads past end_.
    if (pos_ >= end_) failEnd();
    fail(QStringLiteral("esperado '%1'").arg(QLatin1Char(c)));
}

void Scanner::failUnexpected() const
{
    if (pos_ >= end_) failEnd();
    const auto c = static_cast<unsigned char>(*pos_);
    // Printable ASCII is quoted as itself, and any other byte is given as a decimal code, e.g. a
    // stray 0xC3 reports 195.
    if (c >= 0x20 && c < 0x7F) fail(QStringLiteral("caractere inesperado '%1'").arg(QLatin1Char(char(c))));
    fail(QStringLiteral("caractere inesperado (código %1)").arg(int(c)));
}

void Scanner::failDepth() const
{
    fail(QStringLiteral("estrutura aninhada demais"));
}

void Scanner::escape()
{
    // at the backslash
    if (end_ - pos_ < 2) failEnd();
    switch (pos_[1]) {
    case '"':
    case '\\':
    case '/':
    case 'b':
    case 'f':
    case 'n':
    case 'r':
    case 't':
        pos_ += 2;
        return;
    case 'u': {
        // A backslash, 'u' and four hex digits make 6 bytes.
        if (end_ - pos_ < 6) failEnd();
        const int cp = hex4(pos_ + 2);
        if (cp < 0) fail(QStringLiteral("sequência de escape inválida"));
        // A low surrogate may only follow a high one, so on its own it is refused.
        if (cp >= 0xDC00 && cp <= 0xDFFF)
            fail(QStringLiteral("sequência de escape inválida (surrogate isolado)"));
        if (cp >= 0xD800 && cp <= 0xDBFF) {
            if (end_ - pos_ < 12) failEnd();
            const int lo = pos_[6] == '\\' && pos_[7] == 'u' ? hex4(pos_ + 8) : -1;
            if (lo < 0xDC00 || lo > 0xDFFF)
                fail(QStringLiteral("sequência de escape inválida (surrogate isolado)"));
            pos_ += 12;
            return;
        }
        pos_ += 6;
        return;
    }
    default:
        fail(QStringLiteral("sequência de escape inválida"));
    }
}

void Scanner::utf8()
{
    const auto* p = reinterpret_cast<const unsigned char*>(pos_);
    const auto* e = reinterpret_cast<const unsigned char*>(end_);
    const unsigned char c = p[0];
    int n;
    unsigned char lo = 0x80, hi = 0xBF; // allowed range of the second byte
    // Lead bytes C0, C1, F5–FF and bare continuation bytes reach the final else and fail. lo/hi
    // narrow the second byte: E0 80 80, an overlong form of U+0000, fails because 0x80 < 0xA0.
    if (c >= 0xC2 && c <= 0xDF) {
        n = 2;
    } else if (c >= 0xE0 && c <= 0xEF) {
        n = 3;
        if (c == 0xE0)
            lo = 0xA0; // overlong
        else if (c == 0xED)
            hi = 0x9F; // surrogates
    } else if (c >= 0xF0 && c <= 0xF4) {
        n = 4;
        if (c == 0xF0)
            lo = 0x90; // overlong
        else if (c == 0xF4)
            hi = 0x8F; // beyond U+10FFFF
    } else {
        fail(QStringLiteral("texto UTF-8 inválido"));
    }
    // A sequence cut off by the end of the input is refused before any of its bytes are read.
    if (e - p < n) fail(QStringLiteral("texto UTF-8 inválido"));
    if (p[1] < lo || p[1] > hi) fail(QStringLiteral("texto UTF-8 inválido"));
    for (int i = 2; i < n; ++i)
        if ((p[i] & 0xC0) != 0x80) fail(QStringLiteral("texto UTF-8 inválido"));
    pos_ += n;
}

void Scanner::literal(const char* word, std::size_t n)
{
    // The length test runs before memcmp, so the compare never reads past end_.
    if (std::size_t(end_ - pos_) < n || std::memcmp(pos_, word, n) != 0) failUnexpected();
    pos_ += n;
}

bool Scanner::boolean()
{
    // The caller stands at 't' or 'f'. Text such as "tru" fails with the pointer still at its 't'.
    if (*pos_ == 't') {
        literal("true", 4);
        return true;
    }
    literal("false", 5);
    return false;
}

void Scanner::null()
{
    literal("null", 4);
}

void Scanner::skipValue(int depth)
{
    // Containers open on an explicit stack, so hostile nesting costs no call stack.
    char stack[MaxDepth + 1];
    // sp counts open containers, and stack[i] holds each one's opening character, which decides
    // whether a comma brings a key.
    int sp = 0;
    for (;;) {
        // a value starts here
        switch (peek()) {
        case '{':
            // Checked before pushing: a container opened at nesting depth+sp deeper than MaxDepth
            // is refused.
            if (depth + sp > MaxDepth) failDepth();
            ++pos_;
            // Empty containers close at once without a push, so the closing loop never sees them.
            if (peek() == '}') {
                ++pos_;
                break;
            }
            // The first key and its colon are read here, so the top of the loop always starts at a
            // value.
            stack[sp++] = '{';
            if (peek() != '"') failExpected('"');
            string();
            expect(':');
            continue;
        case '[':
            if (depth + sp > MaxDepth) failDepth();
            ++pos_;
            if (peek() == ']') {
                ++pos_;
                break;
            }
            stack[sp++] = '[';
            continue;
        case '"':
            string();
            break;
        case 't':
        case 'f':
            boolean();
            break;
        case 'n':
            null();
            break;
        default:
            if (*pos_ == '-' || isDigit(*pos_))
                number();
            else
                failUnexpected();
        }
        // a value ended: close containers until one continues with another member or element
        for (;;) {
            if (sp == 0) return;
            const char open = stack[sp - 1];
            // more() takes the comma or the closing character. After a comma inside an object, the
            // next key and colon are read before going back for its value.
            if (more(open == '{' ? '}' : ']')) {
                if (open == '{') {
                    if (peek() != '"') failExpected('"');
                    string();
                    expect(':');
                }
                break;
            }
            // The container closed, so the value just ended belongs to the one below; at sp 0 the
            // outermost value is done.
            --sp;
        }
    }
}

void utf8ToUtf16(std::string_view utf8, std::u16string& out)
{
    // A UTF-8 byte never yields more than one UTF-16 unit (4 bytes give 2), so this size is enough
    // and is trimmed at the end.
    out.resize(utf8.size()); // never more code units than bytes
    char16_t* o = out.data();
    const auto* p = reinterpret_cast<const unsigned char*>(utf8.data());
    const auto* e = p + utf8.size();
    while (p < e) {
        // Plain ASCII eight bytes at a time.
        while (e - p >= 8) {
            uint64_t v;
            std::memcpy(&v, p, 8);
            // Any byte with its high bit set ends the fast path, and the byte-by-byte decode takes
            // over.
            if (v & 0x8080808080808080ULL) break;
            for (int i = 0; i < 8; ++i)
                o[i] = char16_t(p[i]);
            p += 8;
            o += 8;
        }
        if (p >= e) break;
        const unsigned c = *p;
        // The lead byte alone picks the length; continuation bytes are not checked again because
        // the input was validated.
        if (c < 0x80) {
            *o++ = char16_t(c);
            p += 1;
        } else if (c < 0xE0) {
            *o++ = char16_t(((c & 0x1F) << 6) | (p[1] & 0x3F));
            p += 2;
        } else if (c < 0xF0) {
            *o++ = char16_t(((c & 0x0F) << 12) | ((p[1] & 0x3F) << 6) | (p[2] & 0x3F));
            p += 3;
        } else {
            const uint32_t cp =
                ((c & 0x07) << 18) | ((p[1] & 0x3F) << 12) | ((p[2] & 0x3F) << 6) | (p[3] & 0x3F);
            *o++ = char16_t(0xD800 + ((cp - 0x10000) >> 10));
            *o++ = char16_t(0xDC00 + ((cp - 0x10000) & 0x3FF));
            p += 4;
        }
    }
    out.resize(std::size_t(o - out.data()));
}

void unescape(Str s, std::string& out)
{
    out.clear();
    // An escape never decodes to more bytes than it takes (6 give at most 3, 12 give 4), so s.size
    // is enough.
    out.reserve(s.size);
    const char* p = s.data;
    const char* e = s.data + s.size;
    while (p < e) {
        // Runs without backslashes are copied whole, and only escapes are handled one at a time.
        const char* bs = static_cast<const char*>(std::memchr(p, '\\', std::size_t(e - p)));
        if (!bs) {
            out.append(p, std::size_t(e - p));
            break;
        }
        out.append(p, std::size_t(bs - p));
        switch (bs[1]) {
        case 'b':
            out.push_back('\b');
            p = bs + 2;
            break;
        case 'f':
            out.push_back('\f');
            p = bs + 2;
            break;
        case 'n':
            out.push_back('\n');
            p = bs + 2;
            break;
        case 'r':
            out.push_back('\r');
            p = bs + 2;
            break;
        case 't':
            out.push_back('\t');
            p = bs + 2;
            break;
        case 'u': {
            uint32_t cp = uint32_t(hex4(bs + 2));
            p = bs + 6;
            if (cp >= 0xD800 && cp <= 0xDBFF) { // validated: a low surrogate follows
                const uint32_t lo = uint32_t(hex4(bs + 8));
                // Example: D83D then DE00 gives 0x10000 + (0x3D<<10) + 0x200 = 0x1F600.
                cp = 0x10000 + ((cp - 0xD800) << 10) + (lo - 0xDC00);
                p = bs + 12;
            }
            putUtf8(out, cp);
            break;
        }
        default: // '"', '\\', '/'
            out.push_back(bs[1]);
            p = bs + 2;
        }
    }
}

} // namespace orv::json
