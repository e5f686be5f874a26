/*
 * Checks sign-ins, password changes, whether a user is active and access rights against the user
 * table T01_USUARI and the access table T02_ACESSO through Db. checkLogin and changePassword rely
 * on verifyPassword and hashPassword, which are slow, so each releases its query before hashing. A
 * password change raises the stored token generation by one. A generation read earlier through
 * checkLogin therefore no longer matches what activeUserGeneration returns.
 */
#include "auth/Accounts.h"

#include "auth/Passwords.h"
#include "core/DataSets.h"

#include <QSqlQuery>

namespace orv::server {

namespace {

// The same text is used for an unknown name and for a wrong password, so the reply does not reveal
// which of the two it was.
const QString InvalidLogin = QStringLiteral("Usuário ou senha inválida.");

// Spends the same time on an unknown name as on a wrong password.
const QString& dummyHash()
{
    // This static is computed once, on the first unknown name, with thread-safe initialisation.
    // After that, each unknown name costs one verification against it.
    static const QString hash = hashPassword(QStringLiteral("orvalis-dummy"));
    return hash;
}

} // namespace

int checkLogin(Db& db, const QString& name, const QString& clearPassword, int* foundUser, qint64* generation)
{
    // The output is reset before any throw, so the caller sees 0 whenever no user matched.
    if (foundUser) *foundUser = 0;
    if (name.trimmed().isEmpty()) throw RequestError(InvalidLogin, 401);
    // When several rows share the name, the ORDER BY makes the lowest user number win, because
    // only the first row is read.
    QSqlQuery q = db.exec("SELECT T01_NumUsuario, T01_Senha, T01_Desativado, T01_GeracaoToken FROM T01_USUARI"
                          " WHERE T01_Usuario = ? ORDER BY T01_NumUsuario",
                          {name});
    if (!q.next()) {
        // The result is ignored: only the time it takes matters.
        verifyPassword(clearPassword, dummyHash());
        throw RequestError(InvalidLogin, 401);
    }
    const int user = q.value(0).toInt();
    const QString hash = q.value(1).toString();
    const bool deactivated = q.value(2).toBool();
    if (generation) *generation = q.value(3).toLongLong();
    // This releases the result set before the slow hash check.
    q.finish();
    // The number is set before the password is checked, so a failed attempt on a real user can
    // still be recorded against that user.
    if (foundUser) *foundUser = user;
    if (!verifyPassword(clearPassword, hash)) throw RequestError(InvalidLogin, 401);
    // The account state is checked only after a correct password, so a wrong password on a
    // deactivated user gets the generic message.
    if (deactivated)
        throw RequestError(QStringLiteral("Usuário desativado. Procure o administrador do sistema."), 401);
    return user;
}

void changePassword(Db& db, int numUsuario, const QString& clearCurrent, const QString& clearNew,
                    const std::function<void()>& alsoInTransaction)
{
    QSqlQuery q = db.exec("SELECT T01_Senha FROM T01_USUARI WHERE T01_NumUsuario = ?", {numUsuario});
    if (!q.next()) throw RequestError(QStringLiteral("Usuário não encontrado."), 404);
    const QString hash = q.value(0).toString();
    q.finish();
    if (!verifyPassword(clearCurrent, hash))
        throw RequestError(QStringLiteral("A senha atual não é válida. Informe a senha correta"), 400);
    if (clearNew.trimmed().isEmpty())
        throw RequestError(QStringLiteral("A nova senha precisa ser informada."), 400);
    const QString newHash = hashPassword(clearNew);
    db.transaction([&] {
        // Only if nobody changed it meanwhile.
        QSqlQuery u = db.exec("UPDATE T01_USUARI SET T01_Senha = ?, T01_GeracaoToken = T01_GeracaoToken + 1"
                              " WHERE T01_NumUsuario = ? AND T01_Senha = ?",
                              {newHash, numUsuario, hash});
        // No rows affected means the stored hash changed after it was read. This is reported like
        // a wrong current password, and alsoInTransaction is not run.
        if (u.numRowsAffected() != 1)
            throw RequestError(QStringLiteral("A senha atual não é válida. Informe a senha correta"), 400);
        u.finish();
        if (alsoInTransaction) alsoInTransaction();
    });
}

bool userActive(Db& db, int numUsuario)
{
    QSqlQuery q = db.exec("SELECT T01_Desativado FROM T01_USUARI WHERE T01_NumUsuario = ?", {numUsuario});
    // A missing user counts as not active.
    return q.next() && !q.value(0).toBool();
}

std::optional<qint64> activeUserGeneration(Db& db, int numUsuario)
{
    QSqlQuery q = db.exec("SELECT T01_Desativado, T01_GeracaoToken FROM T01_USUARI WHERE T01_NumUsuario = ?",
                          {numUsuario});
    if (!q.next() || q.value(0).toBool()) return std::nullopt;
    return q.value(1).toLongLong();
}

void requireRight(Db& db, int numUsuario, const QString& right)
{
    // An empty right lets anyone through, and user number AdminUser passes every check.
    if (right.isEmpty() || numUsuario == AdminUser) return;
    if (right == QLatin1String(AdminRight))
        throw RequestError(QStringLiteral("Somente o usuário administrador pode realizar esta operação."),
                           403);
    QSqlQuery q =
        db.exec("SELECT 1 FROM T02_ACESSO WHERE T02_NumUsuario = ? AND T02_Acao = ?", {numUsuario, right});
    // A matching access row denies the right.
    if (q.next()) throw RequestError(QStringLiteral("Acesso negado: %1").arg(right), 403);
}

} // namespace orv::server
