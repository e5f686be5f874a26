// Load and speed of ServerOrvalis over loopback, against a real server process:
//   concurrency  50 clients searching and saving for 30 s (SQLite): nothing lost, no 5xx
//   search       FLAG 4 by initials with 100,000 clients (median)
//   choosers     FLAG 54, every client, compressed as the program asks (median)
//   sign-in      GET /login (median)
//   listing      the summary client listing report, every branch, 100,000 clients (median)
// Options: --clients N --seconds S --rows N --backend sqlite|pg --skip-load
#include "BenchData.h"
#include "auth/Passwords.h"
#include "core/DataSets.h"
#include "core/Db.h"
#include "dataset/DataSetJson.h"
#include "datasets/DataSetSupport.h"
#include "http/Compression.h"
#include "support/LoadGenerator.h"

#include <QCoreApplication>
#include <cstdio>
#include <functional>
#include <random>

using namespace orv::test;
using Clock = std::chrono::steady_clock;

namespace {

// This is a shorthand for the milliseconds elapsed since a steady_clock time point.
constexpr auto ms = &orv::bench::msSince;

// Writes rows clients straight into the database in one transaction, with a fixed seed. About one
// in ten is deactivated, and the branch is 0 or 1.
void fillClients(TestServer& s, int rows)
{
    std::mt19937 rng(2026);
    auto& db = s.db();
    const auto t0 = Clock::now();
    db.transaction([&] {
        for (int i = 0; i < rows; ++i) {
            const QString name = orv::bench::syllableName(rng);
            db.exec("INSERT INTO T04_CLIENT (T04_Cliente, T04_Desativado, T04_NumFilial, T04_PJuridica, "
                    "T04_Cidade, "
                    "T04_Email, T04_Telefone1, T04_NomeBusca) VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
                    {name, rng() % 10 == 0, int(rng() % 2), true, QString("Cidade %1").arg(rng() % 50),
                     QString("cliente%1@exemplo.com.br").arg(i), QString("(62) 9%1").arg(rng() % 100000000),
                     orv::server::nomeBusca(name)})
                .finish();
        }
    });
    std::printf("loaded %d clients in %.1f s\n", rows, ms(t0) / 1000);
}

// Where the time of an answer goes, in this process on the server's database: the query into the
// table, the document and its compression as the program gets it, zstd (best of N each).
int inProcessRuns = 3; // --in-process-runs N (for profiling)

// Times three stages separately over inProcessRuns runs and keeps each stage's minimum. The
// document and compressed sizes come from the last run.
void inProcess(const char* what, const std::function<void(orv::MemTable&)>& query)
{
    double q = 1e9, j = 1e9, z = 1e9;
    qsizetype bytes = 0, packed = 0;
    for (int i = 0; i < inProcessRuns; ++i) {
        orv::MemTable t;
        auto t0 = Clock::now();
        query(t);
        // q, j and z start at 1e9, so the first run always sets them.
        q = std::min(q, ms(t0));
        t0 = Clock::now();
        const QByteArray doc = orv::TabelaParaJSONUtf8(t, false);
        j = std::min(j, ms(t0));
        t0 = Clock::now();
        const QByteArray gz = orv::server::zstdCompress(doc);
        z = std::min(z, ms(t0));
        bytes = doc.size();
        packed = gz.size();
    }
    std::printf("  %s in process (best of %d): query into table %.1f ms, document %.1f ms (%.1f MB), zstd "
                "%.1f ms (%.1f MB)\n",
                what, inProcessRuns, q, j, double(bytes) / 1e6, z, double(packed) / 1e6);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    int clients = 50, seconds = 30, rows = 100000;
    std::string backend = "sqlite";
    bool skipLoad = false;
    const QStringList args = app.arguments();
    for (int i = 1; i < args.size(); ++i) {
        const QString a = args[i];
        // next consumes the following argument. When the option is the last argument, it returns
        // an empty string.
        auto next = [&] { return i + 1 < args.size() ? args[++i] : QString(); };
        if (a == "--clients")
            clients = next().toInt();
        else if (a == "--seconds")
            seconds = next().toInt();
        else if (a == "--rows")
            rows = next().toInt();
        else if (a == "--backend")
            backend = next().toStdString();
        else if (a == "--skip-load")
            skipLoad = true;
        else if (a == "--in-process-runs")
            inProcessRuns = next().toInt();
        else if (a.startsWith("--benchmark"))
            continue; // scripts/bench.sh passes Google Benchmark options
    }

    ServerOptions o;
    o.backend = backend;
    TestServer server(o);
    std::printf("ServerOrvalis on %s, %s\n", backend.c_str(), server.baseUrl().toUtf8().constData());

    // The load runs before fillClients adds its rows, so the concurrency test does not see those
    // clients.
    if (!skipLoad) {
        const LoadResult r = runLoad(server, clients, std::chrono::seconds(seconds));
        // Writes the load reported as done but that the database does not hold are counted as
        // lost.
        const QStringList lost = lostWrites(server, r);
        std::printf(
            "concurrency: %d clients x %.0f s: %ld requests (%.0f/s): %ld searches, %ld inserts, %ld edits; "
            "5xx %ld, no answer %ld, other failures %ld, lost writes %lld\n",
            clients, r.seconds, r.requests, double(r.requests) / r.seconds, r.searches, r.inserts, r.edits,
            r.serverErrors, r.transportErrors, r.otherFailures, qlonglong(lost.size()));
        std::printf("  search median %.1f ms p95 %.1f ms; save median %.1f ms p95 %.1f ms\n",
                    percentile(r.searchMs, 50), percentile(r.searchMs, 95), percentile(r.saveMs, 50),
                    percentile(r.saveMs, 95));
        for (const QString& s : r.samples)
            std::printf("  failure: %s\n", s.toUtf8().constData());
    }

    fillClients(server, rows);
    ApiClient c(server.baseUrl());
    std::vector<double> login;
    // Runs 20 sign-ins in sequence; the first failure ends the program.
    for (int i = 0; i < 20; ++i) {
        const auto t0 = Clock::now();
        if (c.login("ADMIN", "ADMIN").status != 200) {
            std::printf("sign-in failed\n");
            return 1;
        }
        login.push_back(ms(t0));
    }
    std::printf("sign-in: median %.1f ms, p95 %.1f ms (20 sequential)\n", percentile(login, 50),
                percentile(login, 95));
    {
        // The hash is computed once and only verification is timed. This separates the password
        // cost from the rest of a sign-in.
        const QString hash = orv::server::hashPassword("ADMIN");
        std::vector<double> verify;
        for (int i = 0; i < 10; ++i) {
            const auto t0 = Clock::now();
            orv::server::verifyPassword("ADMIN", hash);
            verify.push_back(ms(t0));
        }
        std::printf("  Argon2id verification alone, in process: median %.1f ms\n", percentile(verify, 50));
    }

    // Initials as users type them: the start of a name, 3 to 6 letters.
    std::mt19937 rng(7);
    std::vector<double> search;
    std::vector<double> rowsFound;
    for (int i = 0; i < 200; ++i) {
        const QString name = orv::bench::syllableName(rng);
        // 3 + rng() % 4 gives 3 to 6 letters. trimmed drops a trailing space if the cut ends on
        // one.
        const QString initials = name.left(3 + int(rng() % 4)).trimmed();
        const auto t0 = Clock::now();
        const HttpResult r = c.query(4, initials, true, "FormT04_CLIENT_Exclui");
        search.push_back(ms(t0));
        if (r.status != 200) {
            std::printf("search failed: %ld %s\n", r.status, r.text().toUtf8().constData());
            return 1;
        }
        // Rows are counted as occurrences of "RowID" in the body text.
        rowsFound.push_back(double(r.body.count("\"RowID\"")));
    }
    std::printf(
        "FLAG 4 search by initials (%d clients): median %.1f ms, p95 %.1f ms; rows per answer median %.0f, "
        "max %.0f\n",
        rows, percentile(search, 50), percentile(search, 95), percentile(rowsFound, 50),
        percentile(rowsFound, 100));

    std::vector<double> all, firstByte;
    qsizetype plain = 0, zipped = 0;
    for (int i = 0; i < 10; ++i) {
        ApiClient::Options raw;
        // Only the first request keeps the compressed body. Its size is the compressed size and
        // its time is left out of the median. The other nine give the plain size and the times.
        raw.rawBody = i == 0;
        const auto t0 = Clock::now();
        const HttpResult r = c.request(
            "GET", "?FLAG=54",
            R"({"FILTRO":"","INCLUIDESAT":true,"NUMUSUARIO":1,"ROTINA":"FrameLookupCliente","DATA1":"","DATA2":""})",
            raw);
        const double t = ms(t0);
        if (r.status != 200) {
            std::printf("FLAG 54 failed: %ld %s\n", r.status, r.text().left(200).toUtf8().constData());
            return 1;
        }
        if (i == 0) {
            zipped = r.body.size();
            std::printf("  FLAG 54 answer in gzip kept compressed (no decoding by the client): %.1f ms\n", t);
        } else {
            plain = r.body.size();
            all.push_back(t);
            firstByte.push_back(r.firstByteMs);
        }
    }
    // Where the time of FLAG 54 goes, measured in this process on the same database.
    {
        orv::server::DataSetRegistry registry;
        orv::server::registerDataSets(registry);
        orv::server::Request req;
        req.flag = 54;
        req.numUsuario = 1;
        // Deactivated clients are included here, as INCLUIDESAT does in the HTTP body above, so
        // both measure the same rows.
        req.incluiDesativados = true;
        inProcess("FLAG 54", [&](orv::MemTable& t) { registry.at(54).query(server.db(), req, t); });
    }
    std::printf(
        "FLAG 54 all %d clients, compressed: median %.1f ms, p95 %.1f ms (first byte median %.1f ms); %.1f MB as "
        "JSON, %.1f MB compressed\n",
        rows, percentile(all, 50), percentile(all, 95), percentile(firstByte, 50), double(plain) / 1e6,
        double(zipped) / 1e6);

    // The client listing report (every branch): what the listing form waits for.
    std::vector<double> listing, listingFirstByte;
    for (int i = 0; i < 5; ++i) {
        const auto t0 = Clock::now();
        // Five report requests are made; any non-200 answer ends the program.
        const HttpResult r = c.report("FormT04_CLIENT_Relat1", QJsonObject{{"FILIAL", "0"}});
        listing.push_back(ms(t0));
        listingFirstByte.push_back(r.firstByteMs);
        if (r.status != 200) {
            std::printf("listing failed: %ld %s\n", r.status, r.text().left(200).toUtf8().constData());
            return 1;
        }
    }
    std::printf("FormT04_CLIENT_Relat1 (%d clients, compressed): median %.1f ms, p95 %.1f ms (first byte median "
                "%.1f ms)\n",
                rows, percentile(listing, 50), percentile(listing, 95), percentile(listingFirstByte, 50));
    {
        orv::server::ReportRegistry reports;
        orv::server::registerReports(reports);
        orv::server::Request req;
        req.numUsuario = 1;
        req.filial = "0";
        // The report runs in process with the same request as the HTTP call, to split its time
        // into query, document and compression.
        inProcess("listing",
                  [&](orv::MemTable& t) { reports.at("FormT04_CLIENT_Relat1").run(server.db(), req, t); });
    }
    return 0;
}
