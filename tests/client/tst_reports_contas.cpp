// The receivable and payable lists against a real server: the body each form sends, the checks
// before the query, the printed rows, memo lines, subtotals and totals in the PDF, and the
// spreadsheet read back.
#include "finance_ajuda.h"

#include "registers/Frame.LookupBancos.h"
#include "registers/Frame.LookupFilial.h"
#include "registers/Frame.LookupGrupos.h"
#include "registers/Frame.LookupPlaCon.h"
#include "reports/FormMenu.Relatorios1.h"
#include "reports/Relacao.Contas.h"
#include "support/LeituraSaidas.h"
#include "widgets/DBControls.h"
#include "widgets/DBLookupCombo.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPushButton>
#include <QTemporaryDir>

using namespace orv;
using namespace orv::teste;
using FT = FieldType;

namespace {

// Base date for all entries and periods. abreRelacao sets the period from D to D+10, 02/03/2026 to
// 12/03/2026. Every due and settlement date is an offset from D, so the expected dates, orders and
// totals follow from those offsets.
const QDate D(2026, 3, 2);

// Creates a list form of type F with no parent, shows it and waits until it is exposed, then hands
// ownership to the caller through the unique_ptr. The period is set only after show(), because
// showing fills in the form's own default period (see periodosPadrao), which would otherwise
// replace D..D+10. If the window is not exposed, only a warning is logged and the test goes on.
template <class F> std::unique_ptr<F> abreRelacao()
{
    auto* f = new F(nullptr);
    // Fixes the report's dataImpressao to one moment, so it is the same on every run.
    f->ppReport1.dataImpressao = QDateTime(QDate(2026, 12, 13), QTime(10, 0));
    f->show();
    if (!QTest::qWaitForWindowExposed(f)) qWarning("janela do relatório não exposta");
    f->frData1->setDate(D);
    f->frData2->setDate(D.addDays(10));
    return std::unique_ptr<F>(f);
}

// Parses a body built by corpo() so single keys can be compared without depending on key order or
// spacing. On a parse error the text is logged and the failed document's object comes back empty,
// in which every key reads as undefined.
QJsonObject json(const QString& corpo)
{
    QJsonParseError e;
    const QJsonDocument d = QJsonDocument::fromJson(corpo.toUtf8(), &e);
    if (e.error != QJsonParseError::NoError) qWarning("corpo inválido: %s", qPrintable(corpo));
    return d.object();
}

} // namespace

// Runs against SessaoTeste's live server. initTestCase writes branches, clients, a supplier,
// accounts, a cost centre, a bank and entries once. The slots then drive the list forms over that
// shared data in declaration order. excluidas adds and deletes its own entries after the earlier
// lists have been checked.
class TstContas : public QObject
{
    Q_OBJECT
    SessaoTeste sessao;
    // Holds the PDFs and the spreadsheet. It is removed at the end unless ORVALIS_GUARDA_SAIDAS is
    // set.
    QTemporaryDir pasta;
    // Number the server gives the second branch. It must exceed 1 so it differs from branch 1, the
    // branch the forms open on.
    int filial2 = 0;
    // Keys returned by the server in initTestCase. Zero means not written yet, and initTestCase
    // checks that each is positive before any entry uses them.
    qint64 alfa = 0, beta = 0, gama = 0, fornecedor = 0, grupo = 0, vendas = 0, aluguel = 0, adm = 0,
           banco = 0;

    // Writes one entry and returns its key; callers treat a positive value as written. Flag 6
    // writes a receivable with the T06_ prefix and a client; any other flag writes a payable with
    // T07_ and a supplier. NumTitulo 0 asks for a new record. One instalment is what later prints
    // as 001/001. Emission is always D-5 (25/02/2026), no bank is set, the document is cut at 10
    // characters and each observation at 60.
    qint64 entrada(int flag, qint64 parceiro, int filial, const QDate& venc, const char* valor,
                   const char* doc, const QString& obs1, const QString& obs2, qint64 cc, qint64 plano)
    {
        const QString p = flag == 6 ? "T06_" : "T07_";
        return GravaLinha(flag, {{p + "NumTitulo", FT::Integer, 0},
                                 {p + "NumFilial", FT::Integer, filial},
                                 {p + (flag == 6 ? "NumCliente" : "NumFornec"), FT::Integer, parceiro},
                                 {p + "NumPlano", FT::Integer, plano},
                                 {p + "NumCC", FT::Integer, cc},
                                 {p + "NumBanco", FT::Integer, 0},
                                 {p + "Emissao", FT::Date, D.addDays(-5)},
                                 {p + "Vencimento", FT::Date, venc},
                                 {p + "Documento", FT::String, doc, 10},
                                 {p + "Valor", FT::Money, QVariant::fromValue(Reais(valor))},
                                 {p + "Obs1", FT::String, obs1, 60},
                                 {p + "Obs2", FT::String, obs2, 60},
                                 {"qParcelas", FT::Integer, 1},
                                 {"qPeriodic", FT::Integer, 1}});
    }
    // Settles entry n, version 0, on the given date for the given amount, through the bank from
    // initTestCase. Flag 6 fills Recebido, any other flag Pago. Success means the write returned
    // the same key n.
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
    // Writes the form's PDF into the temporary folder and returns its path, or an empty string
    // when GravaPdf fails. The old file is removed first, so a failed write cannot leave an
    // earlier PDF of the same name to be read.
    QString pdf(TModeloRelatorio* f, const QString& nome)
    {
        const QString arq = pasta.filePath(nome);
        QFile::remove(arq);
        if (!f->GravaPdf(arq)) return {};
        return arq;
    }

private slots:
    // Builds all data shared by the slots. QVERIFY returns early on the first failure, so later
    // slots then run against partial data.
    void initTestCase()
    {
        QVERIFY2(sessao.inicia(), qPrintable(sessao.erro));
        pasta.setAutoRemove(qEnvironmentVariableIsEmpty("ORVALIS_GUARDA_SAIDAS"));
        // When outputs are kept, the folder path is logged so the files can be found.
        if (!pasta.autoRemove()) qInfo("saídas em %s", qPrintable(pasta.path()));
        filial2 = sessao.servidor.adicionaFilial(QStringLiteral("FILIAL DOIS"));
        QVERIFY(filial2 > 1);
        auto cliente = [](const char* nome, int filial) {
            return GravaLinha(4, {{"T04_NumCliente", FT::Integer, 0},
                                  {"T04_Cliente", FT::String, nome},
                                  {"T04_NumFilial", FT::Integer, filial}});
        };
        alfa = cliente("ALFA COMERCIO", 1);
        beta = cliente("BETA LTDA", 1);
        // GAMA belongs to the second branch, so it drops out of every branch-1 list and shows only
        // with all branches.
        gama = cliente("GAMA SA", filial2);
        fornecedor = GravaLinha(5, {{"T05_NumFornec", FT::Integer, 0},
                                    {"T05_Fornecedor", FT::String, "FORNECEDOR UM"},
                                    {"T05_NumFilial", FT::Integer, 0}});
        grupo = GravaLinha(8, {{"T08_NumGrupo", FT::Integer, 0}, {"T08_Grupo", FT::String, "OPERACIONAL"}});
        // Both accounts belong to the OPERACIONAL group. That is why aReceber finds the group name
        // once per branch-1 receivable row.
        auto plano = [&](const char* nome, int tipo) {
            return GravaLinha(9, {{"T09_NumPlano", FT::Integer, 0},
                                  {"T09_Plano", FT::String, nome},
                                  {"T09_Tipo", FT::Integer, tipo},
                                  {"T09_NumFilial", FT::Integer, 0},
                                  {"T09_NumGrupo", FT::Integer, grupo}});
        };
        vendas = plano("VENDAS", 1);
        aluguel = plano("ALUGUEL", 0);
        adm = GravaLinha(11, {{"T11_NumCC", FT::Integer, 0},
                              {"T11_CentroCusto", FT::String, "ADMINISTRACAO"},
                              {"T11_NumFilial", FT::Integer, 0}});
        banco = GravaLinha(10, {{"T10_NumBanco", FT::Integer, 0},
                                {"T10_Banco", FT::String, "BANCO UM"},
                                {"T10_NumFilial", FT::Integer, 1}});
        QVERIFY(alfa > 0 && beta > 0 && gama > 0 && fornecedor > 0 && vendas > 0 && aluguel > 0 && adm > 0 &&
                banco > 0);

        // Open on branch 1: two due on D+1 (one with a blank second observation), one on D+3; one
        // on branch 2.
        QVERIFY(entrada(6, beta, 1, D.addDays(1), "50.25", "NF2", "SEGUNDA OBS", "", adm, vendas) > 0);
        // NF1 and NF2 share the due date D+1, and BETA's is written first. ALFA printing above
        // BETA therefore comes from ordering by name, not by insertion. NF1's second observation
        // is three spaces and must print no line, just like NF2's empty one. Open on branch 1:
        // 100.00 + 50.25 + 10.10 = 160.35.
        QVERIFY(entrada(6, alfa, 1, D.addDays(1), "100.00", "NF1", "PRIMEIRA OBS", "   ", adm, vendas) > 0);
        QVERIFY(entrada(6, alfa, 1, D.addDays(3), "10.10", "NF3", "HISTORICO", "", adm, vendas) > 0);
        // NF4 on filial2 adds 7.00 only to the all-branches total: 167.35.
        QVERIFY(entrada(6, gama, filial2, D.addDays(2), "7.00", "NF4", "HISTORICO", "", adm, vendas) > 0);
        // Settled: due D+2 settled D+4, due D+1 settled D+6.
        const qint64 s1 = entrada(6, beta, 1, D.addDays(2), "30.00", "R1", "HISTORICO", "", adm, vendas);
        // R2 is due before R1 (D+1 against D+2) but settled after it (D+6 against D+4). This makes
        // the received list's order flip between the settlement and due-date filters. Received
        // total: 30.00 + 20.00 = 50.00.
        const qint64 s2 = entrada(6, alfa, 1, D.addDays(1), "20.00", "R2", "HISTORICO", "", adm, vendas);
        QVERIFY(quita(6, s1, D.addDays(4), "30.00"));
        QVERIFY(quita(6, s2, D.addDays(6), "20.00"));
        // Payables.
        QVERIFY(entrada(7, fornecedor, 1, D.addDays(2), "1234.56", "P1", "ALUGUEL MARCO", "", adm, aluguel) >
                0);
        // P2 is paid on D+3, 05/03/2026, the date the spreadsheet check expects. P1 stays open and
        // is the only row of the open payable list.
        const qint64 p2 =
            entrada(7, fornecedor, 1, D.addDays(1), "80.00", "P2", "HISTORICO", "", adm, aluguel);
        QVERIFY(quita(7, p2, D.addDays(3), "80.00"));

        // Forms open on branch 1. The wait covers the seven lookup tables, so forms opened later
        // can resolve the keys written above to names.
        DM->vNumFilial = 1;
        DM->CarregaTabelas();
        DM->AguardaTabelas({DM->MemFilial_Look, DM->MemCliente_Look, DM->MemFornec_Look, DM->MemGrupo_Look,
                            DM->MemPlano_Look, DM->MemBanco_Look, DM->MemCCusto_Look});
    }
    // Clears the collected messages, so each test and each data row reads only its own.
    void init() { Mensagens::limpa(); }

    // The body: keys of each list in order, FILTRO by the radio, a group wins over an account,
    // all branches send an empty FILIAL, a cleared lookup sends an empty key.
    void corpos()
    {
        auto a = abreRelacao<TFormT06_ARECEB_Relat1>();
        QCOMPARE(a->windowTitle(), QString("Relação das Contas a Receber"));
        // Defaults of the open receivables form: branch 1, CheckBox2 on, CheckBox1 and all
        // branches off, due date chosen.
        QCOMPARE(a->Frame_LookupFilial->frLookupFilial->keyValue(), 1);
        QVERIFY(a->CheckBox2->isChecked() && !a->CheckBox1->isChecked() && !a->CheckAcumulado->isChecked());
        QCOMPARE(a->botoesData->checkedButton()->text(), QString("Vencimento"));
        // Compared as an exact string, so key order and spacing matter. Dates go as dd/MM/yyyy and
        // unset lookups as empty strings.
        QCOMPARE(a->corpo(),
                 QString("{\"FILIAL\":\"1\", \"DATA1\":\"02/03/2026\", \"DATA2\":\"12/03/2026\", "
                         "\"FILTRO\":\"VENCIMENTO\", \"CLIENTE\":\"\", \"GRUPO\":\"\", \"PLANO\":\"\", "
                         "\"CCUSTO\":\"\"}"));
        // Button 0 is the emission date. With all branches on, FILIAL is still sent but empty.
        a->botoesData->button(0)->setChecked(true);
        a->CheckAcumulado->setChecked(true);
        a->Frame_LookupPlaCon->frLookupPlano->setKeyValue(vendas);
        QJsonObject o = json(a->corpo());
        QCOMPARE(o["FILTRO"].toString(), QString("EMISSAO"));
        QCOMPARE(o["FILIAL"].toString(), QString(""));
        QCOMPARE(o["PLANO"].toString(), QString::number(vendas));
        // Both set (not through the screen): only the group travels.
        a->Frame_LookupGrupos->frLookupGrupo->setKeyValue(grupo);
        // The account key is still set in its lookup, yet the body sends PLANO empty.
        o = json(a->corpo());
        QCOMPARE(o["GRUPO"].toString(), QString::number(grupo));
        QCOMPARE(o["PLANO"].toString(), QString(""));
        // On screen, leaving the account clears the group and the other way round.
        sai(a->Frame_LookupPlaCon->frLookupPlano, a->BotaoVisualiza);
        QCOMPARE(a->Frame_LookupGrupos->frLookupGrupo->keyValue(), -1);
        a->Frame_LookupGrupos->frLookupGrupo->setKeyValue(grupo);
        sai(a->Frame_LookupGrupos->frLookupGrupo, a->BotaoVisualiza);
        QCOMPARE(a->Frame_LookupPlaCon->frLookupPlano->keyValue(), -1);

        // Open payables against paid ones: the paid form defaults to the settlement date.
        auto p = abreRelacao<TFormT07_PAGAS1_Relat1>();
        QCOMPARE(p->botoesData->checkedButton()->text(), QString("Quitação"));
        QCOMPARE(p->frData1->date(), D); // set by the helper; the default is checked below
        p->Frame_LookupBancos->frLookupBanco->setKeyValue(banco);
        // The paid form sends FILTRO as a digit, "2" with Quitação chosen. It names the partner
        // FORNEC and adds BANCO, with the bank key, after CCUSTO.
        QCOMPARE(p->corpo(), QString("{\"FILIAL\":\"1\", \"DATA1\":\"02/03/2026\", \"DATA2\":\"12/03/2026\", "
                                     "\"FILTRO\":\"2\", \"FORNEC\":\"\", \"GRUPO\":\"\", \"PLANO\":\"\", "
                                     "\"CCUSTO\":\"\", \"BANCO\":\"%1\"}")
                                 .arg(banco));
    }

    // Default periods of the lists.
    void periodosPadrao()
    {
        // These forms are built without abreRelacao, so they keep the period they set when shown.
        // Received runs from 90 days back to 30 ahead; paid runs from 30 days back to today.
        const QDate hoje = QDate::currentDate();
        TFormT06_RECEBI_Relat1 r;
        r.show();
        QVERIFY(QTest::qWaitForWindowExposed(&r));
        QCOMPARE(r.frData1->date(), hoje.addDays(-90));
        QCOMPARE(r.frData2->date(), hoje.addDays(30));
        TFormT07_PAGAS1_Relat1 p;
        p.show();
        QVERIFY(QTest::qWaitForWindowExposed(&p));
        QCOMPARE(p.frData1->date(), hoje.addDays(-30));
        QCOMPARE(p.frData2->date(), hoje);
    }

    // Refusals before and after the query, with their texts and the focus on the preview button.
    void recusas_data()
    {
        // caso picks the input to break; mensagem is the text expected among the messages shown.
        QTest::addColumn<int>("caso");
        QTest::addColumn<QString>("mensagem");
        QTest::newRow("sem filial") << 0 << "É necessário informar o nome da filial desejada.";
        QTest::newRow("período invertido") << 1 << "A data final tem que ser igual ou posterior à inicial.";
        QTest::newRow("mais de um ano nas recebidas")
            << 2 << "O intervalo entre as datas não pode ser superior a 1 ano.";
        QTest::newRow("nada no filtro") << 3 << "Não existem registros que satisfaçam ao filtro informado.";
        // The screen checks let an empty start date through. The server's refusal comes back as
        // this message.
        QTest::newRow("recusa do servidor") << 4 << "É necessário informar o período desejado.";
    }
    void recusas()
    {
        QFETCH(int, caso);
        QFETCH(QString, mensagem);
        // Turns on the one-year limit that case 2 exceeds with 400 days.
        DM->vLimite1ano = true;
        auto f = abreRelacao<TFormT06_RECEBI_Relat1>();
        if (caso == 0) f->Frame_LookupFilial->frLookupFilial->setKeyValue(-1);
        if (caso == 1) f->frData2->setDate(D.addDays(-1));
        if (caso == 2) f->frData2->setDate(D.addDays(400));
        // D+100..D+110 lies after every date written in initTestCase, so the query returns no row.
        if (caso == 3) f->frData1->setDate(D.addDays(100)), f->frData2->setDate(D.addDays(110));
        if (caso == 4) f->frData1->setDate(QDate());
        clica(f->BotaoVisualiza);
        // The messages are joined, so the text is found whichever one came first. The whole list
        // is printed on failure.
        QVERIFY2(Mensagens::textos().join(" | ").contains(mensagem),
                 qPrintable(Mensagens::textos().join(" | ")));
        QVERIFY(f->visualizacao() == nullptr);
        // Focus returns to the preview button for a missing branch, an empty result and a server
        // refusal. The date cases are not checked for focus.
        if (caso == 0 || caso >= 3) QCOMPARE(QApplication::focusWidget(), f->BotaoVisualiza);
        if (caso == 2) {
            // The open list accepts any length.
            auto a = abreRelacao<TFormT06_ARECEB_Relat1>();
            a->frData2->setDate(D.addDays(400));
            Mensagens::limpa();
            QVERIFY(a->Validacao());
        }
        if (caso == 0) {
            // All branches need no branch.
            Mensagens::limpa();
            // With all branches on, the cleared branch no longer blocks validation.
            f->CheckAcumulado->setChecked(true);
            QVERIFY(f->Validacao());
        }
    }

    // The open list by due date: rows ordered by date then name, subtotals per date when asked,
    // the total; the memo keeps an empty line for a missing cost centre; observations optional.
    void aReceber()
    {
        auto f = abreRelacao<TFormT06_ARECEB_Relat1>();
        // CheckBox1 is on here and CheckBox2 by default, so this first PDF has both subtotals and
        // observations.
        f->CheckBox1->setChecked(true);
        const QString arq = pdf(f.get(), "areceber.pdf");
        QVERIFY(!arq.isEmpty());
        const QString texto = textoPdf(arq);
        QVERIFY2(texto.contains("Relação das contas a receber com vencimento em 02/03/2026 a 12/03/2026"),
                 qPrintable(texto));
        QVERIFY(texto.contains("Filial/Empresa: "));
        QVERIFY(texto.simplified().contains(
            QString(
                "Vencimento Emissão/Doc  Nome do Cliente/Histórico/C.Custo/Plano de Contas          Valor")
                .simplified()));
        // GAMA is on filial2 and R1 is settled, so neither belongs to branch 1's open list.
        QVERIFY(!texto.contains("GAMA SA")); // other branch
        QVERIFY(!texto.contains("R1"));      // settled
        // Subtotals by due date, with comma decimals: D+1 is NF1 100,00 + NF2 50,25 = 150,25; D+3
        // is NF3 10,10. The total adds both: 160,35.
        const auto subtotais = QRegularExpression("Subtotal\\s+(\\S+)").globalMatch(texto);
        QStringList vistos;
        for (auto it = subtotais; it.hasNext();)
            vistos << it.next().captured(1);
        QCOMPARE(vistos, QStringList({"150,25", "10,10"}));
        QVERIFY(QRegularExpression("Total\\s+160,35").match(texto).hasMatch());
        QVERIFY(texto.contains("PRIMEIRA OBS") && texto.contains("SEGUNDA OBS"));

        const auto w = palavrasPdf(arq);
        const PalavraPdf alfaNome = palavraPdf(w, "ALFA");
        const PalavraPdf betaNome = palavraPdf(w, "BETA");
        QVERIFY(alfaNome.y < betaNome.y); // same date, by name
        // Positions are offsets from x 12, where excluidas finds the first column. The name starts
        // at +51, the document at +23.8, and the value is right-aligned to +186, each within 0.5.
        // The value shares the name's line within 0.3.
        QVERIFY2(std::abs(alfaNome.x - (12 + 51)) < 0.5, qPrintable(QString::number(alfaNome.x)));
        const PalavraPdf valor = palavraPdf(w, "100,00");
        QVERIFY2(std::abs(valor.x2 - (12 + 186)) < 0.5, qPrintable(QString::number(valor.x2)));
        QVERIFY(std::abs(valor.y - alfaNome.y) < 0.3);
        const PalavraPdf doc = palavraPdf(w, "NF1");
        QVERIFY2(std::abs(doc.x - (12 + 23.8)) < 0.5, qPrintable(QString::number(doc.x)));
        // Issue date, document and instalment on three lines, however long the memo beside them.
        const PalavraPdf parcela = palavraPdf(w, "001/001");
        // Issue date, document and instalment stack in the first columns. The instalment, 001/001
        // from the single instalment, sits 8.4 below the name.
        QVERIFY2(std::abs(parcela.y - alfaNome.y - 8.4) < 0.3,
                 qPrintable(QString::number(parcela.y - alfaNome.y)));

        // One observation line each (the blank second one prints none), so the group names stand
        // at the same distance under the names; without observations they move one line up.
        auto distancias = [](const QString& arquivo) {
            const auto w = palavrasPdf(arquivo);
            QList<double> grupos;
            for (const PalavraPdf& p : w)
                if (p.texto == "OPERACIONAL") grupos << p.y;
            if (grupos.size() != 3) return std::pair<double, double>{-1, -2};
            return std::pair<double, double>{grupos[0] - palavraPdf(w, "ALFA").y,
                                             grupos[1] - palavraPdf(w, "BETA").y};
        };
        const auto [dAlfa, dBeta] = distancias(arq);
        QVERIFY2(std::abs(dAlfa - dBeta) < 0.2, qPrintable(QString("%1 %2").arg(dAlfa).arg(dBeta)));
        // With both boxes off there are no observations and no subtotals. The cost centre and
        // account still print and the total stays 160,35.
        f->CheckBox2->setChecked(false);
        f->CheckBox1->setChecked(false);
        const QString arq2 = pdf(f.get(), "areceber2.pdf");
        const QString t2 = textoPdf(arq2);
        QVERIFY(!t2.contains("PRIMEIRA OBS") && !t2.contains("SEGUNDA OBS"));
        QVERIFY(t2.contains("ADMINISTRACAO") && t2.contains("VENDAS"));
        QVERIFY(!t2.contains("Subtotal"));
        QVERIFY(QRegularExpression("Total\\s+160,35").match(t2).hasMatch());
        const auto [dAlfa2, dBeta2] = distancias(arq2);
        // Without the observation line, each group name rises by one line: a drop between 3 and
        // 4.5 for both clients alike.
        QVERIFY2(std::abs(dAlfa2 - dBeta2) < 0.2 && dAlfa - dAlfa2 > 3 && dAlfa - dAlfa2 < 4.5,
                 qPrintable(QString("%1 %2").arg(dAlfa2).arg(dAlfa)));

        // A chosen client reaches the server under its key.
        f->FrameParceiro->combo()->setKeyValue(beta);
        const QString t4 = textoPdf(pdf(f.get(), "areceber4.pdf"));
        QVERIFY2(t4.contains("BETA LTDA") && !t4.contains("ALFA COMERCIO"), qPrintable(t4));
        QVERIFY(QRegularExpression("Total\\s+50,25").match(t4).hasMatch());
        f->FrameParceiro->combo()->setKeyValue(-1);

        // All branches.
        f->CheckAcumulado->setChecked(true);
        const QString t3 = textoPdf(pdf(f.get(), "areceber3.pdf"));
        QVERIFY(t3.contains("Filial/Empresa: Todas"));
        QVERIFY(t3.contains("GAMA SA"));
        QVERIFY(QRegularExpression("Total\\s+167,35").match(t3).hasMatch());
    }

    // The received list: by settlement date (first column bold settlement date over the due
    // date, bank line in the memo) and by due date, which changes the order.
    void recebidas()
    {
        auto f = abreRelacao<TFormT06_RECEBI_Relat1>();
        // Id 2 is the settlement date, the received list's default.
        QCOMPARE(f->botoesData->checkedId(), 2);
        f->CheckBox1->setChecked(true);
        const QString arq = pdf(f.get(), "recebidas.pdf");
        const QString texto = textoPdf(arq);
        QVERIFY2(texto.contains("Relação das contas recebidas com quitação em 02/03/2026 a 12/03/2026"),
                 qPrintable(texto));
        QVERIFY(texto.simplified().contains(
            QString(
                "Quit./Venc Emissão/Doc  Nome do Cliente/Histórico/C.Custo/Plano de Contas   Valor Receb.")
                .simplified()));
        // The bank written by quita prints in the memo. NF1 is still open, so it is absent. The
        // total is R1 30,00 + R2 20,00.
        QVERIFY(texto.contains("BANCO UM"));
        QVERIFY(!texto.contains("NF1"));
        QVERIFY(QRegularExpression("Total\\s+50,00").match(texto).hasMatch());
        auto w = palavrasPdf(arq);
        // By settlement, R1 (06/03) comes above R2 (08/03).
        QVERIFY(palavraPdf(w, "R1").y < palavraPdf(w, "R2").y);
        // Only R1 has these dates: 06/03/2026 is its settlement and 04/03/2026 its due date.
        QVERIFY(palavraPdf(w, "06/03/2026").y < palavraPdf(w, "04/03/2026").y); // settlement over due date

        // Button 1 filters by due date. R2, due 03/03, now prints above R1, due 04/03.
        f->botoesData->button(1)->setChecked(true);
        const QString arq2 = pdf(f.get(), "recebidas2.pdf");
        QVERIFY(textoPdf(arq2).contains(
            "Relação das contas recebidas com vencimento em 02/03/2026 a 12/03/2026"));
        w = palavrasPdf(arq2);
        QVERIFY(palavraPdf(w, "R2").y < palavraPdf(w, "R1").y);
    }

    // The payable side: open and paid, supplier and expense account; the spreadsheet has numbers
    // and dates as such.
    void pagar()
    {
        auto a = abreRelacao<TFormT07_APAGAR_Relat1>();
        // Only P1 is open, so its amount, printed with a dot for thousands, is also the total.
        const QString t = textoPdf(pdf(a.get(), "apagar.pdf"));
        QVERIFY2(t.contains("Relação das contas a pagar com vencimento em 02/03/2026 a 12/03/2026"),
                 qPrintable(t));
        QVERIFY(t.contains("FORNECEDOR UM") && t.contains("ALUGUEL MARCO") && t.contains("1.234,56"));
        QVERIFY(QRegularExpression("Total\\s+1.234,56").match(t).hasMatch());

        auto p = abreRelacao<TFormT07_PAGAS1_Relat1>();
        const QString tp = textoPdf(pdf(p.get(), "pagas.pdf"));
        QVERIFY2(tp.contains("Relação das contas pagas com quitação em 02/03/2026 a 12/03/2026"),
                 qPrintable(tp));
        QVERIFY(tp.simplified().contains(
            QString("Fornecedor/Banco/Histórico/C.Custo/Plano de Contas    Valor Pago").simplified()));
        // P2, paid on 05/03, is the only payable settled in the period.
        QVERIFY(QRegularExpression("Total\\s+80,00").match(tp).hasMatch());

        const QString x = pasta.filePath("pagas.xlsx");
        // With an automatic path, BotaoExcel writes there. The path is cleared right after so
        // later clicks behave normally.
        TModeloRelatorio::setArquivoExcelAutomatico(x);
        clica(p->BotaoExcel);
        TModeloRelatorio::setArquivoExcelAutomatico(std::nullopt);
        QCOMPARE(Mensagens::ultima(), QString("Arquivo gerado com sucesso."));
        const QJsonArray linhas = leXlsx(x)["rows"].toArray();
        // One header row and one data row for P2.
        QCOMPARE(linhas.size(), 2);
        const QJsonArray cab = linhas[0].toArray();
        int cPago = -1, cQuit = -1;
        // Columns are found by header text, so the checks do not depend on column order.
        for (int i = 0; i < cab.size(); ++i) {
            const QString n = cab[i].toObject()["v"].toString();
            if (n == "Valor Pago") cPago = i;
            if (n == "Quitação") cQuit = i;
        }
        QVERIFY(cPago >= 0 && cQuit >= 0);
        const QJsonArray l = linhas[1].toArray();
        // Cells keep their types: the paid amount is numeric with a money format, and the
        // settlement is a date, 2026-03-05 (D+3), with dd/mm/yyyy.
        QCOMPARE(l[cPago].toObject()["t"].toString(), QString("n"));
        QCOMPARE(l[cPago].toObject()["v"].toDouble(), 80.0);
        QCOMPARE(l[cPago].toObject()["f"].toString(), QString("#,###,##0.00"));
        QCOMPARE(l[cQuit].toObject()["f"].toString(), QString("dd/mm/yyyy"));
        QCOMPARE(l[cQuit].toObject()["t"].toString(), QString("d"));
        QCOMPARE(l[cQuit].toObject()["v"].toString(), QString("2026-03-05 00:00:00"));
    }

    // The deleted lists: settled entries deleted later, first column settlement date (bold),
    // deletion date and the user who deleted; the branch is always required.
    void excluidas()
    {
        // X1 is settled on D+5, 07/03/2026, then deleted through the received-exclusion form name.
        const qint64 r = entrada(6, alfa, 1, D.addDays(1), "15.00", "X1", "EXCLUIDA", "", adm, vendas);
        QVERIFY(quita(6, r, D.addDays(5), "15.00"));
        ExcluiDados(r, 6, QStringLiteral("FormT06_RECEBI_Exclui"), 1);
        const qint64 p =
            entrada(7, fornecedor, 1, D.addDays(1), "9.99", "X2", "PAGA E EXCLUIDA", "", adm, aluguel);
        QVERIFY(quita(7, p, D.addDays(2), "9.99"));
        ExcluiDados(p, 7, QStringLiteral("FormT07_PAGAS1_Exclui"), 1);

        auto f = abreRelacao<TFormT06_EXCLUI_Recebi>();
        // The deleted lists have no date choice, no all-branches box and no option boxes; the
        // pointers are null.
        QVERIFY(!f->RadioGroupData && !f->CheckAcumulado && !f->CheckBox1 && !f->CheckBox2);
        // The body has no FILTRO key, unlike the other lists.
        QCOMPARE(f->corpo(), QString("{\"FILIAL\":\"1\", \"DATA1\":\"02/03/2026\", \"DATA2\":\"12/03/2026\", "
                                     "\"CLIENTE\":\"\", \"GRUPO\":\"\", \"PLANO\":\"\", \"CCUSTO\":\"\"}"));
        const QString arq = pdf(f.get(), "excluidas.pdf");
        const QString t = textoPdf(arq);
        QVERIFY2(t.contains("Relação das contas recebidas e excluídas no período de 02/03/2026 a 12/03/2026"),
                 qPrintable(t));
        QVERIFY(t.simplified().contains(
            QString(
                "Quit./Excl Emissão/Doc  Nome do Cliente/Histórico/C.Custo/Plano de Contas   Valor Receb.")
                .simplified()));
        // R1 is settled but not deleted, so it stays out. Only X1's 15,00 counts.
        QVERIFY(t.contains("EXCLUIDA") && !t.contains("R1"));
        QVERIFY(QRegularExpression("Total\\s+15,00").match(t).hasMatch());
        const auto w = palavrasPdf(arq);
        // 07/03/2026 appears only as X1's settlement. ADMIN is the user who deleted it.
        const PalavraPdf quitacao = palavraPdf(w, "07/03/2026");
        PalavraPdf exclusao; // today, as the print date of the header: the one in the first column
        for (const PalavraPdf& p : w)
            if (p.texto == QDate::currentDate().toString("dd/MM/yyyy") && std::abs(p.x - 12) < 0.5)
                exclusao = p;
        const PalavraPdf usuario = palavraPdf(w, "ADMIN");
        QVERIFY(!quitacao.texto.isEmpty() && !exclusao.texto.isEmpty() && !usuario.texto.isEmpty());
        // The first column stacks settlement, deletion date and user, top to bottom.
        QVERIFY(quitacao.y < exclusao.y && exclusao.y < usuario.y);
        QVERIFY(std::abs(usuario.x - 12) < 0.5);

        // Without a branch it refuses, as there is no all-branches choice.
        f->Frame_LookupFilial->frLookupFilial->setKeyValue(-1);
        clica(f->BotaoVisualiza);
        QCOMPARE(Mensagens::ultima(), QString("É necessário informar o nome da filial desejada."));
        QCOMPARE(QApplication::focusWidget(), f->BotaoVisualiza);

        auto g = abreRelacao<TFormT07_EXCLUI_Pagas1>();
        // The payable side names the partner FORNEC in the body.
        QVERIFY(json(g->corpo()).contains("FORNEC"));
        const QString tp = textoPdf(pdf(g.get(), "excluidas2.pdf"));
        QVERIFY2(tp.contains("Relação das contas pagas e excluídas no período de 02/03/2026 a 12/03/2026"),
                 qPrintable(tp));
        QVERIFY(tp.contains("PAGA E EXCLUIDA") && tp.contains("FORNECEDOR UM"));
        QVERIFY(QRegularExpression("Total\\s+9,99").match(tp).hasMatch());
    }

    // The report menu opens the six lists.
    void menu()
    {
        TMenuRelatorios1 m;
        m.show();
        // All six list buttons must exist and be enabled.
        for (const char* b : {"SpeedButton43", "SpeedButton44", "SpeedButton45", "SpeedButton46",
                              "SpeedButton21", "SpeedButton22"}) {
            auto* botao = m.findChild<QPushButton*>(b);
            QVERIFY2(botao && botao->isEnabled(), b);
        }
        QString aberto;
        // Registers a handler for the dialog named FormT07_EXCLUI_Pagas1. It records the title and
        // closes the dialog.
        quandoAbrir("FormT07_EXCLUI_Pagas1", [&](QDialog* d) {
            aberto = d->windowTitle();
            d->close();
        });
        clica(m.findChild<QPushButton*>("SpeedButton22"));
        QCOMPARE(aberto, QString("Relação das Contas Excluídas - Pagas"));
    }
};

// Builds main around TstContas. The moc include that follows is needed because Q_OBJECT is
// declared in this .cpp.
QTEST_MAIN(TstContas)
#include "tst_reports_contas.moc"
