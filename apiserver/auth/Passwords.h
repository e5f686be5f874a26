#pragma once
// Password hashes (Argon2id). The server keeps no password that can be read back.
#include <QString>

namespace orv::server {

QString hashPassword(const QString& clear);                        // encoded Argon2id string
bool verifyPassword(const QString& clear, const QString& encodedHash);

} // namespace orv::server
