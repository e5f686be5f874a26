/*
 * Provides the base report dialog: a scrolling filter area above a button bar, a report layout
 * whose page header and footer are built once at construction, and the outputs (preview, printer,
 * spreadsheet, PDF file). Each button runs ValidaDigitacao, then the virtual click handler, which
 * refuses while a layout is running or when Validacao returns false, and only then calls the
 * output. Preview, printing and PDF go through aplicaMargem and Compoe, which lays out ppReport1
 * over the shared RelMemTable; spreadsheet export writes the table directly. Band handlers fill
 * the header and footer texts from DM and the settings record at print time. The constructor
 * strips the shared table of its structure and closeEvent unfilters and unsorts it, so each form
 * starts and leaves it neutral.
 */
#include "reports/FormModelo.Relatorio.h"

#include "widgets/Digitacao.h"
#include "Error.h"
#include "dataset/MemTable.h"
#include "reports/engine/DialogoArquivo.h"
#include "reports/engine/Saidas.h"
#include "reports/engine/Visualizacao.h"
#include "server/DataModule.h"
#include "widgets/DBControls.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QGroupBox>
#include <QKeyEvent>
#include <QProgressDialog>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QVBoxLayout>

namespace orv {

namespace {

// A function-local static, so the test override is shared by every form instance; an empty
// optional means the save dialog is shown.
std::optional<QString>& arquivoExcelAutomatico()
{
    static std::optional<QString> a;
    return a;
}

// Reads a field from the first record of DM's settings table, moving that table's cursor as a side
// effect. Returns an invalid QVariant when DM, the table or the field is missing, the table is
// closed or empty, or the field is null, so callers fall back to their defaults.
QVariant configuracao(const char* campo)
{
    if (!DM || !DM->MemConfig || !DM->MemConfig->active() || DM->MemConfig->isEmpty()) return {};
    DM->MemConfig->first();
    const Field* f = DM->MemConfig->findField(QString::fromLatin1(campo));
    if (!f || f->isNull()) return {};
    return f->value();
}

// Buttons are not auto-default, so QDialog never turns the focused button into a default one that
// Enter would click.
QPushButton* botao(QWidget* pai, const char* nome, const QString& texto, const QString& dica)
{
    auto* b = new QPushButton(texto, pai);
    b->setObjectName(QString::fromLatin1(nome));
    b->setToolTip(dica);
    b->setAutoDefault(false);
    b->setMinimumHeight(40);
    return b;
}

} // namespace

TModeloRelatorio::TModeloRelatorio(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("ModeloRelatorio"));
    // No close box: BotaoFechar or Esc.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setModal(true);

    Panel2 = new QFrame(this);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    Panel2->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    ScrollBox = new QScrollArea(Panel2);
    ScrollBox->setObjectName(QStringLiteral("ScrollBox"));
    ScrollBox->setFrameShape(QFrame::NoFrame);
    ScrollBox->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ScrollBox->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    ScrollBox->setWidgetResizable(true);
    auto* conteudo = new QWidget(ScrollBox);
    // The layout ends with a stretch; adicionaFiltro inserts before it so filters pack at the top
    // in the order added.
    filtros_ = new QVBoxLayout(conteudo);
    filtros_->setContentsMargins(8, 8, 8, 8);
    filtros_->setSpacing(8);
    filtros_->addStretch(1);
    ScrollBox->setWidget(conteudo);
    auto* lp2 = new QVBoxLayout(Panel2);
    lp2->setContentsMargins(4, 4, 4, 4);
    lp2->addWidget(ScrollBox);

    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFixedHeight(60);
    BotaoVisualiza = botao(Panel1, "BotaoVisualiza", QStringLiteral("Visualizar"),
                           QStringLiteral("Visualiza o relatório na tela."));
    BotaoImprime = botao(Panel1, "BotaoImprime", QStringLiteral("Imprimir"),
                         QStringLiteral("Envia o relatório para a impressora."));
    BotaoExcel = botao(Panel1, "BotaoExcel", QStringLiteral("Excel"),
                       QStringLiteral("Grava relatório em um arquivo no formato do Excel"));
    BotaoFechar = botao(Panel1, "BotaoFechar", QStringLiteral("Fechar"), QStringLiteral("Fechar"));
    BotaoFechar->setFixedWidth(100);
    auto* lp1 = new QHBoxLayout(Panel1);
    lp1->setContentsMargins(8, 8, 8, 8);
    lp1->addWidget(BotaoVisualiza);
    lp1->addWidget(BotaoImprime);
    lp1->addWidget(BotaoExcel);
    lp1->addStretch(1);
    lp1->addWidget(BotaoFechar);

    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(0);
    lay->addWidget(Panel2, 1);
    lay->addWidget(Panel1);

    JvEnterAsTab1 = new EnterAsTab(this);

    // Each output button first runs ValidaDigitacao on the dialog and only then the virtual click
    // handler; Fechar skips that check so the form can be closed with invalid input.
    connect(BotaoVisualiza, &QPushButton::clicked, this, [this] {
        if (ValidaDigitacao(this)) BotaoVisualizaClick();
    });
    connect(BotaoImprime, &QPushButton::clicked, this, [this] {
        if (ValidaDigitacao(this)) BotaoImprimeClick();
    });
    connect(BotaoExcel, &QPushButton::clicked, this, [this] {
        if (ValidaDigitacao(this)) BotaoExcelClick();
    });
    connect(BotaoFechar, &QPushButton::clicked, this, [this] { BotaoFecharClick(); });

    // FormCreate: the next report query defines the shared table afresh.
    RelMemTable = DM ? DM->RelMemTable : nullptr;
    // Closing, unsorting and clearing the field definitions leave the table with no structure, so
    // the query run by CarregaRelatorio rebuilds it. Without a DM the table pointer is null, which
    // Compoe counts as one row for its progress decision.
    if (RelMemTable) {
        RelMemTable->close();
        RelMemTable->setIndexFieldNames(QString());
        RelMemTable->clearFields();
    }
    // montaMoldura binds ppReport1 to RelMemTable, so it must run after the pointer is set.
    montaMoldura();
    resize(620, 420);
}

TModeloRelatorio::~TModeloRelatorio() = default;

void TModeloRelatorio::montaMoldura()
{
    using namespace rel;
    // Starts from a fresh Relatorio bound to the shared table; derived forms add their own bands
    // and elements afterwards, in their own constructors.
    ppReport1 = Relatorio();
    ppReport1.dados = RelMemTable;
    const double w = ppReport1.pagina.larguraUtil(); // 186 mm
    Banda& cab = ppReport1.cabecalhoPagina;
    cab.altura = 25.135;
    cab.adiciona(Linha(0, 0, w, 1.5));
    cab.adiciona(Linha(0, 14.0, w, 1.5));
    cab.adiciona(Texto(QStringLiteral("ppSistema"), 0, 1.4, QString(), Fonte().tamanho(9)));
    // A long title prints smaller rather than under the page count.
    cab.adiciona(Texto(QStringLiteral("ppRelator"), 0, 5.3, QString(), Fonte().tamanho(9).bold(), w - 31))
        .reduzParaCaber = true;
    // Print date and page-of-total are right-aligned in a 60 mm box ending at the right margin, on
    // the same rows (1.4 and 5.3) as the system line and the title.
    cab.adiciona(Sistema(QStringLiteral("ppReport1Calc2"), TipoSistema::DataImpressao, w - 60, 1.4, 60,
                         Fonte(), Alinhamento::Direita));
    cab.adiciona(Sistema(QStringLiteral("ppReport1Calc3"), TipoSistema::PaginaDeTotal, w - 60, 5.3, 60,
                         Fonte(), Alinhamento::Direita));
    // Handlers are wrapped in lambdas that call the virtual methods, so a derived form's overrides
    // run when the engine prints the band.
    cab.antesDeImprimir = [this](Banda& b, const Contexto& c) { ppReport1HeaderBand1BeforePrint(b, c); };

    ppReport1.detalhe.altura = 6.085;

    Banda& rod = ppReport1.rodapePagina;
    rod.altura = 5.292;
    rod.adiciona(Linha(0, 0, w, 1.5));
    rod.adiciona(
        Texto(QStringLiteral("ppRodape"), 0, 1.0, QString(), Fonte().tamanho(9), w, Alinhamento::Centro));
    rod.antesDeImprimir = [this](Banda& b, const Contexto& c) { ppReport1FooterBand1BeforePrint(b, c); };

    ppReport1.antesDeImprimir = [this](Relatorio& r) { ppReport1BeforePrint(r); };
}

void TModeloRelatorio::adicionaFiltro(QWidget* w)
{
    // Reparents into the scroll content and inserts before the trailing stretch: with one filter
    // already added, count() is 2 and the new widget goes to index 1, below it and above the
    // stretch.
    w->setParent(ScrollBox->widget());
    filtros_->insertWidget(filtros_->count() - 1, w);
}

int TModeloRelatorio::margemSuperiorConfig()
{
    const QVariant v = configuracao("T03_MargemSup");
    // Zero, negative, non-numeric or missing values fall back to 10; a setting of 15 gives 15, one
    // of 0 gives 10.
    return v.isValid() && v.toInt() > 0 ? v.toInt() : 10;
}

bool TModeloRelatorio::relTelaParcialConfig()
{
    // A missing setting gives an invalid QVariant, whose toBool is false, so partial-screen
    // preview is off unless configured.
    return configuracao("T03_RelTelaParcial").toBool();
}

QString TModeloRelatorio::rodapeConfig()
{
    return configuracao("T03_Rodape").toString();
}

void TModeloRelatorio::aplicaMargem()
{
    // Read on every output rather than once, so a changed setting applies on the next run without
    // reopening the form.
    ppReport1.pagina.margemSuperior = margemSuperiorConfig();
}

void TModeloRelatorio::ppReport1BeforePrint(rel::Relatorio& r)
{
    // Forces A4 portrait size in millimetres whenever the report engine calls this hook.
    r.pagina.largura = 210;
    r.pagina.altura = 297;
}

void TModeloRelatorio::ppReport1HeaderBand1BeforePrint(rel::Banda& b, const rel::Contexto&)
{
    // A derived handler sets the title and then calls this version, so the title is copied into
    // the document name used by Compoe and the export file name. The system line gets DM's header
    // text, or nothing without a DM.
    if (rel::Elemento* e = b.procura(QStringLiteral("ppRelator"))) ppReport1.nomeDocumento = e->texto;
    if (rel::Elemento* e = b.procura(QStringLiteral("ppSistema"))) e->texto = DM ? DM->vCabecalho : QString();
}

void TModeloRelatorio::ppReport1FooterBand1BeforePrint(rel::Banda& b, const rel::Contexto&)
{
    // The footer text is read from the settings record at each print, empty when unset.
    if (rel::Elemento* e = b.procura(QStringLiteral("ppRodape"))) e->texto = rodapeConfig();
}

std::shared_ptr<rel::Documento> TModeloRelatorio::Compoe()
{
    // Falls back to the window title when no header handler has named the document yet.
    if (ppReport1.nomeDocumento.isEmpty()) ppReport1.nomeDocumento = windowTitle();
    // Only tables of more than 2000 records get a progress dialog: 1500 rows compose without one,
    // 2500 rows show it once 300 ms have passed. With no table the count is taken as 1.
    const int linhas = ppReport1.dados ? ppReport1.dados->recordCount() : 1;
    std::unique_ptr<QProgressDialog> progresso;
    if (linhas > 2000) {
        progresso = std::make_unique<QProgressDialog>(QStringLiteral("Gerando o relatório..."),
                                                      QStringLiteral("Cancelar"), 0, linhas, this);
        progresso->setObjectName(QStringLiteral("ProgressoRelatorio"));
        progresso->setWindowModality(Qt::WindowModal);
        progresso->setMinimumDuration(300);
    }
    // compondo_ stays true while processEvents can deliver clicks and close requests; the click
    // handlers and closeEvent check it, so no second layout starts and the dialog is not closed
    // mid-layout. It is cleared on both the normal and the exception path.
    compondo_ = true;
    std::shared_ptr<rel::Documento> doc;
    try {
        doc = std::make_shared<rel::Documento>(rel::Compoe(ppReport1, [&](int feitas, int total) {
            // The engine stops when this returns false; without a dialog the layout always
            // continues.
            if (!progresso) return true;
            progresso->setMaximum(total);
            progresso->setValue(feitas);
            QCoreApplication::processEvents(); // keeps the window alive; the cancel button
            return !progresso->wasCanceled();
        }));
    } catch (const std::exception& e) {
        compondo_ = false;
        mostraErro(TextoErro(e));
        return nullptr;
    }
    compondo_ = false;
    // A cancelled layout yields nullptr just like a failed one, so callers simply return.
    if (doc->cancelado) return nullptr;
    return doc;
}

void TModeloRelatorio::Visualiza()
{
    // Clears any override cursor still set, so the preview does not open under a wait cursor.
    QApplication::restoreOverrideCursor();
    aplicaMargem();
    const auto doc = Compoe();
    if (!doc) return;
    // The preview lives on the stack for the duration of exec; visualizacao_ points at it only
    // while it runs and is reset afterwards, so it never refers to a destroyed window.
    rel::TVisualizacao preview(doc, this);
    // ppReport1PreviewFormCreate: zoom 100 %, maximised or over the main window.
    preview.setZoom(100);
    visualizacao_ = &preview;
    QWidget* principal = DM ? DM->janelaPrincipal : nullptr;
    // Partial-screen mode lays the preview over the main window's geometry; otherwise it fills the
    // available area of the main window's screen, or of the primary screen when there is no main
    // window.
    if (relTelaParcialConfig() && principal) {
        preview.setWindowState(Qt::WindowNoState);
        preview.setGeometry(principal->geometry());
    } else {
        // Without a window manager nothing maximises the window: it takes the screen itself.
        if (QScreen* tela = principal ? principal->screen() : QGuiApplication::primaryScreen())
            preview.setGeometry(tela->availableGeometry());
        preview.setWindowState(Qt::WindowMaximized);
    }
    preview.exec();
    visualizacao_ = nullptr;
}

void TModeloRelatorio::Imprime()
{
    QApplication::restoreOverrideCursor();
    aplicaMargem();
    const auto doc = Compoe();
    if (!doc) return;
    try {
        // A false result from rel::Imprime leaves the form open; only a completed print closes it.
        if (!rel::Imprime(*doc, this)) return;
    } catch (const std::exception& e) {
        mostraErro(QString::fromUtf8(e.what()));
        return;
    }
    close();
}

bool TModeloRelatorio::GravaPdf(const QString& arquivo)
{
    // Unlike the button paths, this runs Validacao itself and checks neither compondo_ nor
    // ValidaDigitacao.
    if (!Validacao()) return false;
    aplicaMargem();
    const auto doc = Compoe();
    if (!doc) return false;
    rel::GravaPdf(*doc, arquivo);
    return true;
}

void TModeloRelatorio::setArquivoExcelAutomatico(std::optional<QString> arquivo)
{
    arquivoExcelAutomatico() = std::move(arquivo);
}

void TModeloRelatorio::ExportaExcel()
{
    QApplication::restoreOverrideCursor();
    QString arquivo;
    // With the test override set, its value is used as it stands, so an empty string behaves like
    // a cancelled dialog.
    if (arquivoExcelAutomatico()) {
        arquivo = *arquivoExcelAutomatico();
    } else {
        const QString titulo = ppReport1.nomeDocumento.isEmpty() ? windowTitle() : ppReport1.nomeDocumento;
        // The suggested file name uses the document title and the report's print date when it has
        // one, else today.
        const QDate data =
            ppReport1.dataImpressao.isValid() ? ppReport1.dataImpressao.date() : QDate::currentDate();
        // The existing-file rule below answers, not the dialog's own overwrite question.
        arquivo = rel::EscolheArquivoRelatorio(
            this, QStringLiteral("Gravar em formato XLSx"),
            rel::NomeArquivoRelatorio(titulo, data, QStringLiteral("xlsx")),
            QStringLiteral("Planilha XLSX (*.xlsx)"), QStringLiteral("xlsx"), false);
    }
    if (arquivo.isEmpty()) return;
    try {
        // Both the exact name and the name with .xlsx appended are checked, because a name without
        // a suffix gets that extension below; an existing file cancels with an information
        // message.
        if (QFileInfo::exists(arquivo) || QFileInfo::exists(arquivo + QStringLiteral(".xlsx"))) {
            DM->MyMessage(QStringLiteral("Já existe um arquivo com este nome. Operação cancelada."),
                          QStringLiteral("OK"), this, TipoMensagem::Informacao);
            return;
        }
        if (QFileInfo(arquivo).suffix().isEmpty()) arquivo += QStringLiteral(".xlsx");
        // Export writes RelMemTable directly, with column captions taken from the report, so no
        // layout is composed; a closed or missing table is reported through the catch below.
        if (!RelMemTable || !RelMemTable->active())
            throw Error(QStringLiteral("Não há dados para exportar."));
        rel::ExportaXlsx(*RelMemTable, arquivo, rel::LegendasColunas(ppReport1));
        DM->MyMessage(QStringLiteral("Arquivo gerado com sucesso."), QStringLiteral("OK"), this,
                      TipoMensagem::Informacao);
    } catch (const std::exception& e) {
        const QString texto = QString::fromUtf8(e.what());
        // An exception carrying the existing-file text is shown as information rather than as an
        // export error.
        if (texto == QStringLiteral("Já existe um arquivo com este nome. Operação cancelada.")) {
            DM->MyMessage(texto, QStringLiteral("OK"), this, TipoMensagem::Informacao);
            return;
        }
        DM->MyMessage(QStringLiteral("Ocorreu um erro gerar ao gerar o relatório no excel.\r") + texto,
                      QStringLiteral("OK"), this, TipoMensagem::Erro);
    }
}

void TModeloRelatorio::BotaoVisualizaClick()
{
    // Ignored while a layout is running, since processEvents during Compoe can deliver another
    // click; Validacao loads the data before the output.
    if (compondo_ || !Validacao()) return;
    Visualiza();
}

void TModeloRelatorio::BotaoImprimeClick()
{
    if (compondo_ || !Validacao()) return;
    Imprime();
}

void TModeloRelatorio::BotaoExcelClick()
{
    if (compondo_ || !Validacao()) return;
    ExportaExcel();
}

void TModeloRelatorio::BotaoFecharClick()
{
    // Goes through closeEvent, which refuses while a layout is running.
    close();
}

void TModeloRelatorio::mostraErro(const QString& texto, QWidget* foco)
{
    QApplication::restoreOverrideCursor();
    if (DM) DM->MyMessage(texto, QStringLiteral("OK"), this, TipoMensagem::Erro);
    // Focus goes to the given widget or else the preview button, and only when that widget is
    // visible.
    QWidget* alvo = foco ? foco : BotaoVisualiza;
    if (alvo && alvo->isVisible()) alvo->setFocus();
}

bool TModeloRelatorio::CarregaRelatorio(const std::function<void()>& consulta, const QString& vazio,
                                        const QString& indice)
{
    try {
        // The table is closed before the query, so a previous result is not kept if the query
        // throws. An empty result throws the caller's message and is handled like any other error,
        // where mostraErro also restores the cursor.
        QApplication::setOverrideCursor(Qt::WaitCursor);
        RelMemTable->close();
        consulta();
        if (RelMemTable->isEmpty()) throw Error(vazio);
        // An empty indice leaves the rows in the order the query produced.
        if (!indice.isEmpty()) RelMemTable->setIndexFieldNames(indice);
        ppReport1.dados = RelMemTable;
        QApplication::restoreOverrideCursor();
        return true;
    } catch (const std::exception& e) {
        mostraErro(TextoErro(e));
        return false;
    }
}

void TModeloRelatorio::keyPressEvent(QKeyEvent* e)
{
    // Esc is routed through close(), so closeEvent's checks and table reset run, as they do for
    // BotaoFechar; other keys keep QDialog's handling.
    if (e->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QDialog::keyPressEvent(e);
}

void TModeloRelatorio::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    QApplication::restoreOverrideCursor();
    // showEvent fires on every show, including after a minimise; mostrado_ makes FormShow run only
    // the first time.
    if (mostrado_) return;
    mostrado_ = true;
    FormShow();
}

QGroupBox* TModeloRelatorio::adicionaPeriodo(const QString& nome, const QString& titulo, DBDateEdit*& de,
                                             DBDateEdit*& ate, const QString& separador)
{
    // The box is created without a parent; adicionaFiltro reparents it into the filter area.
    auto* g = new QGroupBox(titulo);
    g->setObjectName(nome);
    de = new DBDateEdit(g);
    de->setObjectName(QStringLiteral("frData1"));
    ate = new DBDateEdit(g);
    ate->setObjectName(QStringLiteral("frData2"));
    auto* lay = new QHBoxLayout(g);
    lay->addWidget(de);
    lay->addWidget(new QLabel(separador, g));
    lay->addWidget(ate);
    lay->addStretch(1);
    adicionaFiltro(g);
    return g;
}

void TModeloRelatorio::closeEvent(QCloseEvent* e)
{
    // Refusing the close keeps the dialog and its report alive while a layout is still running
    // inside processEvents.
    if (compondo_) {
        e->ignore();
        return;
    }
    // FormCloseQuery / FormClose.
    if (BotaoVisualiza->isVisible()) BotaoVisualiza->setFocus();
    QApplication::restoreOverrideCursor();
    // Leaves the shared table unfiltered and in natural order for the next form that uses it; the
    // loaded rows stay.
    if (RelMemTable) {
        RelMemTable->setFiltered(false);
        RelMemTable->setIndexFieldNames(QString());
    }
    QDialog::closeEvent(e);
}

} // namespace orv
