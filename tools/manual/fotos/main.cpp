// Takes the pictures of the user's manual from the program itself: starts a ServerOrvalis with
// the demonstration company (--demo) on a temporary database, runs the real main window (sign-in,
// branch choice, menu), opens each form the manual shows and saves it as PNG; report pages are
// written to PDF by the report engine and turned into PNG with pdftoppm.
//
//   tools/manual-fotos/Orvalis <folder for the pictures>
//
// The executable is called Orvalis, as the program is: the status bar shows its name.
//
// Run under an X server (xvfb-run -a -s "-screen 0 1280x1024x24", QT_QPA_PLATFORM=xcb) or with
// QT_QPA_PLATFORM=offscreen. `make manual` runs it and then rebuilds the manual.
#include "support/ClienteFixture.h"

#include "app/Client.Config.h"
#include "app/Estilos.h"
#include "app/Icones.h"
#include "app/Main.h"
#include "app/MainFrame.h"
#include "app/T00_FILIAL.Escolh.h"
#include "app/T01_USUARI.Login1.h"
#include "app/T01_USUARI.Login2.h"
#include "app/uTraducao.h"
#include "core/FormRegistry.h"
#include "finance/FormModelo.Financeiro.h"
#include "finance/T13_EXTRAT.Concil.h"
#include "registers/FormModelo.Cadastros.h"
#include "registers/Frame.LookupBancos.h"
#include "reports/FormModelo.Relatorio.h"
#include "server/FuncSIS_FERRAM.h"
#include "server/FuncTAB_HORSE.h"
#include "widgets/DBControls.h"
#include "widgets/DBLookupCombo.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <cstdio>

using namespace orv;

namespace {

// Absolute folder that receives every PNG; it is set in main before any picture is taken. falhas
// counts the pictures that could not be taken: each helper adds to it and carries on, and main
// returns 1 when it is not zero.
QString pasta;
int falhas = 0;

// Warnings go to stderr, so stdout carries only the names of the PNG files written.
void aviso(const QString& texto)
{
    std::fprintf(stderr, "%s\n", qPrintable(texto));
}

// QTest::qWait keeps processing events while it waits, so timers, dialog handlers and repaints
// still run during the pause.
void espera(int ms = 250)
{
    QTest::qWait(ms);
}

// The wait comes first so that pending paints reach the widget. grab() renders the widget itself
// rather than the screen. A null widget or a failed save counts one failure and returns without
// stopping the run.
void salva(QWidget* w, const QString& nome)
{
    if (!w) {
        aviso("sem janela para " + nome);
        ++falhas;
        return;
    }
    espera();
    if (!w->grab().save(pasta + "/" + nome + ".png")) {
        aviso("não foi possível gravar " + nome);
        ++falhas;
    } else
        std::printf("  %s.png\n", qPrintable(nome));
}

// A findChild that accepts a null parent and then returns nullptr.
template <class T> T* filho(QWidget* w, const QString& nome)
{
    return w ? w->findChild<T*>(nome) : nullptr;
}

// Page of the main window's tabs with 'caption', after the menu opened it.
QWidget* paginaAberta(TFormMain& janela, const QString& caption)
{
    // qWaitFor polls for up to 10 s while processing events. The assignment inside the lambda
    // leaves the found page in p. A timeout only warns; callers that need the page check p for
    // null.
    QWidget* p = nullptr;
    if (!QTest::qWaitFor([&] { return (p = janela.FrameMenu1->pagina(caption)) != nullptr; }, 10000))
        aviso("página não aberta: " + caption);
    return p;
}

// A null button counts as a failure. After a click it waits 400 ms so the page or editor the click
// opens can settle.
void clica(QAbstractButton* b)
{
    if (!b) {
        aviso("botão não encontrado");
        ++falhas;
        return;
    }
    b->click();
    espera(400);
}

// Takes the picture of the next modal dialog as soon as it shows, then closes it (the click that
// opens it comes after this call: a modal dialog blocks until it is closed).
void capturaModal(const QString& nome, std::function<void(QDialog*)> antes = {})
{
    // The timer is parented to qApp so it outlives this call. It fires every 50 ms, including
    // inside the modal dialog's own event loop. relogio is on the heap because the lambda holds
    // only its pointer; it is deleted when the timer stops.
    auto* timer = new QTimer(qApp);
    auto* relogio = new QElapsedTimer;
    relogio->start();
    QObject::connect(timer, &QTimer::timeout, [=] {
        auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        // The administrator's check comes first for some forms: the form is the next dialog.
        if (d && d->objectName() == QLatin1String("FormT01_USUARI_Login2")) return;
        // Keeps polling until a modal dialog is active, or until 15 s have passed without one.
        if (!d && relogio->elapsed() < 15000) return;
        // The timer is stopped and freed before the picture is taken, so the capture and the
        // reject run only once.
        timer->stop();
        timer->deleteLater();
        delete relogio;
        if (!d) {
            aviso("nenhuma janela modal para " + nome);
            ++falhas;
            return;
        }
        (void)QTest::qWaitForWindowExposed(d);
        if (antes) antes(d);
        salva(d, nome);
        // Rejecting the dialog ends its modal loop, which lets the caller's blocked click return.
        d->reject();
    });
    timer->start(50);
}

// Signs the administrator in the check that guards the users, the settings and the closing.
void confirmaAdministrador(const QString& nome)
{
    // Registers a handler for the next check dialog and must be called before the action that
    // opens it. The handler types ADMIN as user and password, saves a picture only when nome is
    // not empty, and then confirms.
    teste::quandoAbrir(QStringLiteral("FormT01_USUARI_Login2"), [nome](QDialog* d) {
        auto* a = static_cast<TFormT01_USUARI_Login2*>(d);
        QTest::keyClicks(a->frUsuario, QStringLiteral("ADMIN"));
        QTest::keyClicks(a->frSenha, QStringLiteral("ADMIN"));
        if (!nome.isEmpty()) salva(a, nome);
        QTest::mouseClick(a->BotaoOK, Qt::LeftButton);
    });
}

// Opens the menu entry 'texto' of sub-menu 'sub' (0: side menu).
void abreEntrada(TFormMain& janela, int sub, const QString& texto)
{
    // With sub 0 the menu stays as it is. Any other value switches to that sub-menu first, so that
    // the entry's button can be found by its text.
    if (sub) janela.FrameMenu1->alternaSubMenu(sub);
    if (QPushButton* b = janela.FrameMenu1->entrada(texto))
        clica(b);
    else {
        aviso("entrada do menu não encontrada: " + texto);
        ++falhas;
    }
}

// Closes every page the menu opened (the dashboard stays).
void fechaPaginas(TFormMain& janela)
{
    // Walks from the last tab down so that removing a tab never shifts an index still to be
    // visited. Example: with [Dashboard, Clientes, Bancos], i=2 removes Bancos, i=1 removes
    // Clientes, and i=0 is kept.
    QTabWidget* abas = janela.FrameMenu1->PageControl1;
    for (int i = abas->count() - 1; i >= 0; --i)
        if (abas->tabText(i) != QLatin1String("Dashboard")) {
            QWidget* p = abas->widget(i);
            abas->removeTab(i);
            // deleteLater destroys the page on the next event-loop pass. The wait that follows
            // gives those deletions time to run.
            p->deleteLater();
        }
    espera(200);
}

// A register: its browse after a search, then the insert editor.
void cadastro(TFormMain& janela, int sub, const QString& entrada, const QString& caption, const QString& nome,
              bool editor, std::function<void(TModeloCadastro*)> mais = {})
{
    // When the page does not open, paginaAberta has already warned, so there are two warnings but
    // only one failure.
    abreEntrada(janela, sub, entrada);
    QWidget* p = paginaAberta(janela, caption);
    auto* f = p ? p->findChild<TModeloCadastro*>() : nullptr;
    if (!f) {
        aviso("página não aberta: " + caption);
        ++falhas;
        return;
    }
    // The filter runs first so the browse shows rows, and the 600 ms wait lets the search return.
    clica(f->BotaoFiltrar);
    espera(600);
    // The whole main window is saved, not only the form, so the menu and the tabs appear in the
    // picture.
    salva(&janela, nome);
    // The insert editor is pictured and then closed through BotaoFecharSplit, so the form is back
    // to its browse before the optional extra step runs.
    if (editor) {
        clica(f->BotaoInclui);
        salva(&janela, nome + "-inclusao");
        clica(f->BotaoFecharSplit);
    }
    // mais runs while the page is still open, before fechaPaginas closes it.
    if (mais) mais(f);
    fechaPaginas(janela);
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc != 2) {
        aviso("uso: Orvalis <pasta das figuras> (a ferramenta das figuras do manual)");
        return 1;
    }
    // The folder is made absolute so the pdftoppm output path does not depend on the working
    // directory. mkpath creates any missing parents.
    pasta = QDir(QString::fromLocal8Bit(argv[1])).absolutePath();
    QDir().mkpath(pasta);
    QApplication::setApplicationName(QStringLiteral("Orvalis 2"));
    // Translations and the style are applied before any window exists, so every picture shows
    // them.
    TTraducao::ChangeValues();
    AplicaEstilo(QStringLiteral("Luna"));

    // The demonstration company on its own server.
    teste::ServidorTeste servidor;
    QString erro;
    // The demonstration server must start; otherwise the tool exits with 1 and reports the
    // server's error.
    if (!servidor.inicia(&erro, {QStringLiteral("--demo")})) {
        aviso("o servidor de demonstração não iniciou: " + erro);
        return 1;
    }
    // The settings folder has a fixed name (the status bar shows it): a picture changes only when
    // the program does, or the day.
    const QString config = QDir::tempPath() + QStringLiteral("/orvalis-manual");
    // Clearing the folder first makes every run start from the same settings.
    QDir(config).removeRecursively();
    QDir().mkpath(config);
    // DM points at this stack object, so dm has to outlive every form; it lives until main
    // returns.
    TDM dm(config);
    DM = &dm;
    dm.vHost = servidor.host();
    dm.vPorta = QString::number(servidor.porta());
    dm.vDicaSenha = false;
    GaranteFotoPadrao(dm.vPasta); // the settings show the main-window picture, as in a real folder
    teste::Mensagens::instala();
    setReLogin([] { ExibeLogin(); });

    // Sign-in and branch choice, as a person does them.
    teste::quandoAbrir(QStringLiteral("FormT01_USUARI_Login1"), [](QDialog* d) {
        auto* login = static_cast<TFormT01_USUARI_Login1*>(d);
        QTest::keyClicks(login->frNome, QStringLiteral("ADMIN"));
        QTest::keyClicks(login->frSenha, QStringLiteral("ADMIN"));
        salva(login, QStringLiteral("entrada-login"));
        // The picture is saved before the click, so it shows the filled fields.
        QTest::mouseClick(login->PngSpeedButton1, Qt::LeftButton);
    });
    teste::quandoAbrir(QStringLiteral("FormT00_FILIAL_Escolh"), [](QDialog* d) {
        auto* e = static_cast<TFormT00_FILIAL_Escolh*>(d);
        salva(e, QStringLiteral("entrada-filial"));
        QTest::mouseClick(e->BotaoOK, Qt::LeftButton);
    });
    // The window is told not to start a server because the test server already runs. The instance
    // name includes the process id, so two runs at the same time get different names.
    TFormMain::opcoes().iniciaServidor = false;
    TFormMain::opcoes().nomeInstancia =
        QStringLiteral("OrvalisManual-%1").arg(QCoreApplication::applicationPid());
    // The desktop folder is temporary and is removed when desktop goes out of scope at the end of
    // main.
    QTemporaryDir desktop;
    TFormMain::opcoes().pastaDesktop = desktop.path();
    auto* janela = new TFormMain;
    janela->show();
    // A fixed window size keeps the pictures the same size from one run to the next.
    janela->resize(1024, 740);
    // Waits up to 30 s for a chosen branch (vNumFilial > 0) and a finished load; otherwise exits
    // with 1.
    if (!QTest::qWaitFor([&] { return dm.vNumFilial > 0 && dm.cargaConcluidaComSucesso(); }, 30000)) {
        aviso("a janela principal não terminou de carregar");
        return 1;
    }
    espera(1200);
    salva(janela, QStringLiteral("principal-dashboard"));

    {
        // The connection settings form is shown on its own, not as a modal; it is destroyed when
        // this block ends.
        TFormClient_Config c;
        c.show();
        (void)QTest::qWaitForWindowExposed(&c);
        salva(&c, QStringLiteral("entrada-conexao"));
    }

    // The menu.
    for (const auto& [numero, nome] :
         {std::pair{2, "menu-cadastros"}, {3, "menu-financeiro"}, {4, "menu-ferramentas"}}) {
        // Sub-menus 2, 3 and 4 hold the register, finance and tool entries used below. After each
        // picture the menu goes back to 0, so the next picture starts from the side menu.
        janela->FrameMenu1->alternaSubMenu(numero);
        salva(janela, QString::fromLatin1(nome));
        janela->FrameMenu1->alternaSubMenu(0);
    }

    // Registers.
    cadastro(*janela, 2, QStringLiteral("Clientes"), QStringLiteral("Clientes"),
             QStringLiteral("cad-clientes"), true);
    // The caption can differ from the entry text: for example, "Grupos de Contas" opens the tab
    // "Grupos". The bool says whether the insert editor is pictured as well.
    cadastro(*janela, 2, QStringLiteral("Fornecedores"), QStringLiteral("Fornecedores"),
             QStringLiteral("cad-fornecedores"), false);
    cadastro(*janela, 2, QStringLiteral("Grupos de Contas"), QStringLiteral("Grupos"),
             QStringLiteral("cad-grupos"), true);
    cadastro(*janela, 2, QStringLiteral("Plano de Contas"), QStringLiteral("Plano de Contas"),
             QStringLiteral("cad-plano"), true);
    cadastro(*janela, 2, QStringLiteral("Centros de Custo"), QStringLiteral("Centro de Custo"),
             QStringLiteral("cad-centros"), false);
    cadastro(*janela, 2, QStringLiteral("Bancos"), QStringLiteral("Bancos"), QStringLiteral("cad-bancos"),
             true);
    cadastro(*janela, 2, QStringLiteral("Filiais/Empresas"), QStringLiteral("Filiais"),
             QStringLiteral("cad-filiais"), false);

    // Finance.
    cadastro(*janela, 3, QStringLiteral("Contas a Receber"), QStringLiteral("Contas a Receber"),
             QStringLiteral("fin-receber"), true, [janela](TModeloCadastro* c) {
                 // The extra pictures apply only when the form is a TModeloContas_Exclui.
                 auto* f = qobject_cast<TModeloContas_Exclui*>(c);
                 if (!f) return;
                 // The single settlement of the first row.
                 f->DBGrid1->setFocus();
                 clica(f->BotaoConverte);
                 salva(janela, QStringLiteral("fin-receber-quitacao"));
                 clica(f->BotaoFecharSplit);
                 // Two rows marked for the batch settlement, and its dialog.
                 clica(f->CheckQuitacao);
                 f->DBGrid1->setFocus();
                 for (int linha : {0, 1}) {
                     f->MemTable1->setRecNo(linha);
                     QTest::keyClick(f->DBGrid1, Qt::Key_Space);
                 }
                 espera(300);
                 salva(janela, QStringLiteral("fin-receber-marcadas"));
                 // The capture is armed before the click because the settlement dialog is modal
                 // and clica blocks until capturaModal rejects it.
                 capturaModal(QStringLiteral("fin-receber-quitacao-multipla"));
                 clica(f->BotaoConverte);
                 espera(600);
             });
    cadastro(*janela, 3, QStringLiteral("Contas a Pagar"), QStringLiteral("Contas a Pagar"),
             QStringLiteral("fin-pagar"), true);
    cadastro(*janela, 3, QStringLiteral("Contas Recebidas"), QStringLiteral("Contas Recebidas"),
             QStringLiteral("fin-recebidas"), true);
    cadastro(*janela, 3, QStringLiteral("Contas Pagas"), QStringLiteral("Contas Pagas"),
             QStringLiteral("fin-pagas"), false);
    cadastro(*janela, 3, QStringLiteral("Transferências"), QStringLiteral("Transferência"),
             QStringLiteral("fin-transferencias"), true);

    // Reconciliation: the empty page, then a statement of the branch's first bank account made from
    // two of the demonstration's open receivables (one named by its document, one only by its
    // amount), a bank fee, imported through the form's own buttons.
    abreEntrada(*janela, 3, QStringLiteral("Conciliação"));
    QWidget* paginaConc = paginaAberta(*janela, QStringLiteral("Conciliação Bancária"));
    espera(600);
    salva(janela, QStringLiteral("fin-conciliacao"));
    if (auto* f = paginaConc ? paginaConc->findChild<TFormT13_EXTRAT_Concil*>() : nullptr) {
        // banco takes the first account whose T10_NumBanco is positive; the loop stops once it is
        // found. -1 means no such account.
        qint64 banco = -1;
        MemTable* contas = f->Frame_LookupBancos->MemBanco;
        for (contas->first(); !contas->eof() && banco < 0; contas->next())
            if (contas->fieldByName(QStringLiteral("T10_NumBanco"))->asLargeInt() > 0)
                banco = contas->fieldByName(QStringLiteral("T10_NumBanco"))->asLargeInt();
        MemTable abertas;
        TParametros p;
        p.vTabela = &abertas;
        p.vFlagTab = 6;
        // Open items for branch 1, from 60 days before today to 60 days after. A failed query only
        // warns: the statement is then written with just the fee line.
        p.vData1 = QDate::currentDate().addDays(-60);
        p.vData2 = QDate::currentDate().addDays(60);
        p.vFilial = QStringLiteral("1");
        try {
            ConsultaParametros(p);
        } catch (const std::exception& e) {
            aviso(QStringLiteral("contas em aberto: ") + QString::fromUtf8(e.what()));
        }
        QByteArray ofx = "OFXHEADER:100\nDATA:OFXSGML\nVERSION:102\nCHARSET:1252\n\n<OFX><BANKMSGSRSV1><STMTTRNRS>"
                         "<STMTRS><CURDEF>BRL<BANKACCTFROM><BANKID>341<ACCTID>1</BANKACCTFROM><BANKTRANLIST>\n";
        const QDate hoje = QDate::currentDate();
        int n = 0;
        // At most two receivables are used; n also numbers their FITIDs M0 and M1.
        for (abertas.first(); !abertas.eof() && n < 2; abertas.next(), ++n) {
            // The posting date is the due date, capped at today. Example: an item due in 10 days
            // is posted today.
            const QDate venc = std::min(abertas.fieldByName(QStringLiteral("T06_Vencimento"))->asDate(), hoje);
            const QString doc = abertas.fieldByName(QStringLiteral("T06_Documento"))->asString();
            // Only the first item, and only when it has a document, gets a memo naming that
            // document. The second always gets DEPOSITO, so it can match only by its amount.
            ofx += "<STMTTRN><TRNTYPE>CREDIT<DTPOSTED>" + venc.toString(QStringLiteral("yyyyMMdd")).toLatin1() +
                   "<TRNAMT>" + abertas.fieldByName(QStringLiteral("T06_Valor"))->asMoney().toString().toLatin1() +
                   "<FITID>M" + QByteArray::number(n) + "<MEMO>" +
                   (n == 0 && !doc.isEmpty() ? "PIX RECEBIDO DOC " + doc.toLatin1() : QByteArray("DEPOSITO")) +
                   "</STMTTRN>\n";
        }
        // The fee is a debit of -12.90 dated today with FITID M9. After it, the lists and blocks
        // are closed.
        ofx += "<STMTTRN><TRNTYPE>DEBIT<DTPOSTED>" + hoje.toString(QStringLiteral("yyyyMMdd")).toLatin1() +
               "<TRNAMT>-12.90<FITID>M9<MEMO>TARIFA PACOTE SERVICOS</STMTTRN>\n</BANKTRANLIST></STMTRS>"
               "</STMTTRNRS></BANKMSGSRSV1></OFX>\n";
        // dirExtrato and the file inside it last until the end of this if block, which covers the
        // import below.
        QTemporaryDir dirExtrato;
        const QString arquivo = dirExtrato.filePath(QStringLiteral("extrato.ofx"));
        QFile fe(arquivo);
        // Both an account and a writable file are required; otherwise this counts as one failure.
        if (banco > 0 && fe.open(QIODevice::WriteOnly)) {
            fe.write(ofx);
            fe.close();
            // Selects the account in the lookup, then waits so the page can react to the change.
            f->Frame_LookupBancos->frLookupBanco->setKeyValue(banco);
            espera(500);
            // The static file name is set only around the click on BotaoArquivo and reset to
            // nullopt right after it.
            TFormT13_EXTRAT_Concil::setArquivoExtratoAutomatico(arquivo);
            clica(f->BotaoArquivo);
            TFormT13_EXTRAT_Concil::setArquivoExtratoAutomatico(std::nullopt);
            // Armed before BotaoImportar, the click whose modal dialog is pictured.
            capturaModal(QStringLiteral("fin-conciliacao-importado"));
            clica(f->BotaoImportar);
            espera(800);
            salva(janela, QStringLiteral("fin-conciliacao-linhas"));
        } else {
            aviso(QStringLiteral("sem conta bancária para o extrato do manual"));
            ++falhas;
        }
    }
    fechaPaginas(*janela);

    // Recurring entries.
    abreEntrada(*janela, 3, QStringLiteral("Recorrentes"));
    paginaAberta(*janela, QStringLiteral("Lançamentos Recorrentes"));
    espera(600);
    salva(janela, QStringLiteral("fin-recorrentes"));
    fechaPaginas(*janela);

    // Users and their access rights (behind the administrator's check).
    confirmaAdministrador(QStringLiteral("usu-administrador"));
    abreEntrada(*janela, 2, QStringLiteral("Usuários"));
    if (QWidget* p = paginaAberta(*janela, QStringLiteral("Usuários")))
        if (auto* f = p->findChild<TModeloCadastro*>()) {
            clica(f->BotaoFiltrar);
            espera(500);
            salva(janela, QStringLiteral("usu-lista"));
            clica(f->BotaoInclui);
            salva(janela, QStringLiteral("usu-inclusao"));
            clica(f->BotaoFecharSplit);
            // Making MARIA the current record means the access dialog that is pictured belongs to
            // her.
            f->MemTable1->locate(QStringLiteral("T01_Usuario"), QStringLiteral("MARIA"));
            capturaModal(QStringLiteral("usu-acessos"));
            // BotaoAcessos is looked up by its object name on the page; a null result counts as a
            // failure in clica.
            clica(p->findChild<QPushButton*>(QStringLiteral("BotaoAcessos")));
            espera(500);
        }
    fechaPaginas(*janela);

    // Tools.
    abreEntrada(*janela, 4, QStringLiteral("Histórico"));
    paginaAberta(*janela, QStringLiteral("Histórico"));
    salva(janela, QStringLiteral("fer-historico"));
    fechaPaginas(*janela);
    // Each capture is armed before the click on its entry, because a modal dialog blocks clica
    // until it is rejected.
    capturaModal(QStringLiteral("fer-altera-senha"));
    abreEntrada(*janela, 4, QStringLiteral("Altera Senha"));
    espera(500);
    // Registered for Fechamento, which is clicked next. The empty name means the check is answered
    // but not pictured.
    confirmaAdministrador(QString());
    capturaModal(QStringLiteral("fer-fechamento"));
    abreEntrada(*janela, 4, QStringLiteral("Fechamento"));
    espera(500);
    // Two check handlers are registered before Configuração. Because capturaModal skips check
    // dialogs, the form that appears after them is what gets pictured.
    confirmaAdministrador(QString());
    confirmaAdministrador(QString());
    capturaModal(QStringLiteral("fer-configuracao"));
    abreEntrada(*janela, 0, QStringLiteral("Configuração"));
    espera(500);
    capturaModal(QStringLiteral("fer-sobre"));
    abreEntrada(*janela, 0, QStringLiteral("Sobre..."));
    espera(500);
    capturaModal(QStringLiteral("fer-atualizacao"));
    abreEntrada(*janela, 0, QStringLiteral("Atualização"));
    espera(500);
    fechaPaginas(*janela);

    // Reports page.
    abreEntrada(*janela, 0, QStringLiteral("Relatórios"));
    paginaAberta(*janela, QStringLiteral("Relatórios"));
    salva(janela, QStringLiteral("rel-menu"));
    fechaPaginas(*janela);

    // Report forms and their first page, from the demonstration company's data.
    const QDate hoje = QDate::currentDate();
    // The PDFs go to a temporary folder; only the PNGs converted from them reach pasta.
    QTemporaryDir pdfs;
    struct Rel
    {
        const char* classe;
        const char* nome;
        // With pagina false only the filter picture is taken.
        bool pagina = true;    // also its first page (the receipt needs the person and the amount)
        bool umaConta = false; // a report of one bank account: the head office's bank
    };
    // Every report of the report page, in its order.
    const Rel relatorios[] = {
        {"TFormT00_FILIAL_Relat1", "rel-filiais"},
        {"TFormT04_CLIENT_Relat1", "rel-clientes-resumido"},
        {"TFormT04_CLIENT_Relat2", "rel-clientes-completo"},
        {"TFormT05_FORNEC_Relat1", "rel-fornecedores-resumido"},
        {"TFormT05_FORNEC_Relat2", "rel-fornecedores-completo"},
        {"TFormT08_GRUPOS_Relat1", "rel-grupos"},
        {"TFormT09_PLACON_Relat1", "rel-plano"},
        {"TFormT11_CENCUS_Relat1", "rel-centros"},
        {"TFormT10_BANCOS_Relat1", "rel-bancos"},
        {"TFormT01_USUARI_Relat1", "rel-usuarios"},
        {"TFormT10_BANCOS_Fluxo1", "rel-fluxo-a-realizar"},
        {"TFormT10_BANCOS_Fluxo2", "rel-fluxo-realizado"},
        {"TFormT06_ARECEB_Relat1", "rel-contas-receber"},
        {"TFormT06_RECEBI_Relat1", "rel-contas-recebidas"},
        {"TFormT07_APAGAR_Relat1", "rel-contas-pagar"},
        {"TFormT07_PAGAS1_Relat1", "rel-contas-pagas"},
        {"TFormT06_ARECEB_Period", "rel-receber-recebidas"},
        {"TFormT06_ARECEB_Docume", "rel-receber-recebidas-documento"},
        {"TFormT06_ARECEB_Client", "rel-receber-recebidas-cliente"},
        {"TFormT06_ARECEB_CCusto", "rel-receber-recebidas-centro"},
        {"TFormT06_ARECEB_PConta", "rel-receber-recebidas-plano"},
        {"TFormT06_ARECEB_Recibo", "rel-recibo", false},
        {"TFormT07_APAGAR_Period", "rel-pagar-pagas"},
        {"TFormT07_APAGAR_Docume", "rel-pagar-pagas-documento"},
        {"TFormT07_APAGAR_Fornec", "rel-pagar-pagas-fornecedor"},
        {"TFormT07_APAGAR_CCusto", "rel-pagar-pagas-centro"},
        {"TFormT07_APAGAR_PConta", "rel-pagar-pagas-plano"},
        {"TFormT10_BANCOS_Saldos", "rel-saldos"},
        {"TFormT10_BANCOS_Movime", "rel-movimentacao", true, true},
        {"TFormT07_APAGAR_Cheque", "rel-cheques", true, true},
        {"TFormT07_APAGAR_CpCheq", "rel-copia-cheque", true, true},
        {"TFormT10_BANCOS_Transf", "rel-transferencias", true, true},
        {"TFormGRF_DESPES_Receit", "rel-grafico-despesas-receitas"},
        {"TFormGRF_PLACON_Coluna", "rel-grafico-plano-coluna"},
        {"TFormGRF_PLACON_Pizza1", "rel-grafico-plano-pizza"},
        {"TFormGRF_GRUPOS_Coluna", "rel-grafico-grupos"},
        {"TFormFIN_DEMONS_Mensal", "rel-demonstrativo-mensal"},
        {"TFormFIN_DEMONS_Semest", "rel-demonstrativo-semestral"},
        {"TFormFIN_DEMONS_Anual1", "rel-demonstrativo-anual"},
        {"TFormT06_EXCLUI_Recebi", "rel-excluidas-recebidas"},
        {"TFormT07_EXCLUI_Pagas1", "rel-excluidas-pagas"},
        {"TFormT12_EXCLUI_Transf", "rel-transferencias-excluidas"},
    };
    for (const Rel& r : relatorios) {
        // The form is built by its registered class name. An unknown name, or a form that is not a
        // TModeloRelatorio, counts as a failure and the loop moves on.
        const FabricaFormulario fabrica = fabricaFormulario(QString::fromLatin1(r.classe));
        auto* f = fabrica ? qobject_cast<TModeloRelatorio*>(fabrica(nullptr)) : nullptr;
        if (!f) {
            aviso(QString("relatório não registrado: ") + r.classe);
            ++falhas;
            continue;
        }
        f->show();
        (void)QTest::qWaitForWindowExposed(f);
        // Forms with these date fields get a range from 45 days before today to 45 days after;
        // forms without them keep their defaults.
        if (auto* d1 = f->findChild<DBDateEdit*>(QStringLiteral("frData1"))) d1->setDate(hoje.addDays(-45));
        if (auto* d2 = f->findChild<DBDateEdit*>(QStringLiteral("frData2"))) d2->setDate(hoje.addDays(45));
        // Balances start from the money already there.
        for (QCheckBox* c : f->findChildren<QCheckBox*>())
            if (c->text() == QLatin1String("Incluir saldo anterior")) c->setChecked(true);
        // Reports of one account: the head office's bank account.
        if (auto* b = r.umaConta ? f->findChild<TFrame_LookupBancos*>() : nullptr)
            if (b->MemBanco->locate(QStringLiteral("T10_Banco"), QStringLiteral("BANCO DO VALE C/C 1234-5")))
                b->frLookupBanco->setKeyValue(
                    b->MemBanco->fieldByName(QStringLiteral("T10_NumBanco"))->asInteger());
        // The filter picture is taken for every report, before any PDF is made.
        salva(f, QString::fromLatin1(r.nome) + "-filtros");
        const QString pdf = pdfs.filePath(QString::fromLatin1(r.nome) + ".pdf");
        if (!r.pagina) {
            // the filters only
        } else if (f->GravaPdf(pdf)) {
            // pdftoppm renders only page 1, at 80 dpi, and -singlefile names the output
            // <nome>-pagina.png. QProcess::execute returns -2 when the program cannot start and -1
            // when it crashes; both count as failures here.
            const int rc = QProcess::execute(
                QStringLiteral("pdftoppm"),
                {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("80"), QStringLiteral("-f"),
                 QStringLiteral("1"), QStringLiteral("-l"), QStringLiteral("1"),
                 QStringLiteral("-singlefile"), pdf, pasta + "/" + QString::fromLatin1(r.nome) + "-pagina"});
            if (rc != 0) {
                aviso(QString("pdftoppm falhou para ") + r.nome);
                ++falhas;
            } else
                std::printf("  %s-pagina.png\n", r.nome);
        } else {
            // The warning also carries the last message recorded by teste::Mensagens.
            aviso(QString("o relatório não gerou o PDF: ") + r.nome + " " + teste::Mensagens::ultima());
            ++falhas;
        }
        // Each report form has no parent, so it is deleted on every pass.
        f->close();
        delete f;
    }

    teste::Mensagens::setProcessoEncerrado(false);
    // The window is deleted before the server stops, and the settings folder is removed last.
    janela->hide();
    delete janela;
    servidor.para();
    QDir(config).removeRecursively();
    if (falhas) aviso(QString("%1 figura(s) não puderam ser tiradas").arg(falhas));
    // Any failed picture makes the exit code 1, so the make step that runs this tool can see it.
    return falhas ? 1 : 0;
}
