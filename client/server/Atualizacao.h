#pragma once
// Software updates from our own update document: a small JSON file at the address named by
// EnderecoAtualizacao in Config2.ini (empty: no update check at all), e.g.
//
//     {"versao": "2.0.5", "data": "15/03/2027",
//      "pacote": "https://downloads.example/orvalis_2.0.5_amd64.deb",
//      "sha256": "<64 hexadecimal digits>", "notas": "..."}
//
// "pacote" may be relative to the document's address; only http and https are followed. The
// package is downloaded to a folder the user chooses and kept only when its SHA-256 matches.
// Nothing downloaded is ever run by the program: the person installs the package with the
// desktop's package installer.
#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

class QCryptographicHash;
class QFile;
class QNetworkAccessManager;
class QNetworkReply;

namespace orv {

// The Config2.ini key (section INDICE) with the update document's address.
inline constexpr const char* kChaveEnderecoAtualizacao = "EnderecoAtualizacao";

struct InfoAtualizacao
{
    QString versao;
    QString data;
    QUrl pacote;       // absolute http(s) address
    QByteArray sha256; // 64 lower-case hexadecimal digits
    QString notas;
};

enum class EstadoVerificacao {
    SemEndereco,    // no address configured
    Disponivel,     // a newer version exists
    SemAtualizacao, // same or older version
    Inacessivel,    // host unreachable, timeout, HTTP error
    Invalida,       // the document is not a valid update document
};

struct Verificacao
{
    EstadoVerificacao estado = EstadoVerificacao::SemEndereco;
    InfoAtualizacao info;
    QString detalhe; // technical cause (not shown to the user)
};

enum class EstadoDownload { Concluido, Cancelado, Falhou, AssinaturaInvalida };

struct ResultadoDownload
{
    EstadoDownload estado = EstadoDownload::Falhou;
    QString arquivo; // the verified package (Concluido)
    QString detalhe;
};

// Texts shown by the update form and the sign-in check.
namespace TextoAtualizacao {
QString semAtualizacao(); // "Não existe atualização disponível no momento."
QString inacessivel();    // the host-unreachable text
QString invalida();       // malformed update document
QString assinatura();     // checksum mismatch (the file was deleted)
QString falhaDownload();  // transfer or disk failure
QString pergunta();       // the sign-in's question
} // namespace TextoAtualizacao

// Compares dotted version numbers ("2.0.10" > "2.0.4"); missing parts count as 0. -2 when either
// is not such a number.
int ComparaVersoes(const QString& a, const QString& b);
// Reads an update document; nullopt-like: false with 'erro' when it is not valid. 'base' resolves
// a relative package address.
bool LeDocumentoAtualizacao(const QByteArray& json, const QUrl& base, InfoAtualizacao& info, QString* erro);
// A safe file name for the package (from its address; the version's default when unusable).
QString NomeArquivoPacote(const InfoAtualizacao& info);
// The configured address (Config2.ini of DM), trimmed; empty when none.
QString EnderecoAtualizacao();

// One check and one download at a time, asynchronous (signals on the owner's thread).
class TAtualizador : public QObject
{
    Q_OBJECT
public:
    explicit TAtualizador(QObject* parent = nullptr);
    ~TAtualizador() override;

    // Reads the document at 'endereco' and compares it with 'versaoAtual'. Emits verificado.
    void verifica(const QString& endereco, const QString& versaoAtual, int tempoLimiteMs);
    // Downloads info.pacote into 'pasta'. Emits progresso and baixado.
    void baixa(const InfoAtualizacao& info, const QString& pasta);
    void cancela();
    bool ocupado() const;

    // Blocking forms of the two (a local event loop keeps the window alive).
    Verificacao verificaAgora(const QString& endereco, const QString& versaoAtual, int tempoLimiteMs);
    ResultadoDownload baixaAgora(const InfoAtualizacao& info, const QString& pasta);

    static constexpr qint64 kTamanhoMaximoDocumento = 64 * 1024;

signals:
    void verificado(const orv::Verificacao& v);
    void progresso(qint64 recebidos, qint64 total);
    void baixado(const orv::ResultadoDownload& r);

private:
    void fimVerificacao();
    void dadosDownload();
    void fimDownload();
    void encerraDownload(const ResultadoDownload& r);

    QNetworkAccessManager* rede_;
    QPointer<QNetworkReply> consulta_;
    QPointer<QNetworkReply> download_;
    QString versaoAtual_;
    QByteArray documento_;
    QFile* arquivo_ = nullptr;
    QString destino_;
    InfoAtualizacao baixando_;
    QCryptographicHash* hash_ = nullptr;
    bool cancelado_ = false;
    bool falhaEscrita_ = false;
};

} // namespace orv
