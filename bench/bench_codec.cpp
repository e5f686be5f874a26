// Data-set documents: decoding a large answer into a table and encoding it back, against
// Qt's own JSON parser on the same text, and the memory the loaded table takes.
#include "dataset/DataSetJson.h"

#include <benchmark/benchmark.h>

#include <QJsonDocument>

#include <cstdio>
#include <fstream>
#include <malloc.h>
#include <random>
#include <string>

using namespace orv;

namespace {

constexpr int Rows = 100'000;

// A receivables-like answer: 20 columns of keys, documents, dates, amounts, flags and texts,
// with the nulls an open entry has.
void fill(MemTable& t, int rows)
{
    MemTable::Loader ld(t);
    const FieldDef defs[] = {
        {"T06_NumTitulo", FieldType::Integer},     {"T06_NumFilial", FieldType::Integer},
        {"T06_NumCliente", FieldType::Integer},    {"T06_Documento", FieldType::String, 20},
        {"T06_Parcela", FieldType::Integer},       {"T06_Emissao", FieldType::Date},
        {"T06_Vencimento", FieldType::Date},       {"T06_Valor", FieldType::Money},
        {"T06_Juros", FieldType::Money},           {"T06_Desconto", FieldType::Money},
        {"T06_ValorRecebido", FieldType::Money},   {"T06_DataRecebimento", FieldType::Date},
        {"T06_Historico", FieldType::String, 100}, {"T06_NumConta", FieldType::Integer},
        {"T06_NumCCusto", FieldType::Integer},     {"T06_NumBanco", FieldType::Integer},
        {"T06_Recebido", FieldType::Boolean},      {"T06_Desativado", FieldType::Boolean},
        {"T04_Nome", FieldType::String, 60},       {"T06_Alteracao", FieldType::DateTime},
    };
    for (const FieldDef& d : defs)
        ld.addField(d);
    ld.reserve(rows);
    std::mt19937 rng(42);
    const char* names[] = {
        "Comércio de Alimentos São João Ltda", "Padaria Pão Quente",        "José da Silva",
        "Construtora Horizonte S/A",           "Maria Conceição Araújo ME", "Auto Peças Irmãos Costa"};
    const char* histories[] = {"Venda a prazo conforme pedido", "Serviço de manutenção mensal",
                               "Aluguel de equipamento", "Parcela de contrato de fornecimento"};
    const QDate base(2024, 1, 1);
    for (int r = 0; r < rows; ++r) {
        ld.beginRow();
        const bool received = rng() % 3 == 0;
        ld.setInt(0, r + 1);
        ld.setInt(1, int(rng() % 4));
        ld.setInt(2, int(rng() % 5000) + 1);
        ld.setString(3, QStringLiteral("NF-%1/%2").arg(100000 + r).arg(rng() % 12 + 1));
        ld.setInt(4, int(rng() % 12) + 1);
        const QDate emission = base.addDays(int(rng() % 700));
        ld.setDate(5, emission);
        ld.setDate(6, emission.addDays(30));
        const Money value = Money::fromUnits(int64_t(rng() % 50'000'000) * 100);
        ld.setMoney(7, value);
        ld.setMoney(8, Money::fromUnits(int64_t(rng() % 100'000) * 100));
        ld.setMoney(9, Money::fromUnits(0));
        if (received) {
            ld.setMoney(10, value);
            ld.setDate(11, emission.addDays(int(rng() % 60)));
            ld.setInt(15, int(rng() % 8) + 1);
        }
        ld.setString(12, QString::fromUtf8(histories[rng() % 4]));
        ld.setInt(13, int(rng() % 300) + 1);
        ld.setInt(14, int(rng() % 40) + 1);
        ld.setInt(16, received ? 1 : 0);
        ld.setInt(17, rng() % 50 == 0 ? 1 : 0);
        ld.setString(18, QString::fromUtf8(names[rng() % 6]));
        ld.setDateTime(19, QDateTime(emission, QTime(int(rng() % 24), int(rng() % 60), int(rng() % 60))));
        ld.endRow();
    }
    ld.finish();
}

const QByteArray& document()
{
    static const QByteArray doc = [] {
        MemTable t;
        fill(t, Rows);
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
