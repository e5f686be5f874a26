#include "core/RequestIds.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <atomic>

namespace orv::server {

bool validRequestId(const QByteArray& id)
{
    if (id.isEmpty() || id.size() > 64) return false;
    for (char c : id) {
        const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                        c == '-' || c == '_' || c == '.' || c == ':' || c == '{' || c == '}';
        if (!ok) return false;
    }
    return true;
}

RequestFingerprint RequestFingerprint::of(const QByteArray& method, const QByteArray& target,
                                          const QByteArray& body)
{
    return {QString::fromLatin1(method.left(10)), QString::fromUtf8(target),
            QString::fromLatin1(QCryptographicHash::hash(body, QCryptographicHash::Sha256).toHex())};
}

std::optional<StoredAnswer> findAnswer(Db& db, int numUsuario, const QByteArray& id)
{
    QSqlQuery q =
        db.exec("SELECT status, resposta, metodo, alvo, hash_corpo FROM REQUISICOES WHERE num_usuario = ? "
                "AND id = ?",
                {numUsuario, QString::fromLatin1(id)});
    if (!q.next()) return std::nullopt;
    StoredAnswer a{q.value(0).toInt(), q.value(1).toString().toUtf8(), std::nullopt};
    if (a.status == 0) return std::nullopt; // claimed by a transaction still running
    if (!q.value(2).isNull())
        a.fingerprint =
            RequestFingerprint{q.value(2).toString(), q.value(3).toString(), q.value(4).toString()};
    return a;
}

void claimRequestId(Db& db, int numUsuario, const QByteArray& id, const RequestFingerprint& f)
{
    db.exec(
          "INSERT INTO REQUISICOES (num_usuario, id, criado_em, status, resposta, metodo, alvo, hash_corpo) "
          "VALUES (?, ?, ?, 0, '', ?, ?, ?)",
          {numUsuario, QString::fromLatin1(id), QDateTime::currentSecsSinceEpoch(), f.method, f.target,
           f.bodyHash})
        .finish();
}

void storeAnswer(Db& db, int numUsuario, const QByteArray& id, const StoredAnswer& a)
{
    db.exec("UPDATE REQUISICOES SET status = ?, resposta = ? WHERE num_usuario = ? AND id = ?",
            {a.status, QString::fromUtf8(a.body), numUsuario, QString::fromLatin1(id)})
        .finish();
}

void purgeRequestIds(Db& db, int hours)
{
    static std::atomic<qint64> last{0};
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    qint64 was = last.load();
    if (now - was < 300 || !last.compare_exchange_strong(was, now)) return;
    try {
        db.transaction([&] {
            db.exec("DELETE FROM REQUISICOES WHERE criado_em < ?", {now - qint64(hours) * 3600}).finish();
        });
    } catch (...) {
        // tried again later
    }
}

} // namespace orv::server
