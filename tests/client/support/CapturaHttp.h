#pragma once
// A one-shot HTTP listener on a free loopback port that records the request the client sends and
// answers with a given status and body. Only for checking the exact bytes of our requests; the
// behaviour of the real server is tested against ServerOrvalis itself.
#include <QByteArray>
#include <QHash>
#include <QString>
#include <thread>

namespace orv::teste {

struct RequisicaoCapturada
{
    QByteArray metodo;
    QByteArray alvo;                          // path and query as sent ("/?FLAG=4")
    QHash<QByteArray, QByteArray> cabecalhos; // names in lower case
    QByteArray corpo;
};

class CapturaHttp
{
public:
    // Starts listening; the next connection gets 'status' with 'corpo' (status 0: the request is
    // read and the connection closed without an answer, as when an answer is lost).
    CapturaHttp(int status, QByteArray corpo);
    ~CapturaHttp();
    int porta() const { return porta_; }
    // Waits (at most 10 s) for the request to have been read.
    RequisicaoCapturada requisicao();

private:
    int porta_ = 0;
    int status_;
    QByteArray corpo_;
    RequisicaoCapturada req_;
    std::thread thread_;
    int fd_ = -1;
};

} // namespace orv::teste
