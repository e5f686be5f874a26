// The bank and cash-flow reports against a real server: the body each sends, the checks and
// their messages, the rows, running balance, subtotals and totals as printed, one spreadsheet read
// back, the menu buttons and the transfer register's print button.
//
// Fixture (branch 1: BANCO UM and CAIXA GERAL; branch 2: BANCO OUTRA), D = 04/05/2026:
//   D-5  received 100,00 into BANCO UM (the balance before the period)
//   D+1  paid 30,00 from BANCO UM;  D+2 received 50,00 into BANCO UM
//   D+4  transfer CAIXA GERAL -> BANCO UM 15,00, cheque 123
//   D+5  transfer CAIXA GERAL -> BANCO OUTRA 25,00 (two observation lines)
//   D+6  transfer BANCO UM -> CAIXA GERAL 7,00, deleted
//   open: receivable 200,00 and payable 80,00 due D+3, receivable 40,00 due D+5
#include "finance_ajuda.h"

#include "finance/T12_TRANSF.Exclui.h"
#include "registers/Frame.LookupBancos.h"
#include "registers/Frame.LookupFilial.h"
#include "reports/FormMenu.Relatorios1.h"
#include "reports/Relacao.Bancos.h"
#include "support/LeituraSaidas.h"
#include "widgets/DBControls.h"
#include "widgets/DBLookupCombo.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QJsonArray>
#include <QPushButton>
#include <QTemporaryDir>

using namespace orv;
using namespace orv::teste;
using FT = FieldType;

namespace {

// Reference day D, 04/05/2026, from which the fixture in the file header counts.
const QDate D(2026, 5, 4);

// Like the receivables helper, but the period is D..D+dias. The end date is set only when the form
// has one: the balances report has a single day and sends only DATA1.
template <class F> std::unique_ptr<F> abre(int dias = 10)
{
    auto* f = new F(nullptr);
    f->ppReport1.dataImpressao = QDateTime(QDate(2026, 12, 13), QTime(10, 0));
    f->show();
    if (!QTest::qWaitForWindowExposed(f)) qWarning("janela do relatório não exposta");
    f->frData1->setDate(D);
    if (f->frData2) f->frData2->setDate(D.addDays(dias));
    return std::unique_ptr<F>(f);
}

// The amounts printed on the text lines that contain 'rotulo', in order.
QStringList valoresNaLinha(const QString& texto, const QString& rotulo)
{
    // For each text line containing rotulo, collects every amount in the printed format (optional
    // minus sign, digits and dots, comma, two decimals) and joins them with spaces. Dates never
    // match, because they lack the comma. For example, "05/05/2026 ALUGUEL MAIO 30,00 70,00" with
    // rotulo "05/05/2026" gives "30,00 70,00". A matching line without amounts still adds an empty
    // string.
    QStringList r;
    static const QRegularExpression numero(QStringLiteral("-?[\\d.]+,\\d\\d"));
    for (const QString& linha : texto.split(u'\n')) {
        if (!linha.contains(rotulo)) continue;
        auto it = numero.globalMatch(linha);
        QStringList n;
        while (it.hasNext())
            n << it.next().captured(0);
        r << n.join(u' ');
    }
    return r;
}

} // namespace

// initTestCase writes the fixture listed in the file header once, and every slot reads it. init
// clears the messages before each slot.
class TstBancos : public QObject
{
    Q_OBJECT
    SessaoTeste sessao;
    QTemporaryDir pasta;
    int filial2 = 0;
    // Keys of the fixture records, filled in initTestCase. entrada reads cliente, fornecedor,
    // plano, despesa and centro, so it can only run after they are set.
    qint64 bancoUm = 0, caixa = 0, bancoOutra = 0, cliente = 0, fornecedor = 0, plano = 0, despesa = 0,
           centro = 0;

    // New entry in branch 1, issued D-10 with no bank. Flag 6 takes the client and VENDAS, and any
    // other flag takes the supplier and ALUGUEL, both under cost centre centro. The returned value
    // is used as the entry's number.
    qint64 entrada(int flag, const QDate& venc, const char* valor, const char* doc, const QString& obs1,
                   const QString& obs2 = {})
    {
        const QString p = flag == 6 ? "T06_" : "T07_";
        return GravaLinha(flag, {{p + "NumTitulo", FT::Integer, 0},
                                 {p + "NumFilial", FT::Integer, 1},
                                 {p + (flag == 6 ? "NumCliente" : "NumFornec"), FT::Integer,
                                  flag == 6 ? cliente : fornecedor},
                                 {p + "NumPlano", FT::Integer, flag == 6 ? plano : despesa},
                                 {p + "NumCC", FT::Integer, centro},
                                 {p + "NumBanco", FT::Integer, 0},
                                 {p + "Emissao", FT::Date, D.addDays(-10)},
                                 {p + "Vencimento", FT::Date, venc},
                                 {p + "Documento", FT::String, doc, 10},
                                 {p + "Valor", FT::Money, QVariant::fromValue(Reais(valor))},
                                 {p + "Obs1", FT::String, obs1, 60},
                                 {p + "Obs2", FT::String, obs2, 60},
                                 {"qParcelas", FT::Integer, 1},
                                 {"qPeriodic", FT::Integer, 1}});
    }
    // Settles entry n into the account conta. These settlements are the movements that the
    // movement, realised-flow and balances reports sum. It succeeds only when the write returns n.
    bool quita(int flag, qint64 n, const QDate& quitacao, const char* valor, qint64 conta)
    {
        const QString p = flag == 6 ? "T06_" : "T07_";
        return GravaLinha(flag, {{p + "NumTitulo", FT::Integer, n},
                                 {p + "Versao", FT::Integer, 0},
                                 {p + "Quitacao", FT::Date, quitacao},
                                 {p + (flag == 6 ? "Recebido" : "Pago"), FT::Money,
                                  QVariant::fromValue(Reais(valor))},
                                 {p + "NumBanco", FT::Integer, conta}}) == n;
    }
    // Records a transfer taking the amount from de (T12_NumBanco_D) into para (T12_NumBanco_C).
    // For that reason CAIXA GERAL's transfers report shows its two transfers as -15,00 and -25,00.
    // Cheque 0 means none.
    qint64 transfere(const QDate& data, qint64 de, qint64 para, const char* valor, int cheque,
                     const char* obs1, const char* obs2 = "")
    {
        return GravaLinha(12, {{"T12_NumTransf", FT::Integer, 0},
                               {"T12_Data", FT::Date, data},
                               {"T12_NumBanco_D", FT::Integer, de},
                               {"T12_NumBanco_C", FT::Integer, para},
                               {"T12_Total", FT::Money, QVariant::fromValue(Reais(valor))},
                               {"T12_Cheque", FT::Integer, cheque},
                               {"T12_Obs1", FT::String, obs1, 60},
                               {"T12_Obs2", FT::String, obs2, 60}});
    }
    // Deletes any earlier file of that name first, so a failed write cannot leave an old PDF
    // behind. Returns an empty string when GravaPdf fails.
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
        filial2 = sessao.servidor.adicionaFilial(QStringLiteral("FILIAL DOIS"));
        auto bancaria = [](const char* nome, int filial) {
            return GravaLinha(10, {{"T10_NumBanco", FT::Integer, 0},
                                   {"T10_Banco", FT::String, nome},
                                   {"T10_NumFilial", FT::Integer, filial}});
        };
        bancoUm = bancaria("BANCO UM", 1);
        caixa = bancaria("CAIXA GERAL", 1);
        // BANCO OUTRA belongs to branch 2. It must stay out of branch 1's account lookup and its
        // balances, and it receives the 25,00 that leaves the branch.
        bancoOutra = bancaria("BANCO OUTRA", filial2);
        cliente = GravaLinha(4, {{"T04_NumCliente", FT::Integer, 0},
                                 {"T04_Cliente", FT::String, "ALFA COMERCIO"},
                                 {"T04_NumFilial", FT::Integer, 1}});
        fornecedor = GravaLinha(5, {{"T05_NumFornec", FT::Integer, 0},
                                    {"T05_Fornecedor", FT::String, "FORNECEDOR UM"},
                                    {"T05_NumFilial", FT::Integer, 0}});
        // grupo is a local that planoDe captures by reference, so it must be written before
        // planoDe is called.
        const qint64 grupo =
            GravaLinha(8, {{"T08_NumGrupo", FT::Integer, 0}, {"T08_Grupo", FT::String, "OPERACIONAL"}});
        centro = GravaLinha(11, {{"T11_NumCC", FT::Integer, 0},
                                 {"T11_CentroCusto", FT::String, "ADMINISTRACAO"},
                                 {"T11_NumFilial", FT::Integer, 0}});
        auto planoDe = [&](const char* nome, int tipo) {
            return GravaLinha(9, {{"T09_NumPlano", FT::Integer, 0},
                                  {"T09_Plano", FT::String, nome},
                                  {"T09_Tipo", FT::Integer, tipo},
                                  {"T09_NumFilial", FT::Integer, 0},
                                  {"T09_NumGrupo", FT::Integer, grupo}});
        };
        plano = planoDe("VENDAS", 1);
        despesa = planoDe("ALUGUEL", 0);
        QVERIFY(filial2 > 1 && bancoUm > 0 && caixa > 0 && bancoOutra > 0 && cliente > 0 && fornecedor > 0 &&
                plano > 0 && despesa > 0 && centro > 0);

        // The only movement before D. It forms the previous balance of 100,00, both for BANCO UM's
        // movement and for branch 1's flows.
        const qint64 antes = entrada(6, D.addDays(-5), "100.00", "R0", "SALDO INICIAL");
        QVERIFY(quita(6, antes, D.addDays(-5), "100.00", bancoUm));
        const qint64 pago = entrada(7, D.addDays(1), "30.00", "P1", "ALUGUEL MAIO");
        QVERIFY(quita(7, pago, D.addDays(1), "30.00", bancoUm));
        // The second history line is expected in the movement report.
        const qint64 recebido = entrada(6, D.addDays(2), "50.00", "R1", "VENDA BALCAO", "SEGUNDO HISTORICO");
        QVERIFY(quita(6, recebido, D.addDays(2), "50.00", bancoUm));
        QVERIFY(transfere(D.addDays(4), caixa, bancoUm, "15.00", 123, "DEPOSITO") > 0);
        QVERIFY(transfere(D.addDays(5), caixa, bancoOutra, "25.00", 0, "PARA FILIAL DOIS", "SEGUNDA LINHA") >
                0);
        // The transfer is written and then deleted. It must appear only in the deleted-transfers
        // listing, dated D+6 (10/05) with 7,00, and never in the other reports.
        const qint64 excluida =
            transfere(D.addDays(6), bancoUm, caixa, "7.00", 77, "ESTORNADA", "POR ENGANO");
        QVERIFY(excluida > 0);
        ExcluiDados(excluida, 12, QStringLiteral("teste"), 0);
        // The open entries feed the cash flow to come: 200,00 and -80,00 due 07/05, and 40,00 due
        // 09/05.
        QVERIFY(entrada(6, D.addDays(3), "200.00", "R2", "A RECEBER") > 0);
        QVERIFY(entrada(7, D.addDays(3), "80.00", "P2", "A PAGAR") > 0);
        QVERIFY(entrada(6, D.addDays(5), "40.00", "R3", "ULTIMA") > 0);

        DM->vNumFilial = 1;
        DM->CarregaTabelas();
        // Only the branch and account lookups are used by these forms, so only those are awaited.
        DM->AguardaTabelas({DM->MemFilial_Look, DM->MemBanco_Look});
    }
    void init() { Mensagens::limpa(); }

    // Filters at start and the body each report sends, to the letter; the all-branches box of the
    // realised flow hides and empties the account.
    void corpos()
    {
        // The default periods depend on the real current day, so the expected bodies are built
        // from it.
        const QDate hoje = QDate::currentDate();
        const QString h = hoje.toString("dd/MM/yyyy");
        auto dias = [&](int n) { return hoje.addDays(n).toString("dd/MM/yyyy"); };
        struct Caso
        {
            std::function<TModeloBancos*()> cria;
            QString caption, corpo;
        };
        // Each case checks a fresh form's title and its exact body. The defaults differ per
        // report: today..today+30 for the flow to come, today-30..today for the realised flow and
        // the transfer relation, today-15..today for the movement and the account transfers,
        // today-180..today for the deleted transfers, and a single day for the balances. Unchecked
        // previous-balance boxes send "False". The deleted-transfers body has no space before
        // BANCO, and the expected string keeps that exactly.
        const QList<Caso> casos = {
            {[] { return new TFormT10_BANCOS_Fluxo1; }, "Fluxo de Caixa - A Realizar",
             QString("{\"FILIAL\":\"1\", \"DATA1\":\"%1\", \"DATA2\":\"%2\", \"SALDO\":\"False\"}")
                 .arg(h, dias(30))},
            {[] { return new TFormT10_BANCOS_Fluxo2; }, "Fluxo de Caixa - Realizado",
             QString("{\"FILIAL\":\"1\", \"DATA1\":\"%1\", \"DATA2\":\"%2\", \"SALDO\":\"False\", "
                     "\"BANCO\":\"\"}")
                 .arg(dias(-30), h)},
            {[] { return new TFormT10_BANCOS_Movime; }, "Movimentação Bancária",
             QString("{\"BANCO\":\"\", \"DATA1\":\"%1\", \"DATA2\":\"%2\", \"SALDO\":\"False\"}")
                 .arg(dias(-15), h)},
            {[] { return new TFormT10_BANCOS_Saldos; }, "Saldo das Contas Bancárias",
             QString("{\"FILIAL\":\"1\", \"DATA1\":\"%1\"}").arg(h)},
            {[] { return new TFormT10_BANCOS_Transf; }, "Transferências Realizadas",
             QString("{\"BANCO\":\"\", \"DATA1\":\"%1\", \"DATA2\":\"%2\"}").arg(dias(-15), h)},
            {[] { return new TFormT12_EXCLUI_Transf; }, "Relação das Transferências Excluídas",
             QString("{\"FILIAL\":\"1\", \"DATA1\":\"%1\", \"DATA2\":\"%2\",\"BANCO\":\"\"}")
                 .arg(dias(-180), h)},
            {[] { return new TFormT12_TRANSF_Relat1; }, "Relação das Transferências",
             QString("{\"BANCO\":\"\", \"DATA1\":\"%1\", \"DATA2\":\"%2\"}").arg(dias(-30), h)},
        };
        for (const Caso& c : casos) {
            std::unique_ptr<TModeloBancos> f(c.cria());
            f->show();
            QVERIFY(QTest::qWaitForWindowExposed(f.get()));
            QCOMPARE(f->windowTitle(), c.caption);
            QCOMPARE(f->corpo(), c.corpo);
        }

        auto f1 = abre<TFormT10_BANCOS_Fluxo1>();
        // Date subtotals start off in the flow to come.
        QVERIFY(!f1->CheckBox2->isChecked());
        QCOMPARE(f1->CheckBox2->text(), QString("Subtotalizar por data de vencimento"));
        // CheckBox1 is the previous-balance box and sends SALDO "True". All branches with no
        // branch chosen sends an empty FILIAL.
        f1->CheckBox1->setChecked(true);
        f1->CheckAcumulado->setChecked(true);
        f1->Frame_LookupFilial->frLookupFilial->setKeyValue(-1);
        QCOMPARE(f1->corpo(), QString("{\"FILIAL\":\"\", \"DATA1\":\"04/05/2026\", \"DATA2\":\"14/05/2026\", "
                                      "\"SALDO\":\"True\"}"));
        QVERIFY(f1->Validacao()); // all branches need no branch

        auto f2 = abre<TFormT10_BANCOS_Fluxo2>();
        // The realised flow starts with date subtotals on.
        QVERIFY(f2->CheckBox2->isChecked());
        // The branch offers its own accounts only.
        QVERIFY(!f2->Frame_LookupBancos->MemBanco->locate("T10_NumBanco", bancoOutra));
        f2->Frame_LookupBancos->frLookupBanco->setKeyValue(bancoUm);
        QCOMPARE(f2->corpo(),
                 QString("{\"FILIAL\":\"1\", \"DATA1\":\"04/05/2026\", \"DATA2\":\"14/05/2026\", "
                         "\"SALDO\":\"False\", \"BANCO\":\"%1\"}")
                     .arg(bancoUm));
        // Checking all branches hides the account box and sends empty FILIAL and BANCO.
        clica(f2->CheckAcumulado);
        QVERIFY(!f2->GroupBoxBanco->isVisible());
        QVERIFY(f2->corpo().startsWith("{\"FILIAL\":\"\","));
        QVERIFY(f2->corpo().endsWith("\"BANCO\":\"\"}"));
        // Unchecking shows the box again, but the account stays cleared at -1.
        clica(f2->CheckAcumulado);
        QVERIFY(f2->GroupBoxBanco->isVisible());
        QCOMPARE(f2->Frame_LookupBancos->frLookupBanco->keyValue(), -1);
        // Another branch: no account chosen, that branch's accounts offered.
        f2->Frame_LookupBancos->frLookupBanco->setKeyValue(bancoUm);
        f2->Frame_LookupFilial->frLookupFilial->setKeyValue(filial2);
        QCOMPARE(f2->Frame_LookupBancos->frLookupBanco->keyValue(), -1);
        QVERIFY(f2->Frame_LookupBancos->MemBanco->locate("T10_NumBanco", bancoOutra));
    }

    // The checks in their order, each message, the focus back on the preview button; the
    // one-year limit on the flows and the movement, none on the transfer listings.
    void validacoes()
    {
        struct Caso
        {
            std::function<TModeloBancos*()> cria;
            std::function<void(TModeloBancos*)> prepara;
            QString mensagem;
        };
        // semFilial clears the branch with key -1. nada leaves the form as opened. contaUm picks
        // BANCO UM. longe moves the period to D+500..D+510, where the fixture has nothing.
        auto semFilial = [](TModeloBancos* f) { f->Frame_LookupFilial->frLookupFilial->setKeyValue(-1); };
        auto nada = [](TModeloBancos*) {};
        auto contaUm = [this](TModeloBancos* f) {
            f->Frame_LookupBancos->frLookupBanco->setKeyValue(bancoUm);
        };
        auto longe = [](TModeloBancos* f) {
            f->frData1->setDate(D.addDays(500));
            f->frData2->setDate(D.addDays(510));
        };
        const QString filial = "É necessário informar o nome da filial desejada.";
        const QString conta = "É necessário informar a conta bancária desejada.";
        const QString registros = "Não existem registros que satisfaçam ao filtro informado.";
        // The cases follow the checks in their order. A missing branch comes first, and a missing
        // account for the two single-account reports. An empty period comes next, and each report
        // has its own wording for it.
        const QList<Caso> casos = {
            {[] { return new TFormT10_BANCOS_Fluxo1; }, semFilial, filial},
            {[] { return new TFormT10_BANCOS_Fluxo2; }, semFilial, filial},
            {[] { return new TFormT10_BANCOS_Saldos; }, semFilial, filial},
            {[] { return new TFormT12_EXCLUI_Transf; }, semFilial, filial},
            {[] { return new TFormT10_BANCOS_Movime; }, nada, conta},
            {[] { return new TFormT10_BANCOS_Transf; }, nada, conta},
            {[] { return new TFormT10_BANCOS_Fluxo1; }, longe, registros},
            {[] { return new TFormT10_BANCOS_Fluxo2; }, longe, registros},
            {[] { return new TFormT12_EXCLUI_Transf; }, longe, registros},
            {[] { return new TFormT10_BANCOS_Movime; },
             [&](TModeloBancos* f) {
                 contaUm(f);
                 longe(f);
             },
             "Não existem lançamentos até esta data."},
            {[] { return new TFormT10_BANCOS_Transf; },
             [&](TModeloBancos* f) {
                 contaUm(f);
                 longe(f);
             },
             "Não existem transferências no período informado."},
            {[] { return new TFormT12_TRANSF_Relat1; }, longe, "Transferências inexistentes."},
        };
        for (const Caso& c : casos) {
            std::unique_ptr<TModeloBancos> f(c.cria());
            f->show();
            QVERIFY(QTest::qWaitForWindowExposed(f.get()));
            // The period is reset to D..D+10 first, so each case differs only by what its prepara
            // changes.
            f->frData1->setDate(D);
            if (f->frData2) f->frData2->setDate(D.addDays(10));
            c.prepara(f.get());
            Mensagens::limpa();
            // Focus is moved away first, so the focus check proves the form put it back on the
            // preview button. visualizacao() being false shows no preview was opened.
            f->BotaoImprime->setFocus();
            clica(f->BotaoVisualiza);
            QCOMPARE(Mensagens::ultima(), c.mensagem);
            QCOMPARE(f->focusWidget(), f->BotaoVisualiza);
            QVERIFY(!f->visualizacao());
        }

        // 370 days: refused by the flows and the movement, accepted by the transfer listings.
        auto m = abre<TFormT10_BANCOS_Movime>(370);
        m->Frame_LookupBancos->frLookupBanco->setKeyValue(bancoUm);
        QVERIFY(!m->Validacao());
        QCOMPARE(Mensagens::ultima(), QString("O intervalo entre as datas não pode ser superior a 1 ano."));
        auto fl = abre<TFormT10_BANCOS_Fluxo1>(370);
        QVERIFY(!fl->Validacao());
        auto t = abre<TFormT12_TRANSF_Relat1>(370);
        QVERIFY(t->Validacao());
        auto e = abre<TFormT12_EXCLUI_Transf>(370);
        QVERIFY(e->Validacao());
        // Inverted period on a transfer listing.
        t->frData2->setDate(D.addDays(-1));
        Mensagens::limpa();
        QVERIFY(!t->Validacao());
        QVERIFY(!Mensagens::ultima().isEmpty());
        // Saldos takes any single day.
        auto s = abre<TFormT10_BANCOS_Saldos>();
        // The balances report accepts any single day, even D+3000.
        s->frData1->setDate(D.addDays(3000));
        QVERIFY(s->Validacao());
    }

    // Movement of BANCO UM: the previous balance first, the running balance after each row, the
    // sums; the memo names the account's counterpart and the history.
    void movimentacao()
    {
        // Period D..D+3 holds BANCO UM's payment on 05/05 and receipt on 06/05. The transfer on
        // 08/05 and the deleted one on 10/05 fall outside it.
        auto f = abre<TFormT10_BANCOS_Movime>(3);
        f->Frame_LookupBancos->frLookupBanco->setKeyValue(bancoUm);
        f->CheckBox1->setChecked(true);
        const QString arq = pdf(f.get(), "movime.pdf");
        QVERIFY(!arq.isEmpty());
        const QString t = textoPdf(arq);
        QVERIFY2(t.contains("Movimentação bancária realizada no período de 04/05/2026 a 07/05/2026"),
                 qPrintable(t));
        QVERIFY(t.contains("Filial/Empresa: ") && t.contains("BANCO UM"));
        QVERIFY(t.simplified().contains(QString("Data Histórico Chq/Par Débito Crédito Saldo").simplified()));
        // Balances 100,00, -30,00 and 50,00 print as 100,00, 70,00, 120,00.
        QCOMPARE(valoresNaLinha(t, "03/05/2026"), QStringList({"100,00"}));
        QCOMPARE(valoresNaLinha(t, "05/05/2026"), QStringList({"30,00 70,00"}));
        QCOMPARE(valoresNaLinha(t, "06/05/2026"), QStringList({"50,00 120,00"}));
        QVERIFY(t.contains("SALDO ANTERIOR") && t.contains("ALUGUEL MAIO") &&
                t.contains("SEGUNDO HISTORICO"));
        // Sums of debit, credit and balance in their columns; the running balance in bold.
        const auto w = palavrasPdf(arq);
        // The loop keeps the last "120,00" word, which is the summary line's balance sum, ending
        // at the right margin 12 + 186.
        PalavraPdf soma;
        for (const PalavraPdf& p : w)
            if (p.texto == "120,00") soma = p; // the last one: the summary
        QVERIFY(std::abs(soma.x2 - (12 + 186)) < 1.0);
        // The last line containing 120,00 is the summary: debit 30,00, credit 50,00, balance
        // 120,00.
        QCOMPARE(valoresNaLinha(t, "120,00").last(), QString("30,00 50,00 120,00"));
        // The debit of 30,00 under "Débito", the credit of 50,00 under "Crédito".
        const PalavraPdf debito = palavraPdf(w, "Débito"), credito = palavraPdf(w, "Crédito");
        QVERIFY(std::abs(palavraPdf(w, "30,00").x2 - debito.x2) < 1.0);
        QVERIFY(std::abs(palavraPdf(w, "50,00").x2 - credito.x2) < 1.0);

        // Without the previous balance the running balance starts from the period: -30,00, 20,00.
        f->CheckBox1->setChecked(false);
        const QString t2 = textoPdf(pdf(f.get(), "movime2.pdf"));
        QVERIFY(!t2.contains("SALDO ANTERIOR"));
        QCOMPARE(valoresNaLinha(t2, "05/05/2026"), QStringList({"30,00 -30,00"}));
        QCOMPARE(valoresNaLinha(t2, "06/05/2026"), QStringList({"50,00 20,00"}));
    }

    // Cash flow to come: the previous balance row, per-date subtotals on request, the final
    // balance in its frame.
    void fluxoARealizar()
    {
        // Period D..D+10 with the previous balance. The final balance is 100 + 200 - 80 + 40 =
        // 260,00.
        auto f = abre<TFormT10_BANCOS_Fluxo1>();
        f->CheckBox1->setChecked(true);
        const QString arq = pdf(f.get(), "fluxo1.pdf");
        QVERIFY(!arq.isEmpty());
        const QString t = textoPdf(arq);
        QVERIFY2(t.contains("Fluxo de caixa a realizar no período de 04/05/2026 a 14/05/2026"),
                 qPrintable(t));
        QVERIFY(t.contains("Filial/Empresa: "));
        QVERIFY(t.simplified().contains(
            QString("Vencimento Nome do Cliente ou Fornecedor / Histórico Parcela Valor Tipo").simplified()));
        QCOMPARE(valoresNaLinha(t, "SALDO ANTERIOR"), QStringList({"100,00"}));
        // The supplier's payable prints as a negative value.
        QCOMPARE(valoresNaLinha(t, "FORNECEDOR UM"), QStringList({"-80,00"}));
        QCOMPARE(valoresNaLinha(t, "Saldo Final:"), QStringList({"260,00"}));
        QVERIFY(!t.contains("Subtotal"));
        QVERIFY(t.contains("A RECEBER") && t.contains("A PAGAR"));
        // Kinds at the right margin.
        const auto w = palavrasPdf(arq);
        // The single-letter kind word must end at the right margin, 198, within 1.5 units.
        const PalavraPdf tipoS = palavraPdf(w, "S");
        QVERIFY2(std::abs(tipoS.x2 - (12 + 186)) < 1.5, qPrintable(QString::number(tipoS.x2)));

        // Per-date subtotals: the previous balance's day, 07/05 (200,00 - 80,00), 09/05.
        f->CheckBox2->setChecked(true);
        const QString t2 = textoPdf(pdf(f.get(), "fluxo1b.pdf"));
        QCOMPARE(valoresNaLinha(t2, "Subtotal"), QStringList({"100,00", "120,00", "40,00"}));
        QCOMPARE(valoresNaLinha(t2, "Saldo Final:"), QStringList({"260,00"}));
        // Without the previous balance.
        f->CheckBox1->setChecked(false);
        const QString t3 = textoPdf(pdf(f.get(), "fluxo1c.pdf"));
        QVERIFY(!t3.contains("SALDO ANTERIOR"));
        QCOMPARE(valoresNaLinha(t3, "Saldo Final:"), QStringList({"160,00"}));
    }

    // Realised flow: transfers inside the branch cancel out; its final balance with the previous
    // one equals the sum of the balances of the branch's accounts on the last day.
    void fluxoRealizadoESaldos()
    {
        // The previous balance is included. The transfer CAIXA GERAL -> BANCO UM adds and
        // subtracts 15,00 inside branch 1, while the 25,00 to BANCO OUTRA leaves the branch.
        auto f = abre<TFormT10_BANCOS_Fluxo2>();
        f->CheckBox1->setChecked(true);
        const QString t = textoPdf(pdf(f.get(), "fluxo2.pdf"));
        QVERIFY2(t.contains("Fluxo de caixa realizado no período de 04/05/2026 a 14/05/2026"), qPrintable(t));
        QVERIFY(t.simplified().contains(QString(" Quitação Nome do Cliente").simplified()));
        // 100,00 - 30,00 + 50,00 + 15,00 - 15,00 - 25,00
        QCOMPARE(valoresNaLinha(t, "Saldo Final:"), QStringList({"95,00"}));
        // Five date groups: the previous balance's day, then 05/05, 06/05, 08/05 and 09/05.
        QCOMPARE(valoresNaLinha(t, "Subtotal").size(), 5); // 03, 05, 06, 08 and 09/05
        QVERIFY(!t.contains("ESTORNADA"));
        // One account: the title names it.
        f->Frame_LookupBancos->frLookupBanco->setKeyValue(caixa);
        f->CheckBox2->setChecked(false);
        const QString t2 = textoPdf(pdf(f.get(), "fluxo2b.pdf"));
        QVERIFY2(t2.contains("Fluxo de caixa realizado no período de 04/05/2026 a 14/05/2026 - CAIXA GERAL"),
                 qPrintable(t2));
        QCOMPARE(valoresNaLinha(t2, "Saldo Final:"), QStringList({"-40,00"}));
        QVERIFY(!t2.contains("Subtotal"));

        // Balances on D+10 (14/05): BANCO UM 100 - 30 + 50 + 15 = 135,00 and CAIXA GERAL -40,00.
        // Their sum, 95,00, equals the realised flow's final balance.
        auto s = abre<TFormT10_BANCOS_Saldos>();
        s->frData1->setDate(D.addDays(10));
        const QString arq = pdf(s.get(), "saldos.pdf");
        const QString ts = textoPdf(arq);
        QVERIFY2(ts.contains("Saldo das contas bancárias no dia 14/05/2026"), qPrintable(ts));
        QCOMPARE(valoresNaLinha(ts, "BANCO UM"), QStringList({"135,00"}));
        QCOMPARE(valoresNaLinha(ts, "CAIXA GERAL"), QStringList({"-40,00"}));
        QVERIFY(!ts.contains("BANCO OUTRA"));
        const auto w = palavrasPdf(arq);
        // Accounts are listed by name, so BANCO UM comes before CAIXA GERAL.
        QVERIFY(palavraPdf(w, "BANCO").y < palavraPdf(w, "CAIXA").y); // by name
        PalavraPdf total;
        for (const PalavraPdf& p : w)
            if (p.texto == "95,00") total = p;
        // Under the balance column, which ends at the 53rd character of the title line.
        QVERIFY2(std::abs(total.x2 - (12 + 53 * 25.4 * 6 / 72)) < 1.0, qPrintable(QString::number(total.x2)));
    }

    // Transfers of one account, the listing of all, the deleted ones with who and when.
    void transferencias()
    {
        auto f = abre<TFormT10_BANCOS_Transf>();
        // CAIXA GERAL's transfers in D..D+10: -15,00 to BANCO UM on 08/05 with cheque 123, and
        // -25,00 to BANCO OUTRA. They total -40,00 on a line of its own.
        f->Frame_LookupBancos->frLookupBanco->setKeyValue(caixa);
        const QString arq = pdf(f.get(), "transf.pdf");
        const QString t = textoPdf(arq);
        QVERIFY2(t.contains("Relação das transferências realizadas no período de 04/05/2026 a 14/05/2026"),
                 qPrintable(t));
        QVERIFY(t.contains("Transf. p/ BANCO UM") && t.contains("Transf. p/ BANCO OUTRA"));
        QCOMPARE(valoresNaLinha(t, "08/05/2026"), QStringList({"-15,00"}));
        QVERIFY(t.contains("123"));
        QCOMPARE(valoresNaLinha(t, "-40,00"), QStringList({"-40,00"}));
        QVERIFY(!t.contains("ESTORNADA"));

        // The listing of all transfers shows both of them, 15,00 + 25,00 = 40,00. The source
        // account's name comes above the observation line.
        auto r = abre<TFormT12_TRANSF_Relat1>();
        const QString arqr = pdf(r.get(), "transf_relat1.pdf");
        const QString tr = textoPdf(arqr);
        QVERIFY2(tr.contains("Relação das transferências no período de 04/05/2026 a 14/05/2026"),
                 qPrintable(tr));
        QVERIFY(tr.contains("SEGUNDA LINHA") && tr.contains("DEPOSITO") && !tr.contains("ESTORNADA"));
        QCOMPARE(valoresNaLinha(tr, "40,00"), QStringList({"40,00"}));
        const auto w = palavrasPdf(arqr);
        QVERIFY(palavraPdf(w, "CAIXA").y < palavraPdf(w, "DEPOSITO").y);
        // Cheque numbers and amounts are right-aligned under their column titles.
        QVERIFY(std::abs(palavraPdf(w, "123").x2 - palavraPdf(w, "Cheque").x2) < 1.0);
        QVERIFY(std::abs(palavraPdf(w, "25,00").x2 - palavraPdf(w, "Valor").x2) < 1.0);

        // The deleted transfer shows both observation lines, the user ADMIN and the day of
        // deletion. That day is the real current day, because ExcluiDados ran during this test
        // run.
        auto e = abre<TFormT12_EXCLUI_Transf>();
        const QString arqe = pdf(e.get(), "excluidas.pdf");
        const QString te = textoPdf(arqe);
        QVERIFY2(te.contains("Relação das transferências excluídas no período de 04/05/2026 a 14/05/2026"),
                 qPrintable(te));
        QVERIFY(te.contains("ESTORNADA") && te.contains("POR ENGANO") && te.contains("ADMIN"));
        QVERIFY(te.contains(QDate::currentDate().toString("dd/MM/yyyy")));
        QCOMPARE(valoresNaLinha(te, "Total"), QStringList({"7,00"}));
        const auto we = palavrasPdf(arqe);
        // The transfer's own date, D+6, comes above the deletion details. The source account BANCO
        // UM comes above the destination CAIXA GERAL.
        QVERIFY(palavraPdf(we, "10/05/2026").y < palavraPdf(we, "ADMIN").y);
        QVERIFY(palavraPdf(we, "BANCO").y < palavraPdf(we, "CAIXA").y);
    }

    // The movement's spreadsheet: every field of the rows under readable captions, money as numbers.
    void planilha()
    {
        // Period D..D+2 with the previous balance gives three data rows: 100,00, -30,00 and 50,00.
        auto f = abre<TFormT10_BANCOS_Movime>(2);
        f->Frame_LookupBancos->frLookupBanco->setKeyValue(bancoUm);
        f->CheckBox1->setChecked(true);
        const QString x = pasta.filePath("movime.xlsx");
        TModeloRelatorio::setArquivoExcelAutomatico(x);
        clica(f->BotaoExcel);
        // Reset at once, so no later export writes to this path.
        TModeloRelatorio::setArquivoExcelAutomatico(std::nullopt);
        QCOMPARE(Mensagens::ultima(), QString("Arquivo gerado com sucesso."));
        const QJsonArray linhas = leXlsx(x)["rows"].toArray();
        QCOMPARE(linhas.size(), 4); // header + previous balance + two movements
        const QJsonArray cab = linhas[0].toArray();
        QStringList nomes;
        for (const auto& c : cab)
            nomes << c.toObject()["v"].toString();
        for (const char* n : {"Data", "Débito", "Crédito", "Movimento", "Histórico"})
            QVERIFY2(nomes.contains(n), qPrintable(nomes.join(", ")));
        // Columns are found by caption, so their order in the sheet does not matter.
        const int cMov = nomes.indexOf("Movimento"), cData = nomes.indexOf("Data");
        QList<double> movimentos;
        for (int i = 1; i < linhas.size(); ++i) {
            const QJsonArray l = linhas[i].toArray();
            // Each movement must be a numeric cell, and each date a date cell ("t" of "d").
            QCOMPARE(l[cMov].toObject()["t"].toString(), QString("n"));
            QCOMPARE(l[cData].toObject()["t"].toString(), QString("d"));
            movimentos << l[cMov].toObject()["v"].toDouble();
        }
        QCOMPARE(movimentos, QList<double>({100, -30, 50}));
    }

    // The menu enables the six bank reports; the transfer register's print button opens the
    // transfer listing.
    void menuERegistro()
    {
        TMenuRelatorios1 m;
        m.show();
        // Each of the six buttons is looked up by object name and must exist and be enabled.
        for (const char* b : {"SpeedButton41", "SpeedButton42", "SpeedButton81", "SpeedButton82",
                              "SpeedButton85", "SpeedButton23"}) {
            auto* botao = m.findChild<QPushButton*>(b);
            QVERIFY2(botao && botao->isEnabled(), b);
        }
        QString aberto;
        // The handler records the title of the movement form and closes it.
        quandoAbrir("FormT10_BANCOS_Movime", [&](QDialog* d) {
            aberto = d->windowTitle();
            d->close();
        });
        clica(m.findChild<QPushButton*>("SpeedButton82"));
        QCOMPARE(aberto, QString("Movimentação Bancária"));

        // Opens the transfer register. Its print button must open the transfer listing.
        std::unique_ptr<TFormT12_TRANSF_Exclui> reg(abreCadastro<TFormT12_TRANSF_Exclui>());
        QVERIFY(reg->BotaoImprime->isEnabled());
        aberto.clear();
        QString corpo;
        quandoAbrir("FormT12_TRANSF_Relat1", [&](QDialog* d) {
            aberto = d->windowTitle();
            // The body is read while the dialog is still open, before the handler closes it.
            if (auto* r = qobject_cast<TModeloBancos*>(d)) corpo = r->corpo();
            d->close();
        });
        clica(reg->BotaoImprime);
        QCOMPARE(aberto, QString("Relação das Transferências"));
        // The listing opened from the register starts with no account chosen.
        QVERIFY(corpo.startsWith("{\"BANCO\":\"\", \"DATA1\":"));
    }
};

QTEST_MAIN(TstBancos)
#include "tst_reports_bancos.moc"
