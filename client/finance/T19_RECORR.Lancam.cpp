/*
 * Keeps recurring receivable and payable templates, previews their next due dates and records what
 * to do with the occurrences that wait for a decision. The server reads, saves and deletes
 * templates under flag 75, lists one template's occurrences under flag 76, and lists the waiting
 * occurrences and takes each decision under flag 77. MemModelos feeds the top grid and the editor:
 * picking a row calls mostraModelo, and BotaoGravarClick sends the editor back as a one-row table.
 * MemPendentes feeds the lower grid, where Criar, Pular and Adiar (or the keys C, P and A) go
 * through decide. The flag carregando_ is raised while code fills the widgets, so that only the
 * clerk's own changes set alterado_ and only a finished rule redraws the preview.
 */
#include "finance/T19_RECORR.Lancam.h"

#include "Error.h"
#include "core/FormRegistry.h"
#include "registers/FormModelo.Cadastros.h"
#include "registers/Frame.LookupCCusto.h"
#include "registers/Frame.LookupClient.h"
#include "registers/Frame.LookupFornec.h"
#include "registers/Frame.LookupPlaCon.h"
#include "server/DataModule.h"
#include "server/FuncTAB_HORSE.h"
#include "widgets/DBControls.h"
#include "widgets/DBGrid.h"
#include "widgets/DBLookupCombo.h"
#include "widgets/DialogoPergunta.h"
#include "widgets/DataSource.h"
#include "widgets/EnterAsTab.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QPushButton>
#include <QSpinBox>
#include <QSplitter>
#include <QVBoxLayout>

namespace orv {

// Registers the form class through the macro from core/FormRegistry.h.
ORV_REGISTRA_FORMULARIO(TFormT19_RECORR_Lancam);

namespace {

// The routine name passed with every server call the form makes.
const QString kRotina = QStringLiteral("FormT19_RECORR_Lancam");
// Flag 75 is used to read, save and delete templates; flag 76 gives one template's occurrences,
// keyed by its number; flag 77 gives the waiting occurrences and takes the decisions on them.
constexpr int kFlagModelos = 75;
constexpr int kFlagOcorrencias = 76;
constexpr int kFlagPendentes = 77;
// How many future due dates the preview lists.
constexpr int kPrevia = 12;
// One letter for each ComboFrequencia index, in the same order as its items: Mensal gives M, A
// cada N dias gives D, Semanal gives S and Anual gives A. Both regra and mostraModelo translate
// through this table, so the combo's items and this array must stay in step.
const QChar kFrequencias[] = {u'M', u'D', u'S', u'A'};

// Storage for the test hook. While it holds a value, BotaoPularClick takes that value as the
// reason and opens no dialog. An empty string acts as a cancel.
std::optional<QString>& motivoAutomatico()
{
    static std::optional<QString> m;
    return m;
}

// Storage for the test hook of BotaoAdiarClick. While it holds a value, that date is used in place
// of the dialog. An invalid date acts as a cancel.
std::optional<QDate>& dataAutomatica()
{
    static std::optional<QDate> d;
    return d;
}

// Formats a date as day/month/year, which is how the preview, the messages and the occurrence
// details show dates.
QString dataBR(const QDate& d)
{
    return d.toString(QStringLiteral("dd/MM/yyyy"));
}

// Gives the long Brazilian Portuguese name of a date's weekday, such as "segunda-feira".
QString diaDaSemana(const QDate& d)
{
    return QLocale(QLocale::Portuguese, QLocale::Brazil).dayName(d.dayOfWeek(), QLocale::LongFormat);
}

// The branch number as text, as the filters and queries take it. It is "0" when there is no data
// module.
QString filialAtual()
{
    return QString::number(DM ? DM->vNumFilial : 0);
}

// Makes a label whose buddy is the given field, so the label's & mnemonic moves the focus to that
// field.
QLabel* rotulo(const QString& texto, QWidget* buddy, QWidget* pai)
{
    auto* l = new QLabel(texto, pai);
    l->setBuddy(buddy);
    return l;
}

} // namespace

// Passing std::nullopt brings back the reason dialog of Pular.
void TFormT19_RECORR_Lancam::setMotivoAutomatico(std::optional<QString> motivo)
{
    motivoAutomatico() = std::move(motivo);
}

// Passing std::nullopt brings back the date dialog of Adiar.
void TFormT19_RECORR_Lancam::setDataAutomatica(std::optional<QDate> data)
{
    dataAutomatica() = std::move(data);
}

// Builds three areas from top to bottom: the template grid, the editor with its preview, and the
// waiting occurrences. It wires the signals and ends with BotaoNovoClick, so the editor starts
// blank. The server is read only at the first show.
TFormT19_RECORR_Lancam::TFormT19_RECORR_Lancam(QWidget* parent)
    : QWidget(parent), MemModelos(new MemTable(this)), MemPendentes(new MemTable(this))
{
    setObjectName(QStringLiteral("FormT19_RECORR_Lancam"));
    setWindowTitle(QStringLiteral("Lançamentos Recorrentes"));
    MemModelos->setObjectName(QStringLiteral("MemModelos"));
    MemPendentes->setObjectName(QStringLiteral("MemPendentes"));
    // The data sources bind each memory table to its grid. Both grids follow the current row of
    // their table.
    dsModelos_ = new DataSource(this, MemModelos);
    dsPendentes_ = new DataSource(this, MemPendentes);

    // ---- the templates ----------------------------------------------------------------------
    GridModelos = new DBGrid(this);
    GridModelos->setObjectName(QStringLiteral("GridModelos"));
    GridModelos->setDataSource(dsModelos_);
    GridModelos->setColumns({{QStringLiteral("qTipo"), QStringLiteral("Tipo"), 70},
                             {QStringLiteral("T19_Obs1"), QStringLiteral("Histórico"), 160},
                             {QStringLiteral("qParceiro"), QStringLiteral("Cliente / fornecedor"), 160},
                             {QStringLiteral("T19_Valor"), QStringLiteral("Valor"), 85},
                             {QStringLiteral("qFrequencia"), QStringLiteral("Frequência"), 140},
                             {QStringLiteral("qProxima"), QStringLiteral("Próxima"), 80, Qt::AlignCenter},
                             {QStringLiteral("qPendentes"), QStringLiteral("Aguardando"), 75},
                             {QStringLiteral("qAtivo"), QStringLiteral("Ativo"), 40, Qt::AlignCenter}});
    // With tab navigation off, Tab leaves the grid instead of walking its cells, and ordemFoco_
    // decides where the focus goes next.
    GridModelos->setTabKeyNavigation(false);
    GridModelos->setToolTip(QStringLiteral("Escolha um lançamento recorrente para alterá-lo."));
    connect(GridModelos, &DBGrid::resized, this, [this] { RedimensionaDBGrid(GridModelos); });

    // ---- the editor -------------------------------------------------------------------------
    GroupEditor = new QGroupBox(QStringLiteral(" Lançamento recorrente "), this);
    GroupEditor->setObjectName(QStringLiteral("GroupEditor"));
    ComboTipo = new QComboBox(GroupEditor);
    ComboTipo->setObjectName(QStringLiteral("ComboTipo"));
    // Index 0 means receivable and index 1 means payable. tipoMudou, mostraModelo and
    // BotaoGravarClick all rely on this order.
    ComboTipo->addItems({QStringLiteral("A receber"), QStringLiteral("A pagar")});
    Frame_LookupClient = new TFrame_LookupClient(GroupEditor);
    Frame_LookupFornec = new TFrame_LookupFornec(GroupEditor);
    Frame_LookupPlaCon = new TFrame_LookupPlaCon(GroupEditor);
    Frame_LookupCCusto = new TFrame_LookupCCusto(GroupEditor);
    rotuloParceiro_ = nullptr;
    frDocumento = new QLineEdit(GroupEditor);
    frDocumento->setObjectName(QStringLiteral("frDocumento"));
    // The limit matches the 10-character T19_Documento field built in BotaoGravarClick.
    frDocumento->setMaxLength(10);
    frValor = new DBCalcEdit(GroupEditor);
    frValor->setObjectName(QStringLiteral("frValor"));
    frHistorico = new QLineEdit(GroupEditor);
    frHistorico->setObjectName(QStringLiteral("frHistorico"));
    // Both history fields are limited to the 60 characters of T19_Obs1 and T19_Obs2 in the table
    // that is saved.
    frHistorico->setMaxLength(60);
    frHistorico2 = new QLineEdit(GroupEditor);
    frHistorico2->setObjectName(QStringLiteral("frHistorico2"));
    frHistorico2->setMaxLength(60);

    ComboFrequencia = new QComboBox(GroupEditor);
    ComboFrequencia->setObjectName(QStringLiteral("ComboFrequencia"));
    // The order of these items must match kFrequencias, because regra maps the current index
    // straight into that array.
    ComboFrequencia->addItems({QStringLiteral("Mensal"), QStringLiteral("A cada N dias"),
                               QStringLiteral("Semanal"), QStringLiteral("Anual")});
    frDia = new QSpinBox(GroupEditor);
    frDia->setObjectName(QStringLiteral("frDia"));
    // The range 1 to 31 is for a day of the month. frequenciaMudou widens it to 366 when the spin
    // box holds an interval in days.
    frDia->setRange(1, 31);
    ComboDiaSemana = new QComboBox(GroupEditor);
    ComboDiaSemana->setObjectName(QStringLiteral("ComboDiaSemana"));
    const QLocale br(QLocale::Portuguese, QLocale::Brazil);
    // Each item carries its weekday number, 1 to 7 as in QDate::dayOfWeek with Monday as 1. For a
    // weekly rule regra reads that number and not the index.
    for (int d = 1; d <= 7; ++d)
        ComboDiaSemana->addItem(br.dayName(d, QLocale::LongFormat), d);
    ComboMes = new QComboBox(GroupEditor);
    ComboMes->setObjectName(QStringLiteral("ComboMes"));
    // Each item carries its month number, 1 to 12, which regra sends as the month of a yearly
    // rule.
    for (int m = 1; m <= 12; ++m)
        ComboMes->addItem(br.standaloneMonthName(m, QLocale::LongFormat), m);
    frInicio = new DBDateEdit(GroupEditor);
    frInicio->setObjectName(QStringLiteral("frInicio"));
    ComboTermino = new QComboBox(GroupEditor);
    ComboTermino->setObjectName(QStringLiteral("ComboTermino"));
    // Index 0 means no end, 1 means up to the date in frFim, and 2 means a number of occurrences
    // in frQuantidade. regra reads only the widget that belongs to the chosen option.
    ComboTermino->addItems({QStringLiteral("Sem término"), QStringLiteral("Até a data"),
                            QStringLiteral("Número de ocorrências")});
    frFim = new DBDateEdit(GroupEditor);
    frFim->setObjectName(QStringLiteral("frFim"));
    frQuantidade = new QSpinBox(GroupEditor);
    frQuantidade->setObjectName(QStringLiteral("frQuantidade"));
    frQuantidade->setRange(1, 9999);
    // Twelve occurrences is the default count, and BotaoNovoClick sets it again.
    frQuantidade->setValue(12);
    CheckFimDeSemana =
        new QCheckBox(QStringLiteral("Sábado e domingo passam para a &segunda-feira"), GroupEditor);
    CheckFimDeSemana->setObjectName(QStringLiteral("CheckFimDeSemana"));
    CheckAtivo = new QCheckBox(QStringLiteral("A&tivo"), GroupEditor);
    CheckAtivo->setObjectName(QStringLiteral("CheckAtivo"));
    CheckAtivo->setChecked(true);
    CheckAtivo->setToolTip(QStringLiteral("Um lançamento inativo não gera novas ocorrências."));
    ListaPrevia = new QListWidget(GroupEditor);
    ListaPrevia->setObjectName(QStringLiteral("ListaPrevia"));
    // The preview takes no focus, so the keyboard path through the editor skips it.
    ListaPrevia->setFocusPolicy(Qt::NoFocus);
    ListaPrevia->setMinimumWidth(300);
    ListaPrevia->setToolTip(QStringLiteral("Os próximos vencimentos, como o servidor vai gerá-los."));

    // The day label is kept as a member because frequenciaMudou rewrites its text and its buddy
    // for each frequency.
    rotuloDia_ = rotulo(QStringLiteral("&Dia do mês:"), frDia, GroupEditor);
    auto* grade = new QGridLayout;
    grade->setHorizontalSpacing(8);
    int l = 0;
    grade->addWidget(rotulo(QStringLiteral("Ti&po:"), ComboTipo, GroupEditor), l, 0);
    grade->addWidget(ComboTipo, l, 1);
    grade->addWidget(rotulo(QStringLiteral("Do&cumento:"), frDocumento, GroupEditor), l, 2);
    grade->addWidget(frDocumento, l, 3);
    ++l;
    // The client and supplier frames share one cell of the grid layout. tipoMudou shows only the
    // one for the chosen side.
    grade->addWidget(Frame_LookupClient, l, 0, 1, 2);
    grade->addWidget(Frame_LookupFornec, l, 0, 1, 2);
    grade->addWidget(Frame_LookupPlaCon, l, 2, 1, 2);
    ++l;
    grade->addWidget(Frame_LookupCCusto, l, 0, 1, 2);
    auto* colValor = new QVBoxLayout;
    colValor->setSpacing(1);
    colValor->addWidget(rotulo(QStringLiteral("&Valor:"), frValor, GroupEditor));
    colValor->addWidget(frValor);
    grade->addLayout(colValor, l, 2, 1, 2);
    ++l;
    grade->addWidget(rotulo(QStringLiteral("&Histórico:"), frHistorico, GroupEditor), l, 0);
    grade->addWidget(frHistorico, l, 1, 1, 3);
    ++l;
    grade->addWidget(rotulo(QStringLiteral("Complemento:"), frHistorico2, GroupEditor), l, 0);
    grade->addWidget(frHistorico2, l, 1, 1, 3);
    ++l;
    grade->addWidget(rotulo(QStringLiteral("&Frequência:"), ComboFrequencia, GroupEditor), l, 0);
    grade->addWidget(ComboFrequencia, l, 1);
    auto* linhaDia = new QHBoxLayout;
    linhaDia->addWidget(frDia);
    linhaDia->addWidget(ComboDiaSemana);
    linhaDia->addWidget(ComboMes);
    linhaDia->addStretch();
    grade->addWidget(rotuloDia_, l, 2);
    grade->addLayout(linhaDia, l, 3);
    ++l;
    grade->addWidget(rotulo(QStringLiteral("&Início:"), frInicio, GroupEditor), l, 0);
    grade->addWidget(frInicio, l, 1);
    grade->addWidget(rotulo(QStringLiteral("Tér&mino:"), ComboTermino, GroupEditor), l, 2);
    auto* linhaFim = new QHBoxLayout;
    linhaFim->addWidget(ComboTermino);
    linhaFim->addWidget(frFim);
    linhaFim->addWidget(frQuantidade);
    linhaFim->addStretch();
    grade->addLayout(linhaFim, l, 3);
    ++l;
    grade->addWidget(CheckFimDeSemana, l, 0, 1, 3);
    grade->addWidget(CheckAtivo, l, 3);
    grade->setColumnStretch(1, 1);
    grade->setColumnStretch(3, 1);

    auto* colPrevia = new QVBoxLayout;
    colPrevia->addWidget(new QLabel(QStringLiteral("Próximos vencimentos:"), GroupEditor));
    colPrevia->addWidget(ListaPrevia, 1);
    BotaoNovo = new QPushButton(QStringLiteral("&Novo"), GroupEditor);
    BotaoNovo->setObjectName(QStringLiteral("BotaoNovo"));
    BotaoGravar = new QPushButton(QStringLiteral("&Gravar"), GroupEditor);
    BotaoGravar->setObjectName(QStringLiteral("BotaoGravar"));
    BotaoExcluir = new QPushButton(QStringLiteral("E&xcluir"), GroupEditor);
    BotaoExcluir->setObjectName(QStringLiteral("BotaoExcluir"));
    BotaoExcluir->setToolTip(
        QStringLiteral("Exclui o lançamento recorrente. Os lançamentos já criados ficam."));
    BotaoOcorrencias = new QPushButton(QStringLiteral("&Ocorrências..."), GroupEditor);
    BotaoOcorrencias->setObjectName(QStringLiteral("BotaoOcorrencias"));
    BotaoOcorrencias->setToolTip(
        QStringLiteral("Cada ocorrência já gerada deste lançamento: criada, pulada, adiada ou aguardando."));
    auto* botoesEditor = new QGridLayout;
    botoesEditor->addWidget(BotaoNovo, 0, 0);
    botoesEditor->addWidget(BotaoGravar, 0, 1);
    botoesEditor->addWidget(BotaoExcluir, 1, 0);
    botoesEditor->addWidget(BotaoOcorrencias, 1, 1);
    colPrevia->addLayout(botoesEditor);
    auto* layEditor = new QHBoxLayout(GroupEditor);
    layEditor->addLayout(grade, 3);
    layEditor->addSpacing(10);
    layEditor->addLayout(colPrevia, 1);

    // ---- what waits for a decision -----------------------------------------------------------
    auto* caixaPendentes = new QGroupBox(QStringLiteral(" Ocorrências aguardando a sua decisão "), this);
    caixaPendentes->setObjectName(QStringLiteral("GroupPendentes"));
    GridPendentes = new DBGrid(caixaPendentes);
    GridPendentes->setObjectName(QStringLiteral("GridPendentes"));
    GridPendentes->setDataSource(dsPendentes_);
    GridPendentes->setColumns(
        {{QStringLiteral("T20_Vencimento"), QStringLiteral("Vencimento"), 80, Qt::AlignCenter},
         {QStringLiteral("qTipo"), QStringLiteral("Tipo"), 70},
         {QStringLiteral("T19_Obs1"), QStringLiteral("Histórico"), 150},
         {QStringLiteral("qParceiro"), QStringLiteral("Cliente / fornecedor"), 150},
         {QStringLiteral("T19_Valor"), QStringLiteral("Valor"), 85},
         {QStringLiteral("T20_Aviso"), QStringLiteral("Por que aguarda"), 230}});
    GridPendentes->setTabKeyNavigation(false);
    GridPendentes->setToolTip(
        QStringLiteral("C cria o lançamento, P pula a ocorrência, A adia para outra data."));
    // The filter gives the waiting grid its own keys C, P and A (see eventFilter).
    GridPendentes->installEventFilter(this);
    connect(GridPendentes, &DBGrid::resized, this, [this] { RedimensionaDBGrid(GridPendentes); });
    LabelPendentes = new QLabel(caixaPendentes);
    LabelPendentes->setObjectName(QStringLiteral("LabelPendentes"));
    BotaoCriar = new QPushButton(QStringLiteral("&Criar"), caixaPendentes);
    BotaoCriar->setObjectName(QStringLiteral("BotaoCriar"));
    BotaoCriar->setToolTip(QStringLiteral("Cria o lançamento da ocorrência com o seu vencimento."));
    BotaoPular = new QPushButton(QStringLiteral("P&ular"), caixaPendentes);
    BotaoPular->setObjectName(QStringLiteral("BotaoPular"));
    BotaoPular->setToolTip(QStringLiteral("Não cria o lançamento desta ocorrência (com o motivo)."));
    BotaoAdiar = new QPushButton(QStringLiteral("&Adiar"), caixaPendentes);
    BotaoAdiar->setObjectName(QStringLiteral("BotaoAdiar"));
    BotaoAdiar->setToolTip(QStringLiteral("Passa a ocorrência para outra data; ela será criada nessa data."));
    BotaoFechar = new QPushButton(QStringLiteral("Fechar"), this);
    BotaoFechar->setObjectName(QStringLiteral("BotaoFechar"));
    // With auto-default off, no button takes Enter as a default press, so EnterAsTab can move the
    // focus on. A focused button is still pressed.
    for (QPushButton* b : {BotaoNovo, BotaoGravar, BotaoExcluir, BotaoOcorrencias, BotaoCriar, BotaoPular,
                           BotaoAdiar, BotaoFechar})
        b->setAutoDefault(false);
    auto* botoesPend = new QHBoxLayout;
    botoesPend->addWidget(LabelPendentes, 1);
    botoesPend->addWidget(BotaoCriar);
    botoesPend->addWidget(BotaoPular);
    botoesPend->addWidget(BotaoAdiar);
    auto* layPend = new QVBoxLayout(caixaPendentes);
    layPend->addWidget(GridPendentes, 1);
    layPend->addLayout(botoesPend);

    auto* rodape = new QHBoxLayout;
    rodape->addStretch();
    rodape->addWidget(BotaoFechar);
    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(6, 6, 6, 6);
    lay->addWidget(GridModelos, 2);
    lay->addWidget(GroupEditor);
    lay->addWidget(caixaPendentes, 3);
    lay->addLayout(rodape);

    // Keyboard: the templates, the editor in reading order, its buttons, the waiting ones and
    // their decisions. Enter moves on (and presses a focused button).
    ordemFoco_ = {GridModelos,
                  ComboTipo,
                  frDocumento,
                  Frame_LookupClient->frLookupCliente,
                  Frame_LookupFornec->frLookupFornec,
                  Frame_LookupPlaCon->frLookupPlano,
                  Frame_LookupCCusto->frLookupCCusto,
                  frValor,
                  frHistorico,
                  frHistorico2,
                  ComboFrequencia,
                  frDia,
                  ComboDiaSemana,
                  ComboMes,
                  frInicio,
                  ComboTermino,
                  frFim,
                  frQuantidade,
                  CheckFimDeSemana,
                  CheckAtivo,
                  BotaoGravar,
                  BotaoNovo,
                  BotaoExcluir,
                  BotaoOcorrencias,
                  GridPendentes,
                  BotaoCriar,
                  BotaoPular,
                  BotaoAdiar,
                  BotaoFechar};
    // Chains every pair of neighbours in ordemFoco_, so Qt's own Tab order follows the same list
    // that focusNextPrevChild walks.
    for (qsizetype i = 0; i + 1 < ordemFoco_.size(); ++i)
        setTabOrder(ordemFoco_[i], ordemFoco_[i + 1]);
    enterAsTab_ = new EnterAsTab(this);

    connect(ComboTipo, &QComboBox::currentIndexChanged, this, [this] { tipoMudou(); });
    connect(ComboFrequencia, &QComboBox::currentIndexChanged, this, [this] { frequenciaMudou(); });
    // The visibility of the end fields follows Término whatever carregando_ is. atualizaPrevia
    // itself does nothing while the editor is being filled.
    connect(ComboTermino, &QComboBox::currentIndexChanged, this, [this] {
        frFim->setVisible(ComboTermino->currentIndex() == 1);
        frQuantidade->setVisible(ComboTermino->currentIndex() == 2);
        atualizaPrevia();
    });
    // Every field of the rule redraws the preview when it changes, so the list below always shows
    // the rule as it stands in the editor.
    for (QSpinBox* s : {frDia, frQuantidade})
        connect(s, &QSpinBox::valueChanged, this, [this] { atualizaPrevia(); });
    for (QComboBox* c : {ComboDiaSemana, ComboMes})
        connect(c, &QComboBox::currentIndexChanged, this, [this] { atualizaPrevia(); });
    for (DBDateEdit* d : {frInicio, frFim})
        connect(d, &DBDateEdit::dateChanged, this, [this] { atualizaPrevia(); });
    connect(CheckFimDeSemana, &QCheckBox::toggled, this, [this] { atualizaPrevia(); });
    // What the clerk types marks the editor as changed (loading it does not).
    auto marca = [this] {
        if (!carregando_) alterado_ = true;
    };
    // The cast treats DBCalcEdit as a QLineEdit, so typing in the value field marks the editor
    // just as the text fields do.
    for (QLineEdit* e : {frDocumento, static_cast<QLineEdit*>(frValor), frHistorico, frHistorico2})
        connect(e, &QLineEdit::textEdited, this, marca);
    // The combos use activated, which fires only on the clerk's choice. The spin boxes, dates and
    // lookups use value signals, which fire on changes made by code too, and for those marca's
    // check of carregando_ is what keeps loading from counting as an edit.
    for (QComboBox* c : {ComboTipo, ComboFrequencia, ComboDiaSemana, ComboMes, ComboTermino})
        connect(c, &QComboBox::activated, this, marca);
    for (QSpinBox* sp : {frDia, frQuantidade})
        connect(sp, &QSpinBox::valueChanged, this, marca);
    for (DBDateEdit* d : {frInicio, frFim})
        connect(d, &DBDateEdit::dateChanged, this, marca);
    for (QCheckBox* c : {CheckFimDeSemana, CheckAtivo})
        connect(c, &QCheckBox::clicked, this, marca);
    // The lookups also change their key when their filter is applied again. tipoMudou and
    // showEvent raise carregando_ around that, so it does not count as an edit.
    for (DBLookupCombo* l : {Frame_LookupClient->frLookupCliente, Frame_LookupFornec->frLookupFornec,
                             Frame_LookupPlaCon->frLookupPlano, Frame_LookupCCusto->frLookupCCusto})
        connect(l, &DBLookupCombo::keyValueChanged, this, marca);
    connect(BotaoNovo, &QPushButton::clicked, this, &TFormT19_RECORR_Lancam::BotaoNovoClick);
    connect(BotaoGravar, &QPushButton::clicked, this, &TFormT19_RECORR_Lancam::BotaoGravarClick);
    connect(BotaoExcluir, &QPushButton::clicked, this, &TFormT19_RECORR_Lancam::BotaoExcluirClick);
    connect(BotaoOcorrencias, &QPushButton::clicked, this, &TFormT19_RECORR_Lancam::BotaoOcorrenciasClick);
    connect(BotaoCriar, &QPushButton::clicked, this, &TFormT19_RECORR_Lancam::BotaoCriarClick);
    connect(BotaoPular, &QPushButton::clicked, this, &TFormT19_RECORR_Lancam::BotaoPularClick);
    connect(BotaoAdiar, &QPushButton::clicked, this, &TFormT19_RECORR_Lancam::BotaoAdiarClick);
    connect(BotaoFechar, &QPushButton::clicked, this, &QWidget::close);
    // Moving in the template grid loads the chosen template into the editor. Typed changes that
    // are not saved are first confirmed or kept.
    connect(MemModelos, &MemTable::currentRowChanged, this, [this] {
        if (carregando_) return;
        // The key of the row now current, or 0 when the table is empty or closed.
        const qint64 para = MemModelos->active() && !MemModelos->isEmpty()
                                ? MemModelos->fieldByName(QStringLiteral("T19_NumRecorr"))->asLargeInt()
                                : 0;
        // The row of the template already in the editor, with nothing typed, needs no reload.
        if (para == chave_ && !alterado_) return;
        if (!confirmaDescarte()) {
            // Back to the template being edited (or nowhere, for a new one).
            carregando_ = true;
            // The row is put back under carregando_, so this handler does not run again for the
            // locate. When the editor holds a new template (chave_ is 0), the grid stays on the
            // row the clerk moved to.
            if (chave_ > 0) MemModelos->locate(QStringLiteral("T19_NumRecorr"), chave_);
            carregando_ = false;
            return;
        }
        mostraModelo();
    });
    // The decision buttons follow whether a waiting occurrence is selected.
    connect(MemPendentes, &MemTable::currentRowChanged, this, [this] { atualizaBotoes(); });

    // mostrado_ is still false at this point, so BotaoNovoClick skips tipoMudou. The lookup
    // filters are applied only in showEvent.
    BotaoNovoClick();
}

// Does its work only on the first show: it applies the branch filters, reads both lists and
// chooses where the focus starts. Later shows only call the base class.
void TFormT19_RECORR_Lancam::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    if (mostrado_) return;
    mostrado_ = true;
    const QString filial = filialAtual();
    // Applying the filters may change the lookups' keys. carregando_ keeps those changes from
    // marking the editor as changed.
    carregando_ = true;
    Frame_LookupClient->AtivaFiltro(filial, QStringLiteral("Inclui"));
    Frame_LookupFornec->AtivaFiltro(filial, QStringLiteral("Inclui"));
    Frame_LookupCCusto->AtivaFiltro(filial, QStringLiteral("Inclui"));
    carregando_ = false;
    // The accounts list is now filtered for the current side, since mostrado_ is true.
    tipoMudou();
    // chave_ is 0 here, so carregaModelos has nothing to locate and moves to the first row under
    // carregando_. The editor is then filled by the mostraModelo call that follows.
    carrega();
    // The editor shows the template the grid points at; Novo starts another.
    const bool temModelos = MemModelos->active() && !MemModelos->isEmpty();
    if (temModelos) mostraModelo();
    // The focus goes first to what waits for a decision, then to the templates, and last to the
    // empty editor.
    if (MemPendentes->active() && !MemPendentes->isEmpty())
        GridPendentes->setFocus(Qt::OtherFocusReason);
    else if (temModelos)
        GridModelos->setFocus(Qt::OtherFocusReason);
    else
        ComboTipo->setFocus(Qt::OtherFocusReason);
}

// Esc goes through close(), so closeEvent can still refuse when typed changes are not saved.
void TFormT19_RECORR_Lancam::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QWidget::keyPressEvent(e);
}

// The lookup frames and the date editors are made of several widgets: Qt's own chain would wander
// through them, so Tab and Enter follow the form's list.
bool TFormT19_RECORR_Lancam::focusNextPrevChild(bool proximo)
{
    // MoveFoco returns true when it moved the focus along ordemFoco_. Otherwise Qt's default
    // handling is used.
    return MoveFoco(this, ordemFoco_, proximo) || QWidget::focusNextPrevChild(proximo);
}

// In the list of waiting occurrences the decisions have their own keys: C, P and A.
bool TFormT19_RECORR_Lancam::eventFilter(QObject* o, QEvent* e)
{
    if (o == GridPendentes && e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        // Only bare keys or keypad keys are taken, so combinations such as Ctrl+C still reach the
        // grid.
        if (k->modifiers() == Qt::NoModifier || k->modifiers() == Qt::KeypadModifier) {
            switch (k->key()) {
            case Qt::Key_C:
                // The handler returns true, so the grid never sees the letter. Each Click method
                // checks that its own button is enabled, because these keys get here even when the
                // buttons are disabled.
                BotaoCriarClick();
                return true;
            case Qt::Key_P:
                BotaoPularClick();
                return true;
            case Qt::Key_A:
                BotaoAdiarClick();
                return true;
            default:
                break;
            }
        }
    }
    return QWidget::eventFilter(o, e);
}

// Returns true when nothing was typed, when there is no data module to ask with, or when the clerk
// answers Yes. A Yes clears alterado_, so a later step in the same action, such as BotaoNovoClick
// after a delete, does not ask again.
bool TFormT19_RECORR_Lancam::confirmaDescarte()
{
    if (!alterado_ || !DM) return true;
    if (DM->MyMessage(QStringLiteral("Descartar as alterações?"), QStringLiteral("YesNo"), this,
                      TipoMensagem::Confirmacao, true) != mrYes)
        return false;
    alterado_ = false;
    return true;
}

// A refused discard ignores the event, so the form stays open. Delete-on-close is set only when
// the close goes ahead.
void TFormT19_RECORR_Lancam::closeEvent(QCloseEvent* e)
{
    if (!confirmaDescarte()) {
        e->ignore();
        return;
    }
    setAttribute(Qt::WA_DeleteOnClose); // the tab sheet goes with the form
    QWidget::closeEvent(e);
}

void TFormT19_RECORR_Lancam::mostraErro(const QString& texto)
{
    // The wait cursor is restored here because errors arrive between a setOverrideCursor and its
    // matching restore.
    QApplication::restoreOverrideCursor();
    if (DM) DM->MyMessage(texto, QStringLiteral("OK"), this, TipoMensagem::Erro);
}

// ---- the editor --------------------------------------------------------------------------------

Recurrence TFormT19_RECORR_Lancam::regra() const
{
    // Builds the rule from the editor. An index of -1, meaning no selection, is clamped to 0
    // (Mensal), and anything above 3 to Anual.
    Recurrence r;
    r.frequencia = kFrequencias[std::clamp(ComboFrequencia->currentIndex(), 0, 3)];
    // A weekly rule takes the weekday number stored in the combo item. For the other frequencies
    // frDia holds the day of the month or the interval in days.
    r.dia = r.frequencia == u'S' ? ComboDiaSemana->currentData().toInt() : frDia->value();
    // The month is used only by a yearly rule and is 0 for the other frequencies.
    r.mes = r.frequencia == u'A' ? ComboMes->currentData().toInt() : 0;
    r.inicio = frInicio->date();
    // The end date and the count are copied only when their Término option is chosen. Otherwise
    // they keep the defaults of Recurrence.
    if (ComboTermino->currentIndex() == 1) r.fim = frFim->date();
    if (ComboTermino->currentIndex() == 2) r.quantidade = frQuantidade->value();
    r.adiaFimDeSemana = CheckFimDeSemana->isChecked();
    return r;
}

// Shows the partner lookup for the chosen side and filters the accounts for that side.
void TFormT19_RECORR_Lancam::tipoMudou()
{
    const bool receber = ComboTipo->currentIndex() == 0;
    Frame_LookupClient->setVisible(receber);
    Frame_LookupFornec->setVisible(!receber);
    // The account is saved before the filter is applied again, so it can be set back afterwards.
    const qint64 plano = Frame_LookupPlaCon->frLookupPlano->keyValue();
    // The list of accounts follows the side; the account chosen stays when it is of that side.
    const bool antes = carregando_;
    carregando_ = true;
    // The filter mode is "Altera" for a saved template and "Inclui" for a new one. The side is "1"
    // for receivable and "0" for payable.
    Frame_LookupPlaCon->AtivaFiltro(filialAtual(),
                                    chave_ ? QStringLiteral("Altera") : QStringLiteral("Inclui"),
                                    receber ? QStringLiteral("1") : QStringLiteral("0"));
    // Sets back the key the account lookup had before the filter was applied again.
    Frame_LookupPlaCon->frLookupPlano->setKeyValue(plano);
    carregando_ = antes;
}

// Adjusts the day widgets and their label to the chosen frequency, then redraws the preview.
void TFormT19_RECORR_Lancam::frequenciaMudou()
{
    const QChar f = kFrequencias[std::clamp(ComboFrequencia->currentIndex(), 0, 3)];
    frDia->setVisible(f != u'S');
    ComboDiaSemana->setVisible(f == u'S');
    ComboMes->setVisible(f == u'A');
    if (f == u'D') {
        rotuloDia_->setText(QStringLiteral("&Intervalo (dias):"));
        rotuloDia_->setBuddy(frDia);
        // An interval in days may run up to 366.
        frDia->setRange(1, 366);
    } else if (f == u'S') {
        rotuloDia_->setText(QStringLiteral("&Dia da semana:"));
        rotuloDia_->setBuddy(ComboDiaSemana);
    } else {
        rotuloDia_->setText(f == u'A' ? QStringLiteral("&Dia e mês:") : QStringLiteral("&Dia do mês:"));
        rotuloDia_->setBuddy(frDia);
        // QSpinBox clamps its value into a new range. A 90-day interval becomes 31 when the clerk
        // switches to Mensal, and that valueChanged marks the editor as changed unless it is being
        // loaded.
        frDia->setRange(1, 31);
    }
    atualizaPrevia();
}

// The next due dates of the rule in the editor, from today (or from the day after the last one
// the server generated, or from the start when it is later), as the server will write them.
void TFormT19_RECORR_Lancam::atualizaPrevia()
{
    // Nothing is drawn while the editor is being filled. BotaoNovoClick and mostraModelo call
    // frequenciaMudou after clearing the flag, so the preview is drawn once, with the whole rule
    // in place.
    if (carregando_) return;
    ListaPrevia->clear();
    const Recurrence r = regra();
    // A rule that cannot be used shows its problem in red instead of dates.
    if (const QString p = r.problema(); !p.isEmpty()) {
        auto* item = new QListWidgetItem(p, ListaPrevia);
        item->setForeground(QColor(0xc0, 0x10, 0x10));
        return;
    }
    const QDate hoje = QDate::currentDate();
    QDate desde = hoje;
    // The preview starts at the later of today and the day after the last generated date. With
    // gerado_ on 10/03 and today 05/03 it starts on 11/03. With gerado_ on 01/02 it starts today.
    if (gerado_.isValid() && gerado_.addDays(1) > desde) desde = gerado_.addDays(1);
    // A start in the past: the dates already gone are not lost, the server lists them below.
    if (!gerado_.isValid() && r.inicio < hoje) {
        const auto passadas = r.datas(hoje.addDays(-1));
        if (!passadas.empty()) {
            auto* item = new QListWidgetItem(
                passadas.size() == 1
                    ? QStringLiteral("1 vencimento antes de hoje (%1)")
                          .arg(dataBR(r.vencimento(passadas.front())))
                    : QStringLiteral("%1 vencimentos antes de hoje (%2 a %3)")
                          .arg(passadas.size())
                          .arg(dataBR(r.vencimento(passadas.front())), dataBR(r.vencimento(passadas.back()))),
                ListaPrevia);
            item->setForeground(QColor(0x80, 0x50, 0x00));
            item->setToolTip(
                QStringLiteral("Os dos últimos dias são criados ao gravar; os mais antigos aguardam a "
                               "sua decisão na lista de baixo."));
        }
    }
    // Up to kPrevia nominal dates from desde. vencimento turns each one into the date it will
    // actually fall due.
    const auto datas = r.proximas(desde, kPrevia);
    if (datas.empty()) {
        new QListWidgetItem(QStringLiteral("Nenhuma ocorrência a partir de hoje."), ListaPrevia);
        return;
    }
    for (const QDate& n : datas) {
        // n is the date the rule gives and v is its due date. They differ when CheckFimDeSemana
        // moved a weekend date to Monday.
        const QDate v = r.vencimento(n);
        QString texto = QStringLiteral("%1  %2").arg(dataBR(v), diaDaSemana(v));
        // Moved from a weekend: say which day it fell on.
        if (v != n)
            texto += QStringLiteral("  (dia %1: %2)").arg(n.day()).arg(diaDaSemana(n).section(u'-', 0, 0));
        new QListWidgetItem(texto, ListaPrevia);
    }
}

// Clears the editor for a new template after confirming that typed changes may be discarded. The
// defaults come from today's date.
void TFormT19_RECORR_Lancam::BotaoNovoClick()
{
    if (!confirmaDescarte()) return;
    carregando_ = true;
    // chave_ at 0 marks the editor as new. BotaoGravarClick sends it that way, and the filter mode
    // and button states depend on it.
    chave_ = 0;
    versao_ = 0;
    gerado_ = {};
    GroupEditor->setTitle(QStringLiteral(" Novo lançamento recorrente "));
    frDocumento->clear();
    // A key of -1 empties each lookup. BotaoGravarClick leaves a negative key out, so the field
    // goes to the server empty.
    Frame_LookupClient->frLookupCliente->setKeyValue(-1);
    Frame_LookupFornec->frLookupFornec->setKeyValue(-1);
    Frame_LookupPlaCon->frLookupPlano->setKeyValue(-1);
    Frame_LookupCCusto->frLookupCCusto->setKeyValue(-1);
    frValor->setValue(Money());
    frValor->clear();
    frHistorico->clear();
    frHistorico2->clear();
    ComboFrequencia->setCurrentIndex(0);
    // The defaults follow today: the day of the month, the weekday (dayOfWeek 1 to 7 becomes index
    // 0 to 6) and the month.
    frDia->setValue(QDate::currentDate().day());
    ComboDiaSemana->setCurrentIndex(QDate::currentDate().dayOfWeek() - 1);
    ComboMes->setCurrentIndex(QDate::currentDate().month() - 1);
    frInicio->setDate(QDate::currentDate());
    ComboTermino->setCurrentIndex(0);
    frFim->setDate({});
    frQuantidade->setValue(12);
    CheckFimDeSemana->setChecked(false);
    CheckAtivo->setChecked(true);
    // carregando_ is lowered before frequenciaMudou, so the preview is drawn with the fields just
    // set.
    carregando_ = false;
    frequenciaMudou();
    // setCurrentIndex(0) emits nothing when Término is already at 0, so the end fields are hidden
    // here directly.
    frFim->setVisible(false);
    frQuantidade->setVisible(false);
    // Before the first show the lookup filters are not applied yet, and showEvent calls tipoMudou
    // itself.
    if (mostrado_) tipoMudou();
    // alterado_ is cleared last, after the calls above, which run with carregando_ lowered and may
    // emit change signals.
    alterado_ = false;
    atualizaBotoes();
    // The focus moves only when the form is on screen. When this runs from the constructor,
    // showEvent decides the focus.
    if (isVisible()) ComboTipo->setFocus(Qt::OtherFocusReason);
}

// Fills the editor from the current row of MemModelos under carregando_ and records its key,
// version and last generated date.
void TFormT19_RECORR_Lancam::mostraModelo()
{
    if (!MemModelos->active() || MemModelos->isEmpty()) return;
    auto campo = [this](const char* nome) { return MemModelos->fieldByName(QString::fromLatin1(nome)); };
    carregando_ = true;
    chave_ = campo("T19_NumRecorr")->asLargeInt();
    versao_ = campo("T19_Versao")->asLargeInt();
    // gerado_ is the last date the server generated for this template. atualizaPrevia starts from
    // the day after it.
    gerado_ = campo("T19_Gerado")->asDate();
    GroupEditor->setTitle(QStringLiteral(" Lançamento recorrente nº %1 ").arg(chave_));
    // Any type other than "P" is shown as receivable.
    const bool receber = campo("T19_Tipo")->asString() != QLatin1String("P");
    ComboTipo->setCurrentIndex(receber ? 0 : 1);
    carregando_ = false;
    // tipoMudou is called directly because chave_ has just changed, so the accounts filter must
    // move to "Altera" even when the type index stayed the same and emitted nothing.
    tipoMudou();
    carregando_ = true;
    const qint64 parceiro = campo("T19_NumParceiro")->asLargeInt();
    // The partner goes into the lookup of its own side, and the other lookup is emptied.
    Frame_LookupClient->frLookupCliente->setKeyValue(receber ? parceiro : -1);
    Frame_LookupFornec->frLookupFornec->setKeyValue(receber ? -1 : parceiro);
    Frame_LookupPlaCon->frLookupPlano->setKeyValue(campo("T19_NumPlano")->asLargeInt());
    Frame_LookupCCusto->frLookupCCusto->setKeyValue(campo("T19_NumCC")->asLargeInt());
    frDocumento->setText(campo("T19_Documento")->asString());
    frValor->setValue(campo("T19_Valor")->asMoney());
    frHistorico->setText(campo("T19_Obs1")->asString());
    frHistorico2->setText(campo("T19_Obs2")->asString());
    const QString f = campo("T19_Frequencia")->asString();
    int i = 0;
    // The search stops at index 3, so a frequency letter other than M, D or S opens as Anual. For
    // example, "S" gives index 2.
    while (i < 3 && QString(kFrequencias[i]) != f)
        ++i;
    ComboFrequencia->setCurrentIndex(i);
    const int dia = campo("T19_Dia")->asInteger();
    // A weekly day is stored as 1 to 7 and clamped into the combo's seven items.
    if (f == QLatin1String("S"))
        ComboDiaSemana->setCurrentIndex(std::clamp(dia, 1, 7) - 1);
    else {
        // The range is set before the value, so a 90-day interval is not clamped to 31 by the
        // range of a previous monthly template.
        frDia->setRange(1, f == QLatin1String("D") ? 366 : 31);
        frDia->setValue(dia);
    }
    ComboMes->setCurrentIndex(std::clamp(campo("T19_Mes")->asInteger(), 1, 12) - 1);
    frInicio->setDate(campo("T19_Inicio")->asDate());
    const QDate fim = campo("T19_Fim")->asDate();
    const int qtd = campo("T19_Quantidade")->asInteger();
    // A valid end date gives Término index 1, a positive count gives index 2, and otherwise index
    // 0 (no end).
    ComboTermino->setCurrentIndex(fim.isValid() ? 1 : qtd > 0 ? 2 : 0);
    frFim->setDate(fim);
    // A count of 0 leaves the spin box at its previous value, which stays hidden under "Sem
    // término".
    if (qtd > 0) frQuantidade->setValue(qtd);
    CheckFimDeSemana->setChecked(campo("T19_AdiaFimSemana")->asBoolean());
    CheckAtivo->setChecked(campo("T19_Ativo")->asBoolean());
    carregando_ = false;
    frequenciaMudou();
    // The visibility is set directly because Término may have kept its index and emitted nothing.
    frFim->setVisible(ComboTermino->currentIndex() == 1);
    frQuantidade->setVisible(ComboTermino->currentIndex() == 2);
    alterado_ = false;
    atualizaBotoes();
}

// Sends the editor as one row under flag 75. The server returns the key, and both lists are read
// again.
void TFormT19_RECORR_Lancam::BotaoGravarClick()
{
    const bool receber = ComboTipo->currentIndex() == 0;
    const Recurrence r = regra();
    const qint64 parceiro = receber ? Frame_LookupClient->frLookupCliente->keyValue()
                                    : Frame_LookupFornec->frLookupFornec->keyValue();
    // A one-row table with the field names of the flag 75 answer. Only the fields the clerk filled
    // are given a value.
    MemTable t;
    t.addField(QStringLiteral("T19_NumRecorr"), FieldType::Integer);
    t.addField(QStringLiteral("T19_Versao"), FieldType::Integer);
    t.addField(QStringLiteral("T19_Tipo"), FieldType::String, 1);
    t.addField(QStringLiteral("T19_NumFilial"), FieldType::Integer);
    t.addField(QStringLiteral("T19_NumParceiro"), FieldType::Integer);
    t.addField(QStringLiteral("T19_NumPlano"), FieldType::Integer);
    t.addField(QStringLiteral("T19_NumCC"), FieldType::Integer);
    t.addField(QStringLiteral("T19_Documento"), FieldType::String, 10);
    t.addField(QStringLiteral("T19_Valor"), FieldType::Money);
    t.addField(QStringLiteral("T19_Obs1"), FieldType::String, 60);
    t.addField(QStringLiteral("T19_Obs2"), FieldType::String, 60);
    t.addField(QStringLiteral("T19_Frequencia"), FieldType::String, 1);
    t.addField(QStringLiteral("T19_Dia"), FieldType::Integer);
    t.addField(QStringLiteral("T19_Mes"), FieldType::Integer);
    t.addField(QStringLiteral("T19_Inicio"), FieldType::Date);
    t.addField(QStringLiteral("T19_Fim"), FieldType::Date);
    t.addField(QStringLiteral("T19_Quantidade"), FieldType::Integer);
    t.addField(QStringLiteral("T19_AdiaFimSemana"), FieldType::Boolean);
    t.addField(QStringLiteral("T19_Ativo"), FieldType::Boolean);
    t.open();
    t.append();
    auto campo = [&t](const char* nome) { return t.fieldByName(QString::fromLatin1(nome)); };
    // chave_ is 0 for a new template. versao_ is the version read by mostraModelo and goes to the
    // server with the key.
    campo("T19_NumRecorr")->setAsLargeInt(chave_);
    campo("T19_Versao")->setAsLargeInt(versao_);
    campo("T19_Tipo")->setAsString(receber ? QStringLiteral("R") : QStringLiteral("P"));
    campo("T19_NumFilial")->setAsLargeInt(DM ? DM->vNumFilial : 0);
    // A negative key means nothing was chosen, so the field stays empty.
    if (parceiro >= 0) campo("T19_NumParceiro")->setAsLargeInt(parceiro);
    if (Frame_LookupPlaCon->frLookupPlano->keyValue() >= 0)
        campo("T19_NumPlano")->setAsLargeInt(Frame_LookupPlaCon->frLookupPlano->keyValue());
    if (Frame_LookupCCusto->frLookupCCusto->keyValue() >= 0)
        campo("T19_NumCC")->setAsLargeInt(Frame_LookupCCusto->frLookupCCusto->keyValue());
    campo("T19_Documento")->setAsString(frDocumento->text().trimmed());
    // The value is sent only when the value field holds one.
    if (!frValor->isNullValue()) campo("T19_Valor")->setAsMoney(frValor->value());
    campo("T19_Obs1")->setAsString(frHistorico->text().trimmed());
    campo("T19_Obs2")->setAsString(frHistorico2->text().trimmed());
    campo("T19_Frequencia")->setAsString(QString(r.frequencia));
    campo("T19_Dia")->setAsLargeInt(r.dia);
    campo("T19_Mes")->setAsLargeInt(r.mes);
    // Invalid dates, such as an empty start or an end that was not chosen, are left empty.
    if (r.inicio.isValid()) campo("T19_Inicio")->setAsDate(r.inicio);
    if (r.fim.isValid()) campo("T19_Fim")->setAsDate(r.fim);
    campo("T19_Quantidade")->setAsLargeInt(r.quantidade);
    campo("T19_AdiaFimSemana")->setAsBoolean(r.adiaFimDeSemana);
    campo("T19_Ativo")->setAsBoolean(CheckAtivo->isChecked());
    t.post();

    // novo is taken before saving, because the reload that follows gives the editor the returned
    // key.
    const bool novo = chave_ == 0;
    qint64 chave = 0;
    try {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        // GravaDados returns the template's key, which is new on an insert.
        chave = GravaDados(t, kFlagModelos, kRotina, true);
        QApplication::restoreOverrideCursor();
    } catch (const std::exception& e) {
        mostraErro(TextoErro(e));
        return;
    }
    if (chave <= 0) return; // the session ended (a new sign-in was asked)
    // alterado_ is cleared before the reload, so carregaModelos finds the row and loads it into
    // the editor. A new template thus gets its key and version.
    alterado_ = false;
    carregaModelos(chave);
    carregaPendentes();
    int aguardando = 0;
    // The waiting count is read from the reloaded row, for example the older past dates of a start
    // in the past.
    if (MemModelos->locate(QStringLiteral("T19_NumRecorr"), chave))
        aguardando = MemModelos->fieldByName(QStringLiteral("qPendentes"))->asInteger();
    QString texto =
        novo ? QStringLiteral("Lançamento recorrente incluído.")
             : QStringLiteral("Lançamento recorrente alterado. Os lançamentos já criados não mudam.");
    if (aguardando > 0)
        texto += aguardando == 1
                     ? QStringLiteral(" Uma ocorrência anterior aguarda a sua decisão na lista abaixo.")
                     : QStringLiteral(" %1 ocorrências anteriores aguardam a sua decisão na lista abaixo.")
                           .arg(aguardando);
    if (DM) DM->MyMessage(texto, QStringLiteral("OK"), this, TipoMensagem::Informacao);
    // What waits is the next thing to do.
    (aguardando > 0 ? GridPendentes : GridModelos)->setFocus(Qt::OtherFocusReason);
}

// Deletes the template in the editor under flag 75 after a confirmation. Occurrences already
// created stay, as the message tells the clerk.
void TFormT19_RECORR_Lancam::BotaoExcluirClick()
{
    // A template that was never saved has nothing to delete.
    if (chave_ <= 0) return;
    if (DM &&
        DM->MyMessage(QStringLiteral("Excluir o lançamento recorrente \"%1\"? Os lançamentos já criados "
                                     "ficam; as ocorrências que aguardam decisão são descartadas.")
                          .arg(frHistorico->text()),
                      QStringLiteral("YesNo"), this, TipoMensagem::Confirmacao, true) != mrYes)
        return;
    try {
        // The version loaded in the editor goes with the key.
        ExcluiDados(chave_, kFlagModelos, kRotina, versao_);
    } catch (const std::exception& e) {
        mostraErro(TextoErro(e));
        return;
    }
    alterado_ = false; // what was typed went with the template
    // chave_ still holds the deleted key, so the locate fails and the grid moves to its first row
    // under carregando_. BotaoNovoClick then clears the editor without asking, since alterado_ is
    // false.
    carrega();
    BotaoNovoClick();
}

// Text for an occurrence state: 0 waiting, 1 created, 2 skipped, 3 postponed. Any other value
// gives an empty string.
QString TFormT19_RECORR_Lancam::textoEstado(int estado)
{
    switch (estado) {
    case 0:
        return QStringLiteral("Aguardando decisão");
    case 1:
        return QStringLiteral("Criada");
    case 2:
        return QStringLiteral("Pulada");
    case 3:
        return QStringLiteral("Adiada");
    }
    return {};
}

// The occurrences of the template in the editor, oldest first, in a window of their own.
void TFormT19_RECORR_Lancam::BotaoOcorrenciasClick()
{
    // Only a saved template has occurrences.
    if (chave_ <= 0) return;
    // The table is made on the heap so the dialog can own it after setParent. If reading fails, it
    // is deleted here instead.
    auto* tabela = new MemTable;
    try {
        MemTable resposta;
        // The template's key goes to flag 76 as text.
        ConsultaDados(resposta, kFlagOcorrencias, QString::number(chave_), false, kRotina);
        for (int i = 0; i < resposta.fieldCount(); ++i)
            tabela->addField(resposta.fieldDef(i));
        // The two display columns are added after the copied ones, so field(i) keeps the index of
        // the answer's field i.
        tabela->addField(QStringLiteral("qEstado"), FieldType::String, 20);
        tabela->addField(QStringLiteral("qDetalhe"), FieldType::String, 200);
        tabela->open();
        for (resposta.first(); !resposta.eof(); resposta.next()) {
            tabela->append();
            for (int i = 0; i < resposta.fieldCount(); ++i)
                tabela->field(i)->setValue(resposta.field(i)->value());
            const int estado = resposta.fieldByName(QStringLiteral("T20_Estado"))->asInteger();
            tabela->fieldByName(QStringLiteral("qEstado"))->setAsString(textoEstado(estado));
            QString detalhe;
            // The detail depends on the state: the entry's number for a created one, the reason
            // for a skipped one and the server's notice for a waiting one. Any other state,
            // including postponed, shows its due date as the day it will be created.
            if (estado == 1)
                detalhe = QStringLiteral("Lançamento nº %1")
                              .arg(resposta.fieldByName(QStringLiteral("T20_NumTitulo"))->asLargeInt());
            else if (estado == 2)
                detalhe = resposta.fieldByName(QStringLiteral("T20_Motivo"))->asString();
            else if (estado == 0)
                detalhe = resposta.fieldByName(QStringLiteral("T20_Aviso"))->asString();
            else
                detalhe = QStringLiteral("Será criada em %1")
                              .arg(dataBR(resposta.fieldByName(QStringLiteral("T20_Vencimento"))->asDate()));
            const QString quem = resposta.fieldByName(QStringLiteral("T01_Usuario"))->asString();
            // The user name is added only to decided occurrences. A waiting one has no decision to
            // credit.
            if (!quem.isEmpty() && estado != 0) detalhe += QStringLiteral(" (%1)").arg(quem);
            // left(200) keeps the detail within the 200 characters of qDetalhe.
            tabela->fieldByName(QStringLiteral("qDetalhe"))->setAsString(detalhe.left(200));
            tabela->post();
        }
        tabela->first();
    } catch (const std::exception& e) {
        delete tabela;
        mostraErro(TextoErro(e));
        return;
    }
    QDialog d(this);
    d.setObjectName(QStringLiteral("DialogoOcorrencias"));
    d.setWindowTitle(QStringLiteral("Ocorrências de \"%1\"").arg(frHistorico->text()));
    // Once parented to the dialog on the stack, the table is freed with the dialog when this
    // method returns.
    tabela->setParent(&d);
    auto* ds = new DataSource(&d, tabela);
    auto* grid = new DBGrid(&d);
    grid->setObjectName(QStringLiteral("GridOcorrencias"));
    grid->setDataSource(ds);
    grid->setColumns({{QStringLiteral("T20_Data"), QStringLiteral("Data"), 80, Qt::AlignCenter},
                      {QStringLiteral("T20_Vencimento"), QStringLiteral("Vencimento"), 80, Qt::AlignCenter},
                      {QStringLiteral("qEstado"), QStringLiteral("Situação"), 130},
                      {QStringLiteral("qDetalhe"), QStringLiteral("Lançamento / motivo"), 360}});
    auto* fechar = new QPushButton(QStringLiteral("Fechar"), &d);
    fechar->setObjectName(QStringLiteral("BotaoFechar"));
    connect(fechar, &QPushButton::clicked, &d, &QDialog::accept);
    auto* lay = new QVBoxLayout(&d);
    lay->addWidget(grid, 1);
    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(fechar);
    lay->addLayout(botoes);
    d.resize(720, 420);
    grid->setFocus();
    d.exec();
}

// ---- the lists -----------------------------------------------------------------------------------

void TFormT19_RECORR_Lancam::carrega()
{
    // Reads both lists again. The template grid goes back to the template in the editor.
    carregaModelos(chave_);
    carregaPendentes();
}

void TFormT19_RECORR_Lancam::carregaModelos(qint64 escolher)
{
    // Replaces MemModelos with the flag 75 answer for the branch, adding shown columns for type,
    // frequency, next due date and active. Then it moves to escolher, or to the first row.
    MemTable resposta;
    try {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        TParametros p;
        p.vTabela = &resposta;
        p.vFlagTab = kFlagModelos;
        p.vFilial = filialAtual();
        p.vRotina = kRotina;
        ConsultaParametros(p);
        QApplication::restoreOverrideCursor();
    } catch (const std::exception& e) {
        // After an error the answer is inactive, so MemModelos is left closed with no fields and
        // the grid shows nothing.
        mostraErro(TextoErro(e));
    }
    // carregando_ stays raised through the whole rebuild, so the currentRowChanged handler ignores
    // every row move.
    carregando_ = true;
    MemModelos->disableControls();
    MemModelos->close();
    // The fields are rebuilt on every read from the answer's definitions, followed by the computed
    // columns.
    MemModelos->clearFields();
    if (resposta.active()) {
        for (int i = 0; i < resposta.fieldCount(); ++i)
            MemModelos->addField(resposta.fieldDef(i));
        MemModelos->addField(QStringLiteral("qTipo"), FieldType::String, 10);
        MemModelos->addField(QStringLiteral("qFrequencia"), FieldType::String, 60);
        MemModelos->addField(QStringLiteral("qProxima"), FieldType::Date);
        MemModelos->addField(QStringLiteral("qAtivo"), FieldType::String, 3);
        MemModelos->open();
        const int n = resposta.fieldCount();
        for (resposta.first(); !resposta.eof(); resposta.next()) {
            MemModelos->append();
            for (int i = 0; i < n; ++i)
                MemModelos->field(i)->setValue(resposta.field(i)->value());
            auto campo = [&resposta](const char* nome) {
                return resposta.fieldByName(QString::fromLatin1(nome));
            };
            Recurrence r;
            const QString f = campo("T19_Frequencia")->asString();
            r.frequencia = f.isEmpty() ? QChar() : f.at(0);
            r.dia = campo("T19_Dia")->asInteger();
            r.mes = campo("T19_Mes")->asInteger();
            r.inicio = campo("T19_Inicio")->asDate();
            r.fim = campo("T19_Fim")->asDate();
            r.quantidade = campo("T19_Quantidade")->asInteger();
            r.adiaFimDeSemana = campo("T19_AdiaFimSemana")->asBoolean();
            const bool ativo = campo("T19_Ativo")->asBoolean();
            MemModelos->fieldByName(QStringLiteral("qTipo"))
                ->setAsString(campo("T19_Tipo")->asString() == QLatin1String("P")
                                  ? QStringLiteral("A pagar")
                                  : QStringLiteral("A receber"));
            MemModelos->fieldByName(QStringLiteral("qFrequencia"))->setAsString(r.descricao());
            const QDate gerado = campo("T19_Gerado")->asDate();
            // The next due date is the first occurrence after the last generated day, or from the
            // start when nothing was generated. It stays empty for an inactive template, or when
            // the rule gives no date.
            const auto prox = r.proximas(gerado.isValid() ? gerado.addDays(1) : r.inicio, 1);
            if (ativo && !prox.empty())
                MemModelos->fieldByName(QStringLiteral("qProxima"))->setAsDate(r.vencimento(prox.front()));
            MemModelos->fieldByName(QStringLiteral("qAtivo"))
                ->setAsString(ativo ? QStringLiteral("Sim") : QStringLiteral("Não"));
            MemModelos->post();
        }
        // Values are shown with thousands separators and two decimals.
        if (Field* f = MemModelos->findField(QStringLiteral("T19_Valor")))
            f->setDisplayFormat(QStringLiteral("###,##0.00"));
    }
    MemModelos->enableControls();
    // A key of 0 is never looked for. A key that is gone, such as a deleted template, leaves achou
    // false.
    const bool achou =
        escolher > 0 && MemModelos->active() && MemModelos->locate(QStringLiteral("T19_NumRecorr"), escolher);
    if (!achou && MemModelos->active()) MemModelos->first();
    carregando_ = false;
    // Typed changes not saved yet stay in the editor.
    if (achou && !alterado_) mostraModelo();
    atualizaBotoes();
}

// Replaces MemPendentes with the flag 77 answer and keeps the current occurrence selected when it
// is still there.
void TFormT19_RECORR_Lancam::carregaPendentes()
{
    // The occurrence under the cursor is remembered, so a reload after a decision or a save does
    // not jump back to the top.
    const qint64 atual = MemPendentes->active() && !MemPendentes->isEmpty()
                             ? MemPendentes->fieldByName(QStringLiteral("T20_NumOcorr"))->asLargeInt()
                             : 0;
    MemTable resposta;
    try {
        TParametros p;
        p.vTabela = &resposta;
        p.vFlagTab = kFlagPendentes;
        p.vFilial = filialAtual();
        p.vRotina = kRotina;
        ConsultaParametros(p);
    } catch (const std::exception& e) {
        // After an error the answer is inactive, so the waiting list ends up empty and its buttons
        // disabled.
        mostraErro(TextoErro(e));
    }
    MemPendentes->disableControls();
    MemPendentes->close();
    MemPendentes->clearFields();
    if (resposta.active()) {
        for (int i = 0; i < resposta.fieldCount(); ++i)
            MemPendentes->addField(resposta.fieldDef(i));
        MemPendentes->addField(QStringLiteral("qTipo"), FieldType::String, 10);
        MemPendentes->open();
        const int n = resposta.fieldCount();
        for (resposta.first(); !resposta.eof(); resposta.next()) {
            MemPendentes->append();
            for (int i = 0; i < n; ++i)
                MemPendentes->field(i)->setValue(resposta.field(i)->value());
            MemPendentes->fieldByName(QStringLiteral("qTipo"))
                ->setAsString(resposta.fieldByName(QStringLiteral("T19_Tipo"))->asString() ==
                                      QLatin1String("P")
                                  ? QStringLiteral("A pagar")
                                  : QStringLiteral("A receber"));
            MemPendentes->post();
        }
        if (Field* f = MemPendentes->findField(QStringLiteral("T19_Valor")))
            f->setDisplayFormat(QStringLiteral("###,##0.00"));
    }
    MemPendentes->enableControls();
    // The grid returns to the remembered occurrence when it is still waiting. Otherwise it moves
    // to the first row.
    if (MemPendentes->active() && !(atual > 0 && MemPendentes->locate(QStringLiteral("T20_NumOcorr"), atual)))
        MemPendentes->first(); // the oldest first
    const int qtd = MemPendentes->active() ? MemPendentes->recordCount() : 0;
    // The count text has separate wording for none, one and more than one occurrence.
    LabelPendentes->setText(qtd == 0   ? QStringLiteral("Nenhuma ocorrência aguarda decisão.")
                            : qtd == 1 ? QStringLiteral("1 ocorrência aguarda a sua decisão.")
                                       : QStringLiteral("%1 ocorrências aguardam a sua decisão.").arg(qtd));
    atualizaBotoes();
}

void TFormT19_RECORR_Lancam::atualizaBotoes()
{
    // Delete and the occurrences window need a saved template.
    BotaoExcluir->setEnabled(chave_ > 0);
    BotaoOcorrencias->setEnabled(chave_ > 0);
    // Criar, Pular and Adiar need a selected waiting occurrence.
    const bool pendente = MemPendentes->active() && !MemPendentes->isEmpty();
    for (QPushButton* b : {BotaoCriar, BotaoPular, BotaoAdiar})
        b->setEnabled(pendente);
}

// ---- the decisions -------------------------------------------------------------------------------

bool TFormT19_RECORR_Lancam::decide(const QString& acao, const QString& motivo, const QDate& para)
{
    // With no selected occurrence nothing is sent, and the result is false.
    if (!MemPendentes->active() || MemPendentes->isEmpty()) return false;
    MemTable t;
    // One row with the occurrence, its version, the action letter (C, P or A), the reason (for
    // Pular) and the new date (for Adiar). Fields with no value are left empty.
    t.addField(QStringLiteral("T20_NumOcorr"), FieldType::Integer);
    t.addField(QStringLiteral("T20_Versao"), FieldType::Integer);
    t.addField(QStringLiteral("qAcao"), FieldType::String, 1);
    t.addField(QStringLiteral("T20_Motivo"), FieldType::String, 120);
    t.addField(QStringLiteral("qAdiarPara"), FieldType::Date);
    t.open();
    t.append();
    t.fieldByName(QStringLiteral("T20_NumOcorr"))
        ->setAsLargeInt(MemPendentes->fieldByName(QStringLiteral("T20_NumOcorr"))->asLargeInt());
    t.fieldByName(QStringLiteral("T20_Versao"))
        ->setAsLargeInt(MemPendentes->fieldByName(QStringLiteral("T20_Versao"))->asLargeInt());
    t.fieldByName(QStringLiteral("qAcao"))->setAsString(acao);
    if (!motivo.isEmpty()) t.fieldByName(QStringLiteral("T20_Motivo"))->setAsString(motivo);
    if (para.isValid()) t.fieldByName(QStringLiteral("qAdiarPara"))->setAsDate(para);
    t.post();
    bool ok = true;
    try {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        // The decision goes under flag 77. A refusal arrives as an exception, shown by mostraErro.
        AtualizaDados(t, kFlagPendentes, kRotina, false);
        QApplication::restoreOverrideCursor();
    } catch (const std::exception& e) {
        mostraErro(TextoErro(e));
        ok = false;
    }
    // Read again either way: a refusal may come from a decision taken meanwhile by someone else.
    carregaModelos(chave_);
    carregaPendentes();
    // The focus goes back to the waiting grid, so the next C, P or A acts on the occurrence now
    // current.
    GridPendentes->setFocus(Qt::OtherFocusReason);
    return ok;
}

void TFormT19_RECORR_Lancam::BotaoCriarClick()
{
    // The check covers the C key, which reaches this method through eventFilter even while the
    // button is disabled.
    if (!BotaoCriar->isEnabled()) return;
    // The success message appears only when the server took the decision.
    if (decide(QStringLiteral("C"), {}, {}) && DM) DM->MsgSucesso(QStringLiteral("Lançamento criado."));
}

void TFormT19_RECORR_Lancam::BotaoPularClick()
{
    if (!BotaoPular->isEnabled()) return;
    QString motivo;
    // The test hook replaces the dialog.
    if (motivoAutomatico()) {
        motivo = *motivoAutomatico();
    } else {
        DialogoPergunta d(
            this, QStringLiteral("DialogoDecisao"), QStringLiteral("Pular ocorrência"),
            QStringLiteral("Informe o motivo de não criar o lançamento de %1:")
                .arg(dataBR(MemPendentes->fieldByName(QStringLiteral("T20_Vencimento"))->asDate())),
            DialogoPergunta::Texto);
        // A rejected dialog leaves the reason empty.
        if (d.exec() == QDialog::Accepted) motivo = d.frMotivo->text().trimmed();
    }
    // An empty or blank reason counts as a cancel, and nothing is sent.
    if (motivo.trimmed().isEmpty()) return;
    decide(QStringLiteral("P"), motivo.trimmed(), {});
}

void TFormT19_RECORR_Lancam::BotaoAdiarClick()
{
    if (!BotaoAdiar->isEnabled()) return;
    QDate para;
    if (dataAutomatica()) {
        para = *dataAutomatica();
    } else {
        DialogoPergunta d(
            this, QStringLiteral("DialogoDecisao"), QStringLiteral("Adiar ocorrência"),
            QStringLiteral("Nova data do lançamento de %1 (ele será criado nessa data):")
                .arg(dataBR(MemPendentes->fieldByName(QStringLiteral("T20_Vencimento"))->asDate())),
            DialogoPergunta::Data);
        // The dialog proposes a date one month after today.
        d.frData->setDate(QDate::currentDate().addMonths(1));
        if (d.exec() == QDialog::Accepted) para = d.frData->date();
    }
    // An invalid date, from a cancelled dialog or an invalid hook value, sends nothing.
    if (!para.isValid()) return;
    decide(QStringLiteral("A"), {}, para);
}

} // namespace orv
