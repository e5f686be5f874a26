// The server under attack and under load: descriptor exhaustion, connection caps, oversized and
// tokenless bodies, sign-in floods and throttling, revoked tokens, stale saves, over-long values,
// repeated request identifiers, audit rows. Each case runs on SQLite and on PostgreSQL.
#include "support/DataSetRows.h"
#include "support/ServerFixture.h"

#include "dataset/DataSetJson.h"
#include "http/WorkPool.h"
#include "store/Database.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QUuid>
#include <arpa/inet.h>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

using namespace orv;
using namespace orv::test;
using FT = orv::FieldType;
using namespace std::chrono_literals;

namespace {

// Suffix for the names and passwords the cases create, so each case can pick out its own rows by
// name in the shared tables.
QString tag()
{
    return uniqueTag(8);
}

// A raw TCP connection to the server, for what an HTTP library would not do.
class RawSocket
{
public:
    explicit RawSocket(int port, const char* from = nullptr)
    {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        if (from && fd_ >= 0) {
            sockaddr_in local{};
            local.sin_family = AF_INET;
            ::inet_pton(AF_INET, from, &local.sin_addr);
            // A failed bind returns before connecting; the open descriptor is still closed by the
            // destructor.
            if (::bind(fd_, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0) return;
        }
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = htons(uint16_t(port));
        // connect is blocking here, so a true result means the kernel finished the handshake. That
        // need not mean the server accepted the connection, which is why the capped cases still
        // expect connected() to be true.
        connected_ = fd_ >= 0 && ::connect(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    }
    // Closing is how the cases release their connections: clearing a vector of sockets lets the
    // server see each one go away.
    ~RawSocket()
    {
        if (fd_ >= 0) ::close(fd_);
    }
    // Copies are barred because two copies would close the same descriptor twice.
    RawSocket(const RawSocket&) = delete;
    RawSocket& operator=(const RawSocket&) = delete;

    bool connected() const { return connected_; }
    // Loops because ::send may write only part of the buffer. MSG_NOSIGNAL turns a write to a
    // connection the server has closed into an error return instead of a SIGPIPE that would end
    // the test process. Returns false on the first error or zero-byte write, with the rest unsent.
    bool send(const QByteArray& bytes)
    {
        qsizetype done = 0;
        while (done < bytes.size()) {
            const ssize_t n =
                ::send(fd_, bytes.constData() + done, size_t(bytes.size() - done), MSG_NOSIGNAL);
            if (n <= 0) return false;
            done += n;
        }
        return true;
    }
    // What arrives until the server closes the connection, the text holds 'until', or the time is up.
    // 'closed' tells whether the server closed it.
    QByteArray receive(std::chrono::milliseconds timeout, bool* closed, const QByteArray& until = {})
    {
        QByteArray got;
        *closed = false;
        // The deadline is fixed once; each pass polls only for the time still left, so many small
        // arrivals cannot stretch the total past 'timeout'.
        const auto end = std::chrono::steady_clock::now() + timeout;
        for (;;) {
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
            if (left.count() <= 0) return got;
            pollfd p{fd_, POLLIN, 0};
            // A poll timeout and a poll error both return the bytes so far with 'closed' left
            // false, so a false 'closed' means only that no close was seen.
            if (::poll(&p, 1, int(left.count())) <= 0) return got;
            char buf[4096];
            const ssize_t n = ::recv(fd_, buf, sizeof buf, 0);
            // Zero from recv is an orderly close; a negative result such as a reset is also
            // reported as closed.
            if (n <= 0) {
                *closed = true;
                return got;
            }
            got.append(buf, n);
            // The search runs on everything gathered, so a marker such as "\r\n\r\n" split across
            // two reads is still found.
            if (!until.isEmpty() && got.contains(until)) return got;
        }
    }

private:
    // Stays -1 when socket() fails; the destructor and the connected_ test check for it.
    int fd_ = -1;
    // True only after a successful connect; a failed bind or socket() leaves it false.
    bool connected_ = false;
};

QByteArray loginRequest()
{
    // A complete request with a two-byte body matching Content-Length 2, so the server can answer
    // it without waiting and keep the connection open; the cap case expects a 4xx answer to it.
    return "GET /login HTTP/1.1\r\nHost: x\r\nContent-Type: application/json\r\nContent-Length: 2\r\n\r\n{}";
}

// A server of its own with some settings, on the test's back end.
std::unique_ptr<TestServer> ownServer(const std::string& backend, QStringList settings)
{
    // The settings are passed to the server as "Name=value" strings, each case starting a server
    // of its own so its limits do not affect the shared server the other cases use through api()
    // and server().
    ServerOptions o;
    o.backend = backend;
    o.serverSettings = std::move(settings);
    return std::make_unique<TestServer>(o);
}

// Parameterized by back-end name (GetParam() is compared with "sqlite" below); api() is the
// administrator's client on the shared server and newClient() gives further ones.
class ReliabilityTest : public ServerTest
{
protected:
    // On a non-200 answer the failure is recorded and an empty table is returned, so a caller's
    // recordCount() check fails rather than crashing on a missing table.
    std::unique_ptr<MemTable> queryOk(ApiClient& c, int flag, const QString& filtro)
    {
        auto t = std::make_unique<MemTable>();
        const HttpResult r = c.query(flag, filtro, true);
        EXPECT_EQ(r.status, 200) << r.text().toStdString();
        if (r.status == 200) r.loadInto(*t);
        return t;
    }
    // Writes one row with key 0 to FLAG 4; the answer text is the key the server gave the new
    // record, and toLongLong() yields 0 if the text is not a number.
    qint64 newCustomer(ApiClient& c, const QString& name)
    {
        const HttpResult r = c.write(4, *oneRow({{"T04_NumCliente", FT::Integer, 0},
                                                 {"T04_Cliente", FT::String, name},
                                                 {"T04_NumFilial", FT::Integer, 0}}));
        EXPECT_EQ(r.status, 200) << r.text().toStdString();
        return r.text().toLongLong();
    }
    // Creates the user through the administrator's client with the password scrambled as the
    // client sends it; the answer text is the new user number, which changePassword later takes as
    // a string.
    int createUser(const QString& name, const QString& password)
    {
        const HttpResult r =
            api().write(1, *oneRow({{"T01_NumUsuario", FT::Integer, 0},
                                    {"T01_Usuario", FT::String, name},
                                    {"T01_Senha", FT::String, ApiClient::scramble(password)}}));
        EXPECT_EQ(r.status, 200) << r.text().toStdString();
        return r.text().toInt();
    }
};

} // namespace

// ---- availability ----------------------------------------------------------------------------

TEST_P(ReliabilityTest, BurstBeyondTheOpenFileLimitLeavesTheServerListening)
{
    // No cap: the burst really runs the process out of descriptors.
    auto s =
        ownServer(GetParam(), {"ArquivosAbertos=200", "MaxConexoes=100000", "MaxConexoesPorEndereco=100000"});
    {
        // 400 sockets against a 200-descriptor limit, with both connection caps set far above
        // that, so it is the descriptor limit and not a cap that makes accepting fail.
        std::vector<std::unique_ptr<RawSocket>> burst;
        // Each socket only connects; the kernel completes these handshakes even while the server
        // cannot accept them.
        for (int i = 0; i < 400; ++i)
            burst.push_back(std::make_unique<RawSocket>(s->port()));
        // The server says once that it could not accept (it keeps trying).
        const auto until = std::chrono::steady_clock::now() + 20s;
        // Polls the server's output every 20 ms for up to 20 s for the could-not-accept message.
        while (!s->output().contains("conexão não aceita") && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(20ms);
        EXPECT_TRUE(s->output().contains("conexão não aceita")) << s->output().toStdString();
    } // the burst goes away
    // The sockets were closed at the end of the block, freeing the descriptors; a successful
    // sign-in shows the listener still accepts once they are free.
    ApiClient c(s->baseUrl());
    const HttpResult r = c.login("ADMIN", "ADMIN");
    EXPECT_EQ(r.status, 200) << r.error.toStdString();
    EXPECT_TRUE(s->running());
}

TEST_P(ReliabilityTest, ConnectionsBeyondTheCapAreClosedAtOnce)
{
    auto s = ownServer(GetParam(), {"MaxConexoes=10", "MaxConexoesPorEndereco=10"});
    std::vector<std::unique_ptr<RawSocket>> held;
    for (int i = 0; i < 10; ++i) {
        held.push_back(std::make_unique<RawSocket>(s->port()));
        // Each held connection sends a full request and reads its answer head, so the server has
        // surely accepted and counted it before the next is opened.
        ASSERT_TRUE(held.back()->send(loginRequest()));
        bool closed = false;
        const QByteArray a = held.back()->receive(20s, &closed, "\r\n\r\n");
        // The check also needs the answer to be 4xx; receive stops at the end of the head, leaving
        // the connection open.
        ASSERT_TRUE(a.startsWith("HTTP/1.1 4")) << a.constData(); // answered, kept alive
    }
    // The eleventh connection still completes at TCP level, so the refusal shows up as a close
    // with no answer at all.
    RawSocket extra(s->port());
    ASSERT_TRUE(extra.connected());
    bool closed = false;
    extra.send(loginRequest());
    // No 'until' marker: this waits for a close or the full 20 s.
    const QByteArray nothing = extra.receive(20s, &closed);
    EXPECT_TRUE(closed);
    EXPECT_TRUE(nothing.isEmpty()) << nothing.constData();

    // Frees all ten places; the server counts them out only as it notices each close.
    held.clear();
    ApiClient c(s->baseUrl());
    // The closed connections are counted out as the server notices them.
    HttpResult r;
    // Retries sign-in up to 100 times, 20 ms apart, until the server has counted the closes out.
    for (int i = 0; i < 100 && r.status != 200; ++i) {
        r = c.login("ADMIN", "ADMIN");
        if (r.status != 200) std::this_thread::sleep_for(20ms);
    }
    EXPECT_EQ(r.status, 200) << r.error.toStdString();
}

TEST_P(ReliabilityTest, IdleAndSlowConnectionsAreClosedAfterTheReadTimeLimit)
{
    // Two addresses fill every place with connections that send nothing, half a request head, or a
    // head whose body never comes; a signed-in user from a third address is shut out meanwhile.
    auto s = ownServer(GetParam(), {"MaxConexoes=20", "MaxConexoesPorEndereco=10", "TempoLimiteLeituraSegundos=2"});
    ApiClient user(s->baseUrl());
    user.sourceAddress = "127.0.0.3";
    ASSERT_EQ(user.login("ADMIN", "ADMIN").status, 200);
    // Ten connections from each of two addresses: ten per address and twenty in total reach both
    // caps exactly.
    std::vector<std::unique_ptr<RawSocket>> idle;
    for (const char* from : {"127.0.0.1", "127.0.0.2"})
        for (int i = 0; i < 10; ++i) {
            idle.push_back(std::make_unique<RawSocket>(s->port(), from));
            ASSERT_TRUE(idle.back()->connected());
            // With i % 3, per address i = 0, 3, 6, 9 send nothing, i = 1, 4, 7 send half a head,
            // and i = 2, 5, 8 declare a 100-byte body but send only 4 bytes of it.
            if (i % 3 == 1) idle.back()->send("GET /login HTTP/1.1\r\nHost: x\r\n");
            if (i % 3 == 2) idle.back()->send("POST /login HTTP/1.1\r\nHost: x\r\nContent-Length: 100\r\n\r\n{\"a\"");
        }
    // The clock starts once all twenty are in place; the close times below are measured from here.
    const auto start = std::chrono::steady_clock::now();
    {
        // A connection from the third address while every place is taken gets no answer, only a
        // close.
        RawSocket shut(s->port(), "127.0.0.3");
        bool closed = false;
        shut.send(loginRequest());
        EXPECT_TRUE(shut.receive(5s, &closed).isEmpty());
        EXPECT_TRUE(closed);
    }
    // Each is closed by the server within the limit and the check's second.
    for (auto& c : idle) {
        bool closed = false;
        const QByteArray got = c->receive(10s, &closed);
        EXPECT_TRUE(closed);
        EXPECT_TRUE(got.isEmpty()) << got.constData();
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("20 idle or slow connections closed after %.1f s (limit 2 s)\n", seconds);
    // A 2 s limit plus the server's check interval should close all twenty well within 6 s of the
    // start.
    EXPECT_LT(seconds, 6.0);
    HttpResult r;
    // Places come back only as the server counts out the closed connections, so the read is
    // retried for a while.
    for (int i = 0; i < 100 && r.status != 200; ++i) {
        r = user.query(99);
        if (r.status != 200) std::this_thread::sleep_for(20ms);
    }
    EXPECT_EQ(r.status, 200) << r.error.toStdString();
    // A large body sent steadily is read to its end although it takes longer than the limit: it gets
    // time by its declared length (256 KB: 4 s more).
    {
        // 262144 bytes (256 KB) are declared and sent as four 64 KB pieces, 800 ms apart: 3.2 s in
        // all, longer than the 2 s read limit.
        RawSocket upload(s->port(), "127.0.0.3");
        ASSERT_TRUE(upload.send("POST /?FLAG=4&ROTINA=T HTTP/1.1\r\nHost: x\r\nAuthorization: Bearer " +
                                user.token.toUtf8() + "\r\nContent-Length: 262144\r\n\r\n"));
        for (int i = 0; i < 4; ++i) {
            std::this_thread::sleep_for(800ms);
            ASSERT_TRUE(upload.send(QByteArray(65536, ' ')));
        }
        bool closed = false;
        const QByteArray answer = upload.receive(10s, &closed, "\r\n\r\n");
        // A 400 answer instead of a silent close shows the body was read to its end and judged on
        // its content, which is only spaces.
        EXPECT_TRUE(answer.startsWith("HTTP/1.1 400")) << answer.constData();
    }
    // A kept-alive client that pauses longer than the limit simply reconnects.
    EXPECT_EQ(user.query(99).status, 200);
}

TEST_P(ReliabilityTest, BodiesOverTheLimitsAreRefusedBeforeTheyAreRead)
{
    // 512 KB for requests with a token, 8 KB without one.
    auto s = ownServer(GetParam(), {"LimiteCorpoKB=512", "LimiteCorpoSemTokenKB=8"});
    ApiClient admin(s->baseUrl());
    ASSERT_EQ(admin.login("ADMIN", "ADMIN").status, 200);
    // The administrator's real token, for the one case that must be refused for size alone.
    const QByteArray auth = "Authorization: Bearer " + admin.token.toUtf8() + "\r\n";
    struct Case
    {
        const char* what;
        QByteArray head;
    } cases[] = {
        {"declared length over the limit, with a token",
         "POST /?FLAG=4 HTTP/1.1\r\nHost: x\r\n" + auth + "Content-Length: 100000000\r\n\r\n"},
        {"sign-in larger than the small limit",
         "GET /login HTTP/1.1\r\nHost: x\r\nContent-Length: 20000\r\n\r\n"},
        {"no token, declared 60 MB", "POST /?FLAG=4 HTTP/1.1\r\nHost: x\r\nContent-Length: 60000000\r\n\r\n"},
        {"forged token, declared 60 MB", "POST /?FLAG=4 HTTP/1.1\r\nHost: x\r\nAuthorization: Bearer "
                                         "abc.def.ghi\r\nContent-Length: 60000000\r\n\r\n"},
        {"no token, chunked body growing past the small limit",
         "POST /?FLAG=4 HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\n4000\r\n" +
             QByteArray(0x4000, 'x') + "\r\n"},
    };
    // Each case sends only the head; the server must close the connection while the announced body
    // is still missing. In order, the sizes involved are 100,000,000 bytes against 524,288, 20,000
    // against 8,192, 60,000,000 twice against 8,192 (a forged token counts as none), and a
    // 16,384-byte chunk against 8,192.
    for (const Case& c : cases) {
        RawSocket sock(s->port());
        ASSERT_TRUE(sock.connected());
        sock.send(c.head); // the body never comes: only the headers decide
        bool closed = false;
        sock.receive(20s, &closed);
        EXPECT_TRUE(closed) << c.what;
    }
    // Within the limits all goes on: a 100 KB body with a token is read and answered.
    const HttpResult big = admin.request("POST", "/?FLAG=4&ROTINA=T", QByteArray(100 * 1024, ' '));
    EXPECT_EQ(big.status, 400) << big.text().toStdString();
    EXPECT_EQ(admin.login("ADMIN", "ADMIN").status, 200);
}

TEST_P(ReliabilityTest, EightHugeBodiesWithoutATokenKeepMemoryBounded)
{
    // Default settings, so the bound tested below is what the server does out of the box.
    auto s = ownServer(GetParam(), {});
    // One 60 MB buffer shared by all eight threads, which only read it.
    const QByteArray huge(60 * 1024 * 1024, 'a');
    std::vector<std::thread> senders;
    for (int i = 0; i < 8; ++i)
        senders.emplace_back([&, i] {
            ApiClient c(s->baseUrl());
            ApiClient::Options o;
            o.sendToken = false;
            // Odd threads send a forged bearer token, even ones an unrelated header; none sends a
            // real token.
            o.headers = {i % 2 ? QByteArray("Authorization: Bearer x.y.z") : QByteArray("X-Nothing: 1")};
            // With i % 3, threads 0, 3 and 6 post to /login and the rest to FLAG 4. The answers
            // are ignored: only the server's survival and memory are checked.
            c.request(i % 3 ? "POST" : "GET", i % 3 ? "/?FLAG=4" : "/login", huge, o);
        });
    for (auto& t : senders)
        t.join();
    ApiClient c(s->baseUrl());
    EXPECT_EQ(c.login("ADMIN", "ADMIN").status, 200);
    // Bound: 150 MB of peak resident memory for the whole process (it held ~1 GB before).
    const qint64 peak = s->peakMemoryKb();
    std::printf("peak resident memory after 8 x 60 MB bodies: %lld KB\n", peak);
    EXPECT_GT(peak, 0);
    EXPECT_LT(peak, 150 * 1024);
}

TEST_P(ReliabilityTest, SignInFloodDoesNotDelayReads)
{
    // Throttling off: every attempt costs a password hash.
    auto s = ownServer(GetParam(), {"TentativasSenha=1000000", "TentativasSenhaEndereco=1000000"});
    ApiClient reader(s->baseUrl());
    ASSERT_EQ(reader.login("ADMIN", "ADMIN").status, 200);
    std::atomic<bool> stop{false};
    std::atomic<int> attempts{0};
    std::vector<std::thread> attackers;
    // Six threads sign in with wrong passwords in a loop until 'stop' is set.
    for (int i = 0; i < 6; ++i)
        attackers.emplace_back([&, i] {
            ApiClient c(s->baseUrl());
            while (!stop) {
                c.login(QString("ADMIN"), QString("WRONG%1").arg(i));
                ++attempts;
            }
        });
    // Waits until the flood has had at least six answers, so every read below is measured while it
    // runs.
    while (attempts < 6)
        std::this_thread::sleep_for(5ms);
    std::vector<double> ms;
    // Thirty reads; after sorting, ms[15] is the upper of the two middle values, used as the
    // median.
    for (int i = 0; i < 30; ++i) {
        const HttpResult r = reader.query(99);
        EXPECT_EQ(r.status, 200);
        ms.push_back(r.totalMs);
    }
    // Stops the flooding threads before joining them; each ends after its current attempt is
    // answered.
    stop = true;
    for (auto& t : attackers)
        t.join();
    std::sort(ms.begin(), ms.end());
    std::printf("read under a 6-thread sign-in flood: median %.1f ms, max %.1f ms (%d attempts)\n", ms[15],
                ms.back(), attempts.load());
    // Bound: median 250 ms (0.4-2.3 s before, waiting behind the hashes; 1-50 ms now, the upper
    // end on a machine busy with other builds).
    EXPECT_LT(ms[15], 250.0);
}

TEST_P(ReliabilityTest, SignInFromACleanAddressIsNotQueuedBehindAFloodFromManyAddresses)
{
    // Throttling off and one password thread: every wrong attempt costs a whole hash. Ten addresses
    // with three connections each keep 30 wrong passwords waiting at any time.
    auto s = ownServer(GetParam(),
                       {"TentativasSenha=1000000", "TentativasSenhaEndereco=1000000", "ThreadsSenha=1"});
    constexpr int Addresses = 10, PerAddress = 3;
    ApiClient user(s->baseUrl());
    user.sourceAddress = "127.0.0.2";
    // The time of one sign-in with no load, printed beside the times under the flood.
    const HttpResult alone = user.login("ADMIN", "ADMIN");
    ASSERT_EQ(alone.status, 200);
    std::atomic<bool> stop{false};
    std::atomic<int> attempts{0};
    std::vector<std::thread> attackers;
    for (int i = 0; i < Addresses * PerAddress; ++i)
        attackers.emplace_back([&, i] {
            ApiClient c(s->baseUrl());
            c.sourceAddress = QString("127.0.1.%1").arg(i / PerAddress + 1);
            while (!stop) {
                c.login("ADMIN", "WRONG");
                ++attempts;
            }
        });
    // One attempt per address goes first; once those are answered every address has failed.
    const auto until = std::chrono::steady_clock::now() + 60s;
    // Waits for at least ten answered attempts, or 60 s, before timing the honest sign-ins.
    while (attempts < Addresses && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(20ms);
    std::vector<double> ms;
    std::vector<long> statuses;
    // Five honest sign-ins; after sorting, ms[2] is their median.
    for (int i = 0; i < 5; ++i) {
        const HttpResult r = user.login("ADMIN", "ADMIN");
        statuses.push_back(r.status);
        ms.push_back(r.totalMs);
    }
    stop = true;
    // With one hash thread the queued wrong attempts would take a hash each; killing the server
    // fails them at once so the threads see 'stop' and can be joined.
    s->kill(); // the attempts still waiting would take a hash each
    for (auto& t : attackers)
        t.join();
    std::sort(ms.begin(), ms.end());
    std::printf("sign-in alone %.0f ms; during a flood from %d addresses (%d attempts): median %.0f ms, max "
                "%.0f ms\n",
                alone.totalMs, Addresses, attempts.load(), ms[2], ms.back());
    // All five must succeed; only their time is bounded below.
    EXPECT_EQ(statuses, std::vector<long>(5, 200));
    // Bound: median 1.5 s (before: behind every waiting wrong password, 8.7 s here and 7.6-9.2 s with
    // 60 addresses; now about two hashes, 0.35 s against 0.34 s alone on a machine busy with builds).
    EXPECT_LT(ms[2], 1500.0);
}

TEST_P(ReliabilityTest, FailedSignInsAreThrottledPerNameAndAddressOnly)
{
    // Three failures per name and address, six per address whatever the name.
    auto s = ownServer(GetParam(), {"TentativasSenha=3", "TentativasSenhaEndereco=6"});
    ApiClient attacker(s->baseUrl());
    // The three allowed failures for ADMIN from the default address.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(attacker.login("ADMIN", "WRONG").status, 401);
    // From this address even the right password waits now, and is told so.
    HttpResult r = attacker.login("ADMIN", "ADMIN");
    EXPECT_EQ(r.status, 429);
    EXPECT_TRUE(r.text().startsWith("Muitas tentativas de acesso sem sucesso. Aguarde "))
        << r.text().toStdString();
    // The real user elsewhere is not locked out.
    ApiClient user(s->baseUrl());
    user.sourceAddress = "127.0.0.2";
    // The second login, inside the failure message, runs only if the check fails.
    EXPECT_EQ(user.login("ADMIN", "ADMIN").status, 200) << user.login("ADMIN", "ADMIN").error.toStdString();

    // Many names from one address: the address is held up too, whatever the name.
    ApiClient sprayer(s->baseUrl());
    sprayer.sourceAddress = "127.0.0.3";
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(sprayer.login(QString("NOBODY%1").arg(i), "X").status, 401);
    // A seventh name from the same address is refused with 429 by the per-address count alone.
    EXPECT_EQ(sprayer.login("ANOTHER", "X").status, 429);
    EXPECT_EQ(user.login("ADMIN", "ADMIN").status, 200);
}

TEST_P(ReliabilityTest, WriteOfTooManyRowsIsRefused)
{
    // At most three rows per write request.
    auto s = ownServer(GetParam(), {"LimiteLinhasGravacao=3"});
    ApiClient c(s->baseUrl());
    ASSERT_EQ(c.login("ADMIN", "ADMIN").status, 200);
    MemTable t;
    t.addField("T04_NumCliente", FT::Integer);
    t.addField("T04_Cliente", FT::String, 40);
    t.addField("T04_NumFilial", FT::Integer);
    t.open();
    // Four new rows (key 0 each), one more than the limit.
    for (int i = 0; i < 4; ++i) {
        t.append();
        t.fieldByName("T04_NumCliente")->setAsInteger(0);
        t.fieldByName("T04_Cliente")->setAsString(QString("LINHA %1").arg(i));
        t.fieldByName("T04_NumFilial")->setAsInteger(0);
        t.post();
    }
    const HttpResult r = c.write(4, t, false);
    // The whole request is refused with 413; the text gives the sent and allowed counts.
    EXPECT_EQ(r.status, 413);
    EXPECT_EQ(r.text(), "A gravação enviada tem 4 registros; o limite por requisição é 3.");
    // None of the four rows reached the table: the refusal is for the request as a whole.
    EXPECT_EQ(s->count("T04_CLIENT"), 0);
}

// ---- sessions --------------------------------------------------------------------------------

TEST_P(ReliabilityTest, PasswordChangeResetAndDeactivationRevokeEarlierTokens)
{
    const QString name = "REV" + tag();
    const int user = createUser(name, "UM");
    // Returns a new client signed in as the test user, checking that the sign-in worked.
    auto signedIn = [&](const QString& password) {
        auto c = newClient();
        EXPECT_EQ(c->login(name, password).status, 200);
        return c;
    };
    // Status of a read, 200 or 401, used to tell whether a client's token is still accepted.
    auto works = [](ApiClient& c) { return c.query(99).status; };

    // Own password change: earlier tokens die; the answer carries the session's new token.
    auto a = signedIn("UM"), b = signedIn("UM");
    // Client a changes its own password; afterwards the tokens of both a and b are refused.
    const HttpResult changed = a->changePassword(QString::number(user), "UM", "DOIS");
    ASSERT_EQ(changed.status, 200) << changed.text().toStdString();
    EXPECT_EQ(works(*b), 401);
    EXPECT_EQ(works(*a), 401);
    // The answer's "JWT" value is the new token for the session that made the change; with it a
    // reads again.
    a->token = changed.json().value("JWT").toString();
    EXPECT_EQ(works(*a), 200);

    // The administrator resets it.
    auto c = signedIn("DOIS");
    // The administrator reads the user's row by name and writes it back with a new scrambled
    // password.
    auto row = queryOk(api(), 1, name);
    ASSERT_EQ(row->recordCount(), 1);
    row->edit();
    row->fieldByName("T01_Senha")->setAsString(ApiClient::scramble("TRES"));
    row->post();
    ASSERT_EQ(api().write(1, *row).status, 200);
    EXPECT_EQ(works(*c), 401);

    // Deactivated, then active again: the old token stays dead.
    auto d = signedIn("TRES");
    // Two writes: the first deactivates the user, the second makes the user active again.
    for (bool off : {true, false}) {
        row = queryOk(api(), 1, name);
        row->edit();
        row->fieldByName("T01_Desativado")->setAsBoolean(off);
        row->fieldByName("T01_Senha")->setAsString(QString());
        row->post();
        ASSERT_EQ(api().write(1, *row).status, 200);
    }
    // The token from before the deactivation stays refused after reactivation; only a fresh
    // sign-in gets a working one.
    EXPECT_EQ(works(*d), 401);
    EXPECT_EQ(works(*signedIn("TRES")), 200);
}

// ---- changes that must not be lost -----------------------------------------------------------

TEST_P(ReliabilityTest, StaleSaveIsRefusedAndTheFirstChangeKept)
{
    const QString name = "STALE " + tag();
    const qint64 key = newCustomer(api(), name);
    // Two copies of the same record, both read before either is saved, so both carry the same
    // version.
    auto first = queryOk(api(), 4, name), second = queryOk(api(), 4, name);
    ASSERT_EQ(first->recordCount(), 1);

    first->edit();
    first->fieldByName("T04_Cidade")->setAsString("PRIMEIRA");
    first->post();
    // The first save succeeds and moves the record's version on.
    ASSERT_EQ(api().write(4, *first).status, 200);

    second->edit();
    second->fieldByName("T04_Cidade")->setAsString("SEGUNDA");
    second->post();
    // The second copy still carries the older version, so its save is refused with 409.
    HttpResult r = api().write(4, *second);
    EXPECT_EQ(r.status, 409);
    EXPECT_EQ(r.text(), "O registro foi alterado por outro usuário. Consulte-o novamente antes de gravar.");
    // The stored city is still the first save's value.
    EXPECT_EQ(server().scalar("SELECT T04_Cidade FROM T04_CLIENT WHERE T04_NumCliente = ?", {key}).toString(),
              "PRIMEIRA");

    // Without the version it read, an edit is refused too.
    r = api().write(4, *oneRow({{"T04_NumCliente", FT::Integer, key}, {"T04_Cliente", FT::String, name}}));
    EXPECT_EQ(r.status, 409);
    EXPECT_TRUE(r.text().contains("T04_Versao")) << r.text().toStdString();

    // Read again, the save goes through.
    auto fresh = queryOk(api(), 4, name);
    fresh->edit();
    fresh->fieldByName("T04_Cidade")->setAsString("SEGUNDA");
    fresh->post();
    EXPECT_EQ(api().write(4, *fresh).status, 200);
}

TEST_P(ReliabilityTest, ValuesLongerThanTheirColumnAreRefused)
{
    const qint64 before = server().count("T04_CLIENT");
    struct Case
    {
        QString field;
        QString value;
        int size;
    } cases[] = {{"T04_Cliente", QString(41, 'N'), 40}, {"T04_CNPJ", "12.345.678/0001-90-EXTRA", 20}};
    for (const Case& c : cases) {
        // Only the field under test is too long: the other name gets a short unique value and the
        // CNPJ is otherwise empty.
        auto row = oneRow({{"T04_NumCliente", FT::Integer, 0},
                           {"T04_Cliente", FT::String, c.field == "T04_Cliente" ? c.value : "LONGO " + tag()},
                           {"T04_NumFilial", FT::Integer, 0},
                           {"T04_CNPJ", FT::String, c.field == "T04_CNPJ" ? c.value : QString()}});
        const HttpResult r = api().write(4, *row);
        EXPECT_EQ(r.status, 400);
        EXPECT_EQ(r.text(), QString("O campo %1 aceita no máximo %2 caracteres.").arg(c.field).arg(c.size));
    }
    // Neither refused write added a row.
    EXPECT_EQ(server().count("T04_CLIENT"), before);
}

// Characters are counted as the column counts them (an emoji is one), and a NUL, which no column
// keeps, is refused on both back ends.
TEST_P(ReliabilityTest, TextsAreMeasuredAndCheckedAsTheColumnKeepsThem)
{
    // U+1F600 is one character and two UTF-16 units.
    const QString emoji = QString::fromUcs4(U"\U0001F600");
    const QString tagged = tag();
    auto row = [&](const QString& name) {
        return oneRow({{"T04_NumCliente", FT::Integer, 0},
                       {"T04_Cliente", FT::String, name},
                       {"T04_NumFilial", FT::Integer, 0},
                       {"T04_Cidade", FT::String, "CIDADE " + tagged}});
    };
    // left(8) keeps at most 8 characters of the tag; with 32 emoji that is 40 characters and 8 +
    // 64 = 72 UTF-16 units, so a check counting UTF-16 units would wrongly refuse it.
    const QString fits = tagged.left(8) + emoji.repeated(32); // 40 characters, 72 UTF-16 units
    HttpResult r = api().write(4, *row(fits));
    ASSERT_EQ(r.status, 200) << r.text().toStdString();
    // The value reads back unchanged, so it was stored whole.
    EXPECT_EQ(
        server()
            .scalar("SELECT T04_Cliente FROM T04_CLIENT WHERE T04_NumCliente = ?", {r.text().toLongLong()})
            .toString(),
        fits);
    const qint64 before = server().count("T04_CLIENT");
    // One more emoji makes 41 characters and is refused.
    r = api().write(4, *row(fits + emoji));
    EXPECT_EQ(r.status, 400);
    EXPECT_EQ(r.text(), "O campo T04_Cliente aceita no máximo 40 caracteres.");
    // A NUL in the middle of the text is refused with its own message.
    r = api().write(4, *row("NULO" + QString(QChar(0)) + tagged));
    EXPECT_EQ(r.status, 400);
    EXPECT_EQ(r.text(), "O campo T04_Cliente contém um caractere nulo, que não é aceito.");
    // 'before' was taken after the accepted write, so only the two refused writes are checked
    // here.
    EXPECT_EQ(server().count("T04_CLIENT"), before);
}

// An identifier is bound to the request it was first used for: on another FLAG, method or body it
// is refused, never answered with the first request's answer.
TEST_P(ReliabilityTest, RequestIdentifierReusedOnOtherContentIsRefused)
{
    const QString a = "REUSE A " + tag(), b = "REUSE B " + tag();
    // One-row document for FLAG 4 with the given name, as the client would send it.
    auto row = [](const QString& name) {
        return orv::TabelaParaJSONUtf8(*oneRow({{"T04_NumCliente", FT::Integer, 0},
                                                {"T04_Cliente", FT::String, name},
                                                {"T04_NumFilial", FT::Integer, 0}}),
                                       true);
    };
    ApiClient::Options o;
    o.gzip = false;
    // One identifier shared by the first request and all three cases below.
    o.headers = {"X-Request-Id: " + QUuid::createUuid().toByteArray(QUuid::WithoutBraces)};
    const QString url = "/?FLAG=4&ROTINA=Teste&NUMUSUARIO=1";
    // The first use of the identifier; its answer is the new record's key.
    const HttpResult first = api().request("POST", url, row(a), o);
    ASSERT_EQ(first.status, 200) << first.text().toStdString();

    const QString refused =
        "O identificador de requisição (X-Request-Id) já foi usado em outra requisição, com "
        "outro conteúdo. Nada foi gravado: envie a gravação com um identificador novo.";
    const struct
    {
        const char* what;
        QByteArray method;
        QString target;
        QByteArray body;
    } cases[] = {
        {"other body", "POST", url, row(b)},
        {"other FLAG", "POST", "/?FLAG=5&ROTINA=Teste&NUMUSUARIO=1", row(a)},
        {"other method", "DELETE", "/?FLAG=4", "{\"FILTRO\":\"" + first.body + "\", \"VERSAO\": 0}"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const HttpResult r = api().request(c.method, c.target, c.body, o);
        // Each different request under the same identifier is refused with 422 and the same text.
        EXPECT_EQ(r.status, 422);
        EXPECT_EQ(r.text(), refused);
    }
    // B's body was never written, and A's record exists exactly once.
    EXPECT_EQ(server().scalar("SELECT COUNT(*) FROM T04_CLIENT WHERE T04_Cliente = ?", {b}).toInt(), 0);
    EXPECT_EQ(server().scalar("SELECT COUNT(*) FROM T04_CLIENT WHERE T04_Cliente = ?", {a}).toInt(), 1);
    // The true repeat still gets the first answer.
    const HttpResult again = api().request("POST", url, row(a), o);
    EXPECT_EQ(again.status, 200);
    EXPECT_EQ(again.text(), first.text());
}

TEST_P(ReliabilityTest, RepeatedRequestIdentifierIsAnsweredOnce)
{
    const QString name = "REPEAT " + tag();
    auto row = oneRow({{"T04_NumCliente", FT::Integer, 0},
                       {"T04_Cliente", FT::String, name},
                       {"T04_NumFilial", FT::Integer, 0}});
    ApiClient::Options o;
    o.gzip = false;
    const QByteArray id = QUuid::createUuid().toByteArray(QUuid::WithoutBraces);
    o.headers = {"X-Request-Id: " + id};
    const QByteArray doc = orv::TabelaParaJSONUtf8(*row, true);
    const QString url = "/?FLAG=4&ROTINA=Teste&NUMUSUARIO=1";
    // Two identical requests with the same identifier in a row.
    const HttpResult a = api().request("POST", url, doc, o);
    const HttpResult b = api().request("POST", url, doc, o);
    ASSERT_EQ(a.status, 200) << a.text().toStdString();
    // The repeat gets the first answer, not a second record's key.
    EXPECT_EQ(b.status, 200);
    EXPECT_EQ(b.text(), a.text());
    // Only one record has the name, so the repeat wrote nothing.
    EXPECT_EQ(server().scalar("SELECT COUNT(*) FROM T04_CLIENT WHERE T04_Cliente = ?", {name}).toInt(), 1);

    // The same identifier of another user is his own.
    const QString other = "RID" + tag();
    createUser(other, "X");
    auto c = newClient();
    ASSERT_EQ(c->login(other, "X").status, 200);
    // Another user sending the same identifier and body is not matched with the administrator's
    // request: a new record is written, with another key.
    const HttpResult d = c->request("POST", url, doc, o);
    EXPECT_EQ(d.status, 200);
    EXPECT_NE(d.text(), a.text());

    // A repeated delete is answered like the first instead of "not found".
    ApiClient::Options del = o;
    // A new identifier for the delete, so it is not taken for a reuse of the write's identifier.
    del.headers = {"X-Request-Id: del-" + id};
    // FILTRO holds the key from the first write's answer.
    const QByteArray body = "{\"FILTRO\":\"" + a.body + "\", \"VERSAO\": 0}";
    EXPECT_EQ(api().request("DELETE", "/?FLAG=4", body, del).status, 200);
    // The repeated delete gets the first delete's answer rather than a 404 for the record that is
    // gone.
    EXPECT_EQ(api().request("DELETE", "/?FLAG=4", body, del).status, 200);
    // Without the identifier the record is really looked up, and it is gone.
    EXPECT_EQ(api().request("DELETE", "/?FLAG=4", body).status, 404);

    ApiClient::Options bad = o;
    // This identifier contains a space and a non-ASCII letter and is refused with 400.
    bad.headers = {"X-Request-Id: não vale"};
    EXPECT_EQ(api().request("POST", url, doc, bad).status, 400);
}

// A resend may reach the server on another connection while the first is still being written:
// however they interleave, one write is made and both get its answer.
TEST_P(ReliabilityTest, RepeatsSentAtOnceOnSeveralConnectionsAreWrittenOnce)
{
    constexpr int Senders = 3;
    // Each sender has a client and connection of its own, signed in separately as ADMIN.
    std::unique_ptr<ApiClient> clients[Senders];
    for (auto& c : clients) {
        c = newClient();
        ASSERT_EQ(c->login("ADMIN", "ADMIN").status, 200);
    }
    for (int round = 0; round < 8; ++round) {
        const QString name = "AT ONCE " + tag();
        auto row = oneRow({{"T04_NumCliente", FT::Integer, 0},
                           {"T04_Cliente", FT::String, name},
                           {"T04_NumFilial", FT::Integer, 0}});
        ApiClient::Options o;
        // A new identifier each round, shared by the three senders.
        o.headers = {"X-Request-Id: " + QUuid::createUuid().toByteArray(QUuid::WithoutBraces)};
        const QByteArray doc = orv::TabelaParaJSONUtf8(*row, true);
        std::atomic<int> ready{0};
        // One slot per thread, so the threads never write the same result.
        HttpResult results[Senders];
        std::vector<std::thread> threads;
        for (int i = 0; i < Senders; ++i)
            threads.emplace_back([&, i] {
                // Each thread counts itself in and then spins until all three have, so the three
                // requests leave as close together as possible.
                ++ready;
                while (ready.load() < Senders) {
                }
                results[i] = clients[i]->request("POST", "/?FLAG=4&ROTINA=Teste&NUMUSUARIO=1", doc, o);
            });
        for (auto& t : threads)
            t.join();
        // Every sender must get 200 and the same text as sender 0, the key of the one record.
        for (const HttpResult& r : results) {
            EXPECT_EQ(r.status, 200) << r.text().toStdString();
            EXPECT_EQ(r.text(), results[0].text());
        }
        // Exactly one record per round, however the three requests interleaved.
        EXPECT_EQ(server().scalar("SELECT COUNT(*) FROM T04_CLIENT WHERE T04_Cliente = ?", {name}).toInt(), 1);
    }
}

TEST_P(ReliabilityTest, EachChangedRecordLeavesAnAuditRowWithItsValues)
{
    const QString name = "AUDIT " + tag();
    const qint64 key = newCustomer(api(), name);
    auto row = queryOk(api(), 4, name);
    row->edit();
    row->fieldByName("T04_Cidade")->setAsString("NOVA");
    row->post();
    ASSERT_EQ(api().write(4, *row).status, 200);
    // An insert, an update and a delete of the same record, in that order.
    ASSERT_EQ(api().remove(4, key, 1, "FormT04_CLIENT_Exclui").status, 200);

    // ORDER BY id returns the audit rows in the order the changes were made.
    QSqlQuery q =
        server().db().exec("SELECT operacao, num_usuario, rotina, antes, depois, data_hora FROM AUDITORIA"
                           " WHERE tabela = 'T04_CLIENT' AND chave = ? ORDER BY id",
                           {key});
    QStringList ops;
    std::vector<QJsonObject> before, after;
    while (q.next()) {
        ops << q.value(0).toString();
        // Column 1 is the user number; all three changes were made by user 1.
        EXPECT_EQ(q.value(1).toInt(), 1);
        before.push_back(QJsonDocument::fromJson(q.value(3).toString().toUtf8()).object());
        after.push_back(QJsonDocument::fromJson(q.value(4).toString().toUtf8()).object());
        const QVariant when = q.value(5);
        // On SQLite the time is kept as text and must end in Z, marking UTC.
        if (GetParam() == "sqlite") {
            EXPECT_TRUE(when.toString().endsWith('Z')) << when.toString().toStdString();
        }
        // A driver may return a QDateTime directly; otherwise the text is parsed as ISO with
        // milliseconds.
        const QDateTime t = when.typeId() == QMetaType::QDateTime
                                ? when.toDateTime()
                                : QDateTime::fromString(when.toString(), Qt::ISODateWithMs);
        // Within ten minutes of now in UTC, so a time stored in another zone by whole hours fails.
        EXPECT_LT(std::abs(t.toUTC().secsTo(QDateTime::currentDateTimeUtc())), 600)
            << when.toString().toStdString();
    }
    // I, A and E: one audit row each for the insert, update and delete.
    ASSERT_EQ(ops, QStringList({"I", "A", "E"}));
    EXPECT_EQ(after[0].value("T04_Cliente").toString(), name);
    // The update's row holds only the changed field: the old city (null) and the new one.
    EXPECT_EQ(before[1], QJsonObject({{"T04_Cidade", QJsonValue::Null}}))
        << QJsonDocument(before[1]).toJson().constData();
    EXPECT_EQ(after[1], QJsonObject({{"T04_Cidade", "NOVA"}}))
        << QJsonDocument(after[1]).toJson().constData();
    // The deleted record's values under the names the register declares, on every back end.
    EXPECT_EQ(before[2].value("T04_Cliente").toString(), name) << QJsonDocument(before[2]).toJson().constData();
    EXPECT_EQ(before[2].value("T04_Cidade").toString(), "NOVA");
    EXPECT_EQ(before[2].value("T04_NumCliente").toInteger(), key);
    EXPECT_TRUE(after[2].isEmpty());
}

ORV_SERVER_SUITE(ReliabilityTest);

// ---- durability ------------------------------------------------------------------------------

TEST(DurabilityTest, SqliteAcknowledgesOnlyWhatSurvivesAPowerCut)
{
    // The temporary directory, and the database file in it, are removed when the test ends.
    QTemporaryDir dir;
    orv::server::Database db(orv::server::DatabaseConfig::parse(dir.path() + "/d.db"));
    QSqlQuery q = db.threadDb().exec("PRAGMA synchronous");
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toInt(), 2); // FULL
}

TEST(WorkPoolTest, TheFirstLaneIsServedFirstAndEachLaneHasItsOwnPlaces)
{
    orv::server::WorkPool pool(1, 2);
    std::mutex m;
    std::condition_variable cv;
    bool release = false;
    std::vector<int> order;
    std::atomic<bool> started{false};
    // This first job blocks whichever worker takes it until 'release' is set, so the jobs
    // submitted after it stay queued.
    ASSERT_TRUE(pool.submit([&] {
        started = true;
        std::unique_lock lock(m);
        cv.wait(lock, [&] { return release; });
    }));
    // Waits until the blocking job has really started, so it is not counted against either lane's
    // places.
    while (!started)
        std::this_thread::sleep_for(1ms);
    auto job = [&](int n) {
        return [&, n] {
            std::lock_guard lock(m);
            order.push_back(n);
        };
    };
    // Jobs sent with 'true' go to the second lane, which takes two and refuses a third.
    EXPECT_TRUE(pool.submit(job(1), true));
    EXPECT_TRUE(pool.submit(job(2), true));
    EXPECT_FALSE(pool.submit(job(3), true)); // the second lane is full...
    // The second lane being full does not stop the first lane from taking jobs.
    EXPECT_TRUE(pool.submit(job(4)));        // ...the first still takes jobs
    EXPECT_TRUE(pool.submit(job(5)));
    {
        // 'release' is set under the mutex the blocking job waits on, so its wait cannot miss the
        // change.
        std::lock_guard lock(m);
        release = true;
    }
    cv.notify_all();
    pool.stop();
    // The first lane's jobs 4 and 5 run before the second lane's 1 and 2, and the refused job 3
    // never runs.
    EXPECT_EQ(order, (std::vector<int>{4, 5, 1, 2}));
}
