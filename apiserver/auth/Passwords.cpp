/*
 * hashPassword and verifyPassword both start libsodium once and hold a slot from one shared pool
 * while Argon2id runs. Slots limit how many computations run at the same time. A caller over the
 * limit blocks in acquire until another computation releases its slot.
 */
#include "auth/Passwords.h"

#include "Error.h"

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <sodium.h>
#include <thread>

namespace orv::server {

namespace {

void initSodium()
{
    static std::once_flag once;
    std::call_once(once, [] {
        // If sodium_init fails, the throw leaves the once_flag unset, so the next call tries
        // again.
        if (sodium_init() < 0) throw Error("Não foi possível iniciar a biblioteca de criptografia.");
    });
}

// Each Argon2id computation takes 64 MB: a burst of sign-ins on many request threads must not
// take gigabytes, so at most one per core runs at a time (more would not finish sooner).
class HashSlots
{
public:
    // There are at least two slots, even when hardware_concurrency reports 0 or 1.
    HashSlots() : free_(std::max(2u, std::thread::hardware_concurrency())) {}
    void acquire()
    {
        std::unique_lock lock(m_);
        cv_.wait(lock, [this] { return free_ > 0; });
        --free_;
    }
    void release()
    {
        {
            std::lock_guard lock(m_);
            ++free_;
        }
        // The notify happens after the lock is released, so the woken thread does not block on it
        // again.
        cv_.notify_one();
    }

private:
    std::mutex m_;
    std::condition_variable cv_;
    unsigned free_;
};

// The slot is tied to scope, so it is returned on a normal return and on an exception.
struct HashSlot
{
    HashSlot() { pool().acquire(); }
    ~HashSlot() { pool().release(); }
    static HashSlots& pool()
    {
        static HashSlots s;
        return s;
    }
};

} // namespace

QString hashPassword(const QString& clear)
{
    initSodium();
    const QByteArray utf8 = clear.toUtf8();
    char out[crypto_pwhash_STRBYTES];
    // The slot is taken only for the hash computation itself.
    HashSlot slot;
    if (crypto_pwhash_str_alg(out, utf8.constData(), quint64(utf8.size()), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                              crypto_pwhash_MEMLIMIT_INTERACTIVE, crypto_pwhash_ALG_ARGON2ID13) != 0)
        throw Error("Memória insuficiente para calcular o resumo da senha.");
    return QString::fromLatin1(out);
}

bool verifyPassword(const QString& clear, const QString& encodedHash)
{
    initSodium();
    const QByteArray hash = encodedHash.toLatin1();
    // A stored hash must leave room for the terminating NUL. An empty or overlong hash returns
    // false without hashing. The zero-filled buffer terminates the copied hash.
    if (hash.isEmpty() || hash.size() >= crypto_pwhash_STRBYTES) return false;
    char buf[crypto_pwhash_STRBYTES] = {};
    std::memcpy(buf, hash.constData(), size_t(hash.size()));
    const QByteArray utf8 = clear.toUtf8();
    HashSlot slot;
    return crypto_pwhash_str_verify(buf, utf8.constData(), quint64(utf8.size())) == 0;
}

} // namespace orv::server
