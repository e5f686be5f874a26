// Report speed on the client side, with the real forms and engine:
//   listing   10,000 clients in the summary client listing: layout (both passes) and the first
//             preview page drawn, i.e. the wait between the server's answer and the first page
//   pdf       the same listing written whole to a PDF file
//   xlsx      100,000 rows x 8 columns exported to a spreadsheet
//   by client 10,000 open and settled receivables grouped by client (three date lines, memo,
//             subtotals per client): layout and the first preview page
#include "BenchData.h"
#include "dataset/MemTable.h"
#include "reports/Relacao.Ambas.h"
#include "reports/T04_CLIENT.Relat1.h"
#include "reports/engine/Saidas.h"
#include "server/DataModule.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPainter>
#include <QTemporaryDir>
#include <cstdio>
#include <ctime>
#include <random>

using namespace orv;

namespace {

// Fills t with linhas client rows under a fixed seed, so every run lays out the same listing. The
// field indices in the setters follow the order of the addField calls: 0 is the number and 7 is
// the balance.
void clientes(MemTable& t, int linhas)
{
    std::mt19937 rng(7);
    t.clearFields();
    t.addField("T04_NumCliente", FieldType::Integer);
    t.addField("T04_Cliente", FieldType::String, 40);
    t.addField("T04_Telefone1", FieldType::String, 20);
    t.addField("T04_Telefone2", FieldType::String, 20);
    t.addField("T04_Email", FieldType::String, 40);
    t.addField("T04_DataNasc", FieldType::Date);
    t.addField("T00_Filial", FieldType::String, 30);
    t.addField("T04_Saldo", FieldType::Money);
    t.open();
    for (int i = 0; i < linhas; ++i) {
        t.append();
        t.field(0)->setAsInteger(i + 1);
        t.field(1)->setAsString(bench::randomName(rng).left(40));
        // The remainder is printed without zero padding, so phone numbers vary in length. For
        // example, 1234 gives "(62) 91234".
        t.field(2)->setAsString(QString("(62) 9%1").arg(rng() % 100000000));
        t.field(3)->setAsString(QString("(62) 3%1").arg(rng() % 10000000));
        t.field(4)->setAsString(QString("cliente%1@exemplo.com.br").arg(i));
        // Birth dates run from 1950-01-01 to 19,999 days after it, which is into 2004.
        t.field(5)->setAsDate(QDate(1950, 1, 1).addDays(rng() % 20000));
        t.field(6)->setAsString(i % 2 ? "MATRIZ" : "FILIAL CENTRO");
        // The cast to int64_t comes before the multiplication. A remainder near 100,000,000 times
        // 100 is about 10^10, which would overflow a 32-bit int.
        t.field(7)->setAsMoney(Money::fromUnits(int64_t(rng() % 100000000) * 100));
        t.post();
    }
}

// Receivables as the server answers the reports of open and settled entries: a quarter settled.
void receber(MemTable& t, int linhas)
{
    // A fixed seed gives the same receivables, the same client pool and the same settled rows on
    // every run.
    std::mt19937 rng(11);
    t.clearFields();
    for (const auto& [nome, tipo, tam] : std::initializer_list<std::tuple<const char*, FieldType, int>>{
             {"T06_NumTitulo", FieldType::Integer, 0}, {"T06_Emissao", FieldType::Date, 0},
             {"T06_Vencimento", FieldType::Date, 0},   {"T06_Quitacao", FieldType::Date, 0},
             {"T06_Documento", FieldType::String, 10}, {"T06_Parcela", FieldType::String, 10},
             {"T06_Valor", FieldType::Money, 0},      {"T06_Recebido", FieldType::Money, 0},
             {"T06_Obs1", FieldType::String, 60},     {"T06_Obs2", FieldType::String, 60},
             {"T04_Cliente", FieldType::String, 50},  {"T11_CentroCusto", FieldType::String, 30},
             {"T09_Plano", FieldType::String, 30}})
        t.addField(nome, tipo, tam);
    t.open();
    // A pool of 800 names spread over 10,000 rows gives about 12 or 13 entries per client. This
    // gives the grouped report real groups and subtotals rather than one row each.
    std::vector<QString> nomes;
    for (int i = 0; i < 800; ++i)
        nomes.push_back(bench::randomName(rng).left(50));
    for (int i = 0; i < linhas; ++i) {
        t.append();
        // Emissions fall within 360 days of 2026-01-01. The due date is always 30 days after
        // emission.
        const QDate emissao = QDate(2026, 1, 1).addDays(int(rng() % 360));
        const Money valor = Money::fromUnits(int64_t(1000 + rng() % 10000000) * 100);
        t.field(0)->setAsInteger(i + 1);
        t.field(1)->setAsDate(emissao);
        t.field(2)->setAsDate(emissao.addDays(30));
        // Every fourth row (i = 0, 4, 8, …) is settled one day after its due date and receives its
        // full value. The other rows get an empty Money and no settlement date at all.
        if (i % 4 == 0) {
            t.field(3)->setAsDate(emissao.addDays(31));
            t.field(7)->setAsMoney(valor);
        } else {
            t.field(7)->setAsMoney(Money());
        }
        t.field(4)->setAsString(QString("NF%1").arg(i));
        t.field(5)->setAsString("001/001");
        t.field(6)->setAsMoney(valor);
        // Rows whose number is a multiple of 3 get an empty memo, and the rest get a text. Obs2 is
        // declared but never filled.
        t.field(8)->setAsString(i % 3 ? QString("Venda a prazo %1").arg(i) : QString());
        t.field(10)->setAsString(nomes[rng() % nomes.size()]);
        t.field(11)->setAsString("ADMINISTRACAO");
        t.field(12)->setAsString("VENDAS");
        t.post();
    }
}

// Best wall time of a few runs; 'cpu' receives the processor time of that run (on a shared,
// loaded machine the wall time says more about the neighbours than about the code).
double melhor(int vezes, const std::function<void()>& f, double* cpu = nullptr)
{
    // Starting at 1e18 lets the first run always become the best.
    double m = 1e18;
    for (int i = 0; i < vezes; ++i) {
        QElapsedTimer t;
        t.start();
        // std::clock counts the process's processor time. The difference is therefore CPU spent by
        // all threads during f.
        const std::clock_t c0 = std::clock();
        f();
        const double w = double(t.nsecsElapsed()) / 1e6;
        if (w < m) {
            m = w;
            // The CPU figure is taken only when this run sets a new best wall time. That way the
            // two numbers reported always come from the same run.
            if (cpu) *cpu = 1000.0 * double(std::clock() - c0) / CLOCKS_PER_SEC;
        }
    }
    return m;
}

} // namespace

int main(int argc, char** argv)
{
    // This must be set before QApplication is constructed, because the platform plugin is chosen
    // there. Offscreen lets the forms and QPainter work with no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // The temporary folder holds the data module's files and every output file. It is removed when
    // pasta goes out of scope at the end of main.
    QTemporaryDir pasta;
    TDM dm(pasta.path());
    // The forms reach the data module through the global DM. It is cleared before dm is destroyed,
    // so it never outlives the object.
    DM = &dm;

    TFormT04_CLIENT_Relat1 form(nullptr);
    clientes(*DM->RelMemTable, 10000);
    DM->RelMemTable->setIndexFieldNames("T04_Cliente:N");
    // The report reads straight from the shared table, so the index set above decides the row
    // order of the layout.
    form.ppReport1.dados = DM->RelMemTable;
    std::shared_ptr<rel::Documento> doc;
    double cpu = 0;
    const double primeira = melhor(
        3,
        [&] {
            // Compoe performs the whole layout. Drawing only page 0 afterwards measures the wait
            // before the first preview page appears.
            doc = form.Compoe();
            // This is A4 at 96 dpi: 210 mm / 25.4 × 96 ≈ 793.7 rounds to 794 px, and 297 mm gives
            // 1122.5, which rounds to 1123 px.
            QImage img(qRound(rel::mmParaPixels(210, 96)), qRound(rel::mmParaPixels(297, 96)),
                       QImage::Format_RGB32);
            // 96 / 0.0254 ≈ 3779.5 rounds to 3780 dots per metre, so code that reads the device
            // resolution sees 96 dpi.
            img.setDotsPerMeterX(qRound(96 / 0.0254));
            img.setDotsPerMeterY(qRound(96 / 0.0254));
            img.fill(Qt::white);
            QPainter p(&img);
            doc->desenha(p, 0);
        },
        &cpu);
    std::printf(
        "listing 10,000 rows: %d pages; layout + first preview page %.0f ms, cpu %.0f ms (bar 1,000 ms)\n",
        doc->totalPaginas(), primeira, cpu);
    // Layout runs inside the timed call here too, so this figure includes the layout measured
    // above plus the writing of the PDF.
    const double pdf = melhor(
        3,
        [&] {
            const QString arq = pasta.filePath("lista.pdf");
            // The earlier run's file is deleted first, so every run writes a new file rather than
            // replacing one.
            QFile::remove(arq);
            auto d = form.Compoe();
            rel::GravaPdf(*d, arq);
        },
        &cpu);
    std::printf("listing 10,000 rows: whole PDF (layout included) %.0f ms, cpu %.0f ms (bar 5,000 ms)\n", pdf,
                cpu);

    {
        TFormT06_ARECEB_Client porCliente(nullptr);
        // receber clears the fields, so the same shared table is rebuilt with the receivables
        // columns. The client listing form is not used after this point.
        receber(*DM->RelMemTable, 10000);
        DM->RelMemTable->setIndexFieldNames("T04_Cliente:N;T06_Emissao");
        porCliente.ppReport1.dados = DM->RelMemTable;
        const double t = melhor(
            3,
            [&] {
                doc = porCliente.Compoe();
                QImage img(qRound(rel::mmParaPixels(210, 96)), qRound(rel::mmParaPixels(297, 96)),
                           QImage::Format_RGB32);
                img.fill(Qt::white);
                QPainter p(&img);
                doc->desenha(p, 0);
            },
            &cpu);
        std::printf("receivables by client 10,000 rows: %d pages; layout + first preview page %.0f ms, cpu %.0f ms "
                    "(bar 1,000 ms)\n",
                    doc->totalPaginas(), t, cpu);
    }

    // A separate table of 100,000 rows leaves the data module's table out of the spreadsheet
    // measurement.
    MemTable grande;
    clientes(grande, 100000);
    int n = 0;
    const double xlsx = melhor(
        3, [&] { rel::ExportaXlsx(grande, pasta.filePath(QString("t%1.xlsx").arg(n++))); }, &cpu);
    std::printf("xlsx 100,000 rows x 8 columns: %.0f ms, cpu %.0f ms (bar 3,000 ms)\n", xlsx, cpu);
    DM = nullptr;
    return 0;
}
