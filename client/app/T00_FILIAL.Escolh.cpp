/*
 * Shows a dialog for choosing the branch the session works for. Two combos, one for the name
 * (inside the lookup frame) and one for the number, show the same rows. Each follows the other
 * through keyValueChanged, and sincronizando_ stops the echo. The show event centres the dialog
 * over its parent and calls FormShow, which filters the branch table and preselects either the
 * first row or DM's current branch. BotaoOKClick requires a choice. On a change of branch it first
 * asks the main window to close every tab, then copies the branch's fields into DM and accepts.
 */
#include "app/T00_FILIAL.Escolh.h"

#include "app/Icones.h"
#include "app/Main.h"
#include "registers/Frame.LookupFilial.h"
#include "server/DataModule.h"
#include "widgets/DBLookupCombo.h"
#include "widgets/DataSource.h"
#include "widgets/EnterAsTab.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace orv {

TFormT00_FILIAL_Escolh::TFormT00_FILIAL_Escolh(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FormT00_FILIAL_Escolh"));
    setWindowTitle(QStringLiteral("Ativação da Empresa/Filial"));
    // No border icons.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setFixedSize(470, 180);

    auto* titulo = new QLabel(QStringLiteral("Selecione Filial/Empresa desejada"), this);
    titulo->setObjectName(QStringLiteral("Label1"));
    QFont f = titulo->font();
    f.setBold(true);
    f.setPointSizeF(f.pointSizeF() * 1.15);
    titulo->setFont(f);

    Frame_LookupFilial = new TFrame_LookupFilial(this);
    Frame_LookupFilial->titulo()->setText(QStringLiteral("Filial/Empresa"));

    auto* lblNumero = new QLabel(QStringLiteral("Número"), this);
    frLookupNumFilial = new DBLookupCombo(this);
    frLookupNumFilial->setObjectName(QStringLiteral("frLookupNumFilial"));
    frLookupNumFilial->setFixedWidth(80);
    // Uses the frame's list source, so both combos pick from the same rows of MemFilial.
    frLookupNumFilial->setListSource(Frame_LookupFilial->fonteLista(), QStringLiteral("T00_NumFilial"),
                                     QStringLiteral("T00_NumFilial"));
    lblNumero->setBuddy(frLookupNumFilial);

    BotaoOK = new QPushButton(Icone(QStringLiteral("ok")), QStringLiteral("OK"), this);
    BotaoOK->setObjectName(QStringLiteral("BotaoOK"));
    BotaoOK->setIconSize(QSize(20, 20));
    BotaoOK->setMinimumSize(90, 30);
    BotaoOK->setAutoDefault(false);
    connect(BotaoOK, &QPushButton::clicked, this, &TFormT00_FILIAL_Escolh::BotaoOKClick);

    // The two combos follow each other.
    auto segue = [this](DBLookupCombo* outro) {
        // Setting the other combo fires its keyValueChanged. That would set this combo again, but
        // the raised flag makes that second call return.
        return [this, outro](qint64 chave) {
            if (sincronizando_) return;
            sincronizando_ = true;
            outro->setKeyValue(chave);
            sincronizando_ = false;
        };
    };
    connect(Frame_LookupFilial->frLookupFilial, &DBLookupCombo::keyValueChanged, this,
            segue(frLookupNumFilial));
    connect(frLookupNumFilial, &DBLookupCombo::keyValueChanged, this,
            segue(Frame_LookupFilial->frLookupFilial));

    auto* colNumero = new QVBoxLayout;
    colNumero->setSpacing(2);
    colNumero->addWidget(lblNumero);
    colNumero->addWidget(frLookupNumFilial);
    auto* linha = new QHBoxLayout;
    linha->addLayout(colNumero);
    linha->addWidget(Frame_LookupFilial, 1);
    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(BotaoOK);
    auto* lay = new QVBoxLayout(this);
    lay->addWidget(titulo);
    lay->addSpacing(6);
    lay->addLayout(linha);
    lay->addStretch();
    lay->addLayout(botoes);

    // Tab order is number, then name, then OK.
    setTabOrder(frLookupNumFilial, Frame_LookupFilial->frLookupFilial);
    setTabOrder(Frame_LookupFilial->frLookupFilial, BotaoOK);
    new EnterAsTab(this);
}

void TFormT00_FILIAL_Escolh::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // Centres only over a visible parent. For example, with a parent centre of (600, 400) and a
    // 470x180 dialog, the top-left goes to (365, 310).
    if (QWidget* p = parentWidget(); p && p->isVisible())
        move(p->frameGeometry().center() - QPoint(width() / 2, height() / 2));
    FormShow();
}

void TFormT00_FILIAL_Escolh::seleciona(qint64 chave)
{
    // Both combos are set while the flag is raised, so neither one echoes into the other.
    sincronizando_ = true;
    Frame_LookupFilial->frLookupFilial->setKeyValue(chave);
    frLookupNumFilial->setKeyValue(chave);
    sincronizando_ = false;
}

void TFormT00_FILIAL_Escolh::FormShow()
{
    try {
        Frame_LookupFilial->AtivaFiltro(4);
        MemTable* t = Frame_LookupFilial->MemFilial;
        // Each step checks active() again before using the table. Sorting on T00_NumFilial before
        // first() decides which row becomes the default choice.
        if (t->active()) t->setIndexFieldNames(QStringLiteral("T00_NumFilial:N"));
        if (t->active()) t->first();
        if (t->active() && !t->isEmpty())
            seleciona(t->fieldByName(QStringLiteral("T00_NumFilial"))->asLargeInt());
        // When DM already has a branch (greater than 0), it replaces the first-row default.
        if (DM && DM->vNumFilial > 0) seleciona(DM->vNumFilial);
    } catch (const std::exception& e) {
        if (DM) DM->MyMessage(QString::fromUtf8(e.what()), QStringLiteral("OK"), this, TipoMensagem::Erro);
        // After an error, focus goes to the name combo.
        Frame_LookupFilial->frLookupFilial->setFocus();
    }
}

QString TFormT00_FILIAL_Escolh::textoFilial() const
{
    return Frame_LookupFilial->frLookupFilial->displayText();
}

void TFormT00_FILIAL_Escolh::BotaoOKClick()
{
    if (!DM) return;
    MemTable* t = Frame_LookupFilial->MemFilial;
    DBLookupCombo* nome = Frame_LookupFilial->frLookupFilial;
    // With nothing chosen, the table's current row is used, as long as there is one.
    if (nome->displayText().isEmpty() && t->active() && !t->isEmpty() && !t->eof())
        seleciona(t->fieldByName(QStringLiteral("T00_NumFilial"))->asLargeInt());
    if (nome->displayText().isEmpty()) {
        DM->MyMessage(QStringLiteral("É necessário escolher uma filial/empresa."), QStringLiteral("OK"), this,
                      TipoMensagem::Erro);
        frLookupNumFilial->setFocus();
        return;
    }
    const qint64 chave = nome->keyValue();
    // Choosing the branch already in use leaves DM and the open tabs untouched and just accepts.
    if (chave != DM->vNumFilial) {
        // The open pages belong to the former branch; one that keeps typed work keeps the branch.
        if (FormMain && !FormMain->FecharTodasAbas()) {
            // When the tabs refuse to close, the dialog is rejected and DM keeps the former
            // branch.
            reject();
            return;
        }
        // DM is updated only when the key is found in MemFilial.
        if (t->locate(QStringLiteral("T00_NumFilial"), QVariant(chave))) {
            auto texto = [t](const char* campo) {
                Field* f = t->findField(QString::fromLatin1(campo));
                // A missing field gives an empty string instead of a null dereference.
                return f ? f->asString() : QString();
            };
            DM->vNumFilial = int(chave);
            DM->vEmitente = texto("T00_Emitente");
            DM->vCidade = texto("T00_Cidade");
            DM->vCNPJ = texto("T00_CNPJ");
        }
    }
    accept();
}

} // namespace orv
