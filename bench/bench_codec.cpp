// Data-set documents: decoding a large answer into a table and encoding it back, against
// Qt's own JSON parser on the same text, and the memory the loaded table takes.
#include "BenchData.h"
#include "dataset/DataSetJson.h"

#include <benchmark/benchmark.h>

#include <QJsonDocument>

#include <cstdio>
#include <fstream>
#include <malloc.h>
#include <string>

using namespace orv;

namespace {

constexpr int Rows = 100'000;

const QByteArray& document()
{
    static const QByteArray doc = [] {
        MemTable t;
        // A receivables-like answer: 20 columns with the nulls an open entry has.
        bench::fillReceivables(t, Rows);
        return TabelaParaJSONUtf8(t, false);
    }();
    return doc;
}

void BM_Decode(benchmark::State& state)
{
    const QByteArray& doc = document();
    MemTable t;
    for (auto _ : state) {
        JSONParaTabelaUtf8(t, doc);
        benchmark::DoNotOptimize(t.recordCount());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * doc.size());
    state.counters["rows"] = t.recordCount();
    state.counters["doc_MB"] = double(doc.size()) / 1e6;
}

void BM_QJsonDocumentParse(benchmark::State& state)
{
    const QByteArray& doc = document();
    for (auto _ : state) {
        QJsonDocument d = QJsonDocument::fromJson(doc);
        benchmark::DoNotOptimize(d.isObject());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * doc.size());
}

void BM_Encode(benchmark::State& state)
{
    MemTable t;
    JSONParaTabelaUtf8(t, document());
    qsizetype size = 0;
    for (auto _ : state) {
        const QByteArray out = TabelaParaJSONUtf8(t, false);
        size = out.size();
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * size);
}

void BM_QJsonDocumentSerialize(benchmark::State& state)
{
    const QJsonDocument d = QJsonDocument::fromJson(document());
    for (auto _ : state) {
        const QByteArray out = d.toJson(QJsonDocument::Compact);
        benchmark::DoNotOptimize(out.data());
    }
}

size_t heapInUse()
{
    const struct mallinfo2 mi = mallinfo2();
    return mi.uordblks + mi.hblkhd;
}

long statusKb(const char* key)
{
    std::ifstream f("/proc/self/status");
    std::string line;
    const std::string k = std::string(key) + ":";
    while (std::getline(f, line))
        if (line.rfind(k, 0) == 0) return std::stol(line.substr(k.size()));
    return -1;
}

// Heap kept by a loaded table, and the peak resident memory while loading, against the
// document's size.
void BM_LoadedTableMemory(benchmark::State& state)
{
    const QByteArray& doc = document();
    double kept = 0, peak = 0;
    for (auto _ : state) {
        malloc_trim(0);
        const size_t before = heapInUse();
        const long rssBefore = statusKb("VmRSS");
        if (FILE* f = std::fopen("/proc/self/clear_refs", "w")) { // resets the peak (VmHWM)
            std::fputs("5", f);
            std::fclose(f);
        }
        auto t = std::make_unique<MemTable>();
        JSONParaTabelaUtf8(*t, doc);
        kept = double(heapInUse() - before);
        peak = double(statusKb("VmHWM") - rssBefore) * 1024.0;
        benchmark::DoNotOptimize(t->recordCount());
    }
    state.counters["doc_MB"] = double(doc.size()) / 1e6;
    state.counters["table_MB"] = kept / 1e6;
    state.counters["table_per_doc"] = kept / double(doc.size());
    state.counters["load_peak_MB"] = peak / 1e6;
    state.counters["peak_per_doc"] = peak / double(doc.size());
}

} // namespace

// Memory first, on a heap not yet churned by the timing runs.
BENCHMARK(BM_LoadedTableMemory)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_Decode)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_QJsonDocumentParse)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_Encode)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_QJsonDocumentSerialize)->Unit(benchmark::kMillisecond)->MinTime(2);

BENCHMARK_MAIN();
