/*
 * Edits the server's settings row and two local preferences from one dialog. The first show runs
 * FormShow, which queries the row into the shared DM->MemConfig table and fills the controls.
 * BotaoOKClick writes the controls back into that same table and sends it under the
 * administrator's token. The local values go to DM and the config file only after that write
 * succeeds. Picking a picture copies it into DM->vPasta, and MostraFoto previews it from there.
 */
#include "app/T03_CONFIG.Altera.h"

#include "app/Estilos.h"
#include "app/Icones.h"
#include "core/FormRegistry.h"
#include "server/DataModule.h"
#include "server/FuncTAB_HORSE.h"
#include "server/TokenFormulario.h"
#include "widgets/EnterAsTab.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

namespace orv {

namespace {

// The routine name passed with every server call this form makes.
const QString kRotina = QStringLiteral("FormT03_CONFIG_Altera");

// Builds a wrapped side note at 90% of the label's font size; a 10-point font becomes 9 points.
QLabel* nota(const QString& texto, QWidget* pai)
{
    auto* l = new QLabel(texto, pai);
    l->setWordWrap(true);
    QFont f = l->font();
    f.setPointSizeF(f.pointSizeF() * 0.9);
    l->setFont(f);
    return l;
}

} // namespace

// The \r splits the message into two lines in the message box.
QString TFormT03_CONFIG_Altera::mensagemFoto()
{
    return QStringLiteral("Não foi possível exibir a foto selecionada. É possível que o arquivo não exista.\r"
                          "ou não esteja no formato válido(JPG). Verifique e tente novamente. ");
}

// Only builds the controls. Their values come from FormShow at the first show, so until then they
// hold these defaults.
TFormT03_CONFIG_Altera::TFormT03_CONFIG_Altera(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FormT03_CONFIG_Altera"));
    setWindowTitle(QStringLiteral("Configuração do Sistema"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    // ---- reports ----
    auto* grupoRel = new QGroupBox(QStringLiteral(" Dados para Emissão de Relatórios "), this);
    frRodape = new QLineEdit(grupoRel);
    frRodape->setObjectName(QStringLiteral("frRodape"));
    frRodape->setMaxLength(60);
    frMargem = new QSpinBox(grupoRel);
    frMargem->setObjectName(QStringLiteral("frMargem"));
    // The margin accepts 10 to 90; 10 is what stays shown when the row has no margin or cannot be
    // read.
    frMargem->setRange(10, 90);
    frMargem->setValue(10);
    frMargem->setSuffix(QString());
    frMargem->setFixedWidth(70);
    CheckRelat = new QCheckBox(QStringLiteral("Exibir os relatórios com o mesmo tamanho da tela principal."),
                               grupoRel);
    CheckRelat->setObjectName(QStringLiteral("CheckRelat"));
    auto* formRel = new QFormLayout(grupoRel);
    formRel->addRow(QStringLiteral("Rodapé"), frRodape);
    auto* margem = new QHBoxLayout;
    margem->addWidget(frMargem);
    margem->addStretch();
    formRel->addRow(QStringLiteral("Margem Superior nos Relatórios"), margem);
    formRel->addRow(CheckRelat);

    // ---- picture ----
    auto* grupoFoto =
        new QGroupBox(QStringLiteral(" Nome  do arquivo contendo a foto para tela principal "), this);
    frArquivo = new QLineEdit(grupoFoto);
    frArquivo->setObjectName(QStringLiteral("frArquivo"));
    BotaoArquivo = new QToolButton(grupoFoto);
    BotaoArquivo->setObjectName(QStringLiteral("BotaoArquivo"));
    BotaoArquivo->setText(QStringLiteral("..."));
    // Kept out of the focus chain, so moving between fields goes from frArquivo straight to the
    // next group.
    BotaoArquivo->setFocusPolicy(Qt::NoFocus);
    connect(BotaoArquivo, &QToolButton::clicked, this, &TFormT03_CONFIG_Altera::BotaoArquivoClick);
    Image1 = new QLabel(grupoFoto);
    Image1->setObjectName(QStringLiteral("Image1"));
    // The fixed 160×110 frame is the box MostraFoto scales the picture into.
    Image1->setFixedSize(160, 110);
    Image1->setFrameShape(QFrame::StyledPanel);
    Image1->setAlignment(Qt::AlignCenter);
    auto* linhaArquivo = new QHBoxLayout;
    linhaArquivo->addWidget(frArquivo, 1);
    linhaArquivo->addWidget(BotaoArquivo);
    auto* textosFoto = new QVBoxLayout;
    textosFoto->addLayout(linhaArquivo);
    textosFoto->addWidget(
        nota(QStringLiteral("Observações: O arquivo deve estar no formato JPG. "), grupoFoto));
    textosFoto->addWidget(
        nota(QStringLiteral(" A alteração só terá efeito na próxima vez que o programa for iniciado."),
             grupoFoto));
    textosFoto->addStretch();
    auto* layFoto = new QHBoxLayout(grupoFoto);
    layFoto->addLayout(textosFoto, 1);
    layFoto->addWidget(Image1);

    // ---- shortcut ----
    auto* grupoOpcoes = new QGroupBox(QStringLiteral(" Opções Diversas "), this);
    frCriarAtalho = new QCheckBox(QStringLiteral("Criar atalho do programa na área de trabalho do Windows."),
                                  grupoOpcoes);
    frCriarAtalho->setObjectName(QStringLiteral("frCriarAtalho"));
    (new QVBoxLayout(grupoOpcoes))->addWidget(frCriarAtalho);

    // ---- style ----
    auto* grupoTema =
        new QGroupBox(QStringLiteral(" Escolha o tema desejado para a aparência do programa "), this);
    ComboBox1 = new QComboBox(grupoTema);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->setEditable(false);
    ComboBox1->addItems(NomesEstilos());
    // Starts on the active style's position in NomesEstilos; a style not in the list gives indexOf
    // -1, which qMax turns into the first entry.
    ComboBox1->setCurrentIndex(qMax(0, NomesEstilos().indexOf(EstiloAtivo())));
    // DM->vSkin wins over the active style, but only when it is a valid index of the list.
    if (DM && DM->vSkin >= 0 && DM->vSkin < ComboBox1->count()) ComboBox1->setCurrentIndex(DM->vSkin);
    auto* layTema = new QHBoxLayout(grupoTema);
    layTema->addWidget(ComboBox1);
    layTema->addStretch();

    // ---- period limit ----
    auto* grupoLimite = new QGroupBox(QStringLiteral("Filtro nas Consultas e Relatórios "), this);
    CheckLimite = new QCheckBox(QStringLiteral("Limitar período a no máximo 1 ano."), grupoLimite);
    CheckLimite->setObjectName(QStringLiteral("CheckLimite"));
    auto* notaLimite =
        nota(QStringLiteral(" Desmarcar esta opção pode provocar o travamento do servidor."), grupoLimite);
    notaLimite->setStyleSheet(QStringLiteral("color: #b00000;"));
    auto* layLimite = new QVBoxLayout(grupoLimite);
    layLimite->addWidget(CheckLimite);
    layLimite->addWidget(notaLimite);

    // ---- buttons ----
    BotaoOK = new QPushButton(Icone(QStringLiteral("ok")), QStringLiteral("OK"), this);
    BotaoOK->setObjectName(QStringLiteral("BotaoOK"));
    BotaoOK->setToolTip(QStringLiteral("Grava informações no banco de dados."));
    BotaoOK->setAutoDefault(false);
    BotaoCancela = new QPushButton(Icone(QStringLiteral("fechar")), QStringLiteral("Cancela"), this);
    BotaoCancela->setObjectName(QStringLiteral("BotaoCancela"));
    BotaoCancela->setAutoDefault(false);
    connect(BotaoOK, &QPushButton::clicked, this, &TFormT03_CONFIG_Altera::BotaoOKClick);
    connect(BotaoCancela, &QPushButton::clicked, this, &QDialog::reject);

    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(BotaoOK);
    botoes->addWidget(BotaoCancela);
    auto* lay = new QVBoxLayout(this);
    lay->addWidget(grupoRel);
    lay->addWidget(grupoFoto);
    lay->addWidget(grupoOpcoes);
    lay->addWidget(grupoTema);
    lay->addWidget(grupoLimite);
    lay->addLayout(botoes);
    setMinimumWidth(560);
    new EnterAsTab(this);
}

// Loads only on the first show, so hiding and showing the dialog again never overwrites what the
// user has typed.
void TFormT03_CONFIG_Altera::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    if (mostrado_) return;
    mostrado_ = true;
    FormShow();
}

void TFormT03_CONFIG_Altera::FormShow()
{
    mostrado_ = true;
    if (!DM) return;
    try {
        // On failure the message is shown and the controls keep their constructor defaults.
        // DM->MemConfig is the shared table that BotaoOKClick later edits and sends.
        ConsultaDados(*DM->MemConfig, 3, QString(), false, kRotina);
    } catch (const std::exception& e) {
        DM->MyMessage(QString::fromUtf8(e.what()), QStringLiteral("OK"), this, TipoMensagem::Erro);
        frRodape->setFocus();
        return;
    }
    MemTable& t = *DM->MemConfig;
    if (t.active() && !t.isEmpty()) {
        // A field missing from the result reads as empty text, and likewise as unchecked below,
        // instead of failing.
        auto texto = [&t](const char* campo) {
            const Field* f = t.findField(QString::fromLatin1(campo));
            return f ? f->asString() : QString();
        };
        auto marcado = [&t](const char* campo) {
            const Field* f = t.findField(QString::fromLatin1(campo));
            return f && f->asBoolean();
        };
        frRodape->setText(texto("T03_Rodape"));
        // A null margin leaves the spin box at its current value.
        if (const Field* f = t.findField(QStringLiteral("T03_MargemSup")); f && !f->isNull())
            frMargem->setValue(f->asInteger());
        CheckRelat->setChecked(marcado("T03_RelTelaParcial"));
        frArquivo->setText(texto("T03_ArqFoto"));
        frCriarAtalho->setChecked(marcado("T03_CriarAtalho"));
    }
    if (DM->vSkin >= 0 && DM->vSkin < ComboBox1->count()) ComboBox1->setCurrentIndex(DM->vSkin);
    CheckLimite->setChecked(DM->vLimite1ano);
    // With no file name stored, the default name is shown and then previewed.
    if (frArquivo->text().trimmed().isEmpty()) frArquivo->setText(QStringLiteral("foto1.jpg"));
    frRodape->setFocus();
    if (!frArquivo->text().trimmed().isEmpty()) MostraFoto();
}

bool TFormT03_CONFIG_Altera::MostraFoto()
{
    Image1->clear();
    // The name is appended to DM->vPasta as it stands, so vPasta must already end with a path
    // separator.
    const QString arquivo = (DM ? DM->vPasta : QString()) + frArquivo->text().trimmed();
    // JPG only: the main window's picture is documented as a JPG file.
    QImageReader leitor(arquivo);
    // The format comes from the file's content, not its extension, so a renamed non-JPEG file
    // fails the check below.
    leitor.setDecideFormatFromContent(true);
    QImage foto;
    // The picture is read only for an existing regular file whose content is JPEG. Any other case
    // leaves foto null and ends in the error message.
    if (QFileInfo(arquivo).isFile() && leitor.format() == "jpeg") foto = leitor.read();
    if (foto.isNull()) {
        if (DM) DM->MyMessage(mensagemFoto(), QStringLiteral("OK"), this, TipoMensagem::Erro);
        return false;
    }
    // Scales into the frame less 4 pixels each way (156×106), keeping proportions; a 1600×1200
    // picture becomes 141×106.
    Image1->setPixmap(QPixmap::fromImage(
        foto.scaled(Image1->size() - QSize(4, 4), Qt::KeepAspectRatio, Qt::SmoothTransformation)));
    return true;
}

void TFormT03_CONFIG_Altera::BotaoArquivoClick()
{
    // An empty result means the user cancelled, and nothing changes.
    const QString arquivo = QFileDialog::getOpenFileName(this, QStringLiteral("Foto para a tela principal"),
                                                         QString(), QStringLiteral("JPG (*.jpg *.jpeg)"));
    if (!arquivo.isEmpty()) ArquivoEscolhido(arquivo);
}

void TFormT03_CONFIG_Altera::ArquivoEscolhido(const QString& caminho)
{
    if (!DM) return;
    const QFileInfo origem(caminho);
    const QString nome = origem.fileName();
    // frArquivo gets only the bare name, and MostraFoto later reads it back from DM->vPasta.
    const QString destino = DM->vPasta + nome;
    // QFile::copy never overwrites: a file of that name already in the folder stays as it is.
    if (QFileInfo(destino).absoluteFilePath() != origem.absoluteFilePath() && !QFileInfo::exists(destino))
        QFile::copy(origem.absoluteFilePath(), destino);
    frArquivo->setText(nome);
    MostraFoto();
}

void TFormT03_CONFIG_Altera::BotaoOKClick()
{
    if (!DM) return;
    // Works on the shared table that FormShow filled, not on a copy.
    MemTable& t = *DM->MemConfig;
    // What the server has; put back when the write fails, so reports never use unsaved values.
    QVariantList anteriores;
    const QStringList campos = {QStringLiteral("T03_Rodape"), QStringLiteral("T03_MargemSup"),
                                QStringLiteral("T03_RelTelaParcial"), QStringLiteral("T03_ArqFoto"),
                                QStringLiteral("T03_CriarAtalho")};
    // The five values are saved only when a row exists. A restore needs all five, which the size
    // check in the handler below enforces.
    const bool tinhaLinha = t.active() && !t.isEmpty();
    if (tinhaLinha)
        for (const QString& c : campos)
            if (const Field* f = t.findField(c)) anteriores << f->value();
    try {
        t.edit();
        t.fieldByName(QStringLiteral("T03_Rodape"))->setAsString(frRodape->text());
        t.fieldByName(QStringLiteral("T03_MargemSup"))->setAsInteger(frMargem->value());
        t.fieldByName(QStringLiteral("T03_RelTelaParcial"))->setAsBoolean(CheckRelat->isChecked());
        t.fieldByName(QStringLiteral("T03_ArqFoto"))->setAsString(frArquivo->text());
        t.fieldByName(QStringLiteral("T03_CriarAtalho"))->setAsBoolean(frCriarAtalho->isChecked());
        t.post();
        {
            // The administrator's token is lent only inside this block, so it goes with the
            // settings write and no other call.
            EscopoToken escopo(this);
            GravaDados(t, 3, kRotina, true);
        }
        // The local preferences change only after the server accepted the row. They are written to
        // the config file only when that file already exists.
        DM->vSkin = ComboBox1->currentIndex();
        DM->vLimite1ano = CheckLimite->isChecked();
        if (QFileInfo::exists(DM->arquivoConfig())) {
            DM->gravaConfig(QStringLiteral("Skin"), QString::number(DM->vSkin));
            DM->gravaConfig(QStringLiteral("Limite1ano"), DM->vLimite1ano);
        }
        DM->MsgSucesso(QStringLiteral("Alteração realizada com sucesso."));
        accept();
    } catch (const std::exception&) {
        try {
            if (t.state() == TableState::Edit || t.state() == TableState::Insert) t.cancel();
            if (tinhaLinha && anteriores.size() == campos.size()) {
                t.edit();
                for (int i = 0; i < campos.size(); ++i)
                    t.fieldByName(campos[i])->setValue(anteriores[i]);
                t.post();
            }
        } catch (const std::exception&) {
        }
        DM->MyMessage(QStringLiteral("Ocorreu um erro na gravação dos dados. Tente novamente."),
                      QStringLiteral("OK"), this, TipoMensagem::Erro);
    }
}

ORV_REGISTRA_FORMULARIO(TFormT03_CONFIG_Altera);

} // namespace orv
