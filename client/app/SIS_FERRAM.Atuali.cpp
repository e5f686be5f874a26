/*
 * Runs the software update dialog, checking for a newer version and then downloading it. Two
 * hooks, one for choosing the folder and one for opening it, are kept as function-local statics,
 * so every instance shares them. Tests can set them; when they are empty, the Qt folder dialog and
 * AbreArquivo are used. The TAtualizador child does the check and then the download, and its
 * progress signal drives the bar. BotaoOKClick runs the whole sequence and ends through termina.
 * The shared flag baixando_ tells reject whether a download is under way, so the form does not
 * close before the cancelled download reports.
 */
#include "app/SIS_FERRAM.Atuali.h"

#include "app/Icones.h"
#include "core/FormRegistry.h"
#include "server/DataModule.h"
#include "server/FuncSIS_FERRAM.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStandardPaths>
#include <QVBoxLayout>

namespace orv {

namespace {

// A function-local static, so the hook exists on first use without a global constructor. It stays
// empty until a test sets it, and while empty BotaoOKClick uses QFileDialog.
std::function<QString(QWidget*)>& escolhePasta()
{
    static std::function<QString(QWidget*)> f;
    return f;
}

// Same pattern as escolhePasta. While this hook is empty, the downloaded file's folder goes to
// AbreArquivo.
std::function<void(const QString&)>& abrePasta()
{
    static std::function<void(const QString&)> f;
    return f;
}

} // namespace

// Affects every form created afterwards. Passing an empty function restores the real folder
// dialog.
void TFormSIS_FERRAM_Atuali::setEscolhePasta(std::function<QString(QWidget*)> f)
{
    escolhePasta() = std::move(f);
}

void TFormSIS_FERRAM_Atuali::setAbrePasta(std::function<void(const QString&)> f)
{
    abrePasta() = std::move(f);
}

TFormSIS_FERRAM_Atuali::TFormSIS_FERRAM_Atuali(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FormSIS_FERRAM_Atuali"));
    setWindowTitle(QStringLiteral("Atualização do Software"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setMinimumSize(460, 380);

    Label1 = new QLabel(
        QStringLiteral("Execute a opção \"Reordenar Arquivos\" assim que concluir esta operação."), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setWordWrap(true);
    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setReadOnly(true);
    Memo1->setPlainText(QStringList{QStringLiteral("LEIA COM ATENÇÃO"), QString(),
                                    QStringLiteral("Esta opção verifica se existe alguma atualização deste "),
                                    QStringLiteral("software."), QString(),
                                    QStringLiteral("Se existir, a atualização irá iniciar imediatamente."),
                                    QString(), QStringLiteral("É necessário estar conectado à  Internet."),
                                    QString(), QStringLiteral("Não cancele a atualização após iniciada.")}
                            .join(QLatin1Char('\n')));
    LabelSituacao = new QLabel(
        QStringLiteral("O pacote da nova versão é baixado para a pasta que você escolher e conferido "
                       "(SHA-256). A instalação é feita com o instalador de pacotes do sistema."),
        this);
    LabelSituacao->setObjectName(QStringLiteral("LabelSituacao"));
    LabelSituacao->setWordWrap(true);
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setValue(0);
    // Stays hidden until BotaoOKClick starts a download, together with BotaoCancela.
    ProgressBar1->hide();

    BotaoOK = new QPushButton(Icone(QStringLiteral("atualizacao")), QStringLiteral("Atualizar"), this);
    BotaoOK->setObjectName(QStringLiteral("BotaoOK"));
    BotaoOK->setAutoDefault(false);
    BotaoCancela =
        new QPushButton(Icone(QStringLiteral("fechar")), QStringLiteral("Cancelar download"), this);
    BotaoCancela->setObjectName(QStringLiteral("BotaoCancela"));
    BotaoCancela->setAutoDefault(false);
    BotaoCancela->hide();
    BotaoFechar = new QPushButton(Icone(QStringLiteral("fechar")), QStringLiteral("Fechar"), this);
    BotaoFechar->setObjectName(QStringLiteral("BotaoFechar"));
    BotaoFechar->setAutoDefault(false);
    // The check runs once per run of the program; afterwards the button says so by being off.
    if (DM && !DM->vAtualiza) {
        BotaoOK->setEnabled(false);
        BotaoOK->setToolTip(QStringLiteral("A atualização já foi verificada nesta execução do programa."));
    }
    connect(BotaoOK, &QPushButton::clicked, this, &TFormSIS_FERRAM_Atuali::BotaoOKClick);
    connect(BotaoCancela, &QPushButton::clicked, this, &TFormSIS_FERRAM_Atuali::BotaoCancelaClick);
    connect(BotaoFechar, &QPushButton::clicked, this, &TFormSIS_FERRAM_Atuali::reject);

    AutoUpgrader1 = new TAtualizador(this);
    AutoUpgrader1->setObjectName(QStringLiteral("AutoUpgrader1"));
    connect(AutoUpgrader1, &TAtualizador::progresso, this, [this](qint64 recebidos, qint64 total) {
        // The multiplication is done in qint64 before the division, so small fractions are not
        // lost. For example, 512 bytes received of 2048 gives 512*100/2048 = 25.
        if (total > 0) {
            ProgressBar1->setRange(0, 100);
            ProgressBar1->setValue(int(recebidos * 100 / total));
        } else {
            // A range of 0..0 turns the bar into a busy indicator. This happens whenever the total
            // is zero or negative.
            ProgressBar1->setRange(0, 0); // size unknown
        }
    });

    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(BotaoOK);
    botoes->addWidget(BotaoCancela);
    botoes->addWidget(BotaoFechar);
    auto* lay = new QVBoxLayout(this);
    lay->addWidget(Label1);
    lay->addWidget(Memo1, 1);
    lay->addWidget(LabelSituacao);
    lay->addWidget(ProgressBar1);
    lay->addLayout(botoes);
}

void TFormSIS_FERRAM_Atuali::termina(const QString& mensagem, bool erro)
{
    // The message appears only if there is text and the form is still visible, so an empty message
    // closes the form silently.
    if (DM && !mensagem.isEmpty() && isVisible())
        DM->MyMessage(mensagem, QStringLiteral("OK"), this,
                      erro ? TipoMensagem::Erro : TipoMensagem::Informacao);
    // Calls the base reject, bypassing the override, so a finishing handler is never held open by
    // its own busy or baixando_ checks.
    QDialog::reject();
}

void TFormSIS_FERRAM_Atuali::BotaoOKClick()
{
    // A second click in the same run, or a missing DM, does nothing.
    if (!DM || !DM->vAtualiza) return;
    // Cleared before anything that can fail, so even a failed attempt counts as this run's one
    // check. Later forms read the same flag to disable the button.
    DM->vAtualiza = false;
    try {
        const QString endereco = EnderecoAtualizacao();
        // An empty update address counts as "no update" and gives an informational message, not an
        // error.
        if (endereco.isEmpty()) {
            termina(TextoAtualizacao::semAtualizacao(), false);
            return;
        }
        // Disabled so the handler cannot be entered again while the check is still running.
        BotaoOK->setEnabled(false);
        LabelSituacao->setText(QStringLiteral("Verificando se existe atualização..."));
        const Verificacao v = AutoUpgrader1->verificaAgora(endereco, DM->vVersao, kTempoLimiteMs);
        if (!isVisible()) return; // closed meanwhile
        switch (v.estado) {
        case EstadoVerificacao::Inacessivel:
            termina(TextoAtualizacao::inacessivel(), true);
            return;
        case EstadoVerificacao::Invalida:
            termina(TextoAtualizacao::invalida(), true);
            return;
        case EstadoVerificacao::SemEndereco:
        // A missing address and "already current" both close with the informational text. Only
        // Disponivel goes on to the download.
        case EstadoVerificacao::SemAtualizacao:
            termina(TextoAtualizacao::semAtualizacao(), false);
            return;
        case EstadoVerificacao::Disponivel:
            break;
        }
        // The text is built as "Nova versão: <versao>". " de <data>" is added only when a date
        // exists, then a blank line and the trimmed notes only when they are not blank.
        QString texto = QStringLiteral("Nova versão: %1").arg(v.info.versao);
        if (!v.info.data.isEmpty()) texto += QStringLiteral(" de ") + v.info.data;
        if (!v.info.notas.trimmed().isEmpty()) texto += QStringLiteral("\n\n") + v.info.notas.trimmed();
        Memo1->setPlainText(texto);

        // A test hook wins when set. Otherwise the dialog starts in the download location if that
        // is an existing folder, or in the home folder.
        const QString pasta =
            escolhePasta()
                ? escolhePasta()(this)
                : QFileDialog::getExistingDirectory(
                      this, QStringLiteral("Pasta onde a atualização será salva"),
                      QFileInfo(QStandardPaths::writableLocation(QStandardPaths::DownloadLocation)).isDir()
                          ? QStandardPaths::writableLocation(QStandardPaths::DownloadLocation)
                          : QDir::homePath());
        // An empty path means the folder choice was cancelled. A hidden form means it was closed
        // while the dialog was open. Both end without a message.
        if (pasta.isEmpty() || !isVisible()) {
            termina(QString(), false);
            return;
        }
        LabelSituacao->setText(QStringLiteral("Baixando %1 ...").arg(NomeArquivoPacote(v.info)));
        ProgressBar1->setValue(0);
        ProgressBar1->show();
        BotaoCancela->show();
        // While this is true, reject only cancels and leaves the closing to this handler, which
        // reports the Cancelado result.
        baixando_ = true;
        const ResultadoDownload r = AutoUpgrader1->baixaAgora(v.info, pasta);
        // Reset before the result is handled, so a later reject closes the form normally.
        baixando_ = false;
        BotaoCancela->hide();
        switch (r.estado) {
        case EstadoDownload::Concluido: {
            termina(QStringLiteral("A versão %1 foi baixada e conferida:\r%2\r\r"
                                   "Para instalar, abra o arquivo com o instalador de pacotes do sistema "
                                   "(é preciso ser administrador do computador) e depois inicie o programa "
                                   "novamente.")
                        .arg(v.info.versao, QDir::toNativeSeparators(r.arquivo)),
                    false);
            // The folder holding the package is handed to the desktop, not the package itself.
            const QString pastaArquivo = QFileInfo(r.arquivo).absolutePath();
            if (abrePasta())
                abrePasta()(pastaArquivo);
            else
                AbreArquivo(pastaArquivo);
            return;
        }
        case EstadoDownload::AssinaturaInvalida:
            termina(TextoAtualizacao::assinatura(), true);
            return;
        case EstadoDownload::Cancelado:
            termina(QStringLiteral("O download da atualização foi cancelado. Nenhum arquivo foi mantido."),
                    false);
            return;
        case EstadoDownload::Falhou:
            termina(TextoAtualizacao::falhaDownload(), true);
            return;
        }
    } catch (const std::exception& e) {
        // Reset here too, so after an error reject is not left waiting for a download that has
        // ended.
        baixando_ = false;
        termina(QString::fromUtf8(e.what()), true);
    }
}

void TFormSIS_FERRAM_Atuali::BotaoCancelaClick()
{
    // Only requests cancellation. The running baixaAgora then returns Cancelado, and BotaoOKClick
    // closes the form with its message.
    AutoUpgrader1->cancela();
}

void TFormSIS_FERRAM_Atuali::reject()
{
    // Closing during a check or a download stops it; the running handler then finishes.
    if (AutoUpgrader1->ocupado()) {
        AutoUpgrader1->cancela();
        if (baixando_) return; // the cancelled download closes the form with its message
    }
    QDialog::reject();
}

ORV_REGISTRA_FORMULARIO(TFormSIS_FERRAM_Atuali);

} // namespace orv
