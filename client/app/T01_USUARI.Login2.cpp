/*
 * Asks for the administrator's name and password before a protected form opens. Confirma builds
 * the dialog, runs it modally and reads back vPodeProsseguir and vTokenAdministrador, which only
 * BotaoOKClick sets. BotaoOKClick authenticates through AutenticaUsuario, accepts only the user
 * whose number is 1, and closes the dialog as refused after the third failed attempt.
 */
#include "app/T01_USUARI.Login2.h"

#include "app/Icones.h"
#include "app/Maiusculas.h"
#include "server/DataModule.h"
#include "server/FuncTAB_HORSE.h"
#include "widgets/EnterAsTab.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace orv {

TFormT01_USUARI_Login2::TFormT01_USUARI_Login2(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FormT01_USUARI_Login2"));
    setWindowTitle(QStringLiteral("Acesso somente ao adminstrador"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setFixedSize(360, 170);

    frUsuario = new QLineEdit(this);
    frUsuario->setObjectName(QStringLiteral("frUsuario"));
    // Both fields take at most 20 characters and are forced to upper case, so the password reaches
    // AutenticaUsuario in upper case.
    frUsuario->setMaxLength(20);
    ForcaMaiusculas(frUsuario);
    frSenha = new QLineEdit(this);
    frSenha->setObjectName(QStringLiteral("frSenha"));
    frSenha->setMaxLength(20);
    frSenha->setEchoMode(QLineEdit::Password);
    frSenha->setStyleSheet(QStringLiteral("lineedit-password-character: 35;"));
    ForcaMaiusculas(frSenha);

    BotaoOK = new QPushButton(Icone(QStringLiteral("ok")), QStringLiteral("OK"), this);
    BotaoOK->setObjectName(QStringLiteral("BotaoOK"));
    BotaoOK->setToolTip(QStringLiteral("Valida o acesso ao administrador do sistema."));
    // No button becomes the default on focus, so Enter is left to EnterAsTab and never confirms by
    // itself.
    BotaoOK->setAutoDefault(false);
    BotaoFechar = new QPushButton(Icone(QStringLiteral("fechar")), QStringLiteral("Fechar"), this);
    BotaoFechar->setObjectName(QStringLiteral("BotaoFechar"));
    BotaoFechar->setAutoDefault(false);
    connect(BotaoOK, &QPushButton::clicked, this, &TFormT01_USUARI_Login2::BotaoOKClick);
    connect(BotaoFechar, &QPushButton::clicked, this, &QDialog::reject);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Administrador"), frUsuario);
    form->addRow(QStringLiteral("Senha"), frSenha);
    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(BotaoOK);
    botoes->addWidget(BotaoFechar);
    auto* lay = new QVBoxLayout(this);
    lay->addLayout(form);
    lay->addStretch();
    lay->addLayout(botoes);
    new EnterAsTab(this);
    frUsuario->setFocus();
}

bool TFormT01_USUARI_Login2::Confirma(QWidget* parent, QString* tokenAdministrador)
{
    TFormT01_USUARI_Login2 f(parent);
    f.exec();
    // The token is handed out only when the check was confirmed; a closed or refused dialog leaves
    // the caller's string empty.
    if (tokenAdministrador) *tokenAdministrador = f.vPodeProsseguir ? f.vTokenAdministrador : QString();
    return f.vPodeProsseguir;
}

void TFormT01_USUARI_Login2::BotaoOKClick()
{
    // Without the data module there is no server to ask, so a click does nothing.
    if (!DM) return;
    try {
        if (frUsuario->text().trimmed().isEmpty()) {
            frUsuario->setFocus();
            throw Error(
                QStringLiteral("É necessário informar os dados de acesso do administrador do sistema."));
        }
        if (frSenha->text().trimmed().isEmpty()) {
            frSenha->setFocus();
            throw Error(QStringLiteral("É necessário informar a senha de acesso."));
        }
        // The session keeps its own token; the administrator's goes only to the form the caller
        // opens (AnexaTokenFormulario).
        QString token;
        // The user's number comes back as text; the token arrives through the out-parameter and is
        // kept only if the number passes the next test.
        const QString numero = AutenticaUsuario(frUsuario->text(), frSenha->text(), &token);
        // The text is trimmed before conversion, so " 1" is accepted, while "12" or a non-number
        // (toInt gives 0) is refused.
        if (numero.trimmed().toInt() != 1)
            throw Error(QStringLiteral("Essas informações não são as do administrador do sistema."));
        vTokenAdministrador = token;
        vPodeProsseguir = true;
        accept();
    } catch (const std::exception& e) {
        DM->ShowMessage(QString::fromUtf8(e.what()));
        frUsuario->setFocus();
        // Each exception that reaches this handler counts as an attempt. After two failures the
        // dialog stays open; the third brings the count to 3, shows the final message and rejects.
        ++vTentativa;
        if (vTentativa >= 3) {
            DM->MyMessage(QStringLiteral("Terceira tentativa inválida. Acesso negado."), QStringLiteral("OK"),
                          this, TipoMensagem::Erro);
            vPodeProsseguir = false;
            reject();
        }
    }
}

} // namespace orv
