/*
 * TokenSigner signs HS256 JWTs carrying sub (the user number), iat, exp and gen with one shared
 * secret. verify decodes a token and rebuilds the claims, adding the algorithm and expiry checks
 * itself. loadOrCreateSecret supplies that secret from a hex file, creating it with random bytes
 * when it is absent.
 */
#include "auth/Tokens.h"

#include "Error.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <jwt.h>
#include <memory>
#include <sodium.h>

namespace orv::server {

namespace {

struct JwtFree
{
    // The deleter frees the jwt_t on every exit path, including the throws below.
    void operator()(jwt_t* j) const { jwt_free(j); }
};
using JwtPtr = std::unique_ptr<jwt_t, JwtFree>;

} // namespace

TokenSigner::TokenSigner(QByteArray secret, int lifetimeSeconds)
    : secret_(std::move(secret)), lifetime_(lifetimeSeconds)
{
}

QString TokenSigner::issue(int numUsuario, qint64 generation) const
{
    jwt_t* raw = nullptr;
    if (jwt_new(&raw) != 0) throw Error("Não foi possível gerar o token de acesso.");
    JwtPtr jwt(raw);
    // exp is now plus the lifetime. With a lifetime of 3600, the token expires an hour after it
    // was issued.
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    if (jwt_set_alg(jwt.get(), JWT_ALG_HS256, reinterpret_cast<const unsigned char*>(secret_.constData()),
                    int(secret_.size())) != 0 ||
        jwt_add_grant(jwt.get(), "sub", QByteArray::number(numUsuario).constData()) != 0 ||
        jwt_add_grant_int(jwt.get(), "iat", long(now)) != 0 ||
        jwt_add_grant_int(jwt.get(), "exp", long(now + lifetime_)) != 0 ||
        jwt_add_grant_int(jwt.get(), "gen", long(generation)) != 0)
        throw Error("Não foi possível gerar o token de acesso.");
    char* text = jwt_encode_str(jwt.get());
    if (!text) throw Error("Não foi possível gerar o token de acesso.");
    QString out = QString::fromLatin1(text);
    // The buffer from jwt_encode_str is released with free once it has been copied into the
    // QString.
    free(text);
    return out;
}

std::optional<TokenSigner::Claims> TokenSigner::verify(const QByteArray& token) const
{
    // Empty tokens and tokens over 4096 bytes are refused before any decoding.
    if (token.isEmpty() || token.size() > 4096) return std::nullopt;
    jwt_t* raw = nullptr;
    const QByteArray z = token; // NUL-terminated copy
    if (jwt_decode(&raw, z.constData(), reinterpret_cast<const unsigned char*>(secret_.constData()),
                   int(secret_.size())) != 0)
        return std::nullopt;
    JwtPtr jwt(raw);
    // libjwt checks the signature but neither the algorithm we expect nor the expiry.
    if (jwt_get_alg(jwt.get()) != JWT_ALG_HS256) return std::nullopt;
    errno = 0;
    const long exp = jwt_get_grant_int(jwt.get(), "exp");
    // Because errno is cleared first, a missing or unreadable exp is detected. A token whose exp
    // is not after the current second is refused.
    if (errno != 0 || exp <= QDateTime::currentSecsSinceEpoch()) return std::nullopt;
    const char* sub = jwt_get_grant(jwt.get(), "sub");
    if (!sub) return std::nullopt;
    bool ok = false;
    const int user = QByteArray(sub).toInt(&ok);
    // The subject must be a positive integer, so "0", "-3" and "abc" are all refused.
    if (!ok || user <= 0) return std::nullopt;
    Claims c;
    c.numUsuario = user;
    errno = 0;
    const long gen = jwt_get_grant_int(jwt.get(), "gen");
    // When gen is missing or negative, generation stays -1 and the token is still accepted.
    if (errno == 0 && gen >= 0) c.generation = gen;
    return c;
}

QByteArray loadOrCreateSecret(const QString& path)
{
    if (!QFileInfo::exists(path)) {
        if (sodium_init() < 0) throw Error("Não foi possível iniciar a biblioteca de criptografia.");
        unsigned char bytes[32];
        randombytes_buf(bytes, sizeof bytes);
        const QByteArray hex = QByteArray(reinterpret_cast<const char*>(bytes), sizeof bytes).toHex() + "\n";
        // Created only if absent (another server may have made it meanwhile: then theirs is read),
        // readable by the server's user alone.
        QFile out(path);
        // NewOnly fails if the file already exists. The else branch then treats a file that
        // appeared meanwhile as success and reads it.
        if (out.open(QIODevice::WriteOnly | QIODevice::NewOnly, QFile::ReadOwner | QFile::WriteOwner)) {
            const bool ok = out.write(hex) == hex.size() && out.flush();
            out.close();
            if (!ok) throw Error(QString("Não foi possível gravar a chave dos tokens em %1.").arg(path));
        } else if (!QFileInfo::exists(path))
            throw Error(
                QString("Não foi possível criar a chave dos tokens em %1: %2").arg(path, out.errorString()));
    }
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw Error(QString("Não foi possível ler a chave dos tokens em %1.").arg(path));
    // Trimming drops the trailing newline before the hex is decoded. Reaching 32 bytes takes 64
    // hex digits.
    const QByteArray secret = QByteArray::fromHex(f.readAll().trimmed());
    if (secret.size() < 32)
        throw Error(
            QString("A chave dos tokens em %1 é curta demais (mínimo 32 bytes em hexadecimal).").arg(path));
    return secret;
}

} // namespace orv::server
