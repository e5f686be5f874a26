#include "auth/Passwords.h"

#include "Error.h"

#include <mutex>
#include <sodium.h>

namespace orv::server {

namespace {

void initSodium()
{
    static std::once_flag once;
    std::call_once(once, [] {
        if (sodium_init() < 0) throw Error("Não foi possível iniciar a biblioteca de criptografia.");
    });
}

} // namespace

QString hashPassword(const QString& clear)
{
    initSodium();
    const QByteArray utf8 = clear.toUtf8();
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str_alg(out, utf8.constData(), quint64(utf8.size()), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                              crypto_pwhash_MEMLIMIT_INTERACTIVE, crypto_pwhash_ALG_ARGON2ID13) != 0)
        throw Error("Memória insuficiente para calcular o resumo da senha.");
    return QString::fromLatin1(out);
}

bool verifyPassword(const QString& clear, const QString& encodedHash)
{
    initSodium();
    const QByteArray hash = encodedHash.toLatin1();
    if (hash.isEmpty() || hash.size() >= crypto_pwhash_STRBYTES) return false;
    char buf[crypto_pwhash_STRBYTES] = {};
    std::memcpy(buf, hash.constData(), size_t(hash.size()));
    const QByteArray utf8 = clear.toUtf8();
    return crypto_pwhash_str_verify(buf, utf8.constData(), quint64(utf8.size())) == 0;
}

} // namespace orv::server
