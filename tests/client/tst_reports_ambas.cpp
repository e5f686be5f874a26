// The reports of open and settled entries side by side, against a real server: the body each
// sends, the settled entries' open value zeroed in print and spreadsheet, the grouping and its
// captions, subtotals and totals.
#include "finance_ajuda.h"

#include "registers/Frame.LookupCCusto.h"
#include "registers/Frame.LookupFilial.h"
#include "registers/Frame.LookupGrupos.h"
#include "registers/Frame.LookupPlaCon.h"
#include "reports/FormMenu.Relatorios1.h"
#include "reports/Relacao.Ambas.h"
#include "support/LeituraSaidas.h"
#include "widgets/DBControls.h"
#include "widgets/DBLookupCombo.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPushButton>
#include <QTemporaryDir>

using namespace orv;
using namespace orv::teste;
using FT = FieldType;

namespace {

// Reference day D, 04/05/2026. Every fixture date is an offset from it, and abre's period D..D+10
// is why the expected bodies and titles read "04/05/2026" to "14/05/2026".
const QDate D(2026, 5, 4);

// Creates a report form of type F, shows it and sets the period to D..D+10. The returned
// unique_ptr owns the form. A window that is never exposed only produces a warning, so the slot
// goes on and fails on its own checks.
template <class F> std::unique_ptr<F> abre()
{
    auto* f = new F(nullptr);
    // Fixes the print timestamp, so the text of each generated PDF does not depend on the clock.
    f->ppReport1.dataImpressao = QDateTime(QDate(2026, 12, 13), QTime(10, 0));
    f->show();
    if (!QTest::qWaitForWindowExposed(f)) qWarning("janela do relatório não exposta");
    // Replaces the form's default period (today-30 to today, as corpos checks on a fresh form)
    // with the fixture's D..D+10.
    f->frData1->setDate(D);
    f->frData2->setDate(D.addDays(10));
    return std::unique_ptr<F>(f);
}

// Parses a report body for single-key checks. A parse error only warns, and the empty object of
// the failed document then yields empty strings, so the following QCOMPARE fails instead of the
// test crashing.
QJsonObject json(const QString& corpo)
{
    QJsonParseError e;
    const QJsonDocument d = QJsonDocument::fromJson(corpo.toUtf8(), &e);
    if (e.error != QJsonParseError::NoError) qWarning("corpo inválido: %s", qPrintable(corpo));
    return d.object();
}

// The two totals of the summary line ("Total  120,00  70,00"); blank text when absent.
QStringList totais(const QString& texto, const QString& rotulo = QStringLiteral("Total"))
{
    QStringList r;
    // The label must start the text or follow whitespace, so "Total" does not also match inside
    // "Subtotal". Each group takes a run of digits, dots and commas. For example, "Subtotal
    // 120,00  30,00" with rotulo "Subtotal" gives "120,00 30,00". Every match is returned in
    // order, and no match gives an empty list.
    auto it = QRegularExpression(QStringLiteral("(?:^|\\s)%1\\s+([\\d.,]+)\\s+([\\d.,]+)").arg(rotulo))
                  .globalMatch(texto);
    while (it.hasNext()) {
        const auto m = it.next();
        r << m.captured(1) + u' ' + m.captured(2);
    }
    return r;
}

} // namespace

// initTestCase writes one fixture to the server that every later slot reads. QTest runs init
// before each slot.
class TstAmbas : public QObject
{
    Q_OBJECT
    SessaoTeste sessao;
    // Folder for the PDFs and spreadsheets. initTestCase keeps it after the run only when
    // ORVALIS_GUARDA_SAIDAS is set.
    QTemporaryDir pasta;
    // Keys of the fixture records. They stay zero until initTestCase fills them, and its QVERIFY
    // requires every one to be positive and filial2 to be above 1.
    int filial2 = 0;
    qint64 alfa = 0, beta = 0, gama = 0, fornecedor = 0, grupo = 0, vendas = 0, servicos = 0, aluguel = 0,
           adm = 0, loja = 0, banco = 0;

    // Writes a new entry with number 0. Flag 6 uses the T06_ fields with a client, and any other
    // flag uses T07_ with a supplier. The returned value is taken as the new entry's number, and
    // callers check it is positive. Each entry has one instalment, periodicity 1, no bank and a
    // blank second observation.
    qint64 entrada(int flag, qint64 parceiro, int filial, const QDate& emissao, const QDate& venc,
                   const char* valor, const char* doc, const QString& obs1, qint64 cc, qint64 plano)
    {
        const QString p = flag == 6 ? "T06_" : "T07_";
        return GravaLinha(flag, {{p + "NumTitulo", FT::Integer, 0},
                                 {p + "NumFilial", FT::Integer, filial},
                                 {p + (flag == 6 ? "NumCliente" : "NumFornec"), FT::Integer, parceiro},
                                 {p + "NumPlano", FT::Integer, plano},
                                 {p + "NumCC", FT::Integer, cc},
                                 {p + "NumBanco", FT::Integer, 0},
                                 {p + "Emissao", FT::Date, emissao},
                                 {p + "Vencimento", FT::Date, venc},
                                 {p + "Documento", FT::String, doc, 10},
                                 {p + "Valor", FT::Money, QVariant::fromValue(Reais(valor))},
                                 {p + "Obs1", FT::String, obs1, 60},
                                 {p + "Obs2", FT::String, QString(), 60},
                                 {"qParcelas", FT::Integer, 1},
                                 {"qPeriodic", FT::Integer, 1}});
    }
    // Settles the existing entry n at version 0 with the given date and amount (Recebido for flag
    // 6, Pago otherwise) into the member account banco. It succeeds only when the write returns
    // the same number n. A partial amount leaves a remainder, which the reports show as a separate
    // open row.
    bool quita(int flag, qint64 n, const QDate& quitacao, const char* valor)
    {
        const QString p = flag == 6 ? "T06_" : "T07_";
        return GravaLinha(flag, {{p + "NumTitulo", FT::Integer, n},
                                 {p + "Versao", FT::Integer, 0},
                                 {p + "Quitacao", FT::Date, quitacao},
                                 {p + (flag == 6 ? "Recebido" : "Pago"), FT::Money,
                                  QVariant::fromValue(Reais(valor))},
                                 {p + "NumBanco", FT::Integer, banco}}) == n;
    }
    // Deletes any earlier file of the same name first, so a file left by a previous call cannot
    // pass as new output. Returns an empty string when GravaPdf fails, and callers test that with
    // isEmpty.
    QString pdf(TModeloRelatorio* f, const QString& nome)
    {
        const QString arq = pasta.filePath(nome);
        QFile::remove(arq);
        if (!f->GravaPdf(arq)) return {};
        return arq;
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(sessao.inicia(), qPrintable(sessao.erro));
        pasta.setAutoRemove(qEnvironmentVariableIsEmpty("ORVALIS_GUARDA_SAIDAS"));
        if (!pasta.autoRemove()) qInfo("saídas em %s", qPrintable(pasta.path()));
        // Second branch. The receivables of GAMA in it must stay out of every branch-1 report and
        // appear only when all branches are chosen.
        filial2 = sessao.servidor.adicionaFilial(QStringLiteral("FILIAL DOIS"));
        auto cliente = [](const char* nome, int filial) {
            return GravaLinha(4, {{"T04_NumCliente", FT::Integer, 0},
                                  {"T04_Cliente", FT::String, nome},
                                  {"T04_NumFilial", FT::Integer, filial}});
        };
        alfa = cliente("ALFA COMERCIO", 1);
        beta = cliente("BETA LTDA", 1);
        gama = cliente("GAMA SA", filial2);
        fornecedor = GravaLinha(5, {{"T05_NumFornec", FT::Integer, 0},
                                    {"T05_Fornecedor", FT::String, "FORNECEDOR UM"},
                                    {"T05_NumFilial", FT::Integer, 0}});
        grupo = GravaLinha(8, {{"T08_NumGrupo", FT::Integer, 0}, {"T08_Grupo", FT::String, "OPERACIONAL"}});
        // Captures grupo by reference, so grupo must be written before the first call. Tipo 1
        // marks VENDAS and SERVICOS, and tipo 0 marks ALUGUEL.
        auto plano = [&](const char* nome, int tipo) {
            return GravaLinha(9, {{"T09_NumPlano", FT::Integer, 0},
                                  {"T09_Plano", FT::String, nome},
                                  {"T09_Tipo", FT::Integer, tipo},
                                  {"T09_NumFilial", FT::Integer, 0},
                                  {"T09_NumGrupo", FT::Integer, grupo}});
        };
        vendas = plano("VENDAS", 1);
        servicos = plano("SERVICOS", 1);
        aluguel = plano("ALUGUEL", 0);
        auto centro = [](const char* nome) {
            return GravaLinha(11, {{"T11_NumCC", FT::Integer, 0},
                                   {"T11_CentroCusto", FT::String, nome},
                                   {"T11_NumFilial", FT::Integer, 0}});
        };
        adm = centro("ADMINISTRACAO");
        loja = centro("LOJA CENTRO");
        // quita reads the member banco, so the account must exist before any settlement below.
        banco = GravaLinha(10, {{"T10_NumBanco", FT::Integer, 0},
                                {"T10_Banco", FT::String, "BANCO UM"},
                                {"T10_NumFilial", FT::Integer, 1}});
        QVERIFY(filial2 > 1 && alfa > 0 && beta > 0 && gama > 0 && fornecedor > 0 && vendas > 0 &&
                servicos > 0 && aluguel > 0 && adm > 0 && loja > 0 && banco > 0);

        // Branch 1, issued in the period: one open (ALFA, NF1), one settled in part (BETA, NF2:
        // 50,00 of which 30,00 received, the remainder 20,00 stays open), one settled whole (BETA,
        // NF0). Branch 2: one open (GAMA). One issued before the period (ALFA, NF9).
        QVERIFY(entrada(6, alfa, 1, D.addDays(1), D.addDays(20), "100.00", "NF1", "PRIMEIRA OBS", adm, vendas) >
                0);
        const qint64 parcial = entrada(6, beta, 1, D.addDays(1), D.addDays(15), "50.00", "NF2", "HIST", loja, servicos);
        QVERIFY(quita(6, parcial, D.addDays(3), "30.00"));
        const qint64 inteira = entrada(6, beta, 1, D.addDays(2), D.addDays(5), "40.00", "NF0", "HIST", adm, vendas);
        QVERIFY(quita(6, inteira, D.addDays(4), "40.00"));
        // GAMA's 7,00 counts only in the all-branches client report, whose open total is 120,00 +
        // 7,00 = 127,00.
        QVERIFY(entrada(6, gama, filial2, D.addDays(2), D.addDays(9), "7.00", "NF4", "HIST", adm, vendas) > 0);
        // NF9, issued D-20 and due D+1, falls outside every issue-date period but inside the
        // due-date period of porData.
        QVERIFY(entrada(6, alfa, 1, D.addDays(-20), D.addDays(1), "9.00", "NF9", "HIST", adm, vendas) > 0);
        // Payables: one open, one paid.
        QVERIFY(entrada(7, fornecedor, 1, D, D.addDays(8), "1234.56", "P1", "ALUGUEL MAIO", adm, aluguel) > 0);
        const qint64 paga = entrada(7, fornecedor, 1, D, D.addDays(2), "80.00", "P2", "HIST", adm, aluguel);
        QVERIFY(quita(7, paga, D.addDays(2), "80.00"));

        // Loads the branch-1 lookup tables and waits for them, so the lookup frames of every form
        // opened later already hold their rows.
        DM->vNumFilial = 1;
        DM->CarregaTabelas();
        DM->AguardaTabelas({DM->MemFilial_Look, DM->MemCliente_Look, DM->MemFornec_Look, DM->MemGrupo_Look,
                            DM->MemPlano_Look, DM->MemBanco_Look, DM->MemCCusto_Look});
    }
    // Clears the message log, so Mensagens::ultima returns only what the current slot produced.
    void init() { Mensagens::limpa(); }

    // Filters each report shows and the body it sends: keys in the report's order, the
    // document in upper case and trimmed (blank = empty), JSON-safe whatever is typed.
    void corpos()
    {
        // A default-constructed form is checked first, so its dates are relative to the real
        // current day, not to D.
        const QDate hoje = QDate::currentDate();
        TFormT06_ARECEB_Period padrao;
        padrao.show();
        QVERIFY(QTest::qWaitForWindowExposed(&padrao));
        QCOMPARE(padrao.frData1->date(), hoje.addDays(-30));
        QCOMPARE(padrao.frData2->date(), hoje);
        QCOMPARE(padrao.botoesData->checkedButton()->text(), QString("Emissão"));
        QVERIFY(padrao.CheckObservacoes->isChecked() && padrao.CheckBox1 && !padrao.CheckBox1->isChecked());
        QCOMPARE(padrao.CheckObservacoes->text(), QString("Imprimir observações"));
        QCOMPARE(padrao.GroupBoxPeriodo->title(), QString(" No Período de: "));
        // The period report lacks these controls, and the null pointers are what show that.
        QVERIFY(!padrao.CheckAcumulado && !padrao.frDocumento && !padrao.Frame_LookupGrupos);

        auto p = abre<TFormT06_ARECEB_Period>();
        // The exact body. Keys come in a fixed order, every value is a quoted string, and lookups
        // with no choice give empty strings.
        QCOMPARE(p->corpo(), QString("{\"FILIAL\":\"1\", \"DATA1\":\"04/05/2026\", \"DATA2\":\"14/05/2026\", "
                                     "\"CLIENTE\":\"\", \"CCUSTO\":\"\", \"FILTRO\":\"EMISSAO\"}"));
        // Button 1 of the date group selects the due date, which switches FILTRO from EMISSAO to
        // VENCIMENTO.
        p->botoesData->button(1)->setChecked(true);
        QCOMPARE(json(p->corpo())["FILTRO"].toString(), QString("VENCIMENTO"));

        auto d = abre<TFormT06_ARECEB_Docume>();
        QCOMPARE(d->GroupBoxPeriodo->title(), QString(" Com data de vencimento no período de: "));
        QVERIFY(!d->FrameParceiro && !d->CheckBox1);
        // Typed in lower case, the field itself holds the text in upper case, before any body is
        // built.
        QTest::keyClicks(d->frDocumento, "nf 1");
        QCOMPARE(d->frDocumento->text(), QString("NF 1"));
        QCOMPARE(d->corpo(), QString("{\"FILIAL\":\"1\", \"DATA1\":\"04/05/2026\", \"DATA2\":\"14/05/2026\", "
                                     "\"DOCUMEN\":\"NF 1\", \"CCUSTO\":\"\", \"FILTRO\":\"EMISSAO\"}"));
        // A document made only of spaces is sent as an empty string.
        d->frDocumento->setText("   ");
        QCOMPARE(json(d->corpo())["DOCUMEN"].toString(), QString(""));
        // A quote and a backslash still leave a parseable body and come back upper-cased. The
        // count of 6 keys shows that escaping added no key.
        d->frDocumento->setText("a\"b\\c");
        QCOMPARE(json(d->corpo())["DOCUMEN"].toString(), QString("A\"B\\C"));
        QCOMPARE(json(d->corpo()).size(), 6);

        auto c = abre<TFormT06_ARECEB_PConta>();
        QVERIFY(!c->Frame_LookupCCusto);
        c->Frame_LookupPlaCon->frLookupPlano->setKeyValue(vendas);
        QCOMPARE(c->corpo(), QString("{\"FILIAL\":\"1\", \"DATA1\":\"04/05/2026\", \"DATA2\":\"14/05/2026\", "
                                     "\"CLIENTE\":\"\", \"GRUPO\":\"\", \"PLANO\":\"%1\", \"FILTRO\":\"EMISSAO\"}")
                                 .arg(vendas));
        // Choosing a group clears the chosen account, so PLANO falls back to an empty string.
        c->Frame_LookupGrupos->frLookupGrupo->setKeyValue(grupo);
        QCOMPARE(json(c->corpo())["PLANO"].toString(), QString(""));

        auto f = abre<TFormT07_APAGAR_Fornec>();
        QVERIFY(f->CheckAcumulado);
        f->CheckAcumulado->setChecked(true);
        // Key -1 means no branch chosen. With the all-branches box checked, FILIAL is sent empty.
        f->Frame_LookupFilial->frLookupFilial->setKeyValue(-1);
        QCOMPARE(f->corpo(), QString("{\"FILIAL\":\"\", \"DATA1\":\"04/05/2026\", \"DATA2\":\"14/05/2026\", "
                                     "\"FORNEC\":\"\", \"CCUSTO\":\"\", \"FILTRO\":\"EMISSAO\"}"));
        QVERIFY(f->Validacao()); // all branches need no branch
        // The other reports always need one.
        p->Frame_LookupFilial->frLookupFilial->setKeyValue(-1);
        clica(p->BotaoVisualiza);
        QCOMPARE(Mensagens::ultima(), QString("É necessário informar o nome da filial desejada."));
        QCOMPARE(p->focusWidget(), p->BotaoVisualiza);
    }

    // By issue date: an entry settled in part shows a blank open value and what came in, its
    // remainder shows as open; the totals count each column once; subtotals per date on request.
    void porData()
    {
        auto f = abre<TFormT06_ARECEB_Period>();
        const QString arq = pdf(f.get(), "periodo.pdf");
        QVERIFY(!arq.isEmpty());
        const QString t = textoPdf(arq);
        QVERIFY2(t.contains("Relação das contas a receber/recebidas com emissão em 04/05/2026 a 14/05/2026"),
                 qPrintable(t));
        QVERIFY(t.simplified().contains(
            QString("Venc/Quit. Nome do Cliente / Centro de Custo / Histórico A Receber Recebido").simplified()));
        // GAMA is in branch 2 and NF9 was issued before D, so neither may print.
        QVERIFY(!t.contains("GAMA") && !t.contains("NF9"));
        QCOMPARE(totais(t), QStringList({"120,00 70,00"}));
        // Per-date subtotals are off by default, because CheckBox1 is unchecked.
        QVERIFY(!t.contains("Subtotal"));
        // Observations print by default. LOJA CENTRO is NF2's cost centre.
        QVERIFY(t.contains("PRIMEIRA OBS") && t.contains("LOJA CENTRO"));

        // The settled NF2 row: its amount received on the name's line, nothing under "A Receber".
        const auto w = palavrasPdf(arq);
        const PalavraPdf recebido = palavraPdf(w, "30,00");
        // 12 + 186 = 198 is the right edge of the "Recebido" column, within half a unit.
        QVERIFY2(std::abs(recebido.x2 - (12 + 186)) < 0.5, qPrintable(QString::number(recebido.x2)));
        // Every other word on the 30,00 line must end left of 12 + 130 = 142, so nothing lands in
        // the "A Receber" column, whose values end at 166.5.
        for (const PalavraPdf& p : w)
            if (std::abs(p.y - recebido.y) < 0.3) QVERIFY2(p.x2 < 12 + 130 || p.texto == "30,00", qPrintable(p.texto));
        const PalavraPdf aberto = palavraPdf(w, "100,00");
        QVERIFY2(std::abs(aberto.x2 - (12 + 154.5)) < 0.5, qPrintable(QString::number(aberto.x2)));
        // Three dates down the first column: issue, due, settlement.
        const PalavraPdf emissao = palavraPdf(w, "06/05/2026");
        const PalavraPdf venc = palavraPdf(w, "09/05/2026");
        const PalavraPdf quit = palavraPdf(w, "08/05/2026");
        // y grows down the page, so the dates stack as issue, due, settlement. The x values of 12
        // put them in the first column.
        QVERIFY(emissao.y < venc.y && venc.y < quit.y);
        QVERIFY(std::abs(emissao.x - 12) < 0.5 && std::abs(quit.x - 12) < 0.5);

        // CheckBox1 turns on per-date subtotals, and unchecking CheckObservacoes drops the
        // observation lines.
        f->CheckBox1->setChecked(true);
        f->CheckObservacoes->setChecked(false);
        const QString t2 = textoPdf(pdf(f.get(), "periodo2.pdf"));
        QVERIFY(!t2.contains("PRIMEIRA OBS"));
        // 05/05: NF1 100,00 open and NF2 (remainder 20,00 open, 30,00 received); 06/05: NF0.
        QCOMPARE(totais(t2, "Subtotal"), QStringList({"120,00 30,00", "0,00 40,00"}));
        QCOMPARE(totais(t2), QStringList({"120,00 70,00"}));

        // By due date the period holds other entries: NF9 (due 05/05) and NF0 (due 09/05).
        f->botoesData->button(1)->setChecked(true);
        const QString t3 = textoPdf(pdf(f.get(), "periodo3.pdf"));
        QVERIFY(t3.contains("Relação das contas a receber/recebidas com vencimento em 04/05/2026 a 14/05/2026"));
        QVERIFY(t3.contains("NF9") && t3.contains("NF0") && !t3.contains("NF1"));
        QCOMPARE(totais(t3).value(0), QString("9,00 40,00"));
    }

    // The spreadsheet carries the zeroed open value of settled entries as a number.
    void planilha()
    {
        auto f = abre<TFormT06_ARECEB_Period>();
        const QString x = pasta.filePath("periodo.xlsx");
        // Sends the export to x. It is reset to nullopt straight after the click, so no later
        // export reuses the path.
        TModeloRelatorio::setArquivoExcelAutomatico(x);
        clica(f->BotaoExcel);
        TModeloRelatorio::setArquivoExcelAutomatico(std::nullopt);
        QCOMPARE(Mensagens::ultima(), QString("Arquivo gerado com sucesso."));
        const QJsonArray linhas = leXlsx(x)["rows"].toArray();
        // NF2 gives two rows (its settled part and its open remainder), so four entries make four
        // data rows.
        QCOMPARE(linhas.size(), 5); // header + four entries
        const QJsonArray cab = linhas[0].toArray();
        // Columns are found by their header captions, so column order does not matter. A value of
        // -1 left after the loop means a caption is missing.
        int cValor = -1, cRec = -1, cDoc = -1;
        for (int i = 0; i < cab.size(); ++i) {
            const QString n = cab[i].toObject()["v"].toString();
            if (n == "A Receber") cValor = i;
            if (n == "Recebido") cRec = i;
            if (n == "Documento") cDoc = i;
        }
        QVERIFY(cValor >= 0 && cRec >= 0 && cDoc >= 0);
        // A multimap, because NF2 occurs twice.
        QMultiMap<QString, QPair<double, double>> porDoc;
        for (int i = 1; i < linhas.size(); ++i) {
            const QJsonArray l = linhas[i].toArray();
            // "A Receber" must be a number ("t" is "n") in every row, including settled rows where
            // its value is 0.
            QCOMPARE(l[cValor].toObject()["t"].toString(), QString("n"));
            porDoc.insert(l[cDoc].toObject()["v"].toString(),
                               {l[cValor].toObject()["v"].toDouble(), l[cRec].toObject()["v"].toDouble()});
        }
        QCOMPARE(porDoc.value("NF0"), (QPair<double, double>(0, 40)));
        QCOMPARE(porDoc.values("NF2").size(), 2);
        // contains() checks both NF2 rows without relying on their order.
        QVERIFY(porDoc.values("NF2").contains(QPair<double, double>(0, 30)));
        QVERIFY(porDoc.values("NF2").contains(QPair<double, double>(20, 0)));
    }

    // Grouped reports: the group's caption (and the column titles under it where the report
    // says so), the order inside a group, subtotals, an all-settled report's zero total.
    void grupos()
    {
        // By document, then due date.
        auto d = abre<TFormT06_ARECEB_Docume>();
        // Due date, with the period stretched to D+30. NF0, NF1, NF2 and NF9 all fall in it, so
        // there are four document groups. The totals are 9 + 100 + 20 = 129,00 open and 70,00
        // received.
        d->botoesData->button(1)->setChecked(true);
        d->frData2->setDate(D.addDays(30));
        const QString arq = pdf(d.get(), "documento.pdf");
        const QString t = textoPdf(arq);
        QVERIFY2(t.contains("Relação das contas a receber/recebidas por documento com vencimento em"), qPrintable(t));
        // The text extraction may split the caption across whitespace, and simplified() covers
        // that case.
        QVERIFY(t.contains("Documento: NF0") || t.simplified().contains("Documento: NF0"));
        auto w = palavrasPdf(arq);
        // The groups follow document order: NF0, NF1, NF2, NF9.
        QVERIFY(palavraPdf(w, "NF0").y < palavraPdf(w, "NF1").y);
        QVERIFY(palavraPdf(w, "NF1").y < palavraPdf(w, "NF2").y);
        QVERIFY(palavraPdf(w, "NF2").y < palavraPdf(w, "NF9").y);
        QCOMPARE(totais(t, "Subtotal").size(), 4);
        QCOMPARE(totais(t), QStringList({"129,00 70,00"}));
        // A document filter typed in lower case finds the upper-case documents.
        d->frDocumento->setText("nf2");
        const QString t2 = textoPdf(pdf(d.get(), "documento2.pdf"));
        QCOMPARE(totais(t2), QStringList({"20,00 30,00"}));

        // By client over all branches, with the column titles under each client's caption.
        auto c = abre<TFormT06_ARECEB_Client>();
        // All branches are included, so GAMA is added and the open total becomes 127,00.
        c->CheckAcumulado->setChecked(true);
        const QString arqc = pdf(c.get(), "cliente.pdf");
        const QString tc = textoPdf(arqc);
        QVERIFY(tc.contains("Filial/Empresa: Todas") && tc.contains("GAMA SA"));
        QCOMPARE(totais(tc), QStringList({"127,00 70,00"}));
        w = palavrasPdf(arqc);
        QList<double> titulos, clientes;
        for (const PalavraPdf& p : w) {
            if (p.texto == "Emis/Venc.") titulos << p.y;
            if (p.texto == "Cliente:") clientes << p.y;
        }
        // Three client captions (ALFA, BETA, GAMA), each with its own column-title line. Pairing
        // by index relies on the words coming in page order, and each title must sit below its
        // caption by less than 8 units.
        QCOMPARE(clientes.size(), 3);
        QCOMPARE(titulos.size(), 3);
        for (int i = 0; i < 3; ++i)
            QVERIFY(titulos[i] > clientes[i] && titulos[i] - clientes[i] < 8);
        // A client whose entries in the period are all settled... BETA has a remainder; so filter
        // by cost centre, where ADMINISTRACAO's only entry of BETA is settled.
        auto cc = abre<TFormT06_ARECEB_CCusto>();
        // BETA under ADMINISTRACAO has only NF0, which is fully settled, so the open total prints
        // as 0,00 against 40,00 received.
        cc->FrameParceiro->combo()->setKeyValue(beta);
        cc->Frame_LookupCCusto->frLookupCCusto->setKeyValue(adm);
        const QString tcc = textoPdf(pdf(cc.get(), "ccusto.pdf"));
        QVERIFY2(tcc.contains("Centro de Custo:"), qPrintable(tcc));
        QCOMPARE(totais(tcc), QStringList({"0,00 40,00"}));

        // Payables by chart account.
        auto pc = abre<TFormT07_APAGAR_PConta>();
        const QString tp = textoPdf(pdf(pc.get(), "pconta.pdf"));
        QVERIFY2(tp.contains("Plano de Contas:") && tp.contains("ALUGUEL"), qPrintable(tp));
        QVERIFY(tp.simplified().contains(
            QString("Vencimento Fornecedor / Histórico Valor a Pagar Valor Pago").simplified()));
        // Thousands are grouped with a dot in print.
        QCOMPARE(totais(tp), QStringList({"1.234,56 80,00"}));
        QVERIFY(tp.contains("ALUGUEL MAIO"));
    }

    // The report menu enables and opens the ten reports.
    void menu()
    {
        TMenuRelatorios1 m;
        m.show();
        // Buttons are looked up by object name. A missing button gives null and fails with the
        // name as the message.
        for (const char* b : {"SpeedButton51", "SpeedButton52", "SpeedButton53", "SpeedButton54", "SpeedButton55",
                              "SpeedButton61", "SpeedButton62", "SpeedButton63", "SpeedButton64", "SpeedButton65"}) {
            auto* botao = m.findChild<QPushButton*>(b);
            QVERIFY2(botao && botao->isEnabled(), b);
        }
        QString aberto;
        // The handler records the title of the dialog that opens and closes it.
        quandoAbrir("FormT07_APAGAR_CCusto", [&](QDialog* d) {
            aberto = d->windowTitle();
            d->close();
        });
        // SpeedButton64 opens the payables-by-cost-centre report, identified by its title.
        clica(m.findChild<QPushButton*>("SpeedButton64"));
        QCOMPARE(aberto, QString("Relação das Contas a Pagar/Pagas por Centro de Custo"));
    }
};

// QTEST_MAIN runs initTestCase once, then each private slot in declaration order with init before
// each one.
QTEST_MAIN(TstAmbas)
#include "tst_reports_ambas.moc"
