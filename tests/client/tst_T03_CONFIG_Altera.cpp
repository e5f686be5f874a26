// The system settings form against a real server: loading, the picture, the limits of the top
// margin, saving the server row and the two local preferences, and the failures.
#include "support/ClienteFixture.h"

#include "app/Estilos.h"
#include "app/Icones.h"
#include "app/Main.h"
#include "app/T01_USUARI.Login2.h"
#include "app/T03_CONFIG.Altera.h"
#include "core/FormRegistry.h"
#include "server/FuncTAB_HORSE.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

using namespace orv;
using orv::teste::Mensagens;

namespace {

// Writes a 64x48 solid-colour JPG and returns whether the save worked, so callers can QVERIFY it.
// Different colours give different bytes for the content comparisons.
bool gravaJpg(const QString& arquivo, QColor cor)
{
    QImage img(64, 48, QImage::Format_RGB32);
    img.fill(cor);
    return img.save(arquivo, "JPG");
}

// Returns the whole file, or an empty array when the file cannot be opened.
QByteArray conteudo(const QString& arquivo)
{
    QFile f(arquivo);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The settings row as the server has it now.
std::unique_ptr<MemTable> linhaServidor()
{
    // A fresh table on each call, so reads show the server after a write and not the DM's
    // MemConfig.
    auto t = std::make_unique<MemTable>();
    ConsultaDados(*t, 3, QString(), false, QStringLiteral("tst_T03_CONFIG_Altera"));
    return t;
}

} // namespace

class TstConfig : public QObject
{
    Q_OBJECT
    teste::SessaoTeste sessao;

    // The program's folder, where the form looks for the picture. File names are appended to it
    // directly.
    QString pasta() const { return sessao.dm->vPasta; }

private slots:
    void initTestCase()
    {
        QVERIFY2(sessao.inicia(true), qPrintable(sessao.erro));
        // The form must be registered under this name for the menu path in
        // peloMenuComOAdministrador.
        QVERIFY(formularioRegistrado(QStringLiteral("TFormT03_CONFIG_Altera")));
    }

    void init()
    {
        Mensagens::limpa();
        // Each test starts without foto1.jpg. Tests that need it write it themselves.
        QFile::remove(pasta() + QStringLiteral("foto1.jpg"));
        // These local preferences are changed by gravaTudo and others, so they are reset before
        // each test.
        sessao.dm->vLimite1ano = true;
        sessao.dm->vSkin = 1;
    }

    void abreSemFotoMostraFoto1()
    {
        // With no file name stored, the form falls back to foto1.jpg.
        QVERIFY(teste::gravaConfiguracao(QStringLiteral("T03_ArqFoto"), QString()));
        {
            // Scoped so this form is destroyed before the picture is written and a second form
            // opens.
            TFormT03_CONFIG_Altera f;
            f.FormShow();
            QCOMPARE(f.frArquivo->text(), QStringLiteral("foto1.jpg"));
            // foto1.jpg is not in the program's folder.
            QCOMPARE(Mensagens::ultima(), TFormT03_CONFIG_Altera::mensagemFoto());
            QCOMPARE(Mensagens::exibidas().last().tipo, TipoMensagem::Erro);
            // A missing file gives the error message and no picture.
            QVERIFY(f.Image1->pixmap().isNull());
        }
        Mensagens::limpa();
        QVERIFY(gravaJpg(pasta() + QStringLiteral("foto1.jpg"), Qt::darkGreen));
        TFormT03_CONFIG_Altera f;
        f.FormShow();
        // On failure, the unexpected messages are shown joined.
        QVERIFY2(Mensagens::exibidas().isEmpty(), qPrintable(Mensagens::textos().join('|')));
        QVERIFY(!f.Image1->pixmap().isNull());
        // The margin comes from the server's row.
        QCOMPARE(f.frMargem->value(),
                 linhaServidor()->fieldByName(QStringLiteral("T03_MargemSup"))->asInteger());
    }

    // Every installation starts with the "foto1.jpg" the form offers: the program writes its logo
    // there when the file is missing, and never replaces one the company put there.
    void fotoPadraoDaInstalacao()
    {
        // The directory and its contents are removed when the test ends.
        QTemporaryDir dir;
        QVERIFY(GaranteFotoPadrao(dir.path()));
        const QString foto = dir.filePath(QStringLiteral("foto1.jpg"));
        QImageReader leitor(foto);
        // The format is judged from the bytes, not the extension, so the written file must really
        // be a JPEG.
        leitor.setDecideFormatFromContent(true);
        QCOMPARE(leitor.format(), QByteArray("jpeg"));
        QVERIFY(!leitor.read().isNull());
        // Stands for the company's own picture. The second GaranteFotoPadrao call must leave its
        // bytes as they are.
        QVERIFY(gravaJpg(foto, Qt::darkGreen));
        const QByteArray daEmpresa = conteudo(foto);
        QVERIFY(GaranteFotoPadrao(dir.path()));
        QCOMPARE(conteudo(foto), daEmpresa);
    }

    void margemEntre10e90()
    {
        TFormT03_CONFIG_Altera f;
        f.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f));
        // Values outside 10–90 are clamped: 0 and 9 give 10, and 91 and 500 give 90.
        for (int v : {0, 9, 91, 500}) {
            f.frMargem->setValue(v);
            QCOMPARE(f.frMargem->value(), v < 10 ? 10 : 90);
        }
        // Typed: a third digit does not go in, and 95 is not accepted.
        f.frMargem->selectAll();
        // Whatever the box makes of "955", the value must stay within 10–90.
        QTest::keyClicks(f.frMargem, QStringLiteral("955"));
        f.frMargem->interpretText();
        QVERIFY(f.frMargem->value() >= 10 && f.frMargem->value() <= 90);
        f.frMargem->selectAll();
        QTest::keyClicks(f.frMargem, QStringLiteral("35"));
        f.frMargem->interpretText();
        // A value inside the range is kept exactly.
        QCOMPARE(f.frMargem->value(), 35);
    }

    void fotoEscolhidaECopiada()
    {
        QTemporaryDir origem;
        const QString escolhida = origem.filePath(QStringLiteral("loja.jpg"));
        QVERIFY(gravaJpg(escolhida, Qt::red));
        TFormT03_CONFIG_Altera f;
        f.FormShow();
        // Drops any messages from loading, such as a missing foto1.jpg.
        Mensagens::limpa();
        // Takes the full path, copies the file into the program's folder, and shows only the file
        // name.
        f.ArquivoEscolhido(escolhida);
        QCOMPARE(f.frArquivo->text(), QStringLiteral("loja.jpg"));
        QCOMPARE(conteudo(pasta() + QStringLiteral("loja.jpg")), conteudo(escolhida));
        QVERIFY(Mensagens::exibidas().isEmpty());
        QVERIFY(!f.Image1->pixmap().isNull());

        // A file of the same name already in the program's folder stays as it was.
        const QByteArray antes = conteudo(pasta() + QStringLiteral("loja.jpg"));
        // The source is rewritten in blue so its bytes differ. The copy already in the program's
        // folder must not be overwritten.
        QVERIFY(gravaJpg(escolhida, Qt::blue));
        QVERIFY(conteudo(escolhida) != antes);
        f.ArquivoEscolhido(escolhida);
        QCOMPARE(conteudo(pasta() + QStringLiteral("loja.jpg")), antes);

        // Not a JPG: the message, no picture.
        const QString png = origem.filePath(QStringLiteral("logo.jpg"));
        QImage img(10, 10, QImage::Format_RGB32);
        img.fill(Qt::white);
        QVERIFY(img.save(png, "PNG"));
        f.ArquivoEscolhido(png);
        QCOMPARE(f.frArquivo->text(), QStringLiteral("logo.jpg"));
        QCOMPARE(Mensagens::ultima(), TFormT03_CONFIG_Altera::mensagemFoto());
        QVERIFY(f.Image1->pixmap().isNull());
    }

    void gravaTudo()
    {
        // With foto1.jpg present, loading shows no error.
        QVERIFY(gravaJpg(pasta() + QStringLiteral("foto1.jpg"), Qt::darkGreen));
        TFormT03_CONFIG_Altera f;
        f.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f));
        // These values come from init: vLimite1ano true ticks the box, and vSkin 1 selects index 1
        // of NomesEstilos().
        QVERIFY(f.CheckLimite->isChecked());
        QCOMPARE(f.ComboBox1->count(), NomesEstilos().size());
        QCOMPARE(f.ComboBox1->currentIndex(), 1);
        Mensagens::limpa();

        // A non-ASCII character checks that the footer text survives the round trip through the
        // server.
        f.frRodape->setText(QStringLiteral("Loja Centro — fone 3333-4444"));
        f.frMargem->setValue(25);
        f.CheckRelat->setChecked(true);
        f.frArquivo->setText(QStringLiteral("foto1.jpg"));
        f.frCriarAtalho->setChecked(false);
        // The style is found by name rather than by a fixed index.
        f.ComboBox1->setCurrentIndex(NomesEstilos().indexOf(QStringLiteral("Obsidian")));
        f.CheckLimite->setChecked(false);
        QTest::mouseClick(f.BotaoOK, Qt::LeftButton);

        // A success message, flagged as one.
        QCOMPARE(Mensagens::ultima(), QStringLiteral("Alteração realizada com sucesso."));
        QVERIFY(Mensagens::exibidas().last().sucesso);
        QVERIFY(!f.isVisible());
        QCOMPARE(f.result(), int(QDialog::Accepted));

        const auto servidor = linhaServidor();
        const MemTable& t = *servidor;
        QCOMPARE(t.fieldByName(QStringLiteral("T03_Rodape"))->asString(),
                 QStringLiteral("Loja Centro — fone 3333-4444"));
        QCOMPARE(t.fieldByName(QStringLiteral("T03_MargemSup"))->asInteger(), 25);
        QVERIFY(t.fieldByName(QStringLiteral("T03_RelTelaParcial"))->asBoolean());
        QCOMPARE(t.fieldByName(QStringLiteral("T03_ArqFoto"))->asString(), QStringLiteral("foto1.jpg"));
        QVERIFY(!t.fieldByName(QStringLiteral("T03_CriarAtalho"))->asBoolean());
        // The shared settings table holds what the server has.
        QCOMPARE(sessao.dm->MemConfig->fieldByName(QStringLiteral("T03_MargemSup"))->asInteger(), 25);

        // The chosen style's index in NomesEstilos() is stored as the skin.
        QCOMPARE(sessao.dm->vSkin, 5);
        QVERIFY(!sessao.dm->vLimite1ano);
        QSettings ini(sessao.dm->arquivoConfig(), QSettings::IniFormat);
        QCOMPARE(ini.value(QStringLiteral("INDICE/Skin")).toString(), QStringLiteral("5"));
        // The box is stored as "0" when cleared.
        QCOMPARE(ini.value(QStringLiteral("INDICE/Limite1ano")).toString(), QStringLiteral("0"));

        // At once: the next period check takes two years.
        QWidget filtro;
        auto* d1 = new QDateEdit(QDate(2024, 1, 1), &filtro);
        d1->setObjectName(QStringLiteral("frData1"));
        auto* d2 = new QDateEdit(QDate(2025, 12, 31), &filtro);
        d2->setObjectName(QStringLiteral("frData2"));
        Mensagens::limpa();
        QVERIFY(sessao.dm->ValidaPeriodo2(&filtro, QStringLiteral("frData1"), QStringLiteral("frData2")));
        QVERIFY(Mensagens::exibidas().isEmpty());

        // Opening again shows what was saved.
        TFormT03_CONFIG_Altera g;
        // A new form shows what was saved, on the server and locally.
        g.FormShow();
        QCOMPARE(g.frMargem->value(), 25);
        QVERIFY(!g.CheckLimite->isChecked());
        QCOMPARE(g.ComboBox1->currentText(), QStringLiteral("Obsidian"));
        QVERIFY(!g.frCriarAtalho->isChecked());

        // Back on: a two-year period is refused again.
        g.CheckLimite->setChecked(true);
        // Calls the handler directly instead of clicking.
        g.BotaoOKClick();
        QVERIFY(sessao.dm->vLimite1ano);
        Mensagens::limpa();
        // With the limit back on, the same two-year span is refused with the one-year message.
        QVERIFY(!sessao.dm->ValidaPeriodo2(&filtro, QStringLiteral("frData1"), QStringLiteral("frData2")));
        QCOMPARE(Mensagens::ultima(),
                 QStringLiteral("O intervalo entre as datas não pode ser superior a 1 ano."));
    }

    void semConfig2NaoCriaArquivo()
    {
        // Skin and Limite1ano go into Config2.ini only when the file exists.
        QVERIFY(QFile::rename(sessao.dm->arquivoConfig(), sessao.dm->arquivoConfig() + ".bak"));
        TFormT03_CONFIG_Altera f;
        f.FormShow();
        f.CheckLimite->setChecked(false);
        f.BotaoOKClick();
        // Checked before the backup is restored. A file created by the save is removed first so
        // the rename can succeed.
        const bool criado = QFile::exists(sessao.dm->arquivoConfig());
        QFile::remove(sessao.dm->arquivoConfig());
        QVERIFY(QFile::rename(sessao.dm->arquivoConfig() + ".bak", sessao.dm->arquivoConfig()));
        QCOMPARE(Mensagens::ultima(), QStringLiteral("Alteração realizada com sucesso."));
        QVERIFY(!criado);
        QVERIFY(!sessao.dm->vLimite1ano);
    }

    void gravacaoRecusada()
    {
        // A user who is not the administrator: the server refuses the write.
        const int operador = teste::criaUsuario(QStringLiteral("CAIXA3"), QStringLiteral("SENHA3"));
        QVERIFY(operador > 1);
        QVERIFY(sessao.entra(QStringLiteral("CAIXA3"), QStringLiteral("SENHA3")));
        const int margem = linhaServidor()->fieldByName(QStringLiteral("T03_MargemSup"))->asInteger();
        TFormT03_CONFIG_Altera f;
        f.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f));
        Mensagens::limpa();
        // A value different from the current one, so an accepted write would show on the server.
        f.frMargem->setValue(margem == 80 ? 70 : 80);
        f.CheckLimite->setChecked(false);
        f.BotaoOKClick();
        // ADMIN is restored before the assertions, so a failing assertion does not leave the
        // operator's session for later tests.
        QVERIFY(sessao.entra(QStringLiteral("ADMIN"), QStringLiteral("ADMIN")));
        QCOMPARE(Mensagens::textos(),
                 QStringList{QStringLiteral("Ocorreu um erro na gravação dos dados. Tente novamente.")});
        // On failure, the form stays open.
        QVERIFY(f.isVisible());
        QCOMPARE(linhaServidor()->fieldByName(QStringLiteral("T03_MargemSup"))->asInteger(), margem);
        // The DM's MemConfig keeps the server's value too.
        QCOMPARE(sessao.dm->MemConfig->fieldByName(QStringLiteral("T03_MargemSup"))->asInteger(), margem);
        QVERIFY(sessao.dm->vLimite1ano); // nothing local changed either
    }

    // An operator's session: the administrator check opens the form, whose write carries the
    // administrator's token; the session keeps the operator's token throughout.
    void peloMenuComOAdministrador()
    {
        const int operador = teste::criaUsuario(QStringLiteral("CAIXA4"), QStringLiteral("SENHA4"));
        QVERIFY(operador > 1);
        QVERIFY(sessao.entra(QStringLiteral("CAIXA4"), QStringLiteral("SENHA4")));
        const QString tokenSessao = sessao.dm->vJWT;
        const int margem = linhaServidor()->fieldByName(QStringLiteral("T03_MargemSup"))->asInteger();
        // A value different from the current one, so the write can be seen.
        const int nova = margem == 44 ? 45 : 44;
        const QString foto =
            linhaServidor()->fieldByName(QStringLiteral("T03_ArqFoto"))->asString().trimmed();
        // Ensures the picture the form loads exists, so no error message joins the success
        // message.
        QVERIFY(gravaJpg(pasta() + (foto.isEmpty() ? QStringLiteral("foto1.jpg") : foto), Qt::darkGreen));

        // The main window starts no server and skips its FormShow. The instance name includes the
        // process id so it cannot clash with another running instance.
        TFormMain::opcoes().iniciaServidor = false;
        TFormMain::opcoes().executaFormShow = false;
        TFormMain::opcoes().nomeInstancia =
            QStringLiteral("OrvalisTesteConfig-%1").arg(QCoreApplication::applicationPid());
        TFormMain janela;
        janela.show();
        // The administrator check is answered first. The settings form opens only after it passes.
        teste::quandoAbrir(QStringLiteral("FormT01_USUARI_Login2"), [](QDialog* d) {
            auto* a = static_cast<TFormT01_USUARI_Login2*>(d);
            QTest::keyClicks(a->frUsuario, QStringLiteral("admin"));
            QTest::keyClicks(a->frSenha, QStringLiteral("admin"));
            a->BotaoOK->click();
        });
        QString tokenDuranteForm;
        teste::quandoAbrir(QStringLiteral("FormT03_CONFIG_Altera"), [&](QDialog* d) {
            auto* f = static_cast<TFormT03_CONFIG_Altera*>(d);
            // Captured while the form is open. The session token must still be the operator's.
            tokenDuranteForm = sessao.dm->vJWT;
            f->frMargem->setValue(nova);
            f->BotaoOK->click();
        });
        Mensagens::limpa();
        // Runs the administrator check, then the form, then the write, all from the menu handler.
        janela.ConfiguracaoClick();
        QCOMPARE(Mensagens::textos().join(QLatin1Char('|')),
                 QStringLiteral("Alteração realizada com sucesso."));
        QCOMPARE(linhaServidor()->fieldByName(QStringLiteral("T03_MargemSup"))->asInteger(), nova);
        QCOMPARE(tokenDuranteForm, tokenSessao);
        QCOMPARE(sessao.dm->vJWT, tokenSessao);
        QCOMPARE(sessao.dm->vNumUsuario, operador);
        // The form is gone: the operator's own writes are refused again.
        QVERIFY(!teste::gravaConfiguracao(QStringLiteral("T03_MargemSup"), margem));

        // Refused check: the form does not open.
        teste::quandoAbrir(QStringLiteral("FormT01_USUARI_Login2"),
                           [](QDialog* d) { static_cast<TFormT01_USUARI_Login2*>(d)->BotaoFechar->click(); });
        Mensagens::limpa();
        janela.ConfiguracaoClick();
        QCOMPARE(Mensagens::textos(),
                 QStringList{QStringLiteral(
                     "Somente o usuário administrador pode acessar a configuração do sistema.")});
        QVERIFY(sessao.entra(QStringLiteral("ADMIN"), QStringLiteral("ADMIN")));
    }

    void consultaFalha()
    {
        const QString porta = sessao.dm->vPorta;
        // Loading uses a port with no server. The real port is restored right after FormShow.
        sessao.dm->vPorta = QString::number(teste::ServidorTeste::portaLivre());
        TFormT03_CONFIG_Altera f;
        f.FormShow();
        sessao.dm->vPorta = porta;
        // Exactly one error is shown for the failed load.
        QCOMPARE(Mensagens::exibidas().size(), 1);
        QCOMPARE(Mensagens::exibidas().first().tipo, TipoMensagem::Erro);
        QVERIFY(!Mensagens::ultima().isEmpty());
        // The controls keep their design values.
        QCOMPARE(f.frArquivo->text(), QString());
        // 10 is the margin box's design value, which is also its minimum.
        QCOMPARE(f.frMargem->value(), 10);
    }
};

QTEST_MAIN(TstConfig)
#include "tst_T03_CONFIG_Altera.moc"
