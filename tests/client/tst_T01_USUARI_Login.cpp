// Sign-in dialog and administrator check against a real server.
#include "support/ClienteFixture.h"

#include "app/Client.Config.h"
#include "app/T01_USUARI.Login1.h"
#include "app/T01_USUARI.Login2.h"
#include "server/FuncSIS_FERRAM.h"
#include "server/FuncTAB_HORSE.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QSpinBox>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

using namespace orv;
using orv::teste::Mensagens;

class TstLogin : public QObject
{
    Q_OBJECT
    teste::SessaoTeste sessao;
    // Key of OPERADOR, created once for the class. The sign-in tests compare vNumUsuario against
    // it.
    int numOperador = 0;

    // Clears both fields and then sends real key events, as a user would type. tentativasEAcerto
    // depends on this to see typed lower case shown in upper case.
    void preenche(TFormT01_USUARI_Login1& d, const QString& nome, const QString& senha)
    {
        d.frNome->clear();
        d.frSenha->clear();
        QTest::keyClicks(d.frNome, nome);
        QTest::keyClicks(d.frSenha, senha);
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(sessao.inicia(true), qPrintable(sessao.erro));
        // Created once. Later tests sign in with these credentials, and verificacaoAdministrador
        // uses them as a valid user who is not the administrator.
        numOperador = teste::criaUsuario(QStringLiteral("OPERADOR"), QStringLiteral("SENHA1"));
        QVERIFY(numOperador > 1);
    }

    void init()
    {
        Mensagens::limpa();
        // Keeps the password tip from opening in tests that do not expect it. dicaDaSenhaInicial
        // turns it on.
        sessao.dm->vDicaSenha = false;
        // servidorFora and hostVazioAbreConfiguracao change the port and the host, so both are
        // reset to the test server before each test.
        sessao.dm->vPorta = QString::number(sessao.servidor.porta());
        sessao.dm->vHost = sessao.servidor.host();
    }

    void camposVazios_data()
    {
        QTest::addColumn<QString>("nome");
        QTest::addColumn<QString>("senha");
        QTest::addColumn<QString>("mensagem");
        QTest::addColumn<QString>("foco");
        QTest::newRow("sem nome") << ""
                                  << "ADMIN"
                                  << "O nome do usuário precisa ser informado."
                                  << "frNome";
        // Only spaces counts as no name, so the name is judged after trimming.
        QTest::newRow("nome em branco") << "   "
                                        << "ADMIN"
                                        << "O nome do usuário precisa ser informado."
                                        << "frNome";
        QTest::newRow("sem senha") << "ADMIN"
                                   << ""
                                   << "A senha do usuário precisa ser informada."
                                   << "frSenha";
    }
    void camposVazios()
    {
        QFETCH(QString, nome);
        QFETCH(QString, senha);
        QFETCH(QString, mensagem);
        QFETCH(QString, foco);
        TFormT01_USUARI_Login1 d;
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        preenche(d, nome, senha);
        // PngSpeedButton1 is the sign-in button, the last focus stop in entraPeloTeclado.
        QTest::mouseClick(d.PngSpeedButton1, Qt::LeftButton);
        QCOMPARE(Mensagens::textos(), QStringList{mensagem});
        QCOMPARE(Mensagens::exibidas().first().tipo, TipoMensagem::Erro);
        // Empty fields are refused before any server call, so vTentativa stays 0.
        QCOMPARE(d.vTentativa, 0); // not an attempt
        // Focus goes to the field that is missing.
        QCOMPARE(d.focusWidget()->objectName(), foco);
        QVERIFY(d.isVisible());
    }

    void aparencia()
    {
        TFormT01_USUARI_Login1 d;
        QCOMPARE(d.windowTitle(), QStringLiteral("Acesso ao Sistema"));
        QCOMPARE(d.frTitulo->text(), QStringLiteral("Versão: 2.0.4 - Fev/2024"));
        QCOMPARE(d.frNome->maxLength(), 20);
        QCOMPARE(d.frSenha->maxLength(), 20);
        QCOMPARE(d.frSenha->echoMode(), QLineEdit::Password);
        QCOMPARE(d.BotaoConfig->toolTip(), QStringLiteral("Configuração"));
        // The tip text must name the initial user, in quotes.
        QVERIFY(TFormT01_USUARI_Login1::textoDica().contains(QLatin1String("\"ADMIN\"")));
    }

    // Two wrong passwords, then the right one typed in lower case.
    void tentativasEAcerto()
    {
        // Cleared so the non-empty token checked at the end can only come from this sign-in.
        sessao.dm->vJWT.clear();
        TFormT01_USUARI_Login1 d;
        d.show();
        // i starts at 1 because the message counts the attempts: "Tentativa 1 de 3", then "2 de
        // 3".
        for (int i = 1; i <= 2; ++i) {
            preenche(d, QStringLiteral("admin"), QStringLiteral("errada"));
            // Typed in lower case, the name is shown in upper case.
            QCOMPARE(d.frNome->text(), QStringLiteral("ADMIN"));
            QTest::mouseClick(d.PngSpeedButton1, Qt::LeftButton);
            QCOMPARE(Mensagens::ultima(),
                     QStringLiteral("Usuário ou senha inválida.\rTentativa %1 de 3").arg(i));
            // After each failure, focus returns to the name field.
            QCOMPARE(d.focusWidget(), d.frNome);
        }
        preenche(d, QStringLiteral("admin"), QStringLiteral("admin"));
        // The password is upper-cased as well, so the typed "admin" matches ADMIN's password.
        QCOMPARE(d.frSenha->text(), QStringLiteral("ADMIN"));
        QTest::mouseClick(d.PngSpeedButton1, Qt::LeftButton);
        QCOMPARE(d.result(), int(QDialog::Accepted));
        QVERIFY(sessao.dm->vLogin);
        // ADMIN is user 1 on the test server.
        QCOMPARE(sessao.dm->vNumUsuario, 1);
        QCOMPARE(sessao.dm->vUsuario, QStringLiteral("ADMIN"));
        QVERIFY(!sessao.dm->vJWT.isEmpty());
        // Two failures followed by a success must not end the program.
        QVERIFY(!Mensagens::processoEncerrado());
    }

    // From the keyboard: name, Enter, password, Enter, Enter on the focused "Entrar".
    void entraPeloTeclado()
    {
        // Records which widget has focus after each of the first two Enter presses.
        QStringList focos;
        // The keys are sent from this callback, run when the dialog with that objectName opens,
        // because ExibeLogin is only called afterwards and the test has no other handle on the
        // dialog.
        teste::quandoAbrir(QStringLiteral("FormT01_USUARI_Login1"), [&focos](QDialog* d) {
            // Should the keys not sign in, the dialog still goes, so the test can report it.
            QTimer::singleShot(10000, d, &QDialog::reject);
            auto* login = static_cast<TFormT01_USUARI_Login1*>(d);
            // Activating the window and focusing the name field makes QApplication::focusWidget()
            // follow the keystrokes below.
            login->activateWindow();
            login->frNome->setFocus();
            QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("admin"));
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            focos << QApplication::focusWidget()->objectName();
            QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("admin"));
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            focos << QApplication::focusWidget()->objectName();
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        });
        ExibeLogin();
        // Enter in the name field moves to the password, and Enter there moves to the button. The
        // third Enter presses that button.
        QCOMPARE(focos, (QStringList{QStringLiteral("frSenha"), QStringLiteral("PngSpeedButton1")}));
        QVERIFY(sessao.dm->vLogin);
        QCOMPARE(sessao.dm->vNumUsuario, 1);
        QVERIFY(!Mensagens::processoEncerrado());
    }

    // The third wrong password shows the closing message, ends the program and hides the dialog.
    void terceiraTentativaEncerra()
    {
        TFormT01_USUARI_Login1 d;
        d.show();
        for (int i = 0; i < 3; ++i) {
            // The wrong passwords differ each time: X0, X1, X2.
            preenche(d, QStringLiteral("ADMIN"), QStringLiteral("X%1").arg(i));
            QTest::mouseClick(d.PngSpeedButton1, Qt::LeftButton);
        }
        QCOMPARE(Mensagens::ultima(),
                 QStringLiteral("Terceira tentativa inválida. Por segurança o programa será encerrado"));
        QVERIFY(Mensagens::processoEncerrado());
        QVERIFY(!d.isVisible());
    }

    // Server down: what to check, the transport's own text beside it, counted as an attempt.
    void servidorFora()
    {
        // portaLivre() gives a port with no server listening, so the connection fails.
        sessao.dm->vPorta = QString::number(teste::ServidorTeste::portaLivre());
        TFormT01_USUARI_Login1 d;
        d.show();
        preenche(d, QStringLiteral("ADMIN"), QStringLiteral("ADMIN"));
        QTest::mouseClick(d.PngSpeedButton1, Qt::LeftButton);
        // Unlike empty fields, a failed connection counts as an attempt.
        QCOMPARE(d.vTentativa, 1);
        QVERIFY2(Mensagens::ultima().endsWith(QLatin1String("\rTentativa 1 de 3")),
                 qPrintable(Mensagens::ultima()));
        // What to check, in Portuguese, with the transport's own words kept for support.
        QVERIFY2(Mensagens::ultima().startsWith(QStringLiteral("O servidor não respondeu em 127.0.0.1:") +
                                                sessao.dm->vPorta) ||
                     Mensagens::ultima().startsWith(QStringLiteral("O servidor não respondeu em localhost:") +
                                                    sessao.dm->vPorta),
                 qPrintable(Mensagens::ultima()));
        // The transport's own error text, which mentions connecting, is kept in the message.
        QVERIFY(Mensagens::ultima().contains(QLatin1String("connect"), Qt::CaseInsensitive));
    }

    // ExibeLogin: closing the dialog without signing in ends the program.
    void exibeLoginCancelado()
    {
        // Escape closes the dialog without signing in. ExibeLogin must then leave vLogin false,
        // leave vUsuario empty and end the program.
        teste::quandoAbrir(QStringLiteral("FormT01_USUARI_Login1"),
                           [](QDialog* d) { QTest::keyClick(d, Qt::Key_Escape); });
        ExibeLogin();
        QVERIFY(!sessao.dm->vLogin);
        QVERIFY(sessao.dm->vUsuario.isEmpty());
        QVERIFY(Mensagens::processoEncerrado());
    }

    void exibeLoginComSucesso()
    {
        teste::quandoAbrir(QStringLiteral("FormT01_USUARI_Login1"), [](QDialog* d) {
            auto* login = static_cast<TFormT01_USUARI_Login1*>(d);
            QTest::keyClicks(login->frNome, QStringLiteral("OPERADOR"));
            QTest::keyClicks(login->frSenha, QStringLiteral("SENHA1"));
            login->PngSpeedButton1->click();
        });
        ExibeLogin();
        QVERIFY(sessao.dm->vLogin);
        QCOMPARE(sessao.dm->vNumUsuario, numOperador);
        QCOMPARE(sessao.dm->vUsuario, QStringLiteral("OPERADOR"));
        QVERIFY(!Mensagens::processoEncerrado());
        // Signs back in as ADMIN so the later tests run with the administrator's session.
        QVERIFY(sessao.entra(QStringLiteral("ADMIN"), QStringLiteral("ADMIN")));
    }

    // The tip: shown on activation; its box writes MostraDicaSenha = 0 and the tip stays on for
    // this run.
    void dicaDaSenhaInicial()
    {
        // Turns the tip on so it opens when the dialog is activated.
        sessao.dm->vDicaSenha = true;
        bool vista = false;
        teste::quandoAbrir(QStringLiteral("JvTipOfDay1"), [&vista](QDialog* d) {
            auto* dica = static_cast<TTipOfDay*>(d);
            // Checks the title, the header, that there is no next tip, and that the text names
            // ADMIN.
            vista = dica->windowTitle() == QLatin1String("Importante") &&
                    dica->header->text() == QLatin1String("Senha inicial") &&
                    !dica->BotaoProximo->isEnabled() && dica->dica->text().contains(QLatin1String("ADMIN"));
            // Ticking the box and closing the tip is what writes MostraDicaSenha = 0 to the
            // settings file.
            dica->naoMostrar->setChecked(true);
            dica->BotaoFechar->click();
        });
        TFormT01_USUARI_Login1 d;
        d.show();
        // QTRY because the tip opens only after the dialog is activated, once the event loop runs.
        QTRY_VERIFY(vista);
        QSettings ini(sessao.dm->arquivoConfig(), QSettings::IniFormat);
        QTRY_COMPARE(ini.value(QStringLiteral("INDICE/MostraDicaSenha")).toString(), QStringLiteral("0"));
        // Only the file changes. The tip stays on in memory for the rest of this run.
        QVERIFY(sessao.dm->vDicaSenha);
    }

    // An empty host opens the connection settings, which store what is typed in upper case.
    void hostVazioAbreConfiguracao()
    {
        sessao.dm->vHost.clear();
        bool aberta = false;
        teste::quandoAbrir(QStringLiteral("FormClient_Config"), [&aberta, this](QDialog* d) {
            auto* c = static_cast<TFormClient_Config*>(d);
            aberta =
                c->frHost->text().isEmpty() && c->frPorta->value() == qMin(sessao.servidor.porta(), 9000);
            QCOMPARE(c->frPorta->maximum(), 9000);
            // Typed in lower case. Both the DM and the ini file must hold it in upper case.
            QTest::keyClicks(c->frHost, QStringLiteral("localhost"));
            c->BotaoOK->click();
        });
        TFormT01_USUARI_Login1 d;
        d.show();
        QTRY_VERIFY(aberta);
        // QTRY because the settings dialog opens only after the sign-in dialog shows, once the
        // event loop runs.
        QTRY_COMPARE(sessao.dm->vHost, QStringLiteral("LOCALHOST"));
        QSettings ini(sessao.dm->arquivoConfig(), QSettings::IniFormat);
        QCOMPARE(ini.value(QStringLiteral("INDICE/Host")).toString(), QStringLiteral("LOCALHOST"));
    }

    // Administrator check: each error counts; the third refuses.
    void verificacaoAdministrador_data()
    {
        QTest::addColumn<QString>("usuario");
        QTest::addColumn<QString>("senha");
        QTest::addColumn<QString>("mensagem");
        QTest::newRow("sem nome") << ""
                                  << "ADMIN"
                                  << "É necessário informar os dados de acesso do administrador do sistema.";
        QTest::newRow("sem senha") << "ADMIN"
                                   << ""
                                   << "É necessário informar a senha de acesso.";
        // Valid credentials of a user who is not the administrator are still refused.
        QTest::newRow("não administrador") << "OPERADOR"
                                           << "SENHA1"
                                           << "Essas informações não são as do administrador do sistema.";
        QTest::newRow("senha errada") << "ADMIN"
                                      << "ERRADA"
                                      << "Usuário ou senha inválida.";
    }
    void verificacaoAdministrador()
    {
        QFETCH(QString, usuario);
        QFETCH(QString, senha);
        QFETCH(QString, mensagem);
        // Kept to prove that the check never replaces the session's token, even when valid
        // credentials are entered.
        const QString token = sessao.dm->vJWT;
        TFormT01_USUARI_Login2 d;
        d.show();
        // Each click counts as one attempt, so vTentativa follows i. The third adds a closing
        // message, refuses, and hides the dialog.
        for (int i = 1; i <= 3; ++i) {
            d.frUsuario->setText(usuario);
            d.frSenha->setText(senha);
            QTest::mouseClick(d.BotaoOK, Qt::LeftButton);
            QCOMPARE(d.vTentativa, i);
        }
        // Three copies of the row's message, then the refusal shown after the third attempt.
        QCOMPARE(Mensagens::textos(),
                 (QStringList{mensagem, mensagem, mensagem,
                              QStringLiteral("Terceira tentativa inválida. Acesso negado.")}));
        QVERIFY(!d.vPodeProsseguir);
        QVERIFY(!d.isVisible());
        // Another user's valid credentials do not replace the session's token.
        QCOMPARE(sessao.dm->vJWT, token);
    }

    // The administrator's credentials pass also in an operator's session.
    void administradorConfirmado()
    {
        // Starts an operator's session, so the check has to accept someone other than the
        // signed-in user.
        QVERIFY(sessao.entra(QStringLiteral("OPERADOR"), QStringLiteral("SENHA1")));
        // The credentials are typed in lower case, as in tentativasEAcerto.
        teste::quandoAbrir(QStringLiteral("FormT01_USUARI_Login2"), [](QDialog* d) {
            auto* a = static_cast<TFormT01_USUARI_Login2*>(d);
            QTest::keyClicks(a->frUsuario, QStringLiteral("admin"));
            QTest::keyClicks(a->frSenha, QStringLiteral("admin"));
            a->BotaoOK->click();
        });
        const QString tokenSessao = sessao.dm->vJWT;
        QString tokenAdministrador;
        // Confirma is called with no parent and an out pointer, which receives the administrator's
        // token.
        QVERIFY(TFormT01_USUARI_Login2::Confirma(nullptr, &tokenAdministrador));
        // The session keeps its own token; the administrator's goes to the caller only.
        QVERIFY(!tokenAdministrador.isEmpty());
        QVERIFY(tokenAdministrador != tokenSessao);
        QCOMPARE(sessao.dm->vJWT, tokenSessao);
        QCOMPARE(sessao.dm->vNumUsuario, numOperador);
        QCOMPARE(sessao.dm->vUsuario, QStringLiteral("OPERADOR"));
        QVERIFY(Mensagens::textos().isEmpty());
        // Restores the ADMIN session for whatever runs after this test.
        QVERIFY(sessao.entra(QStringLiteral("ADMIN"), QStringLiteral("ADMIN")));
    }
};

// QTEST_MAIN builds the application and runs the private slots in order, with initTestCase first
// and init before each test.
QTEST_MAIN(TstLogin)
#include "tst_T01_USUARI_Login.moc"
