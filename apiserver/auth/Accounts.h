#pragma once
// Sign-in, password change and the checks made on every request: the user still exists and is
// active, and holds the access right an operation needs.
#include "core/Db.h"

#include <QString>
#include <functional>
#include <optional>

namespace orv::server {

constexpr int AdminUser = 1;

// The user number for a name and clear password; RequestError 401 "Usuário ou senha inválida."
// for an unknown name, a wrong password or a deactivated user. 'foundUser' receives the number
// of the user named (0 when none), for the history.
// 'generation' receives the user's token generation.
int checkLogin(Db& db, const QString& name, const QString& clearPassword, int* foundUser = nullptr,
               qint64* generation = nullptr);

// RequestError 400 "A senha atual não é válida. Informe a senha correta" for a wrong current
// password, 400 for an empty new one.
// The hashes are computed outside the transaction that stores the new one (with 'alsoInTransaction',
// e.g. the history row): Argon2id is slow by design and must not hold the write lock.
void changePassword(Db& db, int numUsuario, const QString& clearCurrent, const QString& clearNew,
                    const std::function<void()>& alsoInTransaction = {});

// True when the user exists and is not deactivated.
bool userActive(Db& db, int numUsuario);
// The user's token generation; nullopt when he does not exist or is deactivated.
std::optional<qint64> activeUserGeneration(Db& db, int numUsuario);

// Refuses (RequestError 403) unless the user may use 'right': empty = anyone;
// "@admin" = only the administrator; otherwise the caption of a menu action, denied when the
// user has that action among his access rows (T02_ACESSO). The administrator is never restricted.
void requireRight(Db& db, int numUsuario, const QString& right);

} // namespace orv::server
