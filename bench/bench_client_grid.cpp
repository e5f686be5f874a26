// The browse grid: a client search answer of 20,000 rows shown in the real client browse form
// (document read into its table, grid configured and painted), a title-click sort of it, and a
// grid over a million rows (show, scroll to the end, sort). Offscreen, no server: the document is
// what the server answers.
#include "BenchData.h"
#include "dataset/DataSetJson.h"
#include "registers/FormModelo.Cadastros.h"
#include "registers/T04_CLIENT.Exclui.h"
#include "widgets/DBGrid.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QHeaderView>
#include <QScrollBar>

using namespace orv;

namespace {

// The client data set's structure as the server sends it, with plausible contents.
QByteArray documentoClientes(int linhas)
{
    std::mt19937 rng(11);
    MemTable t;
    MemTable::Loader ld(t);
    const int num = ld.addField({"T04_NumCliente", FieldType::Integer});
    const int nome = ld.addField({"T04_Cliente", FieldType::String, 40});
    const int desat = ld.addField({"T04_Desativado", FieldType::Boolean});
    const int cnpj = ld.addField({"T04_CNPJ", FieldType::String, 20});
    const int fone = ld.addField({"T04_Telefone1", FieldType::String, 20});
    const int email = ld.addField({"T04_Email", FieldType::String, 40});
    const int ender = ld.addField({"T04_Endereco", FieldType::String, 40});
    const int cidade = ld.addField({"T04_Cidade", FieldType::String, 30});
    const int uf = ld.addField({"T04_Estado", FieldType::String, 2});
    const int filial = ld.addField({"T04_NumFilial", FieldType::Integer});
    const int pj = ld.addField({"T04_PJuridica", FieldType::Boolean});
    const int nasc = ld.addField({"T04_DataNasc", FieldType::Date});
    const int nomeFilial = ld.addField({"T00_Filial", FieldType::String, 30});
    ld.reserve(linhas);
    for (int r = 0; r < linhas; ++r) {
        ld.beginRow();
        ld.setInt(num, r + 1);
        const QString n = bench::randomName(rng).toUpper();
        ld.setString(nome, n);
        ld.setInt(desat, rng() % 10 == 0);
        ld.setString(cnpj, QStringLiteral("%1").arg(rng() % 100000000000ull, 11, 10, QLatin1Char('0')));
        ld.setString(fone, QStringLiteral("(11) 9%1").arg(rng() % 100000000, 8, 10, QLatin1Char('0')));
        ld.setString(email, n.section(u' ', 0, 0).toLower() + QStringLiteral("%1@empresa.com.br").arg(r));
        ld.setString(ender, QStringLiteral("RUA %1, %2").arg(bench::randomName(rng).toUpper()).arg(rng() % 2000));
        ld.setString(cidade, QStringLiteral("SAO PAULO"));
        ld.setString(uf, QStringLiteral("SP"));
        ld.setInt(filial, int(rng() % 4));
        ld.setInt(pj, rng() % 2);
        ld.setDate(nasc, QDate(1950, 1, 1).addDays(int(rng() % 20000)));
        ld.setString(nomeFilial, QStringLiteral("MATRIZ"));
        ld.endRow();
    }
    ld.finish();
    return TabelaParaJSONUtf8(t, false);
}

TFormT04_CLIENT_Exclui* formulario()
{
    auto* f = new TFormT04_CLIENT_Exclui(nullptr);
    f->resize(900, 620);
    f->show();
    QApplication::processEvents();
    return f;
}

// From the answer's document to the painted grid.
void BM_PesquisaClientes20Mil(benchmark::State& state)
{
    const QByteArray doc = documentoClientes(int(state.range(0)));
    std::unique_ptr<TFormT04_CLIENT_Exclui> f(formulario());
    for (auto _ : state) {
        f->DBGrid1->hide();
        f->MemTable1->close();
        JSONParaTabelaUtf8(*f->MemTable1, doc);
        f->ConfiguraGrid();
        f->DBGrid1->repaint();
        benchmark::DoNotOptimize(f->DBGrid1->model()->rowCount());
    }
    state.counters["linhas"] = double(f->MemTable1->recordCount());
}
BENCHMARK(BM_PesquisaClientes20Mil)->Arg(20000)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same, from the loaded table on (grid configuration and paint only).
void BM_ConfiguraGrid20Mil(benchmark::State& state)
{
    const QByteArray doc = documentoClientes(20000);
    std::unique_ptr<TFormT04_CLIENT_Exclui> f(formulario());
    JSONParaTabelaUtf8(*f->MemTable1, doc);
    for (auto _ : state) {
        f->DBGrid1->hide();
        f->DSconsulta->setDataSet(nullptr);
        f->ConfiguraGrid();
        f->DBGrid1->repaint();
    }
}
BENCHMARK(BM_ConfiguraGrid20Mil)->Unit(benchmark::kMillisecond)->UseRealTime();

// A title click on the name column (the direction toggles each time), repainted.
void BM_OrdenaTitulo20Mil(benchmark::State& state)
{
    const QByteArray doc = documentoClientes(20000);
    std::unique_ptr<TFormT04_CLIENT_Exclui> f(formulario());
    JSONParaTabelaUtf8(*f->MemTable1, doc);
    f->ConfiguraGrid();
    int coluna = 0;
    for (auto _ : state) {
        f->DBGrid1TitleClick(coluna);
        f->DBGrid1->repaint();
        coluna = (coluna + 1) % 3;
    }
}
BENCHMARK(BM_OrdenaTitulo20Mil)->Unit(benchmark::kMillisecond)->UseRealTime();

// A million rows: binding and showing the grid, scrolling to the end, a title-click sort.
void BM_GradeMilhao(benchmark::State& state)
{
    MemTable t;
    bench::fillClients(t, 1'000'000);
    DataSource ds(nullptr, &t);
    const int etapa = int(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        DBGrid g;
        g.resize(900, 600);
        QString direcao;
        if (etapa > 0) {
            g.setDataSource(&ds);
            g.show();
            QApplication::processEvents();
        }
        state.ResumeTiming();
        switch (etapa) {
        case 0: // bind and show
            g.setDataSource(&ds);
            g.show();
            g.repaint();
            break;
        case 1: // scroll to the end
            g.verticalScrollBar()->setValue(g.verticalScrollBar()->maximum());
            g.repaint();
            break;
        case 2: // title click
            OrdenaPorTitulo(t, QStringLiteral("T04_Nome"), direcao);
            g.repaint();
            break;
        }
        state.PauseTiming();
        t.setIndexName(QString());
        state.ResumeTiming();
    }
}
BENCHMARK(BM_GradeMilhao)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
