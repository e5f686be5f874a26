/*
 * Builds the shared lookup frame: a label, a lookup combo fed by a DataSource over the frame's own
 * MemTable, and a reload button. The frame's table is a copy of one DM table, found through a
 * pointer to a TDM member. The copy is taken again whenever DM reports that table changed, keeping
 * the filter and the choice. Refresh reloads the DM table with the frame's query and copies it
 * again. The branch chooser defined below picks among fixed filters by number.
 */
#include "registers/Frame.LookupFilial.h"

#include "server/DataModule.h"
#include "server/FuncTAB_HORSE.h"
#include "widgets/DBLookupCombo.h"
#include "widgets/DataSource.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace orv {

TFrame_LookupBase::TFrame_LookupBase(const Definicao& def, QWidget* parent) : QFrame(parent), def_(def)
{
    setObjectName(def_.nomeFrame);
    setFrameShape(QFrame::NoFrame);

    // The table and its DataSource are children of the frame, so they are destroyed with it.
    tabela_ = new MemTable(this);
    tabela_->setObjectName(def_.nomeTabela);
    fonte_ = new DataSource(this, tabela_);

    Label1 = new QLabel(def_.titulo, this);
    Label1->setObjectName(QStringLiteral("Label1"));

    combo_ = new DBLookupCombo(this);
    combo_->setObjectName(def_.nomeCombo);
    // The combo lists the DataSource's rows, using campoChave as the key and camposLista as the
    // shown text.
    combo_->setListSource(fonte_, def_.campoChave, def_.camposLista);
    combo_->setRowsShown(def_.linhas);
    Label1->setBuddy(combo_);

    botaoRefresh_ = new QToolButton(this);
    botaoRefresh_->setObjectName(def_.nomeBotaoRefresh);
    botaoRefresh_->setToolTip(def_.hintRefresh);
    botaoRefresh_->setIcon(style()->standardIcon(QStyle::SP_BrowserReload));
    botaoRefresh_->setAutoRaise(true);
    botaoRefresh_->setFocusPolicy(Qt::NoFocus);
    // Only std::exception is caught. Without DM the error is swallowed, because there is nowhere
    // to show it.
    connect(botaoRefresh_, &QToolButton::clicked, this, [this] {
        try {
            Refresh();
        } catch (const std::exception& e) {
            if (DM)
                DM->MyMessage(QString::fromUtf8(e.what()), QStringLiteral("OK"), window(),
                              TipoMensagem::Erro);
        }
    });

    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(2);
    col->addWidget(Label1);
    auto* linha = new QHBoxLayout;
    linha->setSpacing(2);
    linha->addWidget(combo_, 1);
    linha->addWidget(botaoRefresh_);
    col->addLayout(linha);
    setFocusProxy(combo_);

    // The handler exists only if DM existed when the frame was built.
    if (DM)
        connect(DM, &TDM::tabelaLookupAlterada, this, [this](MemTable* t) {
            // Reacts only to this frame's own DM table, and only while the copy is open. A closed
            // copy is left closed.
            if (t != tabelaDM() || !tabela_->active()) return;
            // The copy takes the new record; the choice and the filter of this chooser stay.
            const QString filtro = tabela_->filter();
            const bool filtrado = tabela_->filtered();
            const qint64 chave = combo_->keyValue();
            copiaTabelaDM();
            // Filtering is switched off before the old text goes back, then restored to its saved
            // on/off state.
            if (tabela_->filter() != filtro || tabela_->filtered() != filtrado) {
                tabela_->setFiltered(false);
                tabela_->setFilter(filtro);
                tabela_->setFiltered(filtrado);
            }
            // The key is set again only if the copy changed it.
            if (combo_->keyValue() != chave) combo_->setKeyValue(chave);
        });
}

MemTable* TFrame_LookupBase::tabelaDM() const
{
    // Reads the member through the pointer held in def_. It gives nullptr when DM is absent or no
    // member was given.
    return DM && def_.tabelaDM ? DM->*def_.tabelaDM : nullptr;
}

void TFrame_LookupBase::copiaTabelaDM()
{
    MemTable* origem = tabelaDM();
    if (!origem) return;
    // Waits for the DM table's loading before reading it. An inactive source closes the copy
    // instead of copying.
    DM->AguardaTabela(origem);
    if (origem->active())
        tabela_->setData(*origem);
    else
        tabela_->close();
}

void TFrame_LookupBase::aplicaFiltro(const QString& texto, bool ligaQuandoVazio)
{
    // Filtering is turned off before the text changes. It is turned back on when the text is
    // non-empty or the caller asks for it, so an empty text with the default leaves every record
    // visible.
    tabela_->setFiltered(false);
    tabela_->setFilter(texto);
    if (!texto.isEmpty() || ligaQuandoVazio) tabela_->setFiltered(true);
}

void TFrame_LookupBase::Refresh()
{
    // The choice is saved and the combo cleared while both tables are reloaded, then the saved key
    // is set back.
    const qint64 chave = combo_->keyValue();
    combo_->setKeyValue(-1);
    MemTable* origem = tabelaDM();
    if (origem) {
        DM->AguardaTabela(origem);
        // The DM table is closed before ConsultaDados refills it with the Definicao's flag,
        // filter, deactivated setting and routine name.
        origem->close();
        ConsultaDados(*origem, def_.flag, def_.filtro, def_.incluiDesativados, def_.rotina);
        // The copy is closed so copiaTabelaDM fills it again from the reloaded DM table.
        tabela_->close();
        copiaTabelaDM();
    }
    combo_->setKeyValue(chave);
    // Emitted even when there is no DM table to reload. An exception from ConsultaDados skips both
    // the key restore and this signal.
    emit refreshFeito();
}

// ---- branch chooser -------------------------------------------------------------------------

namespace {
// Unlike the other frames, the branch frame's refresh query passes a filter string and excludes
// deactivated records.
TFrame_LookupBase::Definicao definicaoFilial()
{
    TFrame_LookupBase::Definicao d;
    d.nomeFrame = QStringLiteral("Frame_LookupFilial");
    d.titulo = QStringLiteral("Pertencente à Filial/Empresa");
    d.nomeCombo = QStringLiteral("frLookupFilial");
    d.nomeTabela = QStringLiteral("MemFilial");
    d.nomeBotaoRefresh = QStringLiteral("BotaoRefreshFilial");
    d.hintRefresh = QStringLiteral("Reler lista de filiais/empresas");
    d.campoChave = QStringLiteral("T00_NumFilial");
    d.camposLista = QStringLiteral("T00_Filial");
    d.linhas = 10;
    d.tabelaDM = &TDM::MemFilial_Look;
    d.flag = 0;
    d.filtro = QStringLiteral("20");
    d.incluiDesativados = false;
    d.rotina = QStringLiteral("FrameLookupFilial");
    return d;
}
} // namespace

// The aliases are assigned after the base constructor has created the combo and the table.
TFrame_LookupFilial::TFrame_LookupFilial(QWidget* parent) : TFrame_LookupBase(definicaoFilial(), parent)
{
    frLookupFilial = combo();
    MemFilial = tabela();
}

// Filters 1 and 2 include branch 0 (">= 0"), filters 4 and 5 exclude it ("> 0"), and filter 3
// keeps every active branch. Any other number gives an empty text.
QString TFrame_LookupFilial::textoFiltro(int pNumFiltro)
{
    switch (pNumFiltro) {
    case 1:
        return QStringLiteral("(T00_NumFilial >= 0) and (not T00_Desativado)");
    case 2:
        return QStringLiteral("(T00_NumFilial >= 0)");
    case 3:
        return QStringLiteral("(not T00_Desativado)");
    case 4:
        return QStringLiteral("(T00_NumFilial >  0) and (not T00_Desativado)");
    case 5:
        return QStringLiteral("(T00_NumFilial >  0)");
    default:
        return QString();
    }
}

void TFrame_LookupFilial::AtivaFiltro(int pNumFiltro)
{
    // The table is copied again before filtering, but it is not closed first. The old filter is
    // cleared explicitly.
    copiaTabelaDM();
    MemFilial->setFiltered(false);
    MemFilial->setFilter(QString());
    // With the default ligaQuandoVazio, the empty text of an unknown number leaves filtering off,
    // so every branch shows.
    aplicaFiltro(textoFiltro(pNumFiltro));
}

void TFrame_LookupFilial::BotaoRefreshFilialClick()
{
    botaoRefresh()->click();
}

} // namespace orv
