// The first start on a display that never activates a window (a bare X server without a window
// manager behaves so): after the sign-in the background loading still runs and the branch choice
// still opens, and the keyboard works in windows that were never activated. Runs on Qt's
// "minimal" platform, which activates no window by itself.
#include "support/ClienteFixture.h"

#include "app/Main.h"
#include "app/MainFrame.h"
#include "app/T00_FILIAL.Escolh.h"
#include "app/T01_USUARI.Login1.h"

#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

using namespace orv;
using orv::teste::Mensagens;

class TstMainSemAtivacao : public QObject
{
    Q_OBJECT
    teste::SessaoTeste sessao;

private slots:
    void initTestCase()
    {
        QVERIFY2(sessao.inicia(true), qPrintable(sessao.erro));
        sessao.dm->vLogin = false;
        sessao.dm->vJWT.clear();
        sessao.dm->vDicaSenha = false;
        TFormMain::opcoes().iniciaServidor = false;
        TFormMain::opcoes().nomeInstancia =
            QStringLiteral("OrvalisTesteSemAtivacao-%1").arg(QCoreApplication::applicationPid());
    }

    void escolhaDaFilialAbreSemAtivacao()
    {
        QCOMPARE(QGuiApplication::platformName(), QStringLiteral("minimal"));
        // From the keyboard: with no active window the keys go to the focus child of the dialog.
        QStringList focos;
        teste::quandoAbrir(QStringLiteral("FormT01_USUARI_Login1"), [&focos](QDialog* d) {
            QTimer::singleShot(10000, d, &QDialog::reject); // should the keys not sign in
            auto* login = static_cast<TFormT01_USUARI_Login1*>(d);
            login->frNome->setFocus();
            QTest::keyClicks(login->focusWidget(), QStringLiteral("admin"));
            QTest::keyClick(login->focusWidget(), Qt::Key_Return);
            focos << login->focusWidget()->objectName();
            QTest::keyClicks(login->focusWidget(), QStringLiteral("admin"));
            QTest::keyClick(login->focusWidget(), Qt::Key_Return);
            focos << login->focusWidget()->objectName();
            QTest::keyClick(login->focusWidget(), Qt::Key_Return);
        });
        bool escolhaAberta = false;
        teste::quandoAbrir(QStringLiteral("FormT00_FILIAL_Escolh"), [&escolhaAberta](QDialog* d) {
            escolhaAberta = true;
            static_cast<TFormT00_FILIAL_Escolh*>(d)->BotaoOK->click();
        });
        TFormMain janela;
        janela.show();
        QTRY_VERIFY_WITH_TIMEOUT(escolhaAberta, 20000);
        QVERIFY(!janela.isActiveWindow());
        QCOMPARE(focos, (QStringList{QStringLiteral("frSenha"), QStringLiteral("PngSpeedButton1")}));
        QVERIFY(sessao.dm->vLogin);
        QCOMPARE(sessao.dm->vNumFilial, 1);
        QVERIFY(sessao.dm->MemCliente_Look->active());
        QCOMPARE(janela.FrameMenu1->ProgressBar1->value(), 100);
        janela.FrameMenu1->FecharTodasAbas();
    }
};

int main(int argc, char** argv)
{
    // Replaces the offscreen platform the test runner sets for the other client tests.
    qputenv("QT_QPA_PLATFORM", "minimal");
    QApplication app(argc, argv);
    TstMainSemAtivacao t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_Main_SemAtivacao.moc"
