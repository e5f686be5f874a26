// The main window starting the local server: host localhost and a Config2.ini that names the
// server program, leaves the key out or names a file that does not exist.
#include "support/ClienteFixture.h"

#include "app/Main.h"
#include "server/FuncSIS_FERRAM.h"
#include "server/FuncTAB_HORSE.h"

#include <QFile>
#include <QTcpSocket>
#include <QtTest>

#include <csignal>

using namespace orv;
using orv::teste::Mensagens;

// Each data row writes its own Config2.ini into a temporary folder, builds a TDM on that folder,
// points the global DM at it and constructs a TFormMain, which tries to start the server while it
// is being constructed.
class TstMainServidor : public QObject
{
    Q_OBJECT

private slots:
    // Setting iniciaServidor makes the TFormMain constructor launch the server named in the ini.
    // Mensagens::instala captures the message boxes, so their texts can be compared instead of
    // shown.
    void initTestCase()
    {
        Mensagens::instala();
        TFormMain::opcoes().iniciaServidor = true;
        TFormMain::opcoes().executaFormShow = false;
    }

    // Of the four rows, only the one naming a file that does not exist expects the start to fail.
    // Leaving the key out or leaving it empty still starts a server.
    void iniciaServidor_data()
    {
        QTest::addColumn<QString>("linha"); // the ModuloServidor line of Config2.ini
        QTest::addColumn<bool>("inicia");
        QTest::newRow("sem a chave") << QString() << true;
        QTest::newRow("chave vazia") << QStringLiteral("ModuloServidor=\n") << true;
        QTest::newRow("programa indicado")
            << QStringLiteral("ModuloServidor=%1\n").arg(teste::ServidorTeste::executavel()) << true;
        QTest::newRow("arquivo inexistente")
            << QStringLiteral("ModuloServidor=/nao/existe/ServerOrvalis\n") << false;
    }

    void iniciaServidor()
    {
        QFETCH(QString, linha);
        QFETCH(bool, inicia);
        Mensagens::limpa();
        QTemporaryDir pasta;
        // The server is started on this port, so it must be one nothing else is listening on. The
        // guard below waits on this same port to close.
        const int porta = teste::ServidorTeste::portaLivre();
        {
            QFile ini(pasta.filePath(QStringLiteral("Config2.ini")));
            QVERIFY(ini.open(QIODevice::WriteOnly));
            ini.write(QStringLiteral("[INDICE]\nHost=localhost\nPorta=%1\nLocalDB=%2\n%3")
                          .arg(porta)
                          .arg(pasta.filePath(QStringLiteral("Orvalis2.FDB")), linha)
                          .toUtf8());
        }
        // TDM reads the Config2.ini just written in this folder. The window lives in the inner
        // block, so it is destroyed while DM still points at dm.
        TDM dm(pasta.path());
        DM = &dm;
        // The process id and the port make the instance name distinct for each row and each
        // process.
        TFormMain::opcoes().nomeInstancia =
            QStringLiteral("OrvalisTesteServidor-%1-%2").arg(QCoreApplication::applicationPid()).arg(porta);
        {
            TFormMain janela;
            if (!inicia) {
                QVERIFY(janela.terminando());
                QCOMPARE(janela.pidServidor(), qint64(-1));
                // (A screen narrower than 1024 adds its own warning.)
                QCOMPARE(
                    Mensagens::textos().filter(QStringLiteral("servidor")),
                    QStringList{QStringLiteral("O módulo do servidor não foi localizado para ser acessado.\r"
                                               "Verifique a diretiva ModuloServidor no CONFIG2.INI")});
                QTest::qWait(50); // the requested exit must not end this run's event loops
            } else {
                const qint64 pid = janela.pidServidor();
                QVERIFY(pid > 0);
                // The guard stops the started server with SIGTERM and waits until its port no
                // longer answers. It runs on every exit from this block, including a failed
                // QVERIFY.
                const auto para = qScopeGuard([pid, porta] {
                    ::kill(pid_t(pid), SIGTERM);
                    QTRY_VERIFY_WITH_TIMEOUT(!AguardaPorta(QStringLiteral("localhost"), porta, 0), 10000);
                });
                QVERIFY(!janela.terminando());
                QCOMPARE(Mensagens::textos().filter(QStringLiteral("servidor")), QStringList());
                QCOMPARE(QFileInfo(dm.vModuloServer).canonicalFilePath(),
                         QFileInfo(teste::ServidorTeste::executavel()).canonicalFilePath());
                // The started server reads this Config2.ini: its port and its database.
                QCOMPARE(ValidaLogin(QStringLiteral("ADMIN"), QStringLiteral("ADMIN")), QStringLiteral("1"));
                // The database file named by LocalDB only appears once the server has created it,
                // so the test polls for it.
                QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(pasta.filePath(QStringLiteral("Orvalis2.FDB"))), 5000);
            }
        }
        // DM is cleared before dm goes out of scope, so it never points at a destroyed object.
        DM = nullptr;
    }
};

QTEST_MAIN(TstMainServidor)
#include "tst_Main_Servidor.moc"
