/*
 * Drives concurrent traffic through the API and checks what was stored. runLoad starts one thread
 * per client; each signs in and fetches the client table's field layout, then waits on a latch.
 * The main thread then sets the deadline and releases all threads at once. Until the deadline each
 * thread mixes searches, inserts and edits of its own rows, counting into a private LoadResult
 * that it merges into the total under a mutex. lostWrites then compares the database with the last
 * name saved per key, and percentile summarises the latencies.
 */
#include "LoadGenerator.h"

#include "core/Db.h"
#include "dataset/DataSetJson.h"

#include <QSqlQuery>
#include <algorithm>
#include <latch>
#include <mutex>
#include <random>
#include <thread>

namespace orv::test {

namespace {

const char* const Initials[] = {"JO", "MA", "AN", "CO", "PA", "SI", "LU", "FA", "ME", "AU", "RA", "LOAD"};

} // namespace

LoadResult runLoad(TestServer& server, int clients, std::chrono::milliseconds duration)
{
    LoadResult total;
    total.clients = clients;
    std::mutex m;
    std::vector<std::thread> threads;
    // Sign-ins (Argon2id, slow by design) happen before the clock starts.
    std::latch ready(clients + 1), go(1);
    std::chrono::steady_clock::time_point start, until;
    for (int n = 0; n < clients; ++n) {
        threads.emplace_back([&, n] {
            LoadResult mine;
            // Seeds each client's random choices from its index.
            std::mt19937 rng(unsigned(n) * 7919u + 1);
            ApiClient c(server.baseUrl());
            // Status 0 counts as a transport error, 5xx as a server error, and any other answer
            // the caller judged bad as another failure; each client keeps at most 3 failure texts.
            auto note = [&](const HttpResult& r, bool ok, const char* what) {
                ++mine.requests;
                ++mine.statuses[r.status];
                if (r.status == 0)
                    ++mine.transportErrors;
                else if (r.status >= 500)
                    ++mine.serverErrors;
                else if (!ok)
                    ++mine.otherFailures;
                if ((!ok || r.status >= 500) && mine.samples.size() < 3)
                    mine.samples
                        << QString("%1: %2 %3 %4").arg(what).arg(r.status).arg(r.text().left(200), r.error);
            };
            const HttpResult login = c.login("ADMIN", "ADMIN");
            note(login, login.status == 200, "login");
            MemTable row;
            // A search that matches nothing returns only the field layout; if it fails or cannot
            // be parsed, row stays inactive and this client never enters the loop.
            const HttpResult shape = c.query(4, "ZZZ_NO_MATCH_ZZZ", true);
            note(shape, shape.status == 200, "shape");
            if (shape.status == 200) {
                try {
                    JSONParaTabelaUtf8(row, shape.body);
                } catch (...) {
                }
            }
            ready.count_down();
            go.wait();
            std::vector<qint64> own;
            std::map<qint64, int> versions; // only this client edits its own rows

            int i = 0;
            while (row.active() && std::chrono::steady_clock::now() < until) {
                ++i;
                // 0-5 searches (60%), 6-7 inserts, and 8-9 edits one of this client's rows, or
                // inserts while it owns none.
                const unsigned pick = rng() % 10;
                if (pick < 6) {
                    const auto t0 = std::chrono::steady_clock::now();
                    const HttpResult r =
                        c.query(4, Initials[rng() % std::size(Initials)], true, "FormT04_CLIENT_Exclui");
                    mine.searchMs.push_back(
                        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0)
                            .count());
                    ++mine.searches;
                    note(r, r.status == 200 && r.body.startsWith("{"), "search");
                    continue;
                }
                const bool edit = pick >= 8 && !own.empty();
                const qint64 key = edit ? own[rng() % own.size()] : 0;
                const QString name = QString("LOAD %1 %2 %3").arg(n).arg(i).arg(edit ? "E" : "N");
                row.emptyDataSet();
                row.append();
                row.fieldByName("T04_NumCliente")->setAsInteger(int(key));
                row.fieldByName("T04_Cliente")->setAsString(name);
                row.fieldByName("T04_NumFilial")->setAsInteger(0);
                // Sends the version last known for the row: a new row starts at 0 and each
                // successful edit adds 1.
                if (edit) row.fieldByName("T04_Versao")->setAsInteger(versions[key]);
                row.post();
                const auto t0 = std::chrono::steady_clock::now();
                const HttpResult r = c.write(4, row, true, "FormT04_CLIENT_Inclui");
                mine.saveMs.push_back(
                    std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
                bool ok = false;
                const qint64 stored = r.body.toLongLong(&ok);
                // A save counts only with a positive numeric key in the body, and an edit must
                // answer with the key it was sent.
                ok = ok && r.status == 200 && stored > 0 && (!edit || stored == key);
                note(r, ok, edit ? "edit" : "insert");
                if (ok) {
                    if (!edit) own.push_back(stored);
                    versions[stored] = edit ? versions[stored] + 1 : 0;
                    mine.expectedNames[stored] = name;
                    ++(edit ? mine.edits : mine.inserts);
                }
            }
            std::lock_guard lock(m);
            total.requests += mine.requests;
            total.searches += mine.searches;
            total.inserts += mine.inserts;
            total.edits += mine.edits;
            total.serverErrors += mine.serverErrors;
            total.transportErrors += mine.transportErrors;
            total.otherFailures += mine.otherFailures;
            for (auto& [k, v] : mine.statuses)
                total.statuses[k] += v;
            total.expectedNames.insert(mine.expectedNames.begin(), mine.expectedNames.end());
            total.searchMs.insert(total.searchMs.end(), mine.searchMs.begin(), mine.searchMs.end());
            total.saveMs.insert(total.saveMs.end(), mine.saveMs.begin(), mine.saveMs.end());
            if (total.samples.size() < 5) total.samples += mine.samples;
        });
    }
    ready.arrive_and_wait();
    start = std::chrono::steady_clock::now();
    until = start + duration;
    go.count_down();
    for (auto& t : threads)
        t.join();
    // Elapsed time includes waiting for requests begun before the deadline to finish.
    total.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return total;
}

QStringList lostWrites(TestServer& server, const LoadResult& r)
{
    std::map<qint64, QString> stored;
    QSqlQuery q = server.db().exec(
        "SELECT T04_NumCliente, T04_Cliente FROM T04_CLIENT WHERE T04_Cliente LIKE 'LOAD %'");
    // Only rows named like 'LOAD %' are read, which is the form every save here uses.
    while (q.next())
        stored[q.value(0).toLongLong()] = q.value(1).toString();
    QStringList lost;
    for (const auto& [key, name] : r.expectedNames) {
        auto it = stored.find(key);
        if (it == stored.end())
            lost << QString("%1 missing (expected \"%2\")").arg(key).arg(name);
        else if (it->second != name)
            lost << QString("%1 is \"%2\", expected \"%3\"").arg(key).arg(it->second, name);
    }
    return lost;
}

double percentile(std::vector<double> v, double p)
{
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    // Rounds to the nearest rank: with 5 values, p=95 gives 0.95*4+0.5=4.3, so index 4 (the
    // maximum), and p=50 gives index 2.
    const size_t i = std::min(v.size() - 1, size_t(p / 100.0 * double(v.size() - 1) + 0.5));
    return v[i];
}

} // namespace orv::test
