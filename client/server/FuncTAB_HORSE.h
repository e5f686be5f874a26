#pragma once
// The server calls: every read and write of business data is one blocking HTTP request to
// ServerOrvalis. Each call makes its own request, so the calls are safe from any thread; the
// connection values (host, port, token, user number) are read from DM at each call.
//
// Errors are orv::Error with the text the user sees; a transport failure (server down, refused
// connection) raises the HTTP client's own text. A 401 answer shows the login again on the UI
// thread (also when the call came from a worker) and the call returns without data.
#include "dataset/MemTable.h"

#include <QByteArray>
#include <QDate>
#include <QString>
#include <functional>
#include <optional>

namespace orv {

// Drives a parameterised query.
struct TParametros
{
    MemTable* vTabela = nullptr; // table to load
    int vFlagTab = 0;            // FLAG
    QString vFiltro;             // FILTRO
    QDate vData1;                // DATA1
    QDate vData2;                // DATA2
    QString vRotina;             // ROTINA, and the suffix of the error text
    QString vFilial;             // FILIAL (branch number as text, empty when not by branch)
    bool vBoolean = false;       // INCLUIDESAT
};

// Query (GET "?FLAG="): loads 'tabela' with the answer.
void ConsultaDados(MemTable& tabela, int flag, const QString& filtro, bool incluiDesativados,
                   const QString& rotina);
// Parameterised query: loads p.vTabela.
void ConsultaParametros(const TParametros& p);
// Report query (GET "/relatorio?FLAG=<relatorio>") with the caller's JSON body.
void ConsultaRelatorio(MemTable& tabela, const QString& json, const QString& relatorio);
// Write (POST): the current row (one-row document) or the whole table. Returns the stored key;
// 0 when the answer is not an integer or after a 401.
int GravaDados(const MemTable& tabela, int flag, const QString& rotina, bool somenteAtual);
// Update (PUT) of a table.
void AtualizaDados(const MemTable& tabela, int flag, const QString& rotina, bool somenteAtual);
// Delete (DELETE): the key travels as FILTRO, the row version read (when the rows carry one) as
// VERSAO; the server refuses to delete a record changed since that version.
void ExcluiDados(qint64 chave, int flag, const QString& rotina, std::optional<qint64> versao);
// Login: returns the user number as text and stores the token in DM->vJWT.
QString ValidaLogin(const QString& usuario, const QString& senha);
// The same sign-in without touching the session: the token goes to 'jwt' (administrator check).
QString AutenticaUsuario(const QString& usuario, const QString& senha, QString* jwt);
// Password change of user 'numUsuario' (decimal text).
void GravaNovaSenha(const QString& numUsuario, const QString& senhaAtual, const QString& senhaNova);

// ---- building blocks (tests check the exact requests) --------------------------------------

// "True"/"False" in any letter case become JSON literals, over the whole text.
QString TrocaBooleanos(QString texto);
// Text for a value inside a JSON string of a body template: quote, backslash and control
// characters escaped; any other text unchanged.
QString EscapaJson(const QString& valor);
// Percent-encodes a query-string value (unreserved characters unchanged).
QString CodificaUrl(const QString& valor);
// "True" / "False".
inline QString BoolTexto(bool b)
{
    return b ? QStringLiteral("True") : QStringLiteral("False");
}
// Today in "dd/MM/yyyy".
QString DataTexto(const QDate& d);

// The request bodies, as sent.
QString CorpoConsultaDados(const QString& filtro, bool incluiDesativados, int numUsuario,
                           const QString& rotina, const QDate& hoje);
QString CorpoConsultaParametros(const TParametros& p, int numUsuario);
QString CorpoExcluiDados(qint64 chave, int numUsuario, const QString& rotina,
                         std::optional<qint64> versao = std::nullopt);
QString CorpoValidaLogin(const QString& usuario, const QString& senhaCodificada);
QString CorpoGravaNovaSenha(const QString& numUsuario, const QString& atualCodificada,
                            const QString& novaCodificada);

// One HTTP exchange as FuncTAB_HORSE does it.
struct RespostaHttp
{
    long status = 0;
    QByteArray corpo;
};
struct RequisicaoHttp
{
    QByteArray metodo;       // GET, POST, PUT, DELETE
    QString url;             // complete address
    QByteArray corpo;        // UTF-8 body (always sent, also with GET)
    bool gzip = false;       // compressed answers accepted: every coding libcurl decodes (queries)
    bool autorizacao = true; // Authorization: Bearer <vJWT>
    QByteArray idRequisicao; // X-Request-Id of writes: a repeat carries the same one
};
// Blocking; raises orv::Error with the HTTP client's text on a transport failure.
RespostaHttp ExecutaRequisicao(const RequisicaoHttp& req);
// "http://" (or "https://" when Config2.ini asks for it) + host + ":" + port.
QString EnderecoBase();

// The re-login of a 401: runs on the UI thread (blocking the calling worker meanwhile). The
// application installs TFormMain::ExibeLogin; tests may install their own.
void setReLogin(std::function<void()> handler);
void ExecutaReLogin();

} // namespace orv
