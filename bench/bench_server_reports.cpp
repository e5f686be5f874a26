// Speed of the sixteen receivable and payable report queries (open, settled and deleted listings;
// open and settled entries together by date, document, partner, cost centre and account) against a
// real ServerOrvalis over loopback, on the data set of bench_server_finance (FinanceData.h):
// 1,000,000 receivables and 500,000 payables over 10 branches and three years, with settled
// entries, partial-settlement remainders and deleted settled entries.
//
// For each query: one month of one branch (months spread over the three years, branches in turn),
// one year of one branch (2024, 2025, 2026) and one year of all branches (2025, once), with the
// rows, the answer's size and the server process's peak resident memory (VmHWM, reset before each
// all-branches query through /proc/<pid>/clear_refs) against the answer's size. On SQLite the
// resident memory includes the database file's pages mapped into the process (mmap_size), so
// the anonymous part (RssAnon: heap) is shown beside it.
//
// Then the fourteen bank, cash-flow, statement and chart report queries (cash flow to come and
// realised, movement and transfers of one account, balances on a day, deleted and listed transfers,
// the monthly, semester and annual statements, and the four charts) with the bodies their forms
// send: one month of one branch with the previous balance where the report has one (the balance
// before the period is what costs), one year of one branch, and the balances report on one day per
// run (days spread over the three years, branches in turn). The movement and transfers of one
// account take an account of that branch. A database loaded before deleted transfers were part of
// the set gets them first (one transfer in fifty moved to T12_EXCLUI).
//
// Options: --backend sqlite|pg --database FILE|URL (loaded when empty and kept; the file of
//          bench_server_finance serves both) --runs N (months per query, default 12)
//          --no-all (skip the all-branches year) --only TEXT[,TEXT...] (queries whose name holds one of them)
//          --entries N --clients N --transfers N (size of a new load)
//          --pg-pid PID (the PostgreSQL server's main process, when it is private to this run: its
//          processes' processor time is added to the server's in the CPU column)
#include "BenchData.h"
#include "FinanceData.h"
#include "dataset/MemTable.h"
#include "support/LoadGenerator.h"
#include "support/ServerFixture.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonObject>
#include <cstdio>
#include <functional>
#include <limits>

using namespace orv;
using namespace orv::test;
using namespace orv::bench::finance;
using Clock = std::chrono::steady_clock;

namespace {

constexpr auto ms = &orv::bench::msSince;

struct Query
{
    QString name;
    bool receivable;
    QString filtro; // the date the period applies to
    QString label;  // that date, as the table names it
};

// The sixteen queries by the dates that matter: open lists by due date, settled lists by
// settlement date, deleted lists by settlement date (their only one), and the reports of open and
// settled entries together by emission and by due date.
std::vector<Query> queries()
{
    std::vector<Query> q = {
        {"FormT06_ARECEB_Relat1", true, "VENCIMENTO", "due"},
        {"FormT06_RECEBI_Relat1", true, "2", "settlement"},
        {"FormT06_EXCLUI_Recebi", true, "", "settlement"},
        {"FormT07_APAGAR_Relat1", false, "VENCIMENTO", "due"},
        {"FormT07_PAGAS1_Relat1", false, "2", "settlement"},
        {"FormT07_EXCLUI_Pagas1", false, "", "settlement"},
    };
    for (const char* r : {"Period", "Docume", "Client", "CCusto", "PConta"})
        for (const char* f : {"EMISSAO", "VENCIMENTO"})
            q.push_back(
                {QString("FormT06_ARECEB_%1").arg(r), true, f, QString(f) == "EMISSAO" ? "emission" : "due"});
    for (const char* r : {"Period", "Docume", "Fornec", "CCusto", "PConta"})
        for (const char* f : {"EMISSAO", "VENCIMENTO"})
            q.push_back({QString("FormT07_APAGAR_%1").arg(r), false, f,
                         QString(f) == "EMISSAO" ? "emission" : "due"});
    return q;
}

QString br(const QDate& d)
{
    return d.toString("dd/MM/yyyy");
}

// The body the report forms send, every key filter empty.
QJsonObject body(const Query& q, const QString& filial, const QDate& d1, const QDate& d2)
{
    QJsonObject b{{"FILIAL", filial},   {"DATA1", br(d1)}, {"DATA2", br(d2)},
                  {"FILTRO", q.filtro}, {"GRUPO", ""},     {"PLANO", ""},
                  {"CCUSTO", ""},       {"BANCO", ""},     {"DOCUMEN", ""}};
    b.insert(q.receivable ? "CLIENTE" : "FORNEC", "");
    return b;
}

// The bank, cash-flow, statement and chart queries: the body of one run for a branch, one account
// of it and a period ('day' for the balances report is the period's first day).
struct BankQuery
{
    QString name;
    QString label;
    std::function<QJsonObject(int filial, int banco, const QDate& d1, const QDate& d2)> body;
    bool yearly = true; // the balances report is of one day
};

std::vector<BankQuery> bankQueries()
{
    auto n = [](int v) { return QString::number(v); };
    auto periodo = [&](int filial, const QDate& d1, const QDate& d2) {
        return QJsonObject{{"FILIAL", n(filial)}, {"DATA1", br(d1)}, {"DATA2", br(d2)}};
    };
    auto com = [](QJsonObject o, std::initializer_list<std::pair<QString, QString>> mais) {
        for (const auto& [k, v] : mais)
            o.insert(k, v);
        return o;
    };
    auto demonstrativo = [=](const char* nome, bool saldo) {
        return BankQuery{nome, saldo ? "previous balance" : "",
                         [=](int f, int, const QDate& d1, const QDate& d2) {
                             QJsonObject o = com(periodo(f, d1, d2), {{"BANCO", ""}, {"CCUSTO", ""}});
                             if (saldo) o.insert("SALDO", "true");
                             return o;
                         }};
    };
    auto grafico = [=](const char* nome, const char* filtro, bool filtros) {
        return BankQuery{nome, filtro, [=](int f, int, const QDate& d1, const QDate& d2) {
                             QJsonObject o = com(periodo(f, d1, d2), {{"FILTRO", filtro}});
                             if (filtros) o = com(o, {{"GRUPO", ""}, {"CCUSTO", ""}});
                             return o;
                         }};
    };
    return {
        {"FormT10_BANCOS_Fluxo1", "previous balance",
         [=](int f, int, const QDate& d1, const QDate& d2) {
             return com(periodo(f, d1, d2), {{"SALDO", "true"}});
         }},
        {"FormT10_BANCOS_Fluxo2", "previous balance",
         [=](int f, int, const QDate& d1, const QDate& d2) {
             return com(periodo(f, d1, d2), {{"SALDO", "true"}, {"BANCO", ""}});
         }},
        {"FormT10_BANCOS_Movime", "account, previous balance",
         [=](int, int b, const QDate& d1, const QDate& d2) {
             return QJsonObject{{"BANCO", n(b)}, {"DATA1", br(d1)}, {"DATA2", br(d2)}, {"SALDO", "true"}};
         }},
        {"FormT10_BANCOS_Saldos", "day",
         [=](int f, int, const QDate& d1, const QDate&) {
             return QJsonObject{{"FILIAL", n(f)}, {"DATA1", br(d1)}};
         },
         false},
        {"FormT10_BANCOS_Transf", "account",
         [=](int, int b, const QDate& d1, const QDate& d2) {
             return QJsonObject{{"BANCO", n(b)}, {"DATA1", br(d1)}, {"DATA2", br(d2)}};
         }},
        {"FormT12_EXCLUI_Transf", "",
         [=](int f, int, const QDate& d1, const QDate& d2) {
             return com(periodo(f, d1, d2), {{"BANCO", ""}});
         }},
        // Printed from the transfer register: every transfer of the period (no branch).
        {"FormT12_TRANSF_Relat1", "all accounts",
         [=](int, int, const QDate& d1, const QDate& d2) {
             return QJsonObject{{"BANCO", ""}, {"DATA1", br(d1)}, {"DATA2", br(d2)}};
         }},
        demonstrativo("FormFIN_DEMONS_Mensal", true),
        demonstrativo("FormFIN_DEMONS_Semest", false),
        demonstrativo("FormFIN_DEMONS_Anual1", false),
        grafico("FormGRF_DESPES_Receit", "PAGAS", false),
        grafico("FormGRF_PLACON_Coluna", "PAGAS", true),
        grafico("FormGRF_PLACON_Pizza1", "RECEBIDAS", false),
        grafico("FormGRF_GRUPOS_Coluna", "PAGAS", false),
    };
}

// Rows of a data-set answer.
int rowsOf(const HttpResult& r)
{
    MemTable t;
    r.loadInto(t);
    return t.recordCount();
}

qint64 statusKb(int pid, const char* field)
{
    QFile f(QString("/proc/%1/status").arg(pid));
    if (!f.open(QIODevice::ReadOnly)) return 0;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(int(qstrlen(field))).trimmed().split(' ').value(0).toLongLong();
    return 0;
}

// Sets the process's peak resident memory back to its current resident memory.
bool resetPeak(int pid)
{
    QFile f(QString("/proc/%1/clear_refs").arg(pid));
    return f.open(QIODevice::WriteOnly) && f.write("5") == 1;
}

// Processor time of every thread of a process so far (schedstat: nanoseconds on a CPU).
double cpuMs(int pid)
{
    double ns = 0;
    const QString dir = QString("/proc/%1/task").arg(pid);
    for (const QString& task : QDir(dir).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile f(dir + "/" + task + "/schedstat");
        if (f.open(QIODevice::ReadOnly)) ns += f.readAll().split(' ').value(0).toDouble();
    }
    return ns / 1e6;
}

// The same for a process and its children (a PostgreSQL server: its backends, parallel workers and
// background processes).
double cpuOfChildren(int parent)
{
    double total = cpuMs(parent);
    for (const QString& p : QDir("/proc").entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool ok = false;
        const int pid = p.toInt(&ok);
        if (!ok) continue;
        QFile f(QString("/proc/%1/stat").arg(pid));
        if (!f.open(QIODevice::ReadOnly)) continue;
        const QByteArray stat = f.readAll();
        // pid (comm) state ppid ...: the name may hold spaces, so read after the last ')'.
        const QList<QByteArray> rest = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
        if (rest.value(1).toInt() == parent) total += cpuMs(pid);
    }
    return total;
}

QString loadAverage()
{
    QFile f("/proc/loadavg");
    return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll()).section(' ', 0, 2) : "?";
}

HttpResult call(ApiClient& c, const QString& name, const QJsonObject& b)
{
    HttpResult r = c.report(name, b);
    if (r.status != 200) {
        std::printf("%s failed: %ld %s\n", name.toUtf8().constData(), r.status,
                    r.text().left(300).toUtf8().constData());
        std::exit(1);
    }
    return r;
}

struct Line
{
    QString what;
    double p50 = 0, p95 = 0, firstByte = 0, cpu = 0;
    int rowsMin = 0, rowsMax = 0;
    qint64 kb = 0;
};

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    int entries = 1000000, clients = 100000, transfers = 200000, runs = 12;
    bool all = true;
    int pgPid = 0;
    QStringList only;
    ServerOptions o;
    const QStringList args = app.arguments();
    for (int i = 1; i < args.size(); ++i) {
        const QString a = args[i];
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
            o.backend = next().toStdString();
        else if (a == "--database")
            o.database = next();
        else if (a == "--no-all")
            all = false;
        else if (a == "--only")
            only = next().split(',', Qt::SkipEmptyParts);
        else if (a == "--pg-pid")
            pgPid = next().toInt();
    }
    auto picked = [&](const QString& name) {
        if (only.isEmpty()) return true;
        for (const QString& o : only)
            if (name.contains(o)) return true;
        return false;
    };
    TestServer server(o);
    std::printf("ServerOrvalis on %s, %s, load average %s\n", o.backend.c_str(),
                server.baseUrl().toUtf8().constData(), loadAverage().toUtf8().constData());
    if (server.scalar("SELECT COUNT(*) FROM T06_ARECEB").toLongLong() == 0)
        load(server, entries, clients, transfers);
    else if (server.count("T06_EXCLUI") == 0) {
        std::printf("%s was loaded by an older benchmark (no deleted entries): load a new one\n",
                    o.database.toUtf8().constData());
        return 1;
    }
    for (const char* p : {"T06", "T07"}) {
        const QString t = QString(p) == "T06" ? "T06_ARECEB" : "T07_APAGAR";
        const QString e = QString(p) == "T06" ? "T06_EXCLUI" : "T07_EXCLUI";
        std::printf("%s: %lld entries, %lld settled, %lld open remainders of partial settlements; %s: %lld\n",
                    t.toUtf8().constData(), server.count(t),
                    server.scalar(QString("SELECT COUNT(*) FROM %1 WHERE %2_Quitacao IS NOT NULL").arg(t, p))
                        .toLongLong(),
                    server
                        .scalar(QString("SELECT COUNT(*) FROM %1 WHERE %2_OrigParcial > 0 AND %2_Quitacao IS "
                                        "NULL")
                                    .arg(t, p))
                        .toLongLong(),
                    e.toUtf8().constData(), server.count(e));
    }

    ApiClient c(server.baseUrl());
    if (c.login("ADMIN", "ADMIN").status != 200) return 1;
    const int pid = server.pid();
    std::vector<Line> month, year;
    // Processor time of the server and, on PostgreSQL, of the database server's processes: what a
    // request costs the machine whatever else runs on it (the wall times above are shared cores).
    auto serverCpu = [&] { return cpuMs(pid) + (pgPid > 0 ? cpuOfChildren(pgPid) : 0.0); };
    // Runs the query 'runs' times, the body of each run by 'bodyOf'.
    auto measureRuns = [&](const char* what, const QString& name, const QString& label, int runs,
                           const std::function<QJsonObject(int)>& bodyOf, double tail) {
        Line l{label.isEmpty() ? name : QString("%1 (%2)").arg(name, label)};
        std::vector<double> t, fb, cpu;
        l.rowsMin = std::numeric_limits<int>::max();
        qint64 bytes = 0;
        for (int i = 0; i < runs; ++i) {
            const double c0 = serverCpu();
            const auto t0 = Clock::now();
            const HttpResult r = call(c, name, bodyOf(i));
            t.push_back(ms(t0));
            cpu.push_back(serverCpu() - c0);
            fb.push_back(r.firstByteMs);
            bytes += r.body.size();
            const int n = rowsOf(r);
            l.rowsMin = std::min(l.rowsMin, n);
            l.rowsMax = std::max(l.rowsMax, n);
        }
        l.p50 = percentile(t, 50);
        l.p95 = percentile(t, tail);
        l.firstByte = percentile(fb, 50);
        l.cpu = percentile(cpu, 50);
        l.kb = bytes / qint64(runs) / 1024;
        std::printf(
            "%-6s %-50s p50 %7.1f ms  p%.0f %7.1f ms  first byte p50 %7.1f ms  CPU p50 %7.1f ms  rows "
            "%d-%d  %lld KB\n",
            what, l.what.toUtf8().constData(), l.p50, tail, l.p95, l.firstByte, l.cpu, l.rowsMin, l.rowsMax,
            l.kb);
        return l;
    };
    // Runs the query once per period; the branch of each run by 'filial'.
    auto measureSet = [&](const char* what, const Query& q,
                          const std::vector<std::pair<QDate, QDate>>& periods,
                          const std::function<QString(int)>& filial, double tail) {
        return measureRuns(
            what, q.name, q.label, int(periods.size()),
            [&](int i) { return body(q, filial(i), periods[size_t(i)].first, periods[size_t(i)].second); },
            tail);
    };
    std::vector<std::pair<QDate, QDate>> months, years;
    for (int i = 0; i < runs; ++i) {
        // Months spread over 01/2024..12/2026.
        const QDate m = QDate(2024, 1, 1).addMonths(i * 7 % 36);
        months.push_back({m, m.addMonths(1).addDays(-1)});
    }
    for (int y = 2024; y <= 2026; ++y)
        years.push_back({QDate(y, 1, 1), QDate(y, 12, 31)});
    for (const Query& q : queries()) {
        if (!picked(q.name)) continue;
        // One month of one branch, the branches in turn; one year of branch 3.
        month.push_back(measureSet(
            "month", q, months, [](int i) { return QString::number(i % Branches + 1); }, 95));
        year.push_back(measureSet(
            "year", q, years, [](int) { return QString("3"); }, 100));
    }

    std::printf(
        "\n| Report (period by) | Month of one branch p50 (p95) | CPU p50 | rows | Year of one branch median "
        "(max) | CPU median | rows |\n|---|---|---|---|---|---|---|\n");
    for (size_t i = 0; i < month.size(); ++i)
        std::printf("| %s | %.1f ms (%.1f) | %.1f ms | %d–%d | %.0f ms (%.0f) | %.0f ms | %d–%d |\n",
                    month[i].what.toUtf8().constData(), month[i].p50, month[i].p95, month[i].cpu,
                    month[i].rowsMin, month[i].rowsMax, year[i].p50, year[i].p95, year[i].cpu,
                    year[i].rowsMin, year[i].rowsMax);

    if (all) {
        // One year of every branch, once per report; by due date for the reports of both kinds.
        std::printf("\nload average %s\n| Report, 2025, all branches | rows | time | first byte | CPU | "
                    "answer (JSON) | "
                    "RSS before | peak RSS | peak − before | (peak − before) / answer | anonymous RSS before "
                    "→ after |\n"
                    "|---|---|---|---|---|---|---|---|---|---|---|\n",
                    loadAverage().toUtf8().constData());
        for (const Query& q : queries()) {
            if ((!picked(q.name)) || q.filtro == "EMISSAO") continue;
            const bool reset = resetPeak(pid);
            const qint64 before = statusKb(pid, "VmRSS:"), heapBefore = statusKb(pid, "RssAnon:");
            const double c0 = serverCpu();
            const auto t0 = Clock::now();
            const HttpResult r = call(c, q.name, body(q, "", QDate(2025, 1, 1), QDate(2025, 12, 31)));
            const double t = ms(t0), cpu = serverCpu() - c0;
            const qint64 peak = statusKb(pid, "VmHWM:"), heapAfter = statusKb(pid, "RssAnon:");
            const double answer = double(r.body.size()) / 1024 / 1024;
            std::printf("| %s (%s) | %d | %.0f ms | %.0f ms | %.0f ms | %.1f MB | %.0f MB | %.0f MB%s | %.0f "
                        "MB | %.1f× | %.0f → "
                        "%.0f MB |\n",
                        q.name.toUtf8().constData(), q.label.toUtf8().constData(), rowsOf(r), t,
                        r.firstByteMs, cpu, answer, double(before) / 1024, double(peak) / 1024,
                        reset ? "" : " (not reset)", double(peak - before) / 1024,
                        double(peak - before) / 1024 / answer, double(heapBefore) / 1024,
                        double(heapAfter) / 1024);
        }
    }

    // The bank, cash-flow, statement and chart queries.
    std::vector<Line> bankMonth, bankYear;
    const std::vector<BankQuery> bank = bankQueries();
    bool anyBank = false;
    for (const BankQuery& q : bank)
        anyBank = anyBank || picked(q.name);
    if (anyBank) {
        if (server.count("T12_EXCLUI") == 0) {
            const qint64 moved = deleteTransfers(server.db());
            // The move leaves dead rows on nearly every page of T12_TRANSF: vacuumed as after a load, or
            // the balances could not read its indexes alone.
            if (o.backend == "pg") server.db().exec("VACUUM ANALYZE T12_TRANSF, T12_EXCLUI");
            std::printf("\n%s had no deleted transfers: %lld moved to T12_EXCLUI\n",
                        o.database.toUtf8().constData(), moved);
        }
        const Data d = readBack(server);
        std::printf(
            "\nT12_TRANSF: %lld transfers, T12_EXCLUI: %lld; %zu accounts in branch 1; load average %s\n",
            server.count("T12_TRANSF"), server.count("T12_EXCLUI"), d.banksOf[1].size(),
            loadAverage().toUtf8().constData());
        // Days of the balances report: spread over 01/2024..12/2026 like the months, not their first.
        std::vector<QDate> days;
        for (int i = 0; i < runs; ++i)
            days.push_back(QDate(2024, 1, 1).addDays((i * 97 + 13) % 1096));
        auto branchOf = [](int i) { return i % Branches + 1; };
        auto accountOf = [&](int filial, int i) {
            return d.banksOf[size_t(filial)][size_t(i) % d.banksOf[size_t(filial)].size()];
        };
        for (const BankQuery& q : bank) {
            if (!picked(q.name)) continue;
            if (!q.yearly) {
                bankMonth.push_back(measureRuns(
                    "day", q.name, q.label, runs,
                    [&](int i) {
                        return q.body(branchOf(i), accountOf(branchOf(i), i), days[size_t(i)],
                                      days[size_t(i)]);
                    },
                    95));
                bankYear.push_back(Line{});
                continue;
            }
            bankMonth.push_back(measureRuns(
                "month", q.name, q.label, runs,
                [&](int i) {
                    return q.body(branchOf(i), accountOf(branchOf(i), i), months[size_t(i)].first,
                                  months[size_t(i)].second);
                },
                95));
            bankYear.push_back(measureRuns(
                "year", q.name, q.label, int(years.size()),
                [&](int i) {
                    return q.body(3, accountOf(3, 0), years[size_t(i)].first, years[size_t(i)].second);
                },
                100));
        }
        std::printf("\n| Report | Month of one branch p50 (p95) | CPU p50 | rows | Year of one branch median "
                    "(max) | CPU median | rows |\n|---|---|---|---|---|---|---|\n");
        for (size_t i = 0; i < bankMonth.size(); ++i) {
            const Line& m = bankMonth[i];
            const Line& y = bankYear[i];
            if (y.what.isEmpty())
                std::printf("| %s | %.1f ms (%.1f) | %.1f ms | %d–%d | — | — | — |\n",
                            m.what.toUtf8().constData(), m.p50, m.p95, m.cpu, m.rowsMin, m.rowsMax);
            else
                std::printf("| %s | %.1f ms (%.1f) | %.1f ms | %d–%d | %.0f ms (%.0f) | %.0f ms | %d–%d |\n",
                            m.what.toUtf8().constData(), m.p50, m.p95, m.cpu, m.rowsMin, m.rowsMax, y.p50,
                            y.p95, y.cpu, y.rowsMin, y.rowsMax);
        }
    }
    std::printf("load average at the end %s\n", loadAverage().toUtf8().constData());
    return 0;
}
