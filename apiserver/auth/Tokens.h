#pragma once
// Session tokens: JWT signed with HS256; the subject is the user number. Stateless, so several
// servers sharing one database and one secret accept each other's tokens.
#include <QByteArray>
#include <QString>
#include <optional>

namespace orv::server {

class TokenSigner
{
public:
    TokenSigner(QByteArray secret, int lifetimeSeconds);
    // 'generation' is the user's token generation (T01_GeracaoToken) at sign-in.
    QString issue(int numUsuario, qint64 generation = 0) const;
    struct Claims
    {
        int numUsuario = 0;
        qint64 generation = -1; // -1: the token carries none
    };
    // The claims of a valid token; nullopt for a bad signature, another algorithm, a missing or
    // past expiry, or a malformed subject.
    std::optional<Claims> verify(const QByteArray& token) const;
    int lifetimeSeconds() const { return lifetime_; }

private:
    QByteArray secret_;
    int lifetime_;
};

// Reads the secret file, or creates it (32 random bytes as hex, mode 0600) when it is missing.
// Error when it cannot be read or written, or holds fewer than 32 bytes.
QByteArray loadOrCreateSecret(const QString& path);

} // namespace orv::server
