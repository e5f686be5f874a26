#pragma once
// Exact money: a signed 64-bit count of ten-thousandths (four decimal places, like a
// currency type). Amounts are never held in binary floating point.
#include <QString>
#include <QStringView>
#include <compare>
#include <cstdint>
#include <optional>

namespace orv {

class Money {
public:
    static constexpr int64_t Scale = 10000; // units per 1,00
    static constexpr int Decimals = 4;

    // Largest magnitude a stored amount may have: 9.999.999.999.999,99. Fifteen significant
    // digits, so it reads back exactly from SQLite (binary floating point) and fits NUMERIC(18,2).
    // Client fields and the server refuse anything beyond it.
    static constexpr Money maximoArmazenavel() { return fromUnits(99'999'999'999'999'900); }

    constexpr Money() = default;
    static constexpr Money fromUnits(int64_t units) { Money m; m.v_ = units; return m; }
    static constexpr Money fromInt(int64_t whole) { return fromUnits(whole * Scale); }
    // Nearest value (half away from zero) to a double; for values computed in floating point
    // by callers that have no better source. Never used for parsing.
    static Money fromDouble(double d);
    // Parses "1234.56", "-0.1", "1e3" style decimal text (the wire form, '.' as separator).
    // Digits beyond the fourth decimal are rounded half away from zero. nullopt when not a number
    // or out of range.
    static std::optional<Money> parse(QStringView text);
    static std::optional<Money> parse(std::string_view text);
    // Parses the Brazilian display form "1.234,56" (also accepts "1234,56" and "1234.56" with no
    // thousands separators).
    static std::optional<Money> parseBR(QStringView text);

    constexpr int64_t units() const { return v_; }
    double toDouble() const { return double(v_) / double(Scale); }
    // Shortest exact decimal text with '.' ("0.1", "123456789012.34", "-5"): the wire form.
    QString toString() const;
    std::string toStdString() const;
    // Formats with a classic numeric display mask such as "###,##0.00" or ",0.00":
    // '.' thousands separator and ',' decimal separator (pt-BR), rounded half away from zero.
    QString format(QStringView mask = u"###,##0.00") const;

    // Rounded to 'decimals' places (0..4), half away from zero.
    Money rounded(int decimals = 2) const;

    constexpr Money operator+(Money o) const { return fromUnits(v_ + o.v_); }
    constexpr Money operator-(Money o) const { return fromUnits(v_ - o.v_); }
    constexpr Money operator-() const { return fromUnits(-v_); }
    Money& operator+=(Money o) { v_ += o.v_; return *this; }
    Money& operator-=(Money o) { v_ -= o.v_; return *this; }
    // Multiplication by an integer count (instalments, quantities).
    constexpr Money operator*(int64_t n) const { return fromUnits(v_ * n); }
    // Multiplication by a rate, rounded half away from zero to the unit.
    Money mulRate(double rate) const;
    // Divides into n parts: the first parts get the rounded share (to 'decimals' places) and the
    // last one takes the remainder, so the parts always sum to the whole.
    Money share(int64_t n, int64_t index, int decimals = 2) const;

    // Sum and difference that report an overflow (nullopt) instead of wrapping: for totals.
    std::optional<Money> somaVerificada(Money o) const
    {
        int64_t r;
        if (__builtin_add_overflow(v_, o.v_, &r)) return std::nullopt;
        return fromUnits(r);
    }
    std::optional<Money> subtracaoVerificada(Money o) const
    {
        int64_t r;
        if (__builtin_sub_overflow(v_, o.v_, &r)) return std::nullopt;
        return fromUnits(r);
    }
    // |value| within maximoArmazenavel(); the store keeps it exactly.
    constexpr bool armazenavel() const
    {
        return v_ <= maximoArmazenavel().v_ && v_ >= -maximoArmazenavel().v_;
    }

    constexpr auto operator<=>(const Money&) const = default;
    constexpr bool isZero() const { return v_ == 0; }

private:
    int64_t v_ = 0;
};

} // namespace orv
