/*
 * Tests Money, a fixed-point amount held as a signed 64-bit count of ten-thousandths (0.1 is 1000
 * units). The tests cover exact arithmetic, parsing of wire text and of Brazilian-style text,
 * round trips back to text, the storable bound, overflow-checked sums, half-away-from-zero
 * rounding, shares that add back to the whole, and formatting by mask. Most values are built
 * through M. M turns a bad literal into a reported failure and a zero amount, so the test keeps
 * running instead of crashing. The MoneyParse suite runs each text through both the
 * std::string_view and the QString overloads of parse and requires that they agree.
 */
#include "Money.h"

#include <gtest/gtest.h>

using orv::Money;

namespace {

Money M(const char* text)
{
    const auto m = Money::parse(std::string_view(text));
    EXPECT_TRUE(m.has_value()) << text;
    return m.value_or(Money());
}

} // namespace

TEST(Money, ArithmeticIsExact)
{
    // With binary doubles, 0.1 + 0.2 is not 0.3. Here the sum must be equal and must print as
    // "0.3", with no trailing digits.
    EXPECT_EQ(M("0.1") + M("0.2"), M("0.3"));
    EXPECT_EQ((M("0.1") + M("0.2")).toString(), "0.3");
    Money sum;
    // A million additions of 0.01 (100 units each) must land on exactly 10000 with no drift.
    for (int i = 0; i < 1000000; ++i)
        sum += M("0.01");
    EXPECT_EQ(sum, Money::fromInt(10000));
    // The mask groups by thousands with '.' and puts ',' before the decimals.
    EXPECT_EQ(sum.format(u"###,##0.00"), "10.000,00");
    EXPECT_EQ(M("19.99") * 3, M("59.97"));
    EXPECT_EQ(-M("1.5"), M("-1.5"));
}

// An empty units value means parse must fail for that text.
struct ParseCase
{
    const char* text;
    std::optional<int64_t> units;
};

class MoneyParse : public ::testing::TestWithParam<ParseCase>
{
};

TEST_P(MoneyParse, Wire)
{
    const ParseCase& c = GetParam();
    const auto m = Money::parse(std::string_view(c.text));
    // ASSERT stops the case on a mismatch, so *c.units is only read when a value is expected.
    ASSERT_EQ(m.has_value(), c.units.has_value()) << c.text;
    if (m) {
        EXPECT_EQ(m->units(), *c.units) << c.text;
    }
    // The QStringView overload agrees.
    const auto q = Money::parse(QString::fromUtf8(c.text));
    EXPECT_EQ(q.has_value(), m.has_value());
    if (q && m) {
        EXPECT_EQ(*q, *m);
    }
}

// Parsing trims spaces, accepts a sign, an exponent, and a missing integer or fraction part. It
// rounds the fifth decimal half away from zero, so 0.00005 gives 1 and 0.00004999 gives 0. The
// int64 limits are exact and one unit past them fails. An exponent that makes the value tiny gives
// 0 instead of failing.
INSTANTIATE_TEST_SUITE_P(
    Cases, MoneyParse,
    ::testing::Values(ParseCase{"0", 0}, ParseCase{"0.1", 1000}, ParseCase{"-0.1", -1000},
                      ParseCase{"+2", 20000}, ParseCase{"123456789012.34", 1234567890123400},
                      ParseCase{"1e3", 10000000}, ParseCase{"1.5E-2", 150}, ParseCase{"2.5e+1", 250000},
                      ParseCase{".5", 5000}, ParseCase{"5.", 50000}, ParseCase{"  7.25 ", 72500},
                      ParseCase{"0.00005", 1}, ParseCase{"-0.00005", -1}, ParseCase{"0.00004999", 0},
                      ParseCase{"-0.005", -50}, ParseCase{"1.23456", 12346},
                      ParseCase{"0000000000000000000000001", 10000},
                      ParseCase{"922337203685477.5807", INT64_MAX}, ParseCase{"922337203685477.5808", {}},
                      ParseCase{"-922337203685477.5808", INT64_MIN}, ParseCase{"-922337203685477.5809", {}},
                      ParseCase{"-9223372036854775808e-4", INT64_MIN},
                      ParseCase{"1e20", {}}, ParseCase{"99999999999999999999999", {}},
                      ParseCase{"1e-100000", 0}, ParseCase{"", {}}, ParseCase{"-", {}}, ParseCase{".", {}},
                      ParseCase{"abc", {}}, ParseCase{"1,5", {}}, ParseCase{"1.2.3", {}}, ParseCase{"1e", {}},
                      ParseCase{"12a", {}}, ParseCase{"--1", {}}, ParseCase{"NaN", {}},
                      ParseCase{"inf", {}}));

// Reads ',' as the decimal mark and '.' as a thousands separator in groups of three, so "1.23,45"
// fails. A lone dot followed by three digits counts as grouping ("1.234" is 1234), but "1234.56"
// is read as a decimal. A leading "R$ " is accepted and exponents are not.
TEST(Money, ParseBrazilian)
{
    struct C
    {
        const char16_t* text;
        std::optional<int64_t> units;
    };
    const C cases[] = {
        {u"1.234,56", 12345600},
        {u"1234,56", 12345600},
        {u"1234.56", 12345600},
        {u"-1.234.567,8", -12345678000},
        {u"1.234", 12340000},
        {u"0,1", 1000},
        {u"R$ 10,00", 100000},
        {u"1.23,45", {}},
        {u"1,2,3", {}},
        {u"abc", {}},
        {u"", {}},
        {u"12,3e4", {}},
    };
    for (const C& c : cases) {
        const auto m = Money::parseBR(QStringView(c.text));
        ASSERT_EQ(m.has_value(), c.units.has_value()) << QString::fromUtf16(c.text).toStdString();
        if (m) {
            EXPECT_EQ(m->units(), *c.units) << QString::fromUtf16(c.text).toStdString();
        }
    }
}

TEST(Money, WireTextRoundTrips)
{
    // toString prints the shortest form, with no trailing zeros and down to a single unit, so each
    // text must come back unchanged.
    for (const char* t : {"0", "0.1", "-5", "123456789012.34", "0.0001", "-0.0001", "922337203685477.5807",
                          "-922337203685477.5808"}) {
        EXPECT_EQ(M(t).toString().toStdString(), t);
        EXPECT_EQ(M(t).toStdString(), t);
    }
    // One unit above INT64_MIN has to print its own digits as well.
    EXPECT_EQ(Money::fromUnits(INT64_MIN + 1).toString(), "-922337203685477.5807");
}

TEST(Money, StorableBoundAndCheckedSums)
{
    // The storable bound is 9999999999999.99. armazenavel holds inclusively for both signs and
    // fails one unit beyond.
    EXPECT_EQ(Money::maximoArmazenavel(), M("9999999999999.99"));
    EXPECT_EQ(Money::maximoArmazenavel().format(u"###,##0.00"), "9.999.999.999.999,99");
    EXPECT_TRUE(M("9999999999999.99").armazenavel());
    EXPECT_TRUE(M("-9999999999999.99").armazenavel());
    EXPECT_FALSE(M("9999999999999.9901").armazenavel());
    EXPECT_FALSE(M("-10000000000000").armazenavel());
    // Every amount up to the bound survives a trip through a double printed with 15 digits
    // (what SQLite keeps and gives back for a REAL).
    for (const char* t : {"9999999999999.99", "-9999999999999.99", "1234567890123.45", "0.01", "8888888888888.87"}) {
        const double d = M(t).toDouble();
        EXPECT_EQ(Money::parse(QString::number(d, 'g', 15)), M(t)) << t;
    }
    // somaVerificada and subtracaoVerificada return nullopt when the exact result falls outside
    // int64. -max - 2 is INT64_MIN - 1.
    const Money max = Money::fromUnits(INT64_MAX);
    EXPECT_EQ(M("1.5").somaVerificada(M("2.25")), M("3.75"));
    EXPECT_EQ(max.somaVerificada(Money::fromUnits(1)), std::nullopt);
    EXPECT_EQ((-max).somaVerificada(Money::fromUnits(-2)), std::nullopt);
    EXPECT_EQ((-max).subtracaoVerificada(Money::fromUnits(2)), std::nullopt);
    EXPECT_EQ(M("1").subtracaoVerificada(M("3")), M("-2"));
}

TEST(Money, RoundingIsHalfAwayFromZero)
{
    // Ties move away from zero for either sign. For example, -0.005 at two places gives -0.01.
    EXPECT_EQ(M("-0.005").rounded(2), M("-0.01"));
    EXPECT_EQ(M("0.005").rounded(2), M("0.01"));
    EXPECT_EQ(M("0.0049").rounded(2), M("0"));
    EXPECT_EQ(M("2.5").rounded(0), M("3"));
    EXPECT_EQ(M("-2.5").rounded(0), M("-3"));
    EXPECT_EQ(M("1.2345").rounded(4), M("1.2345"));
    EXPECT_EQ(M("1.2345").rounded(3), M("1.235"));
    // fromDouble rounds to four places, so 0.145 comes out as exactly 0.145. A double too large
    // for the range saturates at INT64_MAX.
    EXPECT_EQ(Money::fromDouble(0.145), M("0.145"));
    EXPECT_EQ(Money::fromDouble(-1.00005), M("-1.0001"));
    EXPECT_EQ(Money::fromDouble(1e300), Money::fromUnits(INT64_MAX));
    // mulRate rounds its product half away from zero to whole units: 100 × 0.015 gives 1.5.
    EXPECT_EQ(M("100").mulRate(0.015), M("1.5"));
    EXPECT_EQ(M("0.0003").mulRate(0.5), Money::fromUnits(2)); // 1.5 units -> 2
}

TEST(Money, SharesAlwaysSumToTheWhole)
{
    const Money whole = M("100");
    // share(n, i) gives the i-th of n parts. 100/3 gives 33.33 for part 0 and 33.34 for part 2, so
    // the parts still sum to 100.
    EXPECT_EQ(whole.share(3, 0), M("33.33"));
    EXPECT_EQ(whole.share(3, 2), M("33.34"));
    EXPECT_EQ(M("10").share(3, 0), M("3.33"));
    EXPECT_EQ(M("0.05").share(2, 0), M("0.03")); // 0.025 rounds away from zero
    // For every count from 1 to 13, the parts of 1234.57 must add back to it exactly.
    for (int n = 1; n <= 13; ++n) {
        Money sum;
        for (int i = 0; i < n; ++i)
            sum += M("1234.57").share(n, i);
        EXPECT_EQ(sum, M("1234.57")) << n;
    }
    // A count of zero gives zero rather than dividing by zero.
    EXPECT_EQ(whole.share(0, 0), Money());
}

TEST(Money, FormatMasks)
{
    struct C
    {
        const char* value;
        const char16_t* mask;
        const char* text;
    };
    // Output rounds half away from zero (999.995 gives "1.000,00"). A value that rounds to zero
    // shows no minus sign. '#' digits are optional and '0' digits are forced. Text outside the
    // digits is kept as is. ';' separates the positive, negative and zero sections, and a quoted
    // section is printed literally.
    const C cases[] = {
        {"1234567.891", u"###,##0.00", "1.234.567,89"},
        {"0", u"###,##0.00", "0,00"},
        {"-1234.5", u"###,##0.00", "-1.234,50"},
        {"-0.001", u"###,##0.00", "0,00"},
        {"999.995", u"###,##0.00", "1.000,00"},
        {"1234.5", u",0.00", "1.234,50"},
        {"1234.5", u"0.00", "1234,50"},
        {"12345678.9", u"##,###,##0.00", "12.345.678,90"},
        {"0.5", u"#.##", ",5"},
        {"12", u"0", "12"},
        {"12.5", u"0", "13"},
        {"3.1", u"0.0##", "3,1"},
        {"3.14159", u"0.0##", "3,142"},
        {"7", u"000", "007"},
        {"1234.5", u"R$ ###,##0.00", "R$ 1.234,50"},
        {"-5", u"0.00;(0.00)", "(5,00)"},
        {"0", u"0.00;-0.00;'zero'", "zero"},
        {"1.5", u"0.00 %", "1,50 %"},
    };
    for (const C& c : cases)
        EXPECT_EQ(M(c.value).format(QStringView(c.mask)).toStdString(), c.text)
            << c.value << " " << QString::fromUtf16(c.mask).toStdString();
    // Without a mask, format gives the same text as "###,##0.00".
    EXPECT_EQ(M("1234.5").format().toStdString(), "1.234,50");
}
