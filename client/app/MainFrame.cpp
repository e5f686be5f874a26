/*
 * Builds the body of the main window: a coloured side menu of entry rows, three sub-menu panels
 * laid over the page area, and a tab control whose first page shows the logo or the chosen photo.
 * Each entry is recorded in entradas_ together with its panel, the form class it opens and the
 * access right it needs. atualizaEntradas enables or disables the entries from the form registry
 * and the actions, and it runs again whenever an action changes or the frame is shown.
 * MostrarFormulario embeds a form built from the registry in a new tab, identified by its caption,
 * and the tab is removed when the form is destroyed. DM's loading signals drive the progress bar,
 * while teclaMenu and eventFilter move a "foco" marker over the entries and use peloTeclado_ to
 * tell an opened form to take the focus.
 */
#include "app/MainFrame.h"

#include "app/Icones.h"
#include "core/Acoes.h"
#include "core/FormRegistry.h"
#include "server/DataModule.h"
#include "server/FuncSIS_FERRAM.h"
#include "widgets/DBLookupCombo.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QStyle>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace orv {

namespace {

constexpr int kLarguraMenu = 160;
constexpr int kLarguraMenuEstreito = 50;
constexpr int kLarguraSubMenu = 180;

// Uses the "orvCorMenu" application property when it is set, else the default blue. The colour is
// read once per panel at creation and baked into its style sheet and icons, so a later change does
// not repaint a menu already built.
QColor corMenu()
{
    const QVariant v = qApp->property("orvCorMenu");
    return v.isValid() ? v.value<QColor>() : QColor(0x2b, 0x57, 0x9a);
}

QColor corMenuTexto()
{
    const QVariant v = qApp->property("orvCorMenuTexto");
    return v.isValid() ? v.value<QColor>() : QColor(Qt::white);
}

// Returns a style sheet whose frame selector is left as a literal %1. The multi-argument arg fills
// %1 to %5 in one pass, so the "%1" it inserts is not replaced again, and the caller fills it with
// the frame's object name. For the hover and focus shade, a dark background (lightness under 128)
// is lightened to 140% and a light one darkened to 115%. Disabled text uses the text colour at
// alpha 100 of 255.
QString estiloMenu(const QColor& fundo, const QColor& texto)
{
    const QColor sobre = fundo.lightness() < 128 ? fundo.lighter(140) : fundo.darker(115);
    return QStringLiteral("QFrame#%1 { background: %2; }"
                          "QPushButton { color: %3; background: transparent; border: none; text-align: left;"
                          "  padding: 4px 6px; font-size: 10pt; }"
                          "QPushButton:hover, QToolButton:hover { background: %4; }"
                          "QPushButton:disabled { color: %5; }"
                          "QToolButton { background: transparent; border: none; }"
                          "QPushButton:focus, QToolButton:focus, QPushButton[foco=\"true\"],"
                          "  QToolButton[foco=\"true\"] { background: %4; border: 1px solid %3; }"
                          "QLabel { color: %3; }")
        .arg(QStringLiteral("%1"), fundo.name(), texto.name(), sobre.name(),
             QStringLiteral("rgba(%1, %2, %3, 100)").arg(texto.red()).arg(texto.green()).arg(texto.blue()));
}

} // namespace

TFrameMenu::TFrameMenu(QWidget* parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("FrameMenu1"));
    const QColor fundo = corMenu();
    const QColor texto = corMenuTexto();

    // ---- side menu ---------------------------------------------------------------------------
    PanelMenu1 = new QFrame(this);
    PanelMenu1->setObjectName(QStringLiteral("PanelMenu1"));
    PanelMenu1->setFixedWidth(kLarguraMenu);
    PanelMenu1->setStyleSheet(estiloMenu(fundo, texto).arg(PanelMenu1->objectName()));
    auto* lay1 = new QVBoxLayout(PanelMenu1);
    lay1->setContentsMargins(4, 6, 4, 6);
    lay1->setSpacing(2);

    BotaoAbreFechaMenu = new QToolButton(PanelMenu1);
    BotaoAbreFechaMenu->setObjectName(QStringLiteral("BotaoAbreFechaMenu"));
    BotaoAbreFechaMenu->setIcon(Icone(QStringLiteral("menu"), texto));
    BotaoAbreFechaMenu->setIconSize(QSize(26, 26));
    BotaoAbreFechaMenu->setFixedSize(40, 36);
    BotaoAbreFechaMenu->setFocusPolicy(Qt::NoFocus);
    connect(BotaoAbreFechaMenu, &QToolButton::clicked, this, &TFrameMenu::BotaoAbreFechaMenuClick);
    lay1->addWidget(BotaoAbreFechaMenu);
    lay1->addSpacing(10);

    PanelMenu2 = criaSubMenu(QStringLiteral("PanelMenu2"), QStringLiteral("Cadastros"));
    PanelMenu3 = criaSubMenu(QStringLiteral("PanelMenu3"), QStringLiteral("Financeiro"));
    PanelMenu4 = criaSubMenu(QStringLiteral("PanelMenu4"), QStringLiteral("Ferramentas"));

    auto nada = QString();
    adicionaEntrada(PanelMenu1, lay1, QStringLiteral("Cadastros"), QStringLiteral("Cadastros"),
                    QStringLiteral("Cadastros gerais (F2)"), QStringLiteral("cadastros"), nada, nada,
                    [this] { alternaSubMenu(2); });
    adicionaEntrada(PanelMenu1, lay1, QStringLiteral("Financeiro"), QStringLiteral("Financeiro"),
                    QStringLiteral("Despesas e receitas (F3)"), QStringLiteral("financeiro"), nada, nada,
                    [this] { alternaSubMenu(3); });
    adicionaEntrada(PanelMenu1, lay1, QStringLiteral("Ferramentas"), QStringLiteral("Ferramentas"),
                    QStringLiteral("Altera senha atual e histórico (F5)"), QStringLiteral("ferramentas"),
                    nada, nada, [this] { alternaSubMenu(4); });
    adicionaEntrada(PanelMenu1, lay1, QStringLiteral("Relatorios"), QStringLiteral("Relatórios"),
                    QStringLiteral("Relatórios e gráficos (F4)"), QStringLiteral("relatorios"),
                    QStringLiteral("TMenuRelatorios1"), nada, [this] {
                        alternaSubMenu(0);
                        MostrarFormulario(QStringLiteral("TMenuRelatorios1"), QStringLiteral("Relatórios"));
                    });
    adicionaEntrada(PanelMenu1, lay1, QStringLiteral("EscolheFilial"), QStringLiteral("Filial/Empresa"),
                    QStringLiteral("Selecionar Filial/Empresa"), QStringLiteral("filial"), nada, nada,
                    [this] { emit escolheFilial(); });
    adicionaEntrada(PanelMenu1, lay1, QStringLiteral("Sobre"), QStringLiteral("Sobre..."),
                    QStringLiteral("Informações a respeito do programa."), QStringLiteral("sobre"),
                    QStringLiteral("TFormSIS_FERRAM_Sobre1"), QStringLiteral("SIS_Sobre"), [this] {
                        MostrarFormulario(QStringLiteral("TFormSIS_FERRAM_Sobre1"), QStringLiteral("Sobre"));
                    });
    adicionaEntrada(PanelMenu1, lay1, QStringLiteral("Manual"), QStringLiteral("Manual"),
                    QStringLiteral("Manual do programa."), QStringLiteral("manual"), nada, nada,
                    [this] { abreManual(); });
    adicionaEntrada(PanelMenu1, lay1, QStringLiteral("Atualizacao"), QStringLiteral("Atualização"),
                    QStringLiteral("Verifica existência de atualização."), QStringLiteral("atualizacao"),
                    QStringLiteral("TFormSIS_FERRAM_Atuali"), QStringLiteral("FER_Atualiza"), [this] {
                        if (AcaoHabilitada(QStringLiteral("FER_Atualiza")))
                            abreModal(QStringLiteral("TFormSIS_FERRAM_Atuali"));
                    });
    adicionaEntrada(PanelMenu1, lay1, QStringLiteral("Configuracao"), QStringLiteral("Configuração"),
                    QStringLiteral("Configuração do sistema"), QStringLiteral("configuracao"),
                    QStringLiteral("TFormT03_CONFIG_Altera"), QStringLiteral("FER_Configura"),
                    [this] { emit configuracao(); });
    // Object names are "Botao" + nome, as adicionaEntrada sets them. Tagging these three entries
    // with their sub-menu numbers is what lets Right, Enter and the return from a sub-menu find
    // them in eventFilter.
    for (Entrada& e : entradas_) {
        if (e.texto->objectName() == QLatin1String("BotaoCadastros")) e.subMenu = 2;
        if (e.texto->objectName() == QLatin1String("BotaoFinanceiro")) e.subMenu = 3;
        if (e.texto->objectName() == QLatin1String("BotaoFerramentas")) e.subMenu = 4;
    }
    // The stretch keeps Sair at the bottom of the menu.
    lay1->addStretch();
    adicionaEntrada(PanelMenu1, lay1, QStringLiteral("Sair"), QStringLiteral("Sair"),
                    QStringLiteral("Sair do programa"), QStringLiteral("sair"), nada, nada,
                    [this] { emit sair(); });

    // ---- sub-menus ---------------------------------------------------------------------------
    struct Item
    {
        const char* nome;
        const char* texto;
        const char* classe;
        const char* caption;
    };
    // Adds one entry per item; a click closes the sub-menus and opens the item's form as a tab.
    // nome and classe are Latin-1, while texto and caption are decoded as UTF-8 because they hold
    // accented letters. The layout is the QVBoxLayout that criaSubMenu gave the panel; it is
    // returned so that more entries and the stretch can follow it.
    auto preenche = [this](QFrame* painel, std::initializer_list<Item> itens) {
        auto* lay = static_cast<QVBoxLayout*>(painel->layout());
        for (const Item& i : itens) {
            const QString classe = QString::fromLatin1(i.classe);
            const QString caption = QString::fromUtf8(i.caption);
            adicionaEntrada(painel, lay, QString::fromLatin1(i.nome), QString::fromUtf8(i.texto), QString(),
                            QStringLiteral("lista"), classe, QString(), [this, classe, caption] {
                                alternaSubMenu(0);
                                MostrarFormulario(classe, caption);
                            });
        }
        return lay;
    };
    QVBoxLayout* lay2 = preenche(
        PanelMenu2, {
                        {"Clientes", "Clientes", "TFormT04_CLIENT_Exclui", "Clientes"},
                        {"Filiais", "Filiais/Empresas", "TFormT00_FILIAL_Exclui", "Filiais"},
                        {"Bancos", "Bancos", "TFormT10_BANCOS_Exclui", "Bancos"},
                        {"PlanoContas", "Plano de Contas", "TFormT09_PLACON_Exclui", "Plano de Contas"},
                        {"Grupos", "Grupos de Contas", "TFormT08_GRUPOS_Exclui", "Grupos"},
                        {"CentroCusto", "Centros de Custo", "TFormT11_CENCUS_Exclui", "Centro de Custo"},
                        {"Fornecedores", "Fornecedores", "TFormT05_FORNEC_Exclui", "Fornecedores"},
                    });
    // The class name only makes the entry disabled when that form is not registered. The click
    // itself just emits usuarios, so the administrator check is left to the signal's receiver.
    adicionaEntrada(PanelMenu2, lay2, QStringLiteral("Usuarios"), QStringLiteral("Usuários"), QString(),
                    QStringLiteral("usuario"), QStringLiteral("TFormT01_USUARI_Exclui"), QString(), [this] {
                        alternaSubMenu(0);
                        emit usuarios();
                    });
    lay2->addStretch();
    QVBoxLayout* lay3 = preenche(
        PanelMenu3, {
                        {"ContasPagar", "Contas a Pagar", "TFormT07_APAGAR_Exclui", "Contas a Pagar"},
                        {"ContasReceber", "Contas a Receber", "TFormT06_ARECEB_Exclui", "Contas a Receber"},
                        {"ContasPagas", "Contas Pagas", "TFormT07_PAGAS1_Exclui", "Contas Pagas"},
                        {"ContasRecebidas", "Contas Recebidas", "TFormT06_RECEBI_Exclui", "Contas Recebidas"},
                        {"Transferencias", "Transferências", "TFormT12_TRANSF_Exclui", "Transferência"},
                    });
    // One access right for the whole form: a denied user sees the entry disabled. The entry says
    // "Conciliação" (the sub-menu is narrow); the page and the right say "Conciliação Bancária".
    adicionaEntrada(PanelMenu3, lay3, QStringLiteral("Conciliacao"), QStringLiteral("Conciliação"),
                    QStringLiteral("Importa o extrato do banco e concilia com os lançamentos."),
                    QStringLiteral("lista"), QStringLiteral("TFormT13_EXTRAT_Concil"),
                    QStringLiteral("FIN_Conciliacao"), [this] {
                        alternaSubMenu(0);
                        if (AcaoHabilitada(QStringLiteral("FIN_Conciliacao")))
                            MostrarFormulario(QStringLiteral("TFormT13_EXTRAT_Concil"),
                                              QStringLiteral("Conciliação Bancária"));
                    });
    adicionaEntrada(PanelMenu3, lay3, QStringLiteral("Recorrentes"), QStringLiteral("Recorrentes"),
                    QStringLiteral("Lançamentos Recorrentes: aluguéis, mensalidades e contas que se repetem."),
                    QStringLiteral("lista"), QStringLiteral("TFormT19_RECORR_Lancam"),
                    QStringLiteral("FIN_Recorrentes"), [this] {
                        alternaSubMenu(0);
                        if (AcaoHabilitada(QStringLiteral("FIN_Recorrentes")))
                            MostrarFormulario(QStringLiteral("TFormT19_RECORR_Lancam"),
                                              QStringLiteral("Lançamentos Recorrentes"));
                    });
    lay3->addStretch();
    auto* lay4 = static_cast<QVBoxLayout*>(PanelMenu4->layout());
    adicionaEntrada(PanelMenu4, lay4, QStringLiteral("Historico"), QStringLiteral("Histórico"), QString(),
                    QStringLiteral("historico"), QStringLiteral("TFormSIS_FERRAM_Histor"),
                    QStringLiteral("SIS_Historico"), [this] {
                        alternaSubMenu(0);
                        MostrarFormulario(QStringLiteral("TFormSIS_FERRAM_Histor"),
                                          QStringLiteral("Histórico"));
                    });
    adicionaEntrada(PanelMenu4, lay4, QStringLiteral("AlteraSenha"), QStringLiteral("Altera Senha"),
                    QString(), QStringLiteral("senha"), QStringLiteral("TFormT01_USUARI_Senha1"),
                    QStringLiteral("FER_AlteraSenha"), [this] {
                        alternaSubMenu(0);
                        if (AcaoHabilitada(QStringLiteral("FER_AlteraSenha")))
                            abreModal(QStringLiteral("TFormT01_USUARI_Senha1"));
                    });
    // Behind the administrator's check, as the users and the settings.
    adicionaEntrada(PanelMenu4, lay4, QStringLiteral("Fechamento"), QStringLiteral("Fechamento"),
                    QStringLiteral("Fechamento de Período"), QStringLiteral("lista"),
                    QStringLiteral("TFormT15_FECHAM_Altera"), QString(), [this] {
                        alternaSubMenu(0);
                        emit fechamento();
                    });
    lay4->addStretch();

    // ---- content -----------------------------------------------------------------------------
    PanelFrame = new QFrame(this);
    PanelFrame->setObjectName(QStringLiteral("PanelFrame"));
    LblProgressBar = new QLabel(PanelFrame);
    LblProgressBar->setObjectName(QStringLiteral("LblProgressBar"));
    LblProgressBar->hide();
    ProgressBar1 = new QProgressBar(PanelFrame);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setValue(0);
    ProgressBar1->setMaximumHeight(16);
    ProgressBar1->hide();

    PageControl1 = new QTabWidget(PanelFrame);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    PageControl1->setDocumentMode(true);

    // Page 0 is the logo page. FecharTodasAbas and the destructor only count down to index 1, so
    // this page is never closed by them.
    PageLogo = new QWidget;
    PageLogo->setObjectName(QStringLiteral("PageLogo"));
    ImageLogo = new QLabel(PageLogo);
    ImageLogo->setObjectName(QStringLiteral("ImageLogo"));
    ImageLogo->setPixmap(Logo(320));
    ImageLogo->setAlignment(Qt::AlignCenter);
    (new QVBoxLayout(PageLogo))->addWidget(ImageLogo);
    PageControl1->addTab(PageLogo, QStringLiteral("*"));

    TabSheet2 = new QWidget;
    TabSheet2->setObjectName(QStringLiteral("TabSheet2"));
    PageControl1->addTab(TabSheet2, QStringLiteral("Dashboard"));
    // Each tab change closes any chooser list left open (paginaMudou).
    connect(PageControl1, &QTabWidget::currentChanged, this, &TFrameMenu::paginaMudou);

    auto* progresso = new QHBoxLayout;
    progresso->setContentsMargins(6, 4, 6, 0);
    progresso->addWidget(LblProgressBar);
    progresso->addWidget(ProgressBar1, 1);
    auto* layFrame = new QVBoxLayout(PanelFrame);
    layFrame->setContentsMargins(0, 0, 0, 0);
    layFrame->setSpacing(2);
    layFrame->addLayout(progresso);
    layFrame->addWidget(PageControl1, 1);

    // The sub-menu panels are children of this frame but not of this layout, so they float over
    // the pages, and posicionaSubMenus sets their geometry.
    auto* lay = new QHBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(0);
    lay->addWidget(PanelMenu1);
    lay->addWidget(PanelFrame, 1);
    // The sub-menus open over the page instead of beside it: beside it they would widen the
    // window past a 1024-pixel screen, and without a window manager it never shrinks back.
    for (QFrame* sub : {PanelMenu2, PanelMenu3, PanelMenu4})
        sub->setAutoFillBackground(true);

    // Every action's changed signal reruns atualizaEntradas, so granting or revoking a right after
    // sign-in enables or disables the matching entries at once.
    for (QAction* a : TodasAcoes())
        connect(a, &QAction::changed, this, &TFrameMenu::atualizaEntradas);
    if (DM) {
        connect(DM, &TDM::cargaIniciada, this, &TFrameMenu::cargaIniciada);
        connect(DM, &TDM::cargaProgresso, this, &TFrameMenu::cargaProgresso);
    }
    atualizaEntradas();
}

QFrame* TFrameMenu::criaSubMenu(const QString& nome, const QString& titulo)
{
    auto* painel = new QFrame(this);
    painel->setObjectName(nome);
    painel->setFixedWidth(kLarguraSubMenu);
    QColor fundo = corMenu();
    // The sub-menu gets a shade off the main menu colour, lighter (125%) on a dark colour and
    // darker (110%) on a light one, so the two panels can be told apart.
    fundo = fundo.lightness() < 128 ? fundo.lighter(125) : fundo.darker(110);
    painel->setStyleSheet(estiloMenu(fundo, corMenuTexto()).arg(nome));
    auto* lay = new QVBoxLayout(painel);
    lay->setContentsMargins(6, 10, 6, 6);
    lay->setSpacing(2);
    auto* rotulo = new QLabel(titulo, painel);
    QFont f = rotulo->font();
    f.setBold(true);
    f.setPointSizeF(f.pointSizeF() * 1.1);
    rotulo->setFont(f);
    lay->addWidget(rotulo);
    lay->addSpacing(8);
    // The panel stays hidden until alternaSubMenu or abreSubMenu shows it.
    painel->hide();
    return painel;
}

// Both buttons of a row run the same handler and pass through this frame's eventFilter. Both
// refuse focus, so Tab skips them and the keyboard reaches an entry only through marca, which sets
// the focus directly. The text button is named "Botao" + nome and the icon that name plus "Img";
// teclaMenu finds "BotaoRelatorios" by this name. An empty classe or acao puts no condition on
// enabling.
QPushButton* TFrameMenu::adicionaEntrada(QFrame* painel, QVBoxLayout* lay, const QString& nome,
                                         const QString& texto, const QString& hint, const QString& icone,
                                         const QString& classe, const QString& acao,
                                         std::function<void()> handler)
{
    auto* linha = new QWidget(painel);
    auto* h = new QHBoxLayout(linha);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(0);
    Entrada e;
    e.icone = new QToolButton(linha);
    e.icone->setObjectName(QStringLiteral("Botao") + nome + QStringLiteral("Img"));
    e.icone->setIcon(Icone(icone, corMenuTexto()));
    e.icone->setIconSize(QSize(22, 22));
    e.icone->setFixedSize(40, 34);
    e.icone->setFocusPolicy(Qt::NoFocus);
    e.icone->setToolTip(hint);
    e.texto = new QPushButton(texto, linha);
    e.texto->setObjectName(QStringLiteral("Botao") + nome);
    e.texto->setToolTip(hint);
    e.texto->setFocusPolicy(Qt::NoFocus);
    e.texto->setMinimumHeight(34);
    e.texto->setCursor(Qt::PointingHandCursor);
    e.icone->setCursor(Qt::PointingHandCursor);
    e.classe = classe;
    e.acao = acao;
    e.painel = painel;
    e.texto->installEventFilter(this);
    e.icone->installEventFilter(this);
    h->addWidget(e.icone);
    h->addWidget(e.texto, 1);
    lay->addWidget(linha);
    connect(e.texto, &QPushButton::clicked, this, handler);
    connect(e.icone, &QToolButton::clicked, this, handler);
    entradas_.append(e);
    return e.texto;
}

void TFrameMenu::atualizaEntradas()
{
    for (const Entrada& e : entradas_) {
        // An entry is enabled only when its form class, if it has one, is registered and its
        // action, if it has one, is enabled. For example, Conciliação with FIN_Conciliacao off is
        // greyed out even though its form exists.
        bool habilitada = e.classe.isEmpty() || formularioRegistrado(e.classe);
        if (habilitada && !e.acao.isEmpty()) habilitada = AcaoHabilitada(e.acao);
        e.texto->setEnabled(habilitada);
        e.icone->setEnabled(habilitada);
    }
}

QPushButton* TFrameMenu::entrada(const QString& texto) const
{
    // Returns the first entry whose visible text matches exactly (for example "Usuários"), or
    // nullptr when none does.
    for (const Entrada& e : entradas_)
        if (e.texto->text() == texto) return e.texto;
    return nullptr;
}

void TFrameMenu::showEvent(QShowEvent* e)
{
    QFrame::showEvent(e);
    // Rights can change after construction, for example at sign-in, so each show re-evaluates the
    // entries.
    atualizaEntradas();
}

void TFrameMenu::BotaoAbreFechaMenuClick()
{
    // Switches the menu between 160 and 50 pixels wide. Only the text buttons whose row sits in
    // PanelMenu1 are hidden, so the main menu keeps its icons and the sub-menus keep their text.
    // The sub-menus then move to the new edge.
    estreito_ = !estreito_;
    PanelMenu1->setFixedWidth(estreito_ ? kLarguraMenuEstreito : kLarguraMenu);
    posicionaSubMenus();
    for (const Entrada& e : entradas_)
        if (e.texto->parentWidget()->parentWidget() == PanelMenu1) e.texto->setVisible(!estreito_);
}

void TFrameMenu::alternaSubMenu(int numero)
{
    // A numero of 2, 3 or 4 toggles that panel and hides the other two; any other number, such as
    // the 0 the entries pass, hides all three. The panel shown is raised above the page it covers.
    QFrame* paineis[] = {PanelMenu2, PanelMenu3, PanelMenu4};
    posicionaSubMenus();
    for (int i = 0; i < 3; ++i) {
        if (i + 2 == numero) {
            paineis[i]->setVisible(!paineis[i]->isVisible());
            paineis[i]->raise();
        } else {
            paineis[i]->hide();
        }
    }
}

void TFrameMenu::posicionaSubMenus()
{
    // The panels start at x 160, or 50 in narrow mode, and take the frame's full height;
    // resizeEvent calls this so the height keeps up.
    const int x = estreito_ ? kLarguraMenuEstreito : kLarguraMenu;
    for (QFrame* sub : {PanelMenu2, PanelMenu3, PanelMenu4})
        sub->setGeometry(x, 0, kLarguraSubMenu, height());
}

void TFrameMenu::resizeEvent(QResizeEvent* e)
{
    QFrame::resizeEvent(e);
    posicionaSubMenus();
}

QWidget* TFrameMenu::pagina(const QString& caption) const
{
    // A page is identified by its tab text, so two classes opened with the same caption share one
    // tab.
    for (int i = 0; i < PageControl1->count(); ++i)
        if (PageControl1->tabText(i) == caption) return PageControl1->widget(i);
    return nullptr;
}

QWidget* TFrameMenu::MostrarFormulario(const QString& classe, const QString& caption)
{
    // When a page with this caption is already open it is brought forward instead of opening a
    // second copy. Its form is its first direct child widget, since the layout is not a widget.
    if (QWidget* existente = pagina(caption)) {
        PageControl1->setCurrentWidget(existente);
        if (peloTeclado_) saiDoMenu();
        const auto filhos = existente->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
        return filhos.isEmpty() ? nullptr : filhos.first();
    }
    // A class that is not registered, or a factory that returns null, gives nullptr and adds no
    // tab.
    const FabricaFormulario fabrica = fabricaFormulario(classe);
    if (!fabrica) return nullptr;
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("TabSheet_") + classe);
    auto* lay = new QVBoxLayout(page);
    lay->setContentsMargins(0, 0, 0, 0);
    QWidget* form = fabrica(page);
    if (!form) {
        delete page;
        return nullptr;
    }
    // The form lives in the page without a border; when it closes, its page goes with it.
    form->setParent(page);
    // Qt::Widget makes a form built as a window sit inside the page. With WA_DeleteOnClose,
    // closing the form destroys it, and that fires the destroyed handler below, which removes the
    // page.
    form->setWindowFlags(Qt::Widget);
    form->setAttribute(Qt::WA_DeleteOnClose);
    lay->addWidget(form);
    // These are QPointers because the page or the tab control may already be gone when the form is
    // destroyed, for example during this frame's destructor.
    QPointer<QWidget> pagina(page);
    QPointer<QTabWidget> abas(PageControl1);
    connect(form, &QObject::destroyed, this, [pagina, abas] {
        if (!pagina) return;
        if (abas) {
            const int i = abas->indexOf(pagina);
            if (i >= 0) abas->removeTab(i);
        }
        pagina->deleteLater();
    });
    const int indice = PageControl1->addTab(page, caption);
    form->show();
    PageControl1->setCurrentIndex(indice);
    // When the form was opened from the keyboard (F4 or Enter on an entry), the focus moves from
    // the menu into the new form.
    if (peloTeclado_) saiDoMenu();
    return form;
}

TFrameMenu::~TFrameMenu()
{
    // The open forms go first, while the page control is still whole: a form's page is removed
    // from it when the form is destroyed.
    if (PageControl1) {
        PageControl1->blockSignals(true); // no page-change handling for pages half destroyed
        // Counting down from the last page keeps each remaining index valid while destroyed forms
        // take their tabs out; index 0, the logo page, is left in place.
        for (int i = PageControl1->count() - 1; i >= 1; --i)
            delete PageControl1->widget(i);
    }
}

bool TFrameMenu::FecharTodasAbas()
{
    // Walks the pages from the last one down to index 1. In each page, the first direct child that
    // holds a button named BotaoFechar is the form to close, and only that form is tried. A page
    // with no such button, such as the Dashboard, is passed over.
    for (int i = PageControl1->count() - 1; i >= 1; --i) {
        QWidget* page = PageControl1->widget(i);
        if (!page) continue;
        const auto filhos = page->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
        for (QWidget* form : filhos) {
            auto* fechar = form->findChild<QAbstractButton*>(QStringLiteral("BotaoFechar"));
            if (!fechar) continue;
            // A form whose editor covers its "Fechar" is closed directly; it asks before it
            // discards typed work, and a "Não" keeps it (and stops closing the others).
            QPointer<QWidget> vivo(form);
            if (fechar->isEnabled())
                fechar->click();
            else
                form->close();
            // A form that is still alive and shown means its close was refused. Its page becomes
            // current so the user can see it, and the pages not yet reached stay open.
            if (vivo && !vivo->isHidden()) {
                PageControl1->setCurrentWidget(page);
                return false;
            }
            break;
        }
    }
    // Forms released on close go now, so their pages are gone when this returns.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return true;
}

void TFrameMenu::paginaMudou()
{
    // A dropped-down chooser list would stay floating over another page.
    for (DBLookupCombo* c : PageControl1->findChildren<DBLookupCombo*>())
        if (c->view() && c->view()->isVisible()) c->hidePopup();
}

void TFrameMenu::cargaIniciada(const QString& texto)
{
    // Each load restarts the bar at 0 under its own caption; the window hides both again when the
    // load is complete.
    LblProgressBar->setText(texto);
    LblProgressBar->show();
    ProgressBar1->setValue(0);
    ProgressBar1->show();
}

void TFrameMenu::cargaProgresso(int incremento)
{
    // Increments add up and stop at 100: at 95, an increment of 10 gives 100.
    ProgressBar1->setValue(qMin(100, ProgressBar1->value() + incremento));
}

void TFrameMenu::mostraFoto(const QString& arquivo)
{
    // An empty name, a missing file or a file Qt cannot decode leaves the current picture as it
    // is. The size is bounded by both 900 x 600 and the photo's own size, so a photo is only ever
    // shrunk: 1200 x 400 gives a bound of 900 x 400 and, keeping the aspect ratio, 900 x 300,
    // while 600 x 450 stays as it is.
    if (arquivo.trimmed().isEmpty() || !QFileInfo::exists(arquivo)) return;
    QPixmap foto(arquivo);
    if (foto.isNull()) return;
    ImageLogo->setPixmap(
        foto.scaled(QSize(900, 600).boundedTo(foto.size()), Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

void TFrameMenu::abreManual()
{
    // The program's folder: an installed program keeps Config2.ini (DM->vPasta) in the person's
    // own folder, the manual stays beside the executables.
    QStringList pastas{QCoreApplication::applicationDirPath() + QLatin1Char('/')};
    // vPasta is compared and joined as plain text, so it needs the same trailing separator as the
    // program folder. When it equals that folder, the folder is searched only once.
    if (DM && !pastas.contains(DM->vPasta)) pastas << DM->vPasta;
    for (const QString& pasta : pastas)
        for (const char* nome : {"Help2.exe", "Help2", "Help2.pdf", "Help2.html"}) {
            // Names are tried in this order in each folder before moving to the next folder. The
            // first file found ends the search, whether or not it opened.
            const QString arquivo = pasta + QString::fromLatin1(nome);
            if (!QFileInfo::exists(arquivo)) continue;
            if (!AbreArquivo(arquivo) && DM)
                DM->MyMessage(QStringLiteral("Não foi possível abrir o manual (%1). Abra o arquivo no "
                                             "navegador.")
                                  .arg(QDir::toNativeSeparators(arquivo)),
                              QStringLiteral("OK"), window(), TipoMensagem::Aviso);
            return;
        }
    if (DM)
        DM->MyMessage(QStringLiteral("O manual do programa (Help2) não foi encontrado na pasta do programa."),
                      QStringLiteral("OK"), window(), TipoMensagem::Informacao);
}

void TFrameMenu::abreModal(const QString& classe)
{
    // The form is built with the top-level window as its parent. A QDialog runs modally and is
    // deleted when exec returns. Any other widget is shown application-modal and frees itself on
    // close. A null result reaches delete, which does nothing.
    const FabricaFormulario fabrica = fabricaFormulario(classe);
    if (!fabrica) return;
    QWidget* w = fabrica(window());
    if (auto* d = qobject_cast<QDialog*>(w))
        d->exec();
    else if (w) {
        w->setAttribute(Qt::WA_DeleteOnClose);
        w->setWindowModality(Qt::ApplicationModal);
        w->show();
        return; // a non-dialog window releases itself on close
    }
    delete w;
}

// ---- keyboard ----------------------------------------------------------------------------------

int TFrameMenu::indiceEntrada(const QObject* botao) const
{
    // Returns the index in entradas_ of the entry that owns this button, whether text or icon, and
    // -1 for any other object. This is how eventFilter and entradaComFoco recognise entry buttons.
    for (int i = 0; i < entradas_.size(); ++i)
        if (entradas_[i].texto == botao || entradas_[i].icone == botao) return i;
    return -1;
}

QAbstractButton* TFrameMenu::botaoDe(const Entrada& e) const
{
    // isVisibleTo the panel also gives the right answer while a sub-menu is hidden. In narrow mode
    // the main menu's text buttons are hidden, so the icon carries the focus instead.
    if (e.texto->isVisibleTo(e.painel)) return e.texto;
    return e.icone;
}

QList<int> TFrameMenu::entradasDoPainel(const QFrame* painel) const
{
    QList<int> r;
    // Collects the enabled entries of one panel in creation order. The arrow keys step only
    // through this list, so disabled entries are skipped.
    for (int i = 0; i < entradas_.size(); ++i)
        if (entradas_[i].painel == painel && entradas_[i].texto->isEnabled()) r << i;
    return r;
}

QAbstractButton* TFrameMenu::entradaComFoco() const
{
    QWidget* foco = window() ? window()->focusWidget() : nullptr;
    const int i = indiceEntrada(foco);
    // Returns the focused widget only when it is an entry button and visible; F10 uses this to
    // decide which way to move.
    return i >= 0 && foco->isVisible() ? static_cast<QAbstractButton*>(foco) : nullptr;
}

void TFrameMenu::marca(QAbstractButton* b)
{
    // Only one button is marked at a time, so the previous one is cleared first.
    if (marcado_ != b) desmarca();
    if (!b) return;
    marcado_ = b;
    // Style sheets do not re-read a dynamic property by themselves; unpolish and polish make the
    // [foco="true"] rule take effect.
    b->setProperty("foco", true);
    b->style()->unpolish(b);
    b->style()->polish(b);
    b->update();
    b->setFocus(Qt::ShortcutFocusReason);
}

void TFrameMenu::desmarca()
{
    if (!marcado_) return;
    QAbstractButton* b = marcado_;
    // The pointer is cleared before the restyle. With nothing marked, the call does nothing.
    marcado_ = nullptr;
    b->setProperty("foco", false);
    b->style()->unpolish(b);
    b->style()->polish(b);
    b->update();
}

void TFrameMenu::focaMenu()
{
    // Back to the entry last used, else the first one of the menu (or of the open sub-menu).
    if (marcado_ && marcado_->isVisible() && marcado_->isEnabled()) {
        marca(marcado_);
        return;
    }
    // Otherwise the first enabled entry of whichever sub-menu is open is marked, and failing that
    // the first enabled entry of the main menu. With no enabled entry anywhere, nothing is marked.
    for (QFrame* sub : {PanelMenu2, PanelMenu3, PanelMenu4}) {
        if (!sub->isVisible()) continue;
        const QList<int> itens = entradasDoPainel(sub);
        if (!itens.isEmpty()) {
            marca(botaoDe(entradas_[itens.first()]));
            return;
        }
    }
    const QList<int> itens = entradasDoPainel(PanelMenu1);
    if (!itens.isEmpty()) marca(botaoDe(entradas_[itens.first()]));
}

void TFrameMenu::abreSubMenu(int numero)
{
    // Unlike alternaSubMenu, this never toggles. Panel 2, 3 or 4 is shown even when it is already
    // open, the others are hidden, and its first enabled entry is marked. Any other number only
    // hides all three.
    QFrame* paineis[] = {PanelMenu2, PanelMenu3, PanelMenu4};
    posicionaSubMenus();
    for (int i = 0; i < 3; ++i) {
        paineis[i]->setVisible(i + 2 == numero);
        if (i + 2 == numero) paineis[i]->raise();
    }
    if (numero < 2 || numero > 4) return;
    const QList<int> itens = entradasDoPainel(paineis[numero - 2]);
    if (!itens.isEmpty()) marca(botaoDe(entradas_[itens.first()]));
}

void TFrameMenu::saiDoMenu()
{
    // Hands the keyboard from the menu over to the current page and clears the keyboard flag.
    desmarca();
    peloTeclado_ = false;
    QWidget* pagina = PageControl1->currentWidget();
    if (!pagina) return;
    // The control the form chose for itself, else its first one that takes the focus by Tab (a
    // scroll area only holds the controls).
    for (QWidget* filho : pagina->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        // A direct child's focusWidget is the descendant it last gave focus to. The child itself,
        // or a descendant that is disabled or hidden in the page, does not count.
        QWidget* escolhido = filho->focusWidget();
        if (escolhido && escolhido != filho && escolhido->isEnabled() && escolhido->isVisibleTo(pagina)) {
            escolhido->setFocus(Qt::ShortcutFocusReason);
            return;
        }
    }
    QWidget* w = pagina->nextInFocusChain();
    // Otherwise the focus goes to the first descendant that takes focus by Tab along the focus
    // chain. The walk stops when it returns to the page or after 2000 steps, so it also ends on a
    // chain that never comes back to the page. A scroll area is skipped because it only holds the
    // controls.
    for (int n = 0; w && w != pagina && n < 2000; ++n, w = w->nextInFocusChain()) {
        if (pagina->isAncestorOf(w) && (w->focusPolicy() & Qt::TabFocus) && w->isEnabled() &&
            w->isVisibleTo(pagina) && !qobject_cast<QScrollArea*>(w)) {
            w->setFocus(Qt::ShortcutFocusReason);
            return;
        }
    }
    pagina->setFocus(Qt::ShortcutFocusReason);
}

bool TFrameMenu::teclaMenu(QKeyEvent* e)
{
    // Combinations with Ctrl, Alt or Meta are not the menu's; returning false lets the window
    // handle them. Shift is not tested, so Shift+F2 still opens a sub-menu.
    if (e->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) return false;
    switch (e->key()) {
    case Qt::Key_F10:
        // F10 toggles the focus between the menu and the page.
        if (entradaComFoco())
            saiDoMenu();
        else
            focaMenu();
        return true;
    case Qt::Key_F2:
        abreSubMenu(2);
        return true;
    case Qt::Key_F3:
        abreSubMenu(3);
        return true;
    case Qt::Key_F4:
        // F4 clicks the Relatórios entry, found by its object name. With peloTeclado_ set during
        // the click, MostrarFormulario moves the focus into the report page. F4 is consumed even
        // when the entry is disabled.
        if (QPushButton* b = findChild<QPushButton*>(QStringLiteral("BotaoRelatorios"));
            b && b->isEnabled()) {
            peloTeclado_ = true;
            b->click();
            peloTeclado_ = false;
        }
        return true;
    case Qt::Key_F5:
        abreSubMenu(4);
        return true;
    default:
        return false;
    }
}

bool TFrameMenu::eventFilter(QObject* o, QEvent* ev)
{
    // Only key presses and focus losses on entry buttons are handled here; everything else goes to
    // QFrame.
    const int i = ev->type() == QEvent::KeyPress || ev->type() == QEvent::FocusOut ? indiceEntrada(o) : -1;
    if (i < 0) return QFrame::eventFilter(o, ev);
    if (ev->type() == QEvent::FocusOut) {
        // The marker survives when the focus goes to another window or a popup, so it is still
        // there on return; any other focus loss clears it. Returning false lets the event still
        // reach the button.
        if (o == marcado_ && static_cast<QFocusEvent*>(ev)->reason() != Qt::ActiveWindowFocusReason &&
            static_cast<QFocusEvent*>(ev)->reason() != Qt::PopupFocusReason)
            desmarca();
        return false;
    }
    auto* k = static_cast<QKeyEvent*>(ev);
    if (k->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) return false;
    const Entrada& e = entradas_[i];
    const QList<int> itens = entradasDoPainel(e.painel);
    const int pos = itens.indexOf(i);
    auto vai = [&](int p) {
        // With n entries, (p + n) % n wraps around: Up on the first entry (p = -1) gives n - 1,
        // and Down on the last gives 0. An entry missing from the list (pos -1) goes to the first
        // one on Down.
        if (!itens.isEmpty()) marca(botaoDe(entradas_[itens[(p + itens.size()) % itens.size()]]));
    };
    // The main entry whose sub-menu holds this entry.
    auto volta = [&] {
        // Any panel other than 2 or 3 counts as 4. The sub-menus close and the main entry with
        // that subMenu number is marked.
        const int numero = e.painel == PanelMenu2 ? 2 : e.painel == PanelMenu3 ? 3 : 4;
        alternaSubMenu(0);
        for (const Entrada& x : entradas_)
            if (x.subMenu == numero) marca(botaoDe(x));
    };
    switch (k->key()) {
    case Qt::Key_Down:
        vai(pos + 1);
        return true;
    case Qt::Key_Up:
        vai(pos - 1);
        return true;
    case Qt::Key_Home:
        vai(0);
        return true;
    case Qt::Key_End:
        vai(int(itens.size()) - 1);
        return true;
    case Qt::Key_Right:
        // Right opens only an entry's own sub-menu; on any other entry the key is still consumed.
        if (e.subMenu) abreSubMenu(e.subMenu);
        return true;
    case Qt::Key_Left:
        if (e.painel != PanelMenu1) volta();
        return true;
    case Qt::Key_Escape:
        if (e.painel != PanelMenu1)
            volta();
        else
            saiDoMenu();
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        // Held keys are ignored, so one press opens one form.
        if (k->isAutoRepeat()) return true;
        if (e.subMenu) {
            abreSubMenu(e.subMenu);
        } else if (e.texto->isEnabled()) {
            // The click may destroy this frame, so the flag is reset only while self is still
            // alive. The marker is cleared before the click so it does not stay on the menu while
            // the opened form takes the focus.
            QPointer<TFrameMenu> self(this);
            peloTeclado_ = true;
            QPointer<QAbstractButton> b(botaoDe(e));
            desmarca();
            b->click();
            if (self) self->peloTeclado_ = false;
        }
        return true;
    default:
        // Any other key goes on to the button.
        return false;
    }
}

} // namespace orv
