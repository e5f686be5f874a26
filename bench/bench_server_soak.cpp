// Fifty clerks at once on one branch's money, for a while, against a real ServerOrvalis: each
// signs in and then, at random, reads a month of receivables, enters a receivable, settles one
// (in full or in part), settles ten in a batch, or transfers between the branch's two accounts.
// Prints p50/p99 per kind, the errors (anything but 200, and 409 where two clerks chose the same
// entry), and checks the money afterwards:
//   - every amount entered is either still open or received: sum of the values of the open
//     entries + sum of the amounts received = the values entered (seed + acknowledged inserts);
//   - the branch's bank balances (the balance report) = the amounts received (transfers between
//     its two accounts cancel);
//   - no entry settled twice (one remainder at most per partial settlement).
// Options: --backend sqlite|pg --clients N --seconds S --seed-entries N
#include "BenchData.h"
#include "support/FinanceFixture.h"
#include "support/LoadGenerator.h"

#include <QCoreApplication>
#include <QJsonObject>
#include <atomic>
#include <cstdio>
#include <mutex>
#include <random>
#include <thread>

using namespace orv;
using namespace orv::test;
using Clock = std::chrono::steady_clock;
using FT = orv::FieldType;

namespace {

constexpr auto ms = &orv::bench::msSince;
// Every entry, due, settlement and transfer date is D0 plus 0 to 29 days, so all the activity
// falls in one 30-day window and the balance report at D0 plus 400 days comes after all of it.
const QDate D0(2026, 6, 1);

// Kinds is the count of the other values and sizes every per-kind array; kindName must keep the
// same order as the enum.
enum Kind { Read, Insert, Settle, Batch, Transfer, Kinds };
const char* const kindName[Kinds] = {"leitura do mês", "inclusão", "quitação", "quitação em lote (10)",
                                     "transferência"};

// Each thread fills its own Stats without locking and merges it into the shared total under the
// mutex once, after the deadline.
struct Stats
{
    // Milliseconds per attempt, recorded for successes, conflicts and errors alike.
    std::vector<double> latency[Kinds];
    long ok[Kinds] = {}, conflicts[Kinds] = {}, errors[Kinds] = {};
    // Sum of the amounts of inserts answered with 200 only; it joins the seed on the right side of
    // the first money check.
    Money inserted;
    QStringList samples;
};

// SUM over no rows gives NULL, read here as an empty string and returned as zero; text that does
// not parse becomes -999999, so a check that uses it compares unequal.
Money sumOf(TestServer& s, const QString& sql, const QVariantList& params)
{
    const QString t = s.scalar(sql, params).toString();
    return t.isEmpty() ? Money() : Money::parse(QStringView(t)).value_or(Money::fromInt(-999999));
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    std::string backend = "sqlite";
    int clients = 50, seconds = 60, seedEntries = 3000;
    const QStringList args = app.arguments();
    // A flag whose value is missing reads an empty string, which toInt turns into 0; unknown
    // arguments are ignored.
    for (int i = 1; i < args.size(); ++i) {
        auto next = [&] { return i + 1 < args.size() ? args[++i] : QString(); };
        if (args[i] == "--backend")
            backend = next().toStdString();
        else if (args[i] == "--clients")
            clients = next().toInt();
        else if (args[i] == "--seconds")
            seconds = next().toInt();
        else if (args[i] == "--seed-entries")
            seedEntries = next().toInt();
    }
    // Exit code 2 keeps a missing PostgreSQL set-up apart from a failed check, which exits with 1.
    if (backend == "pg" && !pgAvailable()) {
        std::fprintf(stderr, "ORVALIS_TEST_PG não definido\n");
        return 2;
    }
    ServerOptions o;
    o.backend = backend;
    TestServer server(o);
    ApiClient admin(server.baseUrl());
    if (admin.login("ADMIN", "ADMIN").status != 200) return 1;
    const Masters mk = makeMasters(server, admin);
    // A second account of the branch, for the transfers.
    const HttpResult conta = admin.write(10, *oneRow({{"T10_NumBanco", FT::Integer, 0},
                                                      {"T10_Banco", FT::String, "SEGUNDA " + uniqueTag(6)},
                                                      {"T10_NumFilial", FT::Integer, mk.filial}}));
    // The answer's text is read as the number of the new account.
    const qint64 banco2 = conta.text().toLongLong();

    // Seed: open receivables in ten instalments each, due over two months.
    const auto t0 = Clock::now();
    // One write per ten entries, so the default of 3000 makes 300 writes; values cycle through
    // 1000 to 1096 and due dates through D0 to D0 plus 29.
    for (int i = 0; i < seedEntries / 10; ++i) {
        const HttpResult r = admin.write(
            6, *receivableRow(mk, 0, QVariant::fromValue(Money::fromInt(1000 + i % 97)), D0, D0.addDays(i % 30), 10, 6));
        // A failed seed write stops the run before any clerk starts, since the checks would have
        // no baseline.
        if (r.status != 200) {
            std::fprintf(stderr, "semente: %ld %s\n", r.status, qPrintable(r.text()));
            return 1;
        }
    }
    // The keys are read once after seeding, so settlements only aim at seed entries, never at
    // receivables inserted during the run.
    std::vector<qint64> pool;
    for (const QVariantList& row :
         server.rows("SELECT T06_NumTitulo FROM T06_ARECEB WHERE T06_NumFilial = ?", {mk.filial}))
        pool.push_back(row.value(0).toLongLong());
    // The baseline is read back from the database instead of being computed, so it holds whatever
    // values the instalment rows were given.
    const Money seeded = sumOf(server, "SELECT SUM(T06_Valor) FROM T06_ARECEB WHERE T06_NumFilial = ?", {mk.filial});
    std::printf("%s: %zu lançamentos em aberto semeados em %.1f s; %d clientes por %d s\n", backend.c_str(),
                pool.size(), ms(t0) / 1000, clients, seconds);
    std::fflush(stdout);

    Stats total;
    std::mutex mutex;
    std::atomic<int> ready{0};
    const auto deadline = Clock::now() + std::chrono::seconds(seconds) + std::chrono::seconds(0);
    std::vector<std::thread> threads;
    const QString filial = QString::number(mk.filial);
    for (int c = 0; c < clients; ++c) {
        threads.emplace_back([&, c] {
            ApiClient api(server.baseUrl());
            if (api.login("ADMIN", "ADMIN").status != 200) {
                std::lock_guard lock(mutex);
                total.errors[Read]++;
                total.samples << "sign-in failed";
                return;
            }
            // Each clerk counts itself signed in and waits until every clerk is, so the load
            // starts at once rather than trickling in as sign-ins finish.
            ++ready;
            while (ready.load() < clients) {
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
            // A fixed seed per clerk gives the same sequence of choices on every run, although the
            // interleaving between clerks still varies.
            std::mt19937 rng(1000 + c);
            Stats mine;
            // A 409 counts as a conflict only where conflictOk is set; any other status is an
            // error, with at most five sample messages kept per clerk.
            auto note = [&](Kind k, const HttpResult& r, Clock::time_point start, bool conflictOk) {
                mine.latency[k].push_back(ms(start));
                if (r.status == 200)
                    mine.ok[k]++;
                else if (r.status == 409 && conflictOk)
                    mine.conflicts[k]++;
                else {
                    mine.errors[k]++;
                    if (mine.samples.size() < 5)
                        mine.samples << QString("%1: %2 %3").arg(kindName[k]).arg(r.status).arg(r.text().left(200));
                }
            };
            while (Clock::now() < deadline) {
                // The roll picks by range: 0 to 49 read (50%), 50 to 64 insert (15%), 65 to 84
                // settle (20%), 85 to 92 batch (8%), 93 to 99 transfer (7%).
                const unsigned roll = rng() % 100;
                const auto start = Clock::now();
                if (roll < 50) {
                    const QDate d = D0.addDays(int(rng() % 30));
                    note(Read,
                         api.queryParams(6, "", filial, d.toString("dd/MM/yyyy"),
                                         d.addDays(30).toString("dd/MM/yyyy")),
                         start, false);
                } else if (roll < 65) {
                    const Money v = Money::fromUnits(qint64(1 + rng() % 500000) * 100); // whole cents
                    const HttpResult r =
                        api.write(6, *receivableRow(mk, 0, QVariant::fromValue(v), D0, D0.addDays(int(rng() % 30))));
                    // Only an acknowledged insert adds to inserted, which keeps the first check
                    // exact when an insert fails.
                    note(Insert, r, start, false);
                    if (r.status == 200) mine.inserted += v;
                } else if (roll < 85) {
                    // Settle one entry of the pool (others may be settling it too).
                    const qint64 key = pool[rng() % pool.size()];
                    MemTable t;
                    // Queried by key and branch with no dates; a settled entry no longer comes
                    // back.
                    const HttpResult lido = api.queryParams(6, QString::number(key), filial, "", "");
                    if (lido.status != 200) {
                        note(Settle, lido, start, false);
                        continue;
                    }
                    lido.loadInto(t);
                    // Skipped attempts record nothing, so they appear in no column of the table.
                    if (t.recordCount() != 1) continue; // already settled
                    t.first();
                    const Money valor = t.fieldByName("T06_Valor")->asMoney();
                    t.edit();
                    t.fieldByName("T06_Quitacao")->setValue(D0.addDays(int(rng() % 30)));
                    // One settlement in three is partial and receives one unit less than the
                    // value: for 1050, 1049 is received and the first check then needs the
                    // remaining 1 to stay open.
                    const bool parcial = rng() % 3 == 0 && valor > Money::fromInt(1);
                    t.fieldByName("T06_Recebido")->setValue(
                        QVariant::fromValue(parcial ? valor - Money::fromInt(1) : valor));
                    // Either of the branch's two accounts may be used; the balance check sums
                    // both.
                    t.fieldByName("T06_NumBanco")->setValue(rng() % 2 ? mk.banco : banco2);
                    t.post();
                    // 409 is accepted here because another clerk may have settled the same entry
                    // first.
                    note(Settle, api.write(6, t), start, true);
                } else if (roll < 93) {
                    // Ten open entries of one due day, settled in full at once.
                    MemTable browse;
                    const QDate d = D0.addDays(int(rng() % 30));
                    const QString dt = d.toString("dd/MM/yyyy");
                    // DATA1 equal to DATA2 lists the open entries due on that single day.
                    const HttpResult lido = api.queryParams(6, "", filial, dt, dt);
                    if (lido.status != 200) {
                        note(Batch, lido, start, false);
                        continue;
                    }
                    lido.loadInto(browse);
                    if (browse.recordCount() == 0) continue;
                    // The batch copies every field of the listing; only rows with qSelecao set are
                    // given a settlement date and an account.
                    auto batch = std::make_unique<MemTable>();
                    for (int i = 0; i < browse.fieldCount(); ++i)
                        batch->addField(browse.fieldDef(i));
                    batch->open();
                    int marked = 0;
                    for (browse.first(); !browse.eof(); browse.next()) {
                        batch->append();
                        for (int i = 0; i < browse.fieldCount(); ++i)
                            batch->field(i)->setValue(browse.field(i)->value());
                        // Each row is marked with odds of one half until ten are marked, so many
                        // batches hold fewer than ten.
                        const bool mark = marked < 10 && rng() % 2;
                        batch->fieldByName("qSelecao")->setAsBoolean(mark);
                        if (mark) {
                            ++marked;
                            batch->fieldByName("T06_Quitacao")->setValue(d);
                            batch->fieldByName("T06_NumBanco")->setValue(mk.banco);
                        }
                        batch->post();
                    }
                    // Nothing is sent and nothing is recorded when no row was marked.
                    if (marked == 0) continue;
                    note(Batch, api.update(56, *batch), start, true);
                } else {
                    // ida chooses the direction between the two accounts; the amount, from 1 to
                    // 900, leaves one account and enters the other, so the branch's total is
                    // unchanged.
                    const bool ida = rng() % 2;
                    auto t = oneRow({{"T12_NumTransf", FT::Integer, 0},
                                     {"T12_NumBanco_D", FT::Integer, ida ? mk.banco : banco2},
                                     {"T12_NumBanco_C", FT::Integer, ida ? banco2 : mk.banco},
                                     {"T12_Data", FT::Date, D0.addDays(int(rng() % 30))},
                                     {"T12_Obs1", FT::String, "Transferência do teste de carga"},
                                     {"T12_Obs2", FT::String, ""},
                                     {"T12_Total", FT::Money, QVariant::fromValue(Money::fromInt(1 + rng() % 900))},
                                     {"T12_Cheque", FT::Integer, 0},
                                     {"T12_Versao", FT::Integer, 0}});
                    note(Transfer, api.write(12, *t), start, false);
                }
            }
            // Merged once per clerk, after its loop ends at the deadline.
            std::lock_guard lock(mutex);
            for (int k = 0; k < Kinds; ++k) {
                total.latency[k].insert(total.latency[k].end(), mine.latency[k].begin(), mine.latency[k].end());
                total.ok[k] += mine.ok[k];
                total.conflicts[k] += mine.conflicts[k];
                total.errors[k] += mine.errors[k];
            }
            total.inserted += mine.inserted;
            total.samples << mine.samples;
        });
    }
    for (auto& t : threads)
        t.join();

    std::printf("%-24s %8s %8s %8s %10s %10s\n", "operação", "200", "409", "erros", "p50 ms", "p99 ms");
    long errors = 0;
    for (int k = 0; k < Kinds; ++k) {
        errors += total.errors[k];
        std::printf("%-24s %8ld %8ld %8ld %10.1f %10.1f\n", kindName[k], total.ok[k], total.conflicts[k],
                    total.errors[k], percentile(total.latency[k], 50), percentile(total.latency[k], 99));
    }
    for (const QString& s : total.samples)
        std::printf("  %s\n", qPrintable(s));

    // The money afterwards.
    const Money open =
        sumOf(server, "SELECT SUM(T06_Valor) FROM T06_ARECEB WHERE T06_NumFilial = ? AND T06_Quitacao IS NULL",
              {mk.filial});
    const Money received = sumOf(
        server, "SELECT SUM(T06_Recebido) FROM T06_ARECEB WHERE T06_NumFilial = ? AND T06_Quitacao IS NOT NULL",
        {mk.filial});
    // For example, a seed of 100000 and 5000 inserted hold only if open plus received comes to
    // 105000.
    const bool entriesOk = open + received == seeded + total.inserted;
    std::printf("em aberto %s + recebido %s = %s; lançado %s + incluído %s = %s: %s\n", qPrintable(open.toString()),
                qPrintable(received.toString()), qPrintable((open + received).toString()),
                qPrintable(seeded.toString()), qPrintable(total.inserted.toString()),
                qPrintable((seeded + total.inserted).toString()), entriesOk ? "confere" : "NÃO CONFERE");
    // Counts origins that have more than one remainder row; any such origin was partially settled
    // more than once.
    const int twice = server
                          .scalar("SELECT COUNT(*) FROM (SELECT T06_OrigParcial FROM T06_ARECEB WHERE T06_NumFilial = ? "
                                  "AND T06_OrigParcial > 0 GROUP BY T06_OrigParcial HAVING COUNT(*) > 1) x",
                                  {mk.filial})
                          .toInt();
    std::printf("restos de quitação parcial repetidos: %d\n", twice);
    // D0 plus 400 days lies after every date written, so the balance includes all settlements and
    // transfers.
    QJsonObject body{{"FILIAL", filial}, {"DATA1", D0.addDays(400).toString("dd/MM/yyyy")}};
    MemTable saldos;
    const HttpResult s = admin.report("FormT10_BANCOS_Saldos", body);
    Money bancos;
    if (s.status == 200) {
        s.loadInto(saldos);
        for (saldos.first(); !saldos.eof(); saldos.next())
            bancos += saldos.fieldByName("qTotal")->asMoney();
    }
    // A failed balance report counts as a mismatch.
    const bool bancosOk = s.status == 200 && bancos == received;
    std::printf("saldo das contas da filial %s = recebido %s: %s\n", qPrintable(bancos.toString()),
                qPrintable(received.toString()), bancosOk ? "confere" : "NÃO CONFERE");
    std::printf("memória máxima do servidor: %lld KB\n", server.peakMemoryKb());
    // The exit code is 0 only when there were no errors and all three checks hold; 409 conflicts
    // do not count against it.
    return errors == 0 && entriesOk && bancosOk && twice == 0 ? 0 : 1;
}
