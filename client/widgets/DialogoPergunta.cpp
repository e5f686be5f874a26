/*
 * Builds the question dialog: a label with the question, a single answer control chosen by
 * Resposta, and OK and Cancelar buttons, where OK closes the dialog only once the shown answer is
 * filled.
 */
#include "widgets/DialogoPergunta.h"

#include "widgets/DBControls.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace orv {

DialogoPergunta::DialogoPergunta(QWidget* pai, const QString& nome, const QString& titulo, const QString& pergunta,
                                 Resposta resposta, int tamanho)
    : QDialog(pai)
{
    setObjectName(nome);
    setWindowTitle(titulo);
    auto* lay = new QVBoxLayout(this);
    lay->addWidget(new QLabel(pergunta, this));
    // Only one answer control is created; the other pointer stays null, and the OK handler relies
    // on that to pick which check applies.
    if (resposta == Data) {
        frData = new DBDateEdit(this);
        frData->setObjectName(QStringLiteral("frData"));
        lay->addWidget(frData);
    } else {
        frMotivo = new QLineEdit(this);
        frMotivo->setObjectName(QStringLiteral("frMotivo"));
        // tamanho caps how many characters the reason takes.
        frMotivo->setMaxLength(tamanho);
        frMotivo->setMinimumWidth(380);
        lay->addWidget(frMotivo);
    }
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("BotaoOK"));
    ok->setDefault(true);
    auto* cancela = new QPushButton(QStringLiteral("Cancelar"), this);
    cancela->setObjectName(QStringLiteral("BotaoCancelar"));
    // With auto-default off, focusing Cancelar does not make it the default, so Enter keeps
    // pressing OK.
    cancela->setAutoDefault(false);
    connect(ok, &QPushButton::clicked, this, [this] {
        // A blank or whitespace-only reason leaves the dialog open with the focus back in the
        // field; no message is shown.
        if (frMotivo && frMotivo->text().trimmed().isEmpty()) {
            frMotivo->setFocus();
            return;
        }
        // A date edit without a readable date likewise keeps the dialog open and takes the focus
        // back.
        if (frData && !frData->date().isValid()) {
            frData->setFocus();
            return;
        }
        accept();
    });
    connect(cancela, &QPushButton::clicked, this, &QDialog::reject);
    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(ok);
    botoes->addWidget(cancela);
    lay->addLayout(botoes);
}

} // namespace orv
