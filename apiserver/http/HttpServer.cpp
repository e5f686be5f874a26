#include "http/HttpServer.h"

#include "http/Api.h"

#include <restinio/all.hpp>

#include <csignal>
#include <memory>
#include <thread>
#include <vector>

namespace orv::server {

namespace {

using Traits = restinio::default_traits_t;
using Server = restinio::http_server_t<Traits>;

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
    case 500:
        return "Internal Server Error";
    default:
        return status < 400 ? "OK" : "Error";
    }
}

// An answer body as the network layer reads it.
struct ByteBody
{
    QByteArray bytes;
    explicit ByteBody(QByteArray b) : bytes(std::move(b)) {}
    const char* data() const { return bytes.constData(); }
    std::size_t size() const { return std::size_t(bytes.size()); }
};

QByteArray header(const restinio::request_handle_t& req, restinio::http_field_t field)
{
    const auto v = req->header().opt_value_of(field);
    return v ? QByteArray(v->data(), qsizetype(v->size())) : QByteArray();
}

} // namespace

struct HttpServer::Impl
{
    ServerContext& ctx;
    std::unique_ptr<Server> server;
    std::unique_ptr<restinio::asio_ns::signal_set> signalSet;
    std::vector<std::thread> threads;

    explicit Impl(ServerContext& c) : ctx(c) {}

    restinio::request_handling_status_t handle(const restinio::request_handle_t& req)
    {
        HttpRequest r;
        const auto& h = req->header();
        r.method = QByteArray(h.method().c_str());
        const auto target = h.request_target();
        r.target = QByteArray(target.data(), qsizetype(target.size()));
        r.authorization = header(req, restinio::http_field_t::authorization);
        r.acceptEncoding = header(req, restinio::http_field_t::accept_encoding);
        r.body = QByteArray(req->body().data(), qsizetype(req->body().size()));

        HttpResponse answer = handleRequest(ctx, r);
        auto resp = req->create_response(restinio::http_status_line_t{
            restinio::http_status_code_t{std::uint16_t(answer.status)}, reasonPhrase(answer.status)});
        resp.append_header(restinio::http_field_t::content_type, answer.contentType.toStdString());
        if (answer.gzip) resp.append_header(restinio::http_field_t::content_encoding, "gzip");
        resp.append_header(restinio::http_field_t::vary, "Accept-Encoding");
        // Handed over without a copy: large answers run to megabytes.
        resp.set_body(std::make_shared<ByteBody>(std::move(answer.body)));
        return resp.done();
    }
};

HttpServer::HttpServer(ServerContext& ctx) : d(std::make_unique<Impl>(ctx)) {}

HttpServer::~HttpServer()
{
    stop();
    for (auto& t : d->threads)
        if (t.joinable()) t.join();
}

void HttpServer::start()
{
    const auto& s = d->ctx.settings;
    // Bodies a little over the limit are read and refused with 413; far larger ones close the
    // connection before they are read.
    const std::uint64_t hardLimit = std::uint64_t(s.bodyLimitBytes) * 2 + 1024 * 1024;
    Impl* impl = d.get();
    d->server = std::make_unique<Server>(restinio::own_io_context(), [&](auto& settings) {
        settings.port(std::uint16_t(s.port))
            .address(s.bindAddress.toStdString())
            .incoming_http_msg_limits(restinio::incoming_http_msg_limits_t{}.max_body_size(hardLimit))
            .read_next_http_message_timelimit(std::chrono::minutes(5))
            .write_http_response_timelimit(std::chrono::minutes(5))
            .handle_request_timeout(std::chrono::minutes(10))
            .socket_options_setter([](restinio::socket_options_t& options) {
                // Small kept-alive requests stall on Nagle + delayed ACK otherwise.
                options.set_option(restinio::asio_ns::ip::tcp::no_delay{true});
            })
            .request_handler([impl](restinio::request_handle_t req) { return impl->handle(req); });
    });
    try {
        d->server->open_sync();
    } catch (const std::exception& e) {
        d->server.reset();
        throw Error(QString("Não foi possível atender em %1:%2 (%3). Verifique se outro ServerOrvalis já usa "
                            "essa porta ou escolha outra com --port.")
                        .arg(s.bindAddress)
                        .arg(s.port)
                        .arg(QString::fromLocal8Bit(e.what())));
    }

    auto& io = d->server->io_context();
    d->signalSet = std::make_unique<restinio::asio_ns::signal_set>(io, SIGINT, SIGTERM);
    d->signalSet->async_wait([this](const auto& ec, int) {
        if (!ec) stop();
    });
    const int n = s.effectiveThreads();
    for (int i = 0; i < n; ++i)
        d->threads.emplace_back([&io] { io.run(); });
}

void HttpServer::stop()
{
    if (!d->server) return;
    auto& io = d->server->io_context();
    restinio::asio_ns::post(io, [this, &io] {
        try {
            d->server->close_sync();
        } catch (...) {
        }
        io.stop();
    });
}

void HttpServer::waitUntilStopped()
{
    for (auto& t : d->threads)
        if (t.joinable()) t.join();
    d->threads.clear();
    d->signalSet.reset();
    d->server.reset();
}

} // namespace orv::server
