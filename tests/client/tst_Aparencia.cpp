// Layout of the sign-in dialog, the main window and the branch choice: sizes and the panels of
// the status bar. With ORVALIS_SCREENSHOT_DIR set, the windows are also saved as PNG files there
// (run under a real X server: xvfb-run -a -s "-screen 0 1280x1024x24" with QT_QPA_PLATFORM=xcb).
#include "support/ClienteFixture.h"

#include "app/Client.Config.h"
#include "app/Estilos.h"
#include "app/Main.h"
#include "app/MainFrame.h"
#include "app/T00_FILIAL.Escolh.h"
#include "app/T01_USUARI.Login1.h"
#include "app/T01_USUARI.Login2.h"
#include "server/FuncTAB_HORSE.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QtTest>

using namespace orv;

// Checks fixed pixel sizes of the sign-in, configuration, main and branch windows against a live
// session. Every test runs after initTestCase has started the server and signed in as ADMIN.
class TstAparencia : public QObject
{
    Q_OBJECT
    teste::SessaoTeste sessao;
    QString pasta = qEnvironmentVariable("ORVALIS_SCREENSHOT_DIR");

    // Does nothing when ORVALIS_SCREENSHOT_DIR is unset. The 200 ms wait lets pending paints land
    // before the grab.
    void salva(QWidget* w, const QString& nome)
    {
        if (pasta.isEmpty()) return;
        QTest::qWait(200);
        QVERIFY(w->grab().save(pasta + QLatin1Char('/') + nome + QStringLiteral(".png")));
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(sessao.inicia(true), qPrintable(sessao.erro));
        // Applies the session's saved style, so the sizes are measured in it.
        AplicaEstilo(NomesEstilos().value(sessao.dm->vSkin));
    }

    // In every style a disabled button's text stands apart from an enabled one's.
    void textoDesabilitado()
    {
        for (const QString& nome : NomesEstilos()) {
            QVERIFY(AplicaEstilo(nome));
            const QPalette p = QApplication::palette();
            const QColor ativo = p.color(QPalette::Active, QPalette::ButtonText);
            const QColor apagado = p.color(QPalette::Disabled, QPalette::ButtonText);
            // Sums the channel differences, which range from 0 to 765; #000000 against #808080
            // gives 384, above the required 120.
            const int diferenca = qAbs(ativo.red() - apagado.red()) + qAbs(ativo.green() - apagado.green()) +
                                  qAbs(ativo.blue() - apagado.blue());
            QVERIFY2(diferenca > 120, qPrintable(nome + QStringLiteral(": ") + ativo.name() +
                                                 QLatin1Char(' ') + apagado.name()));
        }
        // Restores the session's style, since the loop leaves the last style it tried applied.
        AplicaEstilo(NomesEstilos().value(sessao.dm->vSkin));
    }

    void login()
    {
        TFormT01_USUARI_Login1 d;
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        QCOMPARE(d.size(), QSize(520, 290));
        QTest::keyClicks(d.frNome, QStringLiteral("admin"));
        QTest::keyClicks(d.frSenha, QStringLiteral("admin"));
        // The password field shows one '#' per typed character: five for "admin".
        QCOMPARE(d.frSenha->displayText(), QStringLiteral("#####"));
        salva(&d, QStringLiteral("login"));
        TFormT01_USUARI_Login2 a;
        a.show();
        QVERIFY(QTest::qWaitForWindowExposed(&a));
        salva(&a, QStringLiteral("login2"));
        TFormClient_Config c;
        c.show();
        QVERIFY(QTest::qWaitForWindowExposed(&c));
        salva(&c, QStringLiteral("config"));
    }

    void janelaPrincipal()
    {
        // These options are set before TFormMain is constructed. The instance name includes the
        // process id, so two runs at the same time get different names.
        TFormMain::opcoes().iniciaServidor = false;
        TFormMain::opcoes().executaFormShow = false;
        TFormMain::opcoes().nomeInstancia =
            QStringLiteral("OrvalisAparencia-%1").arg(QCoreApplication::applicationPid());
        TFormMain janela;
        janela.show();
        QVERIFY(QTest::qWaitForWindowExposed(&janela));
        QVERIFY(janela.width() >= 1024);
        // The status panels have their widths where there is room (on 1024 pixels they give way).
        if (janela.width() < 1240) janela.resize(1240, janela.height());
        const int larguras[6] = {300, 120, 100, 200, 180, 120};
        // QTRY_COMPARE keeps polling while the layout settles.
        for (int i = 0; i < 6; ++i)
            QTRY_COMPARE(janela.Painel[i]->width(), larguras[i]);
        QCOMPARE(janela.FrameMenu1->PanelMenu1->width(), 160);
        sessao.dm->CarregaTabelas();
        // Waits up to 20 s for table loading before the status texts are filled in for the
        // picture.
        QTRY_VERIFY_WITH_TIMEOUT(sessao.dm->cargaConcluidaComSucesso(), 20000);
        janela.Painel[3]->setText(sessao.dm->vUsuario);
        janela.Painel[4]->setText(sessao.dm->vHost);
        // Opens submenu 2 only for the screenshot, then returns to 0.
        janela.FrameMenu1->alternaSubMenu(2);
        salva(&janela, QStringLiteral("principal"));
        janela.FrameMenu1->alternaSubMenu(0);

        TFormT00_FILIAL_Escolh e(&janela);
        e.show();
        QVERIFY(QTest::qWaitForWindowExposed(&e));
        salva(&e, QStringLiteral("filial"));
        e.close();
        Q_UNUSED(janela);
        // Clears the end flag, so later tests start with it false.
        teste::Mensagens::setProcessoEncerrado(false);
    }
};

QTEST_MAIN(TstAparencia)
#include "tst_Aparencia.moc"
