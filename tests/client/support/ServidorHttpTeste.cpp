/*
 * Answers HTTP requests on a loopback port from a table of canned responses keyed by request path,
 * for code that downloads over HTTP. novaConexao hooks each accepted socket to leitura, which
 * buffers data per socket until the header block ends, records the path and writes one response
 * before closing. Paths in silenciosos_ are recorded but never answered, so their connections stay
 * open. define and silencia each remove the path from the other table, so the later call wins.
 */
#include "support/ServidorHttpTeste.h"

#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>

namespace orv::teste {

ServidorHttpTeste::ServidorHttpTeste(QObject* parent) : QObject(parent), servidor_(new QTcpServer(this))
{
    connect(servidor_, &QTcpServer::newConnection, this, &ServidorHttpTeste::novaConexao);
}

ServidorHttpTeste::~ServidorHttpTeste() = default;

bool ServidorHttpTeste::inicia()
{
    // Port 0 lets the system choose the port; porta() then reports it.
    return servidor_->listen(QHostAddress::LocalHost, 0);
}

int ServidorHttpTeste::porta() const
{
    return servidor_->serverPort();
}

QString ServidorHttpTeste::url(const QString& caminho) const
{
    return QStringLiteral("http://127.0.0.1:%1%2").arg(porta()).arg(caminho);
}

void ServidorHttpTeste::define(const QString& caminho, const QByteArray& corpo, int status,
                               const QByteArray& tipo)
{
    silenciosos_.remove(caminho);
    respostas_.insert(caminho, Resposta{status, corpo, tipo});
}

void ServidorHttpTeste::silencia(const QString& caminho)
{
    respostas_.remove(caminho);
    silenciosos_.insert(caminho);
}

void ServidorHttpTeste::limpa()
{
    respostas_.clear();
    silenciosos_.clear();
    pedidos_.clear();
}

void ServidorHttpTeste::novaConexao()
{
    // Drains every pending connection, since one signal can stand for several.
    while (QTcpSocket* s = servidor_->nextPendingConnection()) {
        connect(s, &QTcpSocket::readyRead, this, [this, s] { leitura(s); });
        connect(s, &QTcpSocket::disconnected, this, [this, s] {
            // The socket's buffer is dropped and the socket freed later, whether the peer or
            // disconnectFromHost closed it.
            buffers_.remove(s);
            s->deleteLater();
        });
    }
}

void ServidorHttpTeste::leitura(QTcpSocket* s)
{
    QByteArray& buf = buffers_[s];
    buf += s->readAll();
    const int fim = buf.indexOf("\r\n\r\n");
    if (fim < 0) return; // headers incomplete; update requests carry no body
    // The path is the second word of the request line, so "GET /pkg/a.zip HTTP/1.1" gives
    // "/pkg/a.zip", with any query string included.
    const QList<QByteArray> linha = buf.left(buf.indexOf("\r\n")).split(' ');
    buf.clear();
    const QString caminho = linha.size() >= 2 ? QString::fromLatin1(linha[1]) : QString();
    pedidos_ << caminho;
    if (silenciosos_.contains(caminho)) return;
    // Unknown paths get 404 with the body "not found". Any status other than 200 gets the reason
    // phrase "Error".
    const Resposta r = respostas_.value(caminho, Resposta{404, "not found", "text/plain"});
    QByteArray resposta = "HTTP/1.1 " + QByteArray::number(r.status) + (r.status == 200 ? " OK" : " Error") +
                          "\r\nContent-Type: " + r.tipo +
                          "\r\nContent-Length: " + QByteArray::number(r.corpo.size()) +
                          "\r\nConnection: close\r\n\r\n" + r.corpo;
    s->write(resposta);
    // Each connection serves exactly one request.
    s->disconnectFromHost();
}

} // namespace orv::teste
