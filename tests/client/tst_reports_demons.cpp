// The financial statements and the chart reports, against a real server: the body each sends,
// the statements' lines, subtotals and final balance in the PDF, the semester's month columns
// (printed and in the spreadsheet), and each chart drawn on its one page.
#include "finance_ajuda.h"

#include "registers/Frame.LookupBancos.h"
#include "registers/Frame.LookupCCusto.h"
#include "registers/Frame.LookupFilial.h"
#include "registers/Frame.LookupGrupos.h"
#include "reports/Demonstrativos.h"
#include "reports/FormMenu.Relatorios1.h"
#include "reports/GraficosRelatorio.h"
#include "support/LeituraSaidas.h"
#include "widgets/DBControls.h"
#include "widgets/DBLookupCombo.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>

using namespace orv;
using namespace orv::teste;
using FT = FieldType;

namespace {

// Opens report form F with no parent, fixes its print timestamp so the PDF headers come out the
// same on every run, and shows it. A window that never gets exposed only logs a warning and does
// not fail the test. The caller owns the form through the returned pointer.
template <class F> std::unique_ptr<F> abre()
{
    auto* f = new F(nullptr);
    f->ppReport1.dataImpressao = QDateTime(QDate(2026, 12, 13), QTime(10, 0));
    f->show();
    if (!QTest::qWaitForWindowExposed(f)) qWarning("janela do relatório não exposta");
    return std::unique_ptr<F>(f);
}

// Parses a request body so single keys can be compared. On a parse error it logs the body and
// returns the document's object, which is then empty, so every key read from it is an empty string
// and the comparison that follows fails.
QJsonObject json(const QString& corpo)
{
    QJsonParseError e;
    const QJsonDocument d = QJsonDocument::fromJson(corpo.toUtf8(), &e);
    if (e.error != QJsonParseError::NoError) qWarning("corpo inválido: %s", qPrintable(corpo));
    return d.object();
}

// The figures printed after 'rotulo' on its line ("Subtotal:  750,50" -> {"750,50"}), for each
// line holding it.
QList<QStringList> linhas(const QString& texto, const QString& rotulo)
{
    // Each line containing 'rotulo' adds one list, even an empty one, so the size of the result
    // counts those lines; lines without the label add nothing.
    QList<QStringList> r;
    for (const QString& l : texto.split(u'\n')) {
        const int i = l.indexOf(rotulo);
        if (i < 0) continue;
        QStringList numeros;
        // Only the text after the label is searched, so figures before it are skipped. The pattern
        // takes an optional minus, digits and dots, a comma and two decimals, as in "-420,25" or
        // "1.030,25".
        auto it = QRegularExpression(QStringLiteral("-?[\\d.]+,\\d\\d")).globalMatch(l.mid(i + rotulo.size()));
        while (it.hasNext())
            numeros << it.next().captured(0);
        r << numeros;
    }
    return r;
}

// Turns a figure as printed ("1.030,25") into Money so printed subtotals can be added and compared
// as amounts rather than as text.
Money reais(const QString& br)
{
    return *Money::parseBR(br);
}

} // namespace

// Its slots run against the session's server in declaration order. The records written once in
// initTestCase are the only data, so every expected figure below is worked out from the entries
// made there.
class TstDemons : public QObject
{
    Q_OBJECT
    SessaoTeste sessao;
    QTemporaryDir pasta;
    // Key numbers returned by the server for the records created in initTestCase; 0 until then.
    int filial2 = 0;
    qint64 receitas = 0, despesas = 0, vendas = 0, servicos = 0, aluguel = 0, energia = 0, adm = 0, loja = 0,
           banco1 = 0, banco2 = 0;

    // A settled entry: receivable (6) or payable (7), settled on 'quitacao' through 'banco'.
    bool lancamento(int flag, int filial, qint64 plano, qint64 cc, qint64 banco, const QDate& quitacao,
                    const char* valor)
    {
        // 6 and 7 pick the receivable or the payable table, whose columns carry the T06_ or T07_
        // prefix, and the matching partner column.
        const QString p = flag == 6 ? "T06_" : "T07_";
        const qint64 parceiro = flag == 6 ? cliente : fornecedor;
        const QDate venc = quitacao.isValid() ? quitacao : QDate(2024, 1, 20); // open: due in January
        // The issue date is ten days before the due date, so it always comes before the due date.
        const QDate emissao = venc.addDays(-10);
        // Title number 0 asks for a new title, and the returned number is kept in n. The bank
        // stays 0 here; it is only given in the settling write.
        const qint64 n = GravaLinha(flag, {{p + "NumTitulo", FT::Integer, 0},
                                           {p + "NumFilial", FT::Integer, filial},
                                           {p + (flag == 6 ? "NumCliente" : "NumFornec"), FT::Integer, parceiro},
                                           {p + "NumPlano", FT::Integer, plano},
                                           {p + "NumCC", FT::Integer, cc},
                                           {p + "NumBanco", FT::Integer, 0},
                                           {p + "Emissao", FT::Date, emissao},
                                           {p + "Vencimento", FT::Date, venc},
                                           {p + "Documento", FT::String, "DOC", 10},
                                           {p + "Valor", FT::Money, QVariant::fromValue(Reais(valor))},
                                           {p + "Obs1", FT::String, "HISTORICO", 60},
                                           {"qParcelas", FT::Integer, 1},
                                           {"qPeriodic", FT::Integer, 1}});
        // A number of 0 or less means the title was not created.
        if (n <= 0) return false;
        // An invalid 'quitacao' leaves the title open, with no settlement and no bank.
        if (!quitacao.isValid()) return true;
        // The second write names the title just created, with version 0, and settles it for the
        // full value through 'banco'. It counts as done only when the server answers with the same
        // title number.
        return GravaLinha(flag, {{p + "NumTitulo", FT::Integer, n},
                                 {p + "Versao", FT::Integer, 0},
                                 {p + "Quitacao", FT::Date, quitacao},
                                 {p + (flag == 6 ? "Recebido" : "Pago"), FT::Money, QVariant::fromValue(Reais(valor))},
                                 {p + "NumBanco", FT::Integer, banco}}) == n;
    }
    // Read by lancamento and set in initTestCase before any entry is written.
    qint64 cliente = 0, fornecedor = 0;

    QString pdf(TModeloRelatorio* f, const QString& nome)
    {
        // An older file of the same name is removed first, so a failed export can't leave a stale
        // PDF to be read. On failure the empty path makes the callers' isEmpty checks, or the text
        // read from it, fail.
        const QString arq = pasta.filePath(nome);
        QFile::remove(arq);
        if (!f->GravaPdf(arq)) return {};
        return arq;
    }
    // Sets the year and, only on forms that have them, the month or semester editor to the same
    // value. The annual form has neither, so its default 0 goes nowhere.
    template <class F> std::unique_ptr<F> demonstrativo(int ano, int mesOuSemestre = 0)
    {
        auto f = abre<F>();
        f->frAno->setValue(ano);
        if (f->frMes) f->frMes->setValue(mesOuSemestre);
        if (f->frSemestre) f->frSemestre->setValue(mesOuSemestre);
        return f;
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(sessao.inicia(), qPrintable(sessao.erro));
        // Outputs are deleted unless ORVALIS_GUARDA_SAIDAS is set; when they are kept, their
        // folder is printed.
        pasta.setAutoRemove(qEnvironmentVariableIsEmpty("ORVALIS_GUARDA_SAIDAS"));
        if (!pasta.autoRemove()) qInfo("saídas em %s", qPrintable(pasta.path()));
        filial2 = sessao.servidor.adicionaFilial(QStringLiteral("FILIAL DOIS"));
        // Number 0 creates each record and the call returns its new key. Branch 0 on customer,
        // supplier, account and cost centre is used the same way for every record here.
        cliente = GravaLinha(4, {{"T04_NumCliente", FT::Integer, 0},
                                 {"T04_Cliente", FT::String, "ALFA COMERCIO"},
                                 {"T04_NumFilial", FT::Integer, 0}});
        fornecedor = GravaLinha(5, {{"T05_NumFornec", FT::Integer, 0},
                                    {"T05_Fornecedor", FT::String, "FORNECEDOR UM"},
                                    {"T05_NumFilial", FT::Integer, 0}});
        auto grupo = [](const char* nome) {
            return GravaLinha(8, {{"T08_NumGrupo", FT::Integer, 0}, {"T08_Grupo", FT::String, nome}});
        };
        receitas = grupo("RECEITAS OPERACIONAIS");
        despesas = grupo("DESPESAS FIXAS");
        // Type 1 is given to the revenue accounts and type 0 to the expense accounts; each account
        // is tied to one of the two groups.
        auto plano = [&](const char* nome, int tipo, qint64 g) {
            return GravaLinha(9, {{"T09_NumPlano", FT::Integer, 0},
                                  {"T09_Plano", FT::String, nome},
                                  {"T09_Tipo", FT::Integer, tipo},
                                  {"T09_NumFilial", FT::Integer, 0},
                                  {"T09_NumGrupo", FT::Integer, g}});
        };
        vendas = plano("VENDAS", 1, receitas);
        // "servicos" < "VENDAS" only when case is ignored, which is why the monthly test expects
        // servicos printed above VENDAS.
        servicos = plano("servicos", 1, receitas); // lower case: sorted without regard to case
        aluguel = plano("ALUGUEL", 0, despesas);
        energia = plano("ENERGIA", 0, despesas);
        auto centro = [](const char* nome) {
            return GravaLinha(11, {{"T11_NumCC", FT::Integer, 0},
                                   {"T11_CentroCusto", FT::String, nome},
                                   {"T11_NumFilial", FT::Integer, 0}});
        };
        adm = centro("ADMINISTRACAO");
        loja = centro("LOJA CENTRO");
        auto banco = [](const char* nome, int filial) {
            return GravaLinha(10, {{"T10_NumBanco", FT::Integer, 0},
                                   {"T10_Banco", FT::String, nome},
                                   {"T10_NumFilial", FT::Integer, filial}});
        };
        // Two banks of branch 1 let the annual statement be filtered to one of them; the third
        // belongs to branch 2 only.
        banco1 = banco("BANCO UM", 1);
        banco2 = banco("BANCO DOIS", 1);
        const qint64 banco3 = banco("BANCO FILIAL DOIS", filial2);
        QVERIFY(cliente > 0 && fornecedor > 0 && vendas > 0 && servicos > 0 && aluguel > 0 && energia > 0 &&
                adm > 0 && loja > 0 && banco1 > 0 && banco2 > 0 && banco3 > 0);

        // Before 2024: the branch's accounts hold 1.000,00 - 300,00 = 700,00.
        QVERIFY(lancamento(6, 1, vendas, adm, banco1, QDate(2023, 12, 20), "1000.00"));
        // 1.000,00 - 300,00 = 700,00 before 2024, the previous balance printed in January's
        // statement.
        QVERIFY(lancamento(7, 1, aluguel, adm, banco1, QDate(2023, 12, 28), "300.00"));
        // January 2024: revenue 500,00 + 250,50, expense 300,00 + 120,25.
        QVERIFY(lancamento(6, 1, vendas, adm, banco1, QDate(2024, 1, 15), "500.00"));
        // The only revenue at LOJA CENTRO and the only entry through BANCO DOIS: the cost-centre
        // and bank filters below yield 250,50 from it.
        QVERIFY(lancamento(6, 1, servicos, loja, banco2, QDate(2024, 1, 20), "250.50"));
        QVERIFY(lancamento(7, 1, aluguel, adm, banco1, QDate(2024, 1, 5), "300.00"));
        // With 250,50, LOJA CENTRO's January is 250,50 - 120,25 = 130,25.
        QVERIFY(lancamento(7, 1, energia, loja, banco1, QDate(2024, 1, 25), "120.25"));
        // February and March; July (the second semester).
        QVERIFY(lancamento(6, 1, vendas, adm, banco1, QDate(2024, 2, 10), "200.00"));
        QVERIFY(lancamento(7, 1, aluguel, adm, banco1, QDate(2024, 3, 5), "300.00"));
        // Semester 2 gets 80,00 + 40,00, settled in July; the year's VENDAS is 500,00 + 200,00 +
        // 80,00 = 780,00.
        QVERIFY(lancamento(6, 1, vendas, adm, banco1, QDate(2024, 7, 15), "80.00"));
        QVERIFY(lancamento(6, 1, servicos, adm, banco1, QDate(2024, 7, 3), "40.00"));
        // Another branch, and an entry still open: in no statement of branch 1.
        QVERIFY(lancamento(6, filial2, vendas, adm, banco3, QDate(2024, 1, 15), "999.99"));
        QVERIFY(lancamento(6, 1, vendas, adm, 0, QDate(), "77.77"));

        // The forms start on branch 1, and the lookup tables must be loaded before any form opens
        // so its combos can show names and keys.
        DM->vNumFilial = 1;
        DM->CarregaTabelas();
        DM->AguardaTabelas({DM->MemFilial_Look, DM->MemGrupo_Look, DM->MemPlano_Look, DM->MemBanco_Look,
                            DM->MemCCusto_Look});
    }
    // Clears the messages before each test so Mensagens::ultima() only shows what that test
    // raised.
    void init() { Mensagens::limpa(); }

    // Defaults, the period each statement sends, the bank filter with all branches, the year
    // corrected when left empty, the branch required.
    void corposDemonstrativos()
    {
        const QDate hoje = QDate::currentDate();
        auto m = abre<TFormFIN_DEMONS_Mensal>();
        // A new monthly form starts on today's month and year with both check boxes off.
        QCOMPARE(m->frMes->value(), hoje.month());
        QCOMPARE(m->frAno->value(), hoje.year());
        QVERIFY(!m->CheckBox1->isChecked() && !m->CheckAcumulado->isChecked());
        QCOMPARE(m->GroupBoxPeriodo->title(), QString(" Informe o mês e o ano "));
        m->frAno->setValue(2024);
        m->frMes->setValue(2);
        // 2024 is a leap year, so February ends on the 29th; with the year set to 2023 below, it
        // ends on the 28th.
        QCOMPARE(m->corpo(), QString("{\"FILIAL\":\"1\", \"DATA1\":\"01/02/2024\", \"DATA2\":\"29/02/2024\", "
                                     "\"SALDO\":\"false\", \"BANCO\":\"\", \"CCUSTO\":\"\"}"));
        m->frAno->setValue(2023);
        m->CheckBox1->setChecked(true);
        QCOMPARE(json(m->corpo())["DATA2"].toString(), QString("28/02/2023"));
        // CheckBox1 is what sends SALDO as "true", asking for the previous balance.
        QCOMPARE(json(m->corpo())["SALDO"].toString(), QString("true"));
        // All branches: the monthly statement still sends a bank.
        m->Frame_LookupBancos->frLookupBanco->setKeyValue(banco2);
        // With CheckAcumulado checked, FILIAL is sent empty; unlike the semester form, the monthly
        // one keeps the bank box visible and still sends the bank chosen.
        m->CheckAcumulado->setChecked(true);
        QVERIFY(m->GroupBoxBancos->isVisible());
        QCOMPARE(json(m->corpo())["FILIAL"].toString(), QString(""));
        QCOMPARE(json(m->corpo())["BANCO"].toString(), QString::number(banco2));
        // A year edit left empty is the current year.
        m->frAno->findChild<QLineEdit*>()->clear();
        QCOMPARE(json(m->corpo())["DATA1"].toString(), QDate(hoje.year(), 2, 1).toString("dd/MM/yyyy"));
        QCOMPARE(m->frAno->value(), hoje.year());

        auto s = abre<TFormFIN_DEMONS_Semest>();
        // The default semester follows today's month, for example 7 gives 2 and 6 gives 1.
        QCOMPARE(s->frSemestre->value(), hoje.month() > 6 ? 2 : 1);
        s->frAno->setValue(2023);
        s->frSemestre->setValue(2);
        QCOMPARE(s->corpo(), QString("{\"FILIAL\":\"1\", \"DATA1\":\"01/07/2023\", \"DATA2\":\"31/12/2023\", "
                                     "\"BANCO\":\"\", \"CCUSTO\":\"\"}"));
        s->frSemestre->setValue(1);
        QCOMPARE(json(s->corpo())["DATA2"].toString(), QString("30/06/2023"));
        // All branches hide and clear the bank filter.
        s->Frame_LookupBancos->frLookupBanco->setKeyValue(banco1);
        s->Frame_LookupCCusto->frLookupCCusto->setKeyValue(loja);
        s->CheckAcumulado->setChecked(true);
        QVERIFY(!s->GroupBoxBancos->isVisible());
        QCOMPARE(s->corpo(), QString("{\"FILIAL\":\"\", \"DATA1\":\"01/01/2023\", \"DATA2\":\"30/06/2023\", "
                                     "\"BANCO\":\"\", \"CCUSTO\":\"%1\"}")
                                 .arg(loja));
        // Unchecking all branches brings the bank box back.
        s->CheckAcumulado->setChecked(false);
        QVERIFY(s->GroupBoxBancos->isVisible());

        auto a = abre<TFormFIN_DEMONS_Anual1>();
        QCOMPARE(a->GroupBoxPeriodo->title(), QString(" Informe o ano "));
        // The annual form has no month, semester or previous-balance controls, so those pointers
        // are null.
        QVERIFY(!a->frMes && !a->frSemestre && !a->CheckBox1);
        a->frAno->setValue(2024);
        QCOMPARE(a->corpo(), QString("{\"FILIAL\":\"1\", \"DATA1\":\"01/01/2024\", \"DATA2\":\"31/12/2024\", "
                                     "\"BANCO\":\"\", \"CCUSTO\":\"\"}"));
        // The bank list follows the branch.
        a->Frame_LookupFilial->frLookupFilial->setKeyValue(filial2);
        // After a change to branch 2, no bank is selected.
        QVERIFY(a->Frame_LookupBancos->frLookupBanco->keyValue() < 0);
        // Key -1 leaves no branch. Visualizing then stops with the message, and the focus stays on
        // the button.
        a->Frame_LookupFilial->frLookupFilial->setKeyValue(-1);
        clica(a->BotaoVisualiza);
        QCOMPARE(Mensagens::ultima(), QString("É necessário informar o nome da filial desejada."));
        QCOMPARE(a->focusWidget(), a->BotaoVisualiza);
        a->CheckAcumulado->setChecked(true);
        // With all branches checked, validation passes without a branch.
        QVERIFY(a->Validacao()); // all branches need no branch
    }

    // January 2024 with the previous balance: the three types with their subtotals, and the final
    // balance = previous balance + revenue - expense; without it, revenue - expense.
    void mensal()
    {
        auto f = demonstrativo<TFormFIN_DEMONS_Mensal>(2024, 1);
        f->CheckBox1->setChecked(true);
        const QString arq = pdf(f.get(), "mensal.pdf");
        QVERIFY(!arq.isEmpty());
        const QString t = textoPdf(arq);
        QVERIFY2(t.contains("Demonstrativo Mensal de 01/2024"), qPrintable(t));
        // Branch 1 alone is named, so "Todas" (all branches) is absent.
        QVERIFY(t.contains("Filial/Empresa: ") && !t.contains("Todas"));
        QVERIFY(t.simplified().contains("Tipo Descrição da Conta Valor"));
        // The other branch's 999,99 and the open 77,77 are left out.
        QVERIFY(!t.contains("999,99") && !t.contains("77,77"));
        const auto subtotais = linhas(t, "Subtotal:");
        // Previous balance 700,00; revenue 500,00 + 250,50 = 750,50; expense -(300,00 + 120,25) =
        // -420,25.
        QCOMPARE(subtotais, (QList<QStringList>{{"700,00"}, {"750,50"}, {"-420,25"}}));
        const auto finais = linhas(t, "Saldo Final:");
        QCOMPARE(finais.size(), 1);
        QCOMPARE(reais(finais[0][0]),
                 reais(subtotais[0][0]) + reais(subtotais[1][0]) + reais(subtotais[2][0]));
        // 700,00 + 750,50 - 420,25 = 1.030,25.
        QCOMPARE(finais[0][0], QString("1.030,25"));
        // One line per account, types in order, accounts by name whatever their case; the amounts
        // end at the column's underline.
        const auto w = palavrasPdf(arq);
        const PalavraPdf anterior = palavraPdf(w, "ANTERIOR"), vendasP = palavraPdf(w, "VENDAS"),
                         servicosP = palavraPdf(w, "servicos"), aluguelP = palavraPdf(w, "ALUGUEL");
        // y grows down the page: the previous balance first, then servicos before VENDAS in
        // revenue, then ALUGUEL under expense.
        QVERIFY(anterior.y < servicosP.y && servicosP.y < vendasP.y && vendasP.y < aluguelP.y);
        const PalavraPdf tracos = palavraPdf(w, "------------");
        const PalavraPdf v = palavraPdf(w, "500,00");
        // The right edge of 500,00 must fall within 0.6 of the underline's right edge, so amounts
        // are right-aligned to the column.
        QVERIFY2(std::abs(v.x2 - tracos.x2) < 0.6, qPrintable(QString("%1 %2").arg(v.x2).arg(tracos.x2)));
        QCOMPARE(linhas(t, "VENDAS"), (QList<QStringList>{{"500,00"}}));
        // Expense accounts are printed negative.
        QCOMPARE(linhas(t, "ENERGIA"), (QList<QStringList>{{"-120,25"}}));
        // The type heads its group; the lines show its code.
        QVERIFY(t.contains("1 - RECEITAS") && t.contains("2 - DESPESAS"));

        f->CheckBox1->setChecked(false);
        const QString t2 = textoPdf(pdf(f.get(), "mensal2.pdf"));
        QVERIFY(!t2.contains("SALDO ANTERIOR"));
        // Without the previous balance: 750,50 - 420,25 = 330,25.
        QCOMPARE(linhas(t2, "Saldo Final:"), (QList<QStringList>{{"330,25"}}));
        // A cost centre: its entries only, named in the header.
        f->Frame_LookupCCusto->frLookupCCusto->setKeyValue(loja);
        const QString t3 = textoPdf(pdf(f.get(), "mensal3.pdf"));
        QVERIFY(t3.contains("LOJA CENTRO"));
        QCOMPARE(linhas(t3, "Saldo Final:"), (QList<QStringList>{{"130,25"}}));

        // A month without settlements.
        f->frMes->setValue(5);
        clica(f->BotaoVisualiza);
        QCOMPARE(Mensagens::ultima(), QString("Não existem lançamentos para os filtros informado."));
    }

    // First semester 2024: each account's months in their columns and their sum in the total,
    // per type and for all; landscape. The spreadsheet carries the same columns.
    void semestral()
    {
        auto f = demonstrativo<TFormFIN_DEMONS_Semest>(2024, 1);
        const QString arq = pdf(f.get(), "semestral.pdf");
        QVERIFY(!arq.isEmpty());
        const QString t = textoPdf(arq);
        QVERIFY2(t.contains("Demonstrativo semestral: 01 Semestre de 2024"), qPrintable(t));
        QVERIFY(t.simplified().contains("Janeiro Fevereiro Março Abril Maio Junho Total"));
        // Seven figures per line: six months then the total, for example VENDAS 500,00 + 200,00 =
        // 700,00.
        QCOMPARE(linhas(t, "VENDAS"), (QList<QStringList>{{"500,00", "200,00", "0,00", "0,00", "0,00", "0,00", "700,00"}}));
        QCOMPARE(linhas(t, "ALUGUEL"),
                 (QList<QStringList>{{"-300,00", "0,00", "-300,00", "0,00", "0,00", "0,00", "-600,00"}}));
        QCOMPARE(linhas(t, "Subtotal:"),
                 (QList<QStringList>{{"750,50", "200,00", "0,00", "0,00", "0,00", "0,00", "950,50"},
                                     {"-420,25", "0,00", "-300,00", "0,00", "0,00", "0,00", "-720,25"}}));
        // Case matters, so "Total " never matches the "Subtotal:" lines. The month totals are
        // revenue plus expense: 750,50 - 420,25 = 330,25 in January and 950,50 - 720,25 = 230,25
        // overall.
        QCOMPARE(linhas(t, "Total "),
                 (QList<QStringList>{{"330,25", "200,00", "-300,00", "0,00", "0,00", "0,00", "230,25"}}));
        // Landscape: the total column ends at the right margin of the 297 mm page, each month under
        // its name.
        const auto w = palavrasPdf(arq);
        const PalavraPdf total = palavraPdf(w, "700,00");
        // A landscape page is 297 wide, and the total column must end 12 from its right edge.
        QVERIFY2(std::abs(total.x2 - (297 - 12)) < 0.6, qPrintable(QString::number(total.x2)));
        const PalavraPdf fev = palavraPdf(w, "Fevereiro"), v200 = palavraPdf(w, "200,00");
        // February's 200,00 must end within 1.5 of its month heading's right edge.
        QVERIFY2(std::abs(fev.x2 - v200.x2) < 1.5, qPrintable(QString("%1 %2").arg(fev.x2).arg(v200.x2)));

        // Second semester: July in the first column, the entry settled in July counted there.
        f->frSemestre->setValue(2);
        const QString t2 = textoPdf(pdf(f.get(), "semestral2.pdf"));
        QVERIFY(t2.contains("Demonstrativo semestral: 02 Semestre de 2024"));
        QVERIFY(t2.simplified().contains("Julho Agosto Setembro Outubro Novembro Dezembro Total"));
        // The 40,00 settled in July sits in the first column, which is July in semester 2.
        QCOMPARE(linhas(t2, "servicos"), (QList<QStringList>{{"40,00", "0,00", "0,00", "0,00", "0,00", "0,00", "40,00"}}));

        // The spreadsheet: one row per account and month with its month column filled.
        f->frSemestre->setValue(1);
        const QString x = pasta.filePath("semestral.xlsx");
        // The Excel export is sent to a fixed file, and the setting is reset afterwards so no
        // later export goes there too.
        TModeloRelatorio::setArquivoExcelAutomatico(x);
        clica(f->BotaoExcel);
        TModeloRelatorio::setArquivoExcelAutomatico(std::nullopt);
        QCOMPARE(Mensagens::ultima(), QString("Arquivo gerado com sucesso."));
        const QJsonArray rows = leXlsx(x)["rows"].toArray();
        QCOMPARE(rows.size(), 1 + 6); // VENDAS and ALUGUEL in two months each
        const QJsonArray cab = rows[0].toArray();
        // Maps each header label to its column index, so cells are found by name, not by position.
        QMap<QString, int> col;
        for (int i = 0; i < cab.size(); ++i)
            col[cab[i].toObject()["v"].toString()] = i;
        for (const char* c : {"Descrição da Conta", "Mês", "Janeiro", "Fevereiro", "Junho", "Total", "Valor"})
            QVERIFY2(col.contains(c), c);
        QSet<QString> vistos;
        for (int i = 1; i < rows.size(); ++i) {
            const QJsonArray l = rows[i].toArray();
            // Reads the value ("v") of the named column in this row.
            auto v = [&](const char* c) { return l[col[c]].toObject()["v"].toVariant(); };
            if (v("Descrição da Conta").toString() != "VENDAS") continue;
            vistos << v("Mês").toString();
            // The total cell must be typed as a number ("n"), not as text.
            QCOMPARE(l[col["Total"]].toObject()["t"].toString(), QString("n"));
            QCOMPARE(v("Total").toDouble(), v("Valor").toDouble());
            // A row holds one account-month: only the column of its own month is filled. VENDAS
            // has 500 in January's row and 200 in February's; elsewhere it is 0.
            QCOMPARE(v("Janeiro").toDouble(), v("Mês").toInt() == 1 ? 500.0 : 0.0);
            QCOMPARE(v("Fevereiro").toDouble(), v("Mês").toInt() == 2 ? 200.0 : 0.0);
        }
        // VENDAS must appear exactly in months 1 and 2, each once.
        QCOMPARE(vistos, (QSet<QString>{"1", "2"}));
    }

    // The year's lines one per account; all branches; through one bank account.
    void anual()
    {
        auto f = demonstrativo<TFormFIN_DEMONS_Anual1>(2024);
        const QString t = textoPdf(pdf(f.get(), "anual.pdf"));
        QVERIFY2(t.contains("Demonstrativo Anual de 2024"), qPrintable(t));
        QCOMPARE(linhas(t, "VENDAS"), (QList<QStringList>{{"780,00"}}));
        // Revenue 780,00 + 250,50 + 40,00 = 1.070,50; expense -(600,00 + 120,25) = -720,25; final
        // 350,25.
        QCOMPARE(linhas(t, "Subtotal:"), (QList<QStringList>{{"1.070,50"}, {"-720,25"}}));
        QCOMPARE(linhas(t, "Saldo Final:"), (QList<QStringList>{{"350,25"}}));

        f->CheckAcumulado->setChecked(true);
        const QString t2 = textoPdf(pdf(f.get(), "anual2.pdf"));
        QVERIFY(t2.contains("Filial/Empresa: Todas"));
        // All branches add branch 2's 999,99: 780,00 + 999,99 = 1.779,99.
        QCOMPARE(linhas(t2, "VENDAS"), (QList<QStringList>{{"1.779,99"}}));

        f->CheckAcumulado->setChecked(false);
        // With all branches off again the bank filter applies; only the 250,50 went through BANCO
        // DOIS.
        f->Frame_LookupBancos->frLookupBanco->setKeyValue(banco2);
        const QString t3 = textoPdf(pdf(f.get(), "anual3.pdf"));
        QVERIFY2(t3.contains("Demonstrativo Anual de 2024 - Conta Bancária BANCO DOIS"), qPrintable(t3));
        QCOMPARE(linhas(t3, "Saldo Final:"), (QList<QStringList>{{"250,50"}}));
    }

    // The chart reports: the body, the filters' checks, the points taken from the rows and the
    // chart drawn on a single page (its labels are text in the PDF); no spreadsheet.
    void graficos()
    {
        auto d = abre<TFormGRF_DESPES_Receit>();
        // Chart reports hide the spreadsheet button.
        QVERIFY(!d->BotaoExcel->isVisible());
        QCOMPARE(d->frAno->value(), QDate::currentDate().year());
        d->frAno->setValue(2024);
        // Button 0 of the filter group sends PAGAS, and button 1 sends APAGAR.
        QCOMPARE(d->corpo(), QString("{\"FILIAL\":\"1\", \"DATA1\":\"01/01/2024\", \"DATA2\":\"31/12/2024\", "
                                     "\"FILTRO\":\"PAGAS\"}"));
        d->botoesFiltro->button(1)->setChecked(true);
        QCOMPARE(json(d->corpo())["FILTRO"].toString(), QString("APAGAR"));
        d->botoesFiltro->button(0)->setChecked(true);
        const QString arqd = pdf(d.get(), "despesas.pdf");
        QVERIFY(!arqd.isEmpty());
        QCOMPARE(paginasPdf(arqd), 1);
        const QString td = textoPdf(arqd);
        QVERIFY2(td.contains("Gráfico de Despesas x Receitas de 2024"), qPrintable(td));
        for (const char* s : {"Jan", "Fev", "Mar", "Jul", "Despesas", "Receitas"})
            QVERIFY2(td.contains(s), s);
        // Expenses always in the first series; January's bars.
        QList<std::pair<QString, int>> janeiro;
        // January's points are kept as formatted value and series, so the test doesn't depend on
        // the order of the points.
        for (const auto& p : d->pontos())
            if (p.rotulo == "Jan") janeiro.push_back({p.valor.format(u"#,##0.00"), p.serie});
        QCOMPARE(janeiro.size(), 2);
        // January's expenses 420,25 are in series 0 and its revenue 750,50 in series 1.
        QVERIFY(janeiro.contains(std::pair<QString, int>("420,25", 0)));
        QVERIFY(janeiro.contains(std::pair<QString, int>("750,50", 1)));
        // Calling the Excel handler directly raises no message.
        d->BotaoExcelClick(); // nothing happens
        QVERIFY(Mensagens::ultima().isEmpty());

        // The pie of what was paid in the first quarter: two slices with their shares.
        auto p = abre<TFormGRF_PLACON_Pizza1>();
        p->frData1->setDate(QDate(2024, 1, 1));
        p->frData2->setDate(QDate(2024, 3, 31));
        QCOMPARE(p->corpo(), QString("{\"FILIAL\":\"1\", \"DATA1\":\"01/01/2024\", \"DATA2\":\"31/03/2024\", "
                                     "\"FILTRO\":\"PAGAS\"}"));
        const QString arqp = pdf(p.get(), "pizza.pdf");
        QCOMPARE(paginasPdf(arqp), 1);
        const QString tp = textoPdf(arqp);
        QVERIFY2(tp.contains("DESPESAS - Demonstrativo por Conta - 01/01/2024 a 31/03/2024"), qPrintable(tp));
        // Paid in the first quarter: ALUGUEL 300,00 + 300,00 = 600,00 and ENERGIA 120,25. 600,00 /
        // 720,25 gives 83,3% and 120,25 / 720,25 gives 16,7%.
        for (const char* s : {"83,3%", "16,7%", "ALUGUEL", "ENERGIA"})
            QVERIFY2(tp.contains(s), s);

        // Bars per account of one group and cost centre; the title names the group.
        auto c = abre<TFormGRF_PLACON_Coluna>();
        c->frData1->setDate(QDate(2024, 1, 1));
        c->frData2->setDate(QDate(2024, 12, 31));
        // Button 1 here sends RECEBIDAS. The received amounts for the year are VENDAS 780,00 and
        // servicos 290,50, so 780,00 / 1.070,50 gives 72,9% and the rest 27,1%.
        c->botoesFiltro->button(1)->setChecked(true);
        const QString tc = textoPdf(pdf(c.get(), "coluna.pdf"));
        QVERIFY2(tc.contains("RECEITAS - Demonstrativo por Conta - 01/01/2024 a 31/12/2024"), qPrintable(tc));
        for (const char* s : {"VENDAS", "servicos", "72,9%", "27,1%"})
            QVERIFY2(tc.contains(s), s);
        // With the revenue group and LOJA CENTRO, only servicos' 250,50 is left, hence 100,0% and
        // no VENDAS.
        c->Frame_LookupGrupos->frLookupGrupo->setKeyValue(receitas);
        c->Frame_LookupCCusto->frLookupCCusto->setKeyValue(loja);
        QCOMPARE(c->corpo(), QString("{\"FILIAL\":\"1\", \"DATA1\":\"01/01/2024\", \"DATA2\":\"31/12/2024\", "
                                     "\"FILTRO\":\"RECEBIDAS\", \"GRUPO\":\"%1\", \"CCUSTO\":\"%2\"}")
                                 .arg(receitas)
                                 .arg(loja));
        const QString tc2 = textoPdf(pdf(c.get(), "coluna2.pdf"));
        QVERIFY(tc2.contains("Demonstrativo das contas do grupo RECEITAS OPERACIONAIS"));
        QVERIFY(tc2.contains("servicos") && tc2.contains("100,0%") && !tc2.contains("VENDAS"));

        // Bars per group, one page.
        auto g = abre<TFormGRF_GRUPOS_Coluna>();
        g->frData1->setDate(QDate(2024, 1, 1));
        g->frData2->setDate(QDate(2024, 6, 30));
        // Paid from January to June: only DESPESAS FIXAS, 720,25, so one point at 100,0%.
        const QString arqg = pdf(g.get(), "grupos.pdf");
        QCOMPARE(paginasPdf(arqg), 1);
        const QString tg = textoPdf(arqg);
        QVERIFY(tg.contains("DESPESAS - Demonstrativo por Grupo de Contas - 01/01/2024 a 30/06/2024"));
        QVERIFY(tg.contains("DESPESAS FIXAS") && tg.contains("100,0%"));
        QCOMPARE(g->pontos().size(), 1);

        // Checks: the period, an empty answer, the branch.
        g->frData1->setDate(QDate(2024, 7, 1));
        clica(g->BotaoVisualiza);
        QVERIFY(!Mensagens::ultima().isEmpty());
        // January 2025 has no entries, so printing only shows the message.
        g->frData1->setDate(QDate(2025, 1, 1));
        g->frData2->setDate(QDate(2025, 1, 31));
        clica(g->BotaoImprime);
        QCOMPARE(Mensagens::ultima(), QString("Não existem lançamentos para os filtros informado."));
        g->Frame_LookupFilial->frLookupFilial->setKeyValue(-1);
        clica(g->BotaoVisualiza);
        QCOMPARE(Mensagens::ultima(), QString("É necessário informar o nome da filial desejada."));
    }

    // The report menu enables and opens the statements and the charts.
    void menu()
    {
        TMenuRelatorios1 m;
        m.show();
        struct Botao
        {
            const char *botao, *form, *caption;
        };
        // Each button's object name, the form it opens and the window title expected.
        const QList<Botao> botoes = {
            {"SpeedButton01", "FormFIN_DEMONS_Mensal", "Demonstrativo Mensal"},
            {"SpeedButton02", "FormFIN_DEMONS_Semest", "Demonstrativo Semestral"},
            {"SpeedButton03", "FormFIN_DEMONS_Anual1", "Demonstrativo Anual"},
            {"SpeedButton91", "FormGRF_DESPES_Receit", "Gráfico de Despesas x Receitas"},
            {"SpeedButton92", "FormGRF_PLACON_Coluna", "Gráfico por Plano de Contas - Coluna"},
            {"SpeedButton93", "FormGRF_PLACON_Pizza1", "Gráfico por Plano de Contas - Pizza"},
            {"SpeedButton94", "FormGRF_GRUPOS_Coluna", "Gráfico por Grupo de Contas"}};
        for (const Botao& b : botoes) {
            auto* botao = m.findChild<QPushButton*>(b.botao);
            QVERIFY2(botao && botao->isEnabled(), b.botao);
            QString aberto;
            // Registers a handler for the named form's dialog that records its title and closes
            // it, then clicks the button to open it.
            quandoAbrir(b.form, [&](QDialog* d) {
                aberto = d->windowTitle();
                d->close();
            });
            clica(botao);
            QCOMPARE(aberto, QString(b.caption));
        }
    }
};

// Runs initTestCase once, then each test slot in turn, with init before each.
QTEST_MAIN(TstDemons)
#include "tst_reports_demons.moc"
