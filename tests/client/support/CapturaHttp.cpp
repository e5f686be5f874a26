/*
 * Records one HTTP request on a loopback port and answers it with a fixed status and body. The
 * constructor binds to port 0, reads back the port the system picked, and starts a thread. That
 * thread waits up to 10 s for a single connection and reads until the headers and Content-Length
 * bytes of body have arrived. It then fills req_, replies unless the status is 0, and closes the
 * connection. requisicao and the destructor join that thread, so req_ is read only after the
 * thread has finished writing it.
 */
#include "CapturaHttp.h"

#include <QList>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace orv::teste {

CapturaHttp::CapturaHttp(int status, QByteArray corpo) : status_(status), corpo_(std::move(corpo))
{
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system choose a free port; getsockname then reports it.
    addr.sin_port = 0;
    ::bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    ::listen(fd_, 4);
    socklen_t len = sizeof addr;
    ::getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len);
    porta_ = ntohs(addr.sin_port);
    thread_ = std::thread([this] {
        pollfd p{fd_, POLLIN, 0};
        // With no connection within 10 s the thread ends and req_ stays empty.
        if (::poll(&p, 1, 10000) <= 0) return;
        const int c = ::accept(fd_, nullptr, nullptr);
        if (c < 0) return;
        QByteArray dados;
        char buf[65536];
        qsizetype fimCabecalho = -1;
        qsizetype tamanho = 0;
        for (;;) {
            pollfd pc{c, POLLIN, 0};
            // Every read waits at most 10 s; a timeout or a closed peer ends reading with whatever
            // has arrived.
            if (::poll(&pc, 1, 10000) <= 0) break;
            const ssize_t n = ::recv(c, buf, sizeof buf, 0);
            if (n <= 0) break;
            dados.append(buf, n);
            if (fimCabecalho < 0) {
                fimCabecalho = dados.indexOf("\r\n\r\n");
                // Headers are parsed once, when the blank line first appears.
                if (fimCabecalho >= 0) {
                    const QList<QByteArray> linhas = dados.left(fimCabecalho).split('\n');
                    const QList<QByteArray> primeira = linhas.value(0).trimmed().split(' ');
                    req_.metodo = primeira.value(0);
                    req_.alvo = primeira.value(1);
                    for (int i = 1; i < linhas.size(); ++i) {
                        const int d = linhas[i].indexOf(':');
                        // d > 0 skips lines with no colon or a leading colon; a repeated header
                        // name keeps its last value, as QHash::insert replaces.
                        if (d > 0)
                            req_.cabecalhos.insert(linhas[i].left(d).trimmed().toLower(),
                                                   linhas[i].mid(d + 1).trimmed());
                    }
                    // With no Content-Length the length is 0 and the body stays empty.
                    tamanho = req_.cabecalhos.value("content-length").toLongLong();
                }
            }
            // Stops once the headers, the four separator bytes and the body are all in; with the
            // separator at 100 and a length of 20, 124 bytes are needed.
            if (fimCabecalho >= 0 && dados.size() >= fimCabecalho + 4 + tamanho) break;
        }
        // Bytes beyond Content-Length are not kept.
        if (fimCabecalho >= 0) req_.corpo = dados.mid(fimCabecalho + 4, tamanho);
        const QByteArray resposta =
            "HTTP/1.1 " + QByteArray::number(status_) +
            " X\r\nContent-Type: text/plain\r\nConnection: close\r\nContent-Length: " +
            QByteArray::number(corpo_.size()) + "\r\n\r\n" + corpo_;
        // Status 0 closes the connection without an answer.
        if (status_ > 0) ::send(c, resposta.constData(), size_t(resposta.size()), MSG_NOSIGNAL);
        ::close(c);
    });
}

CapturaHttp::~CapturaHttp()
{
    // Joined before the socket is closed, so the thread never uses fd_ after close.
    if (thread_.joinable()) thread_.join();
    if (fd_ >= 0) ::close(fd_);
}

RequisicaoCapturada CapturaHttp::requisicao()
{
    // Joins only on the first call; later calls return the same captured request.
    if (thread_.joinable()) thread_.join();
    return req_;
}

} // namespace orv::teste
