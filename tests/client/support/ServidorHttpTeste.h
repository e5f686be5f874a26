#pragma once
// A small HTTP/1.1 server inside the test process (QTcpServer on 127.0.0.1), standing in for a
// web host of update documents and packages. It serves fixed answers by path, records the
// paths asked for, and can hold a path without ever answering (time limits). It runs on the
// thread that created it, so the code under test must keep the event loop running while it
// waits (local event loops do).
#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QSet>
#include <QStringList>

class QTcpServer;
class QTcpSocket;

namespace orv::teste {

class ServidorHttpTeste : public QObject
{
    Q_OBJECT
public:
    explicit ServidorHttpTeste(QObject* parent = nullptr);
    ~ServidorHttpTeste() override;

    bool inicia(); // on a free loopback port
    int porta() const;
    QString url(const QString& caminho) const; // "http://127.0.0.1:<port>" + caminho

    // 'caminho' answers 'status' with 'corpo'.
    void define(const QString& caminho, const QByteArray& corpo, int status = 200,
                const QByteArray& tipo = "application/octet-stream");
    // 'caminho' receives the request and never answers.
    void silencia(const QString& caminho);
    void limpa();
    QStringList pedidos() const { return pedidos_; }

private:
    struct Resposta
    {
        int status = 200;
        QByteArray corpo;
        QByteArray tipo;
    };
    void novaConexao();
    void leitura(QTcpSocket* s);

    QTcpServer* servidor_;
    QHash<QString, Resposta> respostas_;
    QSet<QString> silenciosos_;
    QHash<QTcpSocket*, QByteArray> buffers_;
    QStringList pedidos_;
};

} // namespace orv::teste
