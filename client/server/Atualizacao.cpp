/*
 * Checks for and downloads software updates. A check fetches a small JSON document over http(s),
 * caps its size, validates it with LeDocumentoAtualizacao and compares its version with the
 * running one. A download writes the package into a ".part" file while hashing it, and renames it
 * to the final name only when the SHA-256 matches. TAtualizador keeps one reply of each kind in
 * QPointer fields; each finished handler takes its reply, clears the field and then emits exactly
 * one result signal. The blocking forms wrap the asynchronous calls in a local event loop.
 */
#include "server/Atualizacao.h"

#include "server/DataModule.h"

#include <QCryptographicHash>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QSettings>

namespace orv {

namespace TextoAtualizacao {
QString semAtualizacao()
{
    return QStringLiteral("Não existe atualização disponível no momento.");
}
QString inacessivel()
{
    return QStringLiteral("Ocorreu um erro na atualização.\rCausas possíveis:\r"
                          "Houve um problema na conexão com a internet.");
}
QString invalida()
{
    return QStringLiteral("As informações de atualização recebidas estão incompletas ou inválidas.\r"
                          "Tente novamente mais tarde ou avise o suporte.");
}
QString assinatura()
{
    return QStringLiteral(
        "O arquivo baixado não confere com a assinatura (SHA-256) informada e foi apagado.\r"
        "Nenhuma alteração foi feita. Tente novamente mais tarde ou avise o suporte.");
}
QString falhaDownload()
{
    return QStringLiteral("Não foi possível baixar o arquivo da atualização.\r"
                          "Verifique a conexão com a internet e a pasta escolhida e tente novamente.");
}
QString pergunta()
{
    return QStringLiteral("Orvalis 2\rJá se encontra disponível uma nova atualização para esta versão.\r"
                          "Deseja realizar a atualização ?");
}
} // namespace TextoAtualizacao

namespace {

// Accepts one to four dot-separated groups of one to six digits after trimming, so toInt cannot
// overflow. For example "2.0.10" gives [2, 0, 10], while "2.0." or "v2" fail. 'partes' is cleared
// only on success.
bool partesVersao(const QString& v, QList<int>& partes)
{
    static const QRegularExpression re(QStringLiteral("^\\d{1,6}(\\.\\d{1,6}){0,3}$"));
    const QString t = v.trimmed();
    if (!re.match(t).hasMatch()) return false;
    partes.clear();
    for (const QString& p : t.split(QLatin1Char('.')))
        partes << p.toInt();
    return true;
}

// Requires a valid URL with a non-empty host and an http or https scheme in any case. Relative,
// file: and host-less addresses are rejected.
bool enderecoPermitido(const QUrl& u)
{
    const QString s = u.scheme().toLower();
    return u.isValid() && !u.host().isEmpty() && (s == QLatin1String("http") || s == QLatin1String("https"));
}

} // namespace

// QList::value returns 0 past the end, so missing parts count as 0: "2.0" against "2.0.0" gives 0.
// For "2.0.10" against "2.0.4", index 2 compares 10 with 4 and returns 1.
int ComparaVersoes(const QString& a, const QString& b)
{
    QList<int> pa, pb;
    if (!partesVersao(a, pa) || !partesVersao(b, pb)) return -2;
    for (int i = 0; i < qMax(pa.size(), pb.size()); ++i) {
        const int x = pa.value(i), y = pb.value(i);
        if (x != y) return x < y ? -1 : 1;
    }
    return 0;
}

// Fills a local copy and assigns 'info' only when every field passed, so on failure the caller's
// struct is untouched. 'erro' may be null.
bool LeDocumentoAtualizacao(const QByteArray& json, const QUrl& base, InfoAtualizacao& info, QString* erro)
{
    auto falha = [erro](const QString& t) {
        if (erro) *erro = t;
        return false;
    };
    QJsonParseError pe;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &pe);
    // Rejects parse errors and also valid JSON whose top level is an array or a scalar.
    if (pe.error != QJsonParseError::NoError || !doc.isObject())
        return falha(QStringLiteral("not a JSON object: ") + pe.errorString());
    const QJsonObject o = doc.object();
    InfoAtualizacao i;
    i.versao = o.value(QLatin1String("versao")).toString().trimmed();
    QList<int> partes;
    if (!partesVersao(i.versao, partes))
        return falha(QStringLiteral("versao missing or not a version number"));
    i.data = o.value(QLatin1String("data")).toString().trimmed();
    i.notas = o.value(QLatin1String("notas")).toString();
    const QString pacote = o.value(QLatin1String("pacote")).toString().trimmed();
    if (pacote.isEmpty()) return falha(QStringLiteral("pacote missing"));
    i.pacote = base.resolved(QUrl(pacote));
    if (!enderecoPermitido(i.pacote)) return falha(QStringLiteral("pacote is not an http(s) address"));
    // The value is lower-cased before the check, so upper-case hex is accepted. It is stored
    // lower-case to match the output of QCryptographicHash::toHex in fimDownload.
    i.sha256 = o.value(QLatin1String("sha256")).toString().trimmed().toLower().toLatin1();
    static const QRegularExpression hex(QStringLiteral("^[0-9a-f]{64}$"));
    if (!hex.match(QString::fromLatin1(i.sha256)).hasMatch())
        return falha(QStringLiteral("sha256 is not 64 hexadecimal digits"));
    info = i;
    return true;
}

QString NomeArquivoPacote(const InfoAtualizacao& info)
{
    QString nome = info.pacote.fileName();
    // Drops every character outside the allowed set, so "orvalis 2.0.5.deb" becomes
    // "orvalis2.0.5.deb".
    nome.remove(QRegularExpression(QStringLiteral("[^A-Za-z0-9._+~-]")));
    // Falls back when nothing is left, when the name would be hidden or dot-led, or when it is
    // longer than 200 characters. The fallback uses the version, which partesVersao already
    // limited to digits and dots.
    if (nome.isEmpty() || nome.startsWith(QLatin1Char('.')) || nome.size() > 200)
        nome = QStringLiteral("orvalis_%1.deb").arg(info.versao);
    return nome;
}

QString EnderecoAtualizacao()
{
    // Without a DM there is no configuration file, so the result is empty, which verifica reports
    // as SemEndereco.
    if (!DM) return QString();
    QSettings ini(DM->arquivoConfig(), QSettings::IniFormat);
    return ini.value(QStringLiteral("INDICE/") + QLatin1String(kChaveEnderecoAtualizacao))
        .toString()
        .trimmed();
}

// ---- TAtualizador ---------------------------------------------------------------------------

TAtualizador::TAtualizador(QObject* parent) : QObject(parent), rede_(new QNetworkAccessManager(this))
{
    // Redirects are followed, except those that would go from https to http.
    rede_->setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
}

// Marks a running download as cancelled and deletes any partial ".part" file, so nothing
// unverified outlives the object.
TAtualizador::~TAtualizador()
{
    if (consulta_) consulta_->abort();
    if (download_) {
        cancelado_ = true;
        download_->abort();
    }
    if (arquivo_) {
        arquivo_->remove();
        delete arquivo_;
        arquivo_ = nullptr;
    }
    delete hash_;
}

bool TAtualizador::ocupado() const
{
    return consulta_ || download_;
}

void TAtualizador::verifica(const QString& endereco, const QString& versaoAtual, int tempoLimiteMs)
{
    // Only one check runs at a time; a previous one is aborted first.
    if (consulta_) consulta_->abort();
    const QUrl url = QUrl::fromUserInput(endereco.trimmed());
    // Both early exits emit verificado synchronously, before returning, and leave consulta_ null.
    if (endereco.trimmed().isEmpty()) {
        emit verificado(Verificacao{EstadoVerificacao::SemEndereco, {}, QString()});
        return;
    }
    if (!enderecoPermitido(url)) {
        emit verificado(Verificacao{
            EstadoVerificacao::Invalida, {}, QStringLiteral("address is not http(s): ") + endereco});
        return;
    }
    versaoAtual_ = versaoAtual;
    documento_.clear();
    QNetworkRequest req(url);
    req.setTransferTimeout(tempoLimiteMs);
    req.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    req.setHeader(QNetworkRequest::UserAgentHeader, QStringLiteral("Orvalis/") + versaoAtual);
    consulta_ = rede_->get(req);
    // Accumulates the body as it arrives and aborts once it passes 64 KB, which bounds the memory
    // a misbehaving server can fill.
    connect(consulta_, &QNetworkReply::readyRead, this, [this] {
        if (!consulta_) return;
        documento_ += consulta_->readAll();
        if (documento_.size() > kTamanhoMaximoDocumento) consulta_->abort();
    });
    connect(consulta_, &QNetworkReply::finished, this, &TAtualizador::fimVerificacao);
}

void TAtualizador::fimVerificacao()
{
    // The field is cleared before the reply is used, so the readyRead lambda stops. deleteLater
    // keeps 'r' valid until this function returns.
    QNetworkReply* r = consulta_;
    if (!r) return;
    consulta_ = nullptr;
    r->deleteLater();
    // Picks up bytes still buffered that no readyRead delivered.
    if (r->isOpen()) documento_ += r->readAll();
    Verificacao v;
    const int status = r->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // The size check comes first because the abort in the readyRead lambda also sets a network
    // error; an oversized document is therefore reported as Invalida, not Inacessivel.
    if (documento_.size() > kTamanhoMaximoDocumento) {
        v.estado = EstadoVerificacao::Invalida;
        v.detalhe = QStringLiteral("document larger than 64 KB");
    } else if (r->error() != QNetworkReply::NoError || status != 200) {
        v.estado = EstadoVerificacao::Inacessivel;
        v.detalhe = r->errorString();
    } else if (!LeDocumentoAtualizacao(documento_, r->url(), v.info, &v.detalhe)) {
        v.estado = EstadoVerificacao::Invalida;
    } else {
        // ComparaVersoes returns -2 when versaoAtual_ does not parse, and only a positive result
        // means Disponivel, so an unreadable current version reports SemAtualizacao.
        const int c = ComparaVersoes(v.info.versao, versaoAtual_);
        v.estado = c > 0 ? EstadoVerificacao::Disponivel : EstadoVerificacao::SemAtualizacao;
    }
    documento_.clear();
    emit verificado(v);
}

void TAtualizador::baixa(const InfoAtualizacao& info, const QString& pasta)
{
    // Resets the state of the previous download; hash_ is replaced below.
    cancelado_ = false;
    falhaEscrita_ = false;
    baixando_ = info;
    destino_ = QDir(pasta).absoluteFilePath(NomeArquivoPacote(info));
    // Written beside the final name and renamed only after the checksum matched.
    arquivo_ = new QFile(destino_ + QStringLiteral(".part"));
    // On a rejected address or an unwritable folder, baixado is emitted synchronously and
    // download_ stays null, so baixaAgora does not wait.
    if (!enderecoPermitido(info.pacote) || !arquivo_->open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        delete arquivo_;
        arquivo_ = nullptr;
        emit baixado(ResultadoDownload{EstadoDownload::Falhou, QString(),
                                       QStringLiteral("cannot write into ") + pasta});
        return;
    }
    delete hash_;
    hash_ = new QCryptographicHash(QCryptographicHash::Sha256);
    QNetworkRequest req(info.pacote);
    req.setTransferTimeout(30000); // without data for this long the transfer is given up
    req.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    download_ = rede_->get(req);
    connect(download_, &QNetworkReply::readyRead, this, &TAtualizador::dadosDownload);
    connect(download_, &QNetworkReply::downloadProgress, this, &TAtualizador::progresso);
    connect(download_, &QNetworkReply::finished, this, &TAtualizador::fimDownload);
}

void TAtualizador::dadosDownload()
{
    if (!download_ || !arquivo_) return;
    // Bodies of non-200 responses are neither hashed nor written.
    if (download_->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() != 200) return;
    const QByteArray bloco = download_->readAll();
    hash_->addData(bloco);
    // A short write marks the failure and aborts the transfer; fimDownload then reports the disk
    // error instead of the network one.
    if (arquivo_->write(bloco) != bloco.size()) {
        falhaEscrita_ = true;
        download_->abort();
    }
}

void TAtualizador::fimDownload()
{
    QNetworkReply* r = download_;
    if (!r) return;
    download_ = nullptr;
    r->deleteLater();
    // cancelado_ is set only by cancela and the destructor, and is checked first so that the
    // abort's error is reported as Cancelado.
    if (cancelado_) {
        encerraDownload({EstadoDownload::Cancelado, QString(), QString()});
        return;
    }
    const int status = r->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // Drains the last buffered bytes, but only for a clean 200 response without a write failure.
    if (!falhaEscrita_ && r->error() == QNetworkReply::NoError && status == 200) dadosDownload();
    // Disk failures are checked before network errors, because the abort in dadosDownload also
    // leaves a network error on the reply.
    if (falhaEscrita_ || !arquivo_->flush()) {
        encerraDownload({EstadoDownload::Falhou, QString(), arquivo_->errorString()});
        return;
    }
    if (r->error() != QNetworkReply::NoError || status != 200) {
        encerraDownload({EstadoDownload::Falhou, QString(),
                         r->error() != QNetworkReply::NoError ? r->errorString()
                                                              : QStringLiteral("HTTP %1").arg(status)});
        return;
    }
    // The hash covers exactly the bytes written, and toHex is lower-case like the stored value.
    if (hash_->result().toHex() != baixando_.sha256) {
        encerraDownload({EstadoDownload::AssinaturaInvalida, QString(), QStringLiteral("checksum mismatch")});
        return;
    }
    arquivo_->close();
    // QFile::rename does not overwrite, so an older file with the final name is removed first.
    QFile::remove(destino_);
    if (!arquivo_->rename(destino_)) {
        encerraDownload({EstadoDownload::Falhou, QString(), arquivo_->errorString()});
        return;
    }
    delete arquivo_;
    arquivo_ = nullptr;
    emit baixado(ResultadoDownload{EstadoDownload::Concluido, destino_, QString()});
}

// Every failure after the ".part" file was opened ends here, so the partial file is deleted and
// baixado is emitted once.
void TAtualizador::encerraDownload(const ResultadoDownload& r)
{
    // Nothing unverified stays on disk.
    if (arquivo_) {
        arquivo_->close();
        arquivo_->remove();
        delete arquivo_;
        arquivo_ = nullptr;
    }
    emit baixado(r);
}

void TAtualizador::cancela()
{
    // An aborted check reaches fimVerificacao with a network error and reports Inacessivel. An
    // aborted download reports Cancelado.
    if (consulta_) consulta_->abort();
    if (download_) {
        cancelado_ = true;
        download_->abort();
    }
}

Verificacao TAtualizador::verificaAgora(const QString& endereco, const QString& versaoAtual,
                                        int tempoLimiteMs)
{
    Verificacao resultado;
    QEventLoop loop;
    // Connected before verifica is called, because verifica can emit synchronously. The loop runs
    // only while a request is actually in flight.
    auto c = connect(this, &TAtualizador::verificado, &loop, [&](const Verificacao& v) {
        resultado = v;
        loop.quit();
    });
    verifica(endereco, versaoAtual, tempoLimiteMs);
    if (consulta_) loop.exec();
    disconnect(c);
    return resultado;
}

ResultadoDownload TAtualizador::baixaAgora(const InfoAtualizacao& info, const QString& pasta)
{
    ResultadoDownload resultado;
    QEventLoop loop;
    // Same pattern as verificaAgora. If baixado never fires, resultado keeps its default state of
    // Falhou.
    auto c = connect(this, &TAtualizador::baixado, &loop, [&](const ResultadoDownload& r) {
        resultado = r;
        loop.quit();
    });
    baixa(info, pasta);
    if (download_) loop.exec();
    disconnect(c);
    return resultado;
}

} // namespace orv
