// The open receivables browse with a 50,000-row answer: from the answer's document to the painted
// grid through the form's own search handler (only the network call is replaced by the document
// the server sends), then ticking "Quitação múltipla", marking every row and totalling the marks,
// and unticking (which clears them). Offscreen, no server.
#include "BenchData.h"
#include "dataset/DataSetJson.h"
#include "finance/T06_ARECEB.Exclui.h"
#include "server/DataModule.h"
#include "widgets/DBGrid.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QCheckBox>
#include <QTemporaryDir>

using namespace orv;

namespace {

// The FLAG 6 answer's columns, in the server's order, with plausible contents.
QByteArray documentoReceber(int linhas)
{
    std::mt19937 rng(17);
    MemTable t;
    MemTable::Loader ld(t);
    const FieldDef defs[] = {
        {"T06_NumTitulo", FieldType::Integer},   {"T06_NumFilial", FieldType::Integer},
        {"T06_NumCliente", FieldType::Integer},  {"T06_NumPlano", FieldType::Integer},
        {"T06_NumCC", FieldType::Integer},       {"T06_NumBanco", FieldType::Integer},
        {"T06_Emissao", FieldType::Date},        {"T06_Vencimento", FieldType::Date},
        {"T06_Quitacao", FieldType::Date},       {"T06_Documento", FieldType::String, 10},
        {"T06_Valor", FieldType::Money},         {"T06_Juros", FieldType::Money},
        {"T06_Total", FieldType::Money},         {"T06_Recebido", FieldType::Money},
        {"T06_OrigParcial", FieldType::Integer}, {"T06_Parcela", FieldType::String, 10},
        {"T06_Obs1", FieldType::String, 60},     {"T06_Obs2", FieldType::String, 60},
        {"T04_Cliente", FieldType::String, 50},  {"qSelecao", FieldType::Boolean},
    };
    for (const FieldDef& d : defs)
        ld.addField(d);
    ld.reserve(linhas);
    const QDate base(2026, 12, 1);
    for (int r = 0; r < linhas; ++r) {
        ld.beginRow();
        ld.setInt(0, r + 1);
        ld.setInt(1, 1);
        ld.setInt(2, int(rng() % 100000) + 1);
        ld.setInt(3, int(rng() % 300) + 1);
        ld.setInt(4, int(rng() % 40) + 1);
        ld.setInt(5, 0);
        const QDate emissao = base.addDays(-int(rng() % 60));
        ld.setDate(6, emissao);
        ld.setDate(7, base.addDays(int(rng() % 30)));
        ld.setNull(8);
        ld.setString(9, QStringLiteral("NF%1").arg(100000 + r));
        const Money valor = Money::fromUnits(int64_t(rng() % 5'000'000 + 1) * 100);
        ld.setMoney(10, valor);
        ld.setMoney(11, Money());
        ld.setMoney(12, valor);
        ld.setMoney(13, Money());
        ld.setInt(14, 0);
        ld.setString(15, QStringLiteral("%1/012").arg(r % 12 + 1, 3, 10, QLatin1Char('0')));
        ld.setString(16, QStringLiteral("Venda a prazo"));
        ld.setString(17, QString());
        ld.setString(18, bench::randomName(rng).toUpper());
        ld.setInt(19, 0);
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

// The real form; its search loads the document instead of asking the server.
class FormBench : public TFormT06_ARECEB_Exclui
{
public:
    FormBench() : TFormT06_ARECEB_Exclui(nullptr) {}

protected:
    void Pesquisa() override { JSONParaTabelaUtf8(*MemTable1, documento()); }
};

std::unique_ptr<FormBench> formulario()
{
    auto f = std::make_unique<FormBench>();
    f->resize(1000, 650);
    f->show();
    QApplication::processEvents();
    return f;
}

// From the answer's document to the painted grid: BotaoFiltrarClick (close, load, ConfiguraGrid,
// display format, "Quitação múltipla" shown) and a paint.
void BM_PesquisaReceber(benchmark::State& state)
{
    documento() = documentoReceber(int(state.range(0)));
    auto f = formulario();
    for (auto _ : state) {
        f->BotaoFiltrarClick();
        f->DBGrid1->repaint();
        benchmark::DoNotOptimize(f->DBGrid1->model()->rowCount());
    }
    state.counters["linhas"] = double(f->MemTable1->recordCount());
    state.counters["documento_MB"] = double(documento().size()) / 1e6;
}
BENCHMARK(BM_PesquisaReceber)->Arg(50000)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same without the document decoding: the grid's part once the table holds the answer.
void BM_ConfiguraGradeReceber(benchmark::State& state)
{
    documento() = documentoReceber(int(state.range(0)));
    auto f = formulario();
    f->BotaoFiltrarClick();
    for (auto _ : state) {
        f->DBGrid1->hide();
        f->DSconsulta->setDataSet(nullptr);
        f->ConfiguraGrid();
        f->DBGrid1->repaint();
    }
}
BENCHMARK(BM_ConfiguraGradeReceber)->Arg(50000)->Unit(benchmark::kMillisecond)->UseRealTime();

// Tick "Quitação múltipla", mark every row (edit/post each, as clicks do) and total the marks;
// then, timed apart, untick (which clears every mark).
void BM_MarcacaoReceber(benchmark::State& state)
{
    documento() = documentoReceber(int(state.range(0)));
    const bool desmarca = state.range(1) != 0;
    auto f = formulario();
    f->BotaoFiltrarClick();
    MemTable& t = *f->MemTable1;
    for (auto _ : state) {
        if (desmarca) state.PauseTiming();
        f->CheckQuitacao->setChecked(true);
        f->CheckQuitacaoClick();
        for (int i = 0; i < t.recordCount(); ++i)
            f->DBGrid1CellClick(f->DBGrid1->model()->index(i, 0));
        f->TotalizaSelecao();
        benchmark::DoNotOptimize(f->vTotSelec);
        if (desmarca)
            state.ResumeTiming();
        else
            state.PauseTiming();
        f->CheckQuitacao->setChecked(false);
        f->CheckQuitacaoClick();
        if (!desmarca) state.ResumeTiming();
    }
    state.counters["marcadas"] = double(t.recordCount());
}
BENCHMARK(BM_MarcacaoReceber)
    ->Args({50000, 0})
    ->Args({50000, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(2);

// Totalling the marks of 50,000 marked rows (the settlement button with the box ticked).
void BM_TotalizaSelecao(benchmark::State& state)
{
    documento() = documentoReceber(int(state.range(0)));
    auto f = formulario();
    f->BotaoFiltrarClick();
    f->CheckQuitacao->setChecked(true);
    f->CheckQuitacaoClick();
    for (int i = 0; i < f->MemTable1->recordCount(); ++i)
        f->DBGrid1CellClick(f->DBGrid1->model()->index(i, 0));
    for (auto _ : state) {
        f->TotalizaSelecao();
        benchmark::DoNotOptimize(f->vTotSelec);
    }
}
BENCHMARK(BM_TotalizaSelecao)->Arg(50000)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir pasta;
    TDM dm(pasta.path()); // the forms read the branch and the actions; no server is started
    dm.vNumFilial = 1;
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
