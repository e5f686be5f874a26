// Two servers on one PostgreSQL database, as a company runs them behind a load balancer: a
// sign-in on one is honoured by the other, a password change on one revokes on the other, one
// entry settled through both at once is settled once, and a request identifier is one request
// whichever server it reaches.
#include "dataset/DataSetJson.h"
#include "support/FinanceFixture.h"

#include <QFile>
#include <QTemporaryDir>
#include <QUuid>
#include <atomic>
#include <thread>

using namespace orv;
using namespace orv::test;
using FT = orv::FieldType;

namespace {

// Fixed date used as issue and due date of the receivable; the settlement is dated one day after
// it.
const QDate D0(2026, 4, 6);

// Both servers sign tokens with the same secret, as the README tells.
class ScaleOutTest : public ::testing::Test
{
protected:
    // Declared before a and b, so it is destroyed after both servers; it holds the JWT key file
    // that both of them are given.
    QTemporaryDir dir;
    // a is started first and owns the PostgreSQL database; b is started on that same database.
    std::unique_ptr<TestServer> a, b;

    // Writes a random key of two 32-digit UUID hex strings (64 characters) to an owner-only file,
    // then starts both servers with that same key file, so a token signed by one verifies on the
    // other.
    void SetUp() override
    {
        if (!pgAvailable()) GTEST_SKIP() << "ORVALIS_TEST_PG não definido";
        const QString key = dir.filePath("chave.jwt");
        QFile f(key);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QUuid::createUuid().toByteArray(QUuid::Id128) + QUuid::createUuid().toByteArray(QUuid::Id128));
        f.close();
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        ServerOptions oa;
        oa.backend = "pg";
        oa.serverSettings << "ArquivoChaveJWT=" + key;
        a = std::make_unique<TestServer>(oa);
        // ob copies every option of oa, backend and key setting included; only the database is
        // set, to the one a is using.
        ServerOptions ob = oa;
        ob.database = a->database();
        b = std::make_unique<TestServer>(ob);
    }
    void TearDown() override
    {
        b.reset(); // before the first, which drops the database
        a.reset();
    }

    // Uses EXPECT, not ASSERT, so the client is returned even when sign-in fails; the later checks
    // of the test then report the failure.
    static std::unique_ptr<ApiClient> signedIn(TestServer& s, const QString& user = "ADMIN",
                                               const QString& password = "ADMIN")
    {
        auto c = std::make_unique<ApiClient>(s.baseUrl());
        const HttpResult r = c->login(user, password);
        EXPECT_EQ(r.status, 200) << r.text().toStdString();
        return c;
    }
};

// A token issued by A is accepted by B, and revoking a user's session through B also takes effect
// on A.
TEST_F(ScaleOutTest, SignInAndItsRevocationHoldOnBothServers)
{
    auto ca = signedIn(*a);
    ApiClient cb(b->baseUrl());
    // cb never signs in: it reuses A's token and user number, so a 200 from B shows that B
    // verifies A's token.
    cb.token = ca->token;
    cb.numUsuario = ca->numUsuario;
    EXPECT_EQ(cb.query(0, "20", false).status, 200);

    // A second user changes his password on B: his token from A stops working on both.
    const QString name = "ESCALA" + uniqueTag(6);
    // Key 0 makes a new user; the answer text is the new user's key, which is later passed to
    // changePassword.
    const HttpResult w = ca->write(1, *oneRow({{"T01_NumUsuario", FT::Integer, 0},
                                               {"T01_Usuario", FT::String, name},
                                               {"T01_Desativado", FT::Boolean, false},
                                               {"T01_Senha", FT::String, ApiClient::scramble("VELHA1"), 42}}));
    ASSERT_EQ(w.status, 200) << w.text().toStdString();
    auto ua = signedIn(*a, name, "VELHA1");
    ApiClient ub(b->baseUrl());
    ub.token = ua->token;
    ub.numUsuario = ua->numUsuario;
    ASSERT_EQ(ub.query(0, "20", false).status, 200);
    // The password is changed through B using a token A issued.
    const HttpResult troca = ub.changePassword(w.text(), "VELHA1", "NOVA1");
    ASSERT_EQ(troca.status, 200) << troca.text().toStdString();
    // After the change made on B, A answers 401 to the token it issued itself, the old password is
    // refused, and the new one signs in.
    EXPECT_EQ(ua->query(0, "20", false).status, 401);
    EXPECT_EQ(ApiClient(a->baseUrl()).login(name, "VELHA1").status, 401);
    EXPECT_EQ(signedIn(*a, name, "NOVA1")->query(0, "20", false).status, 200);
}

// Twenty clerks, split between the two servers, post the same partial settlement at once; exactly
// one of them may succeed.
TEST_F(ScaleOutTest, OneEntrySettledThroughBothAtOnceIsSettledOnce)
{
    auto admin = signedIn(*a);
    const Masters mk = makeMasters(*a, *admin);
    constexpr int Senders = 20;
    // Receivable of 100; the answer text is the key of the new entry.
    const HttpResult w = admin->write(6, *receivableRow(mk, 0, QVariant::fromValue(Money::fromInt(100)), D0, D0));
    ASSERT_EQ(w.status, 200) << w.text().toStdString();
    const qint64 key = w.text().toLongLong();

    // The settlement editor's row, as each of the twenty clerks read it.
    MemTable browse;
    const HttpResult r = admin->queryParams(6, QString::number(key), QString::number(mk.filial), "", "");
    ASSERT_EQ(r.status, 200);
    r.loadInto(browse);
    ASSERT_EQ(browse.recordCount(), 1);
    browse.first();
    browse.edit();
    browse.fieldByName("T06_Quitacao")->setValue(D0.addDays(1));
    // A partial payment of 40 on 100 is expected to leave a remainder entry of 60 that points back
    // through T06_OrigParcial.
    browse.fieldByName("T06_Recebido")->setValue(QVariant::fromValue(Money::fromInt(40))); // partial
    browse.fieldByName("T06_NumBanco")->setValue(mk.banco);
    browse.post();

    std::unique_ptr<ApiClient> clients[Senders];
    for (int i = 0; i < Senders; ++i)
        clients[i] = signedIn(i % 2 ? *b : *a);
    // Spin barrier: each thread counts itself and busy-waits until all twenty have arrived, so the
    // writes start as close together as possible.
    std::atomic<int> ready{0};
    HttpResult results[Senders];
    std::vector<std::thread> threads;
    for (int i = 0; i < Senders; ++i)
        threads.emplace_back([&, i] {
            ++ready;
            while (ready.load() < Senders) {
            }
            // Each thread stores only into its own slot of results, so the slots need no lock.
            results[i] = clients[i]->write(6, browse);
        });
    for (auto& t : threads)
        t.join();
    // Every answer that is not 200 must be a 409 carrying the server's conflict text.
    int ok = 0;
    for (const HttpResult& res : results) {
        if (res.status == 200) {
            ++ok;
        } else {
            EXPECT_EQ(res.status, 409) << res.text().toStdString();
            EXPECT_EQ(res.text(), "Este lançamento já foi quitado por outro usuário.");
        }
    }
    EXPECT_EQ(ok, 1);
    // One remainder row, worth 100 - 40 = 60, shows that the settlement ran only once.
    EXPECT_EQ(a->scalar("SELECT COUNT(*) FROM T06_ARECEB WHERE T06_OrigParcial = ?", {key}).toInt(), 1);
    const auto resto =
        Money::parse(QStringView(a->scalar("SELECT T06_Valor FROM T06_ARECEB WHERE T06_OrigParcial = ?", {key})
                                     .toString()));
    EXPECT_EQ(resto, Money::fromInt(60));
}

// The same X-Request-Id, whether resent to the other server or sent to both at once, inserts one
// client and yields one answer.
TEST_F(ScaleOutTest, ARequestIdentifierIsOneRequestOnEitherServer)
{
    auto ca = signedIn(*a);
    ApiClient cb(b->baseUrl());
    cb.token = ca->token;
    cb.numUsuario = ca->numUsuario;
    const QString name = "RESENT " + uniqueTag(8);
    auto row = oneRow({{"T04_NumCliente", FT::Integer, 0},
                       {"T04_Cliente", FT::String, name},
                       {"T04_NumFilial", FT::Integer, 0}});
    ApiClient::Options o;
    // This header travels with both the first send and the resend.
    o.headers = {"X-Request-Id: " + QUuid::createUuid().toByteArray(QUuid::WithoutBraces)};
    const QByteArray doc = orv::TabelaParaJSONUtf8(*row, true);
    const QString url = "/?FLAG=4&ROTINA=Teste&NUMUSUARIO=1";

    // Sent to A, the answer lost; resent through the balancer to B, and both at once again.
    const HttpResult first = ca->request("POST", url, doc, o);
    ASSERT_EQ(first.status, 200) << first.text().toStdString();
    // The resend to B must return the same text as the first answer from A, and must not insert a
    // second row.
    const HttpResult resent = cb.request("POST", url, doc, o);
    EXPECT_EQ(resent.status, 200);
    EXPECT_EQ(resent.text(), first.text());

    // A fresh identifier, so the concurrent pair is not matched to the first request.
    o.headers = {"X-Request-Id: " + QUuid::createUuid().toByteArray(QUuid::WithoutBraces)};
    auto row2 = oneRow({{"T04_NumCliente", FT::Integer, 0},
                        {"T04_Cliente", FT::String, name + " B"},
                        {"T04_NumFilial", FT::Integer, 0}});
    const QByteArray doc2 = orv::TabelaParaJSONUtf8(*row2, true);
    // Same spin-barrier start as the settlement test, with two threads.
    HttpResult both[2];
    std::atomic<int> ready{0};
    std::thread ta([&] {
        ++ready;
        while (ready.load() < 2) {
        }
        both[0] = ca->request("POST", url, doc2, o);
    });
    std::thread tb([&] {
        ++ready;
        while (ready.load() < 2) {
        }
        both[1] = cb.request("POST", url, doc2, o);
    });
    ta.join();
    tb.join();
    EXPECT_EQ(both[0].status, 200) << both[0].text().toStdString();
    EXPECT_EQ(both[1].status, 200) << both[1].text().toStdString();
    EXPECT_EQ(both[0].text(), both[1].text());
    // Both names start with name, so the LIKE counts one row per identifier: the first pair gives
    // one and the concurrent pair gives one, two in total.
    EXPECT_EQ(a->scalar("SELECT COUNT(*) FROM T04_CLIENT WHERE T04_Cliente LIKE ?", {name + "%"}).toInt(), 2);
}

} // namespace
