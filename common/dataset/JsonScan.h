#pragma once
// Byte-level JSON scanning for the data-set codec: strict grammar, UTF-8 validation, bounded
// nesting and no recursion. Strings and numbers come back as spans into the input and are
// decoded by the caller only when needed, so a document is read in one pass without building
// a tree.
#include "Error.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace orv::json {

// Deeper than any real document (they nest 8 levels); bounds the work on hostile input.
constexpr int MaxDepth = 64;
// No number of any column type needs more; longer ones are refused before conversion.
constexpr std::size_t MaxNumberLength = 100;

struct Str
{
    const char* data = nullptr;
    std::size_t size = 0;
    bool escaped = false; // holds backslash escapes: decode with unescape()
    std::string_view raw() const { return {data, size}; }
};

struct Num
{
    const char* data = nullptr;
    std::size_t size = 0;
    bool integral = true; // no fraction, no exponent
    std::string_view text() const { return {data, size}; }
};

// Decodes the escapes of a string already validated by Scanner::string().
void unescape(Str s, std::string& out);
// UTF-8 already validated by Scanner::string() to UTF-16.
void utf8ToUtf16(std::string_view utf8, std::u16string& out);

class Scanner
{
public:
    Scanner(const char* begin, const char* end) : begin_(begin), pos_(begin), end_(end) {}

    [[noreturn]] void fail(const char* at, const QString& detail) const;
    [[noreturn]] void fail(const QString& detail) const { fail(pos_, detail); }

    const char* pos() const { return pos_; }
    void setPos(const char* p) { pos_ = p; }
    bool atEnd() const { return pos_ >= end_; }

    void ws()
    {
        while (pos_ < end_ && (*pos_ == ' ' || *pos_ == '\n' || *pos_ == '\r' || *pos_ == '\t'))
            ++pos_;
    }
    // Next significant character (after whitespace); fails at the end of the text.
    char peek()
    {
        ws();
        if (pos_ >= end_) failEnd();
        return *pos_;
    }
    void expect(char c)
    {
        if (peek() != c) failExpected(c);
        ++pos_;
    }
    // After a member or element: true when another follows (','), false at the closing char.
    bool more(char close)
    {
        const char c = peek();
        if (c == ',') {
            ++pos_;
            return true;
        }
        if (c == close) {
            ++pos_;
            return false;
        }
        failExpected(close);
    }

    Str string();   // at '"'
    Num number();   // at '-' or a digit
    bool boolean(); // at 't' or 'f'
    void null();    // at 'n'
    // Skips any value, checking its syntax; 'depth' is the nesting level of the value itself.
    void skipValue(int depth);

    [[noreturn]] void failEnd() const;
    [[noreturn]] void failExpected(char c) const;
    [[noreturn]] void failUnexpected() const;
    [[noreturn]] void failDepth() const;

private:
    void escape();
    void utf8();
    void literal(const char* word, std::size_t n);

    const char* begin_;
    const char* pos_;
    const char* end_;
};

inline bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

inline Str Scanner::string()
{
    const char* start = ++pos_;
    bool escaped = false;
    constexpr uint64_t ones = 0x0101010101010101ULL;
    constexpr uint64_t high = 0x8080808080808080ULL;
    for (;;) {
        // Eight plain bytes at a time: stop at a quote, backslash, control or non-ASCII byte.
        while (end_ - pos_ >= 8) {
            uint64_t v;
            std::memcpy(&v, pos_, 8);
            const uint64_t q = v ^ (ones * uint64_t('"'));
            const uint64_t b = v ^ (ones * uint64_t('\\'));
            const uint64_t hit = ((q - ones) & ~q) | ((b - ones) & ~b) | ((v - ones * 0x20) & ~v) | v;
            if (hit & high) break;
            pos_ += 8;
        }
        for (;;) {
            if (pos_ >= end_) failEnd();
            const auto c = static_cast<unsigned char>(*pos_);
            if (c == '"') {
                Str s{start, std::size_t(pos_ - start), escaped};
                ++pos_;
                return s;
            }
            if (c == '\\') {
                escaped = true;
                escape();
                break;
            }
            if (c < 0x20) fail(QStringLiteral("caractere de controle dentro de um texto"));
            if (c >= 0x80) {
                utf8();
                break;
            }
            ++pos_;
        }
    }
}

inline Num Scanner::number()
{
    const char* s = pos_;
    if (*pos_ == '-') ++pos_;
    if (pos_ >= end_) failEnd();
    if (*pos_ == '0')
        ++pos_;
    else if (*pos_ >= '1' && *pos_ <= '9')
        while (pos_ < end_ && isDigit(*pos_))
            ++pos_;
    else
        fail(QStringLiteral("número inválido"));
    bool integral = true;
    if (pos_ < end_ && *pos_ == '.') {
        integral = false;
        ++pos_;
        if (pos_ >= end_ || !isDigit(*pos_)) fail(QStringLiteral("número inválido"));
        while (pos_ < end_ && isDigit(*pos_))
            ++pos_;
    }
    if (pos_ < end_ && (*pos_ == 'e' || *pos_ == 'E')) {
        integral = false;
        ++pos_;
        if (pos_ < end_ && (*pos_ == '+' || *pos_ == '-')) ++pos_;
        if (pos_ >= end_ || !isDigit(*pos_)) fail(QStringLiteral("número inválido"));
        while (pos_ < end_ && isDigit(*pos_))
            ++pos_;
    }
    if (std::size_t(pos_ - s) > MaxNumberLength) fail(s, QStringLiteral("número longo demais"));
    return {s, std::size_t(pos_ - s), integral};
}

} // namespace orv::json
