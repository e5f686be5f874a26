#include "app/Main.h"

#include "app/Estilos.h"
#include "app/MainFrame.h"
#include "app/T00_FILIAL.Escolh.h"
#include "app/T01_USUARI.Login1.h"
#include "app/T01_USUARI.Login2.h"
#include "core/Acoes.h"
#include "core/FormRegistry.h"
#include "server/DataModule.h"
#include "server/FuncSIS_FERRAM.h"
#include "server/FuncTAB_HORSE.h"
#include "server/TokenFormulario.h"
#include "widgets/DBLookupCombo.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDate>
#include <QDialog>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QStatusBar>
#include <QTabWidget>
#include <QTcpSocket>
#include <QTimer>
#include <QToolButton>
#include <QUrl>

namespace orv {

TFormMain* FormMain = nullptr;

namespace {

// A status panel of its own width that gives way on a narrow screen: six fixed panels would make
// the window wider than 1024 pixels, cutting off the right edge of every page.
class PainelStatus : public QLabel
{
public:
    PainelStatus(int largura, QWidget* pai) : QLabel(pai), largura_(largura)
    {
        setMinimumWidth(40);
        setMaximumWidth(largura);
    }
    QSize sizeHint() const override { return {largura_, QLabel::sizeHint().height()}; }

private:
    int largura_;
};

} // namespace

TFormMain::Opcoes& TFormMain::opcoes()
{
    static Opcoes o;
    return o;
}

TFormMain::TFormMain(QWidget* parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("FormMain"));
    FormMain = this;
    if (DM) DM->janelaPrincipal = this;
    setReLogin([] { TFormMain::ExibeLogin(); });
    // The style of Skin first: the side menu takes its colours from it when it is built.
    if (DM) AplicaEstilo(NomesEstilos().value(DM->vSkin)); // an unknown index keeps the style

    FrameMenu1 = new TFrameMenu(this);
    setCentralWidget(FrameMenu1);

    StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar1->setSizeGripEnabled(false);
    const int larguras[6] = {300, 120, 100, 200, 180, 120};
    for (int i = 0; i < 6; ++i) {
        Painel[i] = new PainelStatus(larguras[i], StatusBar1);
        Painel[i]->setObjectName(QStringLiteral("Panel%1").arg(i));
        Painel[i]->setFrameShape(QFrame::StyledPanel);
        Painel[i]->setFrameShadow(QFrame::Sunken);
        Painel[i]->setContentsMargins(4, 0, 4, 0);
        StatusBar1->addWidget(Painel[i]);
    }
    setStatusBar(StatusBar1);

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(1000);
    Timer1->setSingleShot(true);
    connect(Timer1, &QTimer::timeout, this, &TFormMain::Timer1Timer);

    connect(FrameMenu1, &TFrameMenu::escolheFilial, this, &TFormMain::BotaoEscolheFilialClick);
    connect(FrameMenu1, &TFrameMenu::sair, this, &QWidget::close);
    connect(FrameMenu1, &TFrameMenu::configuracao, this, &TFormMain::ConfiguracaoClick);
    connect(FrameMenu1, &TFrameMenu::usuarios, this, &TFormMain::UsuariosClick);
    connect(FrameMenu1, &TFrameMenu::fechamento, this, &TFormMain::FechamentoClick);

    resize(1024, 738);
    if (QScreen* s = QGuiApplication::primaryScreen()) {
        const QRect area = s->availableGeometry();
        if (area.width() > 1100 && area.height() > 800) {
            resize(qMin(1280, area.width() - 40), qMin(860, area.height() - 60));
            move(area.center() - QPoint(width() / 2, height() / 2));
        } else {
            // At the top: the title bar a window manager adds must fit above it on 768 lines.
            move(qMax(area.left(), area.left() + (area.width() - width()) / 2), area.top());
        }
    }
    // The window opens as it was left: maximised or not.
    if (DM && QSettings(DM->arquivoConfig(), QSettings::IniFormat)
                      .value(QStringLiteral("INDICE/JanelaMaximizada"))
                      .toString() == QLatin1String("1"))
        setWindowState(windowState() | Qt::WindowMaximized);
    FormCreate();
}

TFormMain::~TFormMain()
{
    if (FormMain == this) FormMain = nullptr;
    if (DM && DM->janelaPrincipal == this) DM->janelaPrincipal = nullptr;
}

void TFormMain::requisitaTermino()
{
    terminando_ = true;
    // Takes effect when the message loop runs; the remaining creation steps still run.
    QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); });
}

void TFormMain::iniciaModuloServidor()
{
    if (!DM || DM->vHost.toUpper() != QLatin1String("LOCALHOST") || !opcoes().iniciaServidor) return;
    try {
        DM->vModuloServer = ModuloServidor(DM->vModuloServer);
        if (!QFileInfo(DM->vModuloServer).isFile()) {
            DM->MessageBox(QStringLiteral("O módulo do servidor não foi localizado para ser acessado.\r"
                                          "Verifique a diretiva ModuloServidor no CONFIG2.INI"),
                           QStringLiteral("Atenção"), TipoMensagem::Erro);
            requisitaTermino();
            return;
        }
        const int porta = DM->vPorta.toInt();
        // A server already listening (an earlier start of the client) is used as it is.
        QTcpSocket s;
        s.connectToHost(QStringLiteral("localhost"), quint16(porta));
        if (s.waitForConnected(300)) return;
        // An installed program keeps each person's Config2.ini in a folder of their own: the
        // server started for them reads that file (its database is named there).
        QStringList argumentos;
        if (QFileInfo(DM->arquivoConfig()).absolutePath() != QFileInfo(DM->vModuloServer).absolutePath())
            argumentos << QStringLiteral("--config") << DM->arquivoConfig();
        pidServidor_ = ExecutaModulo(DM->vModuloServer, argumentos);
        if (pidServidor_ < 0) return;
        // So that the first sign-in does not fail while the server starts.
        AguardaPorta(QStringLiteral("localhost"), porta, opcoes().esperaServidorMs);
    } catch (const std::exception&) {
        DM->MessageBox(QStringLiteral("Ocorreu um erro ao executar o módulo do servidor."),
                       QStringLiteral("Atenção"), TipoMensagem::Erro);
        requisitaTermino();
    }
}

void TFormMain::FormCreate()
{
    iniciaModuloServidor();

    if (!InstanciaUnica(opcoes().nomeInstancia)) {
        terminando_ = true; // no sign-in and no loading
        DM->MessageBox(QStringLiteral("Este programa já está sendo executado no seu computador.\r"
                                      "Veja na sua barra de tarefas."),
                       QStringLiteral("Orvalis"), TipoMensagem::Erro);
        requisitaTermino();
    }

    if (QScreen* s = QGuiApplication::primaryScreen()) {
        const QSize tela = s->size();
        if (tela.width() < 1024) {
            DM->MessageBox(QStringLiteral("A resolução de vídeo mínima exigida pelo Orvalis é 1024 x 768\r\n"
                                          "Este computador está com a resolução inferior ao necessário:\r\n"
                                          "Largura: %1\rAltura: %2\r\n"
                                          "Esta diferença poderá provocar que parte das janelas não sejam "
                                          "exibidas corretamente.")
                               .arg(tela.width())
                               .arg(tela.height()),
                           QStringLiteral("Orvalis"), TipoMensagem::Erro);
        }
    }

    // dd/mm/yyyy, "," decimals and "." thousands everywhere.
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));

    if (DM) {
        DM->vAtualiza = true;
        DM->vVersao = QStringLiteral(ORVALIS_VERSION); // one version for the programs and the package
        DM->vDataVersao = QStringLiteral("Fev/2024");
        DM->vCabecalho = QStringLiteral("Orvalis ") + DM->vVersao;
        setWindowTitle(DM->vCabecalho);
    }
    FrameMenu1->PageControl1->setCurrentWidget(FrameMenu1->PageLogo);
}

void TFormMain::ExibeLogin()
{
    orv::ExibeLogin();
}

void TFormMain::KillProcess()
{
    EncerraProcesso();
}

void TFormMain::showEvent(QShowEvent* e)
{
    QMainWindow::showEvent(e);
    if (formShowFeito_ || !opcoes().executaFormShow) return;
    formShowFeito_ = true;
    // After the window is on screen, so the sign-in opens over it. The loading starts after the
    // first sign-in whether or not the window system ever activates the window (a bare X server
    // without a window manager never does); a later activation finds it started.
    QTimer::singleShot(0, this, [this] {
        FormShow();
        FormActivate();
    });
}

void TFormMain::changeEvent(QEvent* e)
{
    QMainWindow::changeEvent(e);
    if (e->type() == QEvent::ActivationChange && isActiveWindow() && formShowFeito_ &&
        opcoes().executaFormShow && DM && DM->vLogin)
        QTimer::singleShot(0, this, &TFormMain::FormActivate);
}

void TFormMain::FormShow()
{
    if (terminando_ || !DM) return;
    formShowFeito_ = true;
    ExibeLogin();
    if (!DM->vLogin) return;
    try {
        ConsultaDados(*DM->MemConfig, 3, QString(), false, QStringLiteral("Main - FormShow 1"));
        if (terminando_ || !DM->MemConfig->active()) return;
        bool criarAtalho = false;
        if (Field* f = DM->MemConfig->findField(QStringLiteral("T03_CriarAtalho")))
            criarAtalho = f->asBoolean();
        ConsultaDados(*DM->MemAcesso, 2, QString::number(DM->vNumUsuario), false,
                      QStringLiteral("Main - FormShow 2"));
        if (DM->MemAcesso->active()) AplicaAcessos(*DM->MemAcesso);

        Painel[0]->setText(DM->vPasta);
        Painel[1]->setText(QFileInfo(QCoreApplication::applicationFilePath()).fileName());
        Painel[2]->setText(QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy")));
        Painel[3]->setText(DM->vUsuario);
        Painel[4]->setText(DM->vHost);

        if (Field* f = DM->MemConfig->findField(QStringLiteral("T03_ArqFoto")))
            FrameMenu1->mostraFoto(DM->vPasta + f->asString().trimmed());
        if (criarAtalho)
            atalhoCriado_ =
                CriaAtalho(QStringLiteral("Orvalis 2"), QStringLiteral("Orvalis 2"), opcoes().pastaDesktop);
    } catch (const std::exception& e) {
        DM->MessageBox(QString::fromUtf8(e.what()), QApplication::applicationDisplayName(),
                       TipoMensagem::Erro);
    }
}

void TFormMain::FormActivate()
{
    if (ativado_ || terminando_ || !DM || !DM->vLogin) return;
    ativado_ = true;
    Timer1->start();
    if (!DM->MemConfig->active()) return;
    try {
        DM->CarregaTabelas();
    } catch (const std::exception& e) {
        DM->MessageBox(QString::fromUtf8(e.what()), QApplication::applicationDisplayName(),
                       TipoMensagem::Erro);
    }
}

void TFormMain::Timer1Timer()
{
    Timer1->stop();
    if (DM && DM->cargaConcluidaComSucesso()) {
        FrameMenu1->ProgressBar1->setValue(100);
        FrameMenu1->ProgressBar1->hide();
        FrameMenu1->LblProgressBar->hide();
        BotaoEscolheFilialClick();
    } else {
        Timer1->start();
    }
}

void TFormMain::BotaoEscolheFilialClick()
{
    {
        TFormT00_FILIAL_Escolh escolha(this);
        // A choice left (Esc) or refused (a page kept its typed work) keeps the branch shown.
        if (escolha.exec() == QDialog::Accepted || Painel[5]->text().isEmpty())
            Painel[5]->setText(escolha.textoFilial());
    }
    QTabWidget* abas = FrameMenu1->PageControl1;
    if (AcaoHabilitada(QStringLiteral("FER_Dashboard"))) {
        if (ConstrutorDashboard montar = construtorDashboard(); montar && FrameMenu1->TabSheet2) {
            try {
                montar(FrameMenu1->TabSheet2);
            } catch (const std::exception& e) {
                DM->MyMessage(QString::fromUtf8(e.what()), QStringLiteral("OK"), this, TipoMensagem::Erro);
            }
        }
        AvisaRecorrentes();
        return;
    }
    // Without the dashboard right the Dashboard page goes away.
    if (FrameMenu1->TabSheet2) abas->setCurrentWidget(FrameMenu1->TabSheet2);
    if (abas->currentIndex() >= 0 && abas->tabText(abas->currentIndex()) == QLatin1String("Dashboard")) {
        QWidget* pagina = abas->currentWidget();
        abas->removeTab(abas->currentIndex());
        if (pagina == FrameMenu1->TabSheet2) FrameMenu1->TabSheet2 = nullptr;
        pagina->deleteLater();
    }
    if (FrameMenu1->PageLogo) abas->setCurrentWidget(FrameMenu1->PageLogo);
    AvisaRecorrentes();
}

void TFormMain::AvisaRecorrentes()
{
    if (!DM || !AcaoHabilitada(QStringLiteral("FIN_Recorrentes"))) return;
    // Asking runs the server's generation too; a failure here is nobody's business at sign-in:
    // the form says it when it is opened.
    MemTable pendentes;
    try {
        TParametros p;
        p.vTabela = &pendentes;
        p.vFlagTab = 77;
        p.vFilial = QString::number(DM->vNumFilial);
        p.vRotina = QStringLiteral("FormMain");
        ConsultaParametros(p);
    } catch (const std::exception&) {
        return;
    }
    const int n = pendentes.active() ? pendentes.recordCount() : 0;
    if (n <= 0) return;
    const QString texto =
        n == 1 ? QStringLiteral("Um lançamento recorrente aguarda a sua decisão (criar, pular ou adiar). Abrir "
                                "Lançamentos Recorrentes agora?")
               : QStringLiteral("%1 lançamentos recorrentes aguardam a sua decisão (criar, pular ou adiar). Abrir "
                                "Lançamentos Recorrentes agora?")
                     .arg(n);
    if (DM->MyMessage(texto, QStringLiteral("YesNo"), this, TipoMensagem::Confirmacao) == mrYes)
        MostrarFormulario(QStringLiteral("TFormT19_RECORR_Lancam"), QStringLiteral("Lançamentos Recorrentes"));
}

bool TFormMain::FecharTodasAbas()
{
    return FrameMenu1->FecharTodasAbas();
}

QWidget* TFormMain::MostrarFormulario(const QString& classe, const QString& caption)
{
    return FrameMenu1->MostrarFormulario(classe, caption);
}

void TFormMain::ConfiguracaoClick()
{
    if (!AcaoHabilitada(QStringLiteral("FER_Configura"))) return;
    QString token;
    if (TFormT01_USUARI_Login2::Confirma(this, &token)) {
        if (FabricaFormulario f = fabricaFormulario(QStringLiteral("TFormT03_CONFIG_Altera"))) {
            QWidget* w = f(this);
            // The administrator's rights go with this form only, and with it when it is released.
            AnexaTokenFormulario(w, token);
            if (auto* d = qobject_cast<QDialog*>(w)) d->exec();
            delete w;
        }
    } else {
        DM->MyMessage(
            QStringLiteral("Somente o usuário administrador pode acessar a configuração do sistema."),
            QStringLiteral("OK"), this, TipoMensagem::Informacao);
    }
}

void TFormMain::UsuariosClick()
{
    QString token;
    if (TFormT01_USUARI_Login2::Confirma(this, &token)) {
        if (QWidget* form =
                MostrarFormulario(QStringLiteral("TFormT01_USUARI_Exclui"), QStringLiteral("Usuários")))
            AnexaTokenFormulario(form, token);
    } else
        DM->MyMessage(
            QStringLiteral("Somente o usuário administrador pode acessar a configuração do sistema."),
            QStringLiteral("OK"), this, TipoMensagem::Informacao);
}

void TFormMain::FechamentoClick()
{
    QString token;
    if (TFormT01_USUARI_Login2::Confirma(this, &token)) {
        if (FabricaFormulario f = fabricaFormulario(QStringLiteral("TFormT15_FECHAM_Altera"))) {
            QWidget* w = f(this);
            AnexaTokenFormulario(w, token);
            if (auto* d = qobject_cast<QDialog*>(w)) d->exec();
            delete w;
        }
    } else {
        DM->MyMessage(QStringLiteral("Somente o usuário administrador pode fechar ou reabrir períodos."),
                      QStringLiteral("OK"), this, TipoMensagem::Informacao);
    }
}

void TFormMain::closeEvent(QCloseEvent* e)
{
    // A page that keeps its typed work (the clerk said "Não") keeps the window open.
    if (!FecharTodasAbas()) {
        e->ignore();
        return;
    }
    if (DM && !terminando_) DM->gravaConfig(QStringLiteral("JanelaMaximizada"), isMaximized());
    e->accept();
    KillProcess();
}

void TFormMain::keyPressEvent(QKeyEvent* e)
{
    if (FrameMenu1 && FrameMenu1->teclaMenu(e)) return;
    QWidget* foco = focusWidget(); // also when the window was never activated (no window manager)
    if (!foco || !isAncestorOf(foco) || qobject_cast<QAbstractItemView*>(foco)) {
        QMainWindow::keyPressEvent(e);
        return;
    }
    const int k = e->key();
    const bool enter = k == Qt::Key_Return || k == Qt::Key_Enter;
    if (auto* combo = qobject_cast<DBLookupCombo*>(foco)) {
        if (enter && !(combo->view() && combo->view()->isVisible())) {
            focusNextChild();
            return;
        }
        if (k == Qt::Key_Delete) {
            combo->setKeyValue(-1);
            return;
        }
        QMainWindow::keyPressEvent(e);
        return;
    }
    // Enter presses a focused button of a page, as EnterAsTab does inside the forms; in a page
    // without it (the report menu) Enter would only move the focus.
    auto* botao = qobject_cast<QPushButton*>(foco) ? static_cast<QAbstractButton*>(foco)
                                                   : qobject_cast<QToolButton*>(foco);
    if (enter && botao && !e->isAutoRepeat()) {
        if (botao->isEnabled()) botao->click();
        return;
    }
    if (enter || k == Qt::Key_Down) {
        focusNextChild();
        return;
    }
    if (k == Qt::Key_Up) {
        focusPreviousChild();
        return;
    }
    QMainWindow::keyPressEvent(e);
}

} // namespace orv
