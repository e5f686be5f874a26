/*
 * Handles signing in: a one-time password tip dialog, the sign-in dialog, and ExibeLogin, which
 * runs that dialog and ends the process if sign-in is not completed. When shown, the dialog
 * centres itself and queues three things: the settings (if no host is set), the tip, and a
 * background update check. Three flags keep the modal pop-ups from overlapping. mostrandoDica_
 * blocks the update question while the tip is open. atualizacaoDisponivel_ holds a found update
 * until it can be asked about. ignorarAtivacao_ skips the window activation that follows closing a
 * pop-up, so the tip is not queued again. Three failed sign-ins end the process.
 */
#include "app/T01_USUARI.Login1.h"

#include "app/Client.Config.h"
#include "app/Icones.h"
#include "app/Maiusculas.h"
#include "app/SIS_FERRAM.Atuali.h"
#include "server/Atualizacao.h"
#include "server/DataModule.h"
#include "server/FuncSIS_FERRAM.h"
#include "server/FuncTAB_HORSE.h"
#include "widgets/EnterAsTab.h"

#include <QApplication>
#include <QCheckBox>
#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace orv {

// ---- tip ------------------------------------------------------------------------------------

TTipOfDay::TTipOfDay(QWidget* parent) : QDialog(parent)
{
    // naoMostrar is read by MostraDica after exec. BotaoProximo stays disabled.
    setObjectName(QStringLiteral("JvTipOfDay1"));
    setWindowTitle(QStringLiteral("Importante"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setFixedSize(440, 230);

    auto* icone = new QLabel(this);
    icone->setPixmap(Icone(QStringLiteral("senha")).pixmap(40, 40));
    header = new QLabel(QStringLiteral("Senha inicial"), this);
    QFont f = header->font();
    f.setPointSizeF(f.pointSizeF() * 1.5);
    f.setBold(true);
    header->setFont(f);
    dica = new QLabel(TFormT01_USUARI_Login1::textoDica(), this);
    dica->setObjectName(QStringLiteral("dica"));
    dica->setWordWrap(true);
    dica->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    dica->setFrameShape(QFrame::StyledPanel);
    dica->setMargin(8);
    dica->setAutoFillBackground(true);
    dica->setBackgroundRole(QPalette::Base);

    naoMostrar = new QCheckBox(QStringLiteral("&Não mostrar mais essa informação"), this);
    naoMostrar->setObjectName(QStringLiteral("naoMostrar"));
    BotaoProximo = new QPushButton(QStringLiteral("&Próximo"), this);
    BotaoProximo->setObjectName(QStringLiteral("BotaoProximo"));
    BotaoProximo->setEnabled(false);
    BotaoFechar = new QPushButton(QStringLiteral("&Fechar"), this);
    BotaoFechar->setObjectName(QStringLiteral("BotaoFechar"));
    // As the default button, Fechar takes Enter and accepts the tip.
    BotaoFechar->setDefault(true);
    connect(BotaoFechar, &QPushButton::clicked, this, &QDialog::accept);

    auto* topo = new QHBoxLayout;
    topo->addWidget(icone);
    topo->addWidget(header, 1);
    auto* baixo = new QHBoxLayout;
    baixo->addWidget(naoMostrar);
    baixo->addStretch();
    baixo->addWidget(BotaoProximo);
    baixo->addWidget(BotaoFechar);
    auto* lay = new QVBoxLayout(this);
    lay->addLayout(topo);
    lay->addWidget(dica, 1);
    lay->addLayout(baixo);
}

// ---- dialog ---------------------------------------------------------------------------------

QString TFormT01_USUARI_Login1::textoDica()
{
    // Static, so TTipOfDay can get the text without a sign-in dialog instance.
    return QStringLiteral(
        "Para o primeiro acesso ao sistema utilize o usuário \"ADMIN\" e a senha \"ADMIN\".\n\n"
        "O nome do usuário e a senha poderão ser alterados posteriormente no cadastro de "
        "usuários.");
}

TFormT01_USUARI_Login1::TFormT01_USUARI_Login1(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FormT01_USUARI_Login1"));
    setWindowTitle(QStringLiteral("Acesso ao Sistema"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setFixedSize(520, 290);

    // Left: picture and product.
    auto* esquerda = new QFrame(this);
    esquerda->setObjectName(QStringLiteral("PanelLogo"));
    esquerda->setFixedWidth(190);
    esquerda->setAutoFillBackground(true);
    esquerda->setBackgroundRole(QPalette::Base);
    auto* imagem = new QLabel(esquerda);
    imagem->setObjectName(QStringLiteral("Image1"));
    imagem->setPixmap(Logo(110, false));
    imagem->setAlignment(Qt::AlignCenter);
    auto* produto = new QLabel(QStringLiteral("Orvalis"), esquerda);
    produto->setObjectName(QStringLiteral("LabelProduto"));
    QFont fp = produto->font();
    fp.setPointSizeF(fp.pointSizeF() * 2.0);
    fp.setBold(true);
    produto->setFont(fp);
    produto->setAlignment(Qt::AlignCenter);
    produto->setStyleSheet(QStringLiteral("color: #1d5fa8;"));
    auto* compat = new QLabel(QStringLiteral("Compatível com:"), esquerda);
    compat->setAlignment(Qt::AlignCenter);
    auto* windows = new QLabel(QStringLiteral("Windows 10 e Windows 11"), esquerda);
    windows->setAlignment(Qt::AlignCenter);
    auto* le = new QVBoxLayout(esquerda);
    le->addStretch();
    le->addWidget(imagem);
    le->addWidget(produto);
    le->addSpacing(10);
    le->addWidget(compat);
    le->addWidget(windows);
    le->addStretch();

    // Right: the fields.
    auto* lblNome = new QLabel(QStringLiteral("Nome do Usuário"), this);
    frNome = new QLineEdit(this);
    frNome->setObjectName(QStringLiteral("frNome"));
    // Both fields take at most 20 characters and are upper-cased as typed, so the name and
    // password are sent in upper case whatever keys were pressed.
    frNome->setMaxLength(20);
    ForcaMaiusculas(frNome);
    lblNome->setBuddy(frNome);
    auto* lblSenha = new QLabel(QStringLiteral("Senha"), this);
    frSenha = new QLineEdit(this);
    frSenha->setObjectName(QStringLiteral("frSenha"));
    frSenha->setMaxLength(20);
    frSenha->setEchoMode(QLineEdit::Password);
    frSenha->setStyleSheet(QStringLiteral("lineedit-password-character: 35;")); // '#'
    ForcaMaiusculas(frSenha);
    lblSenha->setBuddy(frSenha);

    PngSpeedButton1 = new QPushButton(Icone(QStringLiteral("ok")), QStringLiteral("Entrar"), this);
    PngSpeedButton1->setObjectName(QStringLiteral("PngSpeedButton1"));
    PngSpeedButton1->setIconSize(QSize(22, 22));
    PngSpeedButton1->setMinimumHeight(34);
    PngSpeedButton1->setAutoDefault(false);
    BotaoConfig = new QToolButton(this);
    BotaoConfig->setObjectName(QStringLiteral("BotaoConfig"));
    BotaoConfig->setToolTip(QStringLiteral("Configuração"));
    BotaoConfig->setIcon(Icone(QStringLiteral("configuracao")));
    BotaoConfig->setIconSize(QSize(22, 22));
    BotaoConfig->setMinimumSize(34, 34);
    // Kept out of the focus chain, so tabbing goes from the fields straight to Entrar.
    BotaoConfig->setFocusPolicy(Qt::NoFocus);
    connect(PngSpeedButton1, &QPushButton::clicked, this, &TFormT01_USUARI_Login1::BotaoOKClick);
    connect(BotaoConfig, &QToolButton::clicked, this, &TFormT01_USUARI_Login1::BotaoConfigClick);

    frTitulo = new QLabel(this);
    frTitulo->setObjectName(QStringLiteral("frTitulo"));
    frTitulo->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    QFont ft = frTitulo->font();
    ft.setPointSizeF(ft.pointSizeF() * 0.9);
    frTitulo->setFont(ft);
    // The version line stays empty without DM.
    if (DM)
        frTitulo->setText(QStringLiteral("Versão: ") + DM->vVersao + QStringLiteral(" - ") + DM->vDataVersao);

    auto* campos = new QVBoxLayout;
    campos->setContentsMargins(18, 18, 18, 8);
    campos->addWidget(lblNome);
    campos->addWidget(frNome);
    campos->addSpacing(8);
    campos->addWidget(lblSenha);
    campos->addWidget(frSenha);
    campos->addSpacing(16);
    auto* botoes = new QHBoxLayout;
    botoes->addWidget(PngSpeedButton1, 1);
    botoes->addWidget(BotaoConfig);
    campos->addLayout(botoes);
    campos->addStretch();
    campos->addWidget(frTitulo);

    auto* lay = new QHBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(0);
    lay->addWidget(esquerda);
    lay->addLayout(campos, 1);

    new EnterAsTab(this);
    frNome->setFocus();
}

void TFormT01_USUARI_Login1::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // Centred on the screen's available area. With a 1920x1040 area at the origin, (960, 520)
    // minus (260, 145) puts the top-left at (700, 375).
    if (QScreen* s = screen()) move(s->availableGeometry().center() - QPoint(width() / 2, height() / 2));
    frNome->setFocus();
    // A blank host means there is nowhere to sign in, so the settings open first.
    if (DM && DM->vHost.trimmed().isEmpty()) {
        // Queued so the dialog is on screen before the settings open over it.
        QTimer::singleShot(0, this, &TFormT01_USUARI_Login1::BotaoConfigClick);
    }
    // The first activation may come before or after this; MostraDica runs once at a time.
    QTimer::singleShot(0, this, &TFormT01_USUARI_Login1::MostraDica);
    QTimer::singleShot(0, this, &TFormT01_USUARI_Login1::VerificaAtualizacao);
}

void TFormT01_USUARI_Login1::VerificaAtualizacao()
{
    // At most one checker per dialog. There is no check when DM says this run already checked or
    // when there is no address.
    if (!DM || !DM->vAtualiza || atualizador_) return;
    const QString endereco = EnderecoAtualizacao();
    if (endereco.isEmpty()) return;
    // The dialog is its parent, so the checker goes away with the dialog.
    auto* a = new TAtualizador(this);
    atualizador_ = a;
    // Offline, unreachable or malformed: nothing is said; the update form tells the details.
    connect(a, &TAtualizador::verificado, this, [this](const Verificacao& v) {
        // An available update is remembered in a flag. If the tip is open now, the question is
        // asked later from MostraDica.
        if (v.estado != EstadoVerificacao::Disponivel) return;
        atualizacaoDisponivel_ = true;
        perguntaAtualizacao();
    });
    // The result handler is connected before this call, so it receives the result even if it
    // arrives during the call.
    a->verifica(endereco, DM->vVersao, kTempoLimiteAtualizacaoMs);
}

void TFormT01_USUARI_Login1::perguntaAtualizacao()
{
    // Not over the tip, and not once the sign-in is done.
    if (!atualizacaoDisponivel_ || mostrandoDica_ || !isVisible() || !DM || DM->vLogin) return;
    // Cleared before asking, so the user is asked at most once.
    atualizacaoDisponivel_ = false;
    if (DM->MyMessage(TextoAtualizacao::pergunta(), QStringLiteral("YesNo"), this,
                      TipoMensagem::Confirmacao) == mrYes) {
        // A local modal form. vAtualiza is not cleared here, so the form's own check can still
        // run.
        TFormSIS_FERRAM_Atuali atualizacao(this);
        atualizacao.exec();
    }
    // Closing the message or form re-activates this dialog, and that activation must not queue the
    // tip again.
    ignorarAtivacao_ = true;
    frNome->setFocus();
}

bool TFormT01_USUARI_Login1::event(QEvent* e)
{
    if (e->type() == QEvent::WindowActivate) {
        // Every other activation queues MostraDica, unless the dynamic property orvSemAtivacao is
        // set to true.
        if (ignorarAtivacao_)
            ignorarAtivacao_ = false;
        else if (!property("orvSemAtivacao").toBool())
            QTimer::singleShot(0, this, &TFormT01_USUARI_Login1::MostraDica);
    }
    return QDialog::event(e);
}

void TFormT01_USUARI_Login1::MostraDica()
{
    // This guard makes repeated queued calls harmless. They return while the tip is open, when it
    // is disabled, or when the dialog is hidden.
    if (!DM || !DM->vDicaSenha || mostrandoDica_ || !isVisible()) return;
    mostrandoDica_ = true;
    TTipOfDay dica(this);
    dica.exec();
    // The setting is written only when the box is ticked. Leaving it unticked keeps the tip
    // enabled.
    if (dica.naoMostrar->isChecked()) DM->gravaConfig(QStringLiteral("MostraDicaSenha"), false);
    mostrandoDica_ = false;
    // The dialog becomes active again when the tip closes; that is not a new activation.
    ignorarAtivacao_ = true;
    // An update found while the tip was open is asked about now.
    perguntaAtualizacao();
}

void TFormT01_USUARI_Login1::BotaoConfigClick()
{
    TFormClient_Config config(this);
    config.exec();
    // Returning from the settings re-activates the dialog, and that activation is ignored.
    ignorarAtivacao_ = true;
}

void TFormT01_USUARI_Login1::BotaoOKClick()
{
    if (!DM) return;
    // A name of only spaces is rejected, but the untrimmed text is what gets sent.
    if (frNome->text().trimmed().isEmpty()) {
        DM->MyMessage(QStringLiteral("O nome do usuário precisa ser informado."), QStringLiteral("OK"), this,
                      TipoMensagem::Erro);
        frNome->setFocus();
        return;
    }
    if (frSenha->text().trimmed().isEmpty()) {
        DM->MyMessage(QStringLiteral("A senha do usuário precisa ser informada."), QStringLiteral("OK"), this,
                      TipoMensagem::Erro);
        frSenha->setFocus();
        return;
    }
    try {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        // The guard's destructor runs when the try block is left, by return or by throw. So the
        // cursor is restored before any error message appears.
        struct Cursor
        {
            ~Cursor() { QApplication::restoreOverrideCursor(); }
        } cursor;
        // A failed sign-in arrives here as an exception and is counted in the catch below.
        const QString numero = ValidaLogin(frNome->text(), frSenha->text());
        bool ok = false;
        // A reply of " 12 " gives 12. An empty or non-numeric reply gives 0.
        const int n = numero.trimmed().toInt(&ok);
        DM->vNumUsuario = ok ? n : 0;
        DM->vUsuario = frNome->text();
        DM->vLogin = true;
        accept();
    } catch (const std::exception& e) {
        // The count persists across clicks for the life of this dialog. It counts up to 3.
        ++vTentativa;
        if (vTentativa >= 3) {
            DM->MyMessage(
                QStringLiteral("Terceira tentativa inválida. Por segurança o programa será encerrado"),
                QStringLiteral("OK"), this, TipoMensagem::Erro);
            EncerraProcesso();
            reject();
            return;
        }
        // Shows the reason, then a line such as "Tentativa 2 de 3".
        DM->MyMessage(QString::fromUtf8(e.what()) + QStringLiteral("\r") + QStringLiteral("Tentativa ") +
                          QString::number(vTentativa) + QStringLiteral(" de 3"),
                      QStringLiteral("OK"), this, TipoMensagem::Erro);
        frNome->setFocus();
    }
}

// ---- ExibeLogin -------------------------------------------------------------------------------

void ExibeLogin()
{
    if (!DM) return;
    // Clears the previous user, so vLogin is true afterwards only if this dialog signs someone in.
    DM->vUsuario.clear();
    DM->vLogin = false;
    {
        // Scoped so the dialog is destroyed before vLogin is checked.
        TFormT01_USUARI_Login1 dialogo(DM->janelaPrincipal);
        dialogo.exec();
    }
    // Closing the dialog without signing in ends the process.
    if (!DM->vLogin) EncerraProcesso();
}

} // namespace orv
