// Branch choice and the branch lookup frame against a real server with branches 0, 1, 2 and a
// deactivated 3.
#include "support/ClienteFixture.h"

#include "app/T00_FILIAL.Escolh.h"
#include "registers/Frame.LookupFilial.h"
#include "server/FuncTAB_HORSE.h"
#include "widgets/DBLookupCombo.h"

#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>

using namespace orv;
using orv::teste::Mensagens;

namespace {
// Walks the table from first() to eof() and collects each T00_NumFilial, then sorts the keys so
// comparisons do not depend on the table's row order. The table's cursor is left at eof.
QList<int> chaves(MemTable& t)
{
    QList<int> l;
    for (t.first(); !t.eof(); t.next())
        l << t.fieldByName(QStringLiteral("T00_NumFilial"))->asInteger();
    std::sort(l.begin(), l.end());
    return l;
}
} // namespace

class TstEscolhaFilial : public QObject
{
    Q_OBJECT
    teste::SessaoTeste sessao;
    // Keys the server gives to the two branches added in initTestCase. The expected lists in
    // ativaFiltro_data write 2 and 3, and ativaFiltro maps them to these keys.
    int f2 = 0, f3 = 0;

    // Refills the DM's shared lookup table with FLAG 0 and "20". semFilialAtiva closes that table
    // and ativaFiltro appends to it, so init calls this to give each test the server's branches
    // again.
    void recarrega()
    {
        ConsultaDados(*sessao.dm->MemFilial_Look, 0, QStringLiteral("20"), false, QStringLiteral("teste"));
    }

private slots:
    void initTestCase()
    {
        // Every other slot needs the started session and server. On failure the session's own
        // error text is reported.
        QVERIFY2(sessao.inicia(true), qPrintable(sessao.erro));
        f2 = sessao.servidor.adicionaFilial(QStringLiteral("SEGUNDA"));
        f3 = sessao.servidor.adicionaFilial(QStringLiteral("TERCEIRA"));
        // Both keys must be new and increasing. f2 > 1 keeps them apart from branches 0 and 1,
        // which the expected lists use as they are.
        QVERIFY(f2 > 1 && f3 > f2);
        // Branch 3 deactivated through the server.
        MemTable t;
        // Read into a local table, not the DM's, so the edits below do not touch the table the
        // forms use.
        ConsultaDados(t, 0, QStringLiteral("20"), false, QStringLiteral("teste"));
        QVERIFY(t.locate(QStringLiteral("T00_NumFilial"), f3));
        t.edit();
        t.fieldByName(QStringLiteral("T00_Desativado"))->setAsBoolean(true);
        t.fieldByName(QStringLiteral("T00_Emitente"))->setAsString(QStringLiteral("EMITENTE 3"));
        t.post();
        // Each edit is written to the server right after post(), before the next locate() moves
        // the cursor.
        GravaDados(t, 0, QStringLiteral("teste"), true);
        // Branch 2 with the values the choice copies.
        QVERIFY(t.locate(QStringLiteral("T00_NumFilial"), f2));
        t.edit();
        // These three values are what confirmaCopiaValores expects to find in the DM's variables
        // after the choice.
        t.fieldByName(QStringLiteral("T00_Emitente"))->setAsString(QStringLiteral("SEGUNDA LTDA"));
        t.fieldByName(QStringLiteral("T00_Cidade"))->setAsString(QStringLiteral("CAMPINAS"));
        t.fieldByName(QStringLiteral("T00_CNPJ"))->setAsString(QStringLiteral("11.222.333/0001-81"));
        t.post();
        GravaDados(t, 0, QStringLiteral("teste"), true);
    }

    void init()
    {
        // Clears the recorded messages so each test's assertions see only the messages it
        // produced.
        Mensagens::limpa();
        recarrega();
    }

    // The modes of AtivaFiltro. FLAG 0 with "20" leaves deactivated branches out of the DM
    // table, so the modes are checked on a table that holds them all.
    void ativaFiltro_data()
    {
        QTest::addColumn<int>("modo");
        QTest::addColumn<QList<int>>("esperadas");
        // Each row gives a mode and the sorted real keys the frame should keep. "outro" checks
        // that an unknown mode, 9, keeps all four.
        QTest::newRow("1") << 1 << QList<int>{0, 1, 2};
        QTest::newRow("2") << 2 << QList<int>{0, 1, 2, 3};
        QTest::newRow("3") << 3 << QList<int>{0, 1, 2};
        QTest::newRow("4") << 4 << QList<int>{1, 2};
        QTest::newRow("5") << 5 << QList<int>{1, 2, 3};
        QTest::newRow("outro") << 9 << QList<int>{0, 1, 2, 3};
    }
    void ativaFiltro()
    {
        QFETCH(int, modo);
        QFETCH(QList<int>, esperadas);
        MemTable* look = sessao.dm->MemFilial_Look;
        // Unlike recarrega, this passes true, so the deactivated branch may come back. The block
        // below covers the case where it does not.
        ConsultaDados(*look, 0, QStringLiteral("20"), true, QStringLiteral("teste"));
        // Without the deactivated row, the modes that drop it could not be told apart from those
        // that keep it, so a local row with T00_Desativado true is appended.
        if (!look->locate(QStringLiteral("T00_NumFilial"), f3)) {
            // The server kept the deactivated branch out: put it back locally for the modes.
            look->append();
            look->fieldByName(QStringLiteral("T00_NumFilial"))->setAsInteger(f3);
            look->fieldByName(QStringLiteral("T00_Filial"))->setAsString(QStringLiteral("TERCEIRA"));
            look->fieldByName(QStringLiteral("T00_Desativado"))->setAsBoolean(true);
            look->post();
        }
        // Built after the DM table is filled, because its MemFilial is expected to hold the DM
        // rows filtered by the mode.
        TFrame_LookupFilial frame;
        frame.AtivaFiltro(modo);
        QList<int> e;
        for (int n : esperadas)
            e << (n == 2 ? f2 : n == 3 ? f3 : n);
        QCOMPARE(chaves(*frame.MemFilial), e);
        // The filter text must equal textoFiltro(modo), so the shown rows and the reported filter
        // agree.
        QCOMPARE(frame.MemFilial->filter(), TFrame_LookupFilial::textoFiltro(modo));
    }

    void frameDefinicao()
    {
        TFrame_LookupFilial frame;
        QCOMPARE(frame.objectName(), QStringLiteral("Frame_LookupFilial"));
        QCOMPARE(frame.titulo()->text(), QStringLiteral("Pertencente à Filial/Empresa"));
        QCOMPARE(frame.frLookupFilial->objectName(), QStringLiteral("frLookupFilial"));
        QCOMPARE(frame.botaoRefresh()->toolTip(), QStringLiteral("Reler lista de filiais/empresas"));
        QCOMPARE(frame.MemFilial->objectName(), QStringLiteral("MemFilial"));
    }

    // The refresh button reloads DM's table and keeps the chosen key.
    void refresh()
    {
        TFrame_LookupFilial frame;
        // Mode 4 keeps only active real branches, so f2 is in the list and can be chosen.
        frame.AtivaFiltro(4);
        frame.frLookupFilial->setKeyValue(f2);
        // Added after the frame was built, so neither table has it until the refresh.
        const int nova = sessao.servidor.adicionaFilial(QStringLiteral("QUARTA"));
        QVERIFY(nova > f3);
        // Shows that the frame's table is a copy and does not follow the server.
        QVERIFY(!frame.MemFilial->locate(QStringLiteral("T00_NumFilial"), nova));
        QTest::mouseClick(frame.botaoRefresh(), Qt::LeftButton);
        QVERIFY(sessao.dm->MemFilial_Look->locate(QStringLiteral("T00_NumFilial"), nova));
        QVERIFY(frame.MemFilial->locate(QStringLiteral("T00_NumFilial"), nova));
        // keyValue() returns qint64, hence the cast. The chosen key survives the reload.
        QCOMPARE(frame.frLookupFilial->keyValue(), qint64(f2));
        QVERIFY(Mensagens::textos().isEmpty());
    }

    // Preselection: the first active real branch, or the one chosen before.
    void preSelecao()
    {
        // 0 means no earlier choice, so the expected preselection is branch 1, the first active
        // real branch. Branch 0 is not in the frame's list at all (checked below).
        sessao.dm->vNumFilial = 0;
        {
            // Scoped so this form is destroyed before the second one is built.
            TFormT00_FILIAL_Escolh f;
            f.show();
            QCOMPARE(f.windowTitle(), QStringLiteral("Ativação da Empresa/Filial"));
            QCOMPARE(f.frLookupNumFilial->keyValue(), qint64(1));
            QCOMPARE(f.Frame_LookupFilial->frLookupFilial->keyValue(), qint64(1));
            QVERIFY(!f.Frame_LookupFilial->MemFilial->locate(QStringLiteral("T00_NumFilial"), 0));
        }
        // An earlier choice of f2 must be preselected instead of branch 1.
        sessao.dm->vNumFilial = f2;
        TFormT00_FILIAL_Escolh f;
        f.show();
        QCOMPARE(f.frLookupNumFilial->keyValue(), qint64(f2));
        QCOMPARE(f.Frame_LookupFilial->frLookupFilial->displayText(), QStringLiteral("SEGUNDA"));
        // The two combos follow each other.
        f.frLookupNumFilial->setKeyValue(1);
        QCOMPARE(f.Frame_LookupFilial->frLookupFilial->keyValue(), qint64(1));
        f.Frame_LookupFilial->frLookupFilial->setKeyValue(f2);
        QCOMPARE(f.frLookupNumFilial->keyValue(), qint64(f2));
    }

    void confirmaCopiaValores()
    {
        sessao.dm->vNumFilial = 0;
        TFormT00_FILIAL_Escolh f;
        f.show();
        // Chosen through the frame's combo. OK then copies Emitente, Cidade and CNPJ from the row
        // edited in initTestCase.
        f.Frame_LookupFilial->frLookupFilial->setKeyValue(f2);
        QTest::mouseClick(f.BotaoOK, Qt::LeftButton);
        QCOMPARE(f.result(), int(QDialog::Accepted));
        QCOMPARE(sessao.dm->vNumFilial, f2);
        QCOMPARE(sessao.dm->vEmitente, QStringLiteral("SEGUNDA LTDA"));
        QCOMPARE(sessao.dm->vCidade, QStringLiteral("CAMPINAS"));
        QCOMPARE(sessao.dm->vCNPJ, QStringLiteral("11.222.333/0001-81"));
        // textoFilial() gives the short branch name, not the Emitente.
        QCOMPARE(f.textoFilial(), QStringLiteral("SEGUNDA"));
    }

    // Nothing shown but a current row: that row is taken.
    void confirmaSemEscolhaUsaLinhaAtual()
    {
        sessao.dm->vNumFilial = 0;
        TFormT00_FILIAL_Escolh f;
        f.show();
        // -1 matches no row, so the combo shows nothing, yet the frame's table still has a current
        // row. That row is taken, and its key is above 0 because branch 0 is not listed.
        f.Frame_LookupFilial->frLookupFilial->setKeyValue(-1);
        QTest::mouseClick(f.BotaoOK, Qt::LeftButton);
        QCOMPARE(f.result(), int(QDialog::Accepted));
        QVERIFY(sessao.dm->vNumFilial > 0);
        QVERIFY(Mensagens::textos().isEmpty());
    }

    // No active branch: the message at every confirmation, the form stays.
    void semFilialAtiva()
    {
        // With the DM table closed, the form has no branch to offer.
        sessao.dm->MemFilial_Look->close();
        TFormT00_FILIAL_Escolh f;
        f.show();
        // Two clicks show that the message repeats at every confirmation, not only the first time.
        for (int i = 0; i < 2; ++i)
            QTest::mouseClick(f.BotaoOK, Qt::LeftButton);
        QCOMPARE(Mensagens::textos(),
                 (QStringList{QStringLiteral("É necessário escolher uma filial/empresa."),
                              QStringLiteral("É necessário escolher uma filial/empresa.")}));
        QVERIFY(f.isVisible());
        // After the message, focus goes back to the key combo.
        QCOMPARE(f.focusWidget(), f.frLookupNumFilial);
    }
};

// QTEST_MAIN builds the application and runs the private slots in order, with initTestCase first
// and init before each test.
QTEST_MAIN(TstEscolhaFilial)
#include "tst_T00_FILIAL_Escolh.moc"
