/*
 * Reversibly encodes short texts with a 93-character key. scramble writes a random start byte as
 * hex, then one hex pair per character, each chained from the previous pair and mixed with the
 * next key character; unscramble walks the pairs back. The active key is a process-wide string
 * that starts as the built-in default and is replaced by setChaveSenha. A read-write lock guards
 * it, so concurrent CodificaSenha calls read either the old key or the new one whole.
 */
#include "CodificaSenha.h"

#include "Error.h"

#include <QRandomGenerator>
#include <QReadWriteLock>

namespace orv {

namespace {

constexpr int KeyLength = 93;

// Shared default; installations replace it through their settings (client and server alike).
const QString& defaultKey()
{
    static const QString key = QStringLiteral(
        "RTSGK58AFIX3O5YSG61951RVTGF9LEVYIJPAGAGQHK01Q678CWIWPR0Z2MNWFFXQRR5R3XO2LI9UF676VNU5VYYPD6TNI");
    return key;
}

// The server scrambles from its worker threads while a settings reload may replace the key.
QReadWriteLock& keyLock()
{
    static QReadWriteLock lock;
    return lock;
}

QString& currentKey()
{
    static QString key = defaultKey();
    return key;
}

bool validKey(const QString& key)
{
    // Both the length and the alphabet are checked, so the index k, which cycles through 0..92,
    // always falls inside the key.
    if (key.size() != KeyLength) return false;
    for (QChar c : key) {
        const char16_t u = c.unicode();
        if (!((u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9'))) return false;
    }
    return true;
}

int hexValue(char16_t c)
{
    if (c >= u'0' && c <= u'9') return c - u'0';
    if (c >= u'A' && c <= u'F') return c - u'A' + 10;
    if (c >= u'a' && c <= u'f') return c - u'a' + 10;
    return -1;
}

void appendHex(QString& out, int b)
{
    static constexpr char16_t digits[] = u"0123456789ABCDEF";
    out.append(QChar(digits[(b >> 4) & 0xF]));
    out.append(QChar(digits[b & 0xF]));
}

QString scramble(const QString& text, const QString& key)
{
    QString out;
    out.reserve(2 + 2 * text.size());
    // The random first byte makes the same text encode differently each time. It seeds the chain
    // and is not part of the text.
    int b = int(QRandomGenerator::system()->bounded(256u));
    appendHex(out, b);
    int k = -1;
    for (QChar c : text) {
        k = (k + 1) % KeyLength;
        // Each byte depends on the previous one. With b at 16 and the character 'A' (65), (16 +
        // 65) % 255 gives 81, which is then XORed with the key character.
        b = ((b + int(c.unicode())) % 255) ^ int(key.at(k).unicode());
        appendHex(out, b);
    }
    return out;
}

// Malformed input (odd length, anything but hex digit pairs) unscrambles to an empty text: a
// garbled password must not turn into some other, partly right one.
QString unscramble(const QString& text, const QString& key)
{
    // Each pair is one byte, so an odd length cannot be valid.
    if (text.size() % 2 != 0) return {};
    QString out;
    out.reserve(text.size() / 2);
    int prev = -1;
    int k = -1;
    for (qsizetype p = 0; p < text.size(); p += 2) {
        const int hi = hexValue(text.at(p).unicode());
        const int lo = hexValue(text.at(p + 1).unicode());
        if (hi < 0 || lo < 0) return {};
        const int c = hi * 16 + lo;
        // The first pair is the random seed and yields no character.
        if (prev < 0) {
            prev = c;
            continue;
        }
        k = (k + 1) % KeyLength;
        const int e = c ^ int(key.at(k).unicode());
        // This reverses (prev + ch) % 255: when e exceeds prev the plain difference is the
        // character, otherwise 255 is added back. With prev at 16 and e at 81 it gives 65.
        out.append(QChar(char16_t(e > prev ? e - prev : e + 255 - prev)));
        prev = c;
    }
    return out;
}

} // namespace

QString chaveSenhaPadrao()
{
    return defaultKey();
}

void setChaveSenha(const QString& key)
{
    if (!validKey(key))
        throw Error(QStringLiteral("Chave de codificação de senha inválida: são necessários 93 caracteres, "
                                   "somente letras maiúsculas de A a Z e dígitos."));
    // Writers take the exclusive lock, and chaveSenha returns a copy under the shared lock, so a
    // reader never sees a half-assigned key.
    QWriteLocker locker(&keyLock());
    currentKey() = key;
}

QString chaveSenha()
{
    QReadLocker locker(&keyLock());
    return currentKey();
}

QString CodificaSenha(const QString& mode, const QString& text)
{
    return CodificaSenha(mode, text, chaveSenha());
}

QString CodificaSenha(const QString& mode, const QString& text, const QString& key)
{
    // The overload that takes a key validates it again, since callers may pass any key.
    if (!validKey(key))
        throw Error(QStringLiteral("Chave de codificação de senha inválida: são necessários 93 caracteres, "
                                   "somente letras maiúsculas de A a Z e dígitos."));
    // Empty text maps to empty in both directions and draws no random seed.
    if (text.isEmpty()) return {};
    return mode == QLatin1String("C") ? scramble(text, key) : unscramble(text, key);
}

} // namespace orv
