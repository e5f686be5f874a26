#pragma once
// The route table and the dispatch of requests to sign-in, password change, data sets and
// reports. Free of the HTTP library, so the whole protocol is plain code.
#include "core/ServerApp.h"

#include <QByteArray>

namespace orv::server {

struct HttpRequest
{
    QByteArray method;         // GET, POST, PUT, DELETE
    QByteArray target;         // path and query string as received
    QByteArray authorization;  // header value
    QByteArray acceptEncoding; // header value
    QByteArray requestId;      // X-Request-Id: the same value for a repeated write
    QString remoteAddress;     // client's IP address
    QByteArray body;
};

// Which threads serve a request: sign-ins and password changes (Argon2id) and writes each have
// their own, so neither delays the reads.
enum class RequestKind { Read, Write, Password };
RequestKind requestKind(const QByteArray& method, const QByteArray& target);

struct HttpResponse
{
    int status = 200;
    QByteArray body;
    QByteArray contentType = "text/plain; charset=utf-8";
    QByteArray contentEncoding; // "gzip", "zstd", or empty for a body as it is
};

// Never throws: every failure becomes a status and a Portuguese text.
HttpResponse handleRequest(ServerContext& ctx, const HttpRequest& request);

} // namespace orv::server
