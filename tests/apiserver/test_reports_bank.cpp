// Report queries of the bank accounts, the cash flow, the statements and the charts, over one
// branch of their own: the rows each report holds, balances that agree wherever they meet, rights
// and refusals.
#include "auth/Passwords.h"
#include "datasets/DataSetSupport.h"
#include "support/DataSetRows.h"
#include "support/ServerFixture.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <map>
#include <set>

using namespace orv::test;
using FT = orv::FieldType;
using orv::Money;
using Table = std::unique_ptr<orv::MemTable>;

namespace {

// Parses a decimal text such as "400.10" into Money and dereferences the result unchecked, so it
// is only fed literals that are known to parse.
Money money(const char* text)
{
    return *Money::parse(std::string_view(text));
}

// Dates go to the report bodies as dd/MM/yyyy text. Other shapes are refused with a "Use o formato
// dd/mm/aaaa" message, as the refusal list below checks.
QString br(const QDate& d)
{
    return d.toString("dd/MM/yyyy");
}

// Report bodies carry numbers as strings. A JSON number such as 1.5 for CCUSTO or 20240101 for
// DATA1 is refused, so ids are always turned into text first.
QString num(qint64 n)
{
    return QString::number(n);
}

// A branch of its own with two revenue and expense accounts in two groups, two cost centres, bank
// accounts A and B of the branch, C of another branch, and E (deactivated, with money) and Z
// (deactivated, empty) of the branch.
struct Fixture
{
    // Unique tag appended to every name, so rows left by other tests or runs can be told apart,
    // for example by endsWith(f.t).
    QString t;
    // Numbers of the test's own branch and of a second branch that only bank C belongs to.
    int filial = 0, outra = 0;
    qint64 cliente = 0, fornec = 0, receita = 0, despesa = 0, grupoR = 0, grupoD = 0, cc1 = 0, cc2 = 0;
    // Bank account ids. A and B belong to the branch, C to the other one, and E and Z are
    // deactivated at the end of fixture().
    qint64 a = 0, b = 0, c = 0, e = 0, z = 0;
    // Transfer numbers. t1 goes A to B and t2 goes B to C; t3 goes A to B but is removed.
    qint64 t1 = 0, t2 = 0, t3 = 0;
};

// Builds one isolated data set per test through fixture() and queries the reports by name. Every
// expected figure comes from the dated entries and transfers set up there, so changing one of them
// changes balances across all the tests.
class BankReportsTest : public ServerTest
{
protected:
    // Writes a row through the API and expects status 200. The response text is read as the record
    // number; a failed write still returns 0 after the expectation fails.
    qint64 writeOk(int flag, const orv::MemTable& row)
    {
        const HttpResult r = api().write(flag, row, true);
        EXPECT_EQ(r.status, 200) << r.text().toStdString();
        return r.text().toLongLong();
    }

    // Inserts the branch straight into the database, then reads its number back by name. The name
    // must therefore be unique, which the tag makes sure of.
    int newBranch(const QString& name)
    {
        server().exec("INSERT INTO T00_FILIAL (T00_Filial, T00_NomeBusca) VALUES (?, ?)", {name, name});
        return server().scalar("SELECT T00_NumFilial FROM T00_FILIAL WHERE T00_Filial = ?", {name}).toInt();
    }

    // The account number is sent as 0 and the number the server answers with is returned as the
    // new account's id.
    qint64 bank(const QString& name, int filial)
    {
        return writeOk(10, *oneRow({{"T10_NumBanco", FT::Integer, 0},
                                    {"T10_Banco", FT::String, name},
                                    {"T10_NumFilial", FT::Integer, filial}}));
    }

    // A settled (or, without 'quitacao', open) entry stored as the server keeps it.
    qint64 entry(bool receber, const Fixture& f, qint64 banco, qint64 cc, const char* emissao,
                 const char* vencimento, const char* quitacao, const char* valor, const QString& doc,
                 int cheque = 0)
    {
        // The same statement serves both tables. Receivables use T06_ARECEB with T06_Recebido,
        // payables use T07_APAGAR with T07_Pago plus a T07_Cheque column that receivables lack.
        const QString p = receber ? "T06_" : "T07_";
        // An empty quitacao string means the entry is open.
        const bool quitado = *quitacao;
        // Open entries get a NULL bank and settlement date and a paid amount of "0". Settled ones
        // store the bank, the date and the full value as paid. Parcela '001/002' and Obs1 "HIST "
        // + doc are what the cash-flow rows later show.
        server().exec(
            QString(
                "INSERT INTO %1 (%2NumFilial, %3, %2NumPlano, %2NumCC, %2NumBanco, %2Emissao, "
                "%2Vencimento, %2Quitacao, %2Documento, %2Valor, %2Total, %4, %2Parcela, %2Obs1, %2Obs2%5) "
                "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, '001/002', ?, 'OBS'%6)")
                .arg(receber ? "T06_ARECEB" : "T07_APAGAR", p, receber ? "T06_NumCliente" : "T07_NumFornec",
                     receber ? "T06_Recebido" : "T07_Pago", receber ? "" : ", T07_Cheque",
                     receber ? "" : ", " + num(cheque)),
            {f.filial, receber ? f.cliente : f.fornec, receber ? f.receita : f.despesa, cc,
             quitado ? QVariant(banco) : QVariant(), emissao, vencimento,
             quitado ? QVariant(quitacao) : QVariant(), doc, valor, valor, quitado ? valor : "0",
             "HIST " + doc});
        // The new entry is taken to be the highest title number in the table. This holds only
        // while nothing else inserts into it between the two statements.
        return server()
            .scalar(QString("SELECT MAX(%1NumTitulo) FROM %2").arg(p, receber ? "T06_ARECEB" : "T07_APAGAR"))
            .toLongLong();
    }

    // Inserted directly, so there is no deletion record; only the API removal in fixture()
    // produces the one that FormT12_EXCLUI_Transf lists. The debit account pays and the credit
    // account receives.
    qint64 transfer(qint64 debito, qint64 credito, const char* data, const char* total, int cheque)
    {
        server().exec("INSERT INTO T12_TRANSF (T12_NumBanco_D, T12_NumBanco_C, T12_Data, T12_Obs1, T12_Obs2, "
                      "T12_Total, T12_Cheque) VALUES (?, ?, ?, 'TRANSF', 'OBS T', ?, ?)",
                      {debito, credito, data, total, cheque});
        // As in entry(), the latest transfer number is taken as the one just inserted.
        return server().scalar("SELECT MAX(T12_NumTransf) FROM T12_TRANSF").toLongLong();
    }

    // Customer, supplier, groups, plans and cost centres are written with branch 0. Only the bank
    // accounts and entries are tied to the test's branch. The order matters: E is deactivated only
    // after its 10.00 entry exists, so it keeps a balance and still shows in
    // FormT10_BANCOS_Saldos. Z never gets an entry and drops out.
    Fixture fixture()
    {
        Fixture f;
        f.t = uniqueTag(8);
        f.filial = newBranch(f.t + " F");
        f.outra = newBranch(f.t + " O");
        f.cliente = writeOk(4, *oneRow({{"T04_NumCliente", FT::Integer, 0},
                                        {"T04_Cliente", FT::String, "CLI " + f.t},
                                        {"T04_NumFilial", FT::Integer, 0}}));
        f.fornec = writeOk(5, *oneRow({{"T05_NumFornec", FT::Integer, 0},
                                       {"T05_Fornecedor", FT::String, "FOR " + f.t},
                                       {"T05_NumFilial", FT::Integer, 0}}));
        f.grupoR =
            writeOk(8, *oneRow({{"T08_NumGrupo", FT::Integer, 0}, {"T08_Grupo", FT::String, "GR " + f.t}}));
        f.grupoD =
            writeOk(8, *oneRow({{"T08_NumGrupo", FT::Integer, 0}, {"T08_Grupo", FT::String, "GD " + f.t}}));
        // Creates a plan account. Tipo 1 is used for the revenue plan and 0 for the expense plan,
        // matching how they later appear under RECEITAS and DESPESAS.
        auto plano = [&](const QString& n, int tipo, qint64 g) {
            return writeOk(9, *oneRow({{"T09_NumPlano", FT::Integer, 0},
                                       {"T09_Plano", FT::String, n},
                                       {"T09_Tipo", FT::Integer, tipo},
                                       {"T09_NumFilial", FT::Integer, 0},
                                       {"T09_NumGrupo", FT::Integer, g}}));
        };
        f.receita = plano("VENDAS " + f.t, 1, f.grupoR);
        f.despesa = plano("ALUGUEL " + f.t, 0, f.grupoD);
        auto cc = [&](const QString& n) {
            return writeOk(11, *oneRow({{"T11_NumCC", FT::Integer, 0},
                                        {"T11_CentroCusto", FT::String, n},
                                        {"T11_NumFilial", FT::Integer, 0}}));
        };
        f.cc1 = cc("CC1 " + f.t);
        f.cc2 = cc("CC2 " + f.t);
        f.a = bank("A " + f.t, f.filial);
        f.b = bank("B " + f.t, f.filial);
        f.c = bank("C " + f.t, f.outra);
        f.e = bank("E " + f.t, f.filial);
        f.z = bank("Z " + f.t, f.filial);

        // Settled in January on A for 1000, so A holds 1000 on 15/01 and cost centre 1 gets it.
        entry(true, f, f.a, f.cc1, "2024-01-02", "2024-01-15", "2024-01-15", "1000.00", "R1");
        entry(true, f, f.a, f.cc2, "2024-01-20", "2024-02-10", "2024-02-10", "250.55", "R2");
        // Issued in December 2023 but settled 05/03/2024. B therefore shows nothing on 31/01, and
        // the semester statement puts it in month 3, by settlement.
        entry(true, f, f.b, f.cc1, "2023-12-20", "2024-03-05", "2024-03-05", "300.00", "R3");
        // Settled on E before E is deactivated. This is the 10.00 that the branch totals keep
        // including.
        entry(true, f, f.e, f.cc1, "2024-01-02", "2024-01-03", "2024-01-03", "10.00", "R4");
        // Issued in the first semester, settled in the second.
        entry(true, f, f.a, f.cc1, "2024-06-20", "2024-07-02", "2024-07-02", "80.00", "R5");
        // A's only payment. Cheque 77 and the 400.10 debit reappear in Movime row 1, which brings
        // A to 1000 - 400.10 = 599.90 on 31/01.
        entry(false, f, f.a, f.cc1, "2024-01-10", "2024-01-20", "2024-01-20", "400.10", "P1", 77);
        // No cheque argument, so T07_Cheque stays 0. This takes 99.99 off B on 28/02, the last day
        // of the February figures.
        entry(false, f, f.b, f.cc2, "2024-02-01", "2024-02-28", "2024-02-28", "99.99", "P2");
        // Open: to come in March.
        entry(true, f, 0, f.cc1, "2024-02-01", "2024-03-10", "", "500.00", "O1");
        entry(false, f, 0, f.cc2, "2024-02-01", "2024-03-12", "", "120.00", "O2");
        // A to B for 200 on 01/02. With R2 this gives A 599.90 + 250.55 - 200 = 650.45 on 28/02.
        f.t1 = transfer(f.a, f.b, "2024-02-01", "200.00", 501);
        // B to C crosses branches. B ends February at 200 - 50 - 99.99 = 50.01, and within the
        // branch only the outgoing leg is seen.
        f.t2 = transfer(f.b, f.c, "2024-02-15", "50.00", 0);
        // Deleted ones never count.
        f.t3 = transfer(f.a, f.b, "2024-02-20", "70.00", 0);
        // Removed through the API, so it is recorded with user and time, and every report except
        // FormT12_EXCLUI_Transf must ignore it.
        EXPECT_EQ(api().remove(12, f.t3, 0).status, 200);
        // A settled 999.00 receipt that is removed at once. No balance or statement may include
        // it; the expected February revenue of 250.55 relies on that.
        const qint64 gone =
            entry(true, f, f.a, f.cc1, "2024-02-05", "2024-02-05", "2024-02-05", "999.00", "X1");
        EXPECT_EQ(api().remove(6, gone, 0).status, 200);
        // Rewrites E with the same name and branch and T10_Desativado set, keeping the id returned
        // earlier.
        const HttpResult off = api().write(10, *oneRow({{"T10_NumBanco", FT::Integer, f.e},
                                                        {"T10_Banco", FT::String, "E " + f.t},
                                                        {"T10_NumFilial", FT::Integer, f.filial},
                                                        {"T10_Desativado", FT::Boolean, true},
                                                        {"T10_Versao", FT::Integer, 0}}));
        EXPECT_EQ(off.status, 200) << off.text().toStdString();
        const HttpResult offZ = api().write(10, *oneRow({{"T10_NumBanco", FT::Integer, f.z},
                                                         {"T10_Banco", FT::String, "Z " + f.t},
                                                         {"T10_NumFilial", FT::Integer, f.filial},
                                                         {"T10_Desativado", FT::Boolean, true},
                                                         {"T10_Versao", FT::Integer, 0}}));
        EXPECT_EQ(offZ.status, 200) << offZ.text().toStdString();
        return f;
    }

    // A failed report still fails the expectation but returns an empty table. The caller's row
    // loops then see zero rows instead of crashing.
    Table report(const QString& name, const QJsonObject& body)
    {
        auto out = std::make_unique<orv::MemTable>();
        const HttpResult r = api().report(name, body);
        EXPECT_EQ(r.status, 200) << name.toStdString() << ": " << r.text().toStdString();
        if (r.status == 200) r.loadInto(*out);
        return out;
    }

    // A missing field fails with its name and yields a null QVariant, which converts to zero or
    // empty in the comparisons that follow.
    static QVariant cell(const orv::MemTable& t, int row, const char* field)
    {
        const int col = t.fieldIndex(field);
        EXPECT_GE(col, 0) << field;
        return col < 0 ? QVariant() : t.valueAt(row, col);
    }

    static QVariant cell(const Table& t, int row, const char* field) { return cell(*t, row, field); }

    // Adds one Money column over all rows. This includes a leading previous-balance row when the
    // report has one, which is why sums with SALDO true give final balances.
    static Money sum(const orv::MemTable& t, const char* field)
    {
        Money s;
        for (int i = 0; i < t.recordCount(); ++i)
            s += cell(t, i, field).value<Money>();
        return s;
    }

    static Money sum(const Table& t, const char* field) { return sum(*t, field); }

    // The previous-balance row's amount; fails when there is none or it is not first.
    static Money previous(const orv::MemTable& t, const char* field)
    {
        EXPECT_GT(t.recordCount(), 0);
        if (t.recordCount() == 0) return {};
        EXPECT_EQ(cell(t, 0, "MEM_Tipo").toString(), "S");
        EXPECT_EQ(cell(t, 0, "MEM_Nome").toString(), "SALDO ANTERIOR");
        return cell(t, 0, field).value<Money>();
    }

    static Money previous(const Table& t, const char* field) { return previous(*t, field); }

    // Saldos of the branch on 'day', per account name.
    std::map<QString, Money> saldos(const Fixture& f, const QDate& day)
    {
        const Table s = report("FormT10_BANCOS_Saldos", {{"FILIAL", num(f.filial)}, {"DATA1", br(day)}});
        std::map<QString, Money> m;
        for (int i = 0; i < s->recordCount(); ++i)
            m[cell(s, i, "T10_Banco").toString()] = cell(s, i, "qTotal").value<Money>();
        return m;
    }

    // Movement of one account between d1 and d2. With SALDO true the first row is the balance
    // before d1.
    Table movime(qint64 banco, const QDate& d1, const QDate& d2, bool saldo)
    {
        return report("FormT10_BANCOS_Movime", {{"BANCO", num(banco)},
                                                {"DATA1", br(d1)},
                                                {"DATA2", br(d2)},
                                                {"SALDO", saldo ? "true" : "false"}});
    }

    // Cash flow with SALDO always true. An empty banco covers every account of the branch, and a
    // number limits it to one account.
    Table fluxo2(const QString& filial, const QString& banco, const QDate& d1, const QDate& d2)
    {
        return report(
            "FormT10_BANCOS_Fluxo2",
            {{"FILIAL", filial}, {"DATA1", br(d1)}, {"DATA2", br(d2)}, {"SALDO", "true"}, {"BANCO", banco}});
    }
};

// Checks the balance figures on fixed days, then that the four report types agree with
// FormT10_BANCOS_Saldos on every tested day.
TEST_P(BankReportsTest, BalancesAgreeWhereverTheyMeet)
{
    const Fixture f = fixture();
    const QString A = "A " + f.t, B = "B " + f.t;
    // Earlier than every entry, so Movime's previous balance from here is zero and its sum is the
    // balance itself.
    const QDate start(2023, 12, 1);

    // The figures themselves, on three days.
    const std::map<QString, Money> jan31 = saldos(f, QDate(2024, 1, 31));
    // B is listed with zero because it is active. E, deactivated, is listed because it holds
    // 10.00. Z appears in neither.
    EXPECT_EQ(jan31,
              (std::map<QString, Money>{{A, money("599.90")}, {B, Money()}, {"E " + f.t, money("10.00")}}));
    const std::map<QString, Money> feb28 = saldos(f, QDate(2024, 2, 28));
    EXPECT_EQ(feb28.at(A), money("650.45"));
    EXPECT_EQ(feb28.at(B), money("50.01"));
    EXPECT_EQ(feb28.count("Z " + f.t), 0u); // deactivated and empty

    // For example, on 15/01 the Saldos give A 1000, B 0 and E 10, so the branch total is 1010.
    for (const QDate& d : {QDate(2024, 1, 15), QDate(2024, 2, 15), QDate(2024, 2, 28), QDate(2024, 3, 31)}) {
        SCOPED_TRACE(br(d).toStdString());
        const std::map<QString, Money> s = saldos(f, d);
        Money branch;
        for (const auto& [name, value] : s)
            branch += value;
        for (const auto& [id, name] : {std::pair{f.a, A}, std::pair{f.b, B}}) {
            // Saldos on D = Movime's previous balance from D+1 = Movime's final balance up to D.
            EXPECT_EQ(previous(movime(id, d.addDays(1), d.addDays(10), true), "MEM_Saldo"), s.at(name));
            EXPECT_EQ(sum(movime(id, start, d, true), "MEM_Saldo"), s.at(name));
        }
        // The branch's accounts together = the cash flow's previous balance for the branch, and the
        // flow of a period carries its previous balance to the end of the period.
        EXPECT_EQ(previous(fluxo2(num(f.filial), "", d.addDays(1), d.addDays(5)), "MEM_VALNEGATIVO"), branch);
        // On 15/01 the previous balance on 09/01 is E's 10, and R1 adds 1000, so the sum is 1010.
        // That equals the Saldos total.
        EXPECT_EQ(sum(fluxo2(num(f.filial), "", QDate(2024, 1, 10), d), "MEM_VALNEGATIVO"), branch);
        // Restricting the flow to A must give A's balance alone, even over a one-day period.
        EXPECT_EQ(previous(fluxo2(num(f.filial), num(f.a), d.addDays(1), d.addDays(1)), "MEM_VALNEGATIVO"),
                  s.at(A));
    }

    // Monthly statement of February: previous balance + revenue - expense.
    const Table m = report("FormFIN_DEMONS_Mensal", {{"FILIAL", num(f.filial)},
                                                     {"DATA1", "01/02/2024"},
                                                     {"DATA2", "29/02/2024"},
                                                     {"SALDO", "true"},
                                                     {"BANCO", ""},
                                                     {"CCUSTO", ""}});
    // Key is type and plan joined by "|", so each row appears once. Duplicate rows with the same
    // key would overwrite each other and be missed.
    std::map<QString, Money> rows;
    for (int i = 0; i < m->recordCount(); ++i)
        rows[cell(m, i, "MEM_Tipo").toString() + "|" + cell(m, i, "MEM_Plano").toString()] =
            cell(m, i, "MEM_Valor").value<Money>();
    // The January closing total is 599.90 + 0 + 10.00 = 609.90. The February statement must open
    // with it and then add 250.55 - 99.99, giving 760.46.
    Money jan;
    for (const auto& [name, value] : jan31)
        jan += value;
    EXPECT_EQ(rows, (std::map<QString, Money>{{"0 - SALDO ANTERIOR|SALDO ANTERIOR", jan},
                                              {"1 - RECEITAS|VENDAS " + f.t, money("250.55")},
                                              {"2 - DESPESAS|ALUGUEL " + f.t, money("-99.99")}}));
    EXPECT_EQ(sum(m, "MEM_Valor"), jan + money("250.55") - money("99.99"));
}

// Checks the individual rows of the realised and future cash flows and of one account's movement.
TEST_P(BankReportsTest, CashFlowAndMovementRows)
{
    const Fixture f = fixture();

    // Realised flow of February for the branch: the transfer between A and B shows both legs and
    // cancels; the one to another branch's account leaves; deleted ones are absent.
    const Table r = fluxo2(num(f.filial), "", QDate(2024, 2, 1), QDate(2024, 2, 29));
    std::multiset<QString> got;
    // Starts at 1 to skip the previous-balance row. A multiset keeps the two opposite 200 legs of
    // t1 as separate items.
    for (int i = 1; i < r->recordCount(); ++i)
        got.insert(cell(r, i, "MEM_Tipo").toString() + " " + cell(r, i, "MEM_Nome").toString() + " " +
                   cell(r, i, "MEM_VALNEGATIVO").value<Money>().toString());
    EXPECT_EQ(got,
              (std::multiset<QString>{"R CLI " + f.t + " 250.55", "P FOR " + f.t + " -99.99",
                                      "T Transf. p/ B " + f.t + " -200", "T Transf. de A " + f.t + " 200",
                                      "T Transf. p/ C " + f.t + " -50"}));
    // The previous-balance row is dated the day before DATA1.
    EXPECT_EQ(cell(r, 0, "MEM_Data").toDate(), QDate(2024, 1, 31));
    // Accumulated over every branch the transfer to C stays inside too.
    const Table all = report("FormT10_BANCOS_Fluxo2", {{"FILIAL", ""},
                                                       {"DATA1", "15/02/2024"},
                                                       {"DATA2", "15/02/2024"},
                                                       {"SALDO", "false"},
                                                       {"BANCO", ""}});
    Money legs;
    int mine = 0;
    for (int i = 0; i < all->recordCount(); ++i)
        if (cell(all, i, "MEM_Nome").toString().endsWith(f.t) && cell(all, i, "MEM_Tipo").toString() == "T") {
            legs += cell(all, i, "MEM_VALNEGATIVO").value<Money>();
            ++mine;
        }
    EXPECT_EQ(mine, 2);
    EXPECT_EQ(legs, Money());

    // To come: open entries due in the period, signed, after the balance of the branch's accounts.
    const Table a = report(
        "FormT10_BANCOS_Fluxo1",
        {{"FILIAL", num(f.filial)}, {"DATA1", "01/03/2024"}, {"DATA2", "31/03/2024"}, {"SALDO", "true"}});
    ASSERT_EQ(a->recordCount(), 3);
    EXPECT_EQ(previous(a, "MEM_VALNEGATIVO"), money("650.45") + money("50.01") + money("10.00"));
    EXPECT_EQ(cell(a, 1, "MEM_Tipo").toString(), "R");
    EXPECT_EQ(cell(a, 1, "MEM_Data").toDate(), QDate(2024, 3, 10));
    EXPECT_EQ(cell(a, 1, "MEM_Nome").toString(), "CLI " + f.t);
    EXPECT_EQ(cell(a, 1, "MEM_Historico1").toString(), "HIST O1");
    EXPECT_EQ(cell(a, 1, "MEM_Parcela").toString(), "001/002");
    EXPECT_EQ(cell(a, 1, "MEM_VALNEGATIVO").value<Money>(), money("500"));
    EXPECT_EQ(cell(a, 2, "MEM_Tipo").toString(), "P");
    EXPECT_EQ(cell(a, 2, "MEM_VALNEGATIVO").value<Money>(), money("-120"));
    // Ending on 11/03 keeps O1, due on the 10th, and drops O2, due on the 12th. With SALDO false
    // there is no balance row, so O1 is row 0.
    const Table noBalance = report(
        "FormT10_BANCOS_Fluxo1",
        {{"FILIAL", num(f.filial)}, {"DATA1", "01/03/2024"}, {"DATA2", "11/03/2024"}, {"SALDO", "false"}});
    ASSERT_EQ(noBalance->recordCount(), 1);
    EXPECT_EQ(cell(noBalance, 0, "MEM_Tipo").toString(), "R");

    // One account: debit and credit positive, the signed movement, cheque and the other account.
    const Table m = movime(f.a, QDate(2024, 1, 1), QDate(2024, 2, 29), false);
    ASSERT_EQ(m->recordCount(), 4);
    EXPECT_EQ(cell(m, 1, "MEM_Nome").toString(), "FOR " + f.t);
    EXPECT_EQ(cell(m, 1, "MEM_Plano").toString(), "ALUGUEL " + f.t);
    EXPECT_EQ(cell(m, 1, "MEM_Cheque").toInt(), 77);
    EXPECT_EQ(cell(m, 1, "MEM_Debito").value<Money>(), money("400.10"));
    // Debit and credit are both positive and only one is filled. MEM_Saldo carries the sign.
    EXPECT_EQ(cell(m, 1, "MEM_Credito").value<Money>(), Money());
    EXPECT_EQ(cell(m, 1, "MEM_Saldo").value<Money>(), money("-400.10"));
    // For a transfer the name is only the direction, and the other account is in MEM_Banco.
    EXPECT_EQ(cell(m, 2, "MEM_Nome").toString(), "Transf. p/");
    EXPECT_EQ(cell(m, 2, "MEM_Banco").toString(), "B " + f.t);
    EXPECT_EQ(cell(m, 2, "MEM_Cheque").toInt(), 501);
    EXPECT_EQ(cell(m, 2, "MEM_Historico1").toString(), "TRANSF");
    EXPECT_EQ(cell(m, 3, "MEM_Credito").value<Money>(), money("250.55"));
    EXPECT_EQ(sum(m, "MEM_Saldo"), money("650.45"));
}

// Checks the transfer rows seen from one account, the transfer listing and the listing of deleted
// transfers.
TEST_P(BankReportsTest, TransferReports)
{
    const Fixture f = fixture();
    const QJsonObject feb{{"DATA1", "01/02/2024"}, {"DATA2", "29/02/2024"}};
    // Takes o by value, so each call returns a modified copy and feb stays unchanged for the next
    // use.
    auto with = [&](QJsonObject o, const QString& k, const QString& v) {
        o[k] = v;
        return o;
    };

    const Table b = report("FormT10_BANCOS_Transf", with(feb, "BANCO", num(f.b)));
    std::set<QString> got;
    for (int i = 0; i < b->recordCount(); ++i)
        got.insert(cell(b, i, "MEM_Nome").toString() + " " + cell(b, i, "MEM_Banco").toString() + " " +
                   cell(b, i, "MEM_Valor").value<Money>().toString());
    // From B's side t1 arrives with +200 and t2 leaves with -50. t3 from A, being deleted, is
    // missing.
    EXPECT_EQ(got, (std::set<QString>{"Transf. de A " + f.t + " 200", "Transf. p/ C " + f.t + " -50"}));

    // Keeps only this fixture's transfer numbers, since the listing without a bank holds every
    // test's transfers.
    auto numbers = [&](const Table& t, const char* field) {
        std::set<qint64> s;
        for (int i = 0; i < t->recordCount(); ++i) {
            const qint64 n = cell(t, i, field).toLongLong();
            if (n == f.t1 || n == f.t2 || n == f.t3) s.insert(n);
        }
        return s;
    };
    // An empty BANCO lists all accounts, yet t3 must be absent.
    EXPECT_EQ(numbers(report("FormT12_TRANSF_Relat1", with(feb, "BANCO", "")), "T12_NumTransf"),
              (std::set<qint64>{f.t1, f.t2}));
    // A is on both t1 and t3, so the single row proves the deleted transfer is left out.
    const Table l = report("FormT12_TRANSF_Relat1", with(feb, "BANCO", num(f.a)));
    ASSERT_EQ(l->recordCount(), 1);
    EXPECT_EQ(cell(l, 0, "BancoDeb").toString(), "A " + f.t);
    EXPECT_EQ(cell(l, 0, "BancoCre").toString(), "B " + f.t);
    EXPECT_EQ(cell(l, 0, "T12_Total").value<Money>(), money("200"));
    EXPECT_EQ(cell(l, 0, "T12_Cheque").toInt(), 501);

    QJsonObject x = with(feb, "FILIAL", num(f.filial));
    // The deletion listing holds only t3, with both account names and the removing user. The
    // removal happened during this run, so its date is today.
    const Table d = report("FormT12_EXCLUI_Transf", with(x, "BANCO", ""));
    ASSERT_EQ(d->recordCount(), 1);
    EXPECT_EQ(cell(d, 0, "T12_NumTransf").toLongLong(), f.t3);
    EXPECT_EQ(cell(d, 0, "qBanco_D").toString(), "A " + f.t);
    EXPECT_EQ(cell(d, 0, "qBanco_C").toString(), "B " + f.t);
    EXPECT_EQ(cell(d, 0, "T01_Usuario").toString(), "ADMIN");
    EXPECT_EQ(cell(d, 0, "T12_Exclusao").toDateTime().date(), QDate::currentDate());
    EXPECT_EQ(cell(d, 0, "T12_Total").value<Money>(), money("70"));
    // Bank C took no part in t3, and the other branch owns none of t3's accounts, so both listings
    // are empty.
    EXPECT_EQ(report("FormT12_EXCLUI_Transf", with(x, "BANCO", num(f.c)))->recordCount(), 0);
    EXPECT_EQ(
        report("FormT12_EXCLUI_Transf", with(with(feb, "FILIAL", num(f.outra)), "BANCO", ""))->recordCount(),
        0);
}

// Checks the semester, annual and monthly statements and the charts. Every amount is grouped by
// settlement date and only settled, undeleted entries count.
TEST_P(BankReportsTest, StatementsAndCharts)
{
    const Fixture f = fixture();
    const QString vendas = "VENDAS " + f.t, aluguel = "ALUGUEL " + f.t;
    auto body = [&](const char* d1, const char* d2) {
        return QJsonObject{
            {"FILIAL", num(f.filial)}, {"DATA1", d1}, {"DATA2", d2}, {"BANCO", ""}, {"CCUSTO", ""}};
    };
    // With porMes the month number is part of the key, so one plan yields one entry per month.
    auto lines = [&](const Table& t, bool porMes) {
        std::map<QString, Money> m;
        for (int i = 0; i < t->recordCount(); ++i) {
            QString k = cell(t, i, "MEM_Tipo").toString() + "|" + cell(t, i, "MEM_Plano").toString();
            if (porMes) k += "|" + cell(t, i, "MEM_Mes").toString();
            m[k] = cell(t, i, "MEM_Valor").value<Money>();
        }
        return m;
    };

    // Month 1 holds R1 1000 plus R4 10 = 1010 and month 3 holds R3's 300. R5, issued in June, is
    // missing here.
    const Table s1 = report("FormFIN_DEMONS_Semest", body("01/01/2024", "30/06/2024"));
    EXPECT_EQ(lines(s1, true),
              (std::map<QString, Money>{{"1 - RECEITAS|" + vendas + "|1", money("1010")},
                                        {"1 - RECEITAS|" + vendas + "|2", money("250.55")},
                                        {"1 - RECEITAS|" + vendas + "|3", money("300")},
                                        {"2 - DESPESAS|" + aluguel + "|1", money("-400.10")},
                                        {"2 - DESPESAS|" + aluguel + "|2", money("-99.99")}}));
    // The first row's month columns and total are all zero.
    for (const char* column :
         {"MEM_Mes1", "MEM_Mes2", "MEM_Mes3", "MEM_Mes4", "MEM_Mes5", "MEM_Mes6", "MEM_Total"})
        EXPECT_EQ(cell(s1, 0, column).value<Money>(), Money()) << column;
    // Issued in June, settled in July: the second semester's.
    EXPECT_EQ(lines(report("FormFIN_DEMONS_Semest", body("01/07/2024", "31/12/2024")), true),
              (std::map<QString, Money>{{"1 - RECEITAS|" + vendas + "|7", money("80")}}));

    // Revenue for the year is 1000 + 250.55 + 300 + 10 + 80 = 1640.55, and expense is 400.10 +
    // 99.99 = 500.09, negated.
    EXPECT_EQ(lines(report("FormFIN_DEMONS_Anual1", body("01/01/2024", "31/12/2024")), false),
              (std::map<QString, Money>{{"1 - RECEITAS|" + vendas, money("1640.55")},
                                        {"2 - DESPESAS|" + aluguel, money("-500.09")}}));
    // Through one account, or of one cost centre (whose previous balance is its own result).
    QJsonObject viaB = body("01/01/2024", "31/12/2024");
    viaB["BANCO"] = num(f.b);
    EXPECT_EQ(lines(report("FormFIN_DEMONS_Anual1", viaB), false),
              (std::map<QString, Money>{{"1 - RECEITAS|" + vendas, money("300")},
                                        {"2 - DESPESAS|" + aluguel, money("-99.99")}}));
    // Cost centre 2 has nothing before February, so the previous balance is zero. O2 is open and
    // stays out.
    QJsonObject cc2 = body("01/02/2024", "31/03/2024");
    cc2["CCUSTO"] = num(f.cc2);
    cc2["SALDO"] = "true";
    EXPECT_EQ(lines(report("FormFIN_DEMONS_Mensal", cc2), false),
              (std::map<QString, Money>{{"0 - SALDO ANTERIOR|SALDO ANTERIOR", Money()},
                                        {"1 - RECEITAS|" + vendas, money("250.55")},
                                        {"2 - DESPESAS|" + aluguel, money("-99.99")}}));
    // From March the previous balance is cost centre 2's own result 250.55 - 99.99 = 150.56, and
    // with no March movements it is the only row.
    cc2["DATA1"] = "01/03/2024";
    EXPECT_EQ(lines(report("FormFIN_DEMONS_Mensal", cc2), false),
              (std::map<QString, Money>{{"0 - SALDO ANTERIOR|SALDO ANTERIOR", money("150.56")}}));

    // Charts: positive amounts per account or group of the branch.
    auto chart = [&](const QString& name, const char* filtro, const QString& key, QJsonObject extra = {}) {
        QJsonObject b{
            {"FILIAL", num(f.filial)}, {"DATA1", "01/01/2024"}, {"DATA2", "31/03/2024"}, {"FILTRO", filtro}};
        for (auto it = extra.begin(); it != extra.end(); ++it)
            b[it.key()] = it.value();
        const Table t = report(name, b);
        std::map<QString, Money> m;
        for (int i = 0; i < t->recordCount(); ++i)
            m[cell(t, i, qPrintable(key)).toString()] = cell(t, i, "MEM_Total").value<Money>();
        return m;
    };
    // Charts show amounts as positive, so the 500.09 of payments is not negated.
    EXPECT_EQ(chart("FormGRF_PLACON_Pizza1", "PAGAS", "MEM_Plano"),
              (std::map<QString, Money>{{aluguel, money("500.09")}}));
    // Up to 31/03 revenue is 1000 + 250.55 + 300 + 10 = 1560.55. R5 from July and the open O1 are
    // missing.
    EXPECT_EQ(chart("FormGRF_PLACON_Coluna", "RECEBIDAS", "MEM_Plano", {{"GRUPO", ""}, {"CCUSTO", ""}}),
              (std::map<QString, Money>{{vendas, money("1560.55")}}));
    // Group and cost centre filters combine, so only R2, on cost centre 2, remains.
    EXPECT_EQ(chart("FormGRF_PLACON_Coluna", "RECEBIDAS", "MEM_Plano",
                    {{"GRUPO", num(f.grupoR)}, {"CCUSTO", num(f.cc2)}}),
              (std::map<QString, Money>{{vendas, money("250.55")}}));
    // The expense group holds no revenue plan, so the result is empty.
    EXPECT_TRUE(chart("FormGRF_PLACON_Coluna", "RECEBIDAS", "MEM_Plano", {{"GRUPO", num(f.grupoD)}}).empty());
    EXPECT_EQ(chart("FormGRF_GRUPOS_Coluna", "RECEBIDAS", "MEM_Grupo"),
              (std::map<QString, Money>{{"GR " + f.t, money("1560.55")}}));
}

// Checks per-report refusals for a restricted user, then that malformed bodies get 400 with a
// readable message.
TEST_P(BankReportsTest, RightsAndMalformedBodies)
{
    const QString name = "BANKNEG" + uniqueTag(6);
    server().exec(
        "INSERT INTO T01_USUARI (T01_Usuario, T01_Senha, T01_Desativado, T01_NomeBusca) VALUES (?, ?, ?, ?)",
        {name, orv::server::hashPassword("R1"), false, orv::server::nomeBusca(name)});
    const int user =
        server().scalar("SELECT T01_NumUsuario FROM T01_USUARI WHERE T01_Usuario = ?", {name}).toInt();
    // Each row inserted into T02_ACESSO for the user withdraws that right; the reports under it
    // then answer 403 naming the right.
    auto deny = [&](const QString& right) {
        server().exec("INSERT INTO T02_ACESSO (T02_NumUsuario, T02_Acao) VALUES (?, ?)", {user, right});
    };
    deny("Movimentação Bancária");
    deny("Demonstrativo Semestral");
    deny("Despesas x Receitas");
    auto c = newClient();
    ASSERT_EQ(c->login(name, "R1").status, 200);
    const QJsonObject period{
        {"FILIAL", "1"}, {"BANCO", "1"}, {"DATA1", "01/01/2024"}, {"DATA2", "31/01/2024"}};
    HttpResult r = c->report("FormT10_BANCOS_Movime", period);
    EXPECT_EQ(r.status, 403);
    EXPECT_EQ(r.text(), "Acesso negado: Movimentação Bancária");
    EXPECT_EQ(c->report("FormFIN_DEMONS_Semest", period).status, 403);
    // No right that this report needs was withdrawn.
    EXPECT_EQ(c->report("FormT10_BANCOS_Saldos", period).status, 200);
    // The expenses-versus-revenues rows also feed the dashboard: its right is enough.
    QJsonObject despesas = period;
    despesas["FILTRO"] = "PAGAS";
    EXPECT_EQ(c->report("FormGRF_DESPES_Receit", despesas).status, 200);
    deny("Dashboard Financeiro");
    // Once the dashboard right is also withdrawn, the refusal names the report's own right, not
    // the dashboard.
    r = c->report("FormGRF_DESPES_Receit", despesas);
    EXPECT_EQ(r.status, 403);
    EXPECT_EQ(r.text(), "Acesso negado: Despesas x Receitas");

    struct Refusal
    {
        QString report;
        QJsonObject body;
        QString text; // empty: any 4xx with a text
    };
    const QJsonObject ok{{"FILIAL", "1"},         {"BANCO", "1"},    {"DATA1", "01/01/2024"},
                         {"DATA2", "31/01/2024"}, {"SALDO", "true"}, {"FILTRO", "PAGAS"}};
    // Passing QJsonValue::Undefined drops the key altogether, which tests a missing field as
    // opposed to an empty one.
    auto with = [&](const QString& k, const QJsonValue& v) {
        QJsonObject o = ok;
        if (v.isUndefined())
            o.remove(k);
        else
            o[k] = v;
        return o;
    };
    // Each case changes one field of an otherwise accepted body. An empty or "-1" bank counts as
    // no bank. A rejected value is quoted cut to its first 20 characters, so the injected text
    // becomes "1; DROP TABLE T10_BA". An all-digit GRUPO this large is still refused.
    const std::vector<Refusal> refusals = {
        {"FormT10_BANCOS_Movime", with("BANCO", ""), "É necessário informar a conta bancária desejada."},
        {"FormT10_BANCOS_Transf", with("BANCO", "-1"), "É necessário informar a conta bancária desejada."},
        {"FormT10_BANCOS_Movime", with("BANCO", "1; DROP TABLE T10_BANCOS"),
         "Valor inválido em BANCO: \"1; DROP TABLE T10_BA\"."},
        {"FormT10_BANCOS_Fluxo2", with("SALDO", "talvez"),
         "Valor inválido em SALDO: \"talvez\". Use true ou false."},
        {"FormT10_BANCOS_Fluxo1", with("FILIAL", QJsonValue::Undefined),
         "O campo FILIAL precisa ser informado."},
        {"FormT10_BANCOS_Saldos", with("FILIAL", "x"), "Filial/empresa inválida: \"x\"."},
        {"FormT10_BANCOS_Saldos", with("DATA1", ""), "É necessário informar o dia do saldo."},
        {"FormT10_BANCOS_Fluxo2", with("DATA2", "01/12/2023"),
         "A data final não pode ser anterior à data inicial."},
        {"FormT12_TRANSF_Relat1", with("DATA1", "31/02/2024"),
         "Data inválida em DATA1: \"31/02/2024\". Use o formato dd/mm/aaaa."},
        {"FormT12_EXCLUI_Transf", with("DATA2", QJsonValue::Undefined),
         "É necessário informar o período desejado."},
        {"FormFIN_DEMONS_Mensal", with("CCUSTO", 1.5), "Valor inválido em CCUSTO: \"1.5\"."},
        {"FormGRF_PLACON_Pizza1", with("FILTRO", "APAGAR"),
         "O filtro precisa ser \"PAGAS\" ou \"RECEBIDAS\"."},
        {"FormGRF_PLACON_Coluna", with("GRUPO", "99999999999"), "Valor inválido em GRUPO: \"99999999999\"."},
        {"FormFIN_DEMONS_Anual1", with("DATA1", 20240101), ""},
        {"FormT10_BANCOS_Movime", with("SALDO", QJsonArray{}), ""},
    };
    // Sent by the admin client, so rights play no part here. Cases with an empty expected text
    // check only the 400 status and that some text came back.
    for (const Refusal& x : refusals) {
        const HttpResult h = api().report(x.report, x.body);
        EXPECT_EQ(h.status, 400) << x.report.toStdString() << " "
                                 << QJsonDocument(x.body).toJson().toStdString();
        if (!x.text.isEmpty()) {
            EXPECT_EQ(h.text(), x.text) << x.report.toStdString();
        }
        EXPECT_FALSE(h.text().isEmpty());
    }
    // A body that is not JSON at all.
    const HttpResult raw = api().request("GET", "/relatorio?FLAG=FormT10_BANCOS_Saldos", "{\"FILIAL\": ");
    EXPECT_EQ(raw.status, 400);
}

ORV_SERVER_SUITE(BankReportsTest);

} // namespace
