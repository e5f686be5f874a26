// The tools pages and the software update: the about page (server version, link labels), the
// change history, the update document and the update form against a local web host, and the
// sign-in's update check.
#include "support/ClienteFixture.h"
#include "support/ServidorHttpTeste.h"

#include "app/SIS_FERRAM.Atuali.h"
#include "app/SIS_FERRAM.Histor.h"
#include "app/SIS_FERRAM.Sobre1.h"
#include "app/T01_USUARI.Login1.h"
#include "core/FormRegistry.h"
#include "server/Atualizacao.h"
#include "widgets/UrlLabel.h"

#include <QClipboard>
#include <QCryptographicHash>
#include <QDir>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

using namespace orv;
using orv::teste::Mensagens;

// QTest::addColumn and QFETCH need the enum registered as a metatype to carry it in the data rows.
Q_DECLARE_METATYPE(orv::EstadoVerificacao)

namespace {

// The arguments are put into the JSON text without escaping, so a value containing a quote would
// break the document. pacote may be a path relative to the document or an absolute URL.
QByteArray documento(const QString& versao, const QString& pacote, const QByteArray& sha256)
{
    return QStringLiteral("{\"versao\": \"%1\", \"data\": \"15/03/2027\", \"pacote\": \"%2\", "
                          "\"sha256\": \"%3\", \"notas\": \"Correções nos relatórios.\"}")
        .arg(versao, pacote, QString::fromLatin1(sha256))
        .toUtf8();
}

// Returns the digest as 64 lowercase hex characters, the same form the documents carry in their
// sha256 field.
QByteArray sha(const QByteArray& dados)
{
    return QCryptographicHash::hash(dados, QCryptographicHash::Sha256).toHex();
}

} // namespace

// Shares one signed-in session and one local web host across all tests. init republishes the
// host's pages and resets the session flags before every test.
class TstFerramentas : public QObject
{
    Q_OBJECT
    teste::SessaoTeste sessao;
    teste::ServidorHttpTeste web;
    // The package bytes are built once in initTestCase. They are served as the .deb file and
    // compared byte for byte with the file the form saves.
    QByteArray pacote;
    // Records the folders that the update form asks to open. The hook set in initTestCase fills it
    // instead of opening anything.
    QStringList pastasAbertas;

    // QSettings writes INDICE/EnderecoAtualizacao into the session's config file. sync flushes it
    // before any form reads the address. An empty string stands for no address configured.
    void defineEndereco(const QString& endereco)
    {
        QSettings ini(sessao.dm->arquivoConfig(), QSettings::IniFormat);
        ini.setValue(QStringLiteral("INDICE/EnderecoAtualizacao"), endereco);
        ini.sync();
    }
    // The pages the web host serves: the newer package and documents of every kind.
    void publica()
    {
        // Clearing first means every test starts with the same pages and an empty request log,
        // since init calls this before each test.
        web.limpa();
        web.define(QStringLiteral("/pacotes/orvalis_9.1.0_amd64.deb"), pacote);
        // The relative package path resolves against the document's URL. verificacao expects it to
        // become web.url("/pacotes/orvalis_9.1.0_amd64.deb").
        web.define(QStringLiteral("/nova.json"),
                   documento(QStringLiteral("9.1.0"), QStringLiteral("pacotes/orvalis_9.1.0_amd64.deb"),
                             sha(pacote)));
        // /mesma.json and /antiga.json point at /x.deb, which is never defined. Those versions are
        // not newer, so the package is never fetched.
        web.define(QStringLiteral("/mesma.json"), documento(QStringLiteral(ORVALIS_VERSION),
                                                            web.url(QStringLiteral("/x.deb")), sha(pacote)));
        web.define(QStringLiteral("/antiga.json"),
                   documento(QStringLiteral("1.9.9"), web.url(QStringLiteral("/x.deb")), sha(pacote)));
        // The hash here belongs to other bytes, so a download of the real package must fail its
        // checksum check.
        web.define(QStringLiteral("/errada.json"),
                   documento(QStringLiteral("9.1.0"), QStringLiteral("pacotes/orvalis_9.1.0_amd64.deb"),
                             sha("outro conteúdo")));
        web.define(QStringLiteral("/sumiu.json"),
                   documento(QStringLiteral("9.1.0"), QStringLiteral("pacotes/nao-existe.deb"), sha(pacote)));
        web.define(QStringLiteral("/lento.json"),
                   documento(QStringLiteral("9.1.0"), QStringLiteral("pacotes/lento.deb"), sha(pacote)));
        // The host accepts the request for this package but never answers. That keeps the download
        // running until the test cancels it.
        web.silencia(QStringLiteral("/pacotes/lento.deb"));
        // The JSON is truncated, so it does not parse.
        web.define(QStringLiteral("/quebrada.json"), "{\"versao\": \"9.1.0\", \"pacote\": ");
        web.define(QStringLiteral("/semsha.json"),
                   "{\"versao\": \"9.1.0\", \"pacote\": \"http://127.0.0.1/x.deb\"}");
        web.define(QStringLiteral("/ftp.json"),
                   documento(QStringLiteral("9.1.0"), QStringLiteral("ftp://127.0.0.1/x.deb"), sha(pacote)));
        web.define(QStringLiteral("/versao.json"),
                   documento(QStringLiteral("nova"), QStringLiteral("/x.deb"), sha(pacote)));
        // The host takes the request and never answers, so the check must give up on its own.
        web.silencia(QStringLiteral("/mudo.json"));
    }
    // portaLivre returns a port with nothing listening on it. A connection there is refused, which
    // tests the unreachable host without waiting for a timeout.
    QString fechado() const
    {
        return QStringLiteral("http://127.0.0.1:%1/nova.json").arg(teste::ServidorTeste::portaLivre());
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(sessao.inicia(true), qPrintable(sessao.erro));
        QVERIFY(web.inicia());
        // Builds "0 1 2 … 4999 " as the package content.
        for (int i = 0; i < 5000; ++i)
            pacote += QByteArray::number(i) + ' ';
        TFormSIS_FERRAM_Atuali::setAbrePasta([this](const QString& p) { pastasAbertas << p; });
        // The three forms must be registered under these class names.
        for (const char* f : {"TFormSIS_FERRAM_Sobre1", "TFormSIS_FERRAM_Histor", "TFormSIS_FERRAM_Atuali"})
            QVERIFY(formularioRegistrado(QString::fromLatin1(f)));
    }

    // Runs before every test function and every data row. vAtualiza is set back to true because a
    // finished update check clears it.
    void init()
    {
        Mensagens::limpa();
        publica();
        pastasAbertas.clear();
        defineEndereco(QString());
        sessao.dm->vAtualiza = true;
        sessao.dm->vDicaSenha = false;
        sessao.dm->vLogin = false;
    }

    // ---- about and history --------------------------------------------------------------------

    void sobreMostraAsDuasVersoes()
    {
        TFormSIS_FERRAM_Sobre1 f;
        f.resize(900, 700);
        f.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f));
        QVERIFY(Mensagens::exibidas().isEmpty());
        QCOMPARE(f.windowTitle(), QStringLiteral("Sobre..."));
        QCOMPARE(f.frTitulo->text(), sessao.dm->vCabecalho + QStringLiteral(" - ") + sessao.dm->vDataVersao);
        QCOMPARE(f.frServidor->text(), QStringLiteral("Versão do Servidor: " ORVALIS_VERSION));
        // The panel is centered in the form. For example, a 900-wide form with a 400-wide panel
        // gives x = 250. After the resize, it must be recentered for the new width.
        QCOMPARE(f.Panel1->x(), (f.width() - f.Panel1->width()) / 2);
        QCOMPARE(f.Panel1->y(), (f.height() - f.Panel1->height()) / 2);
        f.resize(1000, 760);
        QCOMPARE(f.Panel1->x(), (1000 - f.Panel1->width()) / 2);
        QTest::mouseClick(f.BotaoFechar, Qt::LeftButton);
        QVERIFY(!f.isVisible());
    }

    void sobreSemServidor()
    {
        const QString porta = sessao.dm->vPorta;
        // The port is swapped only while the form is constructed. The server version is therefore
        // queried in the constructor, and the failure gives an empty label and exactly one error
        // message.
        sessao.dm->vPorta = QString::number(teste::ServidorTeste::portaLivre());
        TFormSIS_FERRAM_Sobre1 f;
        sessao.dm->vPorta = porta;
        QCOMPARE(f.frServidor->text(), QString());
        QCOMPARE(Mensagens::exibidas().size(), 1);
        QCOMPARE(Mensagens::exibidas().first().tipo, TipoMensagem::Erro);
    }

    void urlLabel()
    {
        QStringList abertos;
        // Replaces the opening of links. Returning true reports the link as opened, and every
        // address passed is recorded.
        TUrlLabel::setAbridor([&abertos](const QString& l) {
            abertos << l;
            return true;
        });
        TFormSIS_FERRAM_Sobre1 f;
        f.resize(900, 700);
        f.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f));
        TUrlLabel* site = f.UrlSite;
        QVERIFY(site->font().underline());
        QCOMPARE(site->cursor().shape(), Qt::PointingHandCursor);
        QCOMPARE(site->palette().color(QPalette::WindowText), QColor(Qt::blue));
        // The label turns dark magenta while the button is held and goes back to blue on release.
        QTest::mousePress(site, Qt::LeftButton);
        QVERIFY(site->pressionado());
        QCOMPARE(site->palette().color(QPalette::WindowText), QColor(Qt::darkMagenta));
        QTest::mouseRelease(site, Qt::LeftButton);
        QCOMPARE(site->palette().color(QPalette::WindowText), QColor(Qt::blue));
        QTest::mouseClick(f.UrlEmail, Qt::LeftButton);
        // The site label opens its address as is. The e-mail label opens it with a "mailto:"
        // prefix.
        QCOMPARE(abertos, (QStringList{TFormSIS_FERRAM_Sobre1::enderecoSite(),
                                       QStringLiteral("mailto:") + TFormSIS_FERRAM_Sobre1::emailSuporte()}));

        // Right click: one entry, "Copy", copies the caption.
        QApplication::clipboard()->clear();
        QString entradas;
        // A zero-delay timer fires inside the popup menu's own event loop once the menu is open.
        // It reads the captions, triggers the first entry and closes the menu.
        QTimer::singleShot(0, [&entradas] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!menu) return;
            for (QAction* a : menu->actions())
                entradas += a->text();
            menu->actions().first()->trigger();
            menu->close();
        });
        // A synthesized mouse context-menu event at (2, 2) inside the e-mail label.
        QContextMenuEvent e(QContextMenuEvent::Mouse, QPoint(2, 2), f.UrlEmail->mapToGlobal(QPoint(2, 2)));
        QApplication::sendEvent(f.UrlEmail, &e);
        QCOMPARE(entradas, QStringLiteral("Copy"));
        QCOMPARE(QApplication::clipboard()->text(), TFormSIS_FERRAM_Sobre1::emailSuporte());
        // Clears the hook so later code is not affected by this test's recorder.
        TUrlLabel::setAbridor(nullptr);
    }

    void historicoDoMaisNovo()
    {
        TFormSIS_FERRAM_Histor f;
        QCOMPARE(f.windowTitle(), QStringLiteral("Histórico"));
        QVERIFY(f.Memo1->isReadOnly());
        const QString texto = f.Memo1->toPlainText();
        // Starts with this version; each entry older than the one before.
        QVERIFY2(texto.startsWith(QStringLiteral(ORVALIS_VERSION " ")), qPrintable(texto.left(40)));
        // Matches each line that starts with a three-part version followed by a space and more
        // text. MultilineOption lets ^ match at every line start.
        static const QRegularExpression entrada(QStringLiteral("^(\\d+\\.\\d+\\.\\d+) \\S"),
                                                QRegularExpression::MultilineOption);
        QStringList versoes;
        for (auto it = entrada.globalMatch(texto); it.hasNext();)
            versoes << it.next().captured(1);
        QVERIFY(versoes.size() >= 2);
        // Every consecutive pair must compare as 1, so the versions are strictly descending.
        for (int i = 1; i < versoes.size(); ++i)
            QCOMPARE(ComparaVersoes(versoes[i - 1], versoes[i]), 1);
    }

    // ---- update document --------------------------------------------------------------------

    void comparaVersoes_data()
    {
        // ComparaVersoes compares each part as a number: "2.0.10" is greater than "2.0.4" even
        // though "10" sorts before "4" as text. Missing parts count as zero. Text or an empty
        // string gives -2 instead of an order.
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<int>("esperado");
        QTest::newRow("maior no fim") << "2.0.10"
                                      << "2.0.4" << 1;
        QTest::newRow("igual") << "2.0.4"
                               << "2.0.4" << 0;
        QTest::newRow("partes faltando") << "2.0"
                                         << "2.0.0" << 0;
        QTest::newRow("menor") << "1.9.9"
                               << "2.0.0" << -1;
        QTest::newRow("texto") << "nova"
                               << "2.0.4" << -2;
        QTest::newRow("vazio") << ""
                               << "2.0.4" << -2;
    }
    void comparaVersoes()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(int, esperado);
        QCOMPARE(ComparaVersoes(a, b), esperado);
    }

    void verificacao_data()
    {
        QTest::addColumn<QString>("caminho");
        QTest::addColumn<orv::EstadoVerificacao>("estado");
        QTest::newRow("nova") << "/nova.json" << EstadoVerificacao::Disponivel;
        QTest::newRow("mesma") << "/mesma.json" << EstadoVerificacao::SemAtualizacao;
        QTest::newRow("antiga") << "/antiga.json" << EstadoVerificacao::SemAtualizacao;
        QTest::newRow("json quebrado") << "/quebrada.json" << EstadoVerificacao::Invalida;
        QTest::newRow("sem sha256") << "/semsha.json" << EstadoVerificacao::Invalida;
        QTest::newRow("pacote ftp") << "/ftp.json" << EstadoVerificacao::Invalida;
        QTest::newRow("versao texto") << "/versao.json" << EstadoVerificacao::Invalida;
        QTest::newRow("404") << "/nao-existe.json" << EstadoVerificacao::Inacessivel;
        QTest::newRow("sem resposta") << "/mudo.json" << EstadoVerificacao::Inacessivel;
        QTest::newRow("porta fechada") << "fechada" << EstadoVerificacao::Inacessivel;
        QTest::newRow("sem endereco") << "" << EstadoVerificacao::SemEndereco;
        QTest::newRow("endereco file") << "file:///etc/passwd" << EstadoVerificacao::Invalida;
    }
    void verificacao()
    {
        QFETCH(QString, caminho);
        QFETCH(orv::EstadoVerificacao, estado);
        // "fechada" maps to the closed port. A leading slash maps to a page on the local host.
        // Anything else, empty or a file URL, is passed as it stands.
        const QString endereco = caminho == QLatin1String("fechada")    ? fechado()
                                 : caminho.startsWith(QLatin1Char('/')) ? web.url(caminho)
                                                                        : caminho;
        TAtualizador a;
        // The current version is given as the installed one, so /mesma.json compares equal and
        // /antiga.json older. Both give SemAtualizacao.
        const Verificacao v = a.verificaAgora(endereco, QStringLiteral(ORVALIS_VERSION), 500);
        QCOMPARE(v.estado, estado);
        if (estado == EstadoVerificacao::Disponivel) {
            QCOMPARE(v.info.versao, QStringLiteral("9.1.0"));
            QCOMPARE(v.info.data, QStringLiteral("15/03/2027"));
            QCOMPARE(v.info.pacote.toString(), web.url(QStringLiteral("/pacotes/orvalis_9.1.0_amd64.deb")));
            QCOMPARE(v.info.sha256, sha(pacote));
            // The file name comes from the last segment of the resolved package URL.
            QCOMPARE(NomeArquivoPacote(v.info), QStringLiteral("orvalis_9.1.0_amd64.deb"));
        }
    }

    // Encoded slashes in the last segment must not yield a name with a path in it. A last segment
    // of ".." or none at all falls back to "orvalis_<versao>.deb".
    void nomeDoPacoteSeguro()
    {
        InfoAtualizacao i;
        i.versao = QStringLiteral("3.0.0");
        i.pacote = QUrl(QStringLiteral("http://h/a/..%2F..%2F.bashrc"));
        QVERIFY(!NomeArquivoPacote(i).contains(QLatin1Char('/')));
        i.pacote = QUrl(QStringLiteral("http://h/a/.."));
        QCOMPARE(NomeArquivoPacote(i), QStringLiteral("orvalis_3.0.0.deb"));
        i.pacote = QUrl(QStringLiteral("http://h/"));
        QCOMPARE(NomeArquivoPacote(i), QStringLiteral("orvalis_3.0.0.deb"));
    }

    // ---- update form --------------------------------------------------------------------------

    void formulario_data()
    {
        QTest::addColumn<QString>("caminho");
        QTest::addColumn<QString>("mensagem");
        QTest::addColumn<bool>("erro");
        QTest::addColumn<bool>("arquivo");
        // The columns are the expected message text when no file is kept, whether the message is
        // an error, and whether the package should be saved.
        QTest::newRow("sem endereco") << "" << TextoAtualizacao::semAtualizacao() << false << false;
        QTest::newRow("mesma versao")
            << "/mesma.json" << TextoAtualizacao::semAtualizacao() << false << false;
        QTest::newRow("inacessivel") << "fechada" << TextoAtualizacao::inacessivel() << true << false;
        QTest::newRow("documento quebrado")
            << "/quebrada.json" << TextoAtualizacao::invalida() << true << false;
        QTest::newRow("sha256 errado") << "/errada.json" << TextoAtualizacao::assinatura() << true << false;
        QTest::newRow("pacote ausente")
            << "/sumiu.json" << TextoAtualizacao::falhaDownload() << true << false;
        QTest::newRow("nova versao") << "/nova.json" << QString() << false << true;
    }
    void formulario()
    {
        QFETCH(QString, caminho);
        QFETCH(QString, mensagem);
        QFETCH(bool, erro);
        QFETCH(bool, arquivo);
        // The same mapping as in verificacao, but an empty path stays an empty address.
        defineEndereco(caminho == QLatin1String("fechada") ? fechado()
                       : caminho.isEmpty()                 ? QString()
                                                           : web.url(caminho));
        QTemporaryDir destino;
        int perguntas = 0;
        // Stands in for the folder prompt. It counts the prompts and answers with the temporary
        // folder.
        TFormSIS_FERRAM_Atuali::setEscolhePasta([&](QWidget*) {
            ++perguntas;
            return destino.path();
        });
        TFormSIS_FERRAM_Atuali f;
        f.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f));
        // The click returns only after the check and any download have finished, because the
        // result is inspected right after it.
        QTest::mouseClick(f.BotaoOK, Qt::LeftButton);
        QVERIFY(!f.isVisible());
        // The check clears vAtualiza whatever its outcome, including the error rows.
        QVERIFY(!sessao.dm->vAtualiza);
        QCOMPARE(Mensagens::exibidas().size(), 1);
        const MensagemExibida m = Mensagens::exibidas().first();
        QCOMPARE(m.tipo, erro ? TipoMensagem::Erro : TipoMensagem::Informacao);
        QCOMPARE(m.dono, QStringLiteral("FormSIS_FERRAM_Atuali"));
        // Hidden files are listed too, so a leftover partial download would be noticed.
        const QStringList ficou = QDir(destino.path()).entryList(QDir::Files | QDir::Hidden);
        if (arquivo) {
            QCOMPARE(ficou, QStringList{QStringLiteral("orvalis_9.1.0_amd64.deb")});
            QFile f2(destino.filePath(ficou.first()));
            QVERIFY(f2.open(QIODevice::ReadOnly));
            QCOMPARE(f2.readAll(), pacote);
            // The message shows the saved file's path with native separators, and the folder
            // holding it is opened once.
            QVERIFY2(m.texto.contains(QDir::toNativeSeparators(f2.fileName())), qPrintable(m.texto));
            QCOMPARE(pastasAbertas, QStringList{QDir(destino.path()).absolutePath()});
        } else {
            QCOMPARE(m.texto, mensagem);
            // A wrong checksum or a failed transfer leaves nothing behind.
            QVERIFY2(ficou.isEmpty(), qPrintable(ficou.join(',')));
            QVERIFY(pastasAbertas.isEmpty());
        }
        // Only these three documents are valid and newer, so only they reach the folder prompt.
        // The other rows end before asking.
        const bool baixou = caminho == QLatin1String("/nova.json") ||
                            caminho == QLatin1String("/errada.json") ||
                            caminho == QLatin1String("/sumiu.json");
        QCOMPARE(perguntas, baixou ? 1 : 0);
        TFormSIS_FERRAM_Atuali::setEscolhePasta(nullptr);
    }

    // The first form's check runs and the form is destroyed. A second form must make no request at
    // all, so the guard lives in state that outlives the first form.
    void umaVezPorExecucao()
    {
        defineEndereco(web.url(QStringLiteral("/mesma.json")));
        {
            TFormSIS_FERRAM_Atuali f;
            f.show();
            QTest::mouseClick(f.BotaoOK, Qt::LeftButton);
        }
        TFormSIS_FERRAM_Atuali g;
        g.show();
        QVERIFY(QTest::qWaitForWindowExposed(&g));
        QTest::mouseClick(g.BotaoOK, Qt::LeftButton);
        QCOMPARE(web.pedidos(), QStringList{QStringLiteral("/mesma.json")});
        QCOMPARE(Mensagens::exibidas().size(), 1);
        QVERIFY(g.isVisible());
        QVERIFY(!g.BotaoOK->isEnabled());
        // A direct call to the slot is ignored too, not only the disabled button.
        g.BotaoOKClick(); // even when called directly
        QCOMPARE(web.pedidos().size(), 1);
    }

    void downloadCancelado()
    {
        defineEndereco(web.url(QStringLiteral("/lento.json")));
        QTemporaryDir destino;
        TFormSIS_FERRAM_Atuali::setEscolhePasta([&](QWidget*) { return destino.path(); });
        TFormSIS_FERRAM_Atuali f;
        f.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f));
        bool progressoVisivel = false;
        // Once the package has been asked for, the person cancels.
        QTimer vigia;
        vigia.setInterval(20);
        // Using the form as context drops the connection if the form is destroyed first.
        connect(&vigia, &QTimer::timeout, &f, [&] {
            if (!web.pedidos().contains(QStringLiteral("/pacotes/lento.deb"))) return;
            vigia.stop();
            progressoVisivel = f.ProgressBar1->isVisible() && f.BotaoCancela->isVisible();
            QTest::mouseClick(f.BotaoCancela, Qt::LeftButton);
        });
        vigia.start();
        QTest::mouseClick(f.BotaoOK, Qt::LeftButton);
        QVERIFY(progressoVisivel);
        QVERIFY(!f.isVisible());
        QCOMPARE(Mensagens::textos(),
                 QStringList{
                     QStringLiteral("O download da atualização foi cancelado. Nenhum arquivo foi mantido.")});
        // Cancelling keeps no file, not even a partial one.
        QVERIFY(QDir(destino.path()).entryList(QDir::Files | QDir::Hidden).isEmpty());
        TFormSIS_FERRAM_Atuali::setEscolhePasta(nullptr);
    }

    // ---- sign-in check ----------------------------------------------------------------------

    void loginOfereceAtualizacao()
    {
        defineEndereco(web.url(QStringLiteral("/nova.json")));
        // The confirmation is answered No, so the sign-in stays open and no update form appears.
        Mensagens::responde(mrNo);
        TFormT01_USUARI_Login1 d;
        d.show();
        // The check runs after show without blocking, so the question arrives later and is polled
        // for.
        QTRY_COMPARE(Mensagens::exibidas().size(), 1);
        const MensagemExibida m = Mensagens::exibidas().first();
        QCOMPARE(m.texto, TextoAtualizacao::pergunta());
        QCOMPARE(m.botoes, QStringLiteral("YesNo"));
        QCOMPARE(m.tipo, TipoMensagem::Confirmacao);
        QCOMPARE(m.dono, QStringLiteral("FormT01_USUARI_Login1"));
        QVERIFY(d.isVisible());

        // Sim: the update form opens over the sign-in.
        Mensagens::limpa();
        bool abriu = false;
        // When the update form opens, it is closed at once through its close button, so the
        // sign-in can go on.
        teste::quandoAbrir(QStringLiteral("FormSIS_FERRAM_Atuali"), [&abriu](QDialog* f) {
            abriu = true;
            static_cast<TFormSIS_FERRAM_Atuali*>(f)->BotaoFechar->click();
        });
        TFormT01_USUARI_Login1 e;
        e.show();
        QTRY_VERIFY(abriu);
        // Only the question was shown; the update form closed without a message.
        QCOMPARE(Mensagens::textos(), QStringList{TextoAtualizacao::pergunta()});
    }

    void loginNaoPerguntaSemNovidade_data()
    {
        QTest::addColumn<QString>("caminho");
        QTest::newRow("mesma") << "/mesma.json";
        QTest::newRow("quebrada") << "/quebrada.json";
        QTest::newRow("fechada") << "fechada";
    }
    // A version that is not newer, a broken document or an unreachable host must end the sign-in's
    // check without any message.
    void loginNaoPerguntaSemNovidade()
    {
        QFETCH(QString, caminho);
        defineEndereco(caminho == QLatin1String("fechada") ? fechado() : web.url(caminho));
        TFormT01_USUARI_Login1 d;
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        // The check has run to its end (its answer handled).
        QTRY_VERIFY(d.findChild<TAtualizador*>() && !d.findChild<TAtualizador*>()->ocupado());
        QVERIFY2(Mensagens::exibidas().isEmpty(), qPrintable(Mensagens::textos().join('|')));
    }

    void loginNaoEsperaAVerificacao()
    {
        // The host takes the request and never answers: the sign-in goes on at once.
        defineEndereco(web.url(QStringLiteral("/mudo.json")));
        TFormT01_USUARI_Login1 d;
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        // Waiting for the request to reach the host ensures the sign-in is attempted while the
        // check is still pending.
        QTRY_COMPARE(web.pedidos(), QStringList{QStringLiteral("/mudo.json")});
        QTest::keyClicks(d.frNome, QStringLiteral("ADMIN"));
        QTest::keyClicks(d.frSenha, QStringLiteral("ADMIN"));
        // The button signs in with ADMIN/ADMIN and accepts the dialog without waiting for the
        // silent host.
        QTest::mouseClick(d.PngSpeedButton1, Qt::LeftButton);
        QVERIFY(sessao.dm->vLogin);
        QCOMPARE(d.result(), int(QDialog::Accepted));
        QVERIFY(Mensagens::exibidas().isEmpty());
    }
};

QTEST_MAIN(TstFerramentas)
#include "tst_SIS_FERRAM.moc"
