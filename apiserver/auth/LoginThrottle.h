#pragma once
// Failed sign-ins slow the next attempts down: per user name from one address, and per address
// whatever the name. Past the allowed failures each new failure doubles the wait (2 s, 4 s ... at
// most 15 min); an attempt made before the wait is over is refused without looking at the
// password. A success clears the name's count for that address. Another address is not affected,
// so an attacker cannot lock the real user out.
#include <QString>
#include <chrono>
#include <map>
#include <mutex>
#include <optional>

namespace orv::server {

class LoginThrottle
{
public:
    using Clock = std::chrono::steady_clock;
    LoginThrottle(int perName, int perAddress) : perName_(perName), perAddress_(perAddress) {}

    // Seconds to wait before another attempt is accepted, or nullopt when it may go ahead.
    std::optional<int> refusal(const QString& name, const QString& address,
                               Clock::time_point now = Clock::now());
    void failed(const QString& name, const QString& address, Clock::time_point now = Clock::now());
    void succeeded(const QString& name, const QString& address);
    // Whether sign-ins from this address failed recently (any name): such attempts wait behind
    // those of other addresses.
    bool recentFailures(const QString& address, Clock::time_point now = Clock::now());

    // The text of a refusal.
    static QString message(int seconds);

private:
    struct Entry
    {
        int failures = 0;
        Clock::time_point last, until;
    };
    void note(std::map<QString, Entry>& map, const QString& key, int allowed, Clock::time_point now);
    void prune(Clock::time_point now);

    int perName_, perAddress_;
    std::mutex m_;
    std::map<QString, Entry> byName_, byAddress_;
    Clock::time_point lastPrune_;
};

} // namespace orv::server
