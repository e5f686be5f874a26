/*
 * Builds a modal search dialog. A filter bar (bold title, prompt, an upper-case edit of at most 60
 * characters and a search button) sits above a grid over MemTable1, shown through DSconsulta, and
 * a "no records" label that shares the same space. A search hides both results, then runs the
 * derived dialog's Pesquisa, and ConfiguraGrid shows whichever of the two fits. OK and a
 * double-click accept; Fechar and Esc reject and close MemTable1. done re-seats a cursor left past
 * the end before the dialog closes.
 */
#include "registers/FormModal.Consultas1.h"

#include "registers/FormModelo.Cadastros.h"
#include "server/DataModule.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace orv {

// With no parent given, the dialog is parented to DM's main window when DM exists, so it still
// opens over the program.
TFormModal_Consultas1::TFormModal_Consultas1(QWidget* parent)
    : QDialog(parent ? parent : (DM ? DM->janelaPrincipal : nullptr)), Panel2(new QWidget(this)),
      PanelFiltro0(new QLabel(QStringLiteral("Filtro"), Panel2)), Label1(new QLabel(Panel2)),
      frFiltro(new DBEdit(Panel2)), BotaoFiltrar(new QPushButton(QStringLiteral("Pesquisar"), Panel2)),
      DBGrid1(new DBGrid(this)),
      LblPesq(new QLabel(QStringLiteral("Não existem registros que atendam ao filtro solicitado."), this)),
      BotaoOK(new QPushButton(QStringLiteral("OK"), this)), BotaoFechar(new QPushButton(QStringLiteral("Fechar"), this)),
      MemTable1(new MemTable(this)), DSconsulta(new DataSource(this, MemTable1)), JvEnterAsTab1(new EnterAsTab(this))
{
    // Each widget and the table get an object name equal to its member's name.
    const std::pair<QObject*, const char*> nomes[] = {
        {Panel2, "Panel2"},       {PanelFiltro0, "PanelFiltro0"}, {Label1, "Label1"},   {frFiltro, "frFiltro"},
        {BotaoFiltrar, "BotaoFiltrar"}, {DBGrid1, "DBGrid1"},     {LblPesq, "LblPesq"}, {BotaoOK, "BotaoOK"},
        {BotaoFechar, "BotaoFechar"}, {MemTable1, "MemTable1"},   {DSconsulta, "DSconsulta"},
    };
    for (const auto& [o, n] : nomes) o->setObjectName(QLatin1String(n));
    frFiltro->setCharCase(CharCase::Upper);
    frFiltro->setMaxChars(60);
    PanelFiltro0->setStyleSheet(QStringLiteral("font-weight: bold;"));
    auto* bar = new QHBoxLayout(Panel2);
    bar->setContentsMargins(4, 4, 4, 4);
    bar->addWidget(PanelFiltro0);
    auto* col = new QVBoxLayout;
    col->setSpacing(1);
    col->addWidget(Label1);
    col->addWidget(frFiltro);
    bar->addLayout(col, 1);
    bar->addWidget(BotaoFiltrar, 0, Qt::AlignBottom);

    DBGrid1->setDataSource(DSconsulta);
    DBGrid1->hide();
    LblPesq->hide();
    LblPesq->setAlignment(Qt::AlignCenter);
    BotaoOK->setDefault(true);
    BotaoOK->hide();
    // With autoDefault off on these two buttons, Enter still presses BotaoOK, the default button,
    // even while one of them has the focus.
    BotaoFiltrar->setAutoDefault(false);
    BotaoFechar->setAutoDefault(false);

    auto* lay = new QVBoxLayout(this);
    lay->addWidget(Panel2);
    lay->addWidget(DBGrid1, 1);
    lay->addWidget(LblPesq, 1);
    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(BotaoOK);
    botoes->addWidget(BotaoFechar);
    lay->addLayout(botoes);
    resize(640, 420);

    connect(BotaoFiltrar, &QPushButton::clicked, this, [this] { BotaoFiltrarClick(); });
    connect(BotaoOK, &QPushButton::clicked, this, [this] { accept(); });
    connect(BotaoFechar, &QPushButton::clicked, this, [this] { BotaoFecharClick(); });
    connect(DBGrid1, &QAbstractItemView::doubleClicked, this, [this] { DBGrid1DblClick(); });
    connect(DBGrid1, &DBGrid::titleClicked, this, [this](int c, const QString&) { DBGrid1TitleClick(c); });
}

void TFormModal_Consultas1::BotaoFiltrarClick()
{
    DBGrid1->hide();
    LblPesq->hide();
    // Without a derived search, an empty filter gets an error message and a filled one is silently
    // ignored; either way nothing is loaded.
    if (!temPesquisa()) {
        if (frFiltro->text().isEmpty()) {
            DM->MyMessage(QStringLiteral("O filtro precisa ser informado."), QStringLiteral("OK"), this,
                          TipoMensagem::Erro);
            frFiltro->setFocus();
        }
        return;
    }
    // Any exception from closing, searching or setting up the grid is shown as an error with the
    // focus back on the filter, and both result widgets stay hidden.
    try {
        MemTable1->close();
        Pesquisa();
        ConfiguraGrid();
    } catch (const std::exception& e) {
        DM->MyMessage(TextoErro(e), QStringLiteral("OK"), this, TipoMensagem::Erro);
        frFiltro->setFocus();
    }
}

void TFormModal_Consultas1::ConfiguraGrid()
{
    DBGrid1->setDataSource(DSconsulta);
    // OK only appears when there is a row to pick: the table must be open and hold at least one
    // record.
    if (MemTable1->active() && !MemTable1->isEmpty()) {
        BotaoOK->show();
        DBGrid1->show();
        DBGrid1->setFocus();
    } else {
        BotaoOK->hide();
        RedimensionaDBGrid(DBGrid1);
        LblPesq->show();
        frFiltro->setFocus();
    }
}

void TFormModal_Consultas1::DBGrid1DblClick()
{
    accept();
}

void TFormModal_Consultas1::DBGrid1TitleClick(int coluna)
{
    // Each title click flips vDirecaoIndice, so repeated clicks on a column alternate its order.
    if (!MemTable1->active()) return;
    OrdenaPorTitulo(*MemTable1, DBGrid1->fieldNameOf(coluna), vDirecaoIndice);
}

void TFormModal_Consultas1::BotaoFecharClick()
{
    reject();
}

void TFormModal_Consultas1::reject()
{
    // The table is closed before rejecting, which is how the caller tells a cancel from a pick.
    MemTable1->close();
    QDialog::reject();
}

void TFormModal_Consultas1::done(int r)
{
    // done runs for both accept and reject; after reject the table is already closed, so
    // ReposicionaCursor does nothing.
    ReposicionaCursor(*MemTable1);
    QDialog::done(r);
}

} // namespace orv
