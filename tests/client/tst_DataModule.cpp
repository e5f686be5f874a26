// The data module: Config2.ini, the background loading against a real server, the 401 re-login
// from a worker thread, the lookup upkeep helpers, messages and the period checks.
#include "support/ClienteFixture.h"

#include "app/T01_USUARI.Login1.h"
#include "server/DataModule.h"
#include "server/FuncTAB_HORSE.h"
#include "server/SIS_FERRAM.Mensag.h"

#include <QDateEdit>
#include <QPointer>
#include <QFutureWatcher>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QThread>
#include <QtConcurrent/QtConcurrentRun>
#include <QtTest>

using namespace orv;
using orv::teste::Mensagens;

namespace {

// Builds an open in-memory table with the integer key T08_NumGrupo and the 40-character name
// T08_Grupo, appending and posting one row per pair in the order given; with a null parent the
// caller owns it, which the tests do through unique_ptr.
MemTable* tabelaChaves(QObject* parent, std::initializer_list<std::pair<int, const char*>> linhas)
{
    auto* t = new MemTable(parent);
    t->addField(QStringLiteral("T08_NumGrupo"), FieldType::Integer);
    t->addField(QStringLiteral("T08_Grupo"), FieldType::String, 40);
    t->open();
    for (const auto& [n, nome] : linhas) {
        t->append();
        t->fieldByName(QStringLiteral("T08_NumGrupo"))->setAsInteger(n);
        t->fieldByName(QStringLiteral("T08_Grupo"))->setAsString(QString::fromUtf8(nome));
        t->post();
    }
    return t;
}

// Returns the T08_Grupo values from the first row to the end, so the list shows the row order
// after each change; the cursor is left at eof.
QStringList nomes(MemTable& t)
{
    QStringList l;
    for (t.first(); !t.eof(); t.next())
        l << t.fieldByName(QStringLiteral("T08_Grupo"))->asString();
    return l;
}

} // namespace

// One SessaoTeste serves every slot, so state set on sessao.dm here (vLimite1ano, the token, the
// loaded tables) carries over from one test to the next.
class TstDataModule : public QObject
{
    Q_OBJECT
    teste::SessaoTeste sessao;

private slots:
    // Starts the session once for all tests; if it fails, the session's own error text becomes the
    // failure message.
    void initTestCase() { QVERIFY2(sessao.inicia(true), qPrintable(sessao.erro)); }
    // Clears the captured messages before each test, so Mensagens::ultima only sees what that test
    // raised.
    void init() { Mensagens::limpa(); }

    // A new Config2.ini holds the seven keys with their defaults; an existing one is read with
    // the defaults of missing keys.
    void config2Ini()
    {
        // An empty temporary folder makes the first TDM create Config2.ini there; the folder and
        // the file go away when the test ends.
        QTemporaryDir pasta;
        {
            // The inner scope destroys this TDM before the file is rewritten below.
            TDM dm(pasta.path());
            QSettings ini(dm.arquivoConfig(), QSettings::IniFormat);
            ini.beginGroup(QStringLiteral("INDICE"));
            QCOMPARE(ini.childKeys().size(), 7);
            QCOMPARE(ini.value("Host").toString(), QStringLiteral("localhost"));
            // vPasta ends with '/' (checked below), so each default path is the folder followed
            // directly by the file name, e.g. the folder plus "ServerOrvalis".
            QCOMPARE(ini.value("ModuloServidor").toString(), dm.vPasta + QStringLiteral("ServerOrvalis"));
            QCOMPARE(ini.value("Porta").toString(), QStringLiteral("7051"));
            QCOMPARE(ini.value("MostraDicaSenha").toString(), QStringLiteral("1"));
            QCOMPARE(ini.value("Skin").toString(), QStringLiteral("1"));
            QCOMPARE(ini.value("LocalDB").toString(), dm.vPasta + QStringLiteral("Orvalis2.FDB"));
            QCOMPARE(ini.value("Limite1ano").toString(), QStringLiteral("1"));
            QCOMPARE(dm.vHost, QStringLiteral("localhost"));
            QVERIFY(dm.vPasta.endsWith(QLatin1Char('/')));
        }
        {
            QSettings ini(pasta.filePath(QStringLiteral("Config2.ini")), QSettings::IniFormat);
            // clear() drops every key first, so the file holds only the three values written here:
            // an empty Host, Limite1ano 0 and Skin 5.
            ini.clear();
            ini.setValue("INDICE/Host", QString());
            ini.setValue("INDICE/Limite1ano", QStringLiteral("0"));
            ini.setValue("INDICE/Skin", QStringLiteral("5"));
            ini.sync();
        }
        // Read back, the empty Host and the missing ModuloServidor come out empty, the missing
        // Porta and MostraDicaSenha take 7051 and true, and the written Skin and Limite1ano are
        // used as given.
        TDM dm(pasta.path());
        QCOMPARE(dm.vHost, QString());
        QCOMPARE(dm.vModuloServer, QString());
        QCOMPARE(dm.vPorta, QStringLiteral("7051"));
        QVERIFY(!dm.vLimite1ano);
        QVERIFY(dm.vDicaSenha);
        QCOMPARE(dm.vSkin, 5);
        // Sets the global DM to the session's module, so the tests after this one use it and not a
        // TDM built here.
        DM = sessao.dm;
    }

    // The seven lookup tables; progress 4 x 15 + 2 x 20 applied on the UI thread.
    void carregaTabelas()
    {
        // passos gets each progress value; foraDaThreadPrincipal turns true if any handler runs
        // off the UI thread.
        QList<int> passos;
        bool foraDaThreadPrincipal = false;
        QString texto;
        QObject contexto; // the connections end with this test
        connect(sessao.dm, &TDM::cargaProgresso, &contexto, [&](int n) {
            passos << n;
            foraDaThreadPrincipal |= QThread::currentThread() != qApp->thread();
        });
        connect(sessao.dm, &TDM::cargaIniciada, &contexto, [&](const QString& t) { texto = t; });
        QVERIFY(!sessao.dm->cargaConcluida()); // no future yet: not completed
        sessao.dm->CarregaTabelas();
        QVERIFY(sessao.dm->MemFilial_Look->active()); // loaded on the calling thread
        QCOMPARE(texto, QStringLiteral("Carregando informações do servidor."));
        // The load goes to the live server in the background, so the wait allows up to 20 seconds.
        QTRY_VERIFY_WITH_TIMEOUT(sessao.dm->cargaConcluidaComSucesso(), 20000);
        // Progress signals may still be queued when the load reports success, hence a retrying
        // compare until all six arrive.
        QTRY_COMPARE(passos.size(), 6);
        // The six tasks can finish in any order; sorted, the steps are four 15s and two 20s,
        // adding up to 100.
        std::sort(passos.begin(), passos.end());
        QCOMPARE(passos, (QList<int>{15, 15, 15, 15, 20, 20}));
        QVERIFY(!foraDaThreadPrincipal);
        // Each of the six tables loaded in the background must be open; a failure names the table
        // by its objectName.
        for (MemTable* t : {sessao.dm->MemCliente_Look, sessao.dm->MemFornec_Look, sessao.dm->MemGrupo_Look,
                            sessao.dm->MemPlano_Look, sessao.dm->MemBanco_Look, sessao.dm->MemCCusto_Look})
            QVERIFY2(t->active(), qPrintable(t->objectName()));
        // Branches 0 and 1 of a new database.
        QVERIFY(sessao.dm->MemFilial_Look->locate(QStringLiteral("T00_NumFilial"), 1));
        QVERIFY(sessao.dm->MemFilial_Look->locate(QStringLiteral("T00_NumFilial"), 0));
    }

    // A form that needs a table waits for its future; the UI keeps running meanwhile.
    void aguardaTabelas()
    {
        // Starts another load; AguardaTabelas returns only once the loads of the listed tables are
        // done, while events keep being processed.
        sessao.dm->CarregaTabelas();
        sessao.dm->AguardaTabelas({sessao.dm->MemFornec_Look, sessao.dm->MemCCusto_Look});
        QVERIFY(sessao.dm->TaskConsulta1.isFinished());
        QVERIFY(sessao.dm->TaskConsulta2.isFinished());
        QVERIFY(sessao.dm->MemFornec_Look->active());
    }

    // A 401 met on a worker: the sign-in opens on the UI thread, the call returns without data.
    void naoAutorizadoNaThreadDeTrabalho()
    {
        MemTable destino;
        // A token the server cannot accept makes the next call answer 401.
        sessao.dm->vJWT = QStringLiteral("token.que.nao.vale");
        QThread* threadDoDialogo = nullptr;
        // When the sign-in dialog opens, records the thread it runs on, types ADMIN as name and
        // password and presses the confirm button.
        teste::quandoAbrir(QStringLiteral("FormT01_USUARI_Login1"), [&](QDialog* d) {
            threadDoDialogo = QThread::currentThread();
            auto* login = static_cast<TFormT01_USUARI_Login1*>(d);
            QTest::keyClicks(login->frNome, QStringLiteral("ADMIN"));
            QTest::keyClicks(login->frSenha, QStringLiteral("ADMIN"));
            login->PngSpeedButton1->click();
        });
        QString erro;
        // The query runs on a pool thread; an exception is kept as text in erro so the check below
        // shows it instead of losing it in the worker.
        QFuture<void> f = QtConcurrent::run([&] {
            try {
                ConsultaDados(destino, 8, QString(), true, QStringLiteral("teste"));
            } catch (const std::exception& e) {
                erro = QString::fromUtf8(e.what());
            }
        });
        // QTRY spins the UI event loop while waiting, which the dialog opened on behalf of the
        // worker needs in order to be shown and answered.
        QTRY_VERIFY_WITH_TIMEOUT(f.isFinished(), 20000);
        QCOMPARE(erro, QString());
        QCOMPARE(threadDoDialogo, qApp->thread());
        QVERIFY(!destino.active()); // no data
        QVERIFY(sessao.dm->vLogin);
        QVERIFY(sessao.dm->vJWT != QLatin1String("token.que.nao.vale"));
        // The new token works.
        ConsultaDados(destino, 8, QString(), true, QStringLiteral("teste"));
        QVERIFY(destino.active());
    }

    // AlteraRegistro with key 2: with false it removes the row holding the key and appends the
    // source's current row, with true it only removes, and when the key is absent nothing is
    // added; IncluiRegistro appends the source row and leaves a closed target closed.
    void incluiEAlteraRegistro()
    {
        std::unique_ptr<MemTable> look(tabelaChaves(nullptr, {{1, "A"}, {2, "B"}, {3, "C"}}));
        std::unique_ptr<MemTable> origem(tabelaChaves(nullptr, {{2, "B NOVO"}}));
        // The source's only row must be current, since it is the one copied.
        origem->first();
        TDM::AlteraRegistro(*origem, *look, false, 2, QStringLiteral("T08_NumGrupo"));
        QCOMPARE(nomes(*look), (QStringList{"A", "C", "B NOVO"})); // moves to the end
        TDM::AlteraRegistro(*origem, *look, true, 2, QStringLiteral("T08_NumGrupo"));
        QCOMPARE(nomes(*look), (QStringList{"A", "C"})); // deactivated: gone
        TDM::AlteraRegistro(*origem, *look, false, 2, QStringLiteral("T08_NumGrupo"));
        QCOMPARE(nomes(*look), (QStringList{"A", "C"})); // not there: not added
        TDM::IncluiRegistro(*origem, *look);
        QCOMPARE(nomes(*look), (QStringList{"A", "C", "B NOVO"}));
        MemTable fechada;
        TDM::IncluiRegistro(*origem, fechada);
        QVERIFY(!fechada.active());
        // IFF returns its second argument when the condition holds and the third otherwise, for
        // plain values and QVariant alike.
        QCOMPARE(TDM::IFF(true, 1, 2), 1);
        QCOMPARE(TDM::IFF(false, QVariant("a"), QVariant(2)), QVariant(2));
    }

    // From 2023-01-01, 2024-01-05 is 365 + 4 = 369 days later and 2024-01-06 is 370, so these rows
    // sit on the one-year limit; ValidaPeriodo1 only checks the order, ValidaPeriodo2 also applies
    // the limit when vLimite1ano is set, and each failing row names its message and the field that
    // takes focus.
    void validaPeriodo_data()
    {
        QTest::addColumn<QDate>("inicio");
        QTest::addColumn<QDate>("fim");
        QTest::addColumn<bool>("limite");
        QTest::addColumn<bool>("valido1");
        QTest::addColumn<bool>("valido2");
        QTest::addColumn<QString>("mensagem");
        QTest::addColumn<QString>("foco");
        const QString ordem = QStringLiteral("A data final tem que ser igual ou posterior à inicial.");
        const QString ano = QStringLiteral("O intervalo entre as datas não pode ser superior a 1 ano.");
        QTest::newRow("369 dias") << QDate(2023, 1, 1) << QDate(2024, 1, 5) << true << true << true << ""
                                  << "";
        QTest::newRow("370 dias") << QDate(2023, 1, 1) << QDate(2024, 1, 6) << true << true << false << ano
                                  << "frData1";
        QTest::newRow("370 sem limite")
            << QDate(2023, 1, 1) << QDate(2024, 1, 6) << false << true << true << ""
            << "";
        QTest::newRow("mesmo dia") << QDate(2024, 3, 1) << QDate(2024, 3, 1) << true << true << true << ""
                                   << "";
        QTest::newRow("invertido") << QDate(2024, 3, 2) << QDate(2024, 3, 1) << false << false << false
                                   << ordem << "frData2";
    }
    void validaPeriodo()
    {
        QFETCH(QDate, inicio);
        QFETCH(QDate, fim);
        QFETCH(bool, limite);
        QFETCH(bool, valido1);
        QFETCH(bool, valido2);
        QFETCH(QString, mensagem);
        QFETCH(QString, foco);
        QWidget form;
        auto* d1 = new QDateEdit(inicio, &form);
        d1->setObjectName(QStringLiteral("frData1"));
        auto* d2 = new QDateEdit(fim, &form);
        d2->setObjectName(QStringLiteral("frData2"));
        // Focus can only move inside a shown, exposed and active window, so the form is put on
        // screen before the checks.
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        form.activateWindow();
        // vLimite1ano lives on the shared module; it is set back to true at the end.
        sessao.dm->vLimite1ano = limite;
        QCOMPARE(sessao.dm->ValidaPeriodo1(&form, "frData1", "frData2"), valido1);
        // Clearing between the calls ties the message checked below to ValidaPeriodo2 alone; an
        // empty expected text means it raised none.
        Mensagens::limpa();
        QCOMPARE(sessao.dm->ValidaPeriodo2(&form, "frData1", "frData2"), valido2);
        QCOMPARE(Mensagens::ultima(), mensagem);
        // Focus moves through the event loop, so the compare retries until it lands on the named
        // field.
        if (!foco.isEmpty())
            QTRY_COMPARE(form.focusWidget() ? form.focusWidget()->objectName() : QString(), foco);
        sessao.dm->vLimite1ano = true;
    }

    // The real dialog: caption, Portuguese buttons and the modal results.
    void myMessageDialogo()
    {
        // With no automatic answer, MyMessage shows a real QMessageBox and runs it modally.
        TDM::setRespostaAutomatica(nullptr);
        QStringList botoes;
        QString titulo;
        // The timer fires inside the message box's modal loop: it reads the caption and button
        // texts from the active modal widget and clicks Yes, which ends MyMessage.
        QTimer::singleShot(100, this, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            QVERIFY(box);
            titulo = box->windowTitle();
            for (QAbstractButton* b : box->buttons())
                botoes << b->text();
            box->button(QMessageBox::Yes)->click();
        });
        const int r = sessao.dm->MyMessage(QStringLiteral("Confirma a exclusão ?"), QStringLiteral("YesNo"),
                                           nullptr, TipoMensagem::Confirmacao);
        QCOMPARE(r, mrYes);
        QCOMPARE(titulo, QStringLiteral("Atenção"));
        // Sorted so the check does not depend on the order in which the box lays out its buttons.
        botoes.sort();
        QCOMPARE(botoes, (QStringList{QStringLiteral("&Não"), QStringLiteral("&Sim")}));

        // For "ok" the box must have a single button, and clicking it makes MyMessage return mrOk.
        QTimer::singleShot(100, this, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            QVERIFY(box);
            QCOMPARE(box->buttons().size(), 1);
            box->buttons().first()->click();
        });
        QCOMPARE(sessao.dm->MyMessage(QStringLiteral("x"), QStringLiteral("ok"), nullptr, TipoMensagem::Erro),
                 mrOk);
        // Puts the automatic answering back for the tests that follow.
        Mensagens::instala();
    }

    // The timed message: 400 x 40, about two seconds on screen, and the call returns at once
    // (the message never holds the keyboard).
    void msgSucesso()
    {
        TDM::setRespostaAutomatica(nullptr);
        QElapsedTimer t;
        t.start();
        sessao.dm->MsgSucesso(QStringLiteral("Inclusão realizada com sucesso."));
        // The call must come back within half a second, so showing the message runs no modal loop.
        QVERIFY2(t.elapsed() < 500, qPrintable(QString::number(t.elapsed())));
        Mensagens::instala();
        QPointer<TFormMensagem> m;
        // The message is found among the visible top-level TFormMensagem windows; the QPointer
        // turns null once that window is deleted.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* f = qobject_cast<TFormMensagem*>(w); f && f->isVisible()) m = f;
        QVERIFY(m);
        QVERIFY(!QApplication::activeModalWidget());
        QVERIFY(m->testAttribute(Qt::WA_ShowWithoutActivating));
        QCOMPARE(m->frMensagem->text(), QStringLiteral("Inclusão realizada com sucesso."));
        QTRY_COMPARE_WITH_TIMEOUT(m->size(), QSize(400, 40), 1500);
        // Waits until 1.5 s have passed since the call; when the checks above already took longer,
        // the wait is zero.
        QTest::qWait(int(std::max<qint64>(0, 1500 - t.elapsed())));
        QVERIFY(m && m->isVisible()); // still there after 1.5 s
        // The message deletes itself after about two seconds, clearing the QPointer; the total
        // time from the call must fall between 1.8 and 4.5 s.
        QTRY_VERIFY_WITH_TIMEOUT(!m, 3000);
        QVERIFY2(t.elapsed() >= 1800 && t.elapsed() < 4500, qPrintable(QString::number(t.elapsed())));
    }
};

QTEST_MAIN(TstDataModule)
#include "tst_DataModule.moc"
