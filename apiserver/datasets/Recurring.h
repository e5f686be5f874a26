#pragma once
// Recurring entries: the generation of the occurrences of every active template, which the data
// sets run when the form is opened and the server runs by itself every hour.
#include "core/Db.h"

#include <QDate>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace orv::server {

// Occurrences due up to 'hoje' + this many days are generated.
inline constexpr int RecurringHorizonDays = 7;
// An occurrence due more than this many days before 'hoje' when it is generated is not created:
// it waits for the clerk's review.
inline constexpr int RecurringGraceDays = 3;

// Generates what is due for every active template, one transaction per template (a template that
// fails is left for the next run, the others go on). Gives the number of entries created. Safe to
// run twice, or at once on two servers: an occurrence exists once per template and nominal date.
int generateRecurring(Db& db, const QDate& hoje);

class Database;

// The server's own run of the generation: once at start, then every 'minutes' on a thread of its
// own (its own connection), until destroyed. Nobody needs to open the program for the month's
// occurrences to be created.
class RecurringTimer
{
public:
    RecurringTimer(Database& database, int minutes);
    ~RecurringTimer();
    RecurringTimer(const RecurringTimer&) = delete;
    RecurringTimer& operator=(const RecurringTimer&) = delete;

private:
    void run();

    Database& database_;
    int minutes_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool stop_ = false;
    std::thread thread_;
};

} // namespace orv::server
