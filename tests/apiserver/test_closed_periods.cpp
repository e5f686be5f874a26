// Closed periods over HTTP: every kind of write refused on or before a branch's closing date and
// accepted after it; closing forward, reopening only with a reason (and its history); the
// exception of one user and its end; and on PostgreSQL the triggers against a direct write.
#include "support/DataSetRows.h"
#include "support/FinanceFixture.h"
#include "support/ServerFixture.h"

#include <QDate>
#include <functional>

using namespace orv;
using namespace orv::test;
using FT = orv::FieldType;

namespace {

// The three dates put each write on a known side of the close: Inside is 20 March, eleven days
// before the closing of 31 March, and After is 10 April, ten days past it.
const QDate Closing(2024, 3, 31);
const QDate Inside(2024, 3, 20);
const QDate After(2024, 4, 10);

// Turns a decimal literal into a Money inside a QVariant; the parse result is dereferenced without
// a check, so the text has to be a valid amount.
QVariant m(const char* text)
{
    return QVariant::fromValue(*Money::parse(std::string_view(text)));
}

class ClosedPeriodsTest : public ServerTest
{
public: // the table of write kinds below builds its writes with these
    using ServerTest::api;
    using ServerTest::server;
    // Masters of the branch under test. The table test replaces them before every case, so each
    // case starts on a branch that was never closed.
    Masters mk;

    void SetUp() override
    {
        ServerTest::SetUp();
        // A skipped run has no server to make masters on, so SetUp stops here.
        if (IsSkipped()) return;
        mk = makeMasters(server(), api());
    }

    // Rebuilds the exact refusal text from two parts: the branch's name, read straight from
    // T00_FILIAL, and the date written dd/MM/yyyy, so the default date gives 31/03/2024. Callers
    // compare whole texts, or their endings, against it.
    QString closedMessage(const QDate& closing = Closing)
    {
        const QString name = server().scalar("SELECT T00_Filial FROM T00_FILIAL WHERE T00_NumFilial = ?",
                                             {mk.filial}).toString();
        return QString("O período até %1 está fechado para a filial %2.").arg(closing.toString("dd/MM/yyyy"), name);
    }

    // An invalid QDate is sent as a null T15_Data, which is how the reopening test asks for the
    // close to be cleared. T15_Motivo is declared 200 wide.
    static std::unique_ptr<MemTable> closingRow(int filial, const QDate& day, const QString& motivo = {})
    {
        return oneRow({{"T00_NumFilial", FT::Integer, filial},
                       {"T15_Data", FT::Date, day.isValid() ? QVariant(day) : QVariant()},
                       {"T15_Motivo", FT::String, motivo, 200}});
    }

    // Sends the closing row for this branch as write kind 72, by the administrator unless another
    // client is given. The result comes back unchecked so that callers can assert refusals.
    HttpResult close(const QDate& day, const QString& motivo = {}, ApiClient* c = nullptr)
    {
        return (c ? *c : api()).write(72, *closingRow(mk.filial, day, motivo));
    }

    // Expects 200 and returns the body read as a number, the saved key. On a refusal the EXPECT
    // records the failure and the return is 0.
    qint64 writeOk(int flag, const MemTable& row, ApiClient* c = nullptr)
    {
        const HttpResult r = (c ? *c : api()).write(flag, row);
        EXPECT_EQ(r.status, 200) << r.text().toStdString();
        return r.text().toLongLong();
    }

    qint64 openEntry(const QDate& emissao)
    {
        // A 100.00 receivable emitted on 'emissao' and due five days later, so the emission is the
        // date that places it in or out of a period.
        return writeOk(6, *receivableRow(mk, 0, m("100.00"), emissao, emissao.addDays(5)));
    }

    // The stored entry as the browse gives it (open: FLAG 6, settled: FLAG 56).
    std::unique_ptr<MemTable> stored(qint64 key, bool settled)
    {
        auto t = std::make_unique<MemTable>();
        // The key goes in as the search text, with the branch and no dates. A numeric filter finds
        // the entry whatever its dates, as the finance search test expects.
        const HttpResult r = api().queryParams(settled ? 56 : 6, QString::number(key), QString::number(mk.filial),
                                               "", "");
        EXPECT_EQ(r.status, 200) << r.text().toStdString();
        r.loadInto(*t);
        EXPECT_EQ(t->recordCount(), 1);
        // The cursor is left on the one row so that callers can edit it at once.
        t->first();
        return t;
    }

    std::unique_ptr<MemTable> settlement(qint64 key, const QDate& quitacao)
    {
        // Starts from the stored open row, so the version and every other column are the server's.
        // The received 100.00 equals openEntry's value, so the settlement is full and leaves no
        // remainder.
        auto t = stored(key, false);
        t->edit();
        t->fieldByName("T06_Quitacao")->setValue(quitacao);
        t->fieldByName("T06_Recebido")->setValue(m("100.00"));
        t->fieldByName("T06_NumBanco")->setValue(mk.banco);
        t->post();
        return t;
    }

    qint64 settledEntry(const QDate& quitacao)
    {
        // The entry is emitted three days before the settlement, so the emission never follows it.
        // For a settlement on 23 March, the entry is emitted on 20 March.
        const qint64 key = openEntry(quitacao.addDays(-3));
        writeOk(6, *settlement(key, quitacao));
        return key;
    }

    std::unique_ptr<MemTable> transfer(qint64 key, const QDate& day, int versao = 0)
    {
        // Key 0 inserts a new transfer; a stored key with its version edits it. The debit and
        // credit accounts differ, since the finance tests show the server refuses equal ones.
        return oneRow({{"T12_NumTransf", FT::Integer, key},
                       {"T12_NumBanco_D", FT::Integer, mk.banco},
                       {"T12_NumBanco_C", FT::Integer, mk.bancoOutra},
                       {"T12_Data", FT::Date, day},
                       {"T12_Obs1", FT::String, "Suprimento", 60},
                       {"T12_Obs2", FT::String, "", 60},
                       {"T12_Total", FT::Money, m("50.00")},
                       {"T12_Cheque", FT::Integer, 0},
                       {"T12_Versao", FT::Integer, versao}});
    }

    // A user of his own, signed in.
    std::unique_ptr<ApiClient> clerk(qint64* number)
    {
        // A unique name per call keeps several clerks apart. The password goes through
        // ApiClient::scramble, and the new user's key is handed back through 'number' for grants
        // and checks.
        const QString name = "U" + uniqueTag(12);
        *number = writeOk(1, *oneRow({{"T01_NumUsuario", FT::Integer, 0},
                                      {"T01_Versao", FT::Integer, 0},
                                      {"T01_Usuario", FT::String, name},
                                      {"T01_Desativado", FT::Boolean, false},
                                      {"T01_Senha", FT::String, ApiClient::scramble("SENHA1"), 42},
                                      {"T01_Email", FT::String, QString()}}));
        auto c = newClient();
        EXPECT_EQ(c->login(name, "SENHA1").status, 200);
        return c;
    }

    HttpResult grant(qint64 user, int minutes, const QString& motivo)
    {
        // Asks, as the administrator, for an exception of 'minutes' for 'user' on this branch; key
        // 0 makes a new one. The result is returned raw, so validation refusals can be read as
        // 400s, and a 200 body holds the new exception's key.
        return api().write(73, *oneRow({{"T17_NumExcecao", FT::Integer, 0},
                                        {"T17_NumUsuario", FT::Integer, user},
                                        {"T17_NumFilial", FT::Integer, mk.filial},
                                        {"qMinutos", FT::Integer, minutes},
                                        {"T17_Motivo", FT::String, motivo, 200}}));
    }
};

// One write of each kind. 'prepare' makes what the write needs, dated by 'day' (the date the rule
// says counts), while the branch is still open, and gives the write itself, made after the close.
struct WriteCase
{
    const char* name;
    // The returned write captures the fixture by reference and copies everything else, since it
    // runs after 'prepare' has returned.
    std::function<std::function<HttpResult()>(ClosedPeriodsTest&, const QDate& day)> prepare;
};

TEST_P(ClosedPeriodsTest, EveryWriteDatedInTheClosedPeriodIsRefusedAndAfterItAccepted)
{
    using T = ClosedPeriodsTest;
    const std::vector<WriteCase> cases = {
        {"insert of an open entry (emission)",
         [](T& t, const QDate& day) {
             // The due date, After plus thirty days, lies past the close for every tested day, so
             // the emission alone decides.
             return [&t, day] { return t.api().write(6, *receivableRow(t.mk, 0, m("10"), day, After.addDays(30))); };
         }},
        {"insert of instalments (emission)",
         [](T& t, const QDate& day) {
             // Three instalments thirty days apart, the first due on 'day' itself.
             return [&t, day] { return t.api().write(6, *receivableRow(t.mk, 0, m("10"), day, day, 3, 30)); };
         }},
        {"cash entry (emission and settlement)",
         [](T& t, const QDate& day) {
             return [&t, day] {
                 auto row = receivableRow(t.mk, 0, m("10"), day, day);
                 row->edit();
                 row->fieldByName("T06_Quitacao")->setValue(day);
                 row->fieldByName("T06_Recebido")->setValue(m("10"));
                 row->fieldByName("T06_NumBanco")->setValue(t.mk.banco);
                 row->post();
                 return t.api().write(6, *row);
             };
         }},
        {"edit of an open entry (its emission)",
         [](T& t, const QDate& day) {
             // The entry is made and read back while the branch is open. The row moves into a
             // shared_ptr because std::function needs a copyable callable and a unique_ptr cannot
             // be copied.
             auto row = t.stored(t.openEntry(day), false);
             return [&t, row = std::shared_ptr<MemTable>(std::move(row))] {
                 row->edit();
                 row->fieldByName("T06_Obs1")->setAsString("Corrigido");
                 row->post();
                 return t.api().write(6, *row);
             };
         }},
        {"edit moving an open entry into the period (new emission)",
         [](T& t, const QDate& day) {
             // The entry is emitted on 30 April, well after the close, so only the new emission
             // written by the edit can bring it into the period.
             auto row = t.stored(t.openEntry(After.addDays(20)), false);
             return [&t, day, row = std::shared_ptr<MemTable>(std::move(row))] {
                 row->edit();
                 row->fieldByName("T06_Emissao")->setValue(day);
                 row->post();
                 return t.api().write(6, *row);
             };
         }},
        {"settlement of an entry emitted before the close (settlement date)",
         [](T& t, const QDate& day) {
             // Emitted on 1 March, inside the closed period in every round, yet the write dated
             // the day after the close is expected to succeed: the settlement date decides, not
             // the emission.
             const qint64 key = t.openEntry(QDate(2024, 3, 1));
             return [&t, key, day] { return t.api().write(6, *t.settlement(key, day)); };
         }},
        {"batch settlement (each marked row's date)",
         [](T& t, const QDate& day) {
             const qint64 key = t.openEntry(QDate(2024, 3, 1));
             return [&t, key, day] {
                 // The browse row is read inside the write, after the close. Reading a closed
                 // period is allowed, and the row then carries its current version.
                 auto browse = t.stored(key, false);
                 browse->edit();
                 browse->fieldByName("qSelecao")->setAsBoolean(true);
                 browse->fieldByName("T06_Quitacao")->setValue(day);
                 browse->fieldByName("T06_NumBanco")->setValue(t.mk.banco);
                 browse->post();
                 return t.api().update(56, *browse);
             };
         }},
        {"edit of a settled entry (its settlement date)",
         [](T& t, const QDate& day) {
             // Settled on 'day' and emitted three days before it. The edit keeps that settlement
             // date, which is the date judged.
             const qint64 key = t.settledEntry(day);
             return [&t, key] {
                 auto row = t.stored(key, true);
                 row->edit();
                 row->fieldByName("T06_Obs1")->setAsString("Corrigido");
                 row->post();
                 return t.api().write(56, *row);
             };
         }},
        {"deletion of an open entry (emission)",
         [](T& t, const QDate& day) {
             const qint64 key = t.openEntry(day);
             // The last argument of remove is the version the client listed; a fresh entry is at
             // 0.
             return [&t, key] { return t.api().remove(6, key, 0); };
         }},
        {"deletion of a settled entry (emission)",
         [](T& t, const QDate& day) {
             // Emitted on 'day' and settled three days later. Dated Closing, the entry is settled
             // on 3 April, outside the period, and is still refused, so the emission decides this
             // deletion. The entry is at version 1 after its one settlement write.
             const qint64 key = t.settledEntry(day.addDays(3));
             return [&t, key] { return t.api().remove(6, key, 1); };
         }},
        {"payable insert (emission)",
         [](T& t, const QDate& day) {
             return [&t, day] {
                 return t.api().write(7, *oneRow({{"T07_NumTitulo", FT::Integer, 0},
                                                  {"T07_NumFilial", FT::Integer, t.mk.filial},
                                                  {"T07_NumFornec", FT::Integer, t.mk.fornec},
                                                  {"T07_NumPlano", FT::Integer, t.mk.despesa},
                                                  {"T07_NumCC", FT::Integer, t.mk.cc},
                                                  {"T07_Emissao", FT::Date, day},
                                                  {"T07_Vencimento", FT::Date, day},
                                                  {"T07_Valor", FT::Money, m("5")},
                                                  {"T07_Obs1", FT::String, "Compra", 60}}));
             };
         }},
        {"transfer insert (its date, the debited account's branch)",
         [](T& t, const QDate& day) { return [&t, day] { return t.api().write(12, *t.transfer(0, day)); }; }},
        {"transfer edit (its stored date)",
         [](T& t, const QDate& day) {
             const qint64 key = t.writeOk(12, *t.transfer(0, day));
             // The edit moves the transfer to 11 April, past the close, so a refusal can come only
             // from its stored date.
             return [&t, key] { return t.api().write(12, *t.transfer(key, After.addDays(1), 0)); };
         }},
        {"transfer deletion (its date)",
         [](T& t, const QDate& day) {
             const qint64 key = t.writeOk(12, *t.transfer(0, day));
             return [&t, key] { return t.api().remove(12, key, 0); };
         }},
    };
    for (const WriteCase& c : cases) {
        // Closing itself is tested beside a day within the period and the day after, so the
        // closing day is shown to count as closed.
        for (const QDate& day : {Inside, Closing, Closing.addDays(1)}) {
            SCOPED_TRACE(std::string(c.name) + " dated " + day.toString("dd/MM/yyyy").toStdString());
            mk = makeMasters(server(), api()); // a fresh branch, still open
            // The setup writes happen before the close, while every date is still open.
            const auto write = c.prepare(*this, day);
            ASSERT_EQ(close(Closing).status, 200);
            const HttpResult r = write();
            // Any 4xx passes, but the text has to end with the closed-period message, so a refusal
            // for another reason still fails.
            if (day <= Closing) {
                EXPECT_GE(r.status, 400);
                EXPECT_LT(r.status, 500);
                EXPECT_TRUE(r.text().endsWith(closedMessage())) << r.text().toStdString();
            } else {
                EXPECT_EQ(r.status, 200) << r.text().toStdString();
            }
        }
    }
}

TEST_P(ClosedPeriodsTest, ClosingMovesForwardFreelyAndBackOnlyWithAReasonThatIsKept)
{
    // Two forward moves with no reason are accepted. With the reopening below, they make the three
    // history rows and the three audit rows counted later.
    ASSERT_EQ(close(QDate(2024, 2, 29)).status, 200);
    ASSERT_EQ(close(Closing).status, 200);

    // Only the administrator closes.
    qint64 user = 0;
    auto c = clerk(&user);
    // A clerk without administrator rights gets 403, even for moving the date forward.
    EXPECT_EQ(close(After, {}, c.get()).status, 403);

    // Moving back to 15 March and clearing the close (an invalid date) both count as going back. A
    // reason made of spaces only is treated as no reason.
    for (const QDate& back : {QDate(2024, 3, 15), QDate()}) {
        const HttpResult r = close(back, "   ");
        EXPECT_EQ(r.status, 400);
        EXPECT_TRUE(r.text().contains("motivo")) << r.text().toStdString();
    }
    ASSERT_EQ(close(QDate(2024, 3, 15), "Nota fiscal de março lançada com atraso").status, 200);

    MemTable t;
    // Kind 72 lists the closing of every branch, so the loop picks out this test's branch.
    HttpResult r = api().query(72);
    ASSERT_EQ(r.status, 200);
    r.loadInto(t);
    bool found = false;
    for (t.first(); !t.eof(); t.next())
        if (t.fieldByName("T00_NumFilial")->asInteger() == mk.filial) {
            found = true;
            EXPECT_EQ(t.fieldByName("T15_Data")->asDate(), QDate(2024, 3, 15));
        }
    EXPECT_TRUE(found);

    // The history: every change, newest first, with who, from, to and why.
    MemTable h;
    // The history is filtered by branch. Its three rows are the two forward moves and the
    // reopening, newest first.
    r = api().queryParams(74, {}, QString::number(mk.filial), {}, {});
    ASSERT_EQ(r.status, 200) << r.text().toStdString();
    r.loadInto(h);
    ASSERT_EQ(h.recordCount(), 3);
    h.first();
    EXPECT_EQ(h.fieldByName("T16_De")->asDate(), Closing);
    EXPECT_EQ(h.fieldByName("T16_Para")->asDate(), QDate(2024, 3, 15));
    // User 1 is the administrator that the default client signs in as.
    EXPECT_EQ(h.fieldByName("T16_NumUsuario")->asInteger(), 1);
    EXPECT_EQ(h.fieldByName("T16_Motivo")->asString(), "Nota fiscal de março lançada com atraso");
    EXPECT_FALSE(h.fieldByName("T16_DataHora")->isNull());
    // The history is refused to the clerk as well.
    EXPECT_EQ(c->queryParams(74, {}, QString::number(mk.filial), {}, {}).status, 403);
    // And the audit trail of the closing date.
    EXPECT_EQ(server().scalar("SELECT COUNT(*) FROM AUDITORIA WHERE tabela = 'T15_FECHAM' AND chave = ?",
                              {mk.filial}).toInt(),
              3);

    // Reopened up to the 15th: the 20th is open again.
    EXPECT_EQ(api().write(6, *receivableRow(mk, 0, m("1"), Inside, Inside)).status, 200);
    // The closing date is now 15 March: the write dated the 20th is accepted, while the 15th is
    // still refused, and the message names the new date.
    EXPECT_EQ(api().write(6, *receivableRow(mk, 0, m("1"), QDate(2024, 3, 15), Inside)).text(),
              closedMessage(QDate(2024, 3, 15)));
}

TEST_P(ClosedPeriodsTest, AnExceptionLetsItsUserAloneWriteUntilItExpires)
{
    qint64 user = 0, other = 0;
    auto c = clerk(&user);
    auto o = clerk(&other);
    ASSERT_EQ(close(Closing).status, 200);
    // Both emission and due date are Inside, so every user is refused this write while the close
    // stands.
    const auto late = receivableRow(mk, 0, m("10"), Inside, Inside);
    EXPECT_EQ(c->write(6, *late).text(), closedMessage());

    EXPECT_EQ(grant(user, 60, "").status, 400);            // a reason is needed
    EXPECT_EQ(grant(user, 0, "Atraso").status, 400);       // and a duration
    // Thirty-one days (44640 minutes) is refused too, so the allowed duration ends below that.
    EXPECT_EQ(grant(user, 60 * 24 * 31, "Atraso").status, 400);
    const HttpResult g = grant(user, 60, "Nota de março entregue hoje");
    ASSERT_EQ(g.status, 200) << g.text().toStdString();
    const qint64 exception = g.text().toLongLong();
    // A clerk cannot grant: his bare row, holding only a key, gets 403.
    EXPECT_EQ(c->write(73, *oneRow({{"T17_NumExcecao", FT::Integer, 0}})).status, 403);

    // The same row that was refused now passes, for the user the exception names.
    EXPECT_EQ(c->write(6, *late).status, 200);
    EXPECT_EQ(o->write(6, *late).text(), closedMessage()); // another user: still closed
    // The grant leaves exactly one audit row under the exception's key.
    EXPECT_EQ(server().scalar("SELECT COUNT(*) FROM AUDITORIA WHERE tabela = 'T17_FECEXC' AND chave = ?",
                              {exception}).toInt(),
              1);

    MemTable t;
    HttpResult r = api().query(73);
    ASSERT_EQ(r.status, 200);
    r.loadInto(t);
    // locate also moves the cursor, so the fields read next belong to the exception's row.
    ASSERT_TRUE(t.locate("T17_NumExcecao", exception));
    EXPECT_TRUE(t.fieldByName("qAtiva")->asBoolean());
    EXPECT_EQ(t.fieldByName("T17_NumUsuario")->asInteger(), user);

    // An hour later (the expiry moved back, as time would): closed for him too.
    server().exec(QString("UPDATE T17_FECEXC SET T17_Ate = %1 WHERE T17_NumExcecao = ?")
                      .arg(GetParam() == "pg" ? "now() - interval '1 second'" : "'2000-01-01T00:00:00Z'"),
                  {exception});
    // With the expiry moved into the past, the same write is refused again, and the listing then
    // marks the exception inactive.
    EXPECT_EQ(c->write(6, *late).text(), closedMessage());
    r = api().query(73);
    r.loadInto(t);
    ASSERT_TRUE(t.locate("T17_NumExcecao", exception));
    EXPECT_FALSE(t.fieldByName("qAtiva")->asBoolean());

    // Revoked before its end.
    const qint64 second = grant(user, 60, "Outra nota").text().toLongLong();
    // An exception is removed with no version. Once it is revoked, the user's write is refused
    // although the hour has not run out.
    EXPECT_EQ(api().remove(73, second, std::nullopt).status, 200);
    EXPECT_EQ(c->write(6, *late).text(), closedMessage());
}

TEST_P(ClosedPeriodsTest, OnPostgreSqlTheTriggersRefuseADirectWrite)
{
    if (GetParam() != "pg") GTEST_SKIP() << "the triggers are PostgreSQL's";
    // All three rows are written while the branch is open: an entry emitted on 2 April (after the
    // close), one emitted on 20 March, and a transfer dated After.
    const qint64 entry = openEntry(QDate(2024, 4, 2));
    const qint64 old = openEntry(Inside);
    const qint64 moved = writeOk(12, *transfer(0, After));
    ASSERT_EQ(close(Closing).status, 200);

    // A refused statement has to throw, and its message must contain the API's closed-period text,
    // so the triggers and the server give the same message. A statement that goes through counts
    // as a failure.
    auto refused = [&](const QString& sql, const QVariantList& params) {
        SCOPED_TRACE(sql.toStdString());
        try {
            server().exec(sql, params);
            ADD_FAILURE() << "the database took it";
        } catch (const std::exception& e) {
            EXPECT_TRUE(QString::fromUtf8(e.what()).contains(closedMessage())) << e.what();
        }
    };
    // Moving an entry's emission into the period is refused, although its stored emission is after
    // the close.
    refused("UPDATE T06_ARECEB SET T06_Emissao = '2024-03-01' WHERE T06_NumTitulo = ?", {entry});
    // Any change to a row dated in the period is refused, even to a column that holds no date.
    refused("UPDATE T06_ARECEB SET T06_Obs1 = 'x' WHERE T06_NumTitulo = ?", {old});
    // Settling on the closing day itself counts as a write in the period.
    refused("UPDATE T06_ARECEB SET T06_Quitacao = '2024-03-31', T06_Recebido = 100 WHERE T06_NumTitulo = ?",
            {entry});
    refused("DELETE FROM T06_ARECEB WHERE T06_NumTitulo = ?", {old});
    // A direct insert dated 5 March is stopped as well.
    refused("INSERT INTO T06_ARECEB (T06_NumFilial, T06_NumCliente, T06_NumPlano, T06_NumCC, T06_Emissao, "
            "T06_Vencimento, T06_Valor, T06_Total, T06_Obs1) VALUES (?, ?, ?, ?, '2024-03-05', '2024-04-05', 1, 1, "
            "'x')",
            {mk.filial, mk.cliente, mk.receita, mk.cc});
    refused("UPDATE T12_TRANSF SET T12_Data = '2024-03-01' WHERE T12_NumTransf = ?", {moved});
    // After the closing date the database writes as before.
    server().exec("UPDATE T06_ARECEB SET T06_Obs1 = 'ok' WHERE T06_NumTitulo = ?", {entry});
    // The entry dated after the close takes a direct update as usual.
    EXPECT_EQ(server().scalar("SELECT T06_Obs1 FROM T06_ARECEB WHERE T06_NumTitulo = ?", {entry}).toString(), "ok");
}

} // namespace

// Registers the suite over the back ends; GetParam() gives the back end's name, which the tests
// above compare with "pg".
ORV_SERVER_SUITE(ClosedPeriodsTest);
