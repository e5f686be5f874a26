#include "server/TokenFormulario.h"

#include <QObject>
#include <QThread>

namespace orv {

namespace {

// Holds the token as a child of the form, so it never outlives it.
class TokenAnexado : public QObject
{
public:
    TokenAnexado(QObject* dono, const QString& jwt) : QObject(dono), jwt(jwt)
    {
        setObjectName(QStringLiteral("orvTokenFormulario"));
    }
    QString jwt;
};

TokenAnexado* anexadoDe(const QObject* o)
{
    return o ? o->findChild<TokenAnexado*>(QStringLiteral("orvTokenFormulario"), Qt::FindDirectChildrenOnly)
             : nullptr;
}

struct EstadoEscopo
{
    bool ativo = false;
    QString jwt;
    int nivel = -1; // event-loop level the scope was opened at
};

thread_local EstadoEscopo escopoAtual;

int nivelLaco()
{
    QThread* t = QThread::currentThread();
    return t ? t->loopLevel() : 0;
}

} // namespace

void AnexaTokenFormulario(QObject* formulario, const QString& jwt)
{
    if (!formulario) return;
    if (TokenAnexado* a = anexadoDe(formulario)) {
        a->jwt = jwt;
        return;
    }
    new TokenAnexado(formulario, jwt);
}

void RemoveTokenFormulario(QObject* formulario)
{
    delete anexadoDe(formulario);
}

QString TokenFormulario(const QObject* origem)
{
    for (const QObject* o = origem; o; o = o->parent())
        if (TokenAnexado* a = anexadoDe(o)) return a->jwt;
    return {};
}

EscopoToken::EscopoToken(const QObject* origem)
{
    const QString jwt = TokenFormulario(origem);
    if (jwt.isEmpty()) return;
    ativo_ = true;
    tinhaAnterior_ = escopoAtual.ativo;
    anterior_ = escopoAtual.jwt;
    nivelAnterior_ = escopoAtual.nivel;
    escopoAtual = {true, jwt, nivelLaco()};
}

EscopoToken::~EscopoToken()
{
    if (!ativo_) return;
    escopoAtual = {tinhaAnterior_, anterior_, nivelAnterior_};
}

bool TokenDoEscopo(QString* jwt)
{
    // A nested event loop (a dialog opened inside the scope) runs other forms' code: it keeps
    // the session's token.
    if (!escopoAtual.ativo || escopoAtual.nivel != nivelLaco()) return false;
    if (jwt) *jwt = escopoAtual.jwt;
    return true;
}

} // namespace orv
