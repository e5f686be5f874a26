#pragma once
// TDM, the data module: the process-wide state of the client (connection and login values, the
// chosen branch, the shared tables), the background loading of the lookup tables, the helpers
// that keep lookup tables in step with saved records, the message helpers and the period checks.
//
// One instance, `DM`, created after the dialog texts and before the main window. Everything in
// here belongs to the UI thread, except the lookup tables while their loading future runs.
#include "dataset/MemTable.h"

#include <QFuture>
#include <QMutex>
#include <QObject>
#include <QString>
#include <QVariant>
#include <functional>
#include <initializer_list>

class QWidget;

namespace orv {

// Dialog types of MyMessage.
enum class TipoMensagem { Erro, Informacao, Confirmacao, Aviso };

// Modal results as the dialogs return them.
inline constexpr int mrOk = 1;
inline constexpr int mrCancel = 2;
inline constexpr int mrYes = 6;
inline constexpr int mrNo = 7;

// A message about to be shown. Every message box of the program goes through TDM (MyMessage,
// MsgSucesso, ShowMessage, the start-up boxes), so a test can answer all of them.
struct MensagemExibida
{
    QString texto;
    QString botoes; // "OK", "YesNo" ... as the caller passed it; "" for a plain box
    TipoMensagem tipo = TipoMensagem::Informacao;
    QString dono;         // objectName of the owner form ("" when none)
    bool sucesso = false; // the timed success message (MsgSucesso)
    bool padraoNao = false; // a question whose default button is "Não"
};
// Returns the modal result to use instead of showing the dialog.
using RespostaAutomatica = std::function<int(const MensagemExibida&)>;

class TDM : public QObject
{
    Q_OBJECT
public:
    // 'pasta' is where Config2.ini lives; empty = the executable's folder. Runs
    // ConfiguraAcessoServidor. Sets the global DM when it is still null.
    explicit TDM(const QString& pasta = QString(), QObject* parent = nullptr);
    ~TDM() override;

    // ---- connection and configuration (Config2.ini) -------------------------------------------
    QString vHost = QStringLiteral("localhost");
    QString vPorta = QStringLiteral("7051");
    bool vHttps = false; // https (Config2.ini "https" = 1): the server's certificate is verified
    QString vArquivoCA;  // CertificadoCA: the company's own certificate authority (PEM); empty = the system's
    QString vModuloServer;
    QString vPasta; // folder of Config2.ini / the executable, with trailing separator
    bool vDicaSenha = true;
    int vSkin = 1;
    bool vLimite1ano = true;

    QString vVersao = QStringLiteral(ORVALIS_VERSION);
    QString vDataVersao = QStringLiteral("Fev/2024");
    QString vCabecalho = QStringLiteral("Orvalis " ORVALIS_VERSION);
    bool vAtualiza = true;

    // ---- session -------------------------------------------------------------------------------
    QString vJWT;
    int vNumUsuario = 0;
    QString vUsuario;
    bool vLogin = false;

    // ---- chosen branch -------------------------------------------------------------------------
    int vNumFilial = 0;
    QString vEmitente;
    QString vCidade;
    QString vCNPJ;

    // ---- shared tables (owned by DM) ----------------------------------------------------------
    MemTable* MemConfig = nullptr;
    MemTable* MemAcesso = nullptr;
    MemTable* MemDashboard = nullptr;
    MemTable* RelMemTable = nullptr;
    MemTable* MemFilial_Look = nullptr;
    MemTable* MemCliente_Look = nullptr;
    MemTable* MemFornec_Look = nullptr;
    MemTable* MemGrupo_Look = nullptr;
    MemTable* MemPlano_Look = nullptr;
    MemTable* MemBanco_Look = nullptr;
    MemTable* MemCCusto_Look = nullptr;

    QFuture<QString> TaskConsulta1; // groups, chart of accounts, banks, cost centres
    QFuture<QString> TaskConsulta2; // clients, suppliers

    // Sets the start values and reads Config2.ini, or creates it with them.
    void ConfiguraAcessoServidor();
    QString arquivoConfig() const; // full path of Config2.ini
    // Writes one key of section INDICE (creates the file when needed).
    void gravaConfig(const QString& chave, const QVariant& valor) const;

    // ---- background loading of the lookup tables ---------------------------------------------
    // Loads the branches here (errors reach the caller), then starts the two futures.
    void CarregaTabelas();
    // Both futures exist and have finished (successfully or not).
    bool cargaConcluida() const;
    // Both futures finished without error.
    bool cargaConcluidaComSucesso() const;
    // Blocks (keeping the UI alive) until the loading future that fills each given table has
    // finished; returns at once for tables whose future is done or was never started. Forms
    // and lookup frames call this before copying a lookup table.
    void AguardaTabelas(std::initializer_list<const MemTable*> tabelas);
    void AguardaTabela(const MemTable* tabela) { AguardaTabelas({tabela}); }

    // ---- lookup table upkeep ----------------------------------------------------------------
    static void IncluiRegistro(const MemTable& origem, MemTable& destino);
    static void AlteraRegistro(const MemTable& origem, MemTable& destino, bool desativado, qint64 chave,
                               const QString& campoChave);

    template <typename T> static T IFF(bool teste, const T& seVerdadeiro, const T& seFalso)
    {
        return teste ? seVerdadeiro : seFalso;
    }
    static QVariant IFF(bool teste, const QVariant& seVerdadeiro, const QVariant& seFalso)
    {
        return teste ? seVerdadeiro : seFalso;
    }

    // ---- messages ----------------------------------------------------------------------------
    // Standard dialog: an "OK" button when 'botoes' upper-cased is "OK", otherwise Sim and Não.
    // Returns mrOk, mrYes or mrNo (mrCancel when closed otherwise).
    // 'padraoNao': a Yes/No question whose default button is "Não" (an Enter typed by habit
    // answers no: deletions, discarding typed work).
    int MyMessage(const QString& mensagem, const QString& botoes, QWidget* dono, TipoMensagem tipo,
                  bool padraoNao = false);
    // The timed success message: a rounded borderless window that unfolds, stays about a second
    // and closes; blocks the caller for about two seconds.
    void MsgSucesso(const QString& mensagem);
    // How many success messages were given so far (an editor tells a save that went through).
    int sucessosExibidos() const { return sucessos_; }
    // A plain message box (OK) centred on the screen.
    void ShowMessage(const QString& mensagem);
    // A message box with its own caption and icon (start-up messages).
    void MessageBox(const QString& mensagem, const QString& titulo, TipoMensagem tipo);

    // Tests: answer every message without showing it (nullptr shows dialogs again).
    static void setRespostaAutomatica(RespostaAutomatica resposta);
    static bool respostaAutomaticaAtiva();

    // ---- period checks -----------------------------------------------------------------------
    // The date fields are found on 'form' by object name and read through their "date" property
    // (QDateEdit and the data-aware date edits have one).
    bool ValidaPeriodo1(QWidget* form, const QString& campoInicio, const QString& campoFim);
    bool ValidaPeriodo2(QWidget* form, const QString& campoInicio, const QString& campoFim);

    // Guards the connection values (vHost, vPorta, vJWT, vNumUsuario) that the loading workers
    // read while the UI thread may replace the token (re-login).
    static QMutex& mutexConexao();

    // The main window, owner of centred dialogs (set by TFormMain).
    QWidget* janelaPrincipal = nullptr;

signals:
    // A shared lookup table got a record created or changed in this session; the choosers that
    // hold a copy of it take the new contents at once (editors already open included).
    void tabelaLookupAlterada(orv::MemTable* tabela);
    // Progress of CarregaTabelas, always delivered on the UI thread.
    void cargaIniciada(const QString& texto);
    void cargaProgresso(int incremento);

private:
    bool futurosIniciados_ = false;
    void carregaGrupo1();
    void carregaGrupo2();
    void iniciaFuturos();
    int sucessos_ = 0;
};

// The one instance.
extern TDM* DM;

} // namespace orv
