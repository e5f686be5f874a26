/*
 * Turns each raw request into a response. The target is split into a path and an upper-cased,
 * percent-decoded query map. A per-request Dispatcher then checks the body size and routes /login,
 * /alterasenha, /relatorio and "/" (data sets chosen by FLAG), requiring a bearer token everywhere
 * but /login; the token's generation must match the user's current one. Writes run in one
 * transaction with their history row and, when X-Request-Id is sent, the claim of that identifier
 * and the stored answer, so a repeat gets the first answer back. dispatch maps every exception to
 * a status and a text, and handleRequest logs answers of 500 or above.
 */
#include "http/Api.h"

#include "CodificaSenha.h"
#include "auth/Accounts.h"
#include "core/History.h"
#include "core/RequestIds.h"
#include "dataset/DataSetJson.h"
#include "datasets/DataSetSupport.h"
#include "http/Compression.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QUrl>
#include <cmath>
#include <cstdio>
#include <functional>
#include <limits>
#include <map>
#include <optional>

namespace orv::server {

namespace {

// A plain-text answer: contentType keeps the struct's default, so error messages and short answers
// go out as UTF-8 text.
HttpResponse text(int status, const QString& message)
{
    HttpResponse r;
    r.status = status;
    r.body = message.toUtf8();
    return r;
}

// Lookups must use upper-case keys, because parseTarget upper-cases every name it stores.
struct Target
{
    QString path;
    std::map<QString, QString> query; // keys upper-cased, values percent-decoded
    // Gives an empty string both for an absent key and for one sent without a value, such as
    // "?FLAG".
    QString param(const char* key) const
    {
        auto it = query.find(QString::fromLatin1(key));
        return it == query.end() ? QString() : it->second;
    }
    bool has(const char* key) const { return query.count(QString::fromLatin1(key)) > 0; }
};

// No column keeps a NUL character (PostgreSQL refuses it in text): refused where it comes in.
QString nulMessage(const QString& field)
{
    return QString("O campo %1 contém um caractere nulo, que não é aceito.").arg(field);
}

// Example: "/%72elatorio/?flag=X&rotina=a%20b" gives the path "/relatorio" and the query {FLAG:
// "X", ROTINA: "a b"}.
Target parseTarget(const QByteArray& target)
{
    Target t;
    // Split at the first '?' only; any later '?' stays inside the query.
    const qsizetype q = target.indexOf('?');
    const QByteArray path = q < 0 ? target : target.left(q);
    t.path = QString::fromUtf8(QByteArray::fromPercentEncoding(path));
    // An empty path, as in a target of just "?x", becomes "/", the data-set route.
    if (t.path.isEmpty()) t.path = "/";
    // Only one trailing slash is dropped: "/login//" becomes "/login/", which no route matches.
    if (t.path.size() > 1 && t.path.endsWith('/')) t.path.chop(1);
    if (q >= 0) {
        const QByteArray query = target.mid(q + 1);
        for (const QByteArray& part : query.split('&')) {
            // Empty parts, from "&&" or a trailing '&', are skipped.
            if (part.isEmpty()) continue;
            const qsizetype eq = part.indexOf('=');
            // A part without '=' becomes a key with an empty value.
            const QByteArray key = eq < 0 ? part : part.left(eq);
            const QByteArray value = eq < 0 ? QByteArray() : part.mid(eq + 1);
            // fromPercentEncoding decodes only %XX, so a '+' stays a '+' and is not read as a
            // space.
            const QString name = QString::fromUtf8(QByteArray::fromPercentEncoding(key)).toUpper();
            const QString decoded = QString::fromUtf8(QByteArray::fromPercentEncoding(value));
            // A NUL in a name or a value is refused here, before it can reach any query; the
            // message carries at most 40 characters of the name.
            if (name.contains(QChar(0)) || decoded.contains(QChar(0)))
                throw RequestError(nulMessage(name.left(40)));
            // A repeated key keeps its last value.
            t.query[name] = decoded;
        }
    }
    return t;
}

// An empty or whitespace-only body gives an empty object when optional and an error when required.
// A JSON array or number is refused, and a syntax error reports its byte offset.
QJsonObject parseJsonObject(const QByteArray& body, bool required)
{
    if (body.trimmed().isEmpty()) {
        if (required) throw RequestError("O corpo da requisição precisa ser informado.");
        return {};
    }
    QJsonParseError err;
    const QJsonDocument doc = QJsonDocument::fromJson(body, &err);
    if (err.error != QJsonParseError::NoError)
        throw RequestError(
            QString("O corpo da requisição não é um JSON válido (posição %1).").arg(err.offset));
    if (!doc.isObject()) throw RequestError("O corpo da requisição precisa ser um objeto JSON.");
    return doc.object();
}

// Absent and null both give "", so callers cannot tell them from an empty text. With numbersToo a
// whole number is written as digits: 42.0 gives "42". Values such as 4.5, NaN or 1e16 fall through
// to the type error. Booleans, arrays and objects are refused either way.
QString textField(const QJsonObject& o, const char* key, bool numbersToo = false)
{
    const QJsonValue v = o.value(QLatin1String(key));
    if (v.isUndefined() || v.isNull()) return {};
    if (v.isString()) {
        const QString s = v.toString();
        if (s.contains(QChar(0))) throw RequestError(nulMessage(QLatin1String(key)));
        return s;
    }
    if (numbersToo && v.isDouble()) {
        const double d = v.toDouble();
        if (std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 9e15) return QString::number(qint64(d));
    }
    throw RequestError(QString("O campo %1 precisa ser um texto.").arg(QLatin1String(key)));
}

// An absent or empty field gives a null QDate. Otherwise the text must parse as dd/MM/yyyy into a
// real day, so a day 31 in a 30-day month is refused.
QDate dateField(const QJsonObject& o, const char* key)
{
    const QString s = textField(o, key).trimmed();
    if (s.isEmpty()) return {};
    const QDate d = QDate::fromString(s, "dd/MM/yyyy");
    if (!d.isValid())
        throw RequestError(QString("Data inválida em %1: \"%2\". Use o formato dd/mm/aaaa.")
                               .arg(QLatin1String(key), s.left(40)));
    return d;
}

// The standard and parameterised query bodies (and the common fields of report bodies).
Request parseQueryBody(const QByteArray& body, const Target& target, int user)
{
    Request r;
    // The body is optional here, so an empty one leaves every field empty and incluiDesativados at
    // its default.
    r.body = parseJsonObject(body, false);
    r.numUsuario = user;
    // FILTRO and FILIAL accept whole JSON numbers as well as text; FILIAL is trimmed, FILTRO is
    // kept exactly as sent.
    r.filtro = textField(r.body, "FILTRO", true);
    r.filial = textField(r.body, "FILIAL", true).trimmed();
    r.rotina = textField(r.body, "ROTINA");
    // ROTINA in the body wins; the query parameter is used only when the body has none or an empty
    // one.
    if (r.rotina.isEmpty()) r.rotina = target.param("ROTINA");
    // Absent or null leaves the default; a string "true" or a number 1 is refused.
    const QJsonValue inc = r.body.value("INCLUIDESAT");
    if (!inc.isUndefined() && !inc.isNull()) {
        if (!inc.isBool()) throw RequestError("O campo INCLUIDESAT precisa ser true ou false.");
        r.incluiDesativados = inc.toBool();
    }
    r.data1 = dateField(r.body, "DATA1");
    r.data2 = dateField(r.body, "DATA2");
    return r;
}

// Accepts 1 to 2147483647 after trimming: " 17 " gives 17, while "0", "-3", "abc" and "2147483648"
// are refused. Empty input gets its own message, checked before the conversion result is used.
qint64 parseKey(const QString& raw)
{
    const QString s = raw.trimmed();
    bool ok = false;
    const qint64 key = s.toLongLong(&ok);
    if (s.isEmpty()) throw RequestError("A chave do registro precisa ser informada em FILTRO.");
    if (!ok || key <= 0 || key > std::numeric_limits<qint32>::max())
        throw RequestError(QString("Chave inválida: \"%1\".").arg(s.left(40)));
    return key;
}

// VERSAO of a delete: the row version the deleter read (a number or its digits); absent or empty
// when none was sent.
std::optional<qint64> deleteVersion(const QJsonObject& body)
{
    // VERSAO may come as digits or as a whole JSON number. Whitespace gives no version, 0 is
    // accepted, and a negative or non-numeric value is refused.
    const QString s = textField(body, "VERSAO", true).trimmed();
    if (s.isEmpty()) return std::nullopt;
    bool ok = false;
    const qint64 v = s.toLongLong(&ok);
    if (!ok || v < 0)
        throw RequestError(QString("Versão do registro inválida em VERSAO: \"%1\".").arg(s.left(40)));
    return v;
}

// FLAG comes from the query string: " 12 " trims to 12, while "12a" or a value beyond int range is
// refused.
int parseFlag(const Target& t)
{
    const QString s = t.param("FLAG").trimmed();
    if (s.isEmpty()) throw RequestError("O parâmetro FLAG precisa ser informado.");
    bool ok = false;
    const int flag = s.toInt(&ok);
    if (!ok) throw RequestError(QString("FLAG inválido: %1").arg(s.left(40)));
    return flag;
}

// Any Error from the JSON reader is rethrown as a RequestError, with the prefix added once.
void loadDocument(const QByteArray& body, MemTable& table)
{
    if (body.trimmed().isEmpty())
        throw RequestError("O corpo da requisição precisa trazer um documento de dados.");
    try {
        JSONParaTabelaUtf8(table, body);
    } catch (const Error& e) {
        static const QString prefix = QStringLiteral("Documento de dados inválido: ");
        // The reader's own messages already say so.
        throw RequestError(e.message().startsWith(prefix) ? e.message() : prefix + e.message());
    }
}

// The body is serialised first; an empty result is never compressed and leaves contentEncoding
// empty.
HttpResponse dataAnswer(const MemTable& table, Coding coding)
{
    HttpResponse r;
    r.contentType = "application/json";
    r.body = TabelaParaJSONUtf8(table, false);
    if (coding != Coding::Identity && !r.body.isEmpty()) {
        r.body = compress(r.body, coding);
        r.contentEncoding = codingName(coding);
    }
    return r;
}

// Used where the request is already answering or already failing, so every exception from the
// history insert is swallowed and the real outcome stands.
void historyBestEffort(Db& db, const HistoryEntry& e)
{
    try {
        recordHistory(db, e);
    } catch (...) {
        // The answer matters more than its record.
    }
}

// ctx_ and req_ are references, so a Dispatcher must not outlive the dispatch call that builds it.
// target_ is parsed in the constructor, so a NUL in the query throws inside dispatch's try.
class Dispatcher
{
public:
    Dispatcher(ServerContext& ctx, const HttpRequest& req)
        : ctx_(ctx), req_(req), target_(parseTarget(req.target))
    {
    }

    HttpResponse run()
    {
        // The size check comes before routing, so even /login and unknown paths get 413 once the
        // body is over the limit. The limit is shown in KB, rounded down.
        if (req_.body.size() > ctx_.settings.bodyLimitBytes)
            return text(413, QString("O corpo da requisição excede o limite de %1 KB.")
                                 .arg(ctx_.settings.bodyLimitBytes / 1024));
        const QString& path = target_.path;
        // /login is the only route served without a token.
        if (path == "/login") return requireMethod("GET") ? login() : methodNotAllowed();
        // Unknown paths get 404 before authentication, so they need no token.
        if (path != "/" && path != "/alterasenha" && path != "/relatorio")
            return text(404, QString("Recurso não encontrado: %1").arg(path.left(100)));

        // authenticate throws 401 on any failure, so the routes below run only for a valid,
        // current session.
        const int user = authenticate();
        if (path == "/alterasenha") return requireMethod("GET") ? changePassword(user) : methodNotAllowed();
        if (path == "/relatorio") return requireMethod("GET") ? report(user) : methodNotAllowed();
        // Every method on "/" goes to dataSet, which picks the operation by method.
        return dataSet(user);
    }

private:
    Db& db() { return ctx_.database->threadDb(); }
    // An exact, case-sensitive comparison: "get" is not accepted.
    bool requireMethod(const char* m) const { return req_.method == m; }
    HttpResponse methodNotAllowed() const
    {
        return text(405, QString("Método não permitido: %1").arg(QString::fromLatin1(req_.method.left(20))));
    }

    int authenticate()
    {
        const QByteArray h = req_.authorization.trimmed();
        if (h.isEmpty()) throw RequestError("Token de acesso não informado. Faça o login novamente.", 401);
        // The scheme name is matched in any case; the token is what follows its seven characters,
        // trimmed.
        if (!h.toLower().startsWith("bearer "))
            throw RequestError("Token de acesso inválido. Faça o login novamente.", 401);
        const auto claims = ctx_.tokens->verify(h.mid(7).trimmed());
        if (!claims) throw RequestError("Token de acesso inválido ou expirado. Faça o login novamente.", 401);
        // The token alone is not enough. The user's current generation is read from the database
        // on every request, and none means the user is no longer active.
        const auto generation = activeUserGeneration(db(), claims->numUsuario);
        if (!generation) throw RequestError("Usuário desativado ou excluído. Faça o login novamente.", 401);
        // A password change or reset, or a deactivation, ended the sessions opened before it.
        if (*generation != claims->generation)
            throw RequestError("A sessão foi encerrada (senha ou situação do usuário alterada). Faça o login "
                               "novamente.",
                               401);
        return claims->numUsuario;
    }

    // The throttle is keyed by both name and address. Only a 401 from checkLogin or a SENHA that
    // does not unscramble counts as a failed attempt. On success the throttle is told, and the
    // token carries the user's generation.
    HttpResponse login()
    {
        const QJsonObject body = parseJsonObject(req_.body, true);
        const QString name = textField(body, "USUARIO");
        const QString scrambled = textField(body, "SENHA");
        // numUsuario starts at 0 and is filled by checkLogin, so refused sign-ins are recorded
        // under user 0 with the name sent.
        HistoryEntry h{0, "login", "GET", "/login", name, 200};
        LoginThrottle& throttle = *ctx_.loginThrottle;
        const QString& address = req_.remoteAddress;
        // Refused before the password is looked at: a flood costs no hashing.
        if (const auto wait = throttle.refusal(name, address)) {
            h.status = 429;
            historyBestEffort(db(), h);
            throw RequestError(LoginThrottle::message(*wait), 429);
        }
        try {
            const QString clear = CodificaSenha("D", scrambled, ctx_.settings.passwordKey);
            qint64 generation = 0;
            int user = 0;
            try {
                // checkLogin also fills the history's user number and the generation the token
                // must carry.
                user = checkLogin(db(), name, clear, &h.numUsuario, &generation);
            } catch (const RequestError& e) {
                if (e.status() == 401) throttle.failed(name, address);
                throw;
            }
            throttle.succeeded(name, address);
            QJsonObject answer;
            answer["NUMUSUARIO"] = user;
            answer["JWT"] = ctx_.tokens->issue(user, generation);
            historyBestEffort(db(), h);
            HttpResponse r;
            r.contentType = "application/json";
            r.body = QJsonDocument(answer).toJson(QJsonDocument::Compact);
            return r;
        } catch (const RequestError& e) {
            h.status = e.status();
            historyBestEffort(db(), h);
            throw;
        } catch (const DbError&) {
            throw;
        } catch (const Error&) { // a scrambled text that does not unscramble
            throttle.failed(name, address);
            h.status = 401;
            historyBestEffort(db(), h);
            throw RequestError("Usuário ou senha inválida.", 401);
        }
    }

    HttpResponse changePassword(int user)
    {
        const QJsonObject body = parseJsonObject(req_.body, true);
        // USUARIO may be digits or a whole JSON number; any number other than the caller's own is
        // refused with 403.
        const QString who = textField(body, "USUARIO", true).trimmed();
        const QString rotina = textField(body, "ROTINA");
        HistoryEntry h{user, rotina, "GET", "/alterasenha", who, 200};
        try {
            bool ok = false;
            const int target = who.toInt(&ok);
            if (!ok) throw RequestError("O campo USUARIO precisa trazer o número do usuário.");
            if (target != user)
                throw RequestError("Somente o próprio usuário pode alterar a sua senha.", 403);
            QString current, fresh;
            try {
                // Both passwords are unscrambled before the database is touched, and a failure on
                // either gives the same message.
                current = CodificaSenha("D", textField(body, "ATUAL"), ctx_.settings.passwordKey);
                fresh = CodificaSenha("D", textField(body, "NOVA"), ctx_.settings.passwordKey);
            } catch (const RequestError&) {
                throw;
            } catch (const Error&) {
                throw RequestError("A senha atual não é válida. Informe a senha correta");
            }
            Db& d = db();
            // Here the history write is not best effort: an exception from it leaves this
            // callback.
            orv::server::changePassword(d, user, current, fresh, [&] {
                recordHistory(d, h);
                // The user's record changed: the audit row says so, the password masked.
                const QJsonObject masked{{"T01_Senha", "***"}};
                recordAudit(d, ChangeAuthor{user, rotina}, "T01_USUARI", user, 'A', masked, masked);
            });
            // The change ended every earlier session, this one included: it goes on with a new token.
            QJsonObject answer;
            // If the user is no longer active afterwards, the answer is "{}", with no JWT.
            if (const auto generation = activeUserGeneration(d, user))
                answer["JWT"] = ctx_.tokens->issue(user, *generation);
            HttpResponse r;
            r.contentType = "application/json";
            r.body = QJsonDocument(answer).toJson(QJsonDocument::Compact);
            return r;
        } catch (const RequestError& e) {
            h.status = e.status();
            historyBestEffort(db(), h);
            throw;
        }
    }

    // FLAG names the report by text, and an unknown name gets a 404 answer rather than an
    // exception. The body is parsed before the right is checked, so a malformed body is refused
    // even for a user without the right.
    HttpResponse report(int user)
    {
        const QString name = target_.param("FLAG").trimmed();
        if (name.isEmpty()) throw RequestError("O parâmetro FLAG precisa trazer o nome do relatório.");
        auto it = ctx_.reports.find(name);
        if (it == ctx_.reports.end())
            return text(404, QString("Relatório não disponível: %1").arg(name.left(100)));
        Request r = parseQueryBody(req_.body, target_, user);
        Db& d = db();
        requireRight(d, user, it->second.right);
        MemTable out;
        it->second(d, r, out);
        return dataAnswer(out, chooseCoding(req_.acceptEncoding));
    }

    // An unknown FLAG gets 404, and a handler without the operation gets 405, both before any body
    // is parsed.
    HttpResponse dataSet(int user)
    {
        const int flag = parseFlag(target_);
        auto it = ctx_.dataSets.find(flag);
        if (it == ctx_.dataSets.end()) return text(404, QString("FLAG desconhecido: %1").arg(flag));
        const DataSetHandler& h = it->second;
        const QString flagText = QString::number(flag);
        const QByteArray& m = req_.method;

        if (m == "GET") {
            if (!h.query) return notAvailable(flag);
            Request r = parseQueryBody(req_.body, target_, user);
            r.flag = flag;
            Db& d = db();
            requireRight(d, user, h.rightQuery);
            MemTable out;
            h.query(d, r, out);
            return dataAnswer(out, chooseCoding(req_.acceptEncoding));
        }

        if (m == "POST" || m == "PUT") {
            const bool post = m == "POST";
            // POST needs h.write and PUT needs h.update.
            if (post ? !h.write : !h.update) return notAvailable(flag);
            Request r;
            r.flag = flag;
            r.numUsuario = user;
            r.rotina = target_.param("ROTINA");
            // The history key starts empty and is filled only once the write has run.
            HistoryEntry hist{user, r.rotina, QString::fromLatin1(m), flagText, {}, 200};
            Db& d = db();
            try {
                // A repeated request identifier is answered from the stored answer before the body
                // is read or the right is checked.
                if (const auto first = repeatedAnswer(d, user)) return *first;
                MemTable in;
                loadDocument(req_.body, in);
                // The row limit is checked after the whole document has been parsed; a document
                // over it gets 413.
                if (in.recordCount() > ctx_.settings.maxWriteRows)
                    throw RequestError(
                        QString("A gravação enviada tem %1 registros; o limite por requisição é %2.")
                            .arg(in.recordCount())
                            .arg(ctx_.settings.maxWriteRows),
                        413);
                requireRight(d, user, post ? h.rightWrite : h.rightUpdate);
                HttpResponse answer;
                once(d, user, answer, [&] {
                    if (post) {
                        // POST answers with the new key as text, such as "315". PUT answers "OK"
                        // and records the row count as the history key, such as "3 registro(s)".
                        const qint64 key = h.write(d, r, in);
                        hist.chave = QString::number(key);
                        answer = text(200, QString::number(key));
                    } else {
                        h.update(d, r, in);
                        hist.chave = QString::number(in.recordCount()) + " registro(s)";
                        answer = text(200, "OK");
                    }
                    // recordHistory runs inside the transaction of once, so the history row
                    // commits or rolls back with the data.
                    recordHistory(d, hist);
                });
                return answer;
            } catch (...) {
                hist.status = statusOf(std::current_exception());
                historyBestEffort(d, hist);
                throw;
            }
        }

        if (m == "DELETE") {
            if (!h.remove) return notAvailable(flag);
            // The body is required here: FILTRO carries the key and VERSAO the row version, and
            // ROTINA may come in the body or in the query.
            const QJsonObject body = parseJsonObject(req_.body, true);
            Request r;
            r.flag = flag;
            r.numUsuario = user;
            r.body = body;
            r.rotina = textField(body, "ROTINA");
            if (r.rotina.isEmpty()) r.rotina = target_.param("ROTINA");
            r.filtro = textField(body, "FILTRO", true);
            r.versao = deleteVersion(body);
            HistoryEntry hist{user, r.rotina, "DELETE", flagText, r.filtro.trimmed(), 200};
            Db& d = db();
            try {
                if (const auto first = repeatedAnswer(d, user)) return *first;
                // The key is parsed inside the try, so an invalid FILTRO is still recorded in
                // history with its status.
                const qint64 key = parseKey(r.filtro);
                requireRight(d, user, h.rightRemove);
                HttpResponse answer;
                once(d, user, answer, [&] {
                    h.remove(d, r, key);
                    recordHistory(d, hist);
                    answer = text(200, "OK");
                });
                return answer;
            } catch (...) {
                hist.status = statusOf(std::current_exception());
                historyBestEffort(d, hist);
                throw;
            }
        }
        // Any method other than GET, POST, PUT and DELETE on a known FLAG gets 405.
        return methodNotAllowed();
    }

    // The first answer of a write whose request identifier was seen before.
    std::optional<HttpResponse> repeatedAnswer(Db& d, int user)
    {
        const QByteArray& id = req_.requestId;
        // With no X-Request-Id there is nothing to look up; a malformed one is refused rather than
        // ignored.
        if (id.isEmpty()) return std::nullopt;
        if (!validRequestId(id))
            throw RequestError(
                "Identificador de requisição inválido (X-Request-Id: até 64 letras, dígitos ou "
                "-_.:{}).");
        const auto a = findAnswer(d, user, id);
        if (!a) return std::nullopt;
        return storedAnswer(*a);
    }

    RequestFingerprint fingerprint() const
    {
        // Built from the method, the target and the body as received, so the same write sent with
        // another FLAG, query or body gives another fingerprint.
        return RequestFingerprint::of(req_.method, req_.target, req_.body);
    }

    // The stored answer of a repeat; an identifier first used for another request (another FLAG,
    // method or body) is refused, never answered with that request's answer.
    HttpResponse storedAnswer(const StoredAnswer& a) const
    {
        // A stored answer without a fingerprint is given back as it is.
        if (a.fingerprint && *a.fingerprint != fingerprint())
            throw RequestError(
                "O identificador de requisição (X-Request-Id) já foi usado em outra requisição, "
                "com outro conteúdo. Nada foi gravado: envie a gravação com um identificador "
                "novo.",
                422);
        // Rebuilt as plain text from the stored status and body: a stored 200 "315" comes back as
        // 200 "315".
        return text(a.status, QString::fromUtf8(a.body));
    }

    // Runs a write in one transaction with its request identifier (if any) claimed first and its
    // answer kept with it. A repeat that raced this one waits for it, fails to claim the
    // identifier, and is then given the stored answer.
    void once(Db& d, int user, HttpResponse& answer, const std::function<void()>& write)
    {
        const QByteArray& id = req_.requestId;
        try {
            d.transaction([&] {
                // Claiming the identifier before the write means a racing request with the same
                // identifier conflicts before its own write runs.
                if (!id.isEmpty()) claimRequestId(d, user, id, fingerprint());
                write();
                // The stored answer is the one the callback just filled, kept in the same
                // transaction, so it exists only if the data committed.
                if (!id.isEmpty())
                    storeAnswer(d, user, id, StoredAnswer{answer.status, answer.body, std::nullopt});
            });
        } catch (const DbError&) {
            // On a database failure, an answer already stored for the identifier wins over the
            // error; with none, the error goes on.
            if (const auto a = id.isEmpty() ? std::nullopt : findAnswer(d, user, id)) {
                answer = storedAnswer(*a);
                return;
            }
            throw;
        }
        // Old identifiers are purged only after a committed write that carried one, outside its
        // transaction.
        if (!id.isEmpty()) purgeRequestIds(d, ctx_.settings.requestIdHours);
    }

    static HttpResponse notAvailable(int flag)
    {
        return text(405, QString("Operação não disponível para o FLAG %1.").arg(flag));
    }

public:
    // Maps an exception to the status dispatch answers for it, by rethrowing and catching it:
    // RequestError keeps its own status, DbError gives 500, any other Error 400, and anything else
    // 500.
    static int statusOf(std::exception_ptr e)
    {
        try {
            std::rethrow_exception(e);
        } catch (const RequestError& x) {
            return x.status();
        } catch (const DbError&) {
            return 500;
        } catch (const Error&) {
            return 400;
        } catch (...) {
            return 500;
        }
    }

private:
    ServerContext& ctx_;
    const HttpRequest& req_;
    Target target_;
};

} // namespace

namespace {

// std::bad_alloc derives from std::exception, so it must be caught first to get its own message.
HttpResponse dispatch(ServerContext& ctx, const HttpRequest& request)
{
    try {
        return Dispatcher(ctx, request).run();
    } catch (const RequestError& e) {
        return text(e.status(), e.message());
    } catch (const DbError& e) {
        return text(500, e.message());
    } catch (const Error& e) {
        // Input the handlers could not use (a field of the wrong type in a document, ...).
        return text(400, e.message());
    } catch (const std::bad_alloc&) {
        return text(500, "Memória insuficiente no servidor para atender a requisição.");
    } catch (const std::exception& e) {
        return text(500, QString("Erro interno do servidor: %1").arg(QString::fromUtf8(e.what())));
    } catch (...) {
        return text(500, "Erro interno do servidor.");
    }
}

} // namespace

// Only answers of 500 and above are logged, with the method, target and body cut to 10, 200 and
// 500 bytes.
HttpResponse handleRequest(ServerContext& ctx, const HttpRequest& request)
{
    HttpResponse r = dispatch(ctx, request);
    if (r.status >= 500) // the operator's only trace of a failure the user saw
        std::fprintf(stderr, "%s %s -> %d %s\n", request.method.left(10).constData(),
                     request.target.left(200).constData(), r.status, r.body.left(500).constData());
    return r;
}

} // namespace orv::server
