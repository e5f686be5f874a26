/*
 * Implements Money as a signed 64-bit count of units, with Decimals places below one. It covers
 * exact text parsing, rounding, formatting through display masks and splitting into shares.
 * parseDecimal turns text into units with a 128-bit accumulator and rejects overflow; parse feeds
 * it directly, and parseBR feeds it after rewriting Brazilian separators. format splits a mask
 * into positive, negative and zero sections, reads the chosen one with parseSection, rounds to the
 * mask's decimals and prints '.' for thousands and ',' for decimals. Conversions from double clamp
 * near the 64-bit limits.
 */
#include "Money.h"

#include <QList>
#include <cmath>
#include <limits>
#include <string>

namespace orv {

namespace {

constexpr int64_t kMax = std::numeric_limits<int64_t>::max();

// Exact decimal text -> units, rounding half away from zero past the fourth decimal.
// Works on any character range whose elements compare with ASCII.
template <typename Ch> std::optional<Money> parseDecimal(const Ch* p, const Ch* end)
{
    auto isSpace = [](Ch c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    while (p < end && isSpace(*p))
        ++p;
    while (end > p && isSpace(end[-1]))
        --end;
    if (p == end) return std::nullopt;
    bool neg = false;
    // Only one sign is taken. A second sign stops the digit loop, and the leftover character fails
    // the end check.
    if (*p == '+' || *p == '-') {
        neg = *p == '-';
        ++p;
    }
    // Significant digits (leading zeros skipped) and the power of ten of the last one.
    std::string digits;
    int64_t pointShift = 0; // digits seen after the decimal point
    bool anyDigit = false, seenPoint = false;
    for (; p < end; ++p) {
        const Ch c = *p;
        if (c >= '0' && c <= '9') {
            anyDigit = true;
            if (seenPoint) ++pointShift;
            // Leading zeros after the point still count toward pointShift, so "0.05" keeps the
            // digits "5" with pointShift 2.
            if (digits.empty() && c == '0') continue;
            if (digits.size() > 40) {
                // Far beyond the range: only the rounding digit can still matter, and only
                // when everything lies after the decimal point.
                if (!seenPoint) return std::nullopt;
                // Lowering pointShift cancels the increment above, so the dropped digit leaves the
                // kept digits at their place value.
                --pointShift;
                continue;
            }
            digits.push_back(char(c));
        } else if (c == '.' && !seenPoint) {
            seenPoint = true;
        } else {
            break;
        }
    }
    if (!anyDigit) return std::nullopt;
    int64_t exp10 = 0;
    if (p < end && (*p == 'e' || *p == 'E')) {
        ++p;
        bool eneg = false;
        if (p < end && (*p == '+' || *p == '-')) {
            eneg = *p == '-';
            ++p;
        }
        if (p == end) return std::nullopt;
        for (; p < end && *p >= '0' && *p <= '9'; ++p) {
            // Exponent digits beyond 100000 are read but no longer added, which bounds exp10; such
            // exponents then fail the range checks below.
            if (exp10 < 100000) exp10 = exp10 * 10 + (*p - '0');
        }
        if (eneg) exp10 = -exp10;
    }
    // Any trailing character, such as a comma or a second point, makes the whole text invalid.
    if (p != end) return std::nullopt;
    // All-zero texts such as "000" or "-0.0" give zero, and the sign is dropped.
    if (digits.empty()) return Money::fromUnits(0);
    // value = digits * 10^(exp10 - pointShift); units = value * 10^4
    const int64_t k = exp10 - pointShift + Money::Decimals;
    __int128 acc = 0;
    // Two's complement: the most negative amount is one unit further from zero than the largest.
    const __int128 limit = neg ? __int128(kMax) + 1 : __int128(kMax);
    if (k >= 0) {
        // More than 19 digits cannot fit in int64; values with exactly 19 digits are still checked
        // against the limit.
        if (int64_t(digits.size()) + k > 19) return std::nullopt;
        for (char c : digits)
            acc = acc * 10 + (c - '0');
        for (int64_t i = 0; i < k; ++i)
            acc *= 10;
        if (acc > limit) return std::nullopt;
    } else {
        // For "0.123456", digits is "123456", pointShift is 6 and k is -2, so keep is 4: acc
        // becomes 1234, and the rounding digit '5' makes it 1235.
        const int64_t keep = int64_t(digits.size()) + k; // digits before the rounding point
        if (keep > 19) return std::nullopt;
        for (int64_t i = 0; i < keep; ++i)
            acc = acc * 10 + (digits[size_t(i)] - '0');
        // A negative keep means the first significant digit lies two or more places past the
        // fourth decimal, so the amount rounds to zero.
        const char roundDigit = keep >= 0 ? digits[size_t(keep)] : '0';
        if (roundDigit >= '5') ++acc;
        if (acc > limit) return std::nullopt;
    }
    // For a negative amount, acc may equal kMax + 1, which converts exactly to the int64 minimum.
    return Money::fromUnits(int64_t(neg ? -acc : acc));
}

int64_t pow10(int n)
{
    int64_t r = 1;
    while (n-- > 0)
        r *= 10;
    return r;
}

// Rounds units to a multiple of 'step', half away from zero (no overflow near the limits).
int64_t roundUnits(int64_t v, int64_t step)
{
    if (step <= 1) return v;
    const int64_t q = v / step, r = v % step;
    // Ties round away from zero. v 15 with step 10 gives q 1 and r 5, hence 20; v -15 gives r -5,
    // hence -20.
    if (r >= 0 ? r * 2 >= step : -r * 2 >= step) {
        const int64_t up = v >= 0 ? q + 1 : q - 1;
        // When the rounded-away multiple would leave the int64 range, the value is rounded toward
        // zero instead.
        if (up > kMax / step || up < -(kMax / step)) return q * step;
        return up * step;
    }
    return q * step;
}

// The digits of a non-negative amount as text, with 'decimals' places (0..).
void appendUnsigned(QString& out, uint64_t whole)
{
    // 24 bytes hold the 20 digits of the largest uint64.
    char buf[24];
    int n = 0;
    do {
        buf[n++] = char('0' + whole % 10);
        whole /= 10;
    } while (whole);
    while (n)
        out.append(QLatin1Char(buf[--n]));
}

struct MaskSection
{
    QString prefix, suffix;
    int minInt = 0; // '0' placeholders before the point
    int minDec = 0; // '0' placeholders after the point
    int maxDec = 0; // all placeholders after the point
    // Set by any ',' before the point; its position in the mask does not matter, because groups
    // are always of three.
    bool thousands = false;
    // False when the section has no '0' or '#'; format then falls back to "0.##".
    bool hasDigits = false;
};

// Splits a classic numeric display mask section into prefix, number pattern and suffix. Quoted text
// ('...' or "...") is literal.
MaskSection parseSection(QStringView s)
{
    MaskSection m;
    bool inNumber = false, afterPoint = false, done = false;
    int firstZero = -1, intPlaceholders = 0;
    for (qsizetype i = 0; i < s.size(); ++i) {
        const QChar c = s[i];
        // An unclosed quote takes the rest of the section as literal text.
        if (c == u'\'' || c == u'"') {
            const qsizetype close = s.indexOf(c, i + 1);
            const QStringView lit = s.mid(i + 1, close < 0 ? -1 : close - i - 1);
            (inNumber || done ? m.suffix : m.prefix).append(lit);
            if (inNumber) done = true, inNumber = false;
            i = close < 0 ? s.size() : close;
            continue;
        }
        const bool placeholder = c == u'0' || c == u'#';
        const bool numberChar = placeholder || ((c == u',' || c == u'.') && !done);
        if (!done && numberChar) {
            inNumber = true;
            m.hasDigits = m.hasDigits || placeholder;
            if (c == u'.') {
                afterPoint = true;
            } else if (c == u',') {
                if (!afterPoint) m.thousands = true;
            } else if (afterPoint) {
                ++m.maxDec;
                // minDec is the position of the last '0' after the point: ".0#0#" gives maxDec 4
                // and minDec 3.
                if (c == u'0') m.minDec = m.maxDec;
            } else {
                ++intPlaceholders;
                if (c == u'0' && firstZero < 0) firstZero = intPlaceholders;
            }
            continue;
        }
        if (inNumber) {
            done = true;
            inNumber = false;
        }
        (done ? m.suffix : m.prefix).append(c);
    }
    // The integer digits that must show are counted from the first '0'. "#,#00" has the
    // placeholders ##00 with the first 0 third, so minInt is 4 - 3 + 1 = 2.
    m.minInt = firstZero < 0 ? 0 : intPlaceholders - firstZero + 1;
    return m;
}

QList<QStringView> splitSections(QStringView mask)
{
    QList<QStringView> out;
    qsizetype start = 0;
    QChar quote;
    // Semicolons inside quotes do not split, and a mask without ';' yields one section.
    for (qsizetype i = 0; i < mask.size(); ++i) {
        const QChar c = mask[i];
        if (!quote.isNull()) {
            if (c == quote) quote = QChar();
        } else if (c == u'\'' || c == u'"') {
            quote = c;
        } else if (c == u';') {
            out.append(mask.mid(start, i - start));
            start = i + 1;
        }
    }
    out.append(mask.mid(start));
    return out;
}

} // namespace

Money Money::fromDouble(double d)
{
    // NaN and infinities become zero.
    if (!std::isfinite(d)) return Money();
    const long double scaled = static_cast<long double>(d) * Scale;
    // The value is clamped just under the int64 limit (about 9.22e18) so llroundl cannot overflow;
    // both ends clamp to plus or minus kMax.
    if (scaled >= 9.2e18L) return fromUnits(kMax);
    if (scaled <= -9.2e18L) return fromUnits(-kMax);
    return fromUnits(std::llroundl(scaled));
}

std::optional<Money> Money::parse(QStringView text)
{
    return parseDecimal(text.utf16(), text.utf16() + text.size());
}

std::optional<Money> Money::parse(std::string_view text)
{
    return parseDecimal(text.data(), text.data() + text.size());
}

std::optional<Money> Money::parseBR(QStringView text)
{
    QString t = text.trimmed().toString();
    // An "R$" prefix is dropped together with the spaces after it.
    if (t.startsWith(u"R$")) t = t.mid(2).trimmed();
    const qsizetype comma = t.indexOf(u',');
    // Two commas never form a valid amount.
    if (comma >= 0 && t.indexOf(u',', comma + 1) >= 0) return std::nullopt;
    QStringView intPart = comma >= 0 ? QStringView(t).left(comma) : QStringView(t);
    const QStringView decPart = comma >= 0 ? QStringView(t).mid(comma + 1) : QStringView();
    if (decPart.contains(u'.') || decPart.contains(u'e') || decPart.contains(u'E')) return std::nullopt;
    // Without a comma, a single '.' is a decimal point unless it groups exactly three digits
    // ("1.234" is one thousand two hundred and thirty-four, as typed in Brazil).
    const qsizetype dots = intPart.count(u'.');
    QString digits;
    if (dots > 0) {
        const qsizetype lastDot = intPart.lastIndexOf(u'.');
        // The groups are accepted when the first one holds one to three digits and every later one
        // exactly three: "1.234.567" is grouped, "12.34" is not.
        const bool grouped = [&] {
            const QList<QStringView> groups = intPart.split(u'.');
            QStringView first = groups.first();
            if (first.startsWith(u'-') || first.startsWith(u'+')) first = first.mid(1);
            if (first.isEmpty() || first.size() > 3) return false;
            for (qsizetype i = 1; i < groups.size(); ++i)
                if (groups[i].size() != 3) return false;
            return true;
        }();
        if (!grouped) {
            // Ungrouped dots are accepted only as a single decimal point with no comma, so "1.2.3"
            // and "1.5,0" fail.
            if (comma >= 0 || dots > 1) return std::nullopt;
            Q_UNUSED(lastDot);
            return parse(intPart);
        }
        digits = intPart.toString().remove(u'.');
    } else {
        digits = intPart.toString();
    }
    if (comma >= 0) {
        // A lone comma is rejected, but ",5" and "5," read as 0.5 and 5.
        if (decPart.isEmpty() && digits.isEmpty()) return std::nullopt;
        digits += u'.';
        digits += decPart;
    }
    // This catches exponents that survive dot removal, as in "1.5e3", where "5e3" passed as a
    // three-character group.
    if (digits.contains(u'e') || digits.contains(u'E')) return std::nullopt;
    return parse(QStringView(digits));
}

QString Money::toString() const
{
    QString out;
    const bool neg = v_ < 0;
    // Negating through uint64 also handles the most negative value, whose magnitude has no int64
    // form.
    const uint64_t a = neg ? uint64_t(0) - uint64_t(v_) : uint64_t(v_);
    if (neg) out.append(u'-');
    appendUnsigned(out, a / Scale);
    uint64_t frac = a % Scale;
    if (frac) {
        int digits = Decimals;
        // Trailing zeros are dropped: 12.3400 prints "12.34", and a whole amount prints no point
        // at all.
        while (frac % 10 == 0) {
            frac /= 10;
            --digits;
        }
        out.append(u'.');
        QString f = QString::number(frac);
        // Leading zeros are restored: 0.05 has frac 500, which trims to 5 with 2 digits, giving
        // ".05".
        out.append(QString(digits - f.size(), u'0'));
        out.append(f);
    }
    return out;
}

std::string Money::toStdString() const
{
    return toString().toStdString();
}

Money Money::rounded(int decimals) const
{
    // Asking for four or more decimals changes nothing; a negative count rounds to whole units.
    if (decimals >= Decimals) return *this;
    if (decimals < 0) decimals = 0;
    return fromUnits(roundUnits(v_, pow10(Decimals - decimals)));
}

QString Money::format(QStringView mask) const
{
    const QList<QStringView> sections = splitSections(mask.isEmpty() ? QStringView(u"0.##") : mask);
    Money v = *this;
    QStringView sec = sections[0];
    bool explicitNegative = false;
    // A non-empty second section formats negatives and carries its own signs, so no '-' is added.
    if (v_ < 0 && sections.size() >= 2 && !sections[1].isEmpty()) {
        sec = sections[1];
        explicitNegative = true;
    }
    MaskSection m = parseSection(sec);
    // A section with no placeholders, such as plain text, falls back to "0.##".
    if (!m.hasDigits) m = parseSection(u"0.##");
    const int dec = m.maxDec;
    // Rounding happens before the zero check, so with the mask "0.00;;zero" an amount of 0.004
    // prints "zero".
    const Money r = v.rounded(std::min(dec, int(Decimals)));
    if (r.v_ == 0 && sections.size() >= 3 && !sections[2].isEmpty()) {
        const MaskSection z = parseSection(sections[2]);
        if (!z.hasDigits) return z.prefix + z.suffix;
        // A zero section that has placeholders formats zero with that section as the whole mask.
        return Money().format(sections[2]);
    }
    const bool neg = r.v_ < 0;
    const uint64_t a = neg ? uint64_t(0) - uint64_t(r.v_) : uint64_t(r.v_);
    const uint64_t whole = a / Scale;
    uint64_t frac = a % Scale;

    QString intDigits;
    // With no '0' before the point, a zero integer part prints nothing: 0.5 with "#.##" gives
    // ",5".
    if (whole || m.minInt > 0) appendUnsigned(intDigits, whole);
    if (whole == 0 && m.minInt == 0) intDigits.clear();
    while (intDigits.size() < m.minInt)
        intDigits.prepend(u'0');

    QString decDigits;
    if (dec > 0) {
        QString f = QString::number(frac);
        // A frac of 500 becomes "0500", so the places line up before the string is cut to the
        // mask's decimals.
        f = QString(Decimals - f.size(), u'0') + f; // four places
        if (dec <= Decimals)
            f.truncate(dec);
        else
            f += QString(dec - Decimals, u'0');
        int keep = f.size();
        while (keep > m.minDec && f[keep - 1] == u'0')
            --keep;
        decDigits = f.left(keep);
    }

    QString out;
    if (neg && !explicitNegative) out.append(u'-');
    out.append(m.prefix);
    if (m.thousands && intDigits.size() > 3) {
        // The first group takes the remainder: 1234567 gives "1", then ".234" and ".567".
        const qsizetype first = intDigits.size() % 3 == 0 ? 3 : intDigits.size() % 3;
        out.append(QStringView(intDigits).left(first));
        for (qsizetype i = first; i < intDigits.size(); i += 3) {
            out.append(u'.');
            out.append(QStringView(intDigits).mid(i, 3));
        }
    } else {
        out.append(intDigits);
    }
    if (!decDigits.isEmpty()) {
        out.append(u',');
        out.append(decDigits);
    }
    // A mask with no forced digits still prints "0" for zero instead of an empty number.
    if (intDigits.isEmpty() && decDigits.isEmpty()) out.append(u'0');
    out.append(m.suffix);
    return out;
}

Money Money::mulRate(double rate) const
{
    const long double p = static_cast<long double>(v_) * static_cast<long double>(rate);
    // NaN or infinite products become zero; finite ones clamp as in fromDouble.
    if (!std::isfinite(static_cast<double>(p))) return Money();
    if (p >= 9.2e18L) return fromUnits(kMax);
    if (p <= -9.2e18L) return fromUnits(-kMax);
    return fromUnits(std::llroundl(p));
}

Money Money::share(int64_t n, int64_t index, int decimals) const
{
    // A count of zero or less, or an index outside 0..n-1, gives zero.
    if (n <= 0 || index < 0 || index >= n) return Money();
    if (decimals < 0) decimals = 0;
    const int64_t step = decimals >= Decimals ? 1 : pow10(Decimals - decimals);
    // The part rounded to the step, half away from zero.
    const __int128 den = __int128(n) * step;
    __int128 q = v_ / den;
    const __int128 r = v_ % den;
    // Ties round away from zero for both signs, as in roundUnits.
    if (r * 2 >= den)
        ++q;
    else if (r * 2 <= -den)
        --q;
    const int64_t part = int64_t(q * step);
    if (index < n - 1) return fromUnits(part);
    // The last share takes the remainder, so the shares add up to the whole: 100.00 split in 3
    // with 2 decimals gives 33.33, 33.33 and 33.34.
    return fromUnits(v_ - part * (n - 1));
}

} // namespace orv
