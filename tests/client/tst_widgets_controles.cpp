// Data-aware controls, grid and lookup combo over in-memory tables (no server).
#include "registers/FormModelo.Cadastros.h"
#include "widgets/DBControls.h"
#include "widgets/DBGrid.h"
#include "widgets/DBLookupCombo.h"
#include "widgets/EnterAsTab.h"

#include <QCheckBox>
#include <QCompleter>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QPushButton>
#include <QVBoxLayout>
#include <QtTest>

using namespace orv;

namespace {

void tabelaPessoas(MemTable& t, int linhas)
{
    t.close();
    t.clearFields();
    t.addField("Num", FieldType::Integer);
    t.addField("Nome", FieldType::String, 10);
    t.addField("Valor", FieldType::Money);
    t.addField("Nasc", FieldType::Date);
    t.addField("Ativo", FieldType::Boolean);
    t.addField("Filial", FieldType::Integer);
    t.open();
    t.disableControls();
    for (int i = 1; i <= linhas; ++i) {
        t.append();
        t.fieldByName("Num")->setAsInteger(i);
        t.fieldByName("Nome")->setAsString(QStringLiteral("NOME %1").arg(i, 5, 10, QChar('0')));
        t.fieldByName("Valor")->setAsMoney(Money::fromInt(i));
        t.fieldByName("Filial")->setAsInteger(i % 3);
        t.post();
    }
    t.enableControls();
    t.first();
}

} // namespace

class TstWidgets : public QObject
{
    Q_OBJECT
private slots:
    void editForcaCaixaETamanhoDoCampo()
    {
        MemTable t;
        tabelaPessoas(t, 2);
        DataSource ds(nullptr, &t);
        DBEdit e;
        e.setCharCase(CharCase::Upper);
        e.bind(&ds, "Nome");
        QCOMPARE(e.text(), QString("NOME 00001"));
        QCOMPARE(e.maxLength(), 10);
        e.clear();
        QTest::keyClicks(&e, "joao da silva");
        QCOMPARE(e.text(), QString("JOAO DA SI"));
        QCOMPARE(t.state(), TableState::Edit);
        QCOMPARE(t.fieldByName("Nome")->asString(), QString("JOAO DA SI"));
        t.post();
        t.next();
        QCOMPARE(e.text(), QString("NOME 00002"));
        DBEdit minus;
        minus.setCharCase(CharCase::Lower);
        QTest::keyClicks(&minus, "Fulano@Empresa.COM");
        QCOMPARE(minus.text(), QString("fulano@empresa.com"));
    }

    void calcEdit_data()
    {
        QTest::addColumn<QString>("digitado");
        QTest::addColumn<qint64>("unidades");
        QTest::addColumn<QString>("mostrado");
        QTest::newRow("milhar") << "1.234,56" << qint64(12345600) << "1.234,56";
        QTest::newRow("sem milhar") << "1234,5" << qint64(12345000) << "1.234,50";
        QTest::newRow("ponto decimal") << "0.1" << qint64(1000) << "0,10";
        QTest::newRow("soma") << "100+20,50-5" << qint64(1155000) << "115,50";
        QTest::newRow("centavos exatos") << "0,10+0,20" << qint64(3000) << "0,30";
        QTest::newRow("negativo") << "-7,25" << qint64(-72500) << "-7,25";
    }
    void calcEdit()
    {
        QFETCH(QString, digitado);
        QFETCH(qint64, unidades);
        QFETCH(QString, mostrado);
        MemTable t;
        tabelaPessoas(t, 1);
        DataSource ds(nullptr, &t);
        QWidget w;
        auto* lay = new QVBoxLayout(&w);
        auto* c = new DBCalcEdit(&w);
        auto* outro = new QLineEdit(&w);
        lay->addWidget(c);
        lay->addWidget(outro);
        c->bind(&ds, "Valor");
        QCOMPARE(c->text(), QString("1,00"));
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        c->setFocus();
        c->selectAll();
        QTest::keyClicks(c, digitado);
        QCOMPARE(t.fieldByName("Valor")->asMoney().units(), unidades);
        outro->setFocus();
        QCOMPARE(c->text(), mostrado);
    }

    void calcEditRecusaTexto()
    {
        QVERIFY(!DBCalcEdit::evaluate(u"12,3x"));
        QVERIFY(!DBCalcEdit::evaluate(u"1++"));
        QCOMPARE(DBCalcEdit::evaluate(u"")->units(), 0);
    }

    void dataCheckRadioCombo()
    {
        MemTable t;
        tabelaPessoas(t, 1);
        DataSource ds(nullptr, &t);
        DBDateEdit d;
        d.bind(&ds, "Nasc");
        QTest::keyClicks(d.lineEdit(), "31122001");
        QCOMPARE(t.fieldByName("Nasc")->asDate(), QDate(2001, 12, 31));
        d.lineEdit()->clear();
        QTest::keyClicks(d.lineEdit(), "3113");
        QCOMPARE(t.fieldByName("Nasc")->asDate(), QDate(2001, 12, 31)); // incomplete: kept
        QCOMPARE(d.property("date").toDate(), QDate());

        DBCheckBox cb("Ativo");
        cb.bind(&ds, "Ativo");
        QVERIFY(!cb.isChecked());
        QTest::mouseClick(&cb, Qt::LeftButton, {}, QPoint(5, cb.height() / 2));
        QVERIFY(t.fieldByName("Ativo")->asBoolean());

        DBRadioGroup rg("Tipo", {"Despesa", "Receita"}, 2);
        rg.bind(&ds, "Filial");
        QCOMPARE(rg.itemIndex(), 1); // row 1 has Filial 1
        rg.findChild<QAbstractButton*>("item0")->click();
        QCOMPARE(t.fieldByName("Filial")->asInteger(), 0);

        DBComboBox uf;
        uf.addItems({"", "SP", "MG"});
        uf.bind(&ds, "Nome");
        QCOMPARE(uf.currentIndex(), -1);
        uf.setCurrentIndex(2);
        emit uf.activated(2);
        QCOMPARE(t.fieldByName("Nome")->asString(), QString("MG"));
        t.post();
        QCOMPARE(uf.currentText(), QString("MG"));
    }

    void gridSegueCursorETitulos()
    {
        MemTable t;
        tabelaPessoas(t, 50);
        DataSource ds(nullptr, &t);
        DBGrid g;
        g.setDataSource(&ds);
        g.setColumns({{"Nome", "Nome", 120}, {"Valor", "Valor", 80}, {"Ativo", "Desativado", 60}});
        g.resize(400, 300);
        g.show();
        QVERIFY(QTest::qWaitForWindowExposed(&g));
        QCOMPARE(g.model()->rowCount(), 50);
        QCOMPARE(g.verticalHeader()->defaultSectionSize(), 20);
        QCOMPARE(g.verticalHeader()->sectionResizeMode(0), QHeaderView::Fixed);
        QCOMPARE(g.model()->index(2, 1).data().toString(), QString("3,00"));
        QCOMPARE(g.model()->headerData(2, Qt::Horizontal).toString(), QString("Desativado"));
        QCOMPARE(g.editTriggers(), QAbstractItemView::NoEditTriggers);
        t.setRecNo(10);
        QCOMPARE(g.currentIndex().row(), 10);
        g.setCurrentIndex(g.model()->index(20, 0));
        QCOMPARE(t.recNo(), 20);
        QSignalSpy titulo(&g, &DBGrid::titleClicked);
        QTest::mouseClick(g.horizontalHeader()->viewport(), Qt::LeftButton, {},
                          QPoint(g.horizontalHeader()->sectionViewportPosition(1) + 5, 5));
        QCOMPARE(titulo.count(), 1);
        QCOMPARE(titulo.at(0).at(1).toString(), QString("Valor"));
        // Widths survive a new result
        g.setColumnWidth(0, 222);
        t.setIndexFieldNames("Valor:D");
        QCOMPARE(g.columnWidth(0), 222);
        QCOMPARE(g.model()->index(0, 0).data().toString(), QString("NOME 00050"));
    }

    // Spare width spread over the columns (integer division), 20 pixels left free; columns that
    // fill the grid exactly keep their widths.
    void redimensionaGrid()
    {
        MemTable t;
        tabelaPessoas(t, 3);
        DataSource ds(nullptr, &t);
        DBGrid g;
        g.setDataSource(&ds);
        g.setColumns({{"Num", "Num", 50}, {"Nome", "Nome", 100}, {"Valor", "Valor", 60}});
        g.resize(400, 200);
        g.show();
        QVERIFY(QTest::qWaitForWindowExposed(&g));
        const int cw = g.viewport()->width();
        RedimensionaDBGrid(&g);
        const int extra = (cw - 210 - 20) / 3;
        QCOMPARE(g.columnWidth(0), 50 + extra);
        QCOMPARE(g.columnWidth(2), 60 + extra);
        g.setColumnWidth(0, 400 - g.columnWidth(1) - g.columnWidth(2));
        QCOMPARE(g.columnsWidth(), g.width());
        const int antes = g.columnWidth(0);
        RedimensionaDBGrid(&g);
        QCOMPARE(g.columnWidth(0), antes);
        // Too narrow: the columns shrink (the division truncates toward zero).
        g.setColumns({{"Num", "Num", 300}, {"Nome", "Nome", 300}});
        RedimensionaDBGrid(&g);
        QCOMPARE(g.columnWidth(0), 300 + (cw - 600 - 20) / 2);
        g.hide();
        g.setColumnWidth(0, 77);
        RedimensionaDBGrid(&g); // hidden: nothing
        QCOMPARE(g.columnWidth(0), 77);
    }

    void lookupCombo()
    {
        MemTable lista;
        tabelaPessoas(lista, 20);
        DataSource dsLista(nullptr, &lista);
        MemTable reg;
        reg.addField("Cli", FieldType::Integer);
        reg.open();
        reg.append();
        DataSource dsReg(nullptr, &reg);
        DBLookupCombo c;
        c.setListSource(&dsLista, "NUM", "Nome");
        c.bind(&dsReg, "Cli");
        QCOMPARE(c.keyValue(), qint64(-1));
        QCOMPARE(c.displayText(), QString());
        c.setKeyValue(7);
        QCOMPARE(c.displayText(), QString("NOME 00007"));
        QCOMPARE(reg.fieldByName("Cli")->asInteger(), 7);
        // A filter that hides the chosen row shows nothing but keeps the key; lifting it shows it again.
        lista.setFilter("Filial = 0");
        lista.setFiltered(true);
        QCOMPARE(c.displayText(), QString());
        QCOMPARE(c.keyValue(), qint64(7));
        lista.setFiltered(false);
        QCOMPARE(c.displayText(), QString("NOME 00007"));
        // The user's choice is written to the record
        c.setCurrentIndex(2);
        QCOMPARE(c.keyValue(), qint64(3));
        QCOMPARE(reg.fieldByName("Cli")->asInteger(), 3);
        // The record's value drives the combo
        reg.fieldByName("Cli")->setAsInteger(12);
        QCOMPARE(c.displayText(), QString("NOME 00012"));
        reg.fieldByName("Cli")->clear();
        QCOMPARE(c.keyValue(), qint64(-1));
    }

    // 10,000 rows: opening and filtering as the user types stay well under a visible delay.
    void lookupComboDezMil()
    {
        MemTable lista;
        tabelaPessoas(lista, 10000);
        DataSource dsLista(nullptr, &lista);
        QWidget w;
        auto* lay = new QVBoxLayout(&w);
        auto* c = new DBLookupCombo(&w);
        lay->addWidget(c);
        QElapsedTimer tm;
        tm.start();
        c->setListSource(&dsLista, "Num", "Nome");
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        c->setFocus();
        c->showPopup();
        const qint64 abrir = tm.elapsed();
        c->hidePopup();
        tm.restart();
        QTest::keyClicks(c->lineEdit(), "NOME 0999");
        const qint64 filtrar = tm.elapsed();
        QCOMPARE(c->completer()->completionCount(), 10);
        qInfo("10.000 linhas: abrir %lld ms, filtrar digitando %lld ms", abrir, filtrar);
        QVERIFY2(abrir < 300, qPrintable(QString::number(abrir)));
        QVERIFY2(filtrar < 500, qPrintable(QString::number(filtrar)));
        QTest::keyClick(c->completer()->popup(), Qt::Key_Down);
        QTest::keyClick(c->completer()->popup(), Qt::Key_Return);
        QCOMPARE(c->keyValue(), qint64(9990));
    }

    // What the user typed and then left with Enter or Tab picks a row: the whole name, the first
    // name that starts with it, else the first one the list offered; text that names nothing
    // leaves the choice as it was.
    void lookupComboDigitado_data()
    {
        QTest::addColumn<QString>("digitado");
        QTest::addColumn<int>("tecla");
        QTest::addColumn<qint64>("esperado");
        QTest::newRow("nome inteiro") << "servicos" << int(Qt::Key_Return) << qint64(2);
        QTest::newRow("inicio, Enter") << "VEN" << int(Qt::Key_Return) << qint64(1);
        QTest::newRow("inicio, Tab") << "ve" << int(Qt::Key_Tab) << qint64(1);
        QTest::newRow("meio do nome") << "ALUG" << int(Qt::Key_Return) << qint64(3);
        QTest::newRow("nada") << "XYZ" << int(Qt::Key_Return) << qint64(0);
    }

    void lookupComboDigitado()
    {
        QFETCH(QString, digitado);
        QFETCH(int, tecla);
        QFETCH(qint64, esperado);
        MemTable lista;
        lista.addField("Num", FieldType::Integer);
        lista.addField("Nome", FieldType::String, 30);
        lista.open();
        const QStringList nomes{"APLICACOES", "VENDAS", "SERVICOS", "RECEITA DE ALUGUEL", "VENDAS A PRAZO"};
        for (int i = 0; i < nomes.size(); ++i) {
            lista.append();
            lista.fieldByName("Num")->setAsInteger(i);
            lista.fieldByName("Nome")->setAsString(nomes[i]);
            lista.post();
        }
        DataSource dsLista(nullptr, &lista);
        MemTable reg;
        reg.addField("Conta", FieldType::Integer);
        reg.open();
        reg.append();
        reg.fieldByName("Conta")->setAsInteger(0);
        DataSource dsReg(nullptr, &reg);
        QWidget w;
        auto* lay = new QVBoxLayout(&w);
        auto* c = new DBLookupCombo(&w);
        auto* depois = new DBEdit(&w);
        lay->addWidget(c);
        lay->addWidget(depois);
        c->setListSource(&dsLista, "Num", "Nome");
        c->bind(&dsReg, "Conta");
        new EnterAsTab(&w);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        c->setFocus();
        c->lineEdit()->selectAll();
        QTest::keyClicks(c->lineEdit(), digitado);
        QWidget* alvo = c->completer()->popup()->isVisible() ? static_cast<QWidget*>(c->completer()->popup())
                                                              : static_cast<QWidget*>(c->lineEdit());
        QTest::keyClick(alvo, Qt::Key(tecla));
        QTRY_VERIFY(depois->hasFocus());
        QCOMPARE(c->keyValue(), esperado);
        QCOMPARE(reg.fieldByName("Conta")->asInteger(), int(esperado));
    }

    void enterComoTab()
    {
        // Enter moves on from fields (check boxes too) and presses a focused button, also one
        // that is not a default button.
        QWidget w;
        auto* lay = new QVBoxLayout(&w);
        auto* a = new DBEdit(&w);
        auto* b = new DBEdit(&w);
        auto* c = new QCheckBox(QStringLiteral("Desativado"), &w);
        auto* ok = new QPushButton(QStringLiteral("OK"), &w);
        ok->setAutoDefault(false);
        auto* fim = new DBEdit(&w);
        for (QWidget* x : {static_cast<QWidget*>(a), static_cast<QWidget*>(b), static_cast<QWidget*>(c),
                           static_cast<QWidget*>(ok), static_cast<QWidget*>(fim)})
            lay->addWidget(x);
        int cliques = 0;
        connect(ok, &QPushButton::clicked, &w, [&] { ++cliques; });
        new EnterAsTab(&w);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        a->setFocus();
        QTest::keyClick(a, Qt::Key_Return);
        QVERIFY(b->hasFocus());
        QTest::keyClick(b, Qt::Key_Enter, Qt::KeypadModifier);
        QVERIFY(c->hasFocus());
        QTest::keyClick(c, Qt::Key_Return);
        QVERIFY(ok->hasFocus());
        QVERIFY(!c->isChecked());
        QTest::keyClick(ok, Qt::Key_Return);
        QCOMPARE(cliques, 1);
        ok->setEnabled(false);
        QTest::keyClick(ok, Qt::Key_Return);
        QCOMPARE(cliques, 1);

        // A window that is not the active one (without a window manager none ever is) still gets
        // its keys at its own focus child, and Enter works there too.
        QWidget outra;
        outra.show();
        outra.activateWindow();
        QTRY_VERIFY(outra.isActiveWindow());
        QVERIFY(!w.isActiveWindow());
        a->setFocus();
        QCOMPARE(w.focusWidget(), static_cast<QWidget*>(a));
        QTest::keyClick(a, Qt::Key_Return);
        QCOMPARE(w.focusWidget(), static_cast<QWidget*>(b));
    }
};

QTEST_MAIN(TstWidgets)
#include "tst_widgets_controles.moc"
