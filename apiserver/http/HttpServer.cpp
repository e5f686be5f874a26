/*
 * Runs the HTTP front end on top of restinio. start() fills the global atomics that the hook
 * functions read from the network threads, sizes the connection caps from the open-file limit and
 * builds three WorkPools for reads, writes and password requests. Impl::handle copies each request
 * into an HttpRequest, sorts it with requestKind and submits it to one pool; the pool thread calls
 * handleRequest and writes the result through Impl::answer. When a pool refuses a job, a 503 is
 * written at once instead. waitUntilStopped must follow stop: it joins the network threads before
 * draining the pools and clearing the signer.
 */
#include "http/HttpServer.h"

#include "http/Api.h"
#include "http/RestinioHooks.h"
#include "http/WorkPool.h"

#include <restinio/all.hpp>
#include <restinio/tls.hpp>

#include <QDateTime>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <map>
#include <memory>
#include <mutex>
#include <sys/resource.h>
#include <thread>
#include <vector>

// ---- hooks of the patched library headers ----------------------------------------------------

namespace {

// The size of body anyone may send; start() replaces it with min(smallBodyLimitBytes,
// bodyLimitBytes), so it never exceeds the full limit.
std::atomic<std::uint64_t> smallBodyLimit{16 * 1024};
// The full body limit; start() sets it from bodyLimitBytes, and orv_restinio_body_time gives no
// extra time above it.
std::atomic<std::uint64_t> largeBodyLimit{64 * 1024 * 1024};
// Read by the hooks on network threads; while null (before start, after waitUntilStopped) no
// request is allowed a large body.
std::atomic<const orv::server::TokenSigner*> bodySigner{nullptr};
// Seconds since the epoch of the last logged failure; starting at 0 makes the first failure log at
// once.
std::atomic<qint64> lastAcceptLog{0};
std::atomic<std::uint64_t> failedAccepts{0};

} // namespace

void orv_restinio_accept_failed(const std::error_code& ec) noexcept
{
    // Once per ten seconds at most: a burst fails thousands of times.
    ++failedAccepts;
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    qint64 last = lastAcceptLog.load();
    // Only the thread whose compare_exchange succeeds logs, so several threads seeing the same
    // elapsed interval print one line; e.g. last=100, now=110 logs and stores 110, now=115 is
    // skipped.
    if (now - last >= 10 && lastAcceptLog.compare_exchange_strong(last, now)) {
        std::fprintf(stderr,
                     "ServerOrvalis: conexão não aceita (%s); nova tentativa em instantes (%llu falhas).\n",
                     ec.message().c_str(), static_cast<unsigned long long>(failedAccepts.load()));
        std::fflush(stderr);
    }
}

std::chrono::milliseconds orv_restinio_accept_pause() noexcept
{
    return std::chrono::milliseconds(50);
}

std::uint64_t orv_restinio_small_body_limit() noexcept
{
    return smallBodyLimit.load();
}

bool orv_restinio_large_body_allowed(const restinio::http_request_header_t& header) noexcept
{
    try {
        const auto target = header.request_target();
        // The query string is cut off first, so "/login?x=1" still counts as the sign-in path.
        const std::string_view path = target.substr(0, target.find('?'));
        // Sign-in bodies never get the large limit, even with a valid token.
        if (path == "/login" || path == "/login/") return false;
        const auto* signer = bodySigner.load();
        const auto auth = header.opt_value_of(restinio::http_field_t::authorization);
        // At least 8 characters: "Bearer " plus one token character.
        if (!signer || !auth || auth->size() < 8) return false;
        const QByteArray value(auth->data(), qsizetype(auth->size()));
        // The scheme is compared case-insensitively; the token is what follows it, trimmed of
        // spaces.
        if (!value.left(7).toLower().startsWith("bearer ")) return false;
        return signer->verify(value.mid(7).trimmed()).has_value();
    } catch (...) {
        return false;
    }
}

std::chrono::steady_clock::duration orv_restinio_body_time(std::uint64_t declaredLength) noexcept
{
    // One more second per 64 KB (a slow line still sends a 64 MB document in time); a length over the
    // limit, or unknown (chunked), gets nothing.
    if (declaredLength > largeBodyLimit.load()) return {};
    // One millisecond per 64 bytes: 64 KB gives 1024 ms, and 64 MB (67,108,864 bytes) gives
    // 1,048,576 ms, about 17.5 minutes.
    return std::chrono::milliseconds(declaredLength / 64);
}

namespace orv::server {

namespace {

std::string reasonPhrase(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 201:
        return "Created";
    case 400:
        return "Bad Request";
    case 401:
        return "Unauthorized";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 405:
        return "Method Not Allowed";
    case 409:
        return "Conflict";
    case 413:
        return "Payload Too Large";
    case 429:
        return "Too Many Requests";
    case 500:
        return "Internal Server Error";
    case 503:
        return "Service Unavailable";
    default:
        // Codes not listed get a generic phrase: 204 gives "OK", 422 gives "Error".
        return status < 400 ? "OK" : "Error";
    }
}

// An answer body as the network layer reads it.
struct ByteBody
{
    // The response holds this through a shared_ptr, so the buffer lives as long as the library
    // keeps the body; data() and size() are what it reads.
    QByteArray bytes;
    explicit ByteBody(QByteArray b) : bytes(std::move(b)) {}
    const char* data() const { return bytes.constData(); }
    std::size_t size() const { return std::size_t(bytes.size()); }
};

QByteArray header(const restinio::request_handle_t& req, restinio::http_field_t field)
{
    const auto v = req->header().opt_value_of(field);
    // An absent header gives a null QByteArray, a present empty one an empty non-null array.
    return v ? QByteArray(v->data(), qsizetype(v->size())) : QByteArray();
}

// Counts the open connections, in all and per client address; a connection beyond either cap is
// closed as soon as it is accepted, so one client cannot take every descriptor of the process.
class ConnectionGate
{
public:
    ConnectionGate(std::size_t total, std::size_t perAddress) : total_(total), perAddress_(perAddress) {}

    restinio::ip_blocker::inspection_result_t
    inspect(const restinio::ip_blocker::incoming_info_t& info) noexcept
    {
        std::lock_guard lock(m_);
        const auto it = byAddress_.find(info.remote_endpoint().address());
        const std::size_t mine = it == byAddress_.end() ? 0 : it->second;
        // The caps are exact: with total 100 and 100 connections open, the 101st is denied.
        if (open_ >= total_ || mine >= perAddress_) {
            ++refused_;
            return restinio::ip_blocker::deny();
        }
        return restinio::ip_blocker::allow();
    }

    void state_changed(const restinio::connection_state::notice_t& notice) noexcept
    {
        const auto address = notice.remote_endpoint().address();
        std::lock_guard lock(m_);
        // Only accepted and closed notices change the counts; other causes are ignored.
        restinio::visit(
            [&](const auto& cause) {
                using C = std::decay_t<decltype(cause)>;
                if constexpr (std::is_same_v<C, restinio::connection_state::accepted_t>) {
                    ++open_;
                    ++byAddress_[address];
                } else if constexpr (std::is_same_v<C, restinio::connection_state::closed_t>) {
                    // The guard keeps the unsigned count from wrapping if a close arrives without
                    // a counted accept.
                    if (open_ > 0) --open_;
                    auto it = byAddress_.find(address);
                    // An address is erased when its count reaches zero, so the map holds only
                    // addresses with open connections.
                    if (it != byAddress_.end() && --it->second == 0) byAddress_.erase(it);
                }
            },
            notice.cause());
    }

private:
    std::mutex m_;
    std::size_t total_, perAddress_;
    std::size_t open_ = 0;
    std::uint64_t refused_ = 0;
    // Keyed by IP address alone, so connections from different ports of one host share a count.
    std::map<restinio::asio_ns::ip::address, std::size_t> byAddress_;
};

// Password requests queued or running, per client address.
class InFlight
{
public:
    // Counts one more; true when it is the address's only one.
    bool enter(const QString& address)
    {
        std::lock_guard lock(m_);
        // operator[] creates the entry at 0, so the first request of an address makes it 1 and
        // returns true.
        return ++count_[address] == 1;
    }
    void leave(const QString& address)
    {
        std::lock_guard lock(m_);
        auto it = count_.find(address);
        // Erasing at zero keeps the map to addresses with requests still pending.
        if (it != count_.end() && --it->second <= 0) count_.erase(it);
    }
    struct Leave
    {
        InFlight& in;
        QString address;
        // The destructor leaves the count even when handleRequest throws.
        ~Leave() { in.leave(address); }
    };

private:
    std::mutex m_;
    std::map<QString, int> count_;
};

// Both traits use ConnectionGate for blocking and for state notices; configure passes one instance
// to both, so inspect reads the counts state_changed keeps.
struct PlainTraits : restinio::default_traits_t
{
    using ip_blocker_t = ConnectionGate;
    using connection_state_listener_t = ConnectionGate;
};

struct TlsTraits : restinio::default_tls_traits_t
{
    using ip_blocker_t = ConnectionGate;
    using connection_state_listener_t = ConnectionGate;
};

// Raises the soft open-file limit (to the hard one unless ArquivosAbertos asks for another) and
// gives the number of descriptors the process may hold.
std::size_t prepareOpenFiles(const ServerSettings& s)
{
    rlimit lim{};
    // When the limit cannot be read, 1024 descriptors are assumed.
    if (getrlimit(RLIMIT_NOFILE, &lim) != 0) return 1024;
    // openFiles of 0 or less asks for the hard limit; a larger request is clamped to it below.
    rlim_t want = s.openFiles > 0 ? rlim_t(s.openFiles) : lim.rlim_max;
    if (lim.rlim_max != RLIM_INFINITY && want > lim.rlim_max) want = lim.rlim_max;
    // An unlimited value is capped at 2^20 = 1,048,576.
    if (want == RLIM_INFINITY) want = 1u << 20;
    if (want != lim.rlim_cur) {
        rlimit next = lim;
        next.rlim_cur = want;
        // If setrlimit fails the old soft limit is kept and returned. Example: soft 1024, hard
        // 4096, openFiles 0 gives want 4096 and returns 4096.
        if (setrlimit(RLIMIT_NOFILE, &next) == 0) lim = next;
    }
    return lim.rlim_cur == RLIM_INFINITY ? std::size_t(1) << 20 : std::size_t(lim.rlim_cur);
}

} // namespace

// One listener (plain or TLS) with its own server type; the rest of HttpServer is shared.
struct Listener
{
    // Hides the server's template type, so Impl keeps a plain or TLS server behind one pointer.
    virtual ~Listener() = default;
    virtual void open() = 0;
    virtual void close() = 0;
    virtual restinio::asio_ns::io_context& io() = 0;
};

struct HttpServer::Impl
{
    ServerContext& ctx;
    std::unique_ptr<Listener> listener;
    std::unique_ptr<restinio::asio_ns::signal_set> signalSet;
    std::vector<std::thread> threads;
    // Created in start(); stopped, not reset, in waitUntilStopped.
    std::unique_ptr<WorkPool> reads, writes, passwords;
    InFlight passwordsInFlight;
    // Set by start() before configure reads them for the ConnectionGate.
    std::size_t maxConnections = 0, maxPerAddress = 0;

    explicit Impl(ServerContext& c) : ctx(c) {}

    static void answer(const restinio::request_handle_t& req, HttpResponse a)
    {
        auto resp = req->create_response(restinio::http_status_line_t{
            restinio::http_status_code_t{std::uint16_t(a.status)}, reasonPhrase(a.status)});
        resp.append_header(restinio::http_field_t::content_type, a.contentType.toStdString());
        if (!a.contentEncoding.isEmpty())
            resp.append_header(restinio::http_field_t::content_encoding, a.contentEncoding.toStdString());
        // Added to every answer, since whether the body is compressed depends on the request's
        // Accept-Encoding.
        resp.append_header(restinio::http_field_t::vary, "Accept-Encoding");
        // Handed over without a copy: large answers run to megabytes.
        resp.set_body(std::make_shared<ByteBody>(std::move(a.body)));
        // done() hands the response to its connection; it is called from pool threads as well as
        // the network thread.
        resp.done();
    }

    restinio::request_handling_status_t handle(const restinio::request_handle_t& req)
    {
        // Shared and fully copied out of the library's buffers, because the job runs on a pool
        // thread after handle returns.
        auto r = std::make_shared<HttpRequest>();
        const auto& h = req->header();
        r->method = QByteArray(h.method().c_str());
        const auto target = h.request_target();
        r->target = QByteArray(target.data(), qsizetype(target.size()));
        r->authorization = header(req, restinio::http_field_t::authorization);
        r->acceptEncoding = header(req, restinio::http_field_t::accept_encoding);
        if (const auto id = h.opt_value_of("X-Request-Id"))
            r->requestId = QByteArray(id->data(), qsizetype(id->size()));
        r->remoteAddress = QString::fromStdString(req->remote_endpoint().address().to_string());
        r->body = QByteArray(req->body().data(), qsizetype(req->body().size()));

        const RequestKind kind = requestKind(r->method, r->target);
        WorkPool& pool = kind == RequestKind::Password ? *passwords
                         : kind == RequestKind::Write  ? *writes
                                                       : *reads;
        ServerContext* c = &ctx;
        bool queued = false;
        if (kind == RequestKind::Password) {
            // A sign-in from an address with recent failures, or with another one still waiting, goes
            // behind the others: a flood of wrong passwords from many addresses never delays a person
            // signing in from elsewhere.
            const bool later = !passwordsInFlight.enter(r->remoteAddress) ||
                               ctx.loginThrottle->recentFailures(r->remoteAddress);
            Impl* impl = this;
            // 'later' puts the job in the pool's second lane, which runs only when the first is
            // empty.
            queued = pool.submit(
                [impl, c, req, r] {
                    HttpResponse a;
                    {
                        // Counted out before the answer leaves: the client's next attempt may come at once.
                        InFlight::Leave leave{impl->passwordsInFlight, r->remoteAddress};
                        // The scope closes before answer(), so the count drops before the client
                        // can see the reply.
                        a = handleRequest(*c, *r);
                    }
                    answer(req, std::move(a));
                },
                later);
            // A refused job never runs its Leave, so the count taken by enter() is undone here.
            if (!queued) passwordsInFlight.leave(r->remoteAddress);
        } else {
            queued = pool.submit([c, req, r] { answer(req, handleRequest(*c, *r)); });
        }
        // The 503 is written on the network thread itself, without using a pool.
        if (!queued) {
            HttpResponse busy;
            busy.status = 503;
            busy.body =
                kind == RequestKind::Password
                    ? QString("Muitas tentativas de acesso ao mesmo tempo. Tente novamente em instantes.")
                          .toUtf8()
                    : QString("O servidor está ocupado. Tente novamente em instantes.").toUtf8();
            answer(req, busy);
        }
        // Always accepted, busy or not, since an answer has been or will be sent.
        return restinio::request_accepted();
    }

    template <typename Traits> void configure(restinio::server_settings_t<Traits>& settings)
    {
        const auto& s = ctx.settings;
        // A fresh gate per configuration, shared by the blocker and the state listener.
        auto gate = std::make_shared<ConnectionGate>(maxConnections, maxPerAddress);
        Impl* impl = this;
        settings.port(std::uint16_t(s.port))
            .address(s.bindAddress.toStdString())
            // Declared lengths over the limit are refused from the headers, others as they are read.
            .incoming_http_msg_limits(
                restinio::incoming_http_msg_limits_t{}.max_body_size(std::uint64_t(s.bodyLimitBytes)))
            // An idle connection, or one that has not sent its request head, is closed after this.
            .read_next_http_message_timelimit(std::chrono::seconds(s.readTimeoutSeconds))
            .write_http_response_timelimit(std::chrono::minutes(5))
            .handle_request_timeout(std::chrono::minutes(10))
            .ip_blocker(gate)
            .connection_state_listener(gate)
            .socket_options_setter([](restinio::socket_options_t& options) {
                // Small kept-alive requests stall on Nagle + delayed ACK otherwise.
                options.set_option(restinio::asio_ns::ip::tcp::no_delay{true});
            })
            .request_handler([impl](restinio::request_handle_t req) { return impl->handle(req); });
    }
};

namespace {

template <typename Traits> struct ListenerOf : Listener
{
    using Server = restinio::http_server_t<Traits>;
    // The server owns its io_context, exposed through io() for the signal set and the network
    // threads.
    std::unique_ptr<Server> server;
    template <typename Settings>
    explicit ListenerOf(Settings&& settings)
        : server(std::make_unique<Server>(restinio::own_io_context(), std::forward<Settings>(settings)))
    {
    }
    // open_sync binds and listens, throwing on failure; start() turns that into Error.
    void open() override { server->open_sync(); }
    void close() override { server->close_sync(); }
    restinio::asio_ns::io_context& io() override { return server->io_context(); }
};

} // namespace

RequestKind requestKind(const QByteArray& method, const QByteArray& target)
{
    const qsizetype q = target.indexOf('?');
    QByteArray path = q < 0 ? target : target.left(q);
    // Trailing slashes are removed but "/" is kept: "/login//?a=1" becomes "/login".
    while (path.size() > 1 && path.endsWith('/'))
        path.chop(1);
    // Password requests are recognised by path whatever the method.
    if (path == "/login" || path == "/alterasenha") return RequestKind::Password;
    // Any other method, PATCH included, counts as a read.
    if (method == "POST" || method == "PUT" || method == "DELETE") return RequestKind::Write;
    return RequestKind::Read;
}

HttpServer::HttpServer(ServerContext& ctx) : d(std::make_unique<Impl>(ctx)) {}

HttpServer::~HttpServer()
{
    // stop() posts the close onto the event loop; waitUntilStopped then joins the threads and
    // drains the pools.
    stop();
    waitUntilStopped();
}

void HttpServer::start()
{
    const auto& s = d->ctx.settings;
    const int threads = s.effectiveThreads();
    const std::size_t files = prepareOpenFiles(s);
    // Descriptors kept for everything but client connections: database files and sockets of each
    // thread, the listener, the event loop, logs.
    const std::size_t reserve = 64 + std::size_t(threads) * 8;
    d->maxConnections =
        s.maxConnections > 0 ? std::size_t(s.maxConnections) : (files > reserve + 16 ? files - reserve : 16);
    d->maxPerAddress = s.maxConnectionsPerAddress > 0 ? std::size_t(s.maxConnectionsPerAddress)
                                                      : std::max<std::size_t>(8, d->maxConnections / 4);
    smallBodyLimit = std::uint64_t(std::min(s.smallBodyLimitBytes, s.bodyLimitBytes));
    largeBodyLimit = std::uint64_t(s.bodyLimitBytes);
    // Set before the listener opens, so the body hooks see it from the first request.
    bodySigner = d->ctx.tokens.get();

    // SQLite has one writer at a time: a second thread only parses the next document meanwhile.
    const int writers = d->ctx.settings.isPostgres() ? std::max(2, threads / 2) : 2;
    // Queue sizes: reads threads×256, writes threads×16, passwords 64, for each lane.
    d->reads = std::make_unique<WorkPool>(threads, std::size_t(threads) * 256);
    d->writes = std::make_unique<WorkPool>(writers, std::size_t(threads) * 16);
    d->passwords = std::make_unique<WorkPool>(s.effectivePasswordThreads(), 64);

    try {
        if (s.tls()) {
            auto settings = restinio::server_settings_t<TlsTraits>{};
            d->configure(settings);
            restinio::asio_ns::ssl::context tls{restinio::asio_ns::ssl::context::tls_server};
            // With SSLv2, SSLv3, TLS 1.0 and 1.1 disabled, only TLS 1.2 and later are negotiated.
            tls.set_options(
                restinio::asio_ns::ssl::context::default_workarounds |
                restinio::asio_ns::ssl::context::no_sslv2 | restinio::asio_ns::ssl::context::no_sslv3 |
                restinio::asio_ns::ssl::context::no_tlsv1 | restinio::asio_ns::ssl::context::no_tlsv1_1);
            tls.use_certificate_chain_file(s.tlsCertificate.toStdString());
            tls.use_private_key_file(s.tlsKey.toStdString(), restinio::asio_ns::ssl::context::pem);
            settings.tls_context(std::move(tls));
            d->listener = std::make_unique<ListenerOf<TlsTraits>>(std::move(settings));
        } else {
            auto settings = restinio::server_settings_t<PlainTraits>{};
            d->configure(settings);
            d->listener = std::make_unique<ListenerOf<PlainTraits>>(std::move(settings));
        }
    } catch (const std::exception& e) {
        // Without a listener, stop() and waitUntilStopped do nothing to it.
        d->listener.reset();
        throw Error(QString("Não foi possível preparar o TLS com %1 e %2 (%3).")
                        .arg(s.tlsCertificate, s.tlsKey, QString::fromLocal8Bit(e.what())));
    }
    try {
        d->listener->open();
    } catch (const std::exception& e) {
        d->listener.reset();
        throw Error(QString("Não foi possível atender em %1:%2 (%3). Verifique se outro ServerOrvalis já usa "
                            "essa porta ou escolha outra com --port.")
                        .arg(s.bindAddress)
                        .arg(s.port)
                        .arg(QString::fromLocal8Bit(e.what())));
    }

    auto& io = d->listener->io();
    // SIGINT and SIGTERM are handled on the event loop and call stop(); a cancelled wait (error
    // code set) does nothing.
    d->signalSet = std::make_unique<restinio::asio_ns::signal_set>(io, SIGINT, SIGTERM);
    d->signalSet->async_wait([this](const auto& ec, int) {
        if (!ec) stop();
    });
    // The network threads only read and write; the pools do the work.
    const int ioThreads = std::max(2, std::min(threads, int(std::thread::hardware_concurrency())));
    for (int i = 0; i < ioThreads; ++i)
        d->threads.emplace_back([&io] { io.run(); });
}

std::size_t HttpServer::maxConnections() const
{
    return d->maxConnections;
}

void HttpServer::stop()
{
    // Before start or after waitUntilStopped there is no listener, and nothing is done.
    if (!d->listener) return;
    auto& io = d->listener->io();
    // The close runs on an event loop thread; an exception from it is swallowed so io.stop() still
    // runs and every run() returns.
    restinio::asio_ns::post(io, [this, &io] {
        try {
            d->listener->close();
        } catch (...) {
        }
        io.stop();
    });
}

void HttpServer::waitUntilStopped()
{
    // Returns once every io.run() has ended, i.e. after stop() has taken effect.
    for (auto& t : d->threads)
        if (t.joinable()) t.join();
    d->threads.clear();
    // Requests already taken are finished (their answers go nowhere once the loop stopped).
    for (auto* pool : {d->reads.get(), d->writes.get(), d->passwords.get()})
        if (pool) pool->stop();
    d->signalSet.reset();
    d->listener.reset();
    // Cleared last, once no network thread can call the hooks.
    bodySigner = nullptr;
}

} // namespace orv::server
