// The report engine on its own: groups with sums, counts and running sums, new page per group,
// keep-together, page limit, "page n of m", stretching memos, cancel, and a chart in a band.
#include "dataset/MemTable.h"
#include "reports/engine/DialogoArquivo.h"
#include "reports/engine/Relatorio.h"
#include "reports/engine/Saidas.h"
#include "support/LeituraSaidas.h"

#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QJsonArray>
#include <QPainter>
#include <QTemporaryDir>
#include <QtTest>

using namespace orv;
using namespace orv::rel;
using namespace orv::teste;

namespace {

// Rows: group letter, amount, text.
void preenche(MemTable& t, const QList<std::tuple<QString, QString, QString>>& linhas)
{
    // Clearing the fields first lets one table be filled again with new rows, as manterJuntoEMemo
    // does between its two layouts. The fields must be declared before open(), and open() must
    // come before any append.
    t.clearFields();
    t.addField(QStringLiteral("GRUPO"), FieldType::String, 10);
    t.addField(QStringLiteral("VALOR"), FieldType::Money);
    t.addField(QStringLiteral("TEXTO"), FieldType::String, 400);
    t.open();
    for (const auto& [g, v, x] : linhas) {
        t.append();
        t.fieldByName("GRUPO")->setAsString(g);
        // parseBR reads Brazilian notation, so "1.000,00" is one thousand. Its result is
        // dereferenced unchecked, so every amount passed in must parse.
        t.fieldByName("VALOR")->setAsMoney(*Money::parseBR(v));
        t.fieldByName("TEXTO")->setAsString(x);
        t.post();
    }
}

// Builds the common layout that the tests copy and then change one setting at a time. It has a
// page header with "page n of m", a footer, and a detail line of text, amount and running sum. It
// also has one group on GRUPO with count and sum in its footer, and a summary with the grand
// total.
Relatorio base(const MemTable& t)
{
    Relatorio r;
    r.dados = &t;
    // A fixed print date keeps the laid-out text identical from run to run.
    r.dataImpressao = QDateTime(QDate(2026, 12, 13), QTime(9, 0));
    r.cabecalhoPagina.altura = 10;
    r.cabecalhoPagina.adiciona(
        Sistema("pg", TipoSistema::PaginaDeTotal, 126, 1, 60, Fonte(), Alinhamento::Direita));
    r.rodapePagina.altura = 6;
    r.rodapePagina.adiciona(Texto("rod", 0, 1, "RODAPE"));
    r.detalhe.altura = 5;
    r.detalhe.adiciona(Campo("TEXTO", 0, 0, 100));
    r.detalhe.adiciona(Campo("VALOR", 120, 0, 40, Fonte(), "###,##0.00", Alinhamento::Direita));
    r.detalhe.adiciona(ValorVariavel("acum", 160, 0, 26, Fonte(), "###,##0.00"));
    // somaGrupo and contaGrupo restart at each group break, so their footer values cover one group
    // only. acum and total never restart, so acum on a detail line is the sum of every amount
    // printed so far.
    r.variaveis = {{"somaGrupo", TipoVariavel::Soma, "VALOR", ReinicioVariavel::Grupo, 0},
                   {"contaGrupo", TipoVariavel::Contagem, {}, ReinicioVariavel::Grupo, 0},
                   {"acum", TipoVariavel::Soma, "VALOR"},
                   {"total", TipoVariavel::Soma, "VALOR"}};
    Grupo g;
    g.campoQuebra = "GRUPO";
    g.cabecalho.altura = 6;
    g.cabecalho.adiciona(Campo("GRUPO", 0, 1, 50, Fonte().bold()));
    g.rodape.altura = 6;
    g.rodape.adiciona(Texto({}, 60, 1, "Subtotal"));
    g.rodape.adiciona(ValorVariavel("contaGrupo", 90, 1, 20, Fonte(), "###,###"));
    g.rodape.adiciona(ValorVariavel("somaGrupo", 120, 1, 40, Fonte(), "###,##0.00"));
    r.grupos = {g};
    r.resumo.altura = 6;
    r.resumo.adiciona(Texto({}, 60, 1, "TotalGeral"));
    r.resumo.adiciona(ValorVariavel("total", 120, 1, 40, Fonte(), "###,##0.00"));
    return r;
}

} // namespace

// pasta is a temporary folder shared by the slots for the files they write; QTemporaryDir deletes
// it with the test object.
class TstMotor : public QObject
{
    Q_OBJECT
    QTemporaryDir pasta;

private slots:
    // Sums and counts per group, a running sum over the report, a grand total; exact money.
    void gruposEVariaveis()
    {
        MemTable t;
        preenche(t, {{"A", "0,10", "a1"},
                     {"A", "0,20", "a2"},
                     {"B", "1.000,00", "b1"},
                     {"B", "0,01", "b2"},
                     {"B", "0,02", "b3"}});
        // Traced: a1 0,10 then a2 0,20 give a running 0,30 and a subtotal of 2 rows and 0,30. B's
        // 1.000,00 brings the running sum to 1.000,30, and B's subtotal is 3 rows and 1.000,03.
        // The grand total is 0,30 + 1.000,03 = 1.000,33.
        const Documento d = Compoe(base(t));
        QCOMPARE(d.totalPaginas(), 1);
        // The page's texts come in layout order, so joining them with '|' lets one substring check
        // prove both the values and their order.
        const QStringList x = d.textos(0);
        const QString j = x.join('|');
        QVERIFY2(j.contains("A|a1|0,10|0,10|a2|0,20|0,30|Subtotal|2|0,30|B|b1|1.000,00|1.000,30"),
                 qPrintable(j));
        QVERIFY2(j.contains("Subtotal|3|1.000,03|TotalGeral|1.000,33"), qPrintable(j));
    }

    // A new page per group: "page n of m" is right on every page (two passes).
    void novaPaginaPorGrupoEPaginaDeTotal()
    {
        MemTable t;
        preenche(t, {{"A", "1,00", "a1"}, {"B", "2,00", "b1"}, {"C", "3,00", "c1"}});
        Relatorio r = base(t);
        // One group per page turns A, B and C into three pages, so "de 3" on the first page needs
        // the total known before that page is final.
        r.grupos[0].novaPagina = true;
        const QString arq = pasta.filePath("grupos.pdf");
        GravaPdf(Compoe(r), arq);
        QCOMPARE(paginasPdf(arq), 3);
        // The extracted PDF text separates pages with a form feed, so the split yields one string
        // per page.
        const QStringList paginas = textoPdf(arq).split('\f');
        for (int i = 0; i < 3; ++i) {
            QVERIFY(paginas[i].contains(QStringLiteral("Página %1 de 3").arg(i + 1)));
            QVERIFY(paginas[i].contains("RODAPE"));
        }
        // The summary prints once, after the last group, so only the third page holds the grand
        // total.
        QVERIFY(paginas[2].contains("TotalGeral"));
        // The page limit stops the layout.
        r.limitePaginas = 2;
        QCOMPARE(Compoe(r).totalPaginas(), 2);
    }

    // Keep-together moves a group that does not fit; a long memo grows its band and pushes
    // the elements under it.
    void manterJuntoEMemo()
    {
        MemTable t;
        QList<std::tuple<QString, QString, QString>> linhas;
        // 45 detail rows of 5 mm fill most of a page, so group B's ten rows with their header and
        // footer cannot follow on the first page as a whole.
        for (int i = 0; i < 45; ++i)
            linhas.append({"A", "1,00", QStringLiteral("a%1").arg(i)});
        for (int i = 0; i < 10; ++i)
            linhas.append({"B", "1,00", QStringLiteral("b%1").arg(i)});
        preenche(t, linhas);
        Relatorio r = base(t);
        r.grupos[0].manterJunto = true;
        Documento d = Compoe(r);
        QCOMPARE(d.totalPaginas(), 2);
        // b0 is B's first row. Its absence from page 0 shows the whole group moved, not just the
        // rows that overflowed.
        QVERIFY(!d.textos(0).contains("b0"));
        QVERIFY(d.textos(1).contains("b0"));

        // Sixty repetitions make a text far wider than the 100 mm element, so it must wrap over
        // many lines.
        preenche(t, {{"A", "1,00", QString("palavra ").repeated(60)}});
        Relatorio m = base(t);
        // The memo takes the TEXTO field's place at index 0 with a declared height of 4.5 mm.
        // ABAIXO at 5 mm sits just under it before any growth.
        m.detalhe.elementos[0] = Memo("memo", 0, 0, 100, 4.5, Fonte(), "TEXTO");
        m.detalhe.adiciona(Texto("abaixo", 0, 5, "ABAIXO"));
        d = Compoe(m);
        const Item* memo = nullptr;
        const Item* abaixo = nullptr;
        for (const Item& it : d.paginas[0].itens) {
            if (it.texto.startsWith("palavra")) memo = &it;
            if (it.texto == "ABAIXO") abaixo = &it;
        }
        QVERIFY(memo && abaixo);
        // More than 15 mm, over three times the declared 4.5, shows the memo grew to fit its
        // wrapped text.
        QVERIFY2(memo->retangulo.height() > 15, qPrintable(QString::number(memo->retangulo.height())));
        // The 0.01 mm slack absorbs floating-point rounding when the pushed element lands exactly
        // on the memo's bottom.
        QVERIFY(abaixo->retangulo.top() >= memo->retangulo.bottom() - 0.01);
    }

    void cancelar()
    {
        MemTable t;
        QList<std::tuple<QString, QString, QString>> linhas;
        for (int i = 0; i < 3000; ++i)
            linhas.append({"A", "1,00", "x"});
        preenche(t, linhas);
        // The callback gets the rows done so far. Returning false once 500 of the 3000 rows are
        // done asks the layout to stop, and the document must then carry the cancelled flag.
        const Documento d = Compoe(base(t), [](int feitas, int) { return feitas < 500; });
        QVERIFY(d.cancelado);
    }

    // The spreadsheet leaves out the server's record versions and any password column; its header
    // takes the report's captions (declared, or the label beside the field on its line).
    void planilhaColunasELegendas()
    {
        MemTable t;
        t.addField(QStringLiteral("T04_NumCliente"), FieldType::Integer);
        t.addField(QStringLiteral("T04_Versao"), FieldType::Integer);
        t.addField(QStringLiteral("T04_CLIENTE"), FieldType::String, 60);
        t.addField(QStringLiteral("T01_Senha"), FieldType::String, 42);
        t.addField(QStringLiteral("T04_Valor"), FieldType::Money);
        t.open();
        t.append();
        t.fieldByName("T04_NumCliente")->setAsInteger(7);
        t.fieldByName("T04_Versao")->setAsInteger(3);
        t.fieldByName("T04_CLIENTE")->setAsString("ANA");
        t.fieldByName("T01_Senha")->setAsString("XYZ");
        t.fieldByName("T04_Valor")->setAsMoney(*Money::parseBR(QStringLiteral("12,34")));
        t.post();
        Relatorio r;
        r.dados = &t;
        r.detalhe.adiciona(Texto({}, 1.1, 5.4, "Cliente .....:"));
        // The layout names the column with a different case than the table does, so matching it to
        // a column must ignore case. Its caption "Cliente" comes from the label on the same 5.4 mm
        // line, without the dots and colon.
        r.detalhe.adiciona(Campo("T04_Cliente", 31.5, 5.4, 100)); // the table's spelling differs
        r.detalhe.adiciona(Texto({}, 1.1, 10, "Valor ..:"));
        r.detalhe.adiciona(Campo("T04_Valor", 31.5, 10, 40));
        r.legendas = {{"T04_VALOR", "Valor em Aberto"}}; // declared wins over the label
        const QString arq = pasta.filePath("colunas.xlsx");
        // LegendasColunas turns the report's layout and declared captions into the header row the
        // export writes.
        ExportaXlsx(t, arq, LegendasColunas(r));
        const QJsonArray linhas = leXlsx(arq)["rows"].toArray();
        // One header row plus the single record; T04_Versao and T01_Senha get no column, so three
        // columns remain.
        QCOMPARE(linhas.size(), 2);
        QStringList cabecalho, valores;
        for (const QJsonValue c : linhas[0].toArray())
            cabecalho << c.toObject()["v"].toString();
        for (const QJsonValue c : linhas[1].toArray())
            valores << c.toObject()["v"].toVariant().toString();
        QCOMPARE(cabecalho, (QStringList{"T04_NumCliente", "Cliente", "Valor em Aberto"}));
        QCOMPARE(valores, (QStringList{"7", "ANA", "12.34"}));
    }

    // Each row pairs a title with the file name expected for it, using the date and extension
    // passed in nomeArquivo.
    void nomeArquivo_data()
    {
        QTest::addColumn<QString>("titulo");
        QTest::addColumn<QString>("esperado");
        QTest::newRow("acentos") << "Relação dos Clientes (resumido)"
                                 << "Relação dos Clientes (resumido) 2026-12-13.pdf";
        // Slash, colon and backslash each become a hyphen, so the space after the colon survives
        // as "- ".
        QTest::newRow("barras e dois pontos") << "Filiais/Empresas: A\\B"
                                              << "Filiais-Empresas- A-B 2026-12-13.pdf";
        // Asterisks, quotes, question mark, angle brackets, bar and tab are dropped, then the
        // leading space and the trailing ". " are trimmed, leaving "Contas a Pagar x".
        QTest::newRow("proibidos") << " Contas *a* \"Pagar\"? <x>|\t. "
                                   << "Contas a Pagar x 2026-12-13.pdf";
        // An empty title falls back to "Relatório" before the date and extension.
        QTest::newRow("vazio") << ""
                               << "Relatório 2026-12-13.pdf";
    }

    void nomeArquivo()
    {
        QFETCH(QString, titulo);
        QFETCH(QString, esperado);
        QCOMPARE(NomeArquivoRelatorio(titulo, QDate(2026, 12, 13), "pdf"), esperado);
    }

    // The chart hook: a bar chart built per row is rendered into the band, on paper.
    void graficoNaBanda()
    {
        MemTable t;
        preenche(t, {{"A", "10,00", "a"}});
        Relatorio r = base(t);
        // With the group removed, the band carries only the detail line and the chart.
        r.grupos.clear();
        // 90 mm leaves room for the 80 mm chart placed 5 mm down in the band.
        r.detalhe.altura = 90;
        r.detalhe.adiciona(Grafico("graf", 20, 5, 150, 80, [](const Contexto& c) {
            // The first bar comes from the current row's VALOR (10,00) and the other two are
            // constants, so the chart depends on the row it is built for.
            auto* set = new QBarSet(QStringLiteral("Receitas"));
            *set << c.dinheiro("VALOR").toDouble() << 4 << 7;
            auto* serie = new QBarSeries;
            serie->append(set);
            auto* chart = new QChart;
            chart->addSeries(serie);
            chart->setTitle(QStringLiteral("GraficoDeTeste"));
            chart->setAnimationOptions(QChart::NoAnimation);
            return chart;
        }));
        const Documento d = Compoe(r);
        const QString arq = pasta.filePath("grafico.pdf");
        GravaPdf(d, arq);
        QCOMPARE(paginasPdf(arq), 1);
        // Coloured bars inside the chart's rectangle.
        QImage img(qRound(mmParaPixels(210, 50)), qRound(mmParaPixels(297, 50)), QImage::Format_RGB32);
        // The image is a whole A4 page (210 x 297 mm) at 50 dots per inch, about 413 x 585 pixels.
        // The dots-per-metre values make the painter's millimetre scale match that resolution.
        img.setDotsPerMeterX(qRound(50 / 0.0254));
        img.setDotsPerMeterY(qRound(50 / 0.0254));
        img.fill(Qt::white);
        {
            QPainter p(&img);
            d.desenha(p, 0);
        }
        int coloridos = 0;
        // The chart's rectangle on the page: the test takes 12 mm margins and adds the 10 mm page
        // header above the detail band, then the chart's own 20 mm and 5 mm offsets.
        const QRect area(qRound(mmParaPixels(12 + 20, 50)), qRound(mmParaPixels(12 + 10 + 5, 50)),
                         qRound(mmParaPixels(150, 50)), qRound(mmParaPixels(80, 50)));
        for (int y = area.top(); y < area.bottom(); ++y)
            for (int x = area.left(); x < area.right(); ++x) {
                const QColor c = img.pixelColor(x, y);
                // White paper and grey or black text have low saturation, so only the bars count;
                // over 200 such pixels shows they were painted inside the area.
                if (c.saturation() > 80) ++coloridos;
            }
        QVERIFY2(coloridos > 200, qPrintable(QString::number(coloridos)));
    }

    // A dotted rule leaves gaps along its length; a solid one none.
    void reguaPontilhada()
    {
        Relatorio r;
        r.detalhe.altura = 20;
        r.detalhe.adiciona(Linha(0, 5, 100, 1));
        // adiciona returns the element it added, so the second rule can be marked dotted in place.
        r.detalhe.adiciona(Linha(0, 15, 100, 1)).pontilhada = true;
        const Documento d = Compoe(r);
        // At 100 dots per inch a millimetre is about 3.94 pixels, fine enough for dots and gaps to
        // show as separate pixels.
        QImage img(qRound(mmParaPixels(210, 100)), qRound(mmParaPixels(297, 100)), QImage::Format_RGB32);
        img.setDotsPerMeterX(qRound(100 / 0.0254));
        img.setDotsPerMeterY(qRound(100 / 0.0254));
        img.fill(Qt::white);
        {
            QPainter p(&img);
            d.desenha(p, 0);
        }
        // Dark pixels along each rule's row (the darkest row of a small band around it).
        auto escuros = [&](double yMm) {
            int melhor = 0;
            const int y0 = qRound(mmParaPixels(12 + yMm, 100));
            // Looking three pixels above and below the expected row allows for rounding of the
            // rule's position and thickness.
            for (int y = y0 - 3; y <= y0 + 3; ++y) {
                int n = 0;
                // The scan starts and stops 5 mm inside each end of the 100 mm rule, so the ends
                // do not affect the count.
                for (int x = qRound(mmParaPixels(12 + 5, 100)); x < qRound(mmParaPixels(12 + 95, 100)); ++x)
                    if (qGray(img.pixel(x, y)) < 128) ++n;
                melhor = std::max(melhor, n);
            }
            return melhor;
        };
        // 17 mm to 107 mm spans 90 mm, about 354 pixels; one less gives 353, and the solid rule
        // may miss at most two of them.
        const int largura = qRound(mmParaPixels(90, 100)) - 1;
        const int cheia = escuros(5), pontos = escuros(15);
        QVERIFY2(cheia >= largura - 2, qPrintable(QString("%1 de %2").arg(cheia).arg(largura)));
        // A dotted rule must be dark on more than a fifth and less than four fifths of the span,
        // about 70 to 282 of 353 pixels.
        QVERIFY2(pontos > largura / 5 && pontos < largura * 4 / 5, qPrintable(QString::number(pontos)));
    }
};

QTEST_MAIN(TstMotor)
#include "tst_reports_engine.moc"
