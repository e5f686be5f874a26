/*
 * Checks CodificaSenha: mode "C" turns a text into upper-case hex led by one random byte pair, and
 * any other mode turns such hex back into the text. The key is either passed in or taken from a
 * process-wide setting. The tests cover round trips, how much the leading byte varies, empty and
 * malformed input, and which keys are accepted. The key tests change the shared setting through
 * setChaveSenha and set the default back, so later tests still run with chaveSenhaPadrao().
 */
#include "CodificaSenha.h"
#include "Error.h"

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QSet>
#include <algorithm>

using namespace orv;

namespace {

// Scrambles with the current shared key, the one chaveSenha() returns.
QString C(const QString& s)
{
    return CodificaSenha(QStringLiteral("C"), s);
}
// Unscrambles with the current shared key; "D" is simply one mode that is not "C".
QString D(const QString& s)
{
    return CodificaSenha(QStringLiteral("D"), s);
}

bool isUpperHex(const QString& s)
{
    // Built once and reused; the star also lets the empty text match.
    static const QRegularExpression re(QStringLiteral("^[0-9A-F]*$"));
    return re.match(s).hasMatch();
}

} // namespace

TEST(CodificaSenha, EveryCodeFrom1To254SurvivesAlone)
{
    // Each code gets its own one-character text, so a failure names the code that broke.
    for (int code = 1; code <= 254; ++code) {
        const QString clear{QChar(char16_t(code))};
        // Several scrambles: the random first byte changes the arithmetic wrap-around.
        for (int run = 0; run < 8; ++run) {
            const QString s = C(clear);
            // Two hex digits for the leading byte plus two for the single character make 4.
            ASSERT_EQ(s.size(), 4) << code;
            ASSERT_TRUE(isUpperHex(s)) << s.toStdString();
            ASSERT_EQ(D(s), clear) << "code " << code << " scrambled as " << s.toStdString();
        }
    }
}

TEST(CodificaSenha, LongTextWithEveryCodeRoundTrips)
{
    QString clear;
    // Three passes of 254 characters make 762, and each pass is shifted by 37 so it starts on a
    // different code. For example, rep 1 and i 220 give (220 + 37) % 254 + 1 = 4, so codes stay
    // within 1 to 254.
    for (int rep = 0; rep < 3; ++rep) // longer than the key, so the key position wraps
        for (int i = 0; i < 254; ++i)
            clear.append(QChar(char16_t((i + rep * 37) % 254 + 1)));
    for (int run = 0; run < 20; ++run) {
        const QString s = C(clear);
        // For 762 characters that is 2 + 1524 = 1526 hex digits.
        ASSERT_EQ(s.size(), 2 + 2 * clear.size());
        ASSERT_TRUE(isUpperHex(s));
        ASSERT_EQ(D(s), clear);
    }
}

TEST(CodificaSenha, ScramblesDifferButAllUnscramble)
{
    const QString password = QStringLiteral("SENHA123");
    // Repeated scrambles count once here, so the size measures how many texts differ.
    QSet<QString> seen;
    for (int i = 0; i < 50; ++i) {
        const QString s = C(password);
        EXPECT_EQ(D(s), password);
        seen.insert(s);
    }
    // One random byte leads: 50 draws from 256 values give well over 30 distinct texts.
    EXPECT_GT(seen.size(), 30);
    // ...and the leading byte takes both low and high values.
    QSet<QString> firstPairs;
    for (const QString& s : seen)
        firstPairs.insert(s.left(1));
    EXPECT_GT(firstPairs.size(), 4);
}

TEST(CodificaSenha, EmptyAndDegenerateTexts)
{
    EXPECT_EQ(C(QString()), QString());
    EXPECT_EQ(D(QString()), QString());
    EXPECT_EQ(D(QStringLiteral("7F")), QString()); // only the leading pair
    EXPECT_EQ(D(C(QStringLiteral("A"))).size(), 1);
    // Garbage unscrambles to nothing rather than to a wrong password, and never crashes.
    EXPECT_EQ(D(QStringLiteral("7")), QString());
    EXPECT_EQ(D(QStringLiteral("7F3")), QString());
    EXPECT_EQ(D(QStringLiteral("7FZZ")), QString());
    EXPECT_EQ(D(QStringLiteral("senha")), QString());
    // One non-hex character plus one digit is still garbage and gives an empty text.
    EXPECT_EQ(D(QString(QChar(0x00E9)) + QStringLiteral("1")), QString());
}

TEST(CodificaSenha, AnyModeButCUnscrambles)
{
    const QString s = C(QStringLiteral("ADMIN"));
    // Neither "X" nor an empty mode is "C", so both unscramble.
    EXPECT_EQ(CodificaSenha(QStringLiteral("X"), s), QStringLiteral("ADMIN"));
    EXPECT_EQ(CodificaSenha(QString(), s), QStringLiteral("ADMIN"));
    // Lower-case hex (a hand-typed value) reads the same.
    EXPECT_EQ(D(s.toLower()), QStringLiteral("ADMIN"));
}

TEST(CodificaSenha, KeyIsASettingThatBothSidesMustShare)
{
    // The shared key starts as the default only while earlier tests restore it, as this test does
    // at its end.
    const QString def = chaveSenhaPadrao();
    ASSERT_EQ(def.size(), 93);
    EXPECT_EQ(chaveSenha(), def);

    QString other = def;
    // Reversing keeps the same characters, so the key is still accepted but differs from the
    // default.
    std::reverse(other.begin(), other.end());
    const QString text = QStringLiteral("OUTRA CHAVE");

    const QString withOther = CodificaSenha(QStringLiteral("C"), text, other);
    EXPECT_EQ(CodificaSenha(QStringLiteral("D"), withOther, other), text);
    // The default key does not recover text scrambled with the reversed one.
    EXPECT_NE(CodificaSenha(QStringLiteral("D"), withOther, def), text);

    // From here the C and D helpers use the reversed key until the default is set back below.
    setChaveSenha(other);
    EXPECT_EQ(chaveSenha(), other);
    EXPECT_EQ(D(withOther), text);
    EXPECT_NE(CodificaSenha(QStringLiteral("D"), C(text), def), text);
    setChaveSenha(def);
    EXPECT_EQ(D(C(text)), text);
}

TEST(CodificaSenha, InvalidKeysAreRefused)
{
    const QString def = chaveSenhaPadrao();
    // Each entry breaks the default in one way: empty, one character short, one too long, or the
    // last character swapped for a lower-case letter, a hyphen or an accented letter.
    const QString bad[] = {
        QString(),
        def.left(92),
        def + QStringLiteral("A"),
        def.left(92) + QStringLiteral("a"),
        def.left(92) + QStringLiteral("-"),
        def.left(92) + QString(QChar(0x00C9)),
    };
    for (const QString& key : bad) {
        EXPECT_THROW(setChaveSenha(key), Error) << key.toStdString();
        // The three-argument form checks its key as well and throws the same Error.
        EXPECT_THROW(CodificaSenha(QStringLiteral("C"), QStringLiteral("X"), key), Error);
    }
    EXPECT_EQ(chaveSenha(), def); // a refused key leaves the current one
}
