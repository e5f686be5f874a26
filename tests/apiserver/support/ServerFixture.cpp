/*
 * Starts the server executable as a child process and drives it over HTTP for the test suites.
 * TestServer writes a Config2.ini into a temporary folder, spawns the binary with its output sent
 * to a log file, and polls that log until the server reports it is listening; it retries on a new
 * port when start-up exits with code 3. stop, kill and the destructor reap the child through
 * waitFor. ApiClient keeps one libcurl handle per object, so requests reuse its connection, and
 * builds the client's bodies for login, queries and writes. sharedServer keeps one TestServer per
 * back end until a gtest environment clears them, and killDuringWrite races a SIGKILL against
 * writes running on a worker thread.
 */
#include "ServerFixture.h"

#include "CodificaSenha.h"
#include "dataset/DataSetJson.h"
#include "store/Database.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QRandomGenerator>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QUrl>
#include <QUuid>
#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <csignal>
#include <curl/curl.h>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <netinet/in.h>
#include <spawn.h>
#include <stdexcept>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace orv::test {

using namespace std::chrono_literals;

// ---- HttpResult ---------------------------------------------------------------------------

QJsonObject HttpResult::json() const
{
    // A body that is not JSON gives a null document, and an array is not an object; both yield an
    // empty object.
    const QJsonDocument doc = QJsonDocument::fromJson(body);
    return doc.isObject() ? doc.object() : QJsonObject();
}

void HttpResult::loadInto(MemTable& table) const
{
    // A parse error becomes a non-fatal test failure that shows the first 500 bytes of the body,
    // so the test goes on with whatever the table holds.
    try {
        JSONParaTabelaUtf8(table, body);
    } catch (const std::exception& e) {
        ADD_FAILURE() << "answer is not a data-set document: " << e.what() << "\n"
                      << body.left(500).constData();
    }
}

// ---- process helpers ------------------------------------------------------------------------

namespace {

pid_t spawn(const QStringList& args, const QString& logFile)
{
    // storage owns the bytes that argv points into, so it must outlive the posix_spawn call.
    std::vector<QByteArray> storage;
    storage.push_back(QFile::encodeName(TestServer::executable()));
    for (const QString& a : args)
        storage.push_back(a.toUtf8());
    std::vector<char*> argv;
    for (auto& s : storage)
        argv.push_back(s.data());
    // exec needs argv to end with a null pointer; argv[0] is both the program's own name and the
    // path spawned.
    argv.push_back(nullptr);

    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    const QByteArray log = QFile::encodeName(logFile);
    // The child's stdout is opened on the log in append mode, so output from earlier start
    // attempts stays in the file; stderr is then duplicated onto it, so both streams land in the
    // one log.
    posix_spawn_file_actions_addopen(&fa, 1, log.constData(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    posix_spawn_file_actions_adddup2(&fa, 1, 2);
    pid_t pid = 0;
    // The child inherits this process's environment.
    const int rc = posix_spawn(&pid, argv[0], &fa, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&fa);
    // posix_spawn reports failure through its return value, not errno.
    if (rc != 0) throw std::runtime_error("cannot start " + storage[0].toStdString());
    return pid;
}

// Waits up to 'timeout' for the process; returns its exit code, or -1 when still running.
int waitFor(pid_t pid, std::chrono::milliseconds timeout, bool* ended = nullptr)
{
    // The deadline is checked only after a waitpid call, so a 0 ms timeout still polls exactly
    // once.
    const auto until = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        int status = 0;
        const pid_t r = waitpid(pid, &status, WNOHANG);
        if (r == pid) {
            if (ended) *ended = true;
            // A signal death is reported the way a shell does: SIGKILL (9) gives 128 + 9 = 137.
            return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        }
        // waitpid fails when there is no such child to wait for, for example when it was already
        // reaped; this is reported as ended so that callers stop waiting.
        if (r < 0) {
            if (ended) *ended = true;
            return -1;
        }
        if (std::chrono::steady_clock::now() >= until) {
            if (ended) *ended = false;
            return -1;
        }
        std::this_thread::sleep_for(10ms);
    }
}

QString readFile(const QString& path)
{
    QFile f(path);
    // A missing or unreadable file gives an empty string.
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

} // namespace

// ended records that the child has been reaped, so stop, kill and running skip signals and polls
// afterwards.
struct TestServer::Process
{
    pid_t pid = 0;
    bool ended = false;
    QString log;
    // Owns the temporary folder (config, log, SQLite file), which is removed only when the Process
    // is destroyed, after the destructor has stopped the server.
    std::unique_ptr<QTemporaryDir> tmp;
};

QString TestServer::executable()
{
    return QStringLiteral(ORVALIS_BIN_DIR) + "/ServerOrvalis";
}

int TestServer::freePort()
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the kernel pick a free loopback port, which getsockname then reads. The socket
    // is closed at once, so the port is only free, not reserved; that is why the constructor
    // retries.
    a.sin_port = 0;
    ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t len = sizeof a;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    const int port = ntohs(a.sin_port);
    ::close(fd);
    return port;
}

QString uniqueTag(int length)
{
    // Id128 gives 32 lowercase hex digits, so a tag never has more than 32 characters.
    const QByteArray hex = QUuid::createUuid().toByteArray(QUuid::Id128);
    QString tag;
    for (char c : hex.left(length))
        tag += QChar(c >= '0' && c <= '9' ? 'G' + (c - '0') : c - 'a' + 'A');
    return tag;
}

bool pgAvailable()
{
    return !qEnvironmentVariableIsEmpty("ORVALIS_TEST_PG");
}

QString TestServer::createPgDatabase()
{
    const QString adminUrl = qEnvironmentVariable("ORVALIS_TEST_PG");
    // The administrator connection is made on the first call and kept for the rest of the program.
    static orv::server::Database admin(orv::server::DatabaseConfig::parse(adminUrl));
    const QString name = QString("orvalis_test_%1_%2")
                             .arg(::getpid())
                             .arg(QRandomGenerator::global()->generate() % 100000000u);
    admin.threadDb().exec("CREATE DATABASE " + name);
    QUrl url(adminUrl);
    // The credentials, host and port of the admin URL are kept; only the database path is
    // replaced.
    url.setPath("/" + name);
    return url.toString();
}

void TestServer::dropPgDatabase(const QString& url)
{
    const QString adminUrl = qEnvironmentVariable("ORVALIS_TEST_PG");
    static orv::server::Database admin(orv::server::DatabaseConfig::parse(adminUrl));
    // Drops the leading "/" of the URL path to get the database name back.
    const QString name = QUrl(url).path().mid(1);
    try {
        // WITH (FORCE) also ends sessions that are still connected. Errors are swallowed because
        // the destructor calls this.
        admin.threadDb().exec("DROP DATABASE IF EXISTS " + name + " WITH (FORCE)");
    } catch (...) {
    }
}

TestServer::TestServer(ServerOptions options)
    : options_(std::move(options)), process_(std::make_unique<Process>())
{
    process_->tmp = std::make_unique<QTemporaryDir>(QDir::tempPath() + "/orvalis-server-XXXXXX");
    dir_ = process_->tmp->path();
    // An explicit database wins over the back end; pg creates a fresh database; anything else uses
    // a SQLite file in the temporary folder.
    if (!options_.database.isEmpty())
        database_ = options_.database;
    else if (options_.backend == "pg") {
        if (!pgAvailable()) throw std::runtime_error("ORVALIS_TEST_PG is not set");
        database_ = createPgDatabase();
    } else
        database_ = dir_ + "/Orvalis2.FDB";
    process_->log = dir_ + "/server.log";
    // A free port can be taken by someone else before the server binds it: then try another.
    for (int attempt = 1;; ++attempt) {
        port_ = freePort();
        // The config is rewritten on each attempt because the port changes.
        QFile ini(configFile());
        if (!ini.open(QIODevice::WriteOnly)) throw std::runtime_error("cannot write Config2.ini");
        QString text = QString("[INDICE]\nPorta=%1\nLocalDB=%2\n\n[SERVIDOR]\nEndereco=127.0.0.1\n")
                           .arg(port_)
                           .arg(database_);
        // Threads=4 is added unless any given setting contains "Threads=". The given lines follow
        // Endereco, so they fall in [SERVIDOR].
        if (!options_.serverSettings.join('\n').contains("Threads=")) text += "Threads=4\n";
        for (const QString& line : options_.serverSettings)
            text += line + "\n";
        ini.write(text.toUtf8());
        ini.close();

        QStringList args{"--config", configFile()};
        args += options_.extraArgs;
        // Cleared because the previous attempt's child has already been reaped.
        process_->ended = false;
        process_->pid = spawn(args, process_->log);

        // Ready once it says it listens (printed after the port is bound).
        const auto until = std::chrono::steady_clock::now() + 30s;
        int exitCode = -1;
        bool ended = false;
        for (;;) {
            // Each pass polls the child once and then re-reads the whole log.
            exitCode = waitFor(process_->pid, 0ms, &ended);
            if (ended || output().contains("atendendo em")) break;
            if (std::chrono::steady_clock::now() > until) {
                // stop comes before output() so the thrown message includes anything printed
                // during shutdown.
                stop();
                throw std::runtime_error("ServerOrvalis did not start within 30 s:\n" +
                                         output().toStdString());
            }
            std::this_thread::sleep_for(20ms);
        }
        if (!ended) break;
        process_->ended = true;
        // Only exit code 3 leads to another spawn on a new port, with at most five spawns in all;
        // any other exit code fails at once.
        if (exitCode != 3 || attempt >= 5)
            throw std::runtime_error("ServerOrvalis ended at start:\n" + output().toStdString());
    }
}

TestServer::~TestServer()
{
    stop();
    // The test's own connection is closed before its database is dropped.
    db_.reset();
    // An empty options_.database means createPgDatabase made this database, so only that one is
    // dropped.
    if (options_.backend == "pg" && !database_.isEmpty() && options_.database.isEmpty())
        dropPgDatabase(database_);
}

QString TestServer::baseUrl() const
{
    return QString("%1://127.0.0.1:%2").arg(options_.https ? "https" : "http").arg(port_);
}

int TestServer::pid() const
{
    return process_ ? int(process_->pid) : 0;
}

qint64 TestServer::peakMemoryKb() const
{
    const QString status = readFile(QString("/proc/%1/status").arg(pid()));
    for (const QString& line : status.split('\n'))
        if (line.startsWith("VmHWM:")) return line.mid(6).trimmed().section(' ', 0, 0).toLongLong();
    return 0;
}

QString TestServer::output() const
{
    return readFile(process_->log);
}

bool TestServer::running() const
{
    if (process_->ended || process_->pid <= 0) return false;
    bool ended = false;
    waitFor(process_->pid, 0ms, &ended);
    // The child is now reaped and cannot be waited on again, so the result is cached.
    if (ended) process_->ended = true;
    return !ended;
}

void TestServer::stop()
{
    // Does nothing when no process was started or it was already reaped, so calling it after
    // kill() or twice is harmless.
    if (!process_ || process_->pid <= 0 || process_->ended) return;
    ::kill(process_->pid, SIGTERM);
    bool ended = false;
    // Allows 10 s for an orderly exit, then SIGKILL with 5 more seconds; ended is set even if that
    // last wait runs out.
    waitFor(process_->pid, 10s, &ended);
    if (!ended) {
        ::kill(process_->pid, SIGKILL);
        waitFor(process_->pid, 5s, &ended);
    }
    process_->ended = true;
}

void TestServer::kill()
{
    if (!process_ || process_->pid <= 0 || process_->ended) return;
    ::kill(process_->pid, SIGKILL);
    // Reaping here keeps the pid from lingering as a zombie, and running() reports false
    // afterwards.
    waitFor(process_->pid, 10s);
    process_->ended = true;
}

orv::server::Db& TestServer::db()
{
    // The connection is made on first use from database_, which is either the SQLite path or the
    // URL.
    if (!db_) db_ = std::make_unique<orv::server::Database>(orv::server::DatabaseConfig::parse(database_));
    return db_->threadDb();
}

QVariant TestServer::scalar(const QString& sql, const QVariantList& params)
{
    QSqlQuery q = db().exec(sql, params);
    // First column of the first row; an invalid QVariant when the query returns no rows.
    return q.next() ? q.value(0) : QVariant();
}

std::vector<QVariantList> TestServer::rows(const QString& sql, const QVariantList& params)
{
    QSqlQuery q = db().exec(sql, params);
    std::vector<QVariantList> out;
    while (q.next()) {
        QVariantList r;
        for (int i = 0; i < q.record().count(); ++i)
            r << q.value(i);
        out.push_back(r);
    }
    return out;
}

void TestServer::exec(const QString& sql, const QVariantList& params)
{
    // finish releases the statement's result right away rather than when the query object is
    // destroyed.
    db().exec(sql, params).finish();
}

TestServer::RunResult TestServer::runOnce(const QStringList& args, int timeoutMs)
{
    // The run gets its own folder; the log is read before the folder is removed on return.
    QTemporaryDir tmp;
    const QString log = tmp.path() + "/run.log";
    const pid_t pid = spawn(args, log);
    bool ended = false;
    RunResult r;
    r.exitCode = waitFor(pid, std::chrono::milliseconds(timeoutMs), &ended);
    if (!ended) {
        ::kill(pid, SIGKILL);
        waitFor(pid, 5s);
        // A timed-out run always reports -1, even though the kill does end it.
        r.exitCode = -1;
    }
    r.output = readFile(log);
    return r;
}

// ---- ApiClient ------------------------------------------------------------------------------

namespace {

size_t appendBody(char* data, size_t size, size_t n, void* user)
{
    // Returning the full byte count tells libcurl that all the data was taken; any smaller value
    // aborts the transfer.
    static_cast<QByteArray*>(user)->append(data, qsizetype(size * n));
    return size * n;
}

size_t readHeader(char* data, size_t size, size_t n, void* user)
{
    auto* r = static_cast<HttpResult*>(user);
    // Called once per header line, ending in CRLF. Status lines have no colon and are skipped; a
    // later response overwrites the values of an earlier one.
    const QByteArray line = QByteArray(data, qsizetype(size * n)).trimmed();
    const qsizetype colon = line.indexOf(':');
    if (colon > 0) {
        // Names are lowercased so that matching ignores case; "Content-Encoding: gzip" sets
        // contentEncoding to "gzip".
        const QByteArray name = line.left(colon).trimmed().toLower();
        const QByteArray value = line.mid(colon + 1).trimmed();
        if (name == "content-type")
            r->contentType = value;
        else if (name == "content-encoding")
            r->contentEncoding = value;
    }
    return size * n;
}

} // namespace

ApiClient::ApiClient(QString baseUrl) : base_(std::move(baseUrl))
{
    static std::once_flag once;
    // libcurl's global init runs once per program, before the first easy handle is made.
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_ALL); });
    curl_ = curl_easy_init();
}

ApiClient::~ApiClient()
{
    curl_easy_cleanup(static_cast<CURL*>(curl_));
}

QByteArray ApiClient::percentEncode(const QString& value)
{
    return QUrl::toPercentEncoding(value);
}

HttpResult ApiClient::request(const QByteArray& method, const QString& target, const QByteArray& body)
{
    return request(method, target, body, Options{});
}

HttpResult ApiClient::request(const QByteArray& method, const QString& target, const QByteArray& body,
                              const Options& options)
{
    CURL* c = static_cast<CURL*>(curl_);
    // Reset clears the previous request's options while libcurl keeps its live connections, so
    // keep-alive survives but settings such as headers do not carry over.
    curl_easy_reset(c);
    HttpResult r;
    const QByteArray url = (base_ + target).toUtf8();
    curl_easy_setopt(c, CURLOPT_URL, url.constData());
    // A custom method together with POSTFIELDS sends the body even on GET, which the client's GET
    // calls need.
    curl_easy_setopt(c, CURLOPT_CUSTOMREQUEST, method.constData());
    curl_easy_setopt(c, CURLOPT_TCP_NODELAY, 1L);
    // No signals are used for timeouts, since requests may run on worker threads such as
    // killDuringWrite's.
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_TIMEOUT, 120L);
    const QByteArray source = sourceAddress.toUtf8(), ca = caFile.toUtf8();
    if (!source.isEmpty()) curl_easy_setopt(c, CURLOPT_INTERFACE, source.constData());
    if (!ca.isEmpty()) curl_easy_setopt(c, CURLOPT_CAINFO, ca.constData());
    if (!body.isEmpty()) {
        // libcurl does not copy POSTFIELDS; body stays alive until perform returns inside this
        // call. The explicit size avoids relying on a terminating zero byte.
        curl_easy_setopt(c, CURLOPT_POSTFIELDS, body.constData());
        curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(body.size()));
    }
    curl_slist* headers = nullptr;
    headers = curl_slist_append(headers, "Accept: application/json");
    headers = curl_slist_append(headers, "Content-Type: application/json");
    // An empty Expect header stops libcurl from waiting for 100-continue before sending large
    // bodies.
    headers = curl_slist_append(headers, "Expect:");
    QByteArray auth;
    if (options.sendToken && !token.isEmpty()) {
        auth = "Authorization: Bearer " + token.toUtf8();
        headers = curl_slist_append(headers, auth.constData());
    }
    // With rawBody the header is added by hand, so libcurl neither knows about nor decodes the
    // compression and the body stays compressed.
    if (options.gzip) {
        if (options.rawBody)
            headers = curl_slist_append(headers, "Accept-Encoding: gzip");
        else
            curl_easy_setopt(c, CURLOPT_ACCEPT_ENCODING, ""); // as the program: all libcurl decodes
    }
    for (const QByteArray& h : options.headers)
        headers = curl_slist_append(headers, h.constData());
    curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, appendBody);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &r.body);
    curl_easy_setopt(c, CURLOPT_HEADERFUNCTION, readHeader);
    curl_easy_setopt(c, CURLOPT_HEADERDATA, &r);
    const CURLcode rc = curl_easy_perform(c);
    curl_slist_free_all(headers);
    // On a transport failure, status 0 and the libcurl error text are returned, and the timings
    // stay 0.
    if (rc != CURLE_OK) {
        r.status = 0;
        r.error = QString::fromUtf8(curl_easy_strerror(rc));
        return r;
    }
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &r.status);
    double t = 0;
    curl_easy_getinfo(c, CURLINFO_STARTTRANSFER_TIME, &t);
    // libcurl reports these times in seconds; they are stored in milliseconds.
    r.firstByteMs = t * 1000;
    curl_easy_getinfo(c, CURLINFO_TOTAL_TIME, &t);
    r.totalMs = t * 1000;
    return r;
}

QString ApiClient::scramble(const QString& clear)
{
    return CodificaSenha("C", clear, chaveSenhaPadrao());
}

static QByteArray compact(const QJsonObject& o)
{
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

HttpResult ApiClient::login(const QString& user, const QString& clearPassword)
{
    QJsonObject o{{"USUARIO", user}, {"SENHA", scramble(clearPassword)}};
    Options opt;
    // Login never sends a stored token and asks for no compression.
    opt.sendToken = false;
    opt.gzip = false;
    HttpResult r = request("GET", "/login", compact(o), opt);
    // token and numUsuario change only on a 200, so a failed login keeps the earlier session.
    if (r.status == 200) {
        const QJsonObject a = r.json();
        token = a.value("JWT").toString();
        numUsuario = a.value("NUMUSUARIO").toInt();
    }
    return r;
}

HttpResult ApiClient::changePassword(const QString& user, const QString& clearCurrent,
                                     const QString& clearNew)
{
    QJsonObject o{{"USUARIO", user},
                  {"ATUAL", scramble(clearCurrent)},
                  {"NOVA", scramble(clearNew)},
                  {"ROTINA", "FuncTAB_Usuari.GravaNovaSenha"}};
    return request("GET", "/alterasenha", compact(o));
}

HttpResult ApiClient::query(int flag, const QString& filtro, bool incluiDesativados, const QString& rotina)
{
    const QString today = QDate::currentDate().toString("dd/MM/yyyy");
    QJsonObject o{{"FILTRO", filtro},         {"INCLUIDESAT", incluiDesativados},
                  {"NUMUSUARIO", numUsuario}, {"ROTINA", rotina},
                  {"DATA1", today},           {"DATA2", today}};
    // The target starts with "?" and is appended to the base URL, so the request path is empty.
    return request("GET", QString("?FLAG=%1").arg(flag), compact(o));
}

HttpResult ApiClient::queryParams(int flag, const QString& filtro, const QString& filial,
                                  const QString& data1, const QString& data2, bool incluiDesativados,
                                  const QString& rotina)
{
    QJsonObject o{{"FILTRO", filtro},
                  {"FILIAL", filial},
                  {"INCLUIDESAT", incluiDesativados},
                  {"NUMUSUARIO", numUsuario},
                  {"ROTINA", rotina},
                  {"DATA1", data1},
                  {"DATA2", data2}};
    return request("GET", QString("?FLAG=%1").arg(flag), compact(o));
}

HttpResult ApiClient::report(const QString& name, const QJsonObject& body)
{
    // Percent-encoding keeps spaces or "&" in the report name inside the FLAG value.
    return request("GET", "/relatorio?FLAG=" + QString::fromLatin1(percentEncode(name)), compact(body));
}

namespace {

// Writes carry a request identifier of their own, as the program's writes do: libcurl sends a
// request again on a fresh connection when a kept-alive one turns out closed, and without the
// identifier the server could not tell that resend from a second write.
ApiClient::Options withRequestId()
{
    ApiClient::Options o;
    o.headers = {"X-Request-Id: t-" + QUuid::createUuid().toByteArray(QUuid::Id128)};
    return o;
}

} // namespace

HttpResult ApiClient::write(int flag, const MemTable& table, bool currentRowOnly, const QString& rotina)
{
    // rotina is percent-encoded into the query string, and numUsuario travels in the URL rather
    // than in the body.
    return request("POST",
                   QString("?FLAG=%1&ROTINA=%2&NUMUSUARIO=%3")
                       .arg(flag)
                       .arg(QString::fromLatin1(percentEncode(rotina)))
                       .arg(numUsuario),
                   TabelaParaJSONUtf8(table, currentRowOnly), withRequestId());
}

HttpResult ApiClient::update(int flag, const MemTable& table, bool currentRowOnly, const QString& rotina)
{
    return request("PUT",
                   QString("?FLAG=%1&ROTINA=%2&NUMUSUARIO=%3")
                       .arg(flag)
                       .arg(QString::fromLatin1(percentEncode(rotina)))
                       .arg(numUsuario),
                   TabelaParaJSONUtf8(table, currentRowOnly), withRequestId());
}

HttpResult ApiClient::remove(int flag, qint64 key, std::optional<qint64> versao, const QString& rotina)
{
    // The key is sent as a decimal string in FILTRO.
    QJsonObject o{{"FILTRO", QString::number(key)}, {"NUMUSUARIO", numUsuario}, {"ROTINA", rotina}};
    if (versao) o.insert("VERSAO", *versao);
    return request("DELETE", QString("?FLAG=%1").arg(flag), compact(o), withRequestId());
}

// ---- suites ---------------------------------------------------------------------------------

std::vector<std::string> testBackends()
{
    return {"sqlite", "pg"};
}

std::string backendName(const ::testing::TestParamInfo<std::string>& info)
{
    // Every parameter other than "pg" is named SQLite.
    return info.param == "pg" ? "PostgreSQL" : "SQLite";
}

namespace {

std::map<std::string, std::unique_ptr<TestServer>>& sharedServers()
{
    static std::map<std::string, std::unique_ptr<TestServer>> servers;
    return servers;
}

// Stops the shared servers before the program's static objects go away.
class SharedServersEnvironment : public ::testing::Environment
{
public:
    // Clearing the map destroys each TestServer, which stops its process and drops its PostgreSQL
    // database while gtest is still running.
    void TearDown() override { sharedServers().clear(); }
};

// gtest takes ownership of the environment; the variable exists only to register it during static
// initialisation.
[[maybe_unused]] const auto* registeredEnvironment =
    ::testing::AddGlobalTestEnvironment(new SharedServersEnvironment);

} // namespace

TestServer& sharedServer(const std::string& backend)
{
    auto& servers = sharedServers();
    auto it = servers.find(backend);
    if (it == servers.end()) {
        ServerOptions o;
        o.backend = backend;
        // If the constructor throws, nothing is stored, so the next call tries to start the server
        // again.
        it = servers.emplace(backend, std::make_unique<TestServer>(o)).first;
    }
    return *it->second;
}

void ServerTest::SetUp()
{
    // GTEST_SKIP ends SetUp and skips the test body. Otherwise server() starts the shared server
    // here, so a start-up failure is reported in SetUp.
    if (GetParam() == "pg" && !pgAvailable()) GTEST_SKIP() << "ORVALIS_TEST_PG is not set";
    (void)server();
}

ApiClient& ServerTest::api()
{
    if (!api_) {
        // gtest makes a new fixture object for each test, so sign-in happens once per test that
        // calls api().
        api_ = newClient();
        const HttpResult r = api_->login("ADMIN", "ADMIN");
        // The failure is recorded, but the client is still returned without a token.
        if (r.status != 200)
            ADD_FAILURE() << "administrator sign-in failed: " << r.status << " " << r.text().toStdString();
    }
    return *api_;
}

bool killDuringWrite(TestServer& s, const QStringList& pgStatements, const std::function<void()>& work,
                     const std::function<bool()>& ready)
{
    const bool pg = s.backend() == "pg";
    QSqlDatabase probe;
    // A unique connection name means repeated calls never replace another registered Qt
    // connection.
    const QString probeName = "kill-probe-" + QUuid::createUuid().toString(QUuid::Id128);
    if (!pg) {
        probe = QSqlDatabase::addDatabase("QSQLITE", probeName);
        probe.setDatabaseName(s.database());
        // A busy timeout of 0 makes BEGIN IMMEDIATE fail at once while the server holds the write
        // lock, instead of waiting for it.
        probe.setConnectOptions("QSQLITE_BUSY_TIMEOUT=0");
        if (!probe.open()) throw std::runtime_error("cannot open the SQLite probe");
    }
    QString statements;
    for (const QString& st : pgStatements)
        statements += " OR query LIKE '" + st + "%'";
    auto writing = [&] {
        // On PostgreSQL the test's own connection counts the other sessions on the same database
        // that are idle in a transaction or running a matching statement.
        if (pg)
            return s.scalar("SELECT COUNT(*) FROM pg_stat_activity WHERE datname = current_database() AND pid <> "
                            "pg_backend_pid() AND (state = 'idle in transaction'" +
                            statements + ")")
                       .toInt() > 0;
        QSqlQuery q(probe);
        if (!q.exec("BEGIN IMMEDIATE")) return true; // the server holds the write lock
        q.exec("ROLLBACK");
        return false;
    };
    std::atomic<bool> done{false};
    // done is set after work() returns, which stops both polling loops.
    std::thread worker([&] {
        work();
        done = true;
    });
    bool caught = false;
    // One 60 s deadline covers the wait for ready, the wait for a write, and the PostgreSQL
    // cleanup.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    // A busy wait with no sleep; it is skipped when no ready check was given.
    while (ready && !done && std::chrono::steady_clock::now() < until && !ready()) {
    }
    while (!done && std::chrono::steady_clock::now() < until) {
        if (writing()) {
            caught = true;
            break;
        }
    }
    // The kill happens whether or not a write was seen, so the server is dead before the join.
    s.kill();
    // The join comes after the kill, so requests still held up by the dead server return and the
    // worker can end.
    worker.join();
    if (!pg) {
        probe.close();
        // The handle is released before removeDatabase, because Qt expects no live copies of the
        // connection when it is removed.
        probe = QSqlDatabase();
        QSqlDatabase::removeDatabase(probeName);
    } else {
        // The killed server's sessions end (and roll back) once PostgreSQL notices them gone.
        while (std::chrono::steady_clock::now() < until &&
               s.scalar("SELECT COUNT(*) FROM pg_stat_activity WHERE datname = current_database() AND pid <> "
                        "pg_backend_pid()")
                       .toInt() > 0) {
        }
    }
    // false when work finished, or the deadline passed, before any write was seen.
    return caught;
}

} // namespace orv::test
