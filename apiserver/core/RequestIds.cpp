#include "core/RequestIds.h"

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

std::optional<StoredAnswer> findAnswer(Db& db, int numUsuario, const QByteArray& id)
{
    QSqlQuery q = db.exec("SELECT status, resposta FROM REQUISICOES WHERE num_usuario = ? AND id = ?",
                          {numUsuario, QString::fromLatin1(id)});
    if (!q.next()) return std::nullopt;
    StoredAnswer a{q.value(0).toInt(), q.value(1).toString().toUtf8()};
    if (a.status == 0) return std::nullopt; // claimed by a transaction still running
    return a;
}

void claimRequestId(Db& db, int numUsuario, const QByteArray& id)
{
    db.exec("INSERT INTO REQUISICOES (num_usuario, id, criado_em, status, resposta) VALUES (?, ?, ?, 0, '')",
            {numUsuario, QString::fromLatin1(id), QDateTime::currentSecsSinceEpoch()})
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
