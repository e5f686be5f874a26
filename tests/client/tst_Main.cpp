// The main window against a real server: sign-in, access rows, background loading, branch
// choice, tab pages, menu and closing.
#include "support/ClienteFixture.h"

#include "app/Main.h"
#include "app/MainFrame.h"
#include "app/T00_FILIAL.Escolh.h"
#include "app/T01_USUARI.Login1.h"
#include "app/T01_USUARI.Login2.h"
#include "core/Acoes.h"
#include "core/FormRegistry.h"
#include "registers/Frame.LookupFilial.h"
#include "server/FuncSIS_FERRAM.h"
#include "server/FuncTAB_HORSE.h"
#include "widgets/DBLookupCombo.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QLockFile>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtTest>

using namespace orv;
using orv::teste::Mensagens;

// A form of the kind registers provide: closes itself with BotaoFechar.
class TFormTesteAba : public QWidget
{
public:
    // Builds a minimal page form whose only control is a button named BotaoFechar, wired to
    // close(). The tests find that button by name to close the page by mouse, Space or Enter. The
    // live-instance counter goes up here and down only in the destructor, so a count of 0 in a
    // test shows the forms were destroyed, not merely hidden.
    explicit TFormTesteAba(QWidget* parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("FormTesteAba"));
        auto* fechar = new QPushButton(QStringLiteral("Fechar"), this);
        fechar->setObjectName(QStringLiteral("BotaoFechar"));
        connect(fechar, &QPushButton::clicked, this, &QWidget::close);
        (new QVBoxLayout(this))->addWidget(fechar);
        ++abertos;
    }
    ~TFormTesteAba() override { --abertos; }
    // Shared by every instance and starting at 0. It carries over between test slots, so each slot
    // expects the count left by the one before.
    static inline int abertos = 0;
};
// Makes the class reachable by the name TFormTesteAba, the name the tests pass to
// MostrarFormulario; an unregistered name such as TFormNaoExiste makes that call return null.
ORV_REGISTRA_FORMULARIO(TFormTesteAba);

// QtTest runs the private slots in declaration order against one shared main window. Each slot
// therefore starts from the state the previous one left: for example, formFechaPagina expects
// exactly one page (the logo page) before it opens its own.
class TstMain : public QObject
{
    Q_OBJECT
    teste::SessaoTeste sessao;
    // Passed as the desktop folder so the shortcut the window writes lands in a temporary
    // directory, where atalho reads it back.
    QTemporaryDir desktop;
    // Number of the user created in initTestCase; inicio checks that the session signed in as this
    // user.
    int numOperador = 0;
    // Key of the second branch added in initTestCase, chosen in paginasEFilial to trigger the
    // closing of pages.
    int filial2 = 0;
    // Created in inicio and deleted only in cleanupTestCase. fechar only closes it, so later code
    // can still refer to it.
    TFormMain* janela = nullptr;
    // -2 means the branch dialog has not been seen yet; inicio waits until the handler overwrites
    // it. -1 cannot serve as this marker because respondeEscolha uses -1 for "keep the
    // preselection".
    qint64 chavePreSelecionada = -2;
    // What the branch dialog showed before any change; inicio expects status panel 5 to end up
    // with this text.
    QString textoPreSelecionado;

    // Answers the next branch choice with 'chave' (-1: keeps the preselection).
    void respondeEscolha(qint64 chave)
    {
        // The handler reads the dialog's preselected key and text before touching it, so the tests
        // can check what the dialog proposed on its own. It then confirms with OK.
        teste::quandoAbrir(QStringLiteral("FormT00_FILIAL_Escolh"), [this, chave](QDialog* d) {
            auto* e = static_cast<TFormT00_FILIAL_Escolh*>(d);
            chavePreSelecionada = e->frLookupNumFilial->keyValue();
            textoPreSelecionado = e->Frame_LookupFilial->frLookupFilial->displayText();
            // A negative key leaves the preselection in place. respondeEscolha(-1) thus checks the
            // default choice: branch 1 at start, and the branch already chosen on later calls.
            if (chave >= 0) e->Frame_LookupFilial->frLookupFilial->setKeyValue(chave);
            QTest::mouseClick(e->BotaoOK, Qt::LeftButton);
        });
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(sessao.inicia(true), qPrintable(sessao.erro));
        numOperador = teste::criaUsuario(QStringLiteral("OPERADOR"), QStringLiteral("SENHA1"));
        QVERIFY(numOperador > 1);
        // The access rows name captions exactly. "Consulta  Fornecedores" has two spaces, like its
        // action, while "Consulta Contas Pagar" matches no caption. Only three actions therefore
        // end up disabled in acessos.
        QVERIFY(teste::defineAcessos(
            numOperador, {QStringLiteral("Inclusão de Clientes"), QStringLiteral("Consulta  Fornecedores"),
                          QStringLiteral("Consulta Contas Pagar"), // one word short: no action
                          QStringLiteral("Dashboard Financeiro")}));
        // Turns on shortcut creation so the window writes the desktop file that atalho checks.
        QVERIFY(teste::gravaConfiguracao(QStringLiteral("T03_CriarAtalho"), true));
        filial2 = sessao.servidor.adicionaFilial(QStringLiteral("FILIAL DOIS"));
        QVERIFY(filial2 > 1);
        // Clearing the login flag and the token makes the new main window go through the sign-in
        // dialog that inicio answers, instead of reusing the fixture's session.
        sessao.dm->vLogin = false;
        sessao.dm->vJWT.clear();

        // These static options must be set before inicio builds the window. The process id makes
        // the instance name unique to this run, and the name is turned into a lock file by
        // ArquivoInstanciaUnica, as segundaInstancia shows.
        TFormMain::opcoes().iniciaServidor = false;
        TFormMain::opcoes().nomeInstancia =
            QStringLiteral("OrvalisTeste-%1").arg(QCoreApplication::applicationPid());
        TFormMain::opcoes().pastaDesktop = desktop.path();
    }

    // The window is only closed in fechar, so it is freed here. It stays null if inicio never ran.
    void cleanupTestCase() { delete janela; }

    // Sign-in, settings and access rows, loading to 100, then the branch choice.
    void inicio()
    {
        // Registered before the window exists because the sign-in dialog opens from inside the
        // startup. The handler types the operator's name and password and presses the dialog's
        // confirm button.
        teste::quandoAbrir(QStringLiteral("FormT01_USUARI_Login1"), [](QDialog* d) {
            auto* login = static_cast<TFormT01_USUARI_Login1*>(d);
            QTest::keyClicks(login->frNome, QStringLiteral("OPERADOR"));
            QTest::keyClicks(login->frSenha, QStringLiteral("SENHA1"));
            QTest::mouseClick(login->PngSpeedButton1, Qt::LeftButton);
        });
        // Also registered in advance: the branch dialog appears only after sign-in and background
        // loading.
        respondeEscolha(-1);
        janela = new TFormMain;
        QCOMPARE(janela->windowTitle(), QStringLiteral("Orvalis 2.0.4"));
        QVERIFY(!janela->terminando());
        janela->show();
        // Sign-in, access rows and loading all run before the branch dialog, so the test waits up
        // to 20 s for the handler to replace the -2 marker.
        QTRY_VERIFY_WITH_TIMEOUT(chavePreSelecionada != -2, 20000);

        QCOMPARE(sessao.dm->vNumUsuario, numOperador);
        // The first active real branch is preselected and chosen.
        QCOMPARE(chavePreSelecionada, qint64(1));
        QCOMPARE(sessao.dm->vNumFilial, 1);
        // Polled, because the panel may be updated after the dialog closes rather than before the
        // handler returns.
        QTRY_COMPARE(janela->Painel[5]->text(), textoPreSelecionado);
        QVERIFY(!textoPreSelecionado.isEmpty());

        // Every lookup table must be open once loading reaches 100; the object name in the failure
        // message identifies which one is not.
        for (MemTable* t : {sessao.dm->MemFilial_Look, sessao.dm->MemCliente_Look, sessao.dm->MemFornec_Look,
                            sessao.dm->MemGrupo_Look, sessao.dm->MemPlano_Look, sessao.dm->MemBanco_Look,
                            sessao.dm->MemCCusto_Look})
            QVERIFY2(t->active(), qPrintable(t->objectName()));
        // The bar must reach 100 and then be hidden together with its label.
        QCOMPARE(janela->FrameMenu1->ProgressBar1->value(), 100);
        QVERIFY(janela->FrameMenu1->ProgressBar1->isHidden());
        QVERIFY(janela->FrameMenu1->LblProgressBar->isHidden());

        QCOMPARE(janela->Painel[3]->text(), QStringLiteral("OPERADOR"));
        QCOMPARE(janela->Painel[4]->text(), sessao.dm->vHost);
        QCOMPARE(janela->Painel[2]->text(), QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy")));
        // The only message: the screen-size warning when the screen is narrower than 1024.
        QStringList esperadas;
        // The expected message list depends on the real screen. At 1024 px or wider it must be
        // empty; at 800 x 600 it holds one warning ending with "Largura: 800\rAltura: 600".
        const QSize tela = QGuiApplication::primaryScreen()->size();
        if (tela.width() < 1024)
            esperadas << QStringLiteral("A resolução de vídeo mínima exigida pelo Orvalis é 1024 x 768\r\n"
                                        "Este computador está com a resolução inferior ao necessário:\r\n"
                                        "Largura: %1\rAltura: %2\r\n"
                                        "Esta diferença poderá provocar que parte das janelas não sejam "
                                        "exibidas corretamente.")
                             .arg(tela.width())
                             .arg(tela.height());
        QCOMPARE(Mensagens::textos(), esperadas);
    }

    // Access rows disable actions by exact caption (two spaces included).
    void acessos()
    {
        // Object names of the disabled actions are sorted so the comparison does not depend on the
        // order TodasAcoes returns.
        QStringList desabilitadas;
        for (QAction* a : TodasAcoes())
            if (!a->isEnabled()) desabilitadas << a->objectName();
        desabilitadas.sort();
        QCOMPARE(desabilitadas,
                 (QStringList{QStringLiteral("CAD_Clientes_Inc"), QStringLiteral("CAD_Fornec_Con"),
                              QStringLiteral("FER_Dashboard")}));
        // The total is checked so that an added or removed action is noticed, since the disabled
        // list alone would not show it.
        QCOMPARE(TodasAcoes().size(), 106);
        QCOMPARE(Acao(QStringLiteral("CAD_Fornec_Con"))->text(), QStringLiteral("Consulta  Fornecedores"));
        QCOMPARE(Acao(QStringLiteral("FIN_ContaReceber_Exc"))->text(),
                 QStringLiteral("Exclusão  de Contas a Receber"));
        QCOMPARE(Acao(QStringLiteral("REL3_RelacaoFormas"))->property("Category").toString(),
                 QStringLiteral("03 Relatórios Gerais"));
        QCOMPARE(Acao(QStringLiteral("CAD_Clientes_Con"))->property("Tag").toInt(), 1);
        QCOMPARE(Acao(QStringLiteral("CAD_Clientes_Inc"))->property("Tag").toInt(), 0);
    }

    // Without FER_Dashboard the Dashboard page is gone after the first branch choice.
    void semDashboard()
    {
        // With FER_Dashboard disabled, only the logo page, captioned "*", remains, and it is the
        // current one.
        QTabWidget* abas = janela->FrameMenu1->PageControl1;
        QCOMPARE(abas->count(), 1);
        QCOMPARE(abas->tabText(0), QStringLiteral("*"));
        QCOMPARE(abas->currentWidget(), janela->FrameMenu1->PageLogo);
    }

    void atalho()
    {
        QVERIFY(janela->atalhoCriado());
        // The file name, the Name= line and a Path= line pointing to the executable's folder are
        // all checked, but for Exec= only its presence.
        QFile f(desktop.filePath(QStringLiteral("Orvalis 2.desktop")));
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QString conteudo = QString::fromUtf8(f.readAll());
        QVERIFY(conteudo.contains(QLatin1String("Name=Orvalis 2\n")));
        QVERIFY(conteudo.contains(QLatin1String("Exec=")));
        QVERIFY(conteudo.contains(QLatin1String("Path=") + QCoreApplication::applicationDirPath()));
    }

    // Entries of forms not built yet are visible and disabled; sub-menus: at most one shown.
    void menu()
    {
        TFrameMenu* m = janela->FrameMenu1;
        QPushButton* clientes = m->findChild<QPushButton*>(QStringLiteral("BotaoClientes"));
        QVERIFY(clientes);
        // Each entry's enabled state is compared with whether its form class is registered, so the
        // test holds whichever forms the build contains.
        QCOMPARE(clientes->isEnabled(), formularioRegistrado(QStringLiteral("TFormT04_CLIENT_Exclui")));
        QVERIFY(m->findChild<QPushButton*>(QStringLiteral("BotaoEscolheFilial"))->isEnabled());
        const std::pair<const char*, const char*> entradas[] = {
            {"BotaoSobre", "TFormSIS_FERRAM_Sobre1"},
            {"BotaoAtualizacao", "TFormSIS_FERRAM_Atuali"},
            {"BotaoConfiguracao", "TFormT03_CONFIG_Altera"},
            {"BotaoUsuarios", "TFormT01_USUARI_Exclui"}};
        for (const auto& [nome, classe] : entradas)
            QCOMPARE(m->findChild<QPushButton*>(QString::fromLatin1(nome))->isEnabled(),
                     formularioRegistrado(QString::fromLatin1(classe)));
        QCOMPARE(m->findChild<QPushButton*>(QStringLiteral("BotaoEscolheFilial"))->toolTip(),
                 QStringLiteral("Selecionar Filial/Empresa"));

        auto clica = [m](const char* nome) {
            QTest::mouseClick(m->findChild<QPushButton*>(QString::fromLatin1(nome)), Qt::LeftButton);
        };
        // Opening one sub-menu hides any other, and clicking the same button again closes it: at
        // most one panel is visible.
        clica("BotaoCadastros");
        QVERIFY(m->PanelMenu2->isVisible());
        clica("BotaoFinanceiro");
        QVERIFY(!m->PanelMenu2->isVisible());
        QVERIFY(m->PanelMenu3->isVisible());
        clica("BotaoFinanceiro");
        QVERIFY(!m->PanelMenu3->isVisible());
        clica("BotaoFerramentas");
        QVERIFY(m->PanelMenu4->isVisible());
        // Used here to close whatever sub-menu is open, so later tests start with none shown.
        m->alternaSubMenu(0);

        // The toggle narrows the menu from 160 to 50 and back; the width is polled because it may
        // settle after the click returns.
        QCOMPARE(m->PanelMenu1->width(), 160);
        QTest::mouseClick(m->BotaoAbreFechaMenu, Qt::LeftButton);
        QTRY_COMPARE(m->PanelMenu1->width(), 50);
        QTest::mouseClick(m->BotaoAbreFechaMenu, Qt::LeftButton);
        QTRY_COMPARE(m->PanelMenu1->width(), 160);
    }

    // The window fits a 1024 x 768 screen (the status panels give way, the pages keep their edge).
    void cabeEm1024x768()
    {
        // The effective minimum is the larger of the hint and any set minimum, and it must fit
        // 1024 x 738.
        const QSize minimo = janela->minimumSizeHint().expandedTo(janela->minimumSize());
        QVERIFY2(minimo.width() <= 1024 && minimo.height() <= 738,
                 qPrintable(QStringLiteral("%1 x %2").arg(minimo.width()).arg(minimo.height())));
        // An open sub-menu lies over the page and does not widen the window.
        janela->FrameMenu1->alternaSubMenu(2);
        QCOMPARE(janela->minimumSizeHint().expandedTo(janela->minimumSize()), minimo);
        janela->FrameMenu1->alternaSubMenu(0);
        const QSize antes = janela->size();
        janela->resize(1024, 738);
        QTRY_COMPARE(janela->width(), 1024);
        const QWidget* ultimo = janela->Painel[5];
        // The right edge of the last status panel, mapped into window coordinates, must not pass
        // 1024, so the panels shrink rather than get cut off.
        QVERIFY(ultimo->mapTo(janela, QPoint(ultimo->width(), 0)).x() <= 1024);
        janela->resize(antes);
    }

    // The menu from the keyboard only: F10 reaches it, arrows move, Enter opens a sub-menu and then
    // a form, whose first control takes the focus; Esc and Left go back; F-keys open the areas.
    void menuPeloTeclado()
    {
        TFrameMenu* m = janela->FrameMenu1;
        // Registers the test form under the Bancos class only if the build has none, then
        // refreshes the entries so Bancos becomes enabled and opens something that can take the
        // focus.
        if (!formularioRegistrado(QStringLiteral("TFormT10_BANCOS_Exclui")))
            registraFormulario(QStringLiteral("TFormT10_BANCOS_Exclui"),
                               [](QWidget* p) { return new TFormTesteAba(p); });
        m->atualizaEntradas();
        // Keys go to the focused widget, or to the window when nothing has focus, as a real
        // keyboard would deliver them.
        auto tecla = [this](Qt::Key k) {
            QWidget* alvo = janela->focusWidget();
            QTest::keyClick(alvo ? alvo : janela, k);
        };
        auto foco = [this] {
            return janela->focusWidget() ? janela->focusWidget()->objectName() : QString();
        };

        tecla(Qt::Key_F10);
        QCOMPARE(foco(), QStringLiteral("BotaoCadastros"));
        QVERIFY(m->entradaComFoco());
        QVERIFY(m->entradaComFoco()->property("foco").toBool()); // shown even in a window never activated
        tecla(Qt::Key_Down);
        QCOMPARE(foco(), QStringLiteral("BotaoFinanceiro"));
        tecla(Qt::Key_Up);
        // Up from the first entry wraps to the last one, BotaoSair.
        tecla(Qt::Key_Up); // wraps to the last entry
        QCOMPARE(foco(), QStringLiteral("BotaoSair"));
        tecla(Qt::Key_Home);
        QCOMPARE(foco(), QStringLiteral("BotaoCadastros"));
        tecla(Qt::Key_Return);
        QVERIFY(m->PanelMenu2->isVisible());
        QVERIFY(m->entradaComFoco());
        tecla(Qt::Key_Escape);
        QVERIFY(!m->PanelMenu2->isVisible());
        QCOMPARE(foco(), QStringLiteral("BotaoCadastros"));
        tecla(Qt::Key_Right);
        QVERIFY(m->PanelMenu2->isVisible());
        // Bounded at 10 presses so that a missing entry ends at the QCOMPARE below instead of
        // looping forever.
        for (int i = 0; i < 10 && foco() != QLatin1String("BotaoBancos"); ++i)
            tecla(Qt::Key_Down);
        QCOMPARE(foco(), QStringLiteral("BotaoBancos"));
        tecla(Qt::Key_Return);
        QVERIFY(!m->PanelMenu2->isVisible());
        QCOMPARE(m->PageControl1->tabText(m->PageControl1->currentIndex()), QStringLiteral("Bancos"));
        QWidget* pagina = m->pagina(QStringLiteral("Bancos"));
        QVERIFY(pagina && janela->focusWidget());
        QVERIFY2(pagina->isAncestorOf(janela->focusWidget()), qPrintable(foco())); // in the form just opened
        QVERIFY(!m->entradaComFoco());
        // Remembered so the test can check that a second F10 returns the focus to this same
        // control.
        const QString primeiro = foco();

        // F10 goes to the menu and back to the page; F3 opens Financeiro and Left closes it.
        tecla(Qt::Key_F10);
        QCOMPARE(foco(), QStringLiteral("BotaoCadastros"));
        tecla(Qt::Key_F10);
        QCOMPARE(foco(), primeiro);
        tecla(Qt::Key_F3);
        QVERIFY(m->PanelMenu3->isVisible());
        // F5 switches straight from the Financeiro panel to the one for Ferramentas, hiding the
        // first.
        tecla(Qt::Key_F5);
        QVERIFY(!m->PanelMenu3->isVisible());
        QVERIFY(m->PanelMenu4->isVisible());
        m->alternaSubMenu(0);

        // A narrow menu shows only icons: they take the focus.
        QTest::mouseClick(m->BotaoAbreFechaMenu, Qt::LeftButton);
        tecla(Qt::Key_F10);
        // In the narrow menu the focus goes to the icon buttons (names ending in Img) instead of
        // the captioned ones.
        QCOMPARE(foco(), QStringLiteral("BotaoCadastrosImg"));
        tecla(Qt::Key_Down);
        QCOMPARE(foco(), QStringLiteral("BotaoFinanceiroImg"));
        QTest::mouseClick(m->BotaoAbreFechaMenu, Qt::LeftButton);
        // After the menu is widened again, Esc gives the focus back to the page control remembered
        // above.
        tecla(Qt::Key_Escape);

        // The form closes from the keyboard too (Space presses its button).
        QCOMPARE(foco(), primeiro);
        pagina->findChild<QPushButton*>(QStringLiteral("BotaoFechar"))->setFocus();
        tecla(Qt::Key_Space);
        // The page disappears with its form, leaving only the logo page.
        QTRY_COMPARE(m->PageControl1->count(), 1);
        // Enter presses a focused button of a page that has no Enter handling of its own.
        QWidget* f = janela->MostrarFormulario(QStringLiteral("TFormTesteAba"), QStringLiteral("Teclas"));
        f->findChild<QPushButton*>(QStringLiteral("BotaoFechar"))->setFocus();
        tecla(Qt::Key_Return);
        QTRY_COMPARE(m->PageControl1->count(), 1);
    }

    // One page per caption; choosing the same branch keeps pages, another branch closes them.
    void paginasEFilial()
    {
        TFrameMenu* m = janela->FrameMenu1;
        // The second call with the same caption returns the same widget and adds no page: two
        // pages in all, logo included.
        QWidget* f1 = janela->MostrarFormulario(QStringLiteral("TFormTesteAba"), QStringLiteral("Clientes"));
        QWidget* f2 = janela->MostrarFormulario(QStringLiteral("TFormTesteAba"), QStringLiteral("Clientes"));
        QVERIFY(f1);
        QCOMPARE(f1, f2);
        QCOMPARE(m->PageControl1->count(), 2);
        QCOMPARE(m->PageControl1->tabText(m->PageControl1->currentIndex()), QStringLiteral("Clientes"));
        QVERIFY(!janela->MostrarFormulario(QStringLiteral("TFormNaoExiste"), QStringLiteral("X")));

        respondeEscolha(-1);
        // Choosing the branch already in use keeps the page and its form, so one test form is
        // still alive.
        janela->BotaoEscolheFilialClick();
        QCOMPARE(chavePreSelecionada, qint64(1)); // the branch chosen before
        QCOMPARE(m->PageControl1->count(), 2);
        QCOMPARE(TFormTesteAba::abertos, 1);

        // Another branch (refreshed list) closes the pages of the former one.
        ConsultaDados(*sessao.dm->MemFilial_Look, 0, QStringLiteral("20"), false, QStringLiteral("teste"));
        respondeEscolha(filial2);
        janela->BotaoEscolheFilialClick();
        QCOMPARE(sessao.dm->vNumFilial, filial2);
        QCOMPARE(janela->Painel[5]->text(), QStringLiteral("FILIAL DOIS"));
        // Switching branch closes the earlier pages; the counter reaching 0 shows their forms were
        // deleted.
        QTRY_COMPARE(m->PageControl1->count(), 1);
        QCOMPARE(TFormTesteAba::abertos, 0);
    }

    // A closed form takes its page with it.
    void formFechaPagina()
    {
        TFrameMenu* m = janela->FrameMenu1;
        QWidget* f = janela->MostrarFormulario(QStringLiteral("TFormTesteAba"), QStringLiteral("Bancos"));
        QCOMPARE(m->PageControl1->count(), 2);
        // Closing the form from its own button removes its page as well.
        QTest::mouseClick(f->findChild<QPushButton*>(QStringLiteral("BotaoFechar")), Qt::LeftButton);
        QTRY_COMPARE(m->PageControl1->count(), 1);
    }

    // "Usuários" for a user who fails the administrator check.
    void usuariosSemAdministrador()
    {
        Mensagens::limpa();
        // Closing the administrator check dialog instead of confirming it counts as failing the
        // check, which must produce exactly one message.
        teste::quandoAbrir(QStringLiteral("FormT01_USUARI_Login2"),
                           [](QDialog* d) { static_cast<TFormT01_USUARI_Login2*>(d)->BotaoFechar->click(); });
        janela->UsuariosClick();
        QCOMPARE(Mensagens::textos(),
                 QStringList{QStringLiteral(
                     "Somente o usuário administrador pode acessar a configuração do sistema.")});
    }

    void segundaInstancia()
    {
        Mensagens::limpa();
        const QString nome = QStringLiteral("OrvalisTeste2-%1").arg(QCoreApplication::applicationPid());
        // Holding the lock for another instance name lets a second window see itself as a
        // duplicate without touching this run's own lock.
        QLockFile outra(ArquivoInstanciaUnica(nome));
        QVERIFY(outra.tryLock(0));
        const QString anterior = TFormMain::opcoes().nomeInstancia;
        TFormMain::opcoes().nomeInstancia = nome;
        {
            TFormMain segunda;
            // The constructor already reports that it is ending and shows the message with Orvalis
            // as its owner.
            QVERIFY(segunda.terminando());
            QCOMPARE(Mensagens::textos().value(0),
                     QStringLiteral("Este programa já está sendo executado no seu computador.\r"
                                    "Veja na sua barra de tarefas."));
            QCOMPARE(Mensagens::exibidas().first().dono, QStringLiteral("Orvalis"));
        }
        TFormMain::opcoes().nomeInstancia = anterior;
        // Points the global window and the data module back at janela after the second window, so
        // that later slots act on the real main window.
        FormMain = janela;
        sessao.dm->janelaPrincipal = janela;
        // The pending exit of the second window must not end this run's event loops.
        QTest::qWait(50);
    }

    // Closing closes the pages' forms and ends the process.
    void fechar()
    {
        janela->MostrarFormulario(QStringLiteral("TFormTesteAba"), QStringLiteral("Grupos"));
        QCOMPARE(TFormTesteAba::abertos, 1);
        Mensagens::setProcessoEncerrado(false);
        // Maximising before closing makes the close store 1 under INDICE/JanelaMaximizada, which
        // the settings check below reads.
        janela->setWindowState(Qt::WindowMaximized);
        janela->close();
        // Checked right after close() returns, so the page forms are destroyed during the close
        // itself.
        QCOMPARE(TFormTesteAba::abertos, 0);
        QVERIFY(Mensagens::processoEncerrado());
        // The next start opens maximised as it was left.
        QCOMPARE(QSettings(sessao.dm->arquivoConfig(), QSettings::IniFormat)
                     .value(QStringLiteral("INDICE/JanelaMaximizada"))
                     .toString(),
                 QStringLiteral("1"));
        {
            // A fresh window reads the stored setting and must start maximised; it is destroyed at
            // the end of the block.
            TFormMain outra;
            QVERIFY(outra.windowState() & Qt::WindowMaximized);
        }
        FormMain = janela;
        sessao.dm->janelaPrincipal = janela;
    }
};

QTEST_MAIN(TstMain)
#include "tst_Main.moc"
