/*
 * Dialog for editing the server host and port kept by DM. Each time it is shown it reloads both
 * values from DM, so edits abandoned with Fechar are gone on the next opening. OK saves both
 * through gravaConfig, swaps DM's in-memory pair under the connection mutex, then has DM
 * reconfigure server access. Without a DM the fields are not loaded, and OK only closes the
 * dialog.
 */
#include "app/Client.Config.h"

#include "app/Icones.h"
#include "app/Maiusculas.h"
#include "server/DataModule.h"
#include "widgets/EnterAsTab.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMutexLocker>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace orv {

TFormClient_Config::TFormClient_Config(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FormClient_Config"));
    setWindowTitle(QStringLiteral("Configuração da Comunicação com o Servidor"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setFixedSize(430, 230);

    auto* grupoHost =
        new QGroupBox(QStringLiteral("Informe o nome ou endereço IP onde está o módulo servidor"), this);
    frHost = new QLineEdit(grupoHost);
    frHost->setObjectName(QStringLiteral("frHost"));
    ForcaMaiusculas(frHost);
    (new QVBoxLayout(grupoHost))->addWidget(frHost);

    auto* grupoPorta =
        new QGroupBox(QStringLiteral(" Porta de comunicação entre os módulos do Sistema "), this);
    frPorta = new QSpinBox(grupoPorta);
    frPorta->setObjectName(QStringLiteral("frPorta"));
    // Ports outside 1 to 9000 cannot be entered, and a stored value outside that range is clamped
    // when loaded.
    frPorta->setRange(1, 9000);
    frPorta->setFixedWidth(90);
    auto* lp = new QHBoxLayout(grupoPorta);
    lp->addWidget(frPorta);
    lp->addStretch();

    BotaoOK = new QPushButton(Icone(QStringLiteral("ok")), QStringLiteral("OK"), this);
    BotaoOK->setObjectName(QStringLiteral("BotaoOK"));
    BotaoOK->setToolTip(QStringLiteral("Grava informações no banco de dados."));
    // Neither button becomes the default when focused, so Enter does not press OK through the
    // default-button mechanism.
    BotaoOK->setAutoDefault(false);
    BotaoFechar = new QPushButton(Icone(QStringLiteral("fechar")), QStringLiteral("Fechar"), this);
    BotaoFechar->setObjectName(QStringLiteral("BotaoFechar"));
    BotaoFechar->setAutoDefault(false);
    connect(BotaoOK, &QPushButton::clicked, this, &TFormClient_Config::BotaoOKClick);
    connect(BotaoFechar, &QPushButton::clicked, this, &QDialog::reject);

    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(BotaoOK);
    botoes->addWidget(BotaoFechar);
    auto* lay = new QVBoxLayout(this);
    lay->addWidget(grupoHost);
    lay->addWidget(grupoPorta);
    lay->addStretch();
    lay->addLayout(botoes);
    new EnterAsTab(this);
}

void TFormClient_Config::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    if (!DM) return;
    // A non-numeric stored port converts to 0, which the spin box clamps to 1.
    frPorta->setValue(DM->vPorta.toInt());
    frHost->setText(DM->vHost);
    frHost->setFocus();
}

void TFormClient_Config::BotaoOKClick()
{
    if (DM) {
        const QString host = frHost->text();
        const QString porta = QString::number(frPorta->value());
        // The values are saved first; then both in-memory fields change inside one lock, so code
        // taking the same mutex never sees a new host paired with the old port.
        // ConfiguraAcessoServidor runs after the lock is released and reads the new pair.
        DM->gravaConfig(QStringLiteral("Host"), host);
        DM->gravaConfig(QStringLiteral("Porta"), porta);
        {
            QMutexLocker lock(&TDM::mutexConexao());
            DM->vPorta = porta;
            DM->vHost = host;
        }
        DM->ConfiguraAcessoServidor();
    }
    // The dialog closes as accepted even when there was no DM to save to.
    accept();
}

} // namespace orv
