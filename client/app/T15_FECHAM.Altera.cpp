/*
 * Lets the administrator close each branch up to a date, grant a user a timed exception in a
 * branch, end an exception early, and read the history of changes. Carrega fills the branch grid
 * and the user list, then calls carregaListas for the exception and history tabs. Each write or
 * delete goes to the server inside an EscopoToken scope and then reloads what it changed. The
 * grids carry state for the handlers: column 0 holds the branch number or the exception key, and
 * the status text in column 3 decides whether BotaoEncerrar is enabled.
 */
#include "app/T15_FECHAM.Altera.h"

#include "app/Icones.h"
#include "core/FormRegistry.h"
#include "server/DataModule.h"
#include "server/FuncTAB_HORSE.h"
#include "server/TokenFormulario.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

namespace orv {

namespace {

// The routine name passed with every server call of this form.
const QString kRotina = QStringLiteral("FormT15_FECHAM_Altera");

// The server's own text of a refused write, without the client's preamble.
QString textoServidor(const std::exception& e)
{
    // Keeps the text after the first \r and before the last "  -  ". For example, "x\rPeríodo
    // fechado  -  y" becomes "Período fechado"; a message with neither marker is only trimmed.
    QString s = QString::fromUtf8(e.what());
    const qsizetype inicio = s.indexOf(QLatin1Char('\r'));
    if (inicio >= 0) s = s.mid(inicio + 1);
    const qsizetype fim = s.lastIndexOf(QStringLiteral("  -  "));
    if (fim >= 0) s = s.left(fim);
    return s.trimmed();
}

// The server keeps these moments in UTC; the administrator reads them in his own time.
QString momento(const Field* f)
{
    if (f->isNull()) return {};
    const QDateTime d = f->asDateTime();
    // The stored date and time are taken as UTC and converted to local time; 15:00 UTC shows as
    // 12:00 in a UTC−3 zone. A null field gives an empty cell.
    return QDateTime(d.date(), d.time(), Qt::UTC).toLocalTime().toString(QStringLiteral("dd/MM/yyyy HH:mm"));
}

QString dia(const Field* f)
{
    // A null date shows as "(aberto)", the same text the branch grid uses.
    return f->isNull() ? QStringLiteral("(aberto)") : f->asDate().toString(QStringLiteral("dd/MM/yyyy"));
}

// Builds a read-only grid with whole-row single selection and no row numbers. Column `estica`
// takes the spare width; the others fit their content.
QTableWidget* grade(QWidget* pai, const char* nome, const QStringList& titulos, int estica)
{
    auto* g = new QTableWidget(0, int(titulos.size()), pai);
    g->setObjectName(QString::fromLatin1(nome));
    g->setHorizontalHeaderLabels(titulos);
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->setSelectionMode(QAbstractItemView::SingleSelection);
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->verticalHeader()->hide();
    g->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    g->horizontalHeader()->setSectionResizeMode(estica, QHeaderView::Stretch);
    return g;
}

} // namespace

TFormT15_FECHAM_Altera::TFormT15_FECHAM_Altera(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FormT15_FECHAM_Altera"));
    setWindowTitle(QStringLiteral("Fechamento de Período"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    GridFiliais = grade(this, "GridFiliais",
                        {QStringLiteral("Nº"), QStringLiteral("Filial/Empresa"), QStringLiteral("Fechado até")}, 1);

    auto* grupoData = new QGroupBox(QStringLiteral(" Fechar a filial selecionada até "), this);
    // Defaults to the last day of the previous month: on 15/03 it subtracts 15 days and lands on
    // the end of February.
    frData = new QDateEdit(QDate::currentDate().addDays(-QDate::currentDate().day()), grupoData);
    frData->setObjectName(QStringLiteral("frData"));
    frData->setCalendarPopup(true);
    frData->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    frMotivo = new QLineEdit(grupoData);
    frMotivo->setObjectName(QStringLiteral("frMotivo"));
    frMotivo->setMaxLength(200);
    frMotivo->setPlaceholderText(QStringLiteral("Obrigatório para reabrir um período"));
    BotaoGravar = new QPushButton(Icone(QStringLiteral("ok")), QStringLiteral("Gravar"), grupoData);
    BotaoGravar->setObjectName(QStringLiteral("BotaoGravar"));
    BotaoGravar->setAutoDefault(false);
    auto* formData = new QFormLayout(grupoData);
    formData->addRow(QStringLiteral("Data"), frData);
    formData->addRow(QStringLiteral("Motivo"), frMotivo);
    formData->addRow(QString(), BotaoGravar);

    auto* grupoExc = new QGroupBox(QStringLiteral(" Exceção para um usuário na filial selecionada "), this);
    frUsuario = new QComboBox(grupoExc);
    frUsuario->setObjectName(QStringLiteral("frUsuario"));
    frHoras = new QSpinBox(grupoExc);
    frHoras->setObjectName(QStringLiteral("frHoras"));
    // From 1 to 720 hours; BotaoExcecaoClick sends the value as minutes.
    frHoras->setRange(1, 720);
    frHoras->setValue(24);
    frHoras->setSuffix(QStringLiteral(" hora(s)"));
    frMotivoExcecao = new QLineEdit(grupoExc);
    frMotivoExcecao->setObjectName(QStringLiteral("frMotivoExcecao"));
    frMotivoExcecao->setMaxLength(200);
    BotaoExcecao = new QPushButton(QStringLiteral("Conceder"), grupoExc);
    BotaoExcecao->setObjectName(QStringLiteral("BotaoExcecao"));
    BotaoExcecao->setAutoDefault(false);
    auto* formExc = new QFormLayout(grupoExc);
    formExc->addRow(QStringLiteral("Usuário"), frUsuario);
    formExc->addRow(QStringLiteral("Duração"), frHoras);
    formExc->addRow(QStringLiteral("Motivo"), frMotivoExcecao);
    formExc->addRow(QString(), BotaoExcecao);

    auto* abas = new QTabWidget(this);
    abas->setObjectName(QStringLiteral("AbasListas"));
    auto* paginaExc = new QWidget(abas);
    GridExcecoes = grade(paginaExc, "GridExcecoes",
                         {QStringLiteral("Usuário"), QStringLiteral("Filial/Empresa"), QStringLiteral("Até"),
                          QStringLiteral("Situação"), QStringLiteral("Motivo")},
                         4);
    BotaoEncerrar = new QPushButton(QStringLiteral("&Encerrar exceção"), paginaExc);
    BotaoEncerrar->setObjectName(QStringLiteral("BotaoEncerrar"));
    BotaoEncerrar->setAutoDefault(false);
    BotaoEncerrar->setToolTip(QStringLiteral("Encerra agora a exceção selecionada, antes do fim do seu prazo."));
    auto* layExc = new QVBoxLayout(paginaExc);
    layExc->addWidget(GridExcecoes, 1);
    auto* linhaExc = new QHBoxLayout;
    linhaExc->addStretch();
    linhaExc->addWidget(BotaoEncerrar);
    layExc->addLayout(linhaExc);
    abas->addTab(paginaExc, QStringLiteral("E&xceções"));
    GridHistorico = grade(abas, "GridHistorico",
                          {QStringLiteral("Quando"), QStringLiteral("Usuário"), QStringLiteral("Filial/Empresa"),
                           QStringLiteral("De"), QStringLiteral("Para"), QStringLiteral("Motivo")},
                          5);
    abas->addTab(GridHistorico, QStringLiteral("&Histórico"));
    connect(BotaoEncerrar, &QPushButton::clicked, this, &TFormT15_FECHAM_Altera::BotaoEncerrarClick);
    // Ending is offered only for a selected row whose column 3 reads "Em vigor", the exact text
    // carregaListas writes.
    connect(GridExcecoes, &QTableWidget::itemSelectionChanged, this, [this] {
        const int r = GridExcecoes->currentRow();
        BotaoEncerrar->setEnabled(r >= 0 && GridExcecoes->item(r, 3) &&
                                  GridExcecoes->item(r, 3)->text() == QLatin1String("Em vigor"));
    });
    BotaoEncerrar->setEnabled(false);

    BotaoSair = new QPushButton(Icone(QStringLiteral("fechar")), QStringLiteral("Sair"), this);
    BotaoSair->setObjectName(QStringLiteral("BotaoSair"));
    BotaoSair->setAutoDefault(false);
    connect(BotaoGravar, &QPushButton::clicked, this, &TFormT15_FECHAM_Altera::BotaoGravarClick);
    connect(BotaoExcecao, &QPushButton::clicked, this, &TFormT15_FECHAM_Altera::BotaoExcecaoClick);
    connect(BotaoSair, &QPushButton::clicked, this, &QDialog::accept);

    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(BotaoSair);
    auto* lay = new QVBoxLayout(this);
    lay->addWidget(GridFiliais, 1);
    lay->addWidget(grupoData);
    lay->addWidget(grupoExc);
    lay->addWidget(abas, 1);
    lay->addLayout(botoes);
    setMinimumSize(640, 760);
}

TFormT15_FECHAM_Altera::~TFormT15_FECHAM_Altera() = default;

// Loads once; after that only the write handlers reload the data.
void TFormT15_FECHAM_Altera::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    if (!carregado_) Carrega();
}

void TFormT15_FECHAM_Altera::Carrega()
{
    // Set before the queries, so a failed load is not retried on the next show.
    carregado_ = true;
    // The selected branch number is read before the grid is cleared, so the same branch can be
    // selected again after the reload.
    const int anterior = filialAtual();
    MemTable filiais, usuarios;
    try {
        // The token covers both queries and ends at the close of the try block.
        EscopoToken escopo(this);
        ConsultaDados(filiais, 72, QString(), true, kRotina);
        ConsultaDados(usuarios, 1, QString(), false, kRotina);
    } catch (const std::exception& e) {
        if (DM) DM->MyMessage(QString::fromUtf8(e.what()), QStringLiteral("OK"), this, TipoMensagem::Erro);
        return;
    }
    // On a failed query the function has already returned, so the old grid contents stay.
    GridFiliais->setRowCount(0);
    if (filiais.active())
        for (filiais.first(); !filiais.eof(); filiais.next()) {
            const int linha = GridFiliais->rowCount();
            GridFiliais->insertRow(linha);
            const Field* data = filiais.fieldByName(QStringLiteral("T15_Data"));
            GridFiliais->setItem(linha, 0, new QTableWidgetItem(filiais.fieldByName(QStringLiteral("T00_NumFilial"))->asString()));
            GridFiliais->setItem(linha, 1, new QTableWidgetItem(filiais.fieldByName(QStringLiteral("T00_Filial"))->asString()));
            GridFiliais->setItem(linha, 2, new QTableWidgetItem(data->isNull() ? QStringLiteral("(aberto)")
                                                                               : data->asDate().toString(QStringLiteral("dd/MM/yyyy"))));
        }
    for (int i = 0; i < GridFiliais->rowCount(); ++i)
        if (GridFiliais->item(i, 0)->text().toInt() == anterior) GridFiliais->selectRow(i);
    if (GridFiliais->currentRow() < 0 && GridFiliais->rowCount() > 0) GridFiliais->selectRow(0);
    frUsuario->clear();
    if (usuarios.active())
        for (usuarios.first(); !usuarios.eof(); usuarios.next())
            frUsuario->addItem(usuarios.fieldByName(QStringLiteral("T01_Usuario"))->asString(),
                               usuarios.fieldByName(QStringLiteral("T01_NumUsuario"))->asInteger());
    carregaListas();
}

void TFormT15_FECHAM_Altera::carregaListas()
{
    MemTable excecoes, historico;
    try {
        EscopoToken escopo(this);
        ConsultaDados(excecoes, 73, QString(), true, kRotina);
        ConsultaDados(historico, 74, QString(), true, kRotina);
    } catch (const std::exception& e) {
        // Unlike Carrega, failures here show only the server's own text.
        if (DM) DM->MyMessage(textoServidor(e), QStringLiteral("OK"), this, TipoMensagem::Erro);
        return;
    }
    auto poe = [](QTableWidget* g, int linha, const QStringList& textos) {
        for (int c = 0; c < textos.size(); ++c)
            g->setItem(linha, c, new QTableWidgetItem(textos[c]));
    };
    GridExcecoes->setRowCount(0);
    if (excecoes.active())
        for (excecoes.first(); !excecoes.eof(); excecoes.next()) {
            const int linha = GridExcecoes->rowCount();
            GridExcecoes->insertRow(linha);
            poe(GridExcecoes, linha,
                {excecoes.fieldByName(QStringLiteral("T01_Usuario"))->asString(),
                 excecoes.fieldByName(QStringLiteral("T00_Filial"))->asString(),
                 momento(excecoes.fieldByName(QStringLiteral("T17_Ate"))),
                 excecoes.fieldByName(QStringLiteral("qAtiva"))->asBoolean() ? QStringLiteral("Em vigor")
                                                                             : QStringLiteral("Encerrada"),
                 excecoes.fieldByName(QStringLiteral("T17_Motivo"))->asString()});
            // The exception's key rides on column 0 under Qt::UserRole for BotaoEncerrarClick.
            GridExcecoes->item(linha, 0)->setData(Qt::UserRole,
                                                  excecoes.fieldByName(QStringLiteral("T17_NumExcecao"))->asLargeInt());
        }
    // Clearing the rows drops the selection, which the lambda does not see, so the button is
    // disabled here.
    BotaoEncerrar->setEnabled(false);
    GridHistorico->setRowCount(0);
    if (historico.active())
        for (historico.first(); !historico.eof(); historico.next()) {
            const int linha = GridHistorico->rowCount();
            GridHistorico->insertRow(linha);
            poe(GridHistorico, linha,
                {momento(historico.fieldByName(QStringLiteral("T16_DataHora"))),
                 historico.fieldByName(QStringLiteral("T01_Usuario"))->asString(),
                 historico.fieldByName(QStringLiteral("T00_Filial"))->asString(),
                 dia(historico.fieldByName(QStringLiteral("T16_De"))),
                 dia(historico.fieldByName(QStringLiteral("T16_Para"))),
                 historico.fieldByName(QStringLiteral("T16_Motivo"))->asString()});
        }
}

void TFormT15_FECHAM_Altera::BotaoEncerrarClick()
{
    if (!DM) return;
    const int r = GridExcecoes->currentRow();
    // Repeats the lambda's test, so a click on a row that is not in force does nothing.
    if (r < 0 || !GridExcecoes->item(r, 3) || GridExcecoes->item(r, 3)->text() != QLatin1String("Em vigor")) return;
    const qint64 chave = GridExcecoes->item(r, 0)->data(Qt::UserRole).toLongLong();
    // Anything other than mrYes cancels without calling the server.
    if (DM->MyMessage(QStringLiteral("Encerrar agora a exceção de %1 na filial %2?")
                          .arg(GridExcecoes->item(r, 0)->text(), GridExcecoes->item(r, 1)->text()),
                      QStringLiteral("YesNo"), this, TipoMensagem::Confirmacao) != mrYes)
        return;
    try {
        EscopoToken escopo(this);
        ExcluiDados(chave, 73, kRotina, std::nullopt);
    } catch (const std::exception& e) {
        DM->MyMessage(textoServidor(e), QStringLiteral("OK"), this, TipoMensagem::Erro);
        return;
    }
    DM->MsgSucesso(QStringLiteral("Exceção encerrada."));
    // Only the two tabs are reloaded; ending an exception does not change the branch grid.
    carregaListas();
}

int TFormT15_FECHAM_Altera::filialAtual() const
{
    const int linha = GridFiliais->currentRow();
    // Returns -1 with no selected row; otherwise the number in column 0, where non-numeric text
    // gives 0.
    return linha < 0 || !GridFiliais->item(linha, 0) ? -1 : GridFiliais->item(linha, 0)->text().toInt();
}

void TFormT15_FECHAM_Altera::BotaoGravarClick()
{
    if (!DM) return;
    const int filial = filialAtual();
    if (filial < 0) {
        DM->MyMessage(QStringLiteral("Selecione a filial/empresa."), QStringLiteral("OK"), this, TipoMensagem::Informacao);
        return;
    }
    // The branch's current date comes from column 2. "(aberto)" parses as invalid, so an open
    // branch never needs a reason.
    const QDate atual = QDate::fromString(GridFiliais->item(GridFiliais->currentRow(), 2)->text(), QStringLiteral("dd/MM/yyyy"));
    // A date earlier than the current one reopens a period: closed to 31/03 and set to 28/02 needs
    // a reason, while moving forward does not.
    if (atual.isValid() && frData->date() < atual && frMotivo->text().trimmed().isEmpty()) {
        DM->MyMessage(QStringLiteral("Para reabrir um período é necessário informar o motivo."), QStringLiteral("OK"), this,
                      TipoMensagem::Informacao);
        frMotivo->setFocus();
        return;
    }
    // A one-row local table carries the branch, date and reason to the server.
    MemTable t;
    t.addField(QStringLiteral("T00_NumFilial"), FieldType::Integer);
    t.addField(QStringLiteral("T15_Data"), FieldType::Date);
    t.addField(QStringLiteral("T15_Motivo"), FieldType::String, 200);
    t.open();
    t.append();
    t.fieldByName(QStringLiteral("T00_NumFilial"))->setAsInteger(filial);
    t.fieldByName(QStringLiteral("T15_Data"))->setAsDate(frData->date());
    t.fieldByName(QStringLiteral("T15_Motivo"))->setAsString(frMotivo->text().trimmed());
    t.post();
    try {
        EscopoToken escopo(this);
        GravaDados(t, 72, kRotina, true);
    } catch (const std::exception& e) {
        DM->MyMessage(textoServidor(e), QStringLiteral("OK"), this, TipoMensagem::Erro);
        return;
    }
    // The reason is cleared only after the server accepted it, so a refused write keeps it for
    // another try.
    frMotivo->clear();
    DM->MsgSucesso(QStringLiteral("Fechamento gravado com sucesso."));
    // A full reload refreshes the "Fechado até" column and keeps the same branch selected.
    Carrega();
}

void TFormT15_FECHAM_Altera::BotaoExcecaoClick()
{
    if (!DM) return;
    const int filial = filialAtual();
    if (filial < 0 || frUsuario->currentIndex() < 0) {
        DM->MyMessage(QStringLiteral("Selecione a filial/empresa e o usuário."), QStringLiteral("OK"), this,
                      TipoMensagem::Informacao);
        return;
    }
    if (frMotivoExcecao->text().trimmed().isEmpty()) {
        DM->MyMessage(QStringLiteral("O motivo da exceção precisa ser informado."), QStringLiteral("OK"), this,
                      TipoMensagem::Informacao);
        frMotivoExcecao->setFocus();
        return;
    }
    MemTable t;
    t.addField(QStringLiteral("T17_NumExcecao"), FieldType::Integer);
    t.addField(QStringLiteral("T17_NumUsuario"), FieldType::Integer);
    t.addField(QStringLiteral("T17_NumFilial"), FieldType::Integer);
    t.addField(QStringLiteral("qMinutos"), FieldType::Integer);
    t.addField(QStringLiteral("T17_Motivo"), FieldType::String, 200);
    t.open();
    t.append();
    t.fieldByName(QStringLiteral("T17_NumExcecao"))->setAsInteger(0);
    t.fieldByName(QStringLiteral("T17_NumUsuario"))->setAsInteger(frUsuario->currentData().toInt());
    t.fieldByName(QStringLiteral("T17_NumFilial"))->setAsInteger(filial);
    // Hours become minutes: 24 hours gives 1440, and the 720-hour maximum gives 43200.
    t.fieldByName(QStringLiteral("qMinutos"))->setAsInteger(frHoras->value() * 60);
    t.fieldByName(QStringLiteral("T17_Motivo"))->setAsString(frMotivoExcecao->text().trimmed());
    t.post();
    try {
        EscopoToken escopo(this);
        GravaDados(t, 73, kRotina, true);
    } catch (const std::exception& e) {
        DM->MyMessage(textoServidor(e), QStringLiteral("OK"), this, TipoMensagem::Erro);
        return;
    }
    // Cleared only after success, so a refused grant keeps the typed reason.
    frMotivoExcecao->clear();
    DM->MsgSucesso(QStringLiteral("Exceção concedida com sucesso."));
    // The branch grid is not reloaded; only the exception and history lists change.
    carregaListas();
}

ORV_REGISTRA_FORMULARIO(TFormT15_FECHAM_Altera);

} // namespace orv
