/*
 * Registers and builds the password-change dialog for the signed-in user. It shows a read-only
 * name taken from DM and two masked fields for the current and new password. BotaoOKClick checks
 * that both are non-blank and asks FuncTAB_USUARI::GravaNovaSenha to apply the change for
 * DM->vNumUsuario, closing on success. Each failure, whether a blank field or an exception from
 * that call, shows the message, refocuses a field and counts one attempt. The third failure ends
 * the process.
 */
#include "registers/T01_USUARI.Senha1.h"

#include "core/FormRegistry.h"
#include "registers/FuncTAB_USUARI.h"
#include "server/DataModule.h"
#include "server/FuncSIS_FERRAM.h"
#include "widgets/DBControls.h"
#include "widgets/EnterAsTab.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace orv {

ORV_REGISTRA_FORMULARIO(TFormT01_USUARI_Senha1);

namespace {

// Builds the same masked field as CampoSenhaUsuario, but with a name chosen by the caller.
DBEdit* campoSenha(QWidget* parent, const char* nome)
{
    auto* e = new DBEdit(parent);
    e->setObjectName(QLatin1String(nome));
    e->setCharCase(CharCase::Upper);
    e->setMaxChars(20);
    e->setEchoMode(QLineEdit::Password);
    e->setStyleSheet(QStringLiteral("lineedit-password-character: 35;")); // '#'
    return e;
}

} // namespace

TFormT01_USUARI_Senha1::TFormT01_USUARI_Senha1(QWidget* parent)
    : QDialog(parent), frUsuario(new QLineEdit(this)), frSenhaAtual(campoSenha(this, "frSenhaAtual")),
      frSenhaNova(campoSenha(this, "frSenhaNova")), BotaoOK(new QPushButton(QStringLiteral("OK"), this)),
      BotaoFechar(new QPushButton(QStringLiteral("Fechar"), this))
{
    setObjectName(QStringLiteral("FormT01_USUARI_Senha1"));
    setWindowTitle(QStringLiteral("Mudança da Senha"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    frUsuario->setObjectName(QStringLiteral("frUsuario"));
    frUsuario->setReadOnly(true);
    // NoFocus keeps focus moves off the read-only name, so they cycle through the two password
    // fields.
    frUsuario->setFocusPolicy(Qt::NoFocus);
    if (DM) frUsuario->setText(DM->vUsuario);
    BotaoOK->setObjectName(QStringLiteral("BotaoOK"));
    BotaoOK->setToolTip(QStringLiteral("Grava a nova senha."));
    BotaoFechar->setObjectName(QStringLiteral("BotaoFechar"));
    for (QPushButton* b : {BotaoOK, BotaoFechar})
        b->setAutoDefault(false);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Usuário"), frUsuario);
    form->addRow(QStringLiteral("Informe a Senha Atual"), frSenhaAtual);
    form->addRow(QStringLiteral("Informe a Nova Senha"), frSenhaNova);
    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(BotaoOK);
    botoes->addWidget(BotaoFechar);
    auto* lay = new QVBoxLayout(this);
    lay->addLayout(form);
    lay->addStretch();
    lay->addLayout(botoes);
    setFixedSize(400, 180);
    new EnterAsTab(this);
    frSenhaAtual->setFocus();

    connect(BotaoOK, &QPushButton::clicked, this, &TFormT01_USUARI_Senha1::BotaoOKClick);
    connect(BotaoFechar, &QPushButton::clicked, this, &QDialog::reject);
}

void TFormT01_USUARI_Senha1::BotaoOKClick()
{
    if (!DM) return;
    // Focus defaults to the current password and moves to the new one only when that check fails.
    // A server error therefore refocuses the current password.
    QWidget* foco = frSenhaAtual;
    try {
        // trimmed() makes an all-space entry count as blank, but the untrimmed text is what gets
        // sent.
        if (frSenhaAtual->text().trimmed().isEmpty())
            throw Error(QStringLiteral("É necessário informar a senha atual."));
        if (frSenhaNova->text().trimmed().isEmpty()) {
            foco = frSenhaNova;
            throw Error(QStringLiteral("É necessário informar a nova senha."));
        }
        FuncTAB_USUARI::GravaNovaSenha(QString::number(DM->vNumUsuario), frSenhaAtual->text(),
                                       frSenhaNova->text());
        DM->MsgSucesso(QStringLiteral("Alteração realizada com sucesso."));
        accept();
    } catch (const std::exception& e) {
        DM->MyMessage(TextoErro(e), QStringLiteral("OK"), this, TipoMensagem::Erro);
        foco->setFocus();
        // vTentativa is not reset within this dialog. For example, a blank entry followed by two
        // rejected ones counts 1, 2 and then 3, which ends the program.
        if (++vTentativa >= 3) {
            DM->MyMessage(
                QStringLiteral("Terceira tentativa inválida. Por segurança o programa será encerrado"),
                QStringLiteral("OK"), this, TipoMensagem::Erro);
            EncerraProcesso();
            // reject() then closes the dialog as well.
            reject();
        }
    }
}

} // namespace orv
