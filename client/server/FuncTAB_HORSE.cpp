#include "server/FuncTAB_HORSE.h"

#include "dataset/DataSetJson.h"
#include "server/DataModule.h"
#include "server/FuncSIS_FERRAM.h"
#include "server/TokenFormulario.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMetaObject>
#include <QMutex>
#include <QMutexLocker>
#include <QRegularExpression>
#include <QThread>
#include <QUrl>
#include <QUuid>

#include <curl/curl.h>

#include <map>
#include <memory>
#include <mutex>

namespace orv {

namespace {

// Connection values read by the calls; workers copy them under the lock, since a re-login on
// the UI thread replaces the token while another worker may be starting a call.
struct Conexao
{
    QString host, porta, jwt;
    int numUsuario = 0;
    bool https = false;
    QString arquivoCA;
    QString base() const
    {
        return (https ? QStringLiteral("https://") : QStringLiteral("http://")) + host + QLatin1Char(':') +
               porta;
    }
};

Conexao conexaoAtual()
{
    QMutexLocker lock(&TDM::mutexConexao());
    if (!DM) throw Error(QStringLiteral("Módulo de dados não inicializado."));
    Conexao c{DM->vHost, DM->vPorta, DM->vJWT, DM->vNumUsuario, DM->vHttps, DM->vArquivoCA};
    // A form opened by the administrator check calls with the administrator's token.
    TokenDoEscopo(&c.jwt);
    return c;
}

size_t escreveResposta(char* ptr, size_t size, size_t nmemb, void* userdata)
{
    auto* out = static_cast<QByteArray*>(userdata);
    out->append(ptr, qsizetype(size * nmemb));
    return size * nmemb;
}

std::function<void()>& reLoginHandler()
{
    static std::function<void()> handler;
    return handler;
}

QString corpoTexto(const QByteArray& corpo)
{
    return QString::fromUtf8(corpo);
}

// 401: shows the login once, also when both loading workers meet the 401 at the same time. It
// all runs on the UI thread: a call whose token was already replaced, or that arrives while the
// dialog is open, returns without data like any call after a re-login.
void trata401(const QString& tokenUsado)
{
    // The administrator's token lent to a form expired: a new sign-in would renew the session's
    // token, not this one.
    if (TokenDoEscopo(nullptr))
        throw Error(QStringLiteral("A autorização do administrador expirou. Feche esta janela e abra-a "
                                   "novamente."));
    static bool emAndamento = false;
    auto& handler = reLoginHandler();
    if (!handler) return;
    auto executa = [&handler, tokenUsado] {
        if (emAndamento || conexaoAtual().jwt != tokenUsado) return;
        emAndamento = true;
        struct Fim
        {
            ~Fim() { emAndamento = false; }
        } fim;
        try {
            handler();
        } catch (...) {
            // the caller returns without data in any case
        }
    };
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || QThread::currentThread() == app->thread())
        executa();
    else
        QMetaObject::invokeMethod(app, executa, Qt::BlockingQueuedConnection);
}

} // namespace

// ---- building blocks ----------------------------------------------------------------------

QString TrocaBooleanos(QString texto)
{
    static const QRegularExpression falso(QStringLiteral("false"), QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression verdadeiro(QStringLiteral("true"),
                                               QRegularExpression::CaseInsensitiveOption);
    texto.replace(falso, QStringLiteral("false"));
    texto.replace(verdadeiro, QStringLiteral("true"));
    return texto;
}

QString EscapaJson(const QString& valor)
{
    QString out;
    out.reserve(valor.size());
    for (QChar c : valor) {
        switch (c.unicode()) {
        case '"':
            out += QLatin1String("\\\"");
            break;
        case '\\':
            out += QLatin1String("\\\\");
            break;
        case '\n':
            out += QLatin1String("\\n");
            break;
        case '\r':
            out += QLatin1String("\\r");
            break;
        case '\t':
            out += QLatin1String("\\t");
            break;
        case '\b':
            out += QLatin1String("\\b");
            break;
        case '\f':
            out += QLatin1String("\\f");
            break;
        default:
            if (c.unicode() < 0x20)
                out += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
            else
                out += c;
        }
    }
    return out;
}

QString CodificaUrl(const QString& valor)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(valor));
}

QString DataTexto(const QDate& d)
{
    return d.toString(QStringLiteral("dd/MM/yyyy"));
}

QString CorpoConsultaDados(const QString& filtro, bool incluiDesativados, int numUsuario,
                           const QString& rotina, const QDate& hoje)
{
    const QString corpo =
        QStringLiteral(
            R"({"FILTRO":"%1" , "INCLUIDESAT":%2 , "NUMUSUARIO":%3 , "ROTINA":"%4", "DATA1":"%5", "DATA2":"%6"})")
            .arg(EscapaJson(filtro), BoolTexto(incluiDesativados), QString::number(numUsuario),
                 EscapaJson(rotina), DataTexto(hoje), DataTexto(hoje));
    return TrocaBooleanos(corpo);
}

QString CorpoConsultaParametros(const TParametros& p, int numUsuario)
{
    const QString corpo =
        QStringLiteral(
            R"({"FILTRO":"%1" , "FILIAL":"%2", "INCLUIDESAT":%3 , "NUMUSUARIO":%4 , "ROTINA":"%5", "DATA1":"%6", "DATA2":"%7"})")
            .arg(EscapaJson(p.vFiltro), EscapaJson(p.vFilial), BoolTexto(p.vBoolean),
                 QString::number(numUsuario), EscapaJson(p.vRotina), DataTexto(p.vData1),
                 DataTexto(p.vData2));
    return TrocaBooleanos(corpo);
}

QString CorpoExcluiDados(qint64 chave, int numUsuario, const QString& rotina, std::optional<qint64> versao)
{
    if (!versao)
        return QStringLiteral(R"({"FILTRO":"%1" , "NUMUSUARIO":%2 , "ROTINA":"%3"})")
            .arg(QString::number(chave), QString::number(numUsuario), EscapaJson(rotina));
    return QStringLiteral(R"({"FILTRO":"%1" , "NUMUSUARIO":%2 , "ROTINA":"%3", "VERSAO":%4})")
        .arg(QString::number(chave), QString::number(numUsuario), EscapaJson(rotina),
             QString::number(*versao));
}

QString CorpoValidaLogin(const QString& usuario, const QString& senhaCodificada)
{
    return QStringLiteral(R"({"USUARIO":"%1" , "SENHA":"%2"})")
        .arg(EscapaJson(usuario), EscapaJson(senhaCodificada));
}

QString CorpoGravaNovaSenha(const QString& numUsuario, const QString& atualCodificada,
                            const QString& novaCodificada)
{
    return QStringLiteral(R"({"USUARIO":"%1", "ATUAL":"%2", "NOVA":"%3", "ROTINA":"%4"})")
        .arg(EscapaJson(numUsuario), EscapaJson(atualCodificada), EscapaJson(novaCodificada),
             QStringLiteral("FuncTAB_Usuari.GravaNovaSenha"));
}

QString EnderecoBase()
{
    return conexaoAtual().base();
}

// ---- transport ----------------------------------------------------------------------------

RespostaHttp ExecutaRequisicao(const RequisicaoHttp& req)
{
    static std::once_flag iniciado;
    std::call_once(iniciado, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });

    // One handle per thread, kept between calls: libcurl keeps the connection to the server open
    // in it, so a call does not pay a new connection (over https, a new TLS handshake) each time.
    // Its options are cleared before and after every call; the open connection is all it keeps.
    thread_local std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(),
                                                                          curl_easy_cleanup);
    if (!curl) throw Error(QStringLiteral("Não foi possível iniciar a comunicação com o servidor."));
    curl_easy_reset(curl.get());
    struct Limpa
    {
        CURL* h;
        ~Limpa() { curl_easy_reset(h); } // no pointer to this call's buffers stays behind
    } limpa{curl.get()};

    const QByteArray url = req.url.toUtf8();
    char erro[CURL_ERROR_SIZE] = {0};
    RespostaHttp resp;

    curl_slist* cab = nullptr;
    cab = curl_slist_append(cab, "Accept: application/json");
    cab = curl_slist_append(cab, "Content-Type: application/json");
    const Conexao conexao = conexaoAtual();
    QByteArray autorizacao, idRequisicao;
    if (req.autorizacao) {
        autorizacao = "Authorization: Bearer " + conexao.jwt.toUtf8();
        cab = curl_slist_append(cab, autorizacao.constData());
    }
    if (!req.idRequisicao.isEmpty()) {
        idRequisicao = "X-Request-Id: " + req.idRequisicao;
        cab = curl_slist_append(cab, idRequisicao.constData());
    }
    // curl would otherwise add "Expect: 100-continue" to large bodies and wait for it.
    cab = curl_slist_append(cab, "Expect:");
    std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)> cabecalhos(cab, curl_slist_free_all);

    CURL* h = curl.get();
    curl_easy_setopt(h, CURLOPT_URL, url.constData());
    curl_easy_setopt(h, CURLOPT_CUSTOMREQUEST, req.metodo.constData());
    curl_easy_setopt(h, CURLOPT_POSTFIELDS, req.corpo.constData());
    curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(req.corpo.size()));
    curl_easy_setopt(h, CURLOPT_HTTPHEADER, cabecalhos.get());
    // "": every coding this libcurl decodes (zstd, gzip...); the server picks zstd when offered.
    if (req.gzip) curl_easy_setopt(h, CURLOPT_ACCEPT_ENCODING, "");
    curl_easy_setopt(h, CURLOPT_TCP_NODELAY, 1L);
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(h, CURLOPT_ERRORBUFFER, erro);
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, escreveResposta);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &resp.corpo);
    // https: libcurl verifies the certificate and the host name (its defaults, kept explicit); a
    // company's own authority can be named in Config2.ini.
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
    const QByteArray ca = conexao.arquivoCA.toLocal8Bit();
    if (!ca.isEmpty()) curl_easy_setopt(h, CURLOPT_CAINFO, ca.constData());

    const CURLcode rc = curl_easy_perform(h);
    if (rc != CURLE_OK) {
        // What the clerk can act on, in Portuguese; the transport's own words stay for support.
        const QString detalhe =
            erro[0] ? QString::fromUtf8(erro).trimmed() : QString::fromUtf8(curl_easy_strerror(rc));
        const QString onde = QUrl(QString::fromUtf8(url)).authority();
        QString texto;
        switch (rc) {
        case CURLE_COULDNT_RESOLVE_HOST:
            texto = QStringLiteral("O endereço do servidor (%1) não foi encontrado na rede.").arg(onde);
            break;
        case CURLE_COULDNT_CONNECT:
            texto = QStringLiteral("O servidor não respondeu em %1: ele pode estar desligado, ou o endereço e a "
                                   "porta da configuração estão errados.")
                        .arg(onde);
            break;
        case CURLE_OPERATION_TIMEDOUT:
            texto = QStringLiteral("O servidor (%1) demorou demais para responder.").arg(onde);
            break;
        case CURLE_SSL_CONNECT_ERROR:
        case CURLE_PEER_FAILED_VERIFICATION:
        case CURLE_SSL_CACERT_BADFILE:
        case CURLE_SSL_CERTPROBLEM:
            texto = QStringLiteral("A conexão segura com o servidor (%1) falhou: confira o certificado e a "
                                   "configuração https.")
                        .arg(onde);
            break;
        case CURLE_GOT_NOTHING:
        case CURLE_RECV_ERROR:
        case CURLE_SEND_ERROR:
            texto = QStringLiteral("A conexão com o servidor (%1) foi interrompida.").arg(onde);
            break;
        default:
            texto = QStringLiteral("Falha na comunicação com o servidor (%1).").arg(onde);
            break;
        }
        throw Error(texto + QStringLiteral(" (") + detalhe + QStringLiteral(")"));
    }
    curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &resp.status);
    return resp;
}

void setReLogin(std::function<void()> handler)
{
    reLoginHandler() = std::move(handler);
}

void ExecutaReLogin()
{
    auto& handler = reLoginHandler();
    if (!handler) return;
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || QThread::currentThread() == app->thread()) {
        handler();
        return;
    }
    // The dialog belongs to the UI thread; this worker waits for it.
    QMetaObject::invokeMethod(
        app, [&handler] { handler(); }, Qt::BlockingQueuedConnection);
}

// ---- operations -----------------------------------------------------------------------------

namespace {

RespostaHttp executa(const char* metodo, const QString& caminho, const QString& corpo, bool gzip,
                     bool autorizacao, QString* tokenUsado)
{
    const Conexao c = conexaoAtual();
    if (tokenUsado) *tokenUsado = c.jwt;
    RequisicaoHttp req;
    req.metodo = metodo;
    req.url = c.base() + caminho;
    req.corpo = corpo.toUtf8();
    req.gzip = gzip;
    req.autorizacao = autorizacao;
    return ExecutaRequisicao(req);
}

// Writes whose answer never came (the server may have stored them): the identifier each was
// sent with, by request. Saving the same thing again reuses it, so the server answers the
// repeat with its first answer instead of storing it twice.
QMutex mutexPendentes;
std::map<QByteArray, QByteArray>& gravacoesSemResposta()
{
    static std::map<QByteArray, QByteArray> m;
    return m;
}

// A write: one identifier per request, kept when the answer is lost and when the call is
// repeated after a new sign-in. A 401 shows the login; once it succeeded (the token changed) the
// call is repeated once: the server refused it, so nothing was done.
RespostaHttp grava(const char* metodo, const QString& caminho, const QString& corpo)
{
    RequisicaoHttp req;
    req.metodo = metodo;
    req.corpo = corpo.toUtf8();
    const QByteArray chave = QCryptographicHash::hash(
        QByteArray(metodo) + ' ' + caminho.toUtf8() + '\n' + req.corpo, QCryptographicHash::Sha256);
    {
        QMutexLocker lock(&mutexPendentes);
        auto& pendentes = gravacoesSemResposta();
        const auto it = pendentes.find(chave);
        req.idRequisicao =
            it != pendentes.end() ? it->second : QUuid::createUuid().toByteArray(QUuid::WithoutBraces);
    }
    for (int tentativa = 0;; ++tentativa) {
        const Conexao c = conexaoAtual();
        req.url = c.base() + caminho;
        RespostaHttp r;
        try {
            r = ExecutaRequisicao(req);
        } catch (const Error&) {
            QMutexLocker lock(&mutexPendentes);
            auto& pendentes = gravacoesSemResposta();
            if (pendentes.size() > 100) pendentes.clear();
            pendentes[chave] = req.idRequisicao;
            throw;
        }
        {
            QMutexLocker lock(&mutexPendentes);
            gravacoesSemResposta().erase(chave);
        }
        if (r.status != 401 || tentativa > 0) return r;
        trata401(c.jwt);
        if (conexaoAtual().jwt == c.jwt) return r; // no new sign-in: return without data
    }
}

void consulta(MemTable& tabela, const QString& caminho, const QString& corpo, const QString& sufixoErro)
{
    QString token;
    const RespostaHttp r = executa("GET", caminho, corpo, true, true, &token);
    if (r.status == 401) {
        trata401(token);
        return;
    }
    if (r.status == 200) {
        JSONParaTabelaUtf8(tabela, r.corpo);
        return;
    }
    throw Error(QStringLiteral("Ocorreu um erro na consulta dos dados no servidor\r") + corpoTexto(r.corpo) +
                QStringLiteral(" - ") + sufixoErro);
}

QString caminhoGravacao(int flag, const QString& rotina, int numUsuario)
{
    return QStringLiteral("?FLAG=") + QString::number(flag) + QStringLiteral("&ROTINA=") +
           CodificaUrl(rotina) + QStringLiteral("&NUMUSUARIO=") + QString::number(numUsuario);
}

} // namespace

void ConsultaDados(MemTable& tabela, int flag, const QString& filtro, bool incluiDesativados,
                   const QString& rotina)
{
    const QString corpo = CorpoConsultaDados(filtro, incluiDesativados, conexaoAtual().numUsuario, rotina,
                                             QDate::currentDate());
    consulta(tabela, QStringLiteral("?FLAG=") + QString::number(flag), corpo, rotina);
}

void ConsultaParametros(const TParametros& p)
{
    if (!p.vTabela) throw Error(QStringLiteral("Tabela da consulta não informada."));
    const QString corpo = CorpoConsultaParametros(p, conexaoAtual().numUsuario);
    consulta(*p.vTabela, QStringLiteral("?FLAG=") + QString::number(p.vFlagTab), corpo, p.vRotina);
}

void ConsultaRelatorio(MemTable& tabela, const QString& json, const QString& relatorio)
{
    consulta(tabela, QStringLiteral("/relatorio?FLAG=") + CodificaUrl(relatorio), TrocaBooleanos(json),
             relatorio);
}

int GravaDados(const MemTable& tabela, int flag, const QString& rotina, bool somenteAtual)
{
    const QString documento = TabelaParaJSON(tabela, somenteAtual);
    const RespostaHttp r = grava("POST", caminhoGravacao(flag, rotina, conexaoAtual().numUsuario), documento);
    if (r.status == 401) return 0;
    if (r.status == 200) {
        bool ok = false;
        const int n = corpoTexto(r.corpo).trimmed().toInt(&ok);
        return ok ? n : 0;
    }
    throw Error(QStringLiteral("Ocorreu um erro na gravação dos dados no servidor\r") + corpoTexto(r.corpo) +
                QStringLiteral("  -  ") + rotina);
}

void AtualizaDados(const MemTable& tabela, int flag, const QString& rotina, bool somenteAtual)
{
    const QString documento = TabelaParaJSON(tabela, somenteAtual);
    const RespostaHttp r = grava("PUT", caminhoGravacao(flag, rotina, conexaoAtual().numUsuario), documento);
    if (r.status == 401) return;
    if (r.status <= 201) return;
    throw Error(QStringLiteral("Ocorreu um erro na gravação dos dados no servidor\r") + corpoTexto(r.corpo) +
                QStringLiteral("  -  ") + rotina);
}

void ExcluiDados(qint64 chave, int flag, const QString& rotina, std::optional<qint64> versao)
{
    const RespostaHttp r = grava("DELETE", QStringLiteral("?FLAG=") + QString::number(flag),
                                 CorpoExcluiDados(chave, conexaoAtual().numUsuario, rotina, versao));
    if (r.status == 401) return;
    if (r.status <= 201) return;
    throw Error(QStringLiteral("Ocorreu um erro na exclusão dos dados no servidor\r") + corpoTexto(r.corpo) +
                QStringLiteral("  -  ") + rotina);
}

QString ValidaLogin(const QString& usuario, const QString& senha)
{
    QString jwt;
    const QString numero = AutenticaUsuario(usuario, senha, &jwt);
    QMutexLocker lock(&TDM::mutexConexao());
    DM->vJWT = jwt;
    return numero;
}

QString AutenticaUsuario(const QString& usuario, const QString& senha, QString* jwt)
{
    const QString corpo = CorpoValidaLogin(usuario, CodificaSenha(QStringLiteral("C"), senha));
    const RespostaHttp r = executa("GET", QStringLiteral("/login"), corpo, false, false, nullptr);
    const QString invalido = QStringLiteral("Usuário ou senha inválida.");
    // Too many failed attempts, or too many at once: the server's own text says how long to wait.
    if ((r.status == 429 || r.status == 503) && !r.corpo.trimmed().isEmpty())
        throw Error(corpoTexto(r.corpo));
    if (r.status != 200) throw Error(invalido);
    const QJsonDocument doc = QJsonDocument::fromJson(r.corpo);
    const QJsonObject obj = doc.object();
    // The dialog needs both values; an answer without them is no login.
    if (!doc.isObject() || !obj.contains(QLatin1String("NUMUSUARIO")) || !obj.contains(QLatin1String("JWT")))
        throw Error(invalido);
    const QJsonValue num = obj.value(QLatin1String("NUMUSUARIO"));
    const QString numero =
        num.isDouble() ? QString::number(qint64(num.toDouble())) : num.toVariant().toString();
    if (jwt) *jwt = obj.value(QLatin1String("JWT")).toString();
    return numero;
}

void GravaNovaSenha(const QString& numUsuario, const QString& senhaAtual, const QString& senhaNova)
{
    const QString corpo = CorpoGravaNovaSenha(numUsuario, CodificaSenha(QStringLiteral("C"), senhaAtual),
                                              CodificaSenha(QStringLiteral("C"), senhaNova));
    QString token;
    RespostaHttp r = executa("GET", QStringLiteral("/alterasenha"), corpo, false, true, &token);
    if (r.status == 401) {
        // The session expired: the server changed nothing. After a new sign-in the change is
        // asked once more; without one it must not look done.
        trata401(token);
        if (conexaoAtual().jwt != token)
            r = executa("GET", QStringLiteral("/alterasenha"), corpo, false, true, &token);
        if (r.status == 401)
            throw Error(QStringLiteral("A sessão expirou e a senha não foi alterada. Entre novamente no "
                                       "sistema e repita a alteração."));
    }
    if (r.status <= 201) {
        // The change ended the sessions opened before it; the answer carries this one's new token.
        const QJsonObject obj = QJsonDocument::fromJson(r.corpo).object();
        const QString jwt = obj.value(QLatin1String("JWT")).toString();
        if (!jwt.isEmpty()) {
            QMutexLocker lock(&TDM::mutexConexao());
            if (DM->vJWT == token) DM->vJWT = jwt;
        }
        return;
    }
    throw Error(QStringLiteral("A senha atual não é válida. Informe a senha correta"));
}

} // namespace orv
