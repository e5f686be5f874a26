// Speed of the financial data sets over loopback, against a real ServerOrvalis on a large database:
// 1,000,000 receivables and 500,000 payables over 10 branches, 100,000 clients, 10,000 suppliers
// and 200,000 transfers, written straight into the database in bulk (FinanceData.h), then searched,
// inserted and settled through HTTP as the client does.
// Options: --backend sqlite|pg --entries N --clients N --transfers N --runs N
//          --database FILE|URL  (loaded when empty and kept, so a later run reuses it)
#include "BenchData.h"
#include "FinanceData.h"
#include "core/DataSets.h"
#include "core/Db.h"
#include "dataset/DataSetJson.h"
#include "datasets/DataSetSupport.h"
#include "http/Compression.h"
#include "support/DataSetRows.h"
#include "support/LoadGenerator.h"
#include "support/ServerFixture.h"

#include <QCoreApplication>
#include <QJsonObject>
#include <cstdio>
#include <ctime>
#include <functional>
#include <random>

using namespace orv;
using namespace orv::test;
using Clock = std::chrono::steady_clock;
using FT = orv::FieldType;

namespace {

using namespace orv::bench::finance;

// This is a shorthand for the milliseconds elapsed since a steady_clock time point.
constexpr auto ms = &orv::bench::msSince;

// One measured operation for the final table: the wall time of each run in ms, and the target in
// ms that is printed beside it.
struct Figure
{
    QString what;
    std::vector<double> times;
    QString note;
    double bar = 0;
};

// Every measured HTTP operation is appended here and printed again as a markdown table at the end
// of main.
std::vector<Figure> figures;
QString only; // --only TEXT: measures whose name holds TEXT (for profiling one of them)
int breakdownRuns = 9; // --breakdown-runs N: repetitions of the in-process breakdowns

// Calls call(i) runs times with the run index, which the callers use to vary branch and month. It
// times each whole call and collects first-byte times and body sizes. It returns the figure stored
// in figures.
template <typename F> Figure& measure(const QString& what, int runs, double bar, F call)
{
    static Figure skipped;
    // A measure filtered out by --only never calls the server. It returns one shared static
    // Figure, which is never added to the table.
    if (!only.isEmpty() && !what.contains(only)) return skipped;
    Figure f{what, {}, {}, bar};
    std::vector<double> firstByte;
    qsizetype bytes = 0;
    for (int i = 0; i < runs; ++i) {
        const auto t0 = Clock::now();
        const HttpResult r = call(i);
        f.times.push_back(ms(t0));
        firstByte.push_back(r.firstByteMs);
        bytes += r.body.size();
        // The first non-200 answer ends the process with status 1, printing up to 300 characters
        // of the body. No partial figure is kept.
        if (r.status != 200) {
            std::printf("%s failed: %ld %s\n", what.toUtf8().constData(), r.status,
                        r.text().left(300).toUtf8().constData());
            std::exit(1);
        }
    }
    figures.push_back(f);
    const Figure& g = figures.back();
    std::printf("%-70s p50 %7.1f ms  p95 %7.1f ms  (bar %.0f ms)  first byte p50 %.1f ms, %lld KB\n",
                what.toUtf8().constData(), percentile(g.times, 50), percentile(g.times, 95), bar,
                percentile(firstByte, 50), qlonglong(bytes / runs / 1024));
    return figures.back();
}

// Dates are sent to the server as day/month/year text.
QString br(const QDate& d)
{
    return d.toString("dd/MM/yyyy");
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // Line buffering makes each printed line appear at once even when stdout is a file, where it
    // would otherwise be fully buffered.
    std::setvbuf(stdout, nullptr, _IOLBF, 0); // progress shows when the output goes to a file
    int entries = 1000000, clients = 100000, transfers = 200000, runs = 50;
    std::string backend = "sqlite";
    QString database;
    const QStringList args = app.arguments();
    for (int i = 1; i < args.size(); ++i) {
        const QString a = args[i];
        // next consumes the following argument. When the option is the last argument, it returns
        // an empty string, and toInt gives 0 for it.
        auto next = [&] { return i + 1 < args.size() ? args[++i] : QString(); };
        if (a == "--entries")
            entries = next().toInt();
        else if (a == "--clients")
            clients = next().toInt();
        else if (a == "--transfers")
            transfers = next().toInt();
        else if (a == "--runs")
            runs = next().toInt();
        else if (a == "--backend")
            backend = next().toStdString();
        else if (a == "--database")
            database = next();
        else if (a == "--only")
            only = next();
        else if (a == "--breakdown-runs")
            breakdownRuns = next().toInt();
    }
    ServerOptions o;
    o.backend = backend;
    // With no --database, o.database keeps the default that ServerOptions gives it.
    if (!database.isEmpty() && backend == "sqlite") {
        // A file of an earlier run is used as it is; a new one is loaded and kept.
        o.database = database;
    } else if (!database.isEmpty()) {
        o.database = database;
    }
    TestServer server(o);
    std::printf("ServerOrvalis on %s, %s\n", backend.c_str(), server.baseUrl().toUtf8().constData());
    // Any receivable already in the database means the data was loaded by an earlier run. It is
    // then read back instead of written again.
    const bool loaded = server.scalar("SELECT COUNT(*) FROM T06_ARECEB").toLongLong() > 0;
    const Data data = loaded ? readBack(server) : load(server, entries, clients, transfers);
    if (loaded) {
        // On a reused database, the largest entry number replaces --entries. The random
        // entry-number search below then asks for entries that exist.
        entries = server.scalar("SELECT MAX(T06_NumTitulo) FROM T06_ARECEB").toInt();
        std::printf("using the %lld receivables, %lld payables, %lld clients and %lld transfers of %s\n",
                    server.count("T06_ARECEB"), server.count("T07_APAGAR"), server.count("T04_CLIENT"),
                    server.count("T12_TRANSF"), database.toUtf8().constData());
    }

    ApiClient c(server.baseUrl());
    // If sign-in fails, the program stops before any measure is taken.
    if (c.login("ADMIN", "ADMIN").status != 200) return 1;
    std::mt19937 rng(99);
    const QDate today = QDate::currentDate();
    // Cycles over 36 months from January 2024. For example, month(40) is May 2024, and run 6 of a
    // "month(i * 7)" measure asks for month(42), which is July 2024.
    auto month = [&](int i) { return QDate(2024, 1, 1).addMonths(i % 36); };
    // Branch numbers are 1-based. With i % Branches, run i and run i + Branches use the same
    // branch.
    auto branch = [&](int i) { return QString::number(i % Branches + 1); };

    for (int flag : {6, 7}) {
        measure(QString("FLAG %1 search, one month of one branch (open entries by due date)").arg(flag), runs,
                20, [&](int i) {
                    const QDate m = month(i * 7);
                    // The period ends on the first day of the next month minus one day, which is
                    // the last day of the month.
                    return c.queryParams(flag, "", branch(i), br(m), br(m.addMonths(1).addDays(-1)));
                });
    }
    measure("FLAG 6 search, client initials (3-5 letters), one month of one branch", runs, 20, [&](int i) {
        // left(3 + i % 3) cycles through 3, 4 and 5 letters of a randomly chosen existing client
        // name.
        const QString initials = data.clientNames[rng() % data.clientNames.size()].left(3 + i % 3);
        // The window runs from 15 days before today to 15 days after.
        const QDate m = today.addDays(-15);
        return c.queryParams(6, initials, branch(i), br(m), br(m.addDays(30)));
    });
    measure("FLAG 6 search, client initials (3-5 letters), whole three years", runs, 20, [&](int i) {
        const QString initials = data.clientNames[rng() % data.clientNames.size()].left(3 + i % 3);
        return c.queryParams(6, initials, branch(i), "01/01/2024", "31/12/2026");
    });
    measure("FLAG 6 search, entry number", runs, 20, [&](int i) {
        // Picks a number from 1 to entries. Both dates are today.
        return c.queryParams(6, QString::number(1 + rng() % entries), branch(i), br(today), br(today));
    });
    for (int flag : {56, 57}) {
        measure(QString("FLAG %1 search, one month of one branch (settled, by settlement date)").arg(flag),
                runs, 20, [&](int i) {
                    const QDate m = month(i * 5);
                    return c.queryParams(flag, "", branch(i), br(m), br(m.addMonths(1).addDays(-1)));
                });
    }
    // Where the time of a month's answer goes, in this process on the same database.
    for (const int flag : {56, 12}) {
        server::DataSetRegistry registry;
        server::registerDataSets(registry);
        server::Request req;
        req.flag = flag;
        req.numUsuario = 1;
        // Flag 56 is broken down for branch 3, and flag 12 with no branch.
        req.filial = flag == 56 ? "3" : "";
        // month(20) is September 2025, so the period is 2025-09-01 to 2025-09-30.
        req.data1 = month(20);
        req.data2 = month(21).addDays(-1);
        // Each stage keeps its own minimum, so the three figures may come from different runs.
        double qt = 1e9, jt = 1e9, zt = 1e9;
        int rows = 0;
        for (int i = 0; i < breakdownRuns; ++i) {
            MemTable t;
            auto t0 = Clock::now();
            // The query is timed into a MemTable directly, with no HTTP, so this time excludes the
            // network and the server's request handling.
            registry.at(flag).query(server.db(), req, t);
            qt = std::min(qt, ms(t0));
            rows = t.recordCount();
            t0 = Clock::now();
            const QByteArray doc = TabelaParaJSONUtf8(t, false);
            jt = std::min(jt, ms(t0));
            t0 = Clock::now();
            // The compressed result is thrown away; only the time spent compressing is kept.
            server::zstdCompress(doc);
            zt = std::min(zt, ms(t0));
        }
        std::printf("  FLAG %d month in process (best of %d, %d rows): query %.1f ms, document %.1f ms, zstd "
                    "%.1f ms\n",
                    flag, breakdownRuns, rows, qt, jt, zt);
    }
    measure("FLAG 12 search, one month (all branches)", runs, 20, [&](int i) {
        const QDate m = month(i * 3);
        return c.queryParams(12, "", "", br(m), br(m.addMonths(1).addDays(-1)));
    });
    // The same months again: the server's first reading of a part of the file maps its pages into
    // the process (a page fault each, costly on virtual machines); a second reading finds them.
    measure("FLAG 56 search, the same months again (pages already read)", runs, 20, [&](int i) {
        const QDate m = month(i * 5);
        return c.queryParams(56, "", branch(i), br(m), br(m.addMonths(1).addDays(-1)));
    });
    measure("FLAG 12 search, the same months again (pages already read)", runs, 20, [&](int i) {
        const QDate m = month(i * 3);
        return c.queryParams(12, "", "", br(m), br(m.addMonths(1).addDays(-1)));
    });
    measure("FLAG 60 dashboard figures", runs, 20,
            [&](int i) { return c.query(60, branch(i), false, "MainFrame.CarregaDashboard"); });
    for (const char* filtro : {"PAGAS", "APAGAR"}) {
        measure(QString("\"FormGRF_DESPES_Receit\" %1, three months of one branch").arg(filtro), runs, 100,
                [&](int i) {
                    const QDate first = QDate(today.year(), today.month(), 1);
                    // PAGAS covers the current month and the two before it. APAGAR covers the
                    // current month and the two after it. For example, in May these are March 1 to
                    // May 31 and May 1 to July 31.
                    const QDate d1 = QString(filtro) == "PAGAS" ? first.addMonths(-2) : first;
                    const QDate d2 = d1.addMonths(3).addDays(-1);
                    QJsonObject body{
                        {"FILIAL", branch(i)}, {"DATA1", br(d1)}, {"DATA2", br(d2)}, {"FILTRO", filtro}};
                    return c.report("FormGRF_DESPES_Receit", body);
                });
    }

    // Builds a one-row table for an insert, with a random client of branch b. A cash entry uses
    // the branch's first bank, is settled today, and receives 1,000 of a 1,200 value. A term entry
    // has 12 instalments.
    auto entryRow = [&](int b, bool cash) {
        const int cl = data.clientsOf[size_t(b)][rng() % data.clientsOf[size_t(b)].size()];
        return oneRow(
            {{"T06_NumTitulo", FT::Integer, 0},
             {"T06_NumFilial", FT::Integer, b},
             {"T06_NumCliente", FT::Integer, cl},
             {"T06_NumPlano", FT::Integer, data.receita},
             {"T06_NumCC", FT::Integer, data.cc},
             {"T06_NumBanco", FT::Integer, cash ? data.banksOf[size_t(b)][0] : 0},
             {"T06_Emissao", FT::Date, today},
             {"T06_Vencimento", FT::Date, today},
             {"T06_Quitacao", FT::Date, cash ? QVariant(today) : QVariant()},
             {"T06_Documento", FT::String, "BENCH", 10},
             {"T06_Valor", FT::Money, QVariant::fromValue(Money::fromInt(1200))},
             {"T06_Juros", FT::Money, QVariant::fromValue(Money())},
             {"T06_Total", FT::Money, QVariant::fromValue(Money())},
             {"T06_Recebido", FT::Money, QVariant::fromValue(cash ? Money::fromInt(1000) : Money())},
             {"T06_OrigParcial", FT::Integer, 0},
             {"T06_Parcela", FT::String, QString(), 10},
             {"T06_Obs1", FT::String, "Contrato anual", 60},
             {"T06_Obs2", FT::String, "", 60},
             {"qParcelas", FT::Integer, cash ? 1 : 12},
             {"qPeriodic", FT::Integer, 30},
             {"T04_Cliente", FT::String, "", 50}});
    };
    // i % Branches + 1 spreads the inserts over all branches in turn.
    measure("FLAG 6 insert of 12 instalments", runs, 10, [&](int i) {
        return c.write(6, *entryRow(i % Branches + 1, false), true, "FormT06_ARECEB_Inclui");
    });
    measure("FLAG 6 cash insert (settled, with the open remainder)", runs, 10, [&](int i) {
        return c.write(6, *entryRow(i % Branches + 1, true), true, "FormT06_RECEBI_AVista");
    });

    // Batch settlement: 1,000 open entries of one branch, all marked, as the dialog sends them.
    std::vector<double> batch;
    // With --only set, the loop runs zero times, so no batch is sent.
    for (int i = 0; i < (only.isEmpty() ? 5 : 0); ++i) {
        const int b = i + 1;
        MemTable browse;
        // Reads every open entry of branch b from 2024 to 2027, the same way the dialog loads its
        // table.
        HttpResult r = c.queryParams(6, "", QString::number(b), "01/01/2024", "31/12/2027");
        if (r.status != 200) return 1;
        r.loadInto(browse);
        // Only the marked rows travel, as the dialog sends its table filtered on the marks.
        int n = 0;
        // The loop does not advance after deleteRecord. It relies on the delete leaving the cursor
        // on the following row.
        for (browse.first(); !browse.eof();) {
            // Rows emitted after today + 30, and every row after the first 1,000 kept, are
            // removed. Only the rows to settle are left.
            if (browse.fieldByName("T06_Emissao")->asDate() > today.addDays(30) || n >= 1000) {
                browse.deleteRecord();
                continue;
            }
            browse.edit();
            // The dialog refuses a date before the marked entries' emissions.
            const bool mark = n < 1000 && browse.fieldByName("T06_Emissao")->asDate() <= today.addDays(30);
            n += mark;
            browse.fieldByName("qSelecao")->setAsBoolean(mark);
            if (mark) {
                // A settlement date of today + 30 is not earlier than the emission of any row
                // kept, since those emissions are all on or before that day.
                browse.fieldByName("T06_Quitacao")->setValue(today.addDays(30));
                browse.fieldByName("T06_NumBanco")->setValue(data.banksOf[size_t(b)][1]);
            }
            browse.post();
            browse.next();
        }
        // If a branch has fewer than 1,000 open entries, the batch loop stops. Runs already timed
        // are kept.
        if (n < 1000) {
            std::printf("only %d open entries to settle in branch %d\n", n, b);
            break;
        }
        // Only the PUT is timed. The search and the marking above are preparation.
        const auto t0 = Clock::now();
        r = c.update(56, browse, false, "FormT06_ARECEB_Quita2");
        batch.push_back(ms(t0));
        if (r.status != 200) {
            std::printf("batch failed: %ld %s\n", r.status, r.text().toUtf8().constData());
            return 1;
        }
    }
    if (!batch.empty()) {
        // The batch figure goes into the final table with a bar of 300 ms.
        figures.push_back({"PUT FLAG 56 batch settlement of 1,000 entries (5 runs)", batch, {}, 300});
        std::printf("%-70s p50 %7.1f ms  p95 %7.1f ms  (bar 300 ms)\n", figures.back().what.toUtf8().constData(),
                    percentile(batch, 50), percentile(batch, 100));
    }

    // The same work in this process, timed by the thread's CPU clock: what each operation costs
    // the server itself, whatever else the machine is doing.
    if (only.isEmpty()) {
        server::DataSetRegistry reg;
        server::registerDataSets(reg);
        server::ReportRegistry reports;
        server::registerReports(reports);
        // Reads the calling thread's CPU clock in ms. Time spent waiting or on other threads is
        // not counted.
        auto cpu = [] {
            timespec ts;
            clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
            return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
        };
        server::Db& db = server.db();
        // Runs work 20 times and prints the medians of CPU and wall time. These results are
        // printed only and are not added to figures.
        auto run = [&](const char* what, const std::function<void(int)>& work) {
            std::vector<double> c, w;
            for (int i = 0; i < 20; ++i) {
                const double c0 = cpu();
                const auto w0 = Clock::now();
                work(i);
                c.push_back(cpu() - c0);
                w.push_back(ms(w0));
            }
            std::printf("  in process: %-62s CPU p50 %6.1f ms (wall p50 %6.1f ms)\n", what, percentile(c, 50),
                        percentile(w, 50));
        };
        // Repeats the server's path for a query in this process: query into a table, document,
        // then compression. The result is discarded.
        auto query = [&](int flag, const QString& filial, const QDate& d1, const QDate& d2,
                         const QString& filtro) {
            server::Request req;
            req.flag = flag;
            req.numUsuario = 1;
            req.filial = filial;
            req.filtro = filtro;
            req.data1 = d1;
            req.data2 = d2;
            MemTable t;
            reg.at(flag).query(db, req, t);
            server::zstdCompress(TabelaParaJSONUtf8(t, false));
        };
        run("FLAG 6 one month of one branch, with document and zstd", [&](int i) {
            const QDate m = month(i * 7);
            query(6, branch(i), m, m.addMonths(1).addDays(-1), "");
        });
        run("FLAG 56 one month of one branch, with document and zstd", [&](int i) {
            const QDate m = month(i * 5);
            query(56, branch(i), m, m.addMonths(1).addDays(-1), "");
        });
        run("FLAG 12 one month, with document and zstd", [&](int i) {
            const QDate m = month(i * 3);
            query(12, "", m, m.addMonths(1).addDays(-1), "");
        });
        // Flag 60 takes the branch in filtro, with an empty filial and no dates.
        run("FLAG 60", [&](int i) { query(60, "", {}, {}, branch(i)); });
        run("\"FormGRF_DESPES_Receit\" APAGAR, three months", [&](int i) {
            server::Request req;
            req.filial = branch(i);
            req.filtro = "APAGAR";
            req.data1 = QDate(today.year(), today.month(), 1);
            req.data2 = req.data1.addMonths(3).addDays(-1);
            MemTable t;
            reports.at("FormGRF_DESPES_Receit")(db, req, t);
        });
        {
            // A batch of 1,000 marked rows, settled in one transaction, three times.
            std::vector<double> c, w;
            for (int i = 0; i < 3; ++i) {
                server::Request req;
                req.flag = 6;
                req.numUsuario = 1;
                // Uses branches 6, 7 and 8, which differ from branches 1 to 5 settled over HTTP
                // above.
                req.filial = QString::number(6 + i);
                req.data1 = QDate(2024, 1, 1);
                req.data2 = QDate(2027, 12, 31);
                MemTable t;
                reg.at(6).query(db, req, t);
                int n = 0;
                for (t.first(); !t.eof();) {
                    if (t.fieldByName("T06_Emissao")->asDate() > today.addDays(30) || n >= 1000) {
                        t.deleteRecord();
                        continue;
                    }
                    t.edit();
                    t.fieldByName("qSelecao")->setAsBoolean(true);
                    t.fieldByName("T06_Quitacao")->setValue(today.addDays(30));
                    // Pays into the branch's third bank.
                    t.fieldByName("T06_NumBanco")->setValue(data.banksOf[size_t(6 + i)][2]);
                    t.post();
                    t.next();
                    ++n;
                }
                // The same request, now with flag 56, carries the marked table to the update.
                req.flag = 56;
                const double c0 = cpu();
                const auto w0 = Clock::now();
                // Only the update in its transaction is timed, not the query or the marking.
                db.transaction([&] { reg.at(56).update(db, req, t); });
                c.push_back(cpu() - c0);
                w.push_back(ms(w0));
            }
            std::printf("  in process: %-62s CPU p50 %6.1f ms (wall p50 %6.1f ms)\n",
                        "PUT FLAG 56 batch of 1,000 entries (one transaction)", percentile(c, 50),
                        percentile(w, 50));
        }
        run("FLAG 6 insert of 12 instalments (one transaction)", [&](int i) {
            server::Request req;
            req.flag = 6;
            req.numUsuario = 1;
            auto row = entryRow(i % Branches + 1, false);
            // Each insert runs in its own transaction, as the HTTP write does.
            db.transaction([&] { reg.at(6).write(db, req, *row); });
        });
    }

    // Only the HTTP figures are in this table; the in-process lines were printed above.
    std::printf("\n| Operation | p50 | p95 | Bar |\n|---|---|---|---|\n");
    for (const Figure& f : figures)
        std::printf("| %s | %.1f ms | %.1f ms | ≤ %.0f ms |\n", f.what.toUtf8().constData(),
                    percentile(f.times, 50), percentile(f.times, 95), f.bar);
    return 0;
}
