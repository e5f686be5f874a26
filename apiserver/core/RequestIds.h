#pragma once
// Request identifiers of writes: the answer of each stored write is kept with its identifier, in
// the write's own transaction, so a repeat (the first answer was lost on the way) is answered
// with the first answer instead of writing again. Kept for a bounded time.
#include "core/Db.h"

#include <QByteArray>
#include <optional>

namespace orv::server {

// What an identifier was used for: a repeat is the same method and target with the same body.
struct RequestFingerprint
{
    QString method, target;
    QString bodyHash; // SHA-256 of the body, hexadecimal

    static RequestFingerprint of(const QByteArray& method, const QByteArray& target, const QByteArray& body);
    bool operator==(const RequestFingerprint&) const = default;
};

struct StoredAnswer
{
    int status = 200;
    QByteArray body;
    std::optional<RequestFingerprint> fingerprint; // absent on identifiers kept from before it existed
};

// True for an acceptable identifier: 1 to 64 characters of A-Z a-z 0-9 and "-_.:{}".
bool validRequestId(const QByteArray& id);
std::optional<StoredAnswer> findAnswer(Db& db, int numUsuario, const QByteArray& id);
// Claims the identifier inside the write's transaction (before the write itself, so a concurrent
// repeat waits for this one), with what it is used for; DbError when it was taken meanwhile.
void claimRequestId(Db& db, int numUsuario, const QByteArray& id, const RequestFingerprint& fingerprint);
void storeAnswer(Db& db, int numUsuario, const QByteArray& id, const StoredAnswer& answer);
// Drops identifiers older than 'hours' (at most once every few minutes; best effort).
void purgeRequestIds(Db& db, int hours);

} // namespace orv::server
