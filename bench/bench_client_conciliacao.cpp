// The reconciliation form with a statement of 10,000 lines: from the server's answer (FLAG 70, the
// lines with their proposals, decoded from the document the server sends) to the painted grid, the
// summary by state and the marks of the proposed lines. Offscreen, no server: only the network
// call is replaced by the document.
#include "BenchData.h"
#include "dataset/DataSetJson.h"
#include "finance/T13_EXTRAT.Concil.h"
#include "server/DataModule.h"
#include "widgets/DBGrid.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QComboBox>
#include <QTemporaryDir>
#include <random>

using namespace orv;

namespace {

// The FLAG 70 answer's columns, in the server's order: seven lines in ten proposed, the rest ties
// or without a candidate, as in the server benchmark's statement.
QByteArray documentoLinhas(int linhas)
{
    std::mt19937 rng(23);
    MemTable t;
    MemTable::Loader ld(t);
    const FieldDef defs[] = {
        {"T14_NumLinha", FieldType::Integer},      {"T14_Linha", FieldType::Integer},
        {"T14_Data", FieldType::Date},             {"T14_Valor", FieldType::Money},
        {"T14_Identificador", FieldType::String, 60}, {"T14_Documento", FieldType::String, 30},
        {"T14_Historico", FieldType::String, 120}, {"T14_Estado", FieldType::Integer},
        {"T14_Tipo", FieldType::String, 1},        {"T14_NumTitulo", FieldType::Integer},
        {"qTipo", FieldType::String, 1},           {"qNumTitulo", FieldType::Integer},
        {"qQuitado", FieldType::Boolean},          {"qProposta", FieldType::String, 120},
        {"qPontos", FieldType::Integer},           {"qCandidatos", FieldType::Integer},
        {"T14_Motivo", FieldType::String, 120},    {"qTitulos", FieldType::String, 2000},
    };
    for (const FieldDef& d : defs)
        ld.addField(d);
    ld.reserve(linhas);
    const QDate base(2026, 6, 1);
    for (int r = 0; r < linhas; ++r) {
        const bool proposta = rng() % 10 < 7;
        ld.beginRow();
        ld.setInt(0, r + 1);
        ld.setInt(1, r + 12);
        ld.setDate(2, base.addDays(int(rng() % 180)));
        const qint64 centavos = qint64(rng() % 5'000'000) + 100;
        ld.setMoney(3, Money::fromUnits((proposta || rng() % 2 ? centavos : -centavos) * 100));
        ld.setString(4, QStringLiteral("B%1").arg(r));
        ld.setNull(5);
        ld.setString(6, proposta ? QStringLiteral("PIX RECEBIDO DOC NF%1").arg(100000 + r)
                                 : QStringLiteral("LANCAMENTO %1").arg(r));
        ld.setInt(7, 0);
        ld.setNull(8);
        ld.setNull(9);
        if (proposta) {
            ld.setString(10, QStringLiteral("R"));
            ld.setInt(11, 500000 + r);
            ld.setInt(12, 0);
            ld.setString(13, QStringLiteral("Receber NF%1 - %2").arg(100000 + r).arg(bench::randomName(rng).toUpper()));
            ld.setInt(14, 60 + int(rng() % 40));
            ld.setInt(15, 1 + int(rng() % 2));
        } else {
            for (int c = 10; c <= 14; ++c)
                ld.setNull(c);
            ld.setInt(15, int(rng() % 3));
        }
        ld.setNull(16);
        ld.setNull(17);
        ld.endRow();
    }
    ld.finish();
    return TabelaParaJSONUtf8(t, false);
}

QByteArray& documento()
{
    static QByteArray doc;
    return doc;
}

// The real form; it reads the document instead of asking the server.
class FormBench : public TFormT13_EXTRAT_Concil
{
protected:
    void consultaLinhas(MemTable& resposta, qint64) override { JSONParaTabelaUtf8(resposta, documento()); }
};

// From the answer's document to the painted grid with its summary.
void BM_LinhasDoExtrato(benchmark::State& state)
{
    documento() = documentoLinhas(int(state.range(0)));
    FormBench f;
    f.resize(1100, 700);
    f.show();
    QApplication::processEvents();
    f.ComboExtrato->addItem(QStringLiteral("OFX bench.ofx"), qint64(1));
    auto* grade = f.findChild<DBGrid*>(QStringLiteral("GridLinhas"));
    for (auto _ : state) {
        f.carregaLinhas();
        grade->repaint();
        benchmark::DoNotOptimize(f.MemLinhas->recordCount());
    }
    state.counters["linhas"] = double(f.MemLinhas->recordCount());
    state.counters["documento_MB"] = double(documento().size()) / 1e6;
}
BENCHMARK(BM_LinhasDoExtrato)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir pasta;
    TDM dm(pasta.path()); // the form reads the branch; no server is started
    dm.vNumFilial = 1;
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
