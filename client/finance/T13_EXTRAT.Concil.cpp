/*
 * Bank reconciliation form: the clerk picks an account and a bank file, imports it to the server
 * and works through the statement lines it brought. Lines come back with a state and, when the
 * server found one, a proposed entry. The form copies them into MemLinhas, adds its own mark,
 * situation and display columns, and keeps per-state counts and sums for the summary. Unmarked
 * proposals (desmarcadas_) and hand-chosen entries (escolhidas_) are kept by line number so each
 * reload re-applies them. Every action sends lines through envia and then reloads, which also
 * recomputes the balance check.
 */
#include "finance/T13_EXTRAT.Concil.h"

#include "Error.h"
#include "core/FormRegistry.h"
#include "registers/Frame.LookupBancos.h"
#include "registers/Frame.LookupCCusto.h"
#include "registers/Frame.LookupClient.h"
#include "registers/Frame.LookupFornec.h"
#include "registers/Frame.LookupPlaCon.h"
#include "registers/FormModelo.Cadastros.h"
#include "server/DataModule.h"
#include "server/FuncTAB_HORSE.h"
#include "widgets/DBGrid.h"
#include "widgets/DBLookupCombo.h"
#include "widgets/DataSource.h"
#include "widgets/DialogoPergunta.h"
#include "widgets/EnterAsTab.h"

#include <QApplication>
#include <functional>
#include <QCloseEvent>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QSettings>
#include <QStandardPaths>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

namespace orv {

ORV_REGISTRA_FORMULARIO(TFormT13_EXTRAT_Concil);

namespace {

// kRotina goes with every server call of this form; kFlagLinhas serves the import, the line
// queries and the line actions, kFlagExtratos only the statement list.
const QString kRotina = QStringLiteral("FormT13_EXTRAT_Concil");
// Configuration key holding the folder the file dialog opens in.
const QString kChavePasta = QStringLiteral("INDICE/PastaExtratos");
constexpr int kFlagLinhas = 70;
constexpr int kFlagExtratos = 71;

// Function-local statics shared by every instance of the form: when set, the file is taken from
// here instead of asking the clerk.
std::optional<QString>& arquivoAutomatico()
{
    static std::optional<QString> a;
    return a;
}

// The same for the motive of an ignored line; pedeMotivo returns it trimmed.
std::optional<QString>& motivoAutomatico()
{
    static std::optional<QString> m;
    return m;
}

// The candidates of one line, best first; Enter or a double click takes the one under the cursor.
class DialogoCandidatos : public QDialog
{
public:
    // The dialog shows the rows of 'candidatos' directly; whichever record is current when it is
    // accepted is the choice, read back by the caller.
    DialogoCandidatos(QWidget* pai, MemTable* candidatos, const QString& linha) : QDialog(pai)
    {
        setObjectName(QStringLiteral("DialogoCandidatos"));
        setWindowTitle(QStringLiteral("Escolher o lançamento da linha"));
        auto* rotulo = new QLabel(linha, this);
        rotulo->setWordWrap(true);
        ds_ = new DataSource(this, candidatos);
        grade = new DBGrid(this);
        grade->setObjectName(QStringLiteral("GridCandidatos"));
        grade->setDataSource(ds_);
        grade->setColumns({{QStringLiteral("qPontos"), QStringLiteral("Pontos"), 52},
                           {QStringLiteral("qSituacaoC"), QStringLiteral("Situação"), 110},
                           {QStringLiteral("qData"), QStringLiteral("Data"), 80, Qt::AlignCenter},
                           {QStringLiteral("qValor"), QStringLiteral("Valor"), 95},
                           {QStringLiteral("qProposta"), QStringLiteral("Lançamento"), 330}});
        // Tab leaves the grid for the buttons.
        grade->setTabKeyNavigation(false);
        grade->setMinimumSize(720, 260);
        // The dialog watches the grid's keys itself, in eventFilter below.
        grade->installEventFilter(this);
        // A double click takes the row under the cursor at once.
        connect(grade, &QAbstractItemView::doubleClicked, this, [this] { accept(); });
        auto* ok = new QPushButton(QStringLiteral("OK"), this);
        ok->setObjectName(QStringLiteral("BotaoOK"));
        // OK stays off when there is nothing to choose.
        ok->setEnabled(candidatos->active() && !candidatos->isEmpty());
        auto* cancela = new QPushButton(QStringLiteral("Cancelar"), this);
        cancela->setObjectName(QStringLiteral("BotaoCancelar"));
        connect(ok, &QPushButton::clicked, this, &QDialog::accept);
        connect(cancela, &QPushButton::clicked, this, &QDialog::reject);
        auto* botoes = new QHBoxLayout;
        botoes->addWidget(new QLabel(QStringLiteral("Enter escolhe o lançamento selecionado; Esc volta sem escolher."), this), 1);
        botoes->addWidget(ok);
        botoes->addWidget(cancela);
        auto* lay = new QVBoxLayout(this);
        lay->addWidget(rotulo);
        lay->addWidget(grade, 1);
        lay->addLayout(botoes);
        grade->setFocus();
    }
    DBGrid* grade;

protected:
    bool eventFilter(QObject* o, QEvent* e) override
    {
        // Enter is always swallowed in the grid; it accepts only when the table has rows, so an
        // empty list never closes as a choice.
        if (o == grade && e->type() == QEvent::KeyPress) {
            const int k = static_cast<QKeyEvent*>(e)->key();
            if (k == Qt::Key_Return || k == Qt::Key_Enter) {
                if (ds_->dataSet() && !ds_->dataSet()->isEmpty()) accept();
                return true;
            }
        }
        return QDialog::eventFilter(o, e);
    }

private:
    DataSource* ds_;
};

QString dinheiro(Money v)
{
    // Two decimals with thousands grouping, matching the grid's display format for T14_Valor.
    return v.format(u"###,##0.00");
}

QString dataBR(const QDate& d)
{
    // Day, month and four-digit year, zero-padded.
    return d.toString(QStringLiteral("dd/MM/yyyy"));
}

// Debits in red, as in the bank's own statement.
class DelegadoValor : public QStyledItemDelegate
{
public:
    DelegadoValor(MemTable* t, QObject* parent) : QStyledItemDelegate(parent), tabela_(t) {}

protected:
    // Colours a value red when its row's T14_Valor is below zero, with a lighter red while the row
    // is selected; null values and rows past the end of the table keep the default colours.
    void initStyleOption(QStyleOptionViewItem* o, const QModelIndex& i) const override
    {
        QStyledItemDelegate::initStyleOption(o, i);
        // The column is looked up by name on each paint, so the delegate keeps working after
        // carregaLinhas rebuilds the fields; the QPointer makes a deleted table read as no column.
        const int c = tabela_ ? tabela_->fieldIndex(QStringLiteral("T14_Valor")) : -1;
        if (c < 0 || i.row() >= tabela_->recordCount() || tabela_->isNullAt(i.row(), c)) return;
        if (tabela_->moneyAt(i.row(), c) < Money()) {
            o->palette.setColor(QPalette::Text, QColor(0xc0, 0x10, 0x10));
            o->palette.setColor(QPalette::HighlightedText, QColor(0xff, 0xd0, 0xd0));
        }
    }

private:
    QPointer<MemTable> tabela_;
};

// "Lançar": the entry a line stands for and the books lack. OK sends it ('envia' answers whether
// the server took it); a refusal keeps the dialog open with what was typed.
class DialogoLancamento : public QDialog
{
public:
    DialogoLancamento(QWidget* pai, bool credito, const QString& filial, const QString& linha, const QString& historico,
                      const QString& documento)
        : QDialog(pai)
    {
        setObjectName(QStringLiteral("DialogoLancamento"));
        // credito picks the receipt side, a client lookup and plan filter "1"; otherwise a
        // supplier lookup and plan filter "0".
        setWindowTitle(credito ? QStringLiteral("Lançar recebimento da linha do extrato")
                               : QStringLiteral("Lançar pagamento da linha do extrato"));
        auto* rotulo = new QLabel(linha, this);
        rotulo->setWordWrap(true);
        if (credito) {
            auto* c = new TFrame_LookupClient(this);
            c->AtivaFiltro(filial, QStringLiteral("Inclui"));
            parceiro = c->frLookupCliente;
            frameParceiro = c;
        } else {
            auto* f = new TFrame_LookupFornec(this);
            f->AtivaFiltro(filial, QStringLiteral("Inclui"));
            parceiro = f->frLookupFornec;
            frameParceiro = f;
        }
        auto* p = new TFrame_LookupPlaCon(this);
        p->AtivaFiltro(filial, QStringLiteral("Inclui"), credito ? QStringLiteral("1") : QStringLiteral("0"));
        plano = p->frLookupPlano;
        auto* cc = new TFrame_LookupCCusto(this);
        cc->AtivaFiltro(filial, QStringLiteral("Inclui"));
        centro = cc->frLookupCCusto;
        // The texts are cut to the lengths the boxes accept: 60 for the history, 10 for the
        // document.
        frHistorico = new QLineEdit(historico.left(60), this);
        frHistorico->setObjectName(QStringLiteral("frHistorico"));
        frHistorico->setMaxLength(60);
        frDocumento = new QLineEdit(documento.left(10), this);
        frDocumento->setObjectName(QStringLiteral("frDocumento"));
        frDocumento->setMaxLength(10);
        auto* rotHist = new QLabel(QStringLiteral("&Histórico"), this);
        rotHist->setBuddy(frHistorico);
        auto* rotDoc = new QLabel(QStringLiteral("D&ocumento"), this);
        rotDoc->setBuddy(frDocumento);
        auto* ok = new QPushButton(QStringLiteral("OK"), this);
        ok->setObjectName(QStringLiteral("BotaoOK"));
        auto* cancela = new QPushButton(QStringLiteral("Cancelar"), this);
        cancela->setObjectName(QStringLiteral("BotaoCancelar"));
        for (QPushButton* b : {ok, cancela})
            b->setAutoDefault(false);
        // Enter goes from field to field as in every form, and presses OK when it has the focus.
        new EnterAsTab(this);
        connect(ok, &QPushButton::clicked, this, [this] {
            // Without an envia set, OK does nothing at all.
            if (envia && envia(*this)) accept();
        });
        connect(cancela, &QPushButton::clicked, this, &QDialog::reject);
        auto* lay = new QVBoxLayout(this);
        lay->addWidget(rotulo);
        // frameParceiro holds whichever partner frame was made, so the layout needs no branch.
        lay->addWidget(frameParceiro);
        lay->addWidget(p);
        lay->addWidget(cc);
        lay->addWidget(rotHist);
        lay->addWidget(frHistorico);
        lay->addWidget(rotDoc);
        lay->addWidget(frDocumento);
        auto* botoes = new QHBoxLayout;
        botoes->addStretch();
        botoes->addWidget(ok);
        botoes->addWidget(cancela);
        lay->addLayout(botoes);
        setMinimumWidth(460);
        parceiro->setFocus();
    }
    QWidget* frameParceiro;
    DBLookupCombo* parceiro;
    DBLookupCombo* plano;
    DBLookupCombo* centro;
    QLineEdit* frHistorico;
    QLineEdit* frDocumento;
    std::function<bool(DialogoLancamento&)> envia;
};

QString pastaExtratos()
{
    if (DM) {
        // The folder comes from the INI-format configuration file the data module names.
        const QString p = QSettings(DM->arquivoConfig(), QSettings::IniFormat).value(kChavePasta).toString();
        // The saved folder is used only when it is set and still exists; otherwise Downloads, and
        // the home folder when Downloads is missing.
        if (!p.trimmed().isEmpty() && QFileInfo(p).isDir()) return p;
    }
    const QString d = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    return QFileInfo(d).isDir() ? d : QDir::homePath();
}

} // namespace

QString TFormT13_EXTRAT_Concil::textoEstado(int estado)
{
    switch (estado) {
    case AConciliar: return QStringLiteral("A conciliar");
    case Conciliada: return QStringLiteral("Conciliada");
    case Quitou: return QStringLiteral("Quitou lançamento");
    case Criou: return QStringLiteral("Lançamento criado");
    case Ignorada: return QStringLiteral("Ignorada");
    }
    // Unknown states give an empty text.
    return {};
}

void TFormT13_EXTRAT_Concil::setArquivoExtratoAutomatico(std::optional<QString> arquivo)
{
    // std::nullopt clears it and the dialog is used again.
    arquivoAutomatico() = std::move(arquivo);
}

void TFormT13_EXTRAT_Concil::setMotivoAutomatico(std::optional<QString> motivo)
{
    motivoAutomatico() = std::move(motivo);
}

TFormT13_EXTRAT_Concil::TFormT13_EXTRAT_Concil(QWidget* parent)
    : QWidget(parent), MemLinhas(new MemTable(this)), MemExtratos(new MemTable(this)), MemCandidatos(new MemTable(this))
{
    // MemLinhas feeds the line grid, MemExtratos backs the statement combo, MemCandidatos the
    // choice dialog.
    MemCandidatos->setObjectName(QStringLiteral("MemCandidatos"));
    setObjectName(QStringLiteral("FormT13_EXTRAT_Concil"));
    setWindowTitle(QStringLiteral("Conciliação Bancária"));
    MemLinhas->setObjectName(QStringLiteral("MemLinhas"));
    MemExtratos->setObjectName(QStringLiteral("MemExtratos"));
    // dsLinhas_ joins MemLinhas to the grid; the grid and the value delegate read the same table.
    dsLinhas_ = new DataSource(this, MemLinhas);

    // ---- account and file -------------------------------------------------------------------
    auto* caixaConta = new QGroupBox(QStringLiteral(" Conta bancária e arquivo do banco "), this);
    caixaConta->setObjectName(QStringLiteral("GroupBoxConta"));
    Frame_LookupBancos = new TFrame_LookupBancos(caixaConta);
    Frame_LookupBancos->setMinimumWidth(300);
    LabelArquivo = new QLabel(QStringLiteral("Nenhum arquivo escolhido."), caixaConta);
    LabelArquivo->setObjectName(QStringLiteral("LabelArquivo"));
    LabelArquivo->setTextInteractionFlags(Qt::TextSelectableByMouse);
    BotaoArquivo = new QPushButton(QStringLiteral("Escolher &arquivo..."), caixaConta);
    BotaoArquivo->setObjectName(QStringLiteral("BotaoArquivo"));
    BotaoArquivo->setToolTip(QStringLiteral("Escolhe o extrato (OFX) ou o arquivo de retorno (CNAB) do banco."));
    BotaoImportar = new QPushButton(QStringLiteral("Im&portar"), caixaConta);
    BotaoImportar->setObjectName(QStringLiteral("BotaoImportar"));
    BotaoImportar->setToolTip(QStringLiteral("Envia o arquivo ao servidor. Linhas já importadas não se repetem."));
    auto* colArquivo = new QVBoxLayout;
    colArquivo->setSpacing(1);
    auto* rotArquivo = new QLabel(QStringLiteral("Arquivo do banco"), caixaConta);
    colArquivo->addWidget(rotArquivo);
    auto* linhaArquivo = new QHBoxLayout;
    linhaArquivo->addWidget(LabelArquivo, 1);
    linhaArquivo->addWidget(BotaoArquivo);
    linhaArquivo->addWidget(BotaoImportar);
    colArquivo->addLayout(linhaArquivo);
    auto* layConta = new QHBoxLayout(caixaConta);
    layConta->addWidget(Frame_LookupBancos, 2);
    layConta->addSpacing(12);
    layConta->addLayout(colArquivo, 3);

    // ---- statement and filter ---------------------------------------------------------------
    ComboExtrato = new QComboBox(this);
    ComboExtrato->setObjectName(QStringLiteral("ComboExtrato"));
    ComboExtrato->setMinimumWidth(420);
    ComboExtrato->setToolTip(QStringLiteral("Extratos já importados desta conta, do mais recente ao mais antigo."));
    ComboEstado = new QComboBox(this);
    ComboEstado->setObjectName(QStringLiteral("ComboEstado"));
    // The four items line up by index with the four filters of aplicaFiltroEstado.
    ComboEstado->addItems({QStringLiteral("Todas"), QStringLiteral("A conciliar"), QStringLiteral("Conciliadas"),
                           QStringLiteral("Ignoradas")});
    auto* rotExtrato = new QLabel(QStringLiteral("&Extrato:"), this);
    rotExtrato->setBuddy(ComboExtrato);
    auto* rotEstado = new QLabel(QStringLiteral("&Mostrar:"), this);
    rotEstado->setBuddy(ComboEstado);
    auto* barra = new QHBoxLayout;
    barra->addWidget(rotExtrato);
    barra->addWidget(ComboExtrato, 1);
    barra->addSpacing(16);
    barra->addWidget(rotEstado);
    barra->addWidget(ComboEstado);

    // ---- lines ----------------------------------------------------------------------------
    GridLinhas = new DBGrid(this);
    GridLinhas->setObjectName(QStringLiteral("GridLinhas"));
    GridLinhas->setDataSource(dsLinhas_);
    // Widths that fit a 1024-pixel screen; a wider window gives the room back to every column.
    GridLinhas->setColumns({{QStringLiteral("qSelecao"), QStringLiteral("Conf."), 38, Qt::AlignCenter},
                            {QStringLiteral("T14_Linha"), QStringLiteral("Linha"), 42},
                            {QStringLiteral("T14_Data"), QStringLiteral("Data"), 82, Qt::AlignCenter},
                            {QStringLiteral("T14_Valor"), QStringLiteral("Valor"), 90},
                            {QStringLiteral("T14_Historico"), QStringLiteral("Histórico"), 160},
                            {QStringLiteral("T14_Documento"), QStringLiteral("Documento"), 72},
                            {QStringLiteral("qSituacao"), QStringLiteral("Situação"), 125},
                            {QStringLiteral("qMostra"), QStringLiteral("Proposta / lançamento"), 215},
                            {QStringLiteral("qPontos"), QStringLiteral("Pontos"), 48}});
    // Column 3 is T14_Valor in the list above (0 mark, 1 line, 2 date, 3 value), so the red
    // colouring lands on the value.
    GridLinhas->setItemDelegateForColumn(3, new DelegadoValor(MemLinhas, GridLinhas));
    GridLinhas->setToolTip(QStringLiteral("Espaço marca ou desmarca a linha; Enter confirma as propostas marcadas."));
    // Tab leaves the grid for the buttons, as in every form; the arrows move between lines.
    GridLinhas->setTabKeyNavigation(false);
    // Keys in the grid reach eventFilter first: Space marks, F4 chooses, Enter confirms.
    GridLinhas->installEventFilter(this);
    // On each resize the grid's columns are refitted.
    connect(GridLinhas, &DBGrid::resized, this, [this] { RedimensionaDBGrid(GridLinhas); });
    connect(GridLinhas, &QAbstractItemView::clicked, this, [this](const QModelIndex& i) {
        // A click in column 0, the mark, toggles it; a double click in any other column opens the
        // choice below.
        if (i.isValid() && i.column() == 0) MarcaLinha();
    });

    LabelResumo = new QLabel(this);
    LabelResumo->setObjectName(QStringLiteral("LabelResumo"));
    LabelResumo->setTextFormat(Qt::RichText);
    LabelResumo->setWordWrap(true);
    LabelResumo->setFrameShape(QFrame::StyledPanel);
    LabelResumo->setMargin(6);
    LabelResumo->setTextInteractionFlags(Qt::TextSelectableByMouse);

    // ---- buttons ----------------------------------------------------------------------------
    BotaoConfirmar = new QPushButton(QStringLiteral("&Confirmar"), this);
    BotaoConfirmar->setObjectName(QStringLiteral("BotaoConfirmar"));
    BotaoConfirmar->setToolTip(QStringLiteral("Confirma as propostas das linhas marcadas (Enter na grade)."));
    BotaoIgnorar = new QPushButton(QStringLiteral("&Ignorar"), this);
    BotaoIgnorar->setObjectName(QStringLiteral("BotaoIgnorar"));
    BotaoIgnorar->setToolTip(QStringLiteral("Deixa a linha selecionada fora da conciliação, com o motivo."));
    BotaoDesfazer = new QPushButton(QStringLiteral("&Desfazer"), this);
    BotaoDesfazer->setObjectName(QStringLiteral("BotaoDesfazer"));
    BotaoDesfazer->setToolTip(QStringLiteral("Volta a linha selecionada (conciliada ou ignorada) para a conciliar."));
    BotaoFechar = new QPushButton(QStringLiteral("Fechar"), this);
    BotaoFechar->setObjectName(QStringLiteral("BotaoFechar"));
    auto* botoes = new QHBoxLayout;
    BotaoEscolher = new QPushButton(QStringLiteral("E&scolher... (F4)"), this);
    BotaoEscolher->setObjectName(QStringLiteral("BotaoEscolher"));
    BotaoEscolher->setToolTip(QStringLiteral("Mostra os lançamentos que a linha pode conciliar para escolher um."));
    BotaoDesfazerTodas = new QPushButton(QStringLiteral("Desfazer &todas"), this);
    BotaoDesfazerTodas->setObjectName(QStringLiteral("BotaoDesfazerTodas"));
    BotaoDesfazerTodas->setToolTip(QStringLiteral("Volta todas as linhas já decididas deste extrato para conciliar, "
                                                  "desfazendo as quitações e os lançamentos que elas fizeram."));
    BotaoLancar = new QPushButton(QStringLiteral("&Lançar..."), this);
    BotaoLancar->setObjectName(QStringLiteral("BotaoLancar"));
    BotaoLancar->setToolTip(QStringLiteral("Cria o lançamento que falta nos livros (uma tarifa, um rendimento), já "
                                           "quitado na data da linha por esta conta."));
    // No button becomes the default, so Enter in a field never presses one by itself.
    for (QPushButton* b : {BotaoArquivo, BotaoImportar, BotaoConfirmar, BotaoEscolher, BotaoLancar, BotaoIgnorar,
                           BotaoDesfazer, BotaoDesfazerTodas, BotaoFechar})
        b->setAutoDefault(false);
    botoes->addWidget(BotaoConfirmar);
    botoes->addWidget(BotaoIgnorar);
    botoes->addWidget(BotaoEscolher);
    botoes->addWidget(BotaoLancar);
    botoes->addWidget(BotaoDesfazer);
    botoes->addWidget(BotaoDesfazerTodas);
    botoes->addStretch();
    botoes->addWidget(BotaoFechar);

    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(6, 6, 6, 6);
    lay->addWidget(caixaConta);
    lay->addLayout(barra);
    lay->addWidget(GridLinhas, 1);
    lay->addWidget(LabelResumo);
    lay->addLayout(botoes);

    // Keyboard: the account, the file, the import, the statement, the filter, the lines, the
    // actions. Enter moves on (and presses a focused button); in the grid it confirms.
    QWidget* ordem[] = {Frame_LookupBancos->frLookupBanco, BotaoArquivo, BotaoImportar, ComboExtrato, ComboEstado,
                        GridLinhas, BotaoConfirmar, BotaoEscolher, BotaoLancar, BotaoIgnorar, BotaoDesfazer,
                        BotaoDesfazerTodas, BotaoFechar};
    // Chains each widget to the next: 13 widgets give 12 setTabOrder calls.
    for (size_t i = 0; i + 1 < std::size(ordem); ++i)
        setTabOrder(ordem[i], ordem[i + 1]);
    enterAsTab_ = new EnterAsTab(this);

    connect(Frame_LookupBancos->frLookupBanco, &DBLookupCombo::keyValueChanged, this, [this] { contaMudou(); });
    connect(BotaoArquivo, &QPushButton::clicked, this, &TFormT13_EXTRAT_Concil::BotaoArquivoClick);
    connect(BotaoImportar, &QPushButton::clicked, this, &TFormT13_EXTRAT_Concil::BotaoImportarClick);
    connect(ComboExtrato, &QComboBox::currentIndexChanged, this, [this] {
        // A different statement forgets the clerk's unmarks before its lines load.
        desmarcadas_.clear();
        carregaLinhas();
    });
    connect(ComboEstado, &QComboBox::currentIndexChanged, this, [this] { aplicaFiltroEstado(); });
    connect(BotaoConfirmar, &QPushButton::clicked, this, &TFormT13_EXTRAT_Concil::BotaoConfirmarClick);
    connect(BotaoIgnorar, &QPushButton::clicked, this, &TFormT13_EXTRAT_Concil::BotaoIgnorarClick);
    connect(BotaoDesfazer, &QPushButton::clicked, this, &TFormT13_EXTRAT_Concil::BotaoDesfazerClick);
    connect(BotaoEscolher, &QPushButton::clicked, this, &TFormT13_EXTRAT_Concil::BotaoEscolherClick);
    connect(BotaoLancar, &QPushButton::clicked, this, &TFormT13_EXTRAT_Concil::BotaoLancarClick);
    connect(BotaoDesfazerTodas, &QPushButton::clicked, this, &TFormT13_EXTRAT_Concil::BotaoDesfazerTodasClick);
    connect(GridLinhas, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& i) {
        if (i.isValid() && i.column() != 0) BotaoEscolherClick();
    });
    connect(BotaoFechar, &QPushButton::clicked, this, &QWidget::close);
    // Moving between lines re-enables the buttons for the new line's state.
    connect(MemLinhas, &MemTable::currentRowChanged, this, [this] { atualizaBotoes(); });

    // The form starts with the prompt for an account and file and with buttons set for an empty
    // list.
    atualizaResumo();
    atualizaBotoes();
}

void TFormT13_EXTRAT_Concil::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    // Only the first show fills the account lookup and focuses it.
    if (mostrado_) return;
    mostrado_ = true;
    // The accounts of the working branch and the shared ones.
    Frame_LookupBancos->AtivaFiltro(QString::number(DM ? DM->vNumFilial : 0), QStringLiteral("Inclui"));
    Frame_LookupBancos->frLookupBanco->setFocus(Qt::OtherFocusReason);
}

void TFormT13_EXTRAT_Concil::keyPressEvent(QKeyEvent* e)
{
    // F4 and Esc work anywhere in the form; inside the grid F4 is caught earlier by eventFilter.
    if (e->key() == Qt::Key_F4) {
        BotaoEscolherClick();
        return;
    }
    if (e->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QWidget::keyPressEvent(e);
}

void TFormT13_EXTRAT_Concil::closeEvent(QCloseEvent* e)
{
    setAttribute(Qt::WA_DeleteOnClose); // the tab sheet goes with the form
    QWidget::closeEvent(e);
}

bool TFormT13_EXTRAT_Concil::eventFilter(QObject* o, QEvent* e)
{
    if (o == GridLinhas && e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        if (k->key() == Qt::Key_Space) {
            MarcaLinha();
            // Returning true keeps the grid and EnterAsTab from also acting on the key.
            return true;
        }
        if (k->key() == Qt::Key_F4) {
            BotaoEscolherClick();
            return true;
        }
        // An auto-repeated Enter from a held key is not taken as a confirmation.
        if ((k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) && !k->isAutoRepeat()) {
            BotaoConfirmarClick();
            return true;
        }
    }
    return QWidget::eventFilter(o, e);
}

void TFormT13_EXTRAT_Concil::mostraErro(const QString& texto)
{
    // Catch blocks that follow setOverrideCursor rely on this to take the wait cursor down.
    QApplication::restoreOverrideCursor();
    if (DM) DM->MyMessage(texto, QStringLiteral("OK"), this, TipoMensagem::Erro);
}

// ---- account, file, import -------------------------------------------------------------------

qint64 TFormT13_EXTRAT_Concil::extratoAtual() const
{
    // No selection (index -1) reads as statement 0, which every caller treats as none.
    return ComboExtrato->currentIndex() < 0 ? 0 : ComboExtrato->currentData().toLongLong();
}

void TFormT13_EXTRAT_Concil::setArquivo(const QString& caminho)
{
    arquivo_ = caminho;
    // The label shows only the file name; the tooltip keeps the full path with the platform's
    // separators.
    LabelArquivo->setText(caminho.isEmpty() ? QStringLiteral("Nenhum arquivo escolhido.")
                                            : QFileInfo(caminho).fileName());
    LabelArquivo->setToolTip(QDir::toNativeSeparators(caminho));
}

void TFormT13_EXTRAT_Concil::contaMudou()
{
    // Line numbers from another account's statements no longer apply, so both sets are emptied; 0
    // asks for no particular statement.
    desmarcadas_.clear();
    escolhidas_.clear();
    carregaExtratos(0);
}

void TFormT13_EXTRAT_Concil::BotaoArquivoClick()
{
    QString escolhido;
    // The automatic file skips the dialog and also leaves the saved folder untouched.
    if (arquivoAutomatico()) {
        escolhido = *arquivoAutomatico();
    } else {
        QFileDialog dlg(this, QStringLiteral("Arquivo do banco"), pastaExtratos(),
                        QStringLiteral("Arquivos do banco (*.ofx *.ret *.txt);;Todos os arquivos (*)"));
        dlg.setObjectName(QStringLiteral("OpenDialog"));
        // The labels set below apply to Qt's own dialog, not the native one.
        dlg.setOption(QFileDialog::DontUseNativeDialog, true);
        dlg.setAcceptMode(QFileDialog::AcceptOpen);
        dlg.setFileMode(QFileDialog::ExistingFile);
        dlg.setLabelText(QFileDialog::LookIn, QStringLiteral("Examinar:"));
        dlg.setLabelText(QFileDialog::FileName, QStringLiteral("Nome do arquivo:"));
        dlg.setLabelText(QFileDialog::FileType, QStringLiteral("Tipo:"));
        dlg.setLabelText(QFileDialog::Accept, QStringLiteral("Abrir"));
        dlg.setLabelText(QFileDialog::Reject, QStringLiteral("Cancelar"));
        if (dlg.exec() == QDialog::Accepted && !dlg.selectedFiles().isEmpty())
            escolhido = dlg.selectedFiles().constFirst();
    }
    if (escolhido.isEmpty()) return;
    setArquivo(escolhido);
    // The chosen file's folder becomes the starting folder next time.
    if (DM && !arquivoAutomatico()) DM->gravaConfig(QStringLiteral("PastaExtratos"), QFileInfo(escolhido).absolutePath());
    BotaoImportar->setFocus(Qt::OtherFocusReason);
}

void TFormT13_EXTRAT_Concil::BotaoImportarClick()
{
    const qint64 conta = Frame_LookupBancos->frLookupBanco->keyValue();
    // A negative key or an empty display text both mean no account is chosen.
    if (conta < 0 || Frame_LookupBancos->frLookupBanco->displayText().isEmpty()) {
        mostraErro(QStringLiteral("É necessário informar a conta bancária."));
        Frame_LookupBancos->frLookupBanco->setFocus();
        return;
    }
    if (arquivo_.isEmpty()) {
        mostraErro(QStringLiteral("Escolha o arquivo do banco a importar."));
        BotaoArquivo->setFocus();
        return;
    }
    QFile f(arquivo_);
    if (!f.open(QIODevice::ReadOnly)) {
        mostraErro(QStringLiteral("Não foi possível abrir o arquivo %1.").arg(QDir::toNativeSeparators(arquivo_)));
        return;
    }
    // The whole file is read at once and sent as Base64 text in a memo field of a one-row table,
    // with the account and the file name cut to 200 characters.
    const QByteArray conteudo = f.readAll();
    f.close();

    MemTable envio;
    envio.addField(QStringLiteral("T13_NumBanco"), FieldType::Integer);
    envio.addField(QStringLiteral("T13_Arquivo"), FieldType::String, 200);
    envio.addField(QStringLiteral("qConteudo"), FieldType::Memo);
    envio.open();
    envio.append();
    envio.fieldByName(QStringLiteral("T13_NumBanco"))->setAsLargeInt(conta);
    envio.fieldByName(QStringLiteral("T13_Arquivo"))->setAsString(QFileInfo(arquivo_).fileName().left(200));
    envio.fieldByName(QStringLiteral("qConteudo"))->setAsString(QString::fromLatin1(conteudo.toBase64()));
    envio.post();

    qint64 extrato = 0;
    try {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        // The answer is the number of the statement the import made.
        extrato = GravaDados(envio, kFlagLinhas, kRotina, true);
        QApplication::restoreOverrideCursor();
    } catch (const std::exception& e) {
        mostraErro(TextoErro(e));
        return;
    }
    if (extrato <= 0) return; // the session ended (a new sign-in was asked)

    // Reloading selects the new statement when it brought lines. MemExtratos holds every
    // statement, even one the combo skips, so its row still gives the counts; e.g. 0 new and 12
    // repeated is reported.
    carregaExtratos(extrato);
    // Both counts stay 0 when the statement is not found.
    int novas = 0, repetidas = 0;
    if (MemExtratos->active() && MemExtratos->locate(QStringLiteral("T13_NumExtrato"), extrato)) {
        novas = MemExtratos->fieldByName(QStringLiteral("T13_Linhas"))->asInteger();
        repetidas = MemExtratos->fieldByName(QStringLiteral("T13_Repetidas"))->asInteger();
    }
    // Singular and plural follow each count, e.g. 1 "linha nova" and 3 "importadas".
    if (DM)
        DM->MyMessage(QStringLiteral("Extrato importado: %1 %2, %3 já %4.")
                          .arg(novas)
                          .arg(novas == 1 ? QStringLiteral("linha nova") : QStringLiteral("linhas novas"))
                          .arg(repetidas)
                          .arg(repetidas == 1 ? QStringLiteral("importada") : QStringLiteral("importadas")),
                      QStringLiteral("OK"), this, TipoMensagem::Informacao);
    GridLinhas->setFocus(Qt::OtherFocusReason);
}

// The account's statements that brought lines, newest first; 'escolher' is selected when it is
// one of them, otherwise the newest.
void TFormT13_EXTRAT_Concil::carregaExtratos(qint64 escolher)
{
    const qint64 conta = Frame_LookupBancos->frLookupBanco->keyValue();
    const qint64 anterior = extratoAtual();
    // Blocks currentIndexChanged while refilling, so the combo's handler neither reloads lines for
    // each item nor clears desmarcadas_; carregaLinhas is called once at the end.
    const QSignalBlocker bloqueio(ComboExtrato);
    ComboExtrato->clear();
    MemExtratos->close();
    // A negative key leaves MemExtratos closed and the combo empty.
    if (conta >= 0) {
        try {
            ConsultaDados(*MemExtratos, kFlagExtratos, QString::number(conta), false, kRotina);
        } catch (const std::exception& e) {
            mostraErro(TextoErro(e));
        }
    }
    if (MemExtratos->active()) {
        for (MemExtratos->first(); !MemExtratos->eof(); MemExtratos->next()) {
            const int linhas = MemExtratos->fieldByName(QStringLiteral("T13_Linhas"))->asInteger();
            if (linhas <= 0) continue; // a re-import that brought nothing new
            const QDate ini = MemExtratos->fieldByName(QStringLiteral("T13_DataInicio"))->asDate();
            const QDate fim = MemExtratos->fieldByName(QStringLiteral("T13_DataFim"))->asDate();
            // Both dates give "start a end"; with only one valid, that one alone is shown.
            QString periodo = ini.isValid() && fim.isValid() ? dataBR(ini) + QStringLiteral(" a ") + dataBR(fim)
                              : fim.isValid()                ? dataBR(fim)
                                                             : dataBR(ini);
            const QString texto =
                QStringLiteral("%1  %2  —  %3  (%4 %5, importado em %6)")
                    .arg(MemExtratos->fieldByName(QStringLiteral("T13_Formato"))->asString(), periodo,
                         MemExtratos->fieldByName(QStringLiteral("T13_Arquivo"))->asString())
                    .arg(linhas)
                    .arg(linhas == 1 ? QStringLiteral("linha") : QStringLiteral("linhas"))
                    .arg(MemExtratos->fieldByName(QStringLiteral("T13_Importacao"))
                             ->asDateTime()
                             .toString(QStringLiteral("dd/MM/yyyy HH:mm")));
            // simplified() collapses the pattern's double spaces, and any left by an empty field,
            // into single spaces; the item data is the statement number extratoAtual reads back.
            ComboExtrato->addItem(texto.simplified(),
                                  MemExtratos->fieldByName(QStringLiteral("T13_NumExtrato"))->asLargeInt());
        }
    }
    // Selection order: the asked statement, then the one shown before, then the first, which is
    // the newest; with no items the index becomes -1.
    int i = escolher > 0 ? ComboExtrato->findData(escolher) : -1;
    // A statement that brought nothing new is not listed: the clerk stays where he was.
    if (i < 0 && anterior > 0) i = ComboExtrato->findData(anterior);
    if (i < 0) i = 0;
    ComboExtrato->setCurrentIndex(ComboExtrato->count() ? i : -1);
    carregaLinhas();
}

// ---- the lines --------------------------------------------------------------------------------

void TFormT13_EXTRAT_Concil::consultaLinhas(MemTable& resposta, qint64 extrato)
{
    // Asked by statement number; each line comes back with the server's fields, among them its
    // state and any proposal.
    ConsultaDados(resposta, kFlagLinhas, QString::number(extrato), false, kRotina);
}

void TFormT13_EXTRAT_Concil::carregaLinhas()
{
    const qint64 extrato = extratoAtual();
    // The current line's number, taken before the table is rebuilt, lets the cursor return to it
    // afterwards.
    const qint64 atual = MemLinhas->active() && !MemLinhas->isEmpty()
                             ? MemLinhas->fieldByName(QStringLiteral("T14_NumLinha"))->asLargeInt()
                             : 0;
    MemTable resposta;
    if (extrato > 0) {
        try {
            QApplication::setOverrideCursor(Qt::WaitCursor);
            consultaLinhas(resposta, extrato);
            QApplication::restoreOverrideCursor();
        } catch (const std::exception& e) {
            mostraErro(TextoErro(e));
        }
    }
    // Controls are detached while the table is closed, its fields replaced and its rows refilled,
    // then reattached once at the end.
    MemLinhas->disableControls();
    MemLinhas->setFiltered(false);
    MemLinhas->close();
    MemLinhas->clearFields();
    // Counts, sums and the mark count are rebuilt from nothing out of the new lines.
    std::fill(std::begin(qtd_), std::end(qtd_), 0);
    std::fill(std::begin(soma_), std::end(soma_), Money());
    marcadas_ = 0;
    if (resposta.active()) {
        // The server's field definitions are copied as they come, so new server fields are carried
        // along without changes here.
        for (int i = 0; i < resposta.fieldCount(); ++i)
            MemLinhas->addField(resposta.fieldDef(i));
        // The clerk's marks and what the grid shows besides the server's fields.
        MemLinhas->addField(QStringLiteral("qSelecao"), FieldType::Boolean);
        MemLinhas->addField(QStringLiteral("qSituacao"), FieldType::String, 30);
        MemLinhas->addField(QStringLiteral("qMostra"), FieldType::String, 160);
        // qTitulos is added only when the server did not send it, so aplicaEscolha and envia can
        // rely on the field.
        if (!MemLinhas->findField(QStringLiteral("qTitulos")))
            MemLinhas->addField(QStringLiteral("qTitulos"), FieldType::String, 2000);
        MemLinhas->open();
        const int n = resposta.fieldCount();
        for (resposta.first(); !resposta.eof(); resposta.next()) {
            MemLinhas->append();
            // Server fields come first and in the same order, so index i matches in both tables.
            for (int i = 0; i < n; ++i)
                MemLinhas->field(i)->setValue(resposta.field(i)->value());
            const int estado = resposta.fieldByName(QStringLiteral("T14_Estado"))->asInteger();
            const QString proposta = resposta.fieldByName(QStringLiteral("qProposta"))->asString();
            const QString tipo = resposta.fieldByName(QStringLiteral("qTipo"))->asString();
            const qint64 numLinha = resposta.fieldByName(QStringLiteral("T14_NumLinha"))->asLargeInt();
            // A choice is kept only while its line is still to reconcile; once the line is
            // decided, the server's result wins.
            if (estado != AConciliar) escolhidas_.remove(numLinha);
            const auto escolha = escolhidas_.constFind(numLinha);
            if (escolha != escolhidas_.constEnd()) {
                // A kept choice overrides the server's proposal and cancels an earlier unmark, so
                // the line comes back marked.
                aplicaEscolha(*escolha);
                desmarcadas_.remove(numLinha);
            }
            // Proposed means still to reconcile, with either a server proposal in qTipo or a kept
            // choice; only proposed lines start marked, unless the clerk unmarked them.
            const bool proposto = estado == AConciliar && (!tipo.isEmpty() || escolha != escolhidas_.constEnd());
            const bool marcada = proposto && !desmarcadas_.contains(numLinha);
            MemLinhas->fieldByName(QStringLiteral("qSelecao"))->setAsBoolean(marcada);
            // States outside 0 to 4 are counted at the nearest end, e.g. 7 under 4.
            const int e = std::clamp(estado, 0, 4);
            ++qtd_[e];
            // Sums add each line's value to its state, e.g. ignored lines of -10,00 and 25,00 make
            // 15,00 under Ignoradas.
            soma_[e] += resposta.fieldByName(QStringLiteral("T14_Valor"))->asMoney();
            if (marcada) ++marcadas_;
            MemLinhas->fieldByName(QStringLiteral("qSituacao"))->setAsString(textoEstado(estado));
            QString mostra;
            if (estado == AConciliar) {
                const int candidatos = resposta.fieldByName(QStringLiteral("qCandidatos"))->asInteger();
                // What the proposal column shows for a line to reconcile, first match wins: a kept
                // choice, the server's proposal, a tie (three entries of equal value give "Empate:
                // 3 ..."), a single match with nothing else to back it, or none.
                if (escolha != escolhidas_.constEnd())
                    mostra = QStringLiteral("Escolhido: ") + escolha->texto;
                else if (proposto)
                    mostra = proposta;
                else if (candidatos > 1)
                    mostra = QStringLiteral("Empate: %1 lançamentos do mesmo valor").arg(candidatos);
                else if (candidatos == 1)
                    mostra = QStringLiteral("1 lançamento do mesmo valor, sem outros indícios");
                else
                    mostra = QStringLiteral("Nenhum lançamento do mesmo valor");
            } else if (estado == Ignorada) {
                mostra = resposta.fieldByName(QStringLiteral("T14_Motivo"))->asString();
            } else {
                // Decided lines show what they settled: T14_Tipo R, P or T names the kind; a group
                // in qTitulos, e.g. "101,102" with P, shows "Contas a pagar nº 101, 102"; any
                // other type without a group shows nothing.
                const QString t = resposta.fieldByName(QStringLiteral("T14_Tipo"))->asString();
                const qint64 k = resposta.fieldByName(QStringLiteral("T14_NumTitulo"))->asLargeInt();
                const QString nome = t == QLatin1String("R")   ? QStringLiteral("Conta a receber")
                                     : t == QLatin1String("P") ? QStringLiteral("Conta a pagar")
                                     : t == QLatin1String("T") ? QStringLiteral("Transferência")
                                                               : QString();
                const QString varios = resposta.fieldByName(QStringLiteral("qTitulos"))->asString();
                if (!varios.isEmpty())
                    mostra = QStringLiteral("%1 nº %2")
                                 .arg(t == QLatin1String("R") ? QStringLiteral("Contas a receber")
                                                              : QStringLiteral("Contas a pagar"),
                                      QString(varios).replace(u',', QStringLiteral(", ")));
                else if (!nome.isEmpty())
                    mostra = QStringLiteral("%1 nº %2").arg(nome).arg(k);
            }
            // Cut to the 160 characters the field holds.
            MemLinhas->fieldByName(QStringLiteral("qMostra"))->setAsString(mostra.left(160));
            MemLinhas->post();
        }
        // The value field gets the grouped two-decimal display once filled.
        if (Field* f = MemLinhas->findField(QStringLiteral("T14_Valor")))
            f->setDisplayFormat(QStringLiteral("###,##0.00"));
    }
    MemLinhas->enableControls();
    // The state filter is re-applied to the new table, which moves to the first line; the previous
    // line is then found again when it still exists.
    aplicaFiltroEstado();
    if (atual > 0 && MemLinhas->active()) MemLinhas->locate(QStringLiteral("T14_NumLinha"), atual);
    // Balances come before the summary, since atualizaResumo shows the text calculaSaldos leaves
    // in saldos_.
    calculaSaldos();
    atualizaResumo();
    atualizaBotoes();
}

void TFormT13_EXTRAT_Concil::aplicaFiltroEstado()
{
    // Indexes match the ComboEstado items: all, state 0 under "A conciliar", states 1, 2 or 3
    // under "Conciliadas", state 4 under "Ignoradas".
    static const QString filtros[] = {
        QString(),
        QStringLiteral("T14_Estado = 0"),
        QStringLiteral("T14_Estado = 1 or T14_Estado = 2 or T14_Estado = 3"),
        QStringLiteral("T14_Estado = 4"),
    };
    // An empty combo gives index -1, clamped to 0: no filter.
    const int i = std::clamp(ComboEstado->currentIndex(), 0, 3);
    // The filter text is replaced while filtering is off and switched back on only for a non-empty
    // filter on an open table.
    MemLinhas->setFiltered(false);
    MemLinhas->setFilter(filtros[i]);
    if (MemLinhas->active()) {
        MemLinhas->setFiltered(!filtros[i].isEmpty());
        MemLinhas->first();
    }
    atualizaBotoes();
}

int TFormT13_EXTRAT_Concil::linhaAtual() const
{
    // -1 means there is no line to act on; the single-line actions check it first.
    return MemLinhas->active() && !MemLinhas->isEmpty() ? MemLinhas->recNo() : -1;
}

void TFormT13_EXTRAT_Concil::MarcaLinha()
{
    const int r = linhaAtual();
    if (r < 0) return;
    const int estado = MemLinhas->fieldByName(QStringLiteral("T14_Estado"))->asInteger();
    // Only qTipo is checked, which aplicaEscolha also fills, so a line with a chosen entry can be
    // toggled too.
    const bool proposto = !MemLinhas->fieldByName(QStringLiteral("qTipo"))->asString().isEmpty();
    if (estado != AConciliar || !proposto) return; // only a proposal can be confirmed
    Field* sel = MemLinhas->fieldByName(QStringLiteral("qSelecao"));
    const bool marcar = !sel->asBoolean();
    MemLinhas->edit();
    sel->setAsBoolean(marcar);
    MemLinhas->post();
    const qint64 n = MemLinhas->fieldByName(QStringLiteral("T14_NumLinha"))->asLargeInt();
    // desmarcadas_ remembers a proposal the clerk unmarked so the next reload leaves it unmarked;
    // marking it again forgets that.
    if (marcar) {
        desmarcadas_.remove(n);
        ++marcadas_;
    } else {
        desmarcadas_.insert(n);
        --marcadas_;
    }
    atualizaResumo();
    atualizaBotoes();
}

void TFormT13_EXTRAT_Concil::atualizaBotoes()
{
    const bool linhas = MemLinhas->active() && !MemLinhas->isEmpty();
    int estado = -1;
    if (linhas) estado = MemLinhas->fieldByName(QStringLiteral("T14_Estado"))->asInteger();
    // Confirm depends on the count of marks, the other buttons on the current line's state; with
    // no line the state is -1 and they are off.
    BotaoConfirmar->setEnabled(marcadas_ > 0);
    BotaoIgnorar->setEnabled(estado == AConciliar);
    BotaoDesfazer->setEnabled(estado == Conciliada || estado == Quitou || estado == Criou || estado == Ignorada);
    BotaoEscolher->setEnabled(estado == AConciliar);
    BotaoLancar->setEnabled(estado == AConciliar);
    // Enabled when any line of the statement is decided, e.g. 7 of 10 still to reconcile gives 7 <
    // 10.
    BotaoDesfazerTodas->setEnabled(extratoAtual() > 0 && qtd_[AConciliar] < qtd_[0] + qtd_[1] + qtd_[2] + qtd_[3] + qtd_[4]);
    // Import stays available whatever the list holds.
    BotaoImportar->setEnabled(true);
}

// ---- actions ----------------------------------------------------------------------------------

bool TFormT13_EXTRAT_Concil::envia(const QList<int>& linhas, const QString& acao, const QString& motivo,
                                   const QList<std::pair<QString, QVariant>>& extras)
{
    // Builds one row per given MemLinhas row index, all with the same action letter: C adds the
    // line's proposal (type, entry number, group), a motive goes cut to 120 characters, and each
    // extra becomes a field typed String(60) for a QString and Integer otherwise.
    MemTable envio;
    envio.addField(QStringLiteral("T14_NumLinha"), FieldType::Integer);
    envio.addField(QStringLiteral("qSelecao"), FieldType::Boolean);
    envio.addField(QStringLiteral("qAcao"), FieldType::String, 1);
    envio.addField(QStringLiteral("qTipo"), FieldType::String, 1);
    envio.addField(QStringLiteral("qNumTitulo"), FieldType::Integer);
    envio.addField(QStringLiteral("T14_Motivo"), FieldType::String, 120);
    envio.addField(QStringLiteral("qTitulos"), FieldType::String, 2000);
    for (const auto& [nome, valor] : extras)
        envio.addField(nome, valor.typeId() == QMetaType::QString ? FieldType::String : FieldType::Integer,
                       valor.typeId() == QMetaType::QString ? 60 : 0);
    envio.open();
    const int cTitulos = MemLinhas->fieldIndex(QStringLiteral("qTitulos"));
    const int cNum = MemLinhas->fieldIndex(QStringLiteral("T14_NumLinha"));
    const int cTipo = MemLinhas->fieldIndex(QStringLiteral("qTipo"));
    const int cTitulo = MemLinhas->fieldIndex(QStringLiteral("qNumTitulo"));
    for (int r : linhas) {
        envio.append();
        envio.fieldByName(QStringLiteral("T14_NumLinha"))->setAsLargeInt(MemLinhas->intAt(r, cNum));
        envio.fieldByName(QStringLiteral("qSelecao"))->setAsBoolean(true);
        envio.fieldByName(QStringLiteral("qAcao"))->setAsString(acao);
        if (acao == QLatin1String("C")) {
            envio.fieldByName(QStringLiteral("qTipo"))->setAsString(MemLinhas->stringAt(r, cTipo).toString());
            envio.fieldByName(QStringLiteral("qNumTitulo"))->setAsLargeInt(MemLinhas->intAt(r, cTitulo));
            // A group is sent only when MemLinhas has qTitulos.
            if (cTitulos >= 0)
                envio.fieldByName(QStringLiteral("qTitulos"))->setAsString(MemLinhas->stringAt(r, cTitulos).toString());
        }
        if (!motivo.isEmpty()) envio.fieldByName(QStringLiteral("T14_Motivo"))->setAsString(motivo.left(120));
        for (const auto& [nome, valor] : extras)
            envio.fieldByName(nome)->setValue(valor);
        envio.post();
    }
    try {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        // All rows go in one call; only success returns true, which callers wait for before
        // reloading.
        AtualizaDados(envio, kFlagLinhas, kRotina, false);
        QApplication::restoreOverrideCursor();
    } catch (const std::exception& e) {
        // All or nothing on the server: the grid stays as the clerk left it.
        mostraErro(TextoErro(e));
        return false;
    }
    return true;
}

void TFormT13_EXTRAT_Concil::BotaoConfirmarClick()
{
    // A closed table has nothing to confirm and gives no message.
    if (!MemLinhas->active()) return;
    const int cSel = MemLinhas->fieldIndex(QStringLiteral("qSelecao"));
    const int cEstado = MemLinhas->fieldIndex(QStringLiteral("T14_Estado"));
    const int cTipo = MemLinhas->fieldIndex(QStringLiteral("qTipo"));
    QList<int> linhas;
    // Only marked lines still to reconcile that carry a proposal or a choice in qTipo are sent.
    for (int r = 0; r < MemLinhas->recordCount(); ++r)
        if (MemLinhas->intAt(r, cSel) && MemLinhas->intAt(r, cEstado) == AConciliar &&
            !MemLinhas->stringAt(r, cTipo).isEmpty())
            linhas << r;
    if (linhas.isEmpty()) {
        if (DM)
            DM->MyMessage(QStringLiteral("Não existem linhas com proposta marcadas para confirmar. Marque-as com a "
                                         "barra de espaço."),
                          QStringLiteral("OK"), this, TipoMensagem::Informacao);
        return;
    }
    const QString pergunta = linhas.size() == 1
                                 ? QStringLiteral("Confirmar a proposta da linha marcada?")
                                 : QStringLiteral("Confirmar as propostas das %1 linhas marcadas?").arg(linhas.size());
    // Without a data module there is no question and the confirmation goes ahead.
    if (DM && DM->MyMessage(pergunta, QStringLiteral("YesNo"), this, TipoMensagem::Confirmacao) != mrYes) return;
    if (!envia(linhas, QStringLiteral("C"))) return;
    // The reload shows the new states and drops the kept choices of lines now decided.
    carregaLinhas();
    if (DM) DM->MsgSucesso(QStringLiteral("Conciliação realizada com sucesso."));
    GridLinhas->setFocus(Qt::OtherFocusReason);
}

void TFormT13_EXTRAT_Concil::BotaoIgnorarClick()
{
    const int r = linhaAtual();
    if (r < 0 || MemLinhas->fieldByName(QStringLiteral("T14_Estado"))->asInteger() != AConciliar) return;
    const QString motivo = pedeMotivo();
    // A cancelled or blank motive stops here.
    if (motivo.isEmpty()) return;
    if (!envia({r}, QStringLiteral("I"), motivo)) return;
    carregaLinhas();
    GridLinhas->setFocus(Qt::OtherFocusReason);
}

void TFormT13_EXTRAT_Concil::BotaoDesfazerClick()
{
    const int r = linhaAtual();
    if (r < 0) return;
    const int estado = MemLinhas->fieldByName(QStringLiteral("T14_Estado"))->asInteger();
    if (estado == AConciliar) return;
    // Lines that created or settled an entry ask first, since undoing removes that entry or
    // settlement; reconciled and ignored lines go straight back.
    if (estado == Criou && DM &&
        DM->MyMessage(QStringLiteral("Esta linha criou um lançamento. Excluir o lançamento e voltar a linha para a "
                                     "conciliar?"),
                      QStringLiteral("YesNo"), this, TipoMensagem::Confirmacao) != mrYes)
        return;
    if (estado == Quitou && DM &&
        DM->MyMessage(QStringLiteral("Esta linha quitou um lançamento. Desfazer a quitação e voltar a linha para a "
                                     "conciliar?"),
                      QStringLiteral("YesNo"), this, TipoMensagem::Confirmacao) != mrYes)
        return;
    // Action D goes for the current line only.
    if (!envia({r}, QStringLiteral("D"))) return;
    carregaLinhas();
    GridLinhas->setFocus(Qt::OtherFocusReason);
}

void TFormT13_EXTRAT_Concil::BotaoDesfazerTodasClick()
{
    if (!MemLinhas->active()) return;
    const int cEstado = MemLinhas->fieldIndex(QStringLiteral("T14_Estado"));
    // Every line of the statement, whatever the filter shows.
    const bool filtrada = MemLinhas->filtered();
    // Filtering stays off through the collection and the send, since the row indexes were taken on
    // the unfiltered table.
    MemLinhas->setFiltered(false);
    QList<int> linhas;
    for (int r = 0; r < MemLinhas->recordCount(); ++r)
        if (MemLinhas->intAt(r, cEstado) != AConciliar) linhas << r;
    // With nothing decided, the filter is put back and nothing is asked.
    if (linhas.isEmpty()) {
        MemLinhas->setFiltered(filtrada);
        return;
    }
    const QString pergunta =
        QStringLiteral("Voltar %1 para conciliar? As quitações feitas pelas linhas serão desfeitas e os lançamentos "
                       "criados por elas, excluídos.")
            .arg(linhas.size() == 1 ? QStringLiteral("a linha já decidida deste extrato")
                                    : QStringLiteral("as %1 linhas já decididas deste extrato").arg(linhas.size()));
    // No data module means no question, which counts as yes.
    const bool ok = !DM || DM->MyMessage(pergunta, QStringLiteral("YesNo"), this, TipoMensagem::Confirmacao) == mrYes;
    const bool enviado = ok && envia(linhas, QStringLiteral("D"));
    // Restored even after a refusal or a failed send, so the clerk's view stays as it was.
    MemLinhas->setFiltered(filtrada);
    if (!enviado) return;
    carregaLinhas();
    GridLinhas->setFocus(Qt::OtherFocusReason);
}

// Sets the chosen entry on the current line (in edit or append state).
void TFormT13_EXTRAT_Concil::aplicaEscolha(const Escolha& e)
{
    // Overwrites the proposal fields the server filled, so marking, confirming and the display
    // treat the choice as the line's proposal; the text is cut to 120 characters.
    MemLinhas->fieldByName(QStringLiteral("qTipo"))->setAsString(e.tipo);
    MemLinhas->fieldByName(QStringLiteral("qNumTitulo"))->setAsLargeInt(e.titulo);
    MemLinhas->fieldByName(QStringLiteral("qQuitado"))->setAsBoolean(e.quitado);
    MemLinhas->fieldByName(QStringLiteral("qProposta"))->setAsString(e.texto.left(120));
    MemLinhas->fieldByName(QStringLiteral("qPontos"))->setAsInteger(e.pontos);
    MemLinhas->fieldByName(QStringLiteral("qTitulos"))->setAsString(e.titulos);
}

void TFormT13_EXTRAT_Concil::BotaoEscolherClick()
{
    const int r = linhaAtual();
    if (r < 0 || MemLinhas->fieldByName(QStringLiteral("T14_Estado"))->asInteger() != AConciliar) return;
    const qint64 numLinha = MemLinhas->fieldByName(QStringLiteral("T14_NumLinha"))->asLargeInt();
    MemTable resposta;
    try {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        ConsultaDados(resposta, kFlagLinhas, QStringLiteral("L%1").arg(numLinha), false, kRotina);
        QApplication::restoreOverrideCursor();
    } catch (const std::exception& e) {
        mostraErro(TextoErro(e));
        return;
    }
    // The candidate table is rebuilt on each ask, with the answer's fields plus the situation
    // column.
    MemCandidatos->close();
    MemCandidatos->clearFields();
    // An empty or closed answer means no candidate; the message says so and the line stays as it
    // was.
    if (!resposta.active() || resposta.isEmpty()) {
        if (DM)
            DM->MyMessage(QStringLiteral("Nenhum lançamento em aberto, quitado nesta conta ou transferência tem o valor "
                                         "desta linha perto da sua data."),
                          QStringLiteral("OK"), this, TipoMensagem::Informacao);
        return;
    }
    for (int i = 0; i < resposta.fieldCount(); ++i)
        MemCandidatos->addField(resposta.fieldDef(i));
    MemCandidatos->addField(QStringLiteral("qSituacaoC"), FieldType::String, 30);
    MemCandidatos->open();
    for (resposta.first(); !resposta.eof(); resposta.next()) {
        MemCandidatos->append();
        for (int i = 0; i < resposta.fieldCount(); ++i)
            MemCandidatos->field(i)->setValue(resposta.field(i)->value());
        const QString tipo = resposta.fieldByName(QStringLiteral("qTipo"))->asString();
        const bool quitado = resposta.fieldByName(QStringLiteral("qQuitado"))->asBoolean();
        const bool grupo = !resposta.fieldByName(QStringLiteral("qTitulos"))->asString().isEmpty();
        // Situation, first match wins: a group of entries (qTitulos set), a transfer, a settled
        // entry, else open.
        MemCandidatos->fieldByName(QStringLiteral("qSituacaoC"))
            ->setAsString(grupo                       ? QStringLiteral("Soma de quitados")
                          : tipo == QLatin1String("T") ? QStringLiteral("Transferência")
                          : quitado                    ? QStringLiteral("Quitado")
                                                       : QStringLiteral("Em aberto"));
        MemCandidatos->post();
    }
    // The candidates' value gets the grouped two-decimal display before the dialog shows.
    if (Field* f = MemCandidatos->findField(QStringLiteral("qValor"))) f->setDisplayFormat(QStringLiteral("###,##0.00"));
    // The first row is current when the dialog opens, so Enter at once takes it.
    MemCandidatos->first();

    int escolhida = -1;
    {
        const QString linha = QStringLiteral("Linha %1 de %2: %3  %4")
                                  .arg(MemLinhas->fieldByName(QStringLiteral("T14_Linha"))->asString(),
                                       dataBR(MemLinhas->fieldByName(QStringLiteral("T14_Data"))->asDate()),
                                       dinheiro(MemLinhas->fieldByName(QStringLiteral("T14_Valor"))->asMoney()),
                                       MemLinhas->fieldByName(QStringLiteral("T14_Historico"))->asString());
        // The dialog is destroyed at the end of this block; only the record number of the choice
        // is kept.
        DialogoCandidatos d(this, MemCandidatos, linha);
        if (d.exec() == QDialog::Accepted) escolhida = MemCandidatos->recNo();
    }
    GridLinhas->setFocus(Qt::OtherFocusReason);
    // A cancelled dialog leaves -1; a number outside the table is refused as well.
    if (escolhida < 0 || escolhida >= MemCandidatos->recordCount()) return;
    MemCandidatos->setRecNo(escolhida);
    Escolha e;
    e.tipo = MemCandidatos->fieldByName(QStringLiteral("qTipo"))->asString();
    e.titulo = MemCandidatos->fieldByName(QStringLiteral("qNumTitulo"))->asLargeInt();
    e.quitado = MemCandidatos->fieldByName(QStringLiteral("qQuitado"))->asBoolean();
    e.texto = MemCandidatos->fieldByName(QStringLiteral("qProposta"))->asString();
    e.pontos = MemCandidatos->fieldByName(QStringLiteral("qPontos"))->asInteger();
    e.titulos = MemCandidatos->fieldByName(QStringLiteral("qTitulos"))->asString();
    // Kept by line number, the choice is re-applied on each reload until the line is decided or
    // the account changes, and it cancels any earlier unmark.
    escolhidas_.insert(numLinha, e);
    desmarcadas_.remove(numLinha);
    // The line's cursor may have moved with a reload: find it again.
    if (!MemLinhas->locate(QStringLiteral("T14_NumLinha"), numLinha)) return;
    const bool estava = MemLinhas->fieldByName(QStringLiteral("qSelecao"))->asBoolean();
    MemLinhas->edit();
    aplicaEscolha(e);
    MemLinhas->fieldByName(QStringLiteral("qSelecao"))->setAsBoolean(true);
    // The proposal column shows the choice the same way carregaLinhas rebuilds it.
    MemLinhas->fieldByName(QStringLiteral("qMostra"))->setAsString((QStringLiteral("Escolhido: ") + e.texto).left(160));
    MemLinhas->post();
    // marcadas_ grows only when the line was not marked before, so choosing twice on one line
    // counts it once.
    if (!estava) ++marcadas_;
    atualizaResumo();
    atualizaBotoes();
}

void TFormT13_EXTRAT_Concil::BotaoLancarClick()
{
    const int r = linhaAtual();
    if (r < 0 || MemLinhas->fieldByName(QStringLiteral("T14_Estado"))->asInteger() != AConciliar) return;
    const Money valor = MemLinhas->fieldByName(QStringLiteral("T14_Valor"))->asMoney();
    // A zero line has no side and opens nothing; a positive amount opens the receipt form, a
    // negative one the payment form.
    if (valor == Money()) return;
    const QString filial = QString::number(DM ? DM->vNumFilial : 0);
    const QString linha = QStringLiteral("Linha %1 de %2: %3  %4")
                              .arg(MemLinhas->fieldByName(QStringLiteral("T14_Linha"))->asString(),
                                   dataBR(MemLinhas->fieldByName(QStringLiteral("T14_Data"))->asDate()), dinheiro(valor),
                                   MemLinhas->fieldByName(QStringLiteral("T14_Historico"))->asString());
    DialogoLancamento d(this, valor > Money(), filial, linha,
                        MemLinhas->fieldByName(QStringLiteral("T14_Historico"))->asString().simplified(),
                        MemLinhas->fieldByName(QStringLiteral("T14_Documento"))->asString().trimmed().toUpper());
    const qint64 numLinha = MemLinhas->fieldByName(QStringLiteral("T14_NumLinha"))->asLargeInt();
    // Runs on OK: it finds the line again by number and sends action N for it with the dialog's
    // choices as extra fields; its answer decides whether the dialog closes.
    d.envia = [this, numLinha, filial](DialogoLancamento& dl) {
        // The cursor may have moved under the dialog: the line by its number.
        if (!MemLinhas->locate(QStringLiteral("T14_NumLinha"), numLinha)) return false;
        const QList<std::pair<QString, QVariant>> extras = {
            {QStringLiteral("qNumFilial"), filial.toLongLong()},
            {QStringLiteral("qNumParceiro"), dl.parceiro->keyValue()},
            {QStringLiteral("qNumPlano"), dl.plano->keyValue()},
            {QStringLiteral("qNumCC"), dl.centro->keyValue()},
            {QStringLiteral("qHistorico"), dl.frHistorico->text().trimmed()},
            {QStringLiteral("qDocumento"), dl.frDocumento->text().trimmed().toUpper()}};
        return envia({MemLinhas->recNo()}, QStringLiteral("N"), QString(), extras);
    };
    // On Cancel the line is left as it was and the grid gets the focus back.
    if (d.exec() != QDialog::Accepted) {
        GridLinhas->setFocus(Qt::OtherFocusReason);
        return;
    }
    // Reached only after an accepted dialog, i.e. after the server took the entry.
    carregaLinhas();
    GridLinhas->setFocus(Qt::OtherFocusReason);
}

QString TFormT13_EXTRAT_Concil::pedeMotivo()
{
    // The automatic motive skips the dialog and is trimmed like a typed one.
    if (motivoAutomatico()) return motivoAutomatico()->trimmed();
    DialogoPergunta d(this, QStringLiteral("DialogoMotivo"), QStringLiteral("Ignorar linha do extrato"),
                      QStringLiteral("Informe o motivo de ignorar a linha:"), DialogoPergunta::Texto);
    // A cancelled dialog gives an empty text, which the caller treats as no motive.
    if (d.exec() != QDialog::Accepted) return {};
    return d.frMotivo->text().trimmed();
}

// ---- summary ----------------------------------------------------------------------------------

// The statement's closing balance against the account's balance on that day, asked again after
// each change (a confirmed line moves the account's balance).
void TFormT13_EXTRAT_Concil::calculaSaldos()
{
    // Cleared first, so an early return leaves no balance from a previous statement.
    saldos_.clear();
    const qint64 extrato = extratoAtual();
    // No statement, or none found in MemExtratos, leaves saldos_ empty, and the summary then shows
    // no balance line.
    if (extrato <= 0 || !MemExtratos->active() || !MemExtratos->locate(QStringLiteral("T13_NumExtrato"), extrato))
        return;
    Field* fSaldo = MemExtratos->fieldByName(QStringLiteral("T13_SaldoFinal"));
    const QDate dia = MemExtratos->fieldByName(QStringLiteral("T13_DataSaldo"))->asDate();
    // Both the closing balance and its day are needed; a file lacking either gets a note instead
    // of the comparison.
    if (fSaldo->isNull() || !dia.isValid()) {
        saldos_ = QStringLiteral("O arquivo não traz o saldo final da conta.");
        return;
    }
    const Money extratoSaldo = fSaldo->asMoney();
    QString saldoConta, diferenca;
    try {
        const qint64 conta = Frame_LookupBancos->frLookupBanco->keyValue();
        // The account's branch is looked up in the account lookup's own table.
        const QVariant filial = Frame_LookupBancos->MemBanco->lookup(QStringLiteral("T10_NumBanco"), conta,
                                                                    QStringLiteral("T10_NumFilial"));
        MemTable saldos;
        // The report filter goes as JSON text with FILIAL and DATA1; a branch not found is sent as
        // an empty text.
        ConsultaRelatorio(saldos,
                          QStringLiteral("{\"FILIAL\":\"%1\", \"DATA1\":\"%2\"}")
                              .arg(filial.isValid() ? filial.toString() : QString(), dataBR(dia)),
                          QStringLiteral("FormT10_BANCOS_Saldos"));
        Money sistema;
        // An account missing from the report counts as a balance of zero.
        if (saldos.active() && saldos.locate(QStringLiteral("T10_NumBanco"), conta))
            sistema = saldos.fieldByName(QStringLiteral("qTotal"))->asMoney();
        saldoConta = QStringLiteral("<b>%1</b>").arg(dinheiro(sistema));
        // Difference is statement minus system, e.g. 1.500,00 - 1.450,00 = 50,00, shown in red;
        // zero says the balances agree.
        const Money dif = extratoSaldo - sistema;
        diferenca = dif == Money()
                        ? QStringLiteral("<b>Diferença: 0,00</b> (os saldos conferem)")
                        : QStringLiteral("<b style='color:#c01010'>Diferença: %1</b>").arg(dinheiro(dif));
    } catch (const std::exception& e) {
        // Without the balance the rest of the form still serves; the reason is shown in its place.
        saldoConta = QStringLiteral("não disponível");
        // Keeps the last part after a carriage return and, within it, the text before "  -  ",
        // escaped because the label shows rich text; e.g. "A\rB  -  C" gives "B".
        diferenca = TextoErro(e).section(u'\r', -1).section(QStringLiteral("  -  "), 0, 0).trimmed().toHtmlEscaped();
    }
    // One rich-text line: statement balance and its day, system balance, and the difference or the
    // error reason.
    saldos_ = QStringLiteral("Saldo final do extrato em %1: <b>%2</b>&nbsp;&nbsp;·&nbsp;&nbsp;Saldo da conta no "
                             "sistema nesse dia: %3&nbsp;&nbsp;·&nbsp;&nbsp;%4")
                  .arg(dataBR(dia), dinheiro(extratoSaldo), saldoConta, diferenca);
}

void TFormT13_EXTRAT_Concil::atualizaResumo()
{
    if (extratoAtual() <= 0) {
        // Without a statement the summary says what is missing: an account when none is chosen,
        // else any imported statement for it.
        LabelResumo->setText(Frame_LookupBancos->frLookupBanco->keyValue() < 0
                                 ? QStringLiteral("Escolha a conta bancária e o arquivo do banco.")
                                 : QStringLiteral("Nenhum extrato importado nesta conta."));
        return;
    }
    QStringList linhas;
    // The balance line, when there is one, comes first and the counts follow on a second line.
    if (!saldos_.isEmpty()) linhas << saldos_;
    // The lines by state, with their sums: what is still to reconcile explains the difference.
    auto parte = [&](int e, const QString& nome) {
        // Each part gives the count in bold followed by the sum in brackets.
        return QStringLiteral("%1: <b>%2</b> (%3)").arg(nome).arg(qtd_[e]).arg(dinheiro(soma_[e]));
    };
    QStringList partes{parte(AConciliar, QStringLiteral("A conciliar")),
                       parte(Quitou, QStringLiteral("Quitaram lançamentos")),
                       parte(Conciliada, QStringLiteral("Conciliadas"))};
    // The created-entries part appears only when there are such lines; the others always show,
    // even at zero.
    if (qtd_[Criou]) partes << parte(Criou, QStringLiteral("Lançamentos criados"));
    partes << parte(Ignorada, QStringLiteral("Ignoradas"))
           << QStringLiteral("Marcadas para confirmar: <b>%1</b>").arg(marcadas_);
    // Parts are separated by a middle dot, lines by a break.
    linhas << partes.join(QStringLiteral("&nbsp;&nbsp;·&nbsp;&nbsp;"));
    LabelResumo->setText(linhas.join(QStringLiteral("<br>")));
}

} // namespace orv
