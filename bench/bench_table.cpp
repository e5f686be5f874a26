// The in-memory table at a million rows: sorting with ':N', filtering by an expression, locating
// by key; and the memory a loaded 100,000 x 20 table takes against its document.
#include "BenchData.h"
#include "dataset/DataSetJson.h"

#include <benchmark/benchmark.h>

using namespace orv;

namespace {

// Every benchmark below except the load and memory ones works on the shared table of this many
// rows.
constexpr int kRows = 1'000'000;

// Builds the client table lazily on the first call and never frees it, so all benchmarks share one
// million-row table; any that sorts, filters or edits it must switch the index and filter off
// again afterwards, since the next one expects the plain load order.
MemTable& clients()
{
    static MemTable* t = [] {
        auto* m = new MemTable;
        bench::fillClients(*m, kRows);
        return m;
    }();
    return *t;
}

// Times building a separate table from scratch, which leaves the shared one untouched; a single
// iteration is run.
void BM_LoadClients(benchmark::State& state)
{
    for (auto _ : state) {
        MemTable t;
        bench::fillClients(t, kRows);
        benchmark::DoNotOptimize(t.recordCount());
    }
}
BENCHMARK(BM_LoadClients)->Unit(benchmark::kMillisecond)->Iterations(1);

// Only applying the sort is timed; clearing the index runs with the timer paused, so each
// iteration sorts the table from its load order rather than re-sorting an already sorted one.
void sortBy(benchmark::State& state, const char* fields)
{
    MemTable& t = clients();
    for (auto _ : state) {
        // Fields are separated by ';', and each may carry a suffix such as ':N' or ':D' as in the
        // callers.
        t.setIndexFieldNames(fields);
        state.PauseTiming();
        t.setIndexFieldNames("");
        state.ResumeTiming();
    }
    state.counters["rows"] = t.recordCount();
}

void BM_SortNameN_Branch(benchmark::State& state)
{
    sortBy(state, "T04_Nome:N;T04_NumFilial");
}
BENCHMARK(BM_SortNameN_Branch)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_SortCityN_NameN(benchmark::State& state)
{
    sortBy(state, "T04_Cidade:N;T04_Nome:N");
}
BENCHMARK(BM_SortCityN_NameN)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_SortDocumentN(benchmark::State& state)
{
    sortBy(state, "T04_CNPJCPF:N");
}
BENCHMARK(BM_SortDocumentN)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_SortBranch_Key(benchmark::State& state)
{
    sortBy(state, "T04_NumFilial;T04_NumCliente:D");
}
BENCHMARK(BM_SortBranch_Key)->Unit(benchmark::kMillisecond)->Iterations(3);

// The expression is parsed once before the loop, so only switching the filter on and counting the
// visible rows is timed; switching it off is paused. The 'visible' counter holds the count from
// the last iteration, and the index, if one was set, is cleared at the end.
void filterBy(benchmark::State& state, const char* expr, bool sorted)
{
    MemTable& t = clients();
    if (sorted) t.setIndexFieldNames("T04_Nome:N");
    t.setFilter(expr);
    int visible = 0;
    for (auto _ : state) {
        t.setFiltered(true);
        visible = t.recordCount();
        state.PauseTiming();
        t.setFiltered(false);
        state.ResumeTiming();
    }
    state.counters["visible"] = visible;
    t.setIndexFieldNames("");
}

void BM_FilterBranchActive(benchmark::State& state)
{
    filterBy(state, "(T04_NumFilial = 3 or T04_NumFilial = 0) and (not T04_Desativado)", false);
}
BENCHMARK(BM_FilterBranchActive)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_FilterBranchActiveSorted(benchmark::State& state)
{
    filterBy(state, "(T04_NumFilial = 3 or T04_NumFilial = 0) and (not T04_Desativado)", true);
}
BENCHMARK(BM_FilterBranchActiveSorted)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_FilterKey(benchmark::State& state)
{
    filterBy(state, "T04_NumCliente = 12", false);
}
BENCHMARK(BM_FilterKey)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_FilterMoneyDateText(benchmark::State& state)
{
    filterBy(state, "T04_Limite >= 50000.00 and T04_Cadastro < '01/01/2010' and T04_Cidade <> 'Curitiba'",
             false);
}
BENCHMARK(BM_FilterMoneyDateText)->Unit(benchmark::kMillisecond)->Iterations(5);

// The key of the last visible row: the worst case of a scan.
void BM_LocateKeyWorstCase(benchmark::State& state)
{
    MemTable& t = clients();
    // Column 0 of the last row, searched from the first row, makes locate scan the whole table;
    // the check after the loop confirms that locate left the cursor on that last row.
    const qint64 key = t.intAt(t.recordCount() - 1, 0);
    for (auto _ : state) {
        t.first();
        benchmark::DoNotOptimize(t.locate("T04_NumCliente", key));
    }
    if (t.recNo() != t.recordCount() - 1) state.SkipWithError("locate missed");
}
BENCHMARK(BM_LocateKeyWorstCase)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_LocateTwoKeysWorstCase(benchmark::State& state)
{
    MemTable& t = clients();
    const int last = t.recordCount() - 1;
    // The key values follow the order of the field list: column 1 of the last row for the first
    // field, column 0 for the second.
    const QVariantList keys{t.intAt(last, 1), t.intAt(last, 0)};
    for (auto _ : state) {
        t.first();
        benchmark::DoNotOptimize(t.locate("T04_NumFilial;T04_NumCliente", keys));
    }
}
BENCHMARK(BM_LocateTwoKeysWorstCase)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_LookupWorstCase(benchmark::State& state)
{
    MemTable& t = clients();
    const qint64 key = t.intAt(t.recordCount() - 1, 0);
    for (auto _ : state)
        benchmark::DoNotOptimize(t.lookup("T04_NumCliente", key, "T04_Nome"));
}
BENCHMARK(BM_LookupWorstCase)->Unit(benchmark::kMillisecond)->Iterations(20);

// A posted edit that moves a row in a sorted, filtered million-row table.
void BM_PostEditSorted(benchmark::State& state)
{
    MemTable& t = clients();
    t.setIndexFieldNames("T04_Nome:N");
    t.setFilter("not T04_Desativado");
    t.setFiltered(true);
    int i = 0;
    for (auto _ : state) {
        // Multiplying by 7919 and taking the remainder spreads the edits over the visible rows,
        // e.g. i = 3 gives row 23757; recordCount here is the filtered count.
        t.setRecNo((i * 7919) % t.recordCount());
        t.edit();
        t.fieldByName("T04_Nome")->setAsString(QStringLiteral("Nome %1").arg(i++));
        t.post();
    }
    // Restores the shared table to unfiltered load order for the benchmarks that run after this
    // one.
    t.setFiltered(false);
    t.setIndexFieldNames("");
}
BENCHMARK(BM_PostEditSorted)->Unit(benchmark::kMillisecond)->Iterations(50);

// Times the JSON encoding of 100,000 receivables and reports the table's own memory against the
// document size, e.g. 40 MB of table for a 20 MB document gives table/document 2.0.
void BM_Memory100kx20(benchmark::State& state)
{
    MemTable t;
    bench::fillReceivables(t, 100'000);
    qsizetype doc = 0;
    for (auto _ : state) {
        doc = TabelaParaJSONUtf8(t, false).size();
        benchmark::DoNotOptimize(doc);
    }
    state.counters["table_MB"] = double(t.memoryUsage()) / 1e6;
    state.counters["document_MB"] = double(doc) / 1e6;
    state.counters["table/document"] = double(t.memoryUsage()) / double(doc);
}
BENCHMARK(BM_Memory100kx20)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

BENCHMARK_MAIN();
