/*
 * Counts failed sign-ins in two maps guarded by one mutex: one keyed by name plus address, the
 * other by address alone. Callers ask refusal before looking at the password, then report the
 * outcome through failed or succeeded. failed prunes old entries first, then lets note raise both
 * counts and set each entry's wait. refusal returns the longer of the two pending waits.
 */
#include "auth/LoginThrottle.h"

#include <algorithm>

namespace orv::server {

namespace {

// Failures older than this are forgotten.
constexpr auto Memory = std::chrono::minutes(15);
// This caps the wait at 900 seconds.
constexpr int MaxWaitSeconds = 15 * 60;
// Beyond this many remembered keys the oldest quiet ones go first.
constexpr std::size_t MaxEntries = 100000;

QString nameKey(const QString& name, const QString& address)
{
    // Trimming and upper-casing make "ana " and "ANA" share a count. The NUL separator keeps a
    // name and address pair from running into a different pair.
    return name.trimmed().toUpper() + QChar(0) + address;
}

} // namespace

std::optional<int> LoginThrottle::refusal(const QString& name, const QString& address, Clock::time_point now)
{
    std::lock_guard lock(m_);
    Clock::time_point until{};
    // Testing count before operator[] means a lookup never inserts an empty entry.
    for (auto* e : {byName_.count(nameKey(name, address)) ? &byName_[nameKey(name, address)] : nullptr,
                    byAddress_.count(address) ? &byAddress_[address] : nullptr})
        if (e) until = std::max(until, e->until);
    if (until <= now) return std::nullopt;
    const auto left = std::chrono::duration_cast<std::chrono::seconds>(until - now).count();
    // The remaining time is rounded up and is never below 1. For example, 2.3 s left gives count
    // 2, so the caller is told 3.
    return int(std::max<long long>(1, left + 1));
}

void LoginThrottle::note(std::map<QString, Entry>& map, const QString& key, int allowed,
                         Clock::time_point now)
{
    Entry& e = map[key];
    // A run of failures that has been quiet for longer than Memory is forgotten, and counting
    // restarts at 1.
    if (e.failures > 0 && now - e.last > Memory) e = Entry{};
    ++e.failures;
    e.last = now;
    if (e.failures >= allowed) {
        // With allowed 5, the 5th failure waits 2 s, the 6th 4 s and the 10th 64 s. The 14th would
        // be 1024 s, so it is capped at 900. Capping over at 20 keeps the shift within int.
        const int over = std::min(e.failures - allowed, 20);
        const int wait = std::min(MaxWaitSeconds, 2 << over);
        e.until = now + std::chrono::seconds(wait);
    }
}

void LoginThrottle::failed(const QString& name, const QString& address, Clock::time_point now)
{
    std::lock_guard lock(m_);
    // Pruning runs before note, so the entry about to be updated is not removed.
    prune(now);
    note(byName_, nameKey(name, address), perName_, now);
    note(byAddress_, address, perAddress_, now);
}

void LoginThrottle::succeeded(const QString& name, const QString& address)
{
    std::lock_guard lock(m_);
    // The address count is kept, so other names tried from that address stay slowed.
    byName_.erase(nameKey(name, address));
}

bool LoginThrottle::recentFailures(const QString& address, Clock::time_point now)
{
    std::lock_guard lock(m_);
    const auto it = byAddress_.find(address);
    return it != byAddress_.end() && it->second.failures > 0 && now - it->second.last <= Memory;
}

void LoginThrottle::prune(Clock::time_point now)
{
    // Pruning runs at most once a minute, unless the two maps together reach MaxEntries.
    if (now - lastPrune_ < std::chrono::minutes(1) && byName_.size() + byAddress_.size() < MaxEntries) return;
    lastPrune_ = now;
    for (auto* map : {&byName_, &byAddress_}) {
        for (auto it = map->begin(); it != map->end();) {
            // An entry is removed only when it has had no failure within Memory and no wait is
            // still pending.
            const bool quiet = now - it->second.last > Memory && it->second.until <= now;
            it = quiet ? map->erase(it) : std::next(it);
        }
        // Still too many (a flood of made-up names): forget the name counts; the address counts stay.
        if (map == &byName_ && map->size() >= MaxEntries) map->clear();
    }
}

QString LoginThrottle::message(int seconds)
{
    return QString("Muitas tentativas de acesso sem sucesso. Aguarde %1 segundo(s) e tente novamente.")
        .arg(seconds);
}

} // namespace orv::server
