#pragma once
// Test support for the server suites: a real ServerOrvalis process on a free port, over a
// temporary SQLite file or a fresh PostgreSQL database (when ORVALIS_TEST_PG holds a URL), and a
// blocking HTTP client (libcurl) that speaks the client's protocol.
//
// Typical suite (runs once per back end; "pg" is skipped when ORVALIS_TEST_PG is not set):
//
//   class ClientsTest : public orv::test::ServerTest {};
//   TEST_P(ClientsTest, SearchByInitials) {
//       orv::MemTable t;
//       auto r = api().query(4, "JOA", true);          // GET ?FLAG=4, client's body template
//       ASSERT_EQ(r.status, 200) << r.text();
//       r.loadInto(t);                                  // JSONParaTabela
//       auto w = api().write(4, row, true);             // POST ?FLAG=4&ROTINA=..&NUMUSUARIO=..
//       EXPECT_EQ(server().scalar("SELECT COUNT(*) FROM T04_CLIENT").toInt(), 1);
//   }
//   ORV_SERVER_SUITE(ClientsTest);
//
// server() is one process per back end shared by every test of the program (use unique names in
// the data you create); sign-in as the administrator is done once (api()). For settings of
// its own (short token lifetime, small body limit) a test starts a TestServer of its own.
#include "dataset/MemTable.h"

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <gtest/gtest.h>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace orv::server {
class Database;
class Db;
} // namespace orv::server

namespace orv::test {

struct HttpResult
{
    long status = 0; // 0 when the request did not reach the server
    QByteArray body; // decoded (gunzipped) unless the request asked for the raw body
    QByteArray contentType;
    QByteArray contentEncoding;          // "zstd" or "gzip" when the server compressed the answer
    QString error;                       // transport error text
    double firstByteMs = 0, totalMs = 0; // time to the first byte of the answer, and to its end

    QString text() const { return QString::fromUtf8(body); }
    QJsonObject json() const; // empty when the body is not a JSON object
    // Loads the body (a data-set document) into 'table'; fails the test when it cannot.
    void loadInto(MemTable& table) const;
};

struct ServerOptions
{
    std::string backend = "sqlite"; // "sqlite" or "pg"
    QStringList serverSettings;     // extra "Key=Value" lines of [SERVIDOR]
    QStringList extraArgs;          // extra command-line options
    QString database; // an existing SQLite file or postgresql:// URL to use (kept at the end)
    bool https = false;             // baseUrl() says https (the settings name the certificate)
};

class TestServer
{
public:
    // Starts the process and waits until it answers; fails (throws std::runtime_error with the
    // server's output) when it does not start within 30 s.
    explicit TestServer(ServerOptions options = {});
    ~TestServer(); // stops the process; drops the PostgreSQL database

    int port() const { return port_; }
    int pid() const; // the process, for /proc readings
    // Peak resident memory of the process (VmHWM), in KB; 0 when it cannot be read.
    qint64 peakMemoryKb() const;
    QString baseUrl() const;             // "http://127.0.0.1:<port>"
    QString dir() const { return dir_; } // temporary folder (Config2.ini, log, SQLite file)
    QString configFile() const { return dir_ + "/Config2.ini"; }
    QString database() const { return database_; } // SQLite path or postgresql:// URL
    const std::string& backend() const { return options_.backend; }
    QString output() const; // what the server printed so far
    bool running() const;
    void stop();
    void kill(); // SIGKILL, as a power cut would: no shutdown of any kind

    // Direct database access for checks (a connection of the test's thread).
    QVariant scalar(const QString& sql, const QVariantList& params = {});
    void exec(const QString& sql, const QVariantList& params = {});
    // Every row of a query, each as its columns' values (for a failure's message).
    std::vector<QVariantList> rows(const QString& sql, const QVariantList& params = {});
    qint64 count(const QString& table) { return scalar("SELECT COUNT(*) FROM " + table).toLongLong(); }
    // The test thread's connection, for bulk loads (db().transaction(...)).
    orv::server::Db& db();

    // Runs ServerOrvalis once with these arguments (no fixture config added) and waits for it to
    // end; gives its exit code and output. -1 when it did not end within 'timeoutMs'.
    struct RunResult
    {
        int exitCode = -1;
        QString output;
    };
    static RunResult runOnce(const QStringList& args, int timeoutMs = 30000);
    static QString executable(); // ORVALIS_BIN_DIR/ServerOrvalis
    static int freePort();
    // A fresh PostgreSQL database on ORVALIS_TEST_PG; returns its URL. dropPgDatabase removes it.
    static QString createPgDatabase();
    static void dropPgDatabase(const QString& url);

private:
    ServerOptions options_;
    QString dir_, database_;
    int port_ = 0;
    struct Process;
    std::unique_ptr<Process> process_;
    std::unique_ptr<orv::server::Database> db_;
};

// Runs 'work' (requests to 's') on a thread and kills the server (SIGKILL, as a power cut would)
// once a write transaction is open: on SQLite when the database's write lock is taken, on
// PostgreSQL when one of the server's sessions is idle in a transaction or runs a statement
// starting with one of 'pgStatements' ("INSERT INTO T06"). 'ready', when given, is waited for
// first (up to the same 60 s). Afterwards the thread has ended and, on PostgreSQL, the killed
// sessions are gone (rolled back). Returns whether the kill landed inside a transaction.
bool killDuringWrite(TestServer& s, const QStringList& pgStatements, const std::function<void()>& work,
                     const std::function<bool()>& ready = {});

// A blocking HTTP client with one kept-alive connection, like the desktop client's calls.
class ApiClient
{
public:
    explicit ApiClient(QString baseUrl);
    ~ApiClient();
    ApiClient(const ApiClient&) = delete;
    ApiClient& operator=(const ApiClient&) = delete;

    QString token; // sent as "Authorization: Bearer <token>" when not empty
    int numUsuario = 0;
    QString sourceAddress; // local address to connect from ("127.0.0.2"); empty = any
    QString caFile;        // https: the certificate authority to verify the server with

    struct Options
    {
        bool gzip = true;     // compressed answers accepted, as the program does (body decoded unless
                              // rawBody, which asks for gzip alone)
        bool rawBody = false; // keep the compressed body as received
        bool sendToken = true;
        QList<QByteArray> headers; // extra "Name: value" lines
    };
    // method: GET/POST/PUT/DELETE; target: "/?FLAG=4", "/login"... (appended to the base URL).
    HttpResult request(const QByteArray& method, const QString& target, const QByteArray& body,
                       const Options& options);
    HttpResult request(const QByteArray& method, const QString& target, const QByteArray& body = {});

    // The client's calls (bodies built from its templates; values JSON-escaped).
    HttpResult login(const QString& user, const QString& clearPassword); // stores token/numUsuario on 200
    HttpResult changePassword(const QString& user, const QString& clearCurrent, const QString& clearNew);
    HttpResult query(int flag, const QString& filtro = {}, bool incluiDesativados = true,
                     const QString& rotina = "Teste");
    HttpResult queryParams(int flag, const QString& filtro, const QString& filial, const QString& data1,
                           const QString& data2, bool incluiDesativados = false, const QString& rotina = {});
    HttpResult report(const QString& name, const QJsonObject& body);
    HttpResult write(int flag, const MemTable& table, bool currentRowOnly = true,
                     const QString& rotina = "Teste");
    HttpResult update(int flag, const MemTable& table, bool currentRowOnly = false,
                      const QString& rotina = "Teste");
    // The client's delete: the key and the row version it read (nullopt: none sent).
    HttpResult remove(int flag, qint64 key, std::optional<qint64> versao, const QString& rotina = "Teste");

    // Scrambles like the client (CodificaSenha mode "C", default key).
    static QString scramble(const QString& clear);
    static QByteArray percentEncode(const QString& value);

private:
    QString base_;
    void* curl_ = nullptr;
};

std::vector<std::string> testBackends(); // {"sqlite", "pg"}
bool pgAvailable();                      // ORVALIS_TEST_PG is set
// Letters only, unique per call (a random 128-bit id, each hex digit mapped to its own letter):
// names made with it never meet a name of another test on a shared database, and never look
// like the record numbers that searches take digits for.
QString uniqueTag(int length = 10);
std::string backendName(const ::testing::TestParamInfo<std::string>& info);

// The shared server of a back end (started on first use, stopped at the end of the program).
TestServer& sharedServer(const std::string& backend);

// Base of the parameterised suites: skips "pg" when no PostgreSQL is configured.
class ServerTest : public ::testing::TestWithParam<std::string>
{
protected:
    void SetUp() override;
    TestServer& server() { return sharedServer(GetParam()); }
    // A client signed in as the administrator (ADMIN / ADMIN) on the shared server.
    ApiClient& api();
    // A new client, not signed in, on the shared server.
    std::unique_ptr<ApiClient> newClient() { return std::make_unique<ApiClient>(server().baseUrl()); }

private:
    std::unique_ptr<ApiClient> api_;
};

} // namespace orv::test

// Instantiates a ServerTest-derived suite for every back end.
#define ORV_SERVER_SUITE(Suite)                                                                              \
    INSTANTIATE_TEST_SUITE_P(Backends, Suite, ::testing::ValuesIn(::orv::test::testBackends()),              \
                             ::orv::test::backendName)
