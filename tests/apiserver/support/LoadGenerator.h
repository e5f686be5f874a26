#pragma once
// Many clients at once against a running server: each signs in, then searches clients by initials
// and saves new and edited clients until the time is up. Used by the concurrency test and the
// load benchmark.
#include "ServerFixture.h"

#include <chrono>
#include <map>
#include <vector>

namespace orv::test {

struct LoadResult
{
    int clients = 0;
    double seconds = 0;
    long requests = 0, searches = 0, inserts = 0, edits = 0;
    long serverErrors = 0;    // 5xx
    long transportErrors = 0; // no answer
    long otherFailures = 0;   // any other status that was not expected
    std::map<long, long> statuses;
    std::map<qint64, QString> expectedNames; // every saved client and the name it must have now
    std::vector<double> searchMs, saveMs;    // latencies
    QStringList samples;                     // first failure texts
};

LoadResult runLoad(TestServer& server, int clients, std::chrono::milliseconds duration);
// Clients whose stored name differs from the last one saved (or that are missing).
QStringList lostWrites(TestServer& server, const LoadResult& r);
double percentile(std::vector<double> v, double p); // p in 0..100

} // namespace orv::test
