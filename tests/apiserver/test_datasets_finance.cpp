// Receivables, payables, their settlement (single, partial, batch, cash), settled entries, deletion
// kept for the reports, transfers, the dashboard figures and its chart query, over HTTP.
#include "support/DataSetRows.h"
#include "support/FinanceFixture.h"
#include "support/ServerFixture.h"
#include "store/Database.h"

#include <QDate>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QUuid>
#include <atomic>
#include <cmath>
#include <functional>
#include <thread>

using namespace orv;
using namespace orv::test;
using FT = orv::FieldType;

namespace {

// An eight-character unique tag, used to keep the names of users and banks apart between tests.
QString tag()
{
    return uniqueTag(8);
}

// The parse result is dereferenced without a check, so only valid amount literals may be passed.
Money money(const char* text)
{
    return *Money::parse(std::string_view(text));
}

QVariant m(const char* text)
{
    return QVariant::fromValue(money(text));
}

class FinanceTest : public ServerTest
{
protected:
    // Masters of a branch made for this test alone in SetUp, so a search within mk.filial sees
    // only this test's entries.
    Masters mk;

    qint64 writeOk(int flag, const MemTable& row)
    {
        // Expects 200 and returns the body read as the saved key. A refusal is recorded by the
        // EXPECT, and the return is then 0.
        const HttpResult r = api().write(flag, row);
        EXPECT_EQ(r.status, 200) << r.text().toStdString();
        return r.text().toLongLong();
    }

    int newBranch(const QString& name)
    {
        server().exec("INSERT INTO T00_FILIAL (T00_Filial, T00_NomeBusca) VALUES (?, ?)", {name, name});
        return server().scalar("SELECT T00_NumFilial FROM T00_FILIAL WHERE T00_Filial = ?", {name}).toInt();
    }

    void SetUp() override
    {
        ServerTest::SetUp();
        // A skipped run has no server to make masters on.
        if (IsSkipped()) return;
        mk = makeMasters(server(), api());
    }

    std::unique_ptr<MemTable> receivable(qint64 key, const QVariant& valor, const QDate& emissao,
                                         const QDate& vencimento, int parcelas = 1, int periodic = 30)
    {
        // Builds a receivable with this fixture's masters: 'parcelas' instalments 'periodic' days
        // apart. Key 0 inserts a new entry, and a stored key edits that entry.
        return receivableRow(mk, key, valor, emissao, vencimento, parcelas, periodic);
    }

    std::unique_ptr<MemTable> payable(qint64 key, const QVariant& valor, const QDate& emissao,
                                      const QDate& vencimento, int parcelas = 1)
    {
        // An open payable (no settlement date, bank 0) for this branch's supplier and expense
        // account. qPeriodic is fixed at 30 here, whatever the caller asks.
        return oneRow({{"T07_NumTitulo", FT::Integer, key},
                       {"T07_NumFilial", FT::Integer, mk.filial},
                       {"T07_NumFornec", FT::Integer, mk.fornec},
                       {"T07_NumPlano", FT::Integer, mk.despesa},
                       {"T07_NumCC", FT::Integer, mk.cc},
                       {"T07_NumBanco", FT::Integer, 0},
                       {"T07_Emissao", FT::Date, emissao},
                       {"T07_Vencimento", FT::Date, vencimento},
                       {"T07_Quitacao", FT::Date, QVariant()},
                       {"T07_Documento", FT::String, "BOL9", 10},
                       {"T07_Valor", FT::Money, valor},
                       {"T07_Juros", FT::Money, m("0")},
                       {"T07_Total", FT::Money, m("0")},
                       {"T07_Pago", FT::Money, m("0")},
                       {"T07_OrigParcial", FT::Integer, 0},
                       {"T07_Parcela", FT::String, QString(), 10},
                       {"T07_Obs1", FT::String, "Compra", 60},
                       {"T07_Obs2", FT::String, "", 60},
                       {"qParcelas", FT::Integer, parcelas},
                       {"qPeriodic", FT::Integer, 30},
                       {"T05_Fornecedor", FT::String, mk.nomeFornec, 50},
                       {"T07_Cheque", FT::Integer, 0},
                       {"T07_Versao", FT::Integer, 0}});
    }

    // The browse row of an open entry, as the settlement editor sends it back.
    std::unique_ptr<MemTable> openRow(int flag, qint64 key)
    {
        auto t = std::make_unique<MemTable>();
        // The flag picks the data set (6 for receivables, 7 for payables), and the numeric filter
        // finds the key whatever its dates.
        const HttpResult r =
            api().queryParams(flag, QString::number(key), QString::number(mk.filial), "", "");
        EXPECT_EQ(r.status, 200) << r.text().toStdString();
        r.loadInto(*t);
        EXPECT_EQ(t->recordCount(), 1);
        t->first();
        return t;
    }

    // Settles entry 'key' with the single settlement editor's row.
    HttpResult settle(ApiClient& c, qint64 key, const QDate& quitacao, const char* juros,
                      const char* recebido, qint64 banco = -2)
    {
        // Settles from the stored row, so the version and amounts are the server's. banco -2
        // stands for the fixture's bank, which leaves 0 and -1 free for testing a missing bank. A
        // negative 'juros' is a discount: "-10" on 100.00 gives a total of 90.00.
        auto t = openRow(6, key);
        t->edit();
        t->fieldByName("T06_Quitacao")->setValue(quitacao);
        t->fieldByName("T06_Juros")->setValue(m(juros));
        t->fieldByName("T06_Recebido")->setValue(m(recebido));
        t->fieldByName("T06_NumBanco")->setValue(banco == -2 ? mk.banco : banco);
        t->post();
        return c.write(6, *t);
    }

    std::unique_ptr<MemTable> search(int flag, const QString& filtro, const QDate& d1, const QDate& d2,
                                     int filial = -1)
    {
        auto t = std::make_unique<MemTable>();
        // A negative 'filial' means the fixture's branch, and dates go as dd/MM/yyyy. Only a 200
        // is loaded, so a refused search returns an empty table besides the recorded failure.
        const HttpResult r = api().queryParams(flag, filtro, QString::number(filial < 0 ? mk.filial : filial),
                                               d1.toString("dd/MM/yyyy"), d2.toString("dd/MM/yyyy"));
        EXPECT_EQ(r.status, 200) << r.text().toStdString();
        if (r.status == 200) r.loadInto(*t);
        return t;
    }

    // What the server holds of this test's branch and the writes it was sent, for a failure's message.
    std::string branchStory()
    {
        QStringList lines;
        // Lists this branch's receivables by key, then the last twelve HISTORICO rows of the whole
        // server, newest first. The text only feeds failure messages.
        const auto entries = server().rows(
            "SELECT T06_NumTitulo, T06_Parcela, T06_Vencimento, T06_Quitacao, T06_Versao FROM T06_ARECEB "
            "WHERE T06_NumFilial = ? ORDER BY T06_NumTitulo",
            {mk.filial});
        for (const QVariantList& r : entries) {
            QStringList cells;
            for (const QVariant& v : r)
                cells << v.toString();
            lines << "entry " + cells.join(" | ");
        }
        const auto history = server().rows(
            "SELECT id, data_hora, metodo, flag, chave, status FROM HISTORICO ORDER BY id DESC LIMIT 12");
        for (const QVariantList& r : history) {
            QStringList cells;
            for (const QVariant& v : r)
                cells << v.toString();
            lines << "history " + cells.join(" | ");
        }
        return lines.join("\n").toStdString();
    }

    QString q(const QString& sql, const QVariantList& params = {})
    {
        return server().scalar(sql, params).toString();
    }
    Money dbMoney(const QString& sql, const QVariantList& params = {})
    {
        // Reads the stored amount as text and parses it, so the query has to return a value; this
        // compares exact cents.
        return *Money::parse(QStringView(server().scalar(sql, params).toString()));
    }

    std::unique_ptr<ApiClient> userWith(const QStringList& denied, qint64* number = nullptr)
    {
        const QString name = "U" + tag();
        // The user is made through the API. Each denied action is then written straight into
        // T02_ACESSO, which, as DeniedActionsRefuseTheirOperations shows, turns that action into a
        // 403 for this user.
        const qint64 u = writeOk(1, *oneRow({{"T01_NumUsuario", FT::Integer, 0},
                                             {"T01_Usuario", FT::String, name},
                                             {"T01_Desativado", FT::Boolean, false},
                                             {"T01_Senha", FT::String, ApiClient::scramble("SENHA1"), 42}}));
        if (number) *number = u;
        for (const QString& a : denied)
            server().exec("INSERT INTO T02_ACESSO (T02_NumUsuario, T02_Acao) VALUES (?, ?)", {u, a});
        auto c = newClient();
        EXPECT_EQ(c->login(name, "SENHA1").status, 200);
        return c;
    }
};

// A fixed day in 2026, so the dates and periods in the expectations are known in advance.
const QDate D0(2026, 3, 10);

TEST_P(FinanceTest, InstalmentsSplitTheValueWithTheCentsLeftOnTheFirst)
{
    // 100.00 in three instalments: 100.00 / 3 is 33.33 with 0.01 left over, which goes on the
    // first. That gives 33.34, 33.33 and 33.33, due 5, 35 and 65 days after D0.
    const qint64 first = writeOk(6, *receivable(0, m("100.00"), D0, D0.addDays(5), 3, 30));
    ASSERT_GT(first, 0);
    // The 200-day window holds all three due dates.
    auto t = search(6, "", D0, D0.addDays(200));
    ASSERT_EQ(t->recordCount(), 3);
    const char* values[] = {"33.34", "33.33", "33.33"};
    const char* labels[] = {"001/003", "002/003", "003/003"};
    int i = 0;
    for (t->first(); !t->eof(); t->next(), ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(t->fieldByName("T06_Valor")->asMoney(), money(values[i]));
        EXPECT_EQ(t->fieldByName("T06_Total")->asMoney(), money(values[i]));
        EXPECT_EQ(t->fieldByName("T06_Parcela")->asString(), labels[i]);
        EXPECT_EQ(t->fieldByName("T06_Vencimento")->asDate(), D0.addDays(5 + 30 * i));
        EXPECT_EQ(t->fieldByName("T06_Documento")->asString(), "NF123");
        EXPECT_EQ(t->fieldByName("T04_Cliente")->asString(), mk.nomeCliente);
        EXPECT_FALSE(t->fieldByName("qSelecao")->asBoolean());
        EXPECT_TRUE(t->fieldByName("T06_Quitacao")->isNull());
        EXPECT_EQ(t->fieldByName("T06_NumBanco")->asInteger(), 0);
        if (i == 0) {
            // The key the insert returns belongs to the first instalment.
            EXPECT_EQ(t->fieldByName("T06_NumTitulo")->asInteger(), first);
        }
    }
    // One instalment: the label typed, or "001/001".
    auto one = receivable(0, m("10.00"), D0, D0);
    writeOk(6, *one);
    one->edit();
    one->fieldByName("T06_Parcela")->setAsString("005/010");
    one->post();
    writeOk(6, *one);
    // Only entries due on D0 are listed; the instalments above fall due from D0 plus five onwards.
    t = search(6, "", D0, D0);
    QStringList got;
    for (t->first(); !t->eof(); t->next())
        got << t->fieldByName("T06_Parcela")->asString();
    EXPECT_EQ(got, QStringList({"001/001", "005/010"}));
}

TEST_P(FinanceTest, SearchesByPeriodInitialsIgnoringAccentsOrNumberWithinTheBranch)
{
    const qint64 a = writeOk(6, *receivable(0, m("10.00"), D0, D0));
    // 'a' is due on D0 and 'b' forty days later, so the ten-day window holds only 'a'.
    const qint64 b = writeOk(6, *receivable(0, m("20.00"), D0, D0.addDays(40)));
    // The filter's words are matched as initials of the client's name, ignoring case and accents.
    const QString initials = mk.nomeCliente.left(8).toLower() + " agua"; // no accent, lower case
    struct Case
    {
        QString filtro;
        QDate d1, d2;
        int filial;
        QList<qint64> expected;
    };
    // A number finds 'b' outside the one-day period, but only within its own branch. The other
    // branch, mk.outra, holds none of these entries.
    const std::vector<Case> cases = {
        {"", D0, D0.addDays(10), -1, {a}},
        {"", D0, D0.addDays(40), -1, {a, b}},
        {initials, D0, D0.addDays(40), -1, {a, b}},
        {mk.nomeCliente.left(8) + " X", D0, D0.addDays(40), -1, {}},
        {QString::number(b), D0, D0, -1, {b}}, // a number ignores the period
        {QString::number(b), D0, D0, mk.outra, {}},
        {"", D0, D0.addDays(40), mk.outra, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.filtro.toStdString());
        auto t = search(6, c.filtro, c.d1, c.d2, c.filial);
        QList<qint64> got;
        for (t->first(); !t->eof(); t->next())
            got << t->fieldByName("T06_NumTitulo")->asInteger();
        EXPECT_EQ(got, c.expected);
    }
    // A search needs its branch.
    const HttpResult r = api().queryParams(6, "", "", "01/01/2026", "31/12/2026");
    EXPECT_EQ(r.status, 400);
    EXPECT_EQ(r.text(), "É necessário informar a filial/empresa.");
}

TEST_P(FinanceTest, SettlementWithDiscountAndPartialSettlementLeavingTheRemainderOpen)
{
    const qint64 a = writeOk(6, *receivable(0, m("100.00"), D0, D0.addDays(10)));
    const qint64 b = writeOk(6, *receivable(0, m("100.00"), D0, D0.addDays(20)));
    // Discount of 10,00: total 90,00, received in full, nothing left.
    HttpResult r = settle(api(), a, D0.addDays(3), "-10", "90");
    ASSERT_EQ(r.status, 200) << r.text().toStdString();
    // A settlement answers with the settled entry's key.
    EXPECT_EQ(r.text().toLongLong(), a);
    // 60,00 of 100,00: the 40,00 stay open in a new entry.
    r = settle(api(), b, D0.addDays(4), "0", "60");
    ASSERT_EQ(r.status, 200) << r.text().toStdString();

    // The window D0 to D0+5 covers both settlement dates, D0+3 and D0+4. The partial settlement
    // keeps the total of 100, with 60 received.
    auto settled = search(56, "", D0, D0.addDays(5));
    ASSERT_EQ(settled->recordCount(), 2);
    settled->first();
    EXPECT_EQ(settled->fieldByName("T06_NumTitulo")->asInteger(), a);
    EXPECT_EQ(settled->fieldByName("T06_Juros")->asMoney(), money("-10"));
    EXPECT_EQ(settled->fieldByName("T06_Total")->asMoney(), money("90"));
    EXPECT_EQ(settled->fieldByName("T06_Recebido")->asMoney(), money("90"));
    EXPECT_EQ(settled->fieldByName("T06_NumBanco")->asInteger(), mk.banco);
    EXPECT_EQ(settled->fieldByName("T06_Quitacao")->asDate(), D0.addDays(3));
    settled->next();
    EXPECT_EQ(settled->fieldByName("T06_Recebido")->asMoney(), money("60"));
    EXPECT_EQ(settled->fieldByName("T06_Total")->asMoney(), money("100"));

    // The only open entry is the remainder: a new key whose T06_OrigParcial points to 'b', worth
    // 100 - 60 = 40, with b's due date and document, the label 001/001 and no bank.
    auto open = search(6, "", D0, D0.addDays(60));
    ASSERT_EQ(open->recordCount(), 1);
    open->first();
    EXPECT_NE(open->fieldByName("T06_NumTitulo")->asInteger(), b);
    EXPECT_EQ(open->fieldByName("T06_OrigParcial")->asInteger(), b);
    EXPECT_EQ(open->fieldByName("T06_Valor")->asMoney(), money("40"));
    EXPECT_EQ(open->fieldByName("T06_Total")->asMoney(), money("40"));
    EXPECT_EQ(open->fieldByName("T06_Vencimento")->asDate(), D0.addDays(20));
    EXPECT_EQ(open->fieldByName("T06_Documento")->asString(), "NF123");
    EXPECT_EQ(open->fieldByName("T06_Parcela")->asString(), "001/001");
    EXPECT_EQ(open->fieldByName("T06_NumBanco")->asInteger(), 0);

    // A settled entry can be neither settled again nor edited as an open one.
    auto again = receivable(a, m("100.00"), D0, D0.addDays(10));
    again->edit();
    again->fieldByName("T06_Quitacao")->setValue(D0.addDays(5));
    again->fieldByName("T06_Recebido")->setValue(m("100"));
    again->fieldByName("T06_NumBanco")->setValue(mk.banco);
    again->post();
    // Writing a settlement onto an entry already settled is a 409. So is a plain edit of that
    // entry, with its own message, and the stored value stays 100.
    r = api().write(6, *again);
    EXPECT_EQ(r.status, 409);
    EXPECT_EQ(r.text(), "Este lançamento já foi quitado por outro usuário.");
    r = api().write(6, *receivable(a, m("5.00"), D0, D0.addDays(10)));
    EXPECT_EQ(r.status, 409);
    EXPECT_EQ(r.text(), "Este lançamento já foi quitado por outro usuário e não pode ser alterado.");
    EXPECT_EQ(dbMoney("SELECT T06_Valor FROM T06_ARECEB WHERE T06_NumTitulo = ?", {a}), money("100"));
}

TEST_P(FinanceTest, EditOfAnOpenEntryChangesItAndRecomputesItsTotal)
{
    const qint64 a = writeOk(6, *receivable(0, m("100.00"), D0, D0.addDays(10)));
    auto row = receivable(a, m("123.45"), D0, D0.addDays(11));
    row->edit();
    row->fieldByName("T06_Parcela")->setAsString("002/005");
    row->fieldByName("T06_Total")->setValue(m("999")); // the server's to compute
    row->post();
    // The edit answers with the same key, and the total follows the new value, 123.45, not the 999
    // that was sent.
    EXPECT_EQ(writeOk(6, *row), a);
    auto t = search(6, QString::number(a), D0, D0);
    ASSERT_EQ(t->recordCount(), 1);
    t->first();
    EXPECT_EQ(t->fieldByName("T06_Valor")->asMoney(), money("123.45"));
    EXPECT_EQ(t->fieldByName("T06_Total")->asMoney(), money("123.45"));
    EXPECT_EQ(t->fieldByName("T06_Vencimento")->asDate(), D0.addDays(11));
    EXPECT_EQ(t->fieldByName("T06_Parcela")->asString(), "002/005");
    // An entry deleted meanwhile.
    ASSERT_EQ(api().remove(6, a, 1).status, 200);
    // The entry is at version 1 after the edit above. Once it is deleted, another write of the
    // same row is a 404.
    const HttpResult r = api().write(6, *row);
    EXPECT_EQ(r.status, 404);
    EXPECT_EQ(r.text(), "Lançamento não encontrado. Ele pode ter sido excluído por outro usuário.");
}

TEST_P(FinanceTest, TwoUsersSettlingOneEntryAtOnceSettleItOnce)
{
    // Three rounds, each on a new entry due on a different day.
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        const qint64 key = writeOk(6, *receivable(0, m("100.00"), D0, D0.addDays(round)));
        std::unique_ptr<MemTable> rows[2];
        std::unique_ptr<ApiClient> clients[2];
        for (int i = 0; i < 2; ++i) {
            // Both rows are read before either is sent, so each carries the version the server
            // holds at that moment.
            rows[i] = openRow(6, key);
            rows[i]->edit();
            rows[i]->fieldByName("T06_Quitacao")->setValue(D0.addDays(1 + i));
            // The partial amounts, 50 and 30, make either winner leave a remainder, and the
            // remainders are counted below.
            rows[i]->fieldByName("T06_Recebido")->setValue(m(i ? "30" : "50")); // both partial
            rows[i]->fieldByName("T06_NumBanco")->setValue(mk.banco);
            rows[i]->post();
            clients[i] = newClient();
            ASSERT_EQ(clients[i]->login("ADMIN", "ADMIN").status, 200);
        }
        std::atomic<int> ready{0};
        HttpResult results[2];
        std::vector<std::thread> threads;
        for (int i = 0; i < 2; ++i) {
            threads.emplace_back([&, i] {
                // Each thread counts itself in and spins until both are ready, so the two writes
                // go out as close together as the threads allow.
                ++ready;
                while (ready.load() < 2) {
                }
                results[i] = clients[i]->write(6, *rows[i]);
            });
        }
        for (auto& t : threads)
            t.join();
        // Exactly one write may succeed; the loser gets a 409 with the already-settled message.
        const int ok = (results[0].status == 200) + (results[1].status == 200);
        EXPECT_EQ(ok, 1) << results[0].text().toStdString() << " / " << results[1].text().toStdString();
        for (const HttpResult& r : results) {
            if (r.status != 200) {
                EXPECT_EQ(r.status, 409);
                EXPECT_EQ(r.text(), "Este lançamento já foi quitado por outro usuário.");
            }
        }
        // There is one remainder only, and received plus remainder is 100 whichever write won (50
        // + 50 or 30 + 70).
        EXPECT_EQ(server().scalar("SELECT COUNT(*) FROM T06_ARECEB WHERE T06_OrigParcial = ?", {key}).toInt(),
                  1);
        const Money received = dbMoney("SELECT T06_Recebido FROM T06_ARECEB WHERE T06_NumTitulo = ?", {key});
        const Money remainder = dbMoney("SELECT T06_Valor FROM T06_ARECEB WHERE T06_OrigParcial = ?", {key});
        EXPECT_EQ(received + remainder, money("100"));
    }
}

// The batch dialog's table: every browse row, the marked ones carrying date and bank.
std::unique_ptr<MemTable> markRows(MemTable& browse, const QList<qint64>& marked, const QDate& quitacao,
                                   qint64 banco, const QString& p = "T06_")
{
    // Copies the browse's columns and every row, unmarked ones included, with whatever they carry.
    // Only marked rows get the date and bank, and, for payables, the cheque 4711 that a later test
    // checks. The browse's cursor is left at eof.
    auto t = std::make_unique<MemTable>();
    for (int i = 0; i < browse.fieldCount(); ++i)
        t->addField(browse.fieldDef(i));
    t->open();
    for (browse.first(); !browse.eof(); browse.next()) {
        t->append();
        for (int i = 0; i < browse.fieldCount(); ++i)
            t->field(i)->setValue(browse.field(i)->value());
        const bool mark = marked.contains(browse.fieldByName(p + "NumTitulo")->asInteger());
        // The mark is set on every row, false on the unmarked ones.
        t->fieldByName("qSelecao")->setAsBoolean(mark);
        if (mark) {
            t->fieldByName(p + "Quitacao")->setValue(quitacao);
            t->fieldByName(p + "NumBanco")->setValue(banco);
            if (p == "T07_") t->fieldByName("T07_Cheque")->setAsInteger(4711);
        }
        t->post();
    }
    return t;
}

TEST_P(FinanceTest, BatchSettlementSettlesTheMarkedRowsInFullAllOrNothing)
{
    // 100.00 in three instalments ten days apart: 33.34, 33.33 and 33.33. The test takes the three
    // keys to be consecutive.
    const qint64 first = writeOk(6, *receivable(0, m("100.00"), D0, D0, 3, 10));
    const qint64 second = first + 1, third = first + 2;
    auto browse = search(6, "", D0, D0.addDays(30));
    ASSERT_EQ(browse->recordCount(), 3);

    // One marked row already settled by someone else: nothing of the batch is settled.
    ASSERT_EQ(settle(api(), third, D0, "0", "33.33").status, 200);
    // 'third' was settled on its own just above, so this batch holds a row that is already
    // settled.
    auto batch = markRows(*browse, {first, third}, D0.addDays(1), mk.banco);
    // The batch is sent as a PUT (update) to kind 56.
    HttpResult r = api().update(56, *batch);
    EXPECT_EQ(r.status, 409);
    EXPECT_EQ(r.text(),
              QString("Lançamento %1: Este lançamento já foi quitado por outro usuário.").arg(third));
    // The refusal of 'third' leaves 'first' unsettled too: a batch is settled whole or not at all.
    EXPECT_TRUE(
        server().scalar("SELECT T06_Quitacao FROM T06_ARECEB WHERE T06_NumTitulo = ?", {first}).isNull());

    // A marked row with a bank of another branch names the row too.
    batch = markRows(*browse, {first, second}, D0.addDays(1), mk.bancoOutra);
    // With a bank from the other branch the message names 'first', the row it concerns.
    r = api().update(56, *batch);
    EXPECT_EQ(r.status, 400);
    EXPECT_EQ(
        r.text(),
        QString("Lançamento %1: A conta bancária informada não pertence à filial do lançamento.").arg(first));

    // A batch with no marked row is a 400 before anything else happens.
    batch = markRows(*browse, {}, D0.addDays(1), mk.banco);
    r = api().update(56, *batch);
    EXPECT_EQ(r.status, 400);
    EXPECT_EQ(r.text(), "Não existem lançamentos selecionados para realizar a quitação múltipla.");

    // Marked rows settle in full; the unmarked ones stay as they are, whatever they carry.
    batch = markRows(*browse, {first}, D0.addDays(2), mk.banco);
    // The last row is not marked; giving it a date shows that unmarked rows are ignored whatever
    // they carry.
    batch->last();
    batch->edit();
    batch->fieldByName("T06_Quitacao")->setValue(D0); // not marked: ignored
    batch->post();
    r = api().update(56, *batch);
    ASSERT_EQ(r.status, 200) << r.text().toStdString();
    auto settled = search(56, QString::number(first), D0, D0);
    ASSERT_EQ(settled->recordCount(), 1);
    settled->first();
    // A batch settles in full: received and total both equal the instalment's 33.34, with no
    // interest.
    EXPECT_EQ(settled->fieldByName("T06_Recebido")->asMoney(), money("33.34"));
    EXPECT_EQ(settled->fieldByName("T06_Total")->asMoney(), money("33.34"));
    EXPECT_EQ(settled->fieldByName("T06_Juros")->asMoney(), Money());
    EXPECT_EQ(settled->fieldByName("T06_Quitacao")->asDate(), D0.addDays(2));
    // Only 'second' is still open: 'third' was settled on its own and 'first' by this batch.
    EXPECT_EQ(search(6, "", D0, D0.addDays(30))->recordCount(), 1);

    // Payables: PUT to FLAG 7, with the cheque.
    const qint64 p1 = writeOk(7, *payable(0, m("50.00"), D0, D0, 2));
    // 50.00 in two payables of 25.00, both marked. Payables are settled through a PUT to kind 7
    // and listed as settled through kind 57.
    auto pbrowse = search(7, "", D0, D0.addDays(40));
    ASSERT_EQ(pbrowse->recordCount(), 2);
    r = api().update(7, *markRows(*pbrowse, {p1, p1 + 1}, D0.addDays(1), mk.banco, "T07_"));
    ASSERT_EQ(r.status, 200) << r.text().toStdString();
    auto paid = search(57, "", D0, D0.addDays(1));
    ASSERT_EQ(paid->recordCount(), 2);
    for (paid->first(); !paid->eof(); paid->next()) {
        EXPECT_EQ(paid->fieldByName("T07_Pago")->asMoney(), money("25"));
        EXPECT_EQ(paid->fieldByName("T07_Cheque")->asInteger(), 4711);
    }
}

TEST_P(FinanceTest, TwoBatchesSharingAnEntryOneWinsWholeTheOtherChangesNothing)
{
    // 90.00 in three instalments a day apart, 30.00 each, due on D0, D0+1 and D0+2. The two
    // batches share first + 1.
    const qint64 first = writeOk(6, *receivable(0, m("90.00"), D0, D0, 3, 1));
    auto browse = search(6, "", D0, D0.addDays(5));
    ASSERT_EQ(browse->recordCount(), 3) << branchStory();
    std::unique_ptr<MemTable> batches[2] = {
        markRows(*browse, {first, first + 1}, D0.addDays(1), mk.banco),
        markRows(*browse, {first + 1, first + 2}, D0.addDays(2), mk.banco)};
    std::unique_ptr<ApiClient> clients[2];
    for (auto& c : clients) {
        c = newClient();
        ASSERT_EQ(c->login("ADMIN", "ADMIN").status, 200);
    }
    std::atomic<int> ready{0};
    HttpResult results[2];
    std::vector<std::thread> threads;
    for (int i = 0; i < 2; ++i) {
        threads.emplace_back([&, i] {
            ++ready;
            while (ready.load() < 2) {
            }
            results[i] = clients[i]->update(56, *batches[i]);
        });
    }
    for (auto& t : threads)
        t.join();
    ASSERT_EQ((results[0].status == 200) + (results[1].status == 200), 1)
        << results[0].text().toStdString() << " / " << results[1].text().toStdString();
    // The loser gets a 409. Only the winner's entries are settled, on its date: D0+1 for batch 0,
    // D0+2 for batch 1.
    const int winner = results[0].status == 200 ? 0 : 1;
    EXPECT_EQ(results[1 - winner].status, 409);
    // Exactly the winner's two entries are settled, on the winner's date.
    const QDate date = D0.addDays(1 + winner);
    auto settled = search(56, "", D0, D0.addDays(5));
    ASSERT_EQ(settled->recordCount(), 2);
    for (settled->first(); !settled->eof(); settled->next())
        EXPECT_EQ(settled->fieldByName("T06_Quitacao")->asDate(), date);
    // The entry left open is the instalment that only the loser marked.
    EXPECT_EQ(search(6, "", D0, D0.addDays(5))->recordCount(), 1);
}

struct Rule
{
    // A rule holds a description, a change applied to a valid row, and the exact message expected
    // for it.
    const char* what;
    std::function<void(MemTable&)> change;
    QString message;
};

TEST_P(FinanceTest, InvalidEntriesAreRefusedWithTheEditorsMessages)
{
    // set returns a setter that copies the field name and value, so each rule's change outlives
    // the call that made it.
    auto set = [](const char* field, QVariant v) {
        return [field, v](MemTable& t) { t.fieldByName(field)->setValue(v); };
    };
    const std::vector<Rule> rules = {
        {"no branch", set("T06_NumFilial", -1), "É necessário informar a filial/empresa."},
        {"unknown branch", set("T06_NumFilial", 99999), "A filial/empresa informada não existe."},
        {"no client", set("T06_NumCliente", -1), "O nome do cliente precisa ser informado."},
        {"unknown client", set("T06_NumCliente", 99999999), "O cliente informado não existe."},
        {"client of another branch", set("T06_NumCliente", 0),
         "O cliente informado não pertence à filial do lançamento."},
        {"no account", set("T06_NumPlano", QVariant()), "O plano de contas precisa ser informado."},
        {"expense account", set("T06_NumPlano", 0), "O plano de contas informado não é de receita."},
        {"no cost centre", set("T06_NumCC", -1), "O centro de custo precisa ser informado."},
        {"zero value", set("T06_Valor", m("0")), "O valor precisa ser maior que zero."},
        {"negative value", set("T06_Valor", m("-5")), "O valor precisa ser maior que zero."},
        {"no emission", set("T06_Emissao", QVariant()), "A data da emissão precisa ser informada."},
        {"emission 2000", set("T06_Emissao", QDate(2000, 12, 31)),
         "A data da emissão não pode ser anterior a 01/01/2001."},
        {"no due date", set("T06_Vencimento", QVariant()), "A data do vencimento precisa ser informada."},
        {"due before emission", set("T06_Vencimento", D0.addDays(-1)),
         "A data do vencimento não pode ser anterior à data de emissão."},
        {"blank history", set("T06_Obs1", "   "), "O histórico do lançamento precisa ser informado."},
        {"instalments", set("qParcelas", 10000), "A quantidade de parcelas precisa estar entre 1 e 9999."},
        {"interval", set("qPeriodic", 1000),
         "A periodicidade das parcelas precisa estar entre 1 e 999 dias."},
        {"cents", set("T06_Valor", m("0.02")), "O valor de cada parcela precisa ser maior que zero."},
        // Given values are taken as they are, never replaced by the defaults.
        {"negative instalments", set("qParcelas", -3),
         "A quantidade de parcelas precisa estar entre 1 e 9999."},
        {"negative interval", set("qPeriodic", -5),
         "A periodicidade das parcelas precisa estar entre 1 e 999 dias."},
        {"last due date past 9999",
         [](MemTable& t) {
             // 9999 instalments 999 days apart put the last due date 9998 × 999 = 9,988,002 days
             // after D0, far past 31/12/9999.
             t.fieldByName("qParcelas")->setAsInteger(9999);
             t.fieldByName("qPeriodic")->setAsInteger(999);
         },
         "O vencimento da última parcela passaria de 31/12/9999. Reduza a quantidade de parcelas ou a "
         "periodicidade."},
        {"fraction of a cent", set("T06_Valor", m("10.005")),
         "O campo T06_Valor aceita no máximo duas casas decimais."},
        // Cash entries (a settlement date on a new entry) add the settlement rules.
        {"settled before emission", set("T06_Quitacao", D0.addDays(-1)),
         "A data da quitacao não pode ser anterior à data de emissão."},
        {"settled in 2000",
         [](MemTable& t) {
             // The emission is on the first allowed day, so only the settlement date, 1 June 2000,
             // breaks a rule.
             t.fieldByName("T06_Emissao")->setValue(QDate(2001, 1, 1));
             t.fieldByName("T06_Quitacao")->setValue(QDate(2000, 6, 1));
         },
         "A data da quitação não pode ser anterior a 01/01/2001."},
        {"nothing received",
         [](MemTable& t) {
             t.fieldByName("T06_Quitacao")->setValue(D0);
             t.fieldByName("T06_Recebido")->setValue(m("0"));
         },
         "O valor recebido precisa ser maior que zero."},
    };
    // The row count before the table. At the end there must be exactly one more row, the entry
    // made for the settlement checks, which shows that no refused write stored anything.
    const int before = int(server().count("T06_ARECEB"));
    for (const Rule& rule : rules) {
        SCOPED_TRACE(rule.what);
        // Each rule starts from a valid 100.00 row in three instalments thirty days apart, so only
        // the rule's own change can cause the refusal.
        auto row = receivable(0, m("100.00"), D0, D0, 3, 30);
        row->edit();
        // Split the same way as 100.00, 0.02 in three instalments gives 0.02, 0.00 and 0.00,
        // because the leftover cents go on the first.
        if (QString(rule.what) == "cents") row->fieldByName("qParcelas")->setAsInteger(3);
        // The table's setters for these two rules hold 0. The loop puts in the fixture's
        // other-branch client and its expense account instead.
        if (QString(rule.what) == "client of another branch")
            row->fieldByName("T06_NumCliente")->setValue(mk.clienteOutra);
        else if (QString(rule.what) == "expense account")
            row->fieldByName("T06_NumPlano")->setValue(mk.despesa);
        else
            rule.change(*row);
        // The settlement rules need a new entry that is settled. Received is set to 100 (0 for
        // "nothing received") and the bank is set, so only the rule's own change fails.
        if (QString(rule.what).startsWith("settled") || QString(rule.what) == "nothing received") {
            row->fieldByName("T06_Recebido")
                ->setValue(QString(rule.what) == "nothing received" ? m("0") : m("100"));
            row->fieldByName("T06_NumBanco")->setValue(mk.banco);
        }
        row->post();
        const HttpResult r = api().write(6, *row);
        EXPECT_EQ(r.status, 400);
        EXPECT_EQ(r.text(), rule.message);
    }
    // Settlement rules of a single settlement: bank missing or of another branch, discount above the value.
    const qint64 key = writeOk(6, *receivable(0, m("100.00"), D0, D0));
    struct S
    {
        qint64 banco;
        const char* juros;
        QString message;
    };
    // Bank 0 and bank -1 both count as missing. A discount of -100 on 100.00 gives a total of 0,
    // which is refused.
    for (const S& s : std::vector<S>{
             {0, "0", "A conta bancária precisa ser informada."},
             {-1, "0", "A conta bancária precisa ser informada."},
             {mk.bancoOutra, "0", "A conta bancária informada não pertence à filial do lançamento."},
             {99999999, "0", "A conta bancária informada não existe."},
             {mk.banco, "-100", "O total (valor + acréscimo/desconto) precisa ser maior que zero."}}) {
        SCOPED_TRACE(s.message.toStdString());
        const HttpResult r = settle(api(), key, D0, s.juros, "10", s.banco);
        EXPECT_EQ(r.status, 400);
        EXPECT_EQ(r.text(), s.message);
    }
    // An interest the total cannot hold is refused for what it is, not as a total below zero.
    const HttpResult huge = settle(api(), key, D0, "922337203685477", "10");
    EXPECT_EQ(huge.status, 400);
    EXPECT_FALSE(huge.text().isEmpty());
    EXPECT_NE(huge.text(), "O total (valor + acréscimo/desconto) precisa ser maior que zero.");
    EXPECT_EQ(int(server().count("T06_ARECEB")), before + 1);
    // None of the settlement attempts went through: the entry still has no settlement date.
    EXPECT_TRUE(
        server().scalar("SELECT T06_Quitacao FROM T06_ARECEB WHERE T06_NumTitulo = ?", {key}).isNull());
    // Payables name the supplier and want an expense account.
    auto p = payable(0, m("10"), D0, D0);
    p->edit();
    // A supplier of -1 counts as none. Next, the receivable's income account is given to a
    // payable.
    p->fieldByName("T07_NumFornec")->setValue(-1);
    p->post();
    HttpResult r = api().write(7, *p);
    EXPECT_EQ(r.text(), "O nome do fornecedor precisa ser informado.");
    p->edit();
    p->fieldByName("T07_NumFornec")->setValue(mk.fornec);
    p->fieldByName("T07_NumPlano")->setValue(mk.receita);
    p->post();
    r = api().write(7, *p);
    EXPECT_EQ(r.text(), "O plano de contas informado não é de despesa.");
}

TEST_P(FinanceTest, CashEntriesAreCreatedSettledWithTheirOpenRemainder)
{
    // A value of 200.00 plus 10.50 interest makes a total of 210.50. Paying 150.25 leaves 210.50 -
    // 150.25 = 60.25 open in a new entry.
    auto row = payable(0, m("200.00"), D0, D0.addDays(5));
    row->edit();
    row->fieldByName("T07_Quitacao")->setValue(D0.addDays(1));
    row->fieldByName("T07_Juros")->setValue(m("10.50"));
    row->fieldByName("T07_Pago")->setValue(m("150.25"));
    row->fieldByName("T07_NumBanco")->setValue(mk.banco);
    row->fieldByName("T07_Cheque")->setAsInteger(123456);
    row->fieldByName("qParcelas")->setAsInteger(4); // a cash entry is one entry
    row->post();
    const qint64 key = writeOk(7, *row);
    ASSERT_GT(key, 0);
    auto paid = search(57, "", D0, D0.addDays(1));
    ASSERT_EQ(paid->recordCount(), 1);
    paid->first();
    EXPECT_EQ(paid->fieldByName("T07_NumTitulo")->asInteger(), key);
    EXPECT_EQ(paid->fieldByName("T07_Total")->asMoney(), money("210.50"));
    EXPECT_EQ(paid->fieldByName("T07_Pago")->asMoney(), money("150.25"));
    EXPECT_EQ(paid->fieldByName("T07_Cheque")->asInteger(), 123456);
    // The entry is stored as one, labelled 001/001, despite the four instalments asked for.
    EXPECT_EQ(paid->fieldByName("T07_Parcela")->asString(), "001/001");
    EXPECT_EQ(paid->fieldByName("T05_Fornecedor")->asString(), mk.nomeFornec);
    auto open = search(7, "", D0, D0.addDays(60));
    ASSERT_EQ(open->recordCount(), 1);
    open->first();
    EXPECT_EQ(open->fieldByName("T07_Valor")->asMoney(), money("60.25"));
    EXPECT_EQ(open->fieldByName("T07_OrigParcial")->asInteger(), key);
    // The remainder starts with no cheque and keeps the original due date, D0+5.
    EXPECT_EQ(open->fieldByName("T07_Cheque")->asInteger(), 0);
    EXPECT_EQ(open->fieldByName("T07_Vencimento")->asDate(), D0.addDays(5));
}

TEST_P(FinanceTest, EditOfASettledEntryKeepsItsAmounts)
{
    // 80.00 is settled with 5 interest and 85 received.
    const qint64 key = writeOk(6, *receivable(0, m("80.00"), D0, D0));
    ASSERT_EQ(settle(api(), key, D0.addDays(2), "5", "85").status, 200);
    auto t = search(56, QString::number(key), D0, D0);
    ASSERT_EQ(t->recordCount(), 1);
    t->first();
    t->edit();
    // On a settled entry the amounts and emission sent are ignored, while the document and the
    // settlement date are taken.
    for (const char* f : {"T06_Valor", "T06_Juros", "T06_Total", "T06_Recebido"})
        t->fieldByName(f)->setValue(m("1.00"));
    t->fieldByName("T06_Documento")->setAsString("NOVO");
    t->fieldByName("T06_Quitacao")->setValue(D0.addDays(3));
    t->fieldByName("T06_Emissao")->setValue(D0.addDays(-30));
    t->post();
    EXPECT_EQ(writeOk(56, *t), key);
    t->edit(); // the row now stands for the stored version, as the editor counts it
    // The version is raised by hand to the one the save produced, so the next writes of this row
    // are judged on their content instead of being refused as stale.
    t->fieldByName("T06_Versao")->setAsInteger(t->fieldByName("T06_Versao")->asInteger() + 1);
    t->post();
    auto after = search(56, QString::number(key), D0, D0);
    after->first();
    EXPECT_EQ(after->fieldByName("T06_Valor")->asMoney(), money("80"));
    EXPECT_EQ(after->fieldByName("T06_Juros")->asMoney(), money("5"));
    EXPECT_EQ(after->fieldByName("T06_Total")->asMoney(), money("85"));
    EXPECT_EQ(after->fieldByName("T06_Recebido")->asMoney(), money("85"));
    EXPECT_EQ(after->fieldByName("T06_Emissao")->asDate(), D0);
    EXPECT_EQ(after->fieldByName("T06_Documento")->asString(), "NOVO");
    EXPECT_EQ(after->fieldByName("T06_Quitacao")->asDate(), D0.addDays(3));
    // Same rules as any settlement.
    t->edit();
    // A settlement date before the emission, D0, is refused as it is on any settlement.
    t->fieldByName("T06_Quitacao")->setValue(D0.addDays(-1));
    t->post();
    HttpResult r = api().write(56, *t);
    EXPECT_EQ(r.status, 400);
    EXPECT_EQ(r.text(), "A data da quitacao não pode ser anterior à data de emissão.");
    // An open entry is not edited through the settled data set.
    const qint64 open = writeOk(6, *receivable(0, m("1.00"), D0, D0));
    t->edit();
    // An open entry's key in a settled row is refused with a 409, as not settled.
    t->fieldByName("T06_NumTitulo")->setAsInteger(int(open));
    t->fieldByName("T06_Quitacao")->setValue(D0);
    t->post();
    r = api().write(56, *t);
    EXPECT_EQ(r.status, 409);
    EXPECT_EQ(r.text(), "Este lançamento não está quitado.");
}

TEST_P(FinanceTest, DeletedSettledEntriesAreKeptWithWhoAndWhen)
{
    qint64 user = 0;
    // A user with no denials, so the deletions are credited to him and his name can be checked.
    auto c = userWith({}, &user);
    const QString userName = q("SELECT T01_Usuario FROM T01_USUARI WHERE T01_NumUsuario = ?", {user});
    const qint64 open = writeOk(6, *receivable(0, m("10.00"), D0, D0));
    // A 20.00 payable, settled in full through kind 7 with its settlement fields.
    const qint64 settled = writeOk(7, *payable(0, m("20.00"), D0, D0));
    auto t = search(7, QString::number(settled), D0, D0);
    t->first();
    t->edit();
    t->fieldByName("T07_Quitacao")->setValue(D0);
    t->fieldByName("T07_Pago")->setValue(m("20"));
    t->fieldByName("T07_NumBanco")->setValue(mk.banco);
    t->post();
    ASSERT_EQ(api().write(7, *t).status, 200);

    // Deleting an open entry removes it and keeps no copy in T06_EXCLUI.
    ASSERT_EQ(c->remove(6, open, 0).status, 200);
    EXPECT_EQ(server().scalar("SELECT COUNT(*) FROM T06_ARECEB WHERE T06_NumTitulo = ?", {open}).toInt(), 0);
    EXPECT_EQ(server().scalar("SELECT COUNT(*) FROM T06_EXCLUI WHERE T06_NumTitulo = ?", {open}).toInt(), 0);

    // Two seconds of slack on each side of the deletion time.
    const QDateTime before = QDateTime::currentDateTime().addSecs(-2);
    // The payable is at version 1 after its settlement write. Its deletion keeps a copy in
    // T07_EXCLUI with the user's number and name and the amount paid.
    ASSERT_EQ(c->remove(7, settled, 1).status, 200);
    EXPECT_EQ(search(57, "", D0, D0)->recordCount(), 0);
    EXPECT_EQ(server()
                  .scalar("SELECT T07_NumUsuarioExc FROM T07_EXCLUI WHERE T07_NumTitulo = ?", {settled})
                  .toLongLong(),
              user);
    EXPECT_EQ(q("SELECT T07_UsuarioExc FROM T07_EXCLUI WHERE T07_NumTitulo = ?", {settled}), userName);
    EXPECT_EQ(dbMoney("SELECT T07_Pago FROM T07_EXCLUI WHERE T07_NumTitulo = ?", {settled}), money("20"));
    // The space is replaced with T and only the first 19 characters are kept, so the stored text
    // parses as ISO whether it holds a space or a T, fractions or a zone.
    QString when =
        q("SELECT T07_Exclusao FROM T07_EXCLUI WHERE T07_NumTitulo = ?", {settled}).replace(' ', 'T');
    const QDateTime at = QDateTime::fromString(when.left(19), Qt::ISODate);
    EXPECT_TRUE(at.isValid()) << when.toStdString();
    EXPECT_GE(at, before);
    EXPECT_LE(at, QDateTime::currentDateTime().addSecs(2));

    // A second deletion of the same entry is a 404.
    const HttpResult r = c->remove(7, settled, 1);
    EXPECT_EQ(r.status, 404);
    EXPECT_EQ(r.text(), "Lançamento não encontrado. Ele pode ter sido excluído por outro usuário.");
}

TEST_P(FinanceTest, DeniedActionsRefuseTheirOperations)
{
    // Everything the cases need is prepared as the administrator before any restricted user
    // exists.
    const qint64 open = writeOk(6, *receivable(0, m("10.00"), D0, D0));
    const qint64 settledKey = writeOk(6, *receivable(0, m("10.00"), D0, D0));
    ASSERT_EQ(settle(api(), settledKey, D0, "0", "10").status, 200);
    auto cash = receivable(0, m("10.00"), D0, D0);
    cash->edit();
    cash->fieldByName("T06_Quitacao")->setValue(D0);
    cash->fieldByName("T06_Recebido")->setValue(m("10"));
    cash->fieldByName("T06_NumBanco")->setValue(mk.banco);
    cash->post();
    auto settledRow = search(56, QString::number(settledKey), D0, D0);
    settledRow->first();
    auto browse = search(6, QString::number(open), D0, D0);
    // A batch with the open entry marked, settled on D0 with the fixture's bank.
    auto batch = markRows(*browse, {open}, D0, mk.banco);
    auto transfer = oneRow({{"T12_NumTransf", FT::Integer, 0},
                            {"T12_NumBanco_D", FT::Integer, mk.banco},
                            {"T12_NumBanco_C", FT::Integer, mk.bancoOutra},
                            {"T12_Data", FT::Date, D0},
                            {"T12_Obs1", FT::String, "Depósito"},
                            {"T12_Total", FT::Money, m("5")}});

    struct Case
    {
        QString right;
        std::function<HttpResult(ApiClient&)> call;
    };
    // Each case pairs an action name, matched as text, with a call that needs that action. A fresh
    // user, denied only that action, makes the call.
    const std::vector<Case> cases = {
        {"Inclusão de Contas a Receber",
         [&](ApiClient& c) { return c.write(6, *receivable(0, m("1"), D0, D0)); }},
        {"Alteração de Contas a Receber",
         [&](ApiClient& c) { return c.write(6, *receivable(open, m("2"), D0, D0)); }},
        {"Quitação de Contas a Receber", [&](ApiClient& c) { return settle(c, open, D0, "0", "10"); }},
        {"Quitação de Contas a Receber", [&](ApiClient& c) { return c.update(56, *batch); }},
        {"Exclusão  de Contas a Receber", [&](ApiClient& c) { return c.remove(6, open, 0); }},
        {"Inclusão de Contas Recebidas", [&](ApiClient& c) { return c.write(6, *cash); }},
        {"Alteração das Contas Recebidas", [&](ApiClient& c) { return c.write(56, *settledRow); }},
        {"Exclusão das Contas Recebidas", [&](ApiClient& c) { return c.remove(6, settledKey, 1); }},
        {"Inclusão de Contas a Pagar", [&](ApiClient& c) { return c.write(7, *payable(0, m("1"), D0, D0)); }},
        {"Inclusão da Transferência", [&](ApiClient& c) { return c.write(12, *transfer); }},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.right.toStdString());
        auto denied = userWith({k.right});
        const HttpResult r = k.call(*denied);
        EXPECT_EQ(r.status, 403);
        // The refusal names the denied action.
        EXPECT_EQ(r.text(), "Acesso negado: " + k.right);
    }
    // Nothing above was carried out.
    auto left = search(6, "", D0, D0);
    QStringList rows;
    for (left->first(); !left->eof(); left->next())
        rows << QString("%1 %2 %3")
                    .arg(left->fieldByName("T06_NumTitulo")->asInteger())
                    .arg(left->fieldByName("T06_Valor")->asMoney().toString())
                    .arg(left->fieldByName("T06_OrigParcial")->asInteger());
    // On D0 only 'open' is still open and only 'settledKey' is settled, and the value of 10 is
    // unchanged, so none of the denied calls did anything.
    EXPECT_EQ(rows.size(), 1) << rows.join("; ").toStdString() << " (open entry " << open << ")";
    EXPECT_EQ(search(56, "", D0, D0)->recordCount(), 1);
    EXPECT_EQ(dbMoney("SELECT T06_Valor FROM T06_ARECEB WHERE T06_NumTitulo = ?", {open}), money("10"));
    // Another denial does not stand in the way.
    auto other = userWith({"Exclusão das Contas Recebidas", "Inclusão de Clientes"});
    // A user denied other actions can still settle the open entry.
    EXPECT_EQ(settle(*other, open, D0, "0", "10").status, 200);
}

TEST_P(FinanceTest, TransfersFollowTheEditorsRulesAndDeletionsAreKept)
{
    // Builds a transfer row with cheque 77 and version 0; key 0 inserts.
    auto row = [&](qint64 key, QVariant deb, QVariant cre, QVariant data, QVariant total, QString obs) {
        return oneRow({{"T12_NumTransf", FT::Integer, key},
                       {"T12_NumBanco_D", FT::Integer, deb},
                       {"T12_NumBanco_C", FT::Integer, cre},
                       {"T12_Data", FT::Date, data},
                       {"T12_Obs1", FT::String, obs},
                       {"T12_Obs2", FT::String, ""},
                       {"T12_Total", FT::Money, total},
                       {"T12_Cheque", FT::Integer, 77},
                       {"T12_Versao", FT::Integer, 0}});
    };
    const QVariant b = mk.banco, c = mk.bancoOutra;
    struct Case
    {
        std::unique_ptr<MemTable> row;
        QString message;
    };
    // Each case breaks one rule of an otherwise valid transfer from b to c.
    Case cases[] = {
        {row(0, b, c, QVariant(), m("1"), "x"), "A data precisa ser informada."},
        {row(0, -1, c, D0, m("1"), "x"), "A conta bancária precisa ser informada."},
        {row(0, b, b, D0, m("1"), "x"), "A conta bancária de débito não pode ser igual à de crédito."},
        {row(0, b, -1, D0, m("1"), "x"), "A conta bancária precisa ser informada."},
        {row(0, b, 99999999, D0, m("1"), "x"), "A conta bancária informada não existe."},
        {row(0, b, c, D0, m("0"), "x"), "O valor precisa ser informado."},
        {row(0, b, c, D0, m("1"), "  "), "A descrição da transferência precisa ser informada."},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.message.toStdString());
        const HttpResult r = api().write(12, *k.row);
        EXPECT_EQ(r.status, 400);
        EXPECT_EQ(r.text(), k.message);
    }
    const QDate day(2026, 2, 14);
    // A valid transfer of 1234.56 on 14 February 2026.
    const qint64 key = writeOk(12, *row(0, b, c, day, m("1234.56"), "Suprimento de caixa"));
    const QString bankName = q("SELECT T10_Banco FROM T10_BANCOS WHERE T10_NumBanco = ?", {b});
    const QString cashName = q("SELECT T10_Banco FROM T10_BANCOS WHERE T10_NumBanco = ?", {c});
    // Transfers are searched with no branch. The lambda returns the table together with its keys,
    // in order.
    auto find = [&](const QString& filtro, const QDate& d1, const QDate& d2) {
        auto t = std::make_unique<MemTable>();
        const HttpResult r =
            api().queryParams(12, filtro, "", d1.toString("dd/MM/yyyy"), d2.toString("dd/MM/yyyy"));
        EXPECT_EQ(r.status, 200) << r.text().toStdString();
        r.loadInto(*t);
        QList<qint64> keys;
        for (t->first(); !t->eof(); t->next())
            keys << t->fieldByName("T12_NumTransf")->asInteger();
        return std::make_pair(std::move(t), keys);
    };
    // The credited account's initials, in lower case, find the transfer.
    auto [t, keys] = find(cashName.left(12).toLower(), day, day); // credited account's initials
    ASSERT_EQ(keys, QList<qint64>{key});
    t->first();
    EXPECT_EQ(t->fieldByName("BancoDeb")->asString(), bankName);
    EXPECT_EQ(t->fieldByName("BancoCre")->asString(), cashName);
    EXPECT_EQ(t->fieldByName("T12_Total")->asMoney(), money("1234.56"));
    EXPECT_EQ(t->fieldByName("T12_Cheque")->asInteger(), 77);
    EXPECT_EQ(find(bankName.left(12), day, day).second, QList<qint64>{key});  // debited account
    // The number finds the transfer, although D0 is almost a month after its date.
    EXPECT_EQ(find(QString::number(key), D0, D0).second, QList<qint64>{key}); // number: any date
    // The debited account's initials find nothing on the days that follow.
    EXPECT_TRUE(find(bankName.left(12), day.addDays(1), day.addDays(9)).second.isEmpty());

    // Edit: accounts swapped.
    EXPECT_EQ(writeOk(12, *row(key, c, b, day, m("10"), "Volta")), key);
    // After the swap the debited account is the one that was credited before.
    auto [t2, k2] = find(QString::number(key), day, day);
    t2->first();
    EXPECT_EQ(t2->fieldByName("BancoDeb")->asString(), cashName);
    EXPECT_EQ(t2->fieldByName("T12_Total")->asMoney(), money("10"));
    // Editing an unknown key is a 404.
    EXPECT_EQ(api().write(12, *row(99999999, c, b, day, m("10"), "x")).status, 404);

    // Delete: kept with who and when, for the deleted-transfers report.
    ASSERT_EQ(api().remove(12, key, 1).status, 200);
    // The transfer is at version 1 after one edit; once deleted, it no longer lists.
    EXPECT_TRUE(find(QString::number(key), day, day).second.isEmpty());
    EXPECT_EQ(
        server().scalar("SELECT T12_NumUsuarioExc FROM T12_EXCLUI WHERE T12_NumTransf = ?", {key}).toInt(),
        1);
    EXPECT_EQ(q("SELECT T12_UsuarioExc FROM T12_EXCLUI WHERE T12_NumTransf = ?", {key}), "ADMIN");
    // After the swap the debited account is c, the other branch's bank, so the kept copy carries
    // mk.outra.
    EXPECT_EQ(server().scalar("SELECT T12_NumFilial FROM T12_EXCLUI WHERE T12_NumTransf = ?", {key}).toInt(),
              mk.outra); // the debited account's branch
    EXPECT_FALSE(
        server().scalar("SELECT T12_Exclusao FROM T12_EXCLUI WHERE T12_NumTransf = ?", {key}).isNull());
    // A second deletion is a 404.
    EXPECT_EQ(api().remove(12, key, 1).status, 404);
}

TEST_P(FinanceTest, DashboardFiguresAndChartRowsAreExactTotals)
{
    const QDate today = QDate::currentDate();
    // Every entry is emitted sixty days ago, so only the due dates place it in the figures.
    auto add = [&](int flag, const char* valor, const QDate& due) {
        return writeOk(flag, flag == 6 ? *receivable(0, m(valor), today.addDays(-60), due)
                                       : *payable(0, m(valor), today.addDays(-60), due));
    };
    add(6, "0.10", today);
    add(6, "0.20", today);
    add(6, "1000.00", today.addDays(1));
    add(6, "0.05", today.addDays(7));
    add(6, "999.00", today.addDays(8));  // outside the week
    add(6, "999.00", today.addDays(-1)); // overdue: not today's
    add(7, "12.34", today);
    add(7, "7.66", today.addDays(3));
    const qint64 settledToday = add(6, "500.00", today);
    // Settled in full today, this entry drops out of today's figure.
    ASSERT_EQ(settle(api(), settledToday, today, "0", "500").status, 200);

    MemTable d;
    HttpResult r = api().query(60, QString::number(mk.filial), false, "MainFrame.CarregaDashboard");
    ASSERT_EQ(r.status, 200) << r.text().toStdString();
    r.loadInto(d);
    ASSERT_EQ(d.recordCount(), 1);
    d.first();
    // Today's receivables are 0.10 + 0.20 = 0.30. The 500 settled today and the 999 due yesterday
    // are left out.
    EXPECT_EQ(d.fieldByName("qReceberDia")->asMoney(), money("0.30"));
    EXPECT_EQ(d.fieldByName("qPagarDia")->asMoney(), money("12.34"));
    // The week runs from tomorrow to seven days ahead: 1000.00 + 0.05 = 1000.05, leaving out both
    // today's 0.30 and the 999 due on day eight.
    EXPECT_EQ(d.fieldByName("qReceberSem")->asMoney(), money("1000.05"));
    EXPECT_EQ(d.fieldByName("qPagarSem")->asMoney(), money("7.66"));
    // Another branch has nothing.
    r = api().query(60, QString::number(mk.outra), false);
    // The other branch's figures are zero.
    MemTable empty;
    r.loadInto(empty);
    empty.first();
    EXPECT_EQ(empty.fieldByName("qReceberDia")->asMoney(), Money());

    // Charts: settled amounts by settlement month, open amounts by due month.
    const QDate jan(2025, 1, 15), feb(2025, 2, 3);
    // Two receivables of 0.10 and 0.20, settled in January, and a 33.33 payable due in February
    // and paid 30 on 3 February.
    const qint64 e1 = writeOk(6, *receivable(0, m("0.10"), jan, jan));
    const qint64 e2 = writeOk(6, *receivable(0, m("0.20"), jan, jan));
    const qint64 e3 = writeOk(7, *payable(0, m("33.33"), jan, feb));
    ASSERT_EQ(settle(api(), e1, jan, "0", "0.10").status, 200);
    ASSERT_EQ(settle(api(), e2, jan.addDays(3), "0", "0.20").status, 200);
    auto p = search(7, QString::number(e3), jan, jan);
    p->first();
    p->edit();
    p->fieldByName("T07_Quitacao")->setValue(feb);
    p->fieldByName("T07_Pago")->setValue(m("30"));
    p->fieldByName("T07_NumBanco")->setValue(mk.banco);
    p->post();
    ASSERT_EQ(api().write(7, *p).status, 200); // leaves 3,33 open, due in February

    // Asks for the chart over December 2024 to February 2025 and renders each row as year/month,
    // type and total.
    auto chart = [&](const QString& filtro) {
        QJsonObject body{{"FILIAL", QString::number(mk.filial)},
                         {"DATA1", "01/12/2024"},
                         {"DATA2", "28/02/2025"},
                         {"FILTRO", filtro}};
        const HttpResult res = api().report("FormGRF_DESPES_Receit", body);
        EXPECT_EQ(res.status, 200) << res.text().toStdString();
        MemTable t;
        res.loadInto(t);
        QStringList rows;
        for (t.first(); !t.eof(); t.next())
            rows << QString("%1/%2 %3 %4")
                        .arg(t.fieldByName("MEM_Ano")->asInteger())
                        .arg(t.fieldByName("MEM_Mes")->asInteger())
                        .arg(t.fieldByName("MEM_Tipo")->asString(),
                             t.fieldByName("MEM_Total")->asMoney().toString());
        return rows;
    };
    // PAGAS sums settled amounts by settlement month: 0.10 + 0.20 = 0.3 in January receipts and 30
    // in February expenses. APAGAR sums open amounts by due month: the 33.33 - 30 = 3.33
    // remainder.
    EXPECT_EQ(chart("PAGAS"), QStringList({"2025/1 Receita 0.3", "2025/2 Despesa 30"}));
    EXPECT_EQ(chart("APAGAR"), QStringList({"2025/2 Despesa 3.33"}));
    // The charts menu with no branch chosen: every branch (other tests' rows may be there too).
    {
        const HttpResult all = api().report("FormGRF_DESPES_Receit", QJsonObject{{"FILIAL", ""},
                                                                                 {"DATA1", "01/01/2025"},
                                                                                 {"DATA2", "31/01/2025"},
                                                                                 {"FILTRO", "PAGAS"}});
        ASSERT_EQ(all.status, 200) << all.text().toStdString();
        MemTable t;
        all.loadInto(t);
        Money receita;
        for (t.first(); !t.eof(); t.next())
            if (t.fieldByName("MEM_Tipo")->asString() == "Receita")
                receita += t.fieldByName("MEM_Total")->asMoney();
        // Other branches may add to January, so the test only requires at least this branch's
        // 0.30.
        EXPECT_GE(receita, money("0.30"));
    }
    const HttpResult bad = api().report(
        "FormGRF_DESPES_Receit",
        QJsonObject{{"FILIAL", "1"}, {"DATA1", "01/01/2025"}, {"DATA2", "31/01/2025"}, {"FILTRO", "X"}});
    // An unknown FILTRO is a 400.
    EXPECT_EQ(bad.status, 400);
}

// ---- amounts at the edges of what the store keeps -----------------------------------------------

const QString BoundMessage = "O campo %1 aceita no máximo 9.999.999.999.999,99.";

TEST_P(FinanceTest, AmountsUpToTheBoundReadBackExactlyAndLargerOnesAreRefused)
{
    // The largest amount the fields take, as BoundMessage writes it.
    const char* max = "9999999999999.99";
    // At the bound: an open entry, a cash payment with the largest discount and a transfer read back
    // to the cent on both back ends (a 16-digit amount used to read back as 100.000.000.000.000,00).
    const qint64 open = writeOk(6, *receivable(0, m(max), D0, D0));
    // A value of max with a discount of max - 0.01 leaves a total of 0.01, all of it paid.
    auto cash = payable(0, m(max), D0, D0);
    cash->edit();
    cash->fieldByName("T07_Quitacao")->setValue(D0);
    cash->fieldByName("T07_Juros")->setValue(m("-9999999999999.98"));
    cash->fieldByName("T07_Pago")->setValue(m("0.01"));
    cash->fieldByName("T07_NumBanco")->setValue(mk.banco);
    cash->post();
    const qint64 paid = writeOk(7, *cash);
    auto entry = openRow(6, open);
    EXPECT_EQ(entry->fieldByName("T06_Valor")->asMoney(), money(max));
    EXPECT_EQ(entry->fieldByName("T06_Total")->asMoney(), money(max));
    auto settled = search(57, QString::number(paid), D0, D0);
    ASSERT_EQ(settled->recordCount(), 1);
    settled->first();
    EXPECT_EQ(settled->fieldByName("T07_Valor")->asMoney(), money(max));
    EXPECT_EQ(settled->fieldByName("T07_Juros")->asMoney(), money("-9999999999999.98"));
    EXPECT_EQ(settled->fieldByName("T07_Total")->asMoney(), money("0.01"));
    const QString banks = tag();
    // A second bank of this branch, written through kind 10, receives the transfer.
    const qint64 credit = writeOk(10, *oneRow({{"T10_NumBanco", FT::Integer, 0},
                                              {"T10_Banco", FT::String, banks + " CRED"},
                                              {"T10_NumFilial", FT::Integer, mk.filial}}));
    auto transfer = [&](const QVariant& total) {
        return oneRow({{"T12_NumTransf", FT::Integer, 0},
                       {"T12_NumBanco_D", FT::Integer, mk.banco},
                       {"T12_NumBanco_C", FT::Integer, credit},
                       {"T12_Data", FT::Date, D0},
                       {"T12_Obs1", FT::String, banks, 60},
                       {"T12_Total", FT::Money, total},
                       {"T12_Cheque", FT::Integer, 0}});
    };
    const qint64 t12 = writeOk(12, *transfer(m(max)));
    MemTable transfers;
    HttpResult r = api().queryParams(12, QString::number(t12), "", "", "");
    ASSERT_EQ(r.status, 200) << r.text().toStdString();
    r.loadInto(transfers);
    transfers.first();
    EXPECT_EQ(transfers.fieldByName("T12_Total")->asMoney(), money(max));

    // Beyond it: 400 naming the field, nothing stored.
    const qint64 before = server().count("T06_ARECEB") + server().count("T07_APAGAR");
    struct Case
    {
        const char* what;
        int flag;
        std::function<std::unique_ptr<MemTable>()> row;
        QString message;
    };
    // The outer lambdas capture by reference, but the returned closures copy the field, the value
    // and this, since they run after the outer call has returned.
    auto receivableWith = [&](const char* field, const QVariant& v) {
        return [=, this] {
            auto t = receivable(0, m("10"), D0, D0);
            t->edit();
            t->fieldByName(field)->setValue(v);
            t->post();
            return t;
        };
    };
    auto cashWith = [&](const char* valor, const char* juros) {
        return [=, this] {
            auto t = receivable(0, m(valor), D0, D0);
            t->edit();
            t->fieldByName("T06_Quitacao")->setValue(D0);
            t->fieldByName("T06_Juros")->setValue(m(juros));
            t->fieldByName("T06_Recebido")->setValue(m("1"));
            t->fieldByName("T06_NumBanco")->setValue(mk.banco);
            t->post();
            return t;
        };
    };
    // Each case steps just past a bound: one cent over the value, a discount below the lowest, a
    // total pushed over by its interest, and a transfer.
    const std::vector<Case> cases = {
        {"one cent over", 6, receivableWith("T06_Valor", m("10000000000000.00")), BoundMessage.arg("T06_Valor")},
        {"the amount that blanked the lists", 6, receivableWith("T06_Valor", m("922337203685477.58")),
         BoundMessage.arg("T06_Valor")},
        {"text beyond 64 bits", 6,
         [&] {
             // The same row with the amount as text, as a hand-written document may send it.
             auto t = receivable(0, m("10"), D0, D0);
             // Copies the row's columns with T06_Valor turned into a 40-wide string, then puts in
             // 10^20 as text, a number past any 64-bit integer.
             auto row = std::make_unique<MemTable>();
             for (int i = 0; i < t->fieldCount(); ++i) {
                 const bool text = t->fieldDef(i).name == "T06_Valor";
                 row->addField(t->fieldDef(i).name, text ? FT::String : t->fieldDef(i).type,
                               text ? 40 : t->fieldDef(i).size);
             }
             row->open();
             row->append();
             for (int i = 0; i < t->fieldCount(); ++i)
                 row->fieldByName(t->fieldDef(i).name)->setValue(t->fieldByName(t->fieldDef(i).name)->value());
             row->fieldByName("T06_Valor")->setValue(QString("100000000000000000000"));
             row->post();
             return row;
         },
         BoundMessage.arg("T06_Valor")},
        {"discount under the bound", 6, cashWith("10", "-10000000000000"),
         "O campo T06_Juros aceita no mínimo -9.999.999.999.999,99."},
        {"value plus interest over the bound", 6, cashWith(max, "0.01"), BoundMessage.arg("T06_Total")},
        {"transfer", 12, [&] { return transfer(m("10000000000000")); }, BoundMessage.arg("T12_Total")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        r = api().write(c.flag, *c.row());
        EXPECT_EQ(r.status, 400);
        EXPECT_EQ(r.text().toStdString(), c.message.toStdString());
    }
    EXPECT_EQ(server().count("T06_ARECEB") + server().count("T07_APAGAR"), before);
    // A single settlement over the bound is refused the same way.
    r = settle(api(), open, D0, "0.01", "1");
    // The max entry settled with 0.01 interest has a total of max + 0.01, which is over the bound.
    EXPECT_EQ(r.status, 400);
    EXPECT_EQ(r.text().toStdString(), BoundMessage.arg("T06_Total").toStdString());
    // Amounts this large would only disturb the totals of other tests over every branch.
    server().exec("DELETE FROM T12_TRANSF WHERE T12_NumTransf = ?", {t12});
    server().exec("DELETE FROM T06_ARECEB WHERE T06_NumFilial = ?", {mk.filial});
    server().exec("DELETE FROM T07_APAGAR WHERE T07_NumFilial = ?", {mk.filial});
}

TEST_P(FinanceTest, TotalsBeyondMoneysRangeAreRefusedAndALegacyAmountKeepsTheListing)
{
    const QDate today = QDate::currentDate();
    // An amount stored before amounts were bounded, beyond the last cent Money holds on SQLite
    // (a double there): the branch's listing still answers, with the row at the range's edge.
    const qint64 legacy = writeOk(6, *receivable(0, m("1"), today, today));
    const qint64 normal = writeOk(6, *receivable(0, m("2.50"), today, today));
    // The amount is written straight into the table, bypassing the checks the API applies to new
    // amounts.
    server().exec("UPDATE T06_ARECEB SET T06_Valor = 922337203685477.58, T06_Total = 922337203685477.58 "
                  "WHERE T06_NumTitulo = ?",
                  {legacy});
    auto list = search(6, "", today, today);
    ASSERT_EQ(list->recordCount(), 2);
    // locate leaves the cursor on the legacy row.
    ASSERT_TRUE(list->locate("T06_NumTitulo", legacy));
    EXPECT_EQ(list->fieldByName("T06_Valor")->asMoney(), money("922337203685477.58"));
    // A total over it is refused, never wrapped to a negative figure; its deletion restores the dashboard.
    const QString tooLarge = "O total excede o limite de valores do sistema.";
    // The dashboard's total over the legacy amount plus 2.50 is refused rather than wrapped to a
    // negative figure.
    HttpResult r = api().query(60, QString::number(mk.filial), false);
    EXPECT_EQ(r.status, 400);
    EXPECT_EQ(r.text().toStdString(), tooLarge.toStdString());
    // The legacy entry is deleted at version 0; only the 2.50 remains for today.
    ASSERT_EQ(api().remove(6, legacy, 0).status, 200);
    r = api().query(60, QString::number(mk.filial), false);
    ASSERT_EQ(r.status, 200) << r.text().toStdString();
    MemTable d;
    r.loadInto(d);
    d.first();
    EXPECT_EQ(d.fieldByName("qReceberDia")->asMoney(), money("2.50"));
    ASSERT_EQ(api().remove(6, normal, 0).status, 200);

    // 93 entries at the bound, 47 due on one day and 46 on the next: each day's sum fits, the
    // month's does not (the chart adds the days up).
    const QDate day(2031, 5, 10);
    // The first row's values are copied into 92 more rows. Row 0 and rows 1 to 46 fall due on
    // 'day' (47 rows), and rows 47 to 92 on the next day (46 rows).
    auto rows = receivable(0, m("9999999999999.99"), day, day);
    rows->first();
    QVariantList values;
    for (int i = 0; i < rows->fieldCount(); ++i)
        values << rows->fieldByName(rows->fieldDef(i).name)->value();
    for (int n = 1; n < 93; ++n) {
        rows->append();
        for (int i = 0; i < rows->fieldCount(); ++i)
            rows->fieldByName(rows->fieldDef(i).name)->setValue(values[i]);
        // 47 × 9,999,999,999,999.99 is about 4.70 × 10^14, and 46 of them about 4.60 × 10^14, each
        // under the 922,337,203,685,477.58 used above. Their sum, about 9.30 × 10^14, is over it.
        rows->fieldByName("T06_Vencimento")->setValue(n < 47 ? day : day.addDays(1));
        rows->post();
    }
    r = api().write(6, *rows, false);
    ASSERT_EQ(r.status, 200) << r.text().toStdString();
    const QJsonObject chart{{"FILIAL", QString::number(mk.filial)},
                            {"DATA1", day.toString("dd/MM/yyyy")},
                            {"DATA2", day.addDays(1).toString("dd/MM/yyyy")},
                            {"FILTRO", "APAGAR"}};
    // The chart adds the two days together and refuses the month's total.
    r = api().report("FormGRF_DESPES_Receit", chart);
    EXPECT_EQ(r.status, 400);
    EXPECT_EQ(r.text().toStdString(), tooLarge.toStdString());
    // These bound-sized rows are removed, so they do not disturb other tests' totals.
    server().exec("DELETE FROM T06_ARECEB WHERE T06_NumFilial = ?", {mk.filial});
}

// ---- row versions and audit rows ---------------------------------------------------------------

const QString Stale = "O registro foi alterado por outro usuário. Consulte-o novamente antes de gravar.";

// A copy of the current row of 't' without one of its fields (a client that does not send it).
std::unique_ptr<MemTable> without(MemTable& t, const QString& field)
{
    // Copies every column except 'field', and only the current row of 't', so a table of many rows
    // yields a single row.
    auto c = std::make_unique<MemTable>();
    for (int i = 0; i < t.fieldCount(); ++i)
        if (t.fieldDef(i).name != field) c->addField(t.fieldDef(i));
    c->open();
    c->append();
    for (int i = 0; i < t.fieldCount(); ++i)
        if (t.fieldDef(i).name != field) c->fieldByName(t.fieldDef(i).name)->setValue(t.field(i)->value());
    c->post();
    return c;
}

TEST_P(FinanceTest, StaleEditsAreRefusedAndChangeNothing)
{
    // Open entry: two users list it, the first saves, the second's save is stale.
    const qint64 a = writeOk(6, *receivable(0, m("100.00"), D0, D0.addDays(10)));
    // Both users list the entry at version 0. The first save moves it to 1, and the second save,
    // still at 0, is stale.
    auto first = openRow(6, a), second = openRow(6, a);
    EXPECT_EQ(first->fieldByName("T06_Versao")->asInteger(), 0);
    first->edit();
    first->fieldByName("T06_Valor")->setValue(m("111"));
    first->post();
    EXPECT_EQ(writeOk(6, *first), a);
    EXPECT_EQ(openRow(6, a)->fieldByName("T06_Versao")->asInteger(), 1);
    second->edit();
    second->fieldByName("T06_Valor")->setValue(m("222"));
    second->post();
    HttpResult r = api().write(6, *second);
    EXPECT_EQ(r.status, 409);
    EXPECT_EQ(r.text(), Stale);
    EXPECT_EQ(dbMoney("SELECT T06_Valor FROM T06_ARECEB WHERE T06_NumTitulo = ?", {a}), money("111"));
    // Read again, it saves.
    auto fresh = openRow(6, a);
    fresh->edit();
    fresh->fieldByName("T06_Valor")->setValue(m("222"));
    fresh->post();
    EXPECT_EQ(writeOk(6, *fresh), a);

    // Single settlement over a stale row: still open, no remainder.
    second = openRow(6, a);
    // The entry is at version 2 by now. 'second' reads it, 'fresh' saves first (moving it to 3),
    // so the settlement is stale: no date is set and no remainder is made.
    second->edit();
    second->fieldByName("T06_Quitacao")->setValue(D0.addDays(1));
    second->fieldByName("T06_Recebido")->setValue(m("100"));
    second->fieldByName("T06_NumBanco")->setValue(mk.banco);
    second->post();
    fresh = openRow(6, a);
    fresh->edit();
    fresh->fieldByName("T06_Obs2")->setAsString("outro usuário");
    fresh->post();
    EXPECT_EQ(writeOk(6, *fresh), a);
    r = api().write(6, *second);
    EXPECT_EQ(r.status, 409);
    EXPECT_EQ(r.text(), Stale);
    EXPECT_TRUE(server().scalar("SELECT T06_Quitacao FROM T06_ARECEB WHERE T06_NumTitulo = ?", {a}).isNull());
    EXPECT_EQ(server().scalar("SELECT COUNT(*) FROM T06_ARECEB WHERE T06_OrigParcial = ?", {a}).toInt(), 0);

    // Batch: one marked row changed since the listing, nothing of the batch is settled.
    const qint64 p1 = writeOk(7, *payable(0, m("60.00"), D0, D0, 3));
    // 60.00 in three payables of 20.00. The middle one is edited after the listing, so only its
    // version in the browse is out of date.
    auto browse = search(7, "", D0, D0.addDays(90));
    ASSERT_EQ(browse->recordCount(), 3);
    auto middle = openRow(7, p1 + 1);
    middle->edit();
    middle->fieldByName("T07_Obs1")->setAsString("Compra revista");
    middle->post();
    EXPECT_EQ(writeOk(7, *middle), p1 + 1);
    r = api().update(7, *markRows(*browse, {p1, p1 + 1, p1 + 2}, D0.addDays(1), mk.banco, "T07_"));
    EXPECT_EQ(r.status, 409);
    // The refusal names the middle entry. Nothing is settled, not even p1, which comes before it,
    // and no change is audited for p1.
    EXPECT_EQ(r.text(), QString("Lançamento %1: ").arg(p1 + 1) + Stale);
    EXPECT_EQ(search(57, "", D0, D0.addDays(1))->recordCount(), 0);
    EXPECT_EQ(
        server().scalar("SELECT COUNT(*) FROM AUDITORIA WHERE tabela = 'T07_APAGAR' AND chave = ? AND operacao = 'A'",
                        {p1})
            .toInt(),
        0);

    // Settled entry edited by two users.
    ASSERT_EQ(settle(api(), a, D0.addDays(2), "0", "222").status, 200);
    // The entry now holds 222, so receiving 222 settles it in full. Both listings are read at the
    // same version, and the first save wins.
    auto s1 = search(56, QString::number(a), D0, D0), s2 = search(56, QString::number(a), D0, D0);
    s1->first();
    s2->first();
    s1->edit();
    s1->fieldByName("T06_Documento")->setAsString("UM");
    s1->post();
    EXPECT_EQ(writeOk(56, *s1), a);
    s2->edit();
    s2->fieldByName("T06_Documento")->setAsString("DOIS");
    s2->post();
    r = api().write(56, *s2);
    EXPECT_EQ(r.status, 409);
    EXPECT_EQ(r.text(), Stale);
    EXPECT_EQ(q("SELECT T06_Documento FROM T06_ARECEB WHERE T06_NumTitulo = ?", {a}), "UM");

    // Transfer edited by two users.
    auto transfer = oneRow({{"T12_NumTransf", FT::Integer, 0},
                            {"T12_NumBanco_D", FT::Integer, mk.banco},
                            {"T12_NumBanco_C", FT::Integer, mk.bancoOutra},
                            {"T12_Data", FT::Date, D0},
                            {"T12_Obs1", FT::String, "Depósito"},
                            {"T12_Total", FT::Money, m("5")}});
    const qint64 tk = writeOk(12, *transfer);
    // Lists the transfer by its number, with no branch.
    auto listTransfer = [&] {
        auto t = std::make_unique<MemTable>();
        const HttpResult ans = api().queryParams(12, QString::number(tk), "", "", "");
        EXPECT_EQ(ans.status, 200);
        ans.loadInto(*t);
        t->first();
        return t;
    };
    auto t1 = listTransfer(), t2 = listTransfer();
    t1->edit();
    t1->fieldByName("T12_Total")->setValue(m("6"));
    t1->post();
    EXPECT_EQ(writeOk(12, *t1), tk);
    t2->edit();
    t2->fieldByName("T12_Total")->setValue(m("7"));
    t2->post();
    r = api().write(12, *t2);
    EXPECT_EQ(r.status, 409);
    EXPECT_EQ(r.text(), Stale);
    EXPECT_EQ(dbMoney("SELECT T12_Total FROM T12_TRANSF WHERE T12_NumTransf = ?", {tk}), money("6"));

    // An edit that does not name the version it read is refused whatever the row holds.
    const qint64 b = writeOk(6, *receivable(0, m("10.00"), D0, D0));
    // Sends the row without its version column and expects a 409 whose text names that column.
    auto noVersion = [&](int flag, MemTable& row, const char* field) {
        SCOPED_TRACE(field);
        auto bare = without(row, field);
        const HttpResult ans = flag == -7 ? api().update(7, *bare) : api().write(flag, *bare);
        EXPECT_EQ(ans.status, 409);
        EXPECT_TRUE(ans.text().contains(QString("versão do registro (%1)").arg(field)))
            << ans.text().toStdString();
    };
    auto open = openRow(6, b);
    noVersion(6, *open, "T06_Versao");
    auto settledRow = search(56, QString::number(a), D0, D0);
    settledRow->first();
    noVersion(56, *settledRow, "T06_Versao");
    auto tr = listTransfer();
    noVersion(12, *tr, "T12_Versao");
    auto batch = markRows(*browse, {p1}, D0.addDays(1), mk.banco, "T07_");
    batch->first();
    auto bare = without(*batch, "T07_Versao"); // only the first row: the marked one
    r = api().update(7, *bare);
    EXPECT_EQ(r.status, 409);
    EXPECT_TRUE(r.text().startsWith(QString("Lançamento %1: ").arg(p1))) << r.text().toStdString();
    // b's value is unchanged, and nothing was paid.
    EXPECT_EQ(dbMoney("SELECT T06_Valor FROM T06_ARECEB WHERE T06_NumTitulo = ?", {b}), money("10"));
    EXPECT_EQ(search(57, "", D0, D0.addDays(1))->recordCount(), 0);
}

struct AuditEntry
{
    // The operation letter and the routine, the user's number, and the before and after values
    // parsed from the audit row's JSON.
    QString op, rotina;
    int user = 0;
    QJsonObject before, after;
};

TEST_P(FinanceTest, EachChangeOfAnEntryOrTransferLeavesAnAuditRow)
{
    // Reads the audit rows of one table and key in id order and parses their JSON columns into
    // objects.
    auto audit = [&](const QString& table, qint64 key) {
        QSqlQuery rows = server().db().exec("SELECT operacao, rotina, num_usuario, antes, depois FROM AUDITORIA"
                                            " WHERE tabela = ? AND chave = ? ORDER BY id",
                                            {table, key});
        std::vector<AuditEntry> out;
        while (rows.next())
            out.push_back({rows.value(0).toString(), rows.value(1).toString(), rows.value(2).toInt(),
                           QJsonDocument::fromJson(rows.value(3).toString().toUtf8()).object(),
                           QJsonDocument::fromJson(rows.value(4).toString().toUtf8()).object()});
        return out;
    };
    // Exact text, or a number where SQLite gave the stored value back as one.
    auto moneyOf = [](const QJsonValue& v) {
        // A number is taken as an amount in cents: 8.25 becomes 825 cents, then 825 ×
        // (Money::Scale / 100) units. A text is parsed exactly.
        return v.isDouble() ? Money::fromUnits(qint64(std::llround(v.toDouble() * 100)) * (Money::Scale / 100))
                            : *Money::parse(QStringView(v.toString()));
    };
    auto ops = [](const std::vector<AuditEntry>& v) {
        QStringList o;
        for (const AuditEntry& e : v)
            o << e.op;
        return o.join("");
    };

    // Two instalments: one insert row each.
    const qint64 a = writeOk(6, *receivable(0, m("100.00"), D0, D0, 2));
    // 100.00 in two instalments of 50. Each gets a single insert row under its own key, by user 1
    // with routine "Teste" and an empty before.
    for (qint64 key : {a, a + 1}) {
        const auto rows = audit("T06_ARECEB", key);
        ASSERT_EQ(ops(rows), "I");
        EXPECT_EQ(rows[0].rotina, "Teste");
        EXPECT_EQ(rows[0].user, 1);
        EXPECT_TRUE(rows[0].before.isEmpty());
        EXPECT_EQ(moneyOf(rows[0].after.value("T06_Valor")), money("50"));
        EXPECT_EQ(rows[0].after.value("T06_NumCliente").toInteger(), mk.cliente);
    }

    // Partial settlement: the entry's change and its remainder's insert.
    ASSERT_EQ(settle(api(), a, D0.addDays(1), "0", "30").status, 200);
    // Settling 30 of 50 adds a change row to the entry, and the 20 remainder gets an insert row of
    // its own.
    auto rows = audit("T06_ARECEB", a);
    ASSERT_EQ(ops(rows), "IA");
    EXPECT_TRUE(rows[1].before.value("T06_Quitacao").isNull());
    EXPECT_EQ(rows[1].after.value("T06_Quitacao").toString(), D0.addDays(1).toString(Qt::ISODate));
    EXPECT_EQ(moneyOf(rows[1].before.value("T06_Recebido")), Money());
    EXPECT_EQ(moneyOf(rows[1].after.value("T06_Recebido")), money("30"));
    EXPECT_EQ(rows[1].after.value("T06_NumBanco").toInteger(), mk.banco);
    EXPECT_FALSE(rows[1].after.contains("T06_Valor")); // unchanged columns stay out
    const qint64 remainder =
        server().scalar("SELECT T06_NumTitulo FROM T06_ARECEB WHERE T06_OrigParcial = ?", {a}).toLongLong();
    rows = audit("T06_ARECEB", remainder);
    ASSERT_EQ(ops(rows), "I");
    EXPECT_EQ(moneyOf(rows[0].after.value("T06_Valor")), money("20"));
    EXPECT_EQ(rows[0].after.value("T06_OrigParcial").toInteger(), a);

    // Batch settlement: one row per settled entry.
    auto browse = search(6, "", D0, D0.addDays(60));
    // A batch marking only a+1 adds its change row with the full 50 received. The remainder is
    // listed but not marked.
    ASSERT_EQ(api().update(56, *markRows(*browse, {a + 1}, D0.addDays(2), mk.banco)).status, 200);
    rows = audit("T06_ARECEB", a + 1);
    ASSERT_EQ(ops(rows), "IA");
    EXPECT_TRUE(rows[1].before.value("T06_Quitacao").isNull());
    EXPECT_EQ(rows[1].after.value("T06_Quitacao").toString(), D0.addDays(2).toString(Qt::ISODate));
    EXPECT_EQ(moneyOf(rows[1].after.value("T06_Recebido")), money("50"));
    EXPECT_EQ(audit("T06_ARECEB", remainder).size(), 1u); // not marked: untouched

    // Deletion of a settled entry: the values it had.
    ASSERT_EQ(api().remove(6, a, 1, "FormT06_RECEBI_Exclui").status, 200);
    // The routine name passed to remove is the one the audit row records. The entry is at version
    // 1 after its settlement.
    rows = audit("T06_ARECEB", a);
    ASSERT_EQ(ops(rows), "IAE");
    EXPECT_EQ(rows[2].rotina, "FormT06_RECEBI_Exclui");
    EXPECT_EQ(moneyOf(rows[2].before.value("T06_Recebido")), money("30"));
    EXPECT_EQ(rows[2].before.value("T06_NumTitulo").toInteger(), a);
    EXPECT_TRUE(rows[2].after.isEmpty());

    // Transfers: insert, edit, delete.
    auto transfer = oneRow({{"T12_NumTransf", FT::Integer, 0},
                            {"T12_NumBanco_D", FT::Integer, mk.banco},
                            {"T12_NumBanco_C", FT::Integer, mk.bancoOutra},
                            {"T12_Data", FT::Date, D0},
                            {"T12_Obs1", FT::String, "Depósito"},
                            {"T12_Total", FT::Money, m("5")},
                            {"T12_Versao", FT::Integer, 0}});
    const qint64 tk = writeOk(12, *transfer);
    transfer->edit();
    transfer->fieldByName("T12_NumTransf")->setAsInteger(int(tk));
    transfer->fieldByName("T12_Total")->setValue(m("8.25"));
    transfer->post();
    EXPECT_EQ(writeOk(12, *transfer), tk);
    ASSERT_EQ(api().remove(12, tk, 1).status, 200);
    rows = audit("T12_TRANSF", tk);
    // The transfer's change row holds only T12_Total in its after, the one column that changed.
    ASSERT_EQ(ops(rows), "IAE");
    EXPECT_EQ(moneyOf(rows[1].before.value("T12_Total")), money("5"));
    EXPECT_EQ(moneyOf(rows[1].after.value("T12_Total")), money("8.25"));
    EXPECT_EQ(QStringList(rows[1].after.keys()), QStringList{"T12_Total"});
    // The deletion's before carries the last value, 8.25.
    EXPECT_EQ(moneyOf(rows[2].before.value("T12_Total")), money("8.25"))
        << QJsonDocument(rows[2].before).toJson().constData();
}

// User A lists an open entry; user B settles part of it; A's delete, made over what he listed, must
// neither delete nor move it: the remainder would stay open without its settled entry.
TEST_P(FinanceTest, DeleteOverAStaleListingIsRefusedAndMovesNothing)
{
    const qint64 k = writeOk(6, *receivable(0, m("100.00"), D0, D0.addDays(10)));
    // Version 0, read before the partial settlement moves it on.
    const qint64 listed = openRow(6, k)->fieldByName("T06_Versao")->asLargeInt();
    ASSERT_EQ(settle(api(), k, D0.addDays(1), "0", "40").status, 200);

    // The listed version is out of date, so the deletion is refused.
    HttpResult r = api().remove(6, k, listed);
    EXPECT_EQ(r.status, 409);
    EXPECT_EQ(r.text(), Stale);
    // A deletion with no version is refused and asks for the version instead.
    r = api().remove(6, k, std::nullopt);
    EXPECT_EQ(r.status, 409);
    EXPECT_EQ(r.text(), "A exclusão não informou a versão do registro (T06_Versao). Consulte-o novamente "
                        "antes de excluir.");
    // Neither refusal moved the entry: nothing is in T06_EXCLUI, 40 is received and the 60
    // remainder is still open.
    EXPECT_EQ(server().scalar("SELECT COUNT(*) FROM T06_EXCLUI WHERE T06_NumTitulo = ?", {k}).toInt(), 0);
    EXPECT_EQ(dbMoney("SELECT T06_Recebido FROM T06_ARECEB WHERE T06_NumTitulo = ?", {k}), money("40"));
    EXPECT_EQ(dbMoney("SELECT T06_Valor FROM T06_ARECEB WHERE T06_OrigParcial = ?", {k}), money("60"));

    // Read again, the settled entry is deleted (kept for the reports) at the version now listed.
    auto settled = search(56, QString::number(k), D0, D0);
    ASSERT_EQ(settled->recordCount(), 1);
    settled->first();
    // Deleting at the version listed now goes through.
    ASSERT_EQ(api().remove(6, k, settled->fieldByName("T06_Versao")->asLargeInt()).status, 200);
    EXPECT_EQ(server().scalar("SELECT COUNT(*) FROM T06_EXCLUI WHERE T06_NumTitulo = ?", {k}).toInt(), 1);

    // Payables and transfers alike: an edit meanwhile makes the listed version stale.
    const qint64 p = writeOk(7, *payable(0, m("20.00"), D0, D0));
    // Editing the payable to 25 moves it to version 1, so a deletion at 0 is stale.
    auto edited = payable(p, m("25.00"), D0, D0);
    ASSERT_EQ(api().write(7, *edited).status, 200);
    r = api().remove(7, p, 0);
    EXPECT_EQ(r.status, 409);
    EXPECT_EQ(r.text(), Stale);
    EXPECT_EQ(dbMoney("SELECT T07_Valor FROM T07_APAGAR WHERE T07_NumTitulo = ?", {p}), money("25"));
    EXPECT_EQ(api().remove(7, p, 1).status, 200);

    auto transfer = oneRow({{"T12_NumTransf", FT::Integer, 0},
                            {"T12_NumBanco_D", FT::Integer, mk.banco},
                            {"T12_NumBanco_C", FT::Integer, mk.bancoOutra},
                            {"T12_Data", FT::Date, D0},
                            {"T12_Obs1", FT::String, "Depósito"},
                            {"T12_Total", FT::Money, m("5")},
                            {"T12_Versao", FT::Integer, 0}});
    const qint64 tk = writeOk(12, *transfer);
    transfer->edit();
    transfer->fieldByName("T12_NumTransf")->setAsInteger(int(tk));
    transfer->fieldByName("T12_Total")->setValue(m("7"));
    transfer->post();
    ASSERT_EQ(writeOk(12, *transfer), tk);
    // Both a stale version and no version are refused. r keeps the last answer, the one with no
    // version, whose text names T12_Versao.
    for (const std::optional<qint64>& v : {std::optional<qint64>(0), std::optional<qint64>()}) {
        r = api().remove(12, tk, v);
        EXPECT_EQ(r.status, 409);
    }
    EXPECT_EQ(r.text(), "A exclusão não informou a versão do registro (T12_Versao). Consulte-o novamente "
                        "antes de excluir.");
    EXPECT_EQ(server().scalar("SELECT COUNT(*) FROM T12_EXCLUI WHERE T12_NumTransf = ?", {tk}).toInt(), 0);
    EXPECT_EQ(server().scalar("SELECT COUNT(*) FROM T12_TRANSF WHERE T12_NumTransf = ?", {tk}).toInt(), 1);
    // Version 1, the current one, goes through.
    EXPECT_EQ(api().remove(12, tk, 1).status, 200);
}

// Settlement, deletion and edit of one listed entry sent at once: one of them is made, and a
// remainder never stays open without its settled entry.
TEST_P(FinanceTest, SettleDeleteAndEditAtOnceNeverOrphanARemainder)
{
    // Three clients are signed in once and reused over the eight rounds.
    std::unique_ptr<ApiClient> clients[3];
    for (auto& c : clients) {
        c = newClient();
        ASSERT_EQ(c->login("ADMIN", "ADMIN").status, 200);
    }
    for (int round = 0; round < 8; ++round) {
        SCOPED_TRACE(round);
        const qint64 k = writeOk(6, *receivable(0, m("100.00"), D0, D0.addDays(round)));
        auto settlement = openRow(6, k);
        // The settlement row, the edit row and the deletion all carry the same listed version.
        const qint64 listed = settlement->fieldByName("T06_Versao")->asLargeInt();
        settlement->edit();
        settlement->fieldByName("T06_Quitacao")->setValue(D0.addDays(1));
        settlement->fieldByName("T06_Recebido")->setValue(m("40"));
        settlement->fieldByName("T06_NumBanco")->setValue(mk.banco);
        settlement->post();
        auto edit = openRow(6, k);
        edit->edit();
        edit->fieldByName("T06_Obs1")->setAsString("Editado");
        edit->post();

        std::atomic<int> ready{0};
        HttpResult results[3];
        std::vector<std::thread> threads;
        // Thread 0 settles 40 of 100, thread 1 deletes at the listed version and thread 2 edits.
        // All three start together after the gate.
        for (int i = 0; i < 3; ++i)
            threads.emplace_back([&, i] {
                ++ready;
                while (ready.load() < 3) {
                }
                results[i] = i == 0   ? clients[i]->write(6, *settlement)
                             : i == 1 ? clients[i]->remove(6, k, listed)
                                      : clients[i]->write(6, *edit);
            });
        for (auto& t : threads)
            t.join();
        int made = 0;
        for (const HttpResult& r : results) {
            made += r.status == 200;
            // The losers get 404 (already deleted) or 409 (stale or settled); any other status is
            // a failure.
            EXPECT_TRUE(r.status == 200 || r.status == 404 || r.status == 409)
                << r.status << " " << r.text().toStdString();
        }
        EXPECT_EQ(made, 1) << results[0].text().toStdString() << " / " << results[1].text().toStdString()
                           << " / " << results[2].text().toStdString();
        const int remainders =
            server().scalar("SELECT COUNT(*) FROM T06_ARECEB WHERE T06_OrigParcial = ?", {k}).toInt();
        const int settledStored =
            server()
                .scalar(
                    "SELECT COUNT(*) FROM T06_ARECEB WHERE T06_NumTitulo = ? AND T06_Quitacao IS NOT NULL",
                    {k})
                .toInt();
        // Deleting an open entry keeps no copy, so T06_EXCLUI stays empty whichever write wins.
        EXPECT_EQ(server().scalar("SELECT COUNT(*) FROM T06_EXCLUI WHERE T06_NumTitulo = ?", {k}).toInt(), 0);
        // A remainder left without its settled entry would show as more remainders than settled
        // rows, so the two counts must match: 0 and 0, or 1 and 1.
        EXPECT_EQ(remainders, settledStored) << branchStory();
        // A remainder exists exactly when the settlement won.
        EXPECT_EQ(results[0].status == 200, remainders == 1);
    }
}

ORV_SERVER_SUITE(FinanceTest);

// A server killed in the middle of an insert of many instalments leaves none of them: the request's
// one transaction is lost whole. The kill is made while the server holds its write transaction
// (seen from outside: SQLite's write lock taken, PostgreSQL's session inside a transaction).
class FinanceCrashTest : public ServerTest
{
};

TEST_P(FinanceCrashTest, KilledDuringAnInstalmentInsertLeavesNoneOfThem)
{
    // A server of its own, on this round's back end, so the kill leaves the shared server
    // untouched.
    ServerOptions o;
    o.backend = GetParam();
    TestServer s(o);
    ApiClient admin(s.baseUrl());
    ASSERT_EQ(admin.login("ADMIN", "ADMIN").status, 200);
    const Masters mk = makeMasters(s, admin);
    // 9999 instalments a day apart, all sent in one request.
    auto row = receivableRow(mk, 0, m("99999.99"), D0, D0, 9999, 1);
    // killDuringWrite reports whether the kill landed inside the write's transaction. The write
    // runs on its own client with the administrator's token, so it needs no login.
    const bool caught = killDuringWrite(s, {"INSERT INTO T06"}, [&] {
        ApiClient c(s.baseUrl());
        c.token = admin.token;
        c.write(6, *row);
    });
    const int stored =
        s.scalar("SELECT COUNT(*) FROM T06_ARECEB WHERE T06_NumFilial = ?", {mk.filial}).toInt();
    // Whatever happened, the store holds either all 9999 instalments or none; a kill inside the
    // transaction must leave none.
    EXPECT_TRUE(stored == 0 || stored == 9999) << stored;
    if (caught) {
        EXPECT_EQ(stored, 0);
    }
    // Prints where the kill landed and how many instalments were stored.
    std::printf("killed %s the transaction; instalments stored: %d\n", caught ? "inside" : "outside", stored);
}

ORV_SERVER_SUITE(FinanceCrashTest);

} // namespace
