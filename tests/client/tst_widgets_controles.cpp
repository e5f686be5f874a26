// Data-aware controls, grid and lookup combo over in-memory tables (no server).
#include "registers/FormModelo.Cadastros.h"
#include "widgets/DBControls.h"
#include "widgets/Digitacao.h"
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

// Rebuilds t from scratch with six fields and fills linhas rows, then returns to the first row.
// Row i gets Num i, Nome "NOME " plus i padded to five digits (row 7 is "NOME 00007"), Valor i
// reais and Filial i % 3. Nasc and Ativo stay null. Nome's width of 10 is exactly the length of
// these names.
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
    // Bound controls are not updated on each append while the rows go in. enableControls below
    // turns them back on before first().
    t.disableControls();
    for (int i = 1; i <= linhas; ++i) {
        t.append();
        t.fieldByName("Num")->setAsInteger(i);
        t.fieldByName("Nome")->setAsString(QStringLiteral("NOME %1").arg(i, 5, 10, QChar('0')));
        t.fieldByName("Valor")->setAsMoney(Money::fromInt(i));
        // Rows 1, 2, 3 get Filial 1, 2, 0 and then the cycle repeats.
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
    // A bound DBEdit forces case on what is typed and takes its maximum length from the field's
    // width.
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
        // Typing through the edit puts the table in Edit and writes each key to the field. "joao
        // da silva" is upper-cased and cut at 10 characters to "JOAO DA SI".
        e.clear();
        QTest::keyClicks(&e, "joao da silva");
        QCOMPARE(e.text(), QString("JOAO DA SI"));
        QCOMPARE(t.state(), TableState::Edit);
        QCOMPARE(t.fieldByName("Nome")->asString(), QString("JOAO DA SI"));
        t.post();
        // Moving the cursor refreshes the edit with the new row's value.
        t.next();
        QCOMPARE(e.text(), QString("NOME 00002"));
        // Case forcing also works on an edit bound to nothing.
        DBEdit minus;
        minus.setCharCase(CharCase::Lower);
        QTest::keyClicks(&minus, "Fulano@Empresa.COM");
        QCOMPARE(minus.text(), QString("fulano@empresa.com"));
    }

    // A masked edit ("999/999", the instalment) shows and keeps a stored text the mask cannot
    // hold as it is, and takes the mask back for the records that fit it.
    void editMascaradoNaoCortaOTextoGravado()
    {
        MemTable t;
        t.addField("Parcela", FieldType::String, 10);
        t.open();
        // Four rows: one that fits the mask, one that does not ("11/2026"), one longer than its 7
        // characters (10) and one left null, since setAsString is skipped for "".
        for (const char* p : {"001/003", "11/2026", "13/12/2026", ""}) {
            t.append();
            if (*p) t.fieldByName("Parcela")->setAsString(p);
            t.post();
        }
        t.first();
        DataSource ds(nullptr, &t);
        DBEdit e;
        e.setCharCase(CharCase::Upper);
        // Seven characters, the length of the "999/999" mask. The "; " suffix makes a space the
        // blank character.
        e.setMaxChars(7);
        e.setInputMask(QStringLiteral("999/999; "));
        // Kept to check that the same mask comes back after records that could not hold it.
        const QString mascara = e.inputMask();
        e.bind(&ds, "Parcela");
        QCOMPARE(e.text(), QString("001/003"));
        QCOMPARE(e.inputMask(), mascara);
        t.next();
        QCOMPARE(e.text(), QString("11/2026"));
        t.next();
        // A 10-character value is shown whole, and maxLength grows to 10 for this record.
        QCOMPARE(e.text(), QString("13/12/2026"));
        QCOMPARE(e.maxLength(), 10);
        // Edited there, what was typed is what is stored.
        e.setFocus();
        // Cursor at the end, Backspace drops the final 6 and "7" is typed, so the stored text
        // becomes 13/12/2027.
        e.end(false);
        QTest::keyClick(&e, Qt::Key_Backspace);
        QTest::keyClicks(&e, "7");
        QCOMPARE(t.fieldByName("Parcela")->asString(), QString("13/12/2027"));
        t.post();
        t.next();
        // The next record is the null one, and the mask is back.
        QCOMPARE(e.inputMask(), mascara);
        t.first();
        QCOMPARE(e.text(), QString("001/003"));
        t.next();
        QCOMPARE(t.fieldByName("Parcela")->asString(), QString("11/2026")); // showing it changed nothing
    }

    // Money keeps 10000 units per real, so 1.234,56 is 12345600 units. The rows cover thousands
    // separators with and without decimals, an "R$ " prefix, sums and differences (100+20,50-5 is
    // 115,50, or 1155000 units), a negative value and the largest accepted amount.
    void calcEdit_data()
    {
        QTest::addColumn<QString>("digitado");
        QTest::addColumn<qint64>("unidades");
        QTest::addColumn<QString>("mostrado");
        QTest::newRow("milhar") << "1.234,56" << qint64(12345600) << "1.234,56";
        QTest::newRow("sem milhar") << "1234,5" << qint64(12345000) << "1.234,50";
        QTest::newRow("inteiro") << "1234" << qint64(12340000) << "1.234,00";
        QTest::newRow("milhar sem centavos") << "1.234" << qint64(12340000) << "1.234,00";
        QTest::newRow("reais") << "R$ 10,5" << qint64(105000) << "10,50";
        QTest::newRow("maior aceito") << "9.999.999.999.999,99" << qint64(99999999999999900) << "9.999.999.999.999,99";
        QTest::newRow("soma") << "100+20,50-5" << qint64(1155000) << "115,50";
        // 0,10 + 0,20 gives exactly 3000 units, with no binary rounding.
        QTest::newRow("centavos exatos") << "0,10+0,20" << qint64(3000) << "0,30";
        QTest::newRow("negativo") << "-7,25" << qint64(-72500) << "-7,25";
    }
    // The field starts as row 1's 1,00. The typed text is written while typing, so the units are
    // checked before the focus leaves. The edit's text is only reformatted, e.g. 1234,5 to
    // 1.234,50, once the focus goes to the other line edit.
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
        // Select all so the typed text replaces 1,00 rather than being inserted into it.
        c->setFocus();
        c->selectAll();
        QTest::keyClicks(c, digitado);
        QCOMPARE(t.fieldByName("Valor")->asMoney().units(), unidades);
        outro->setFocus();
        QCOMPARE(c->text(), mostrado);
    }

    // What is not a well-formed amount within the limit is refused whole: the field keeps its
    // value (no parsed prefix), the control reports why, and leaving it is refused with that text.
    void calcEditRecusa_data()
    {
        QTest::addColumn<QString>("digitado");
        QTest::addColumn<QString>("inicio");
        // The shared start of the format message. Three decimals and out-of-limit values each have
        // their own text.
        const QString formato = "Valor inválido: \"%1\". Digite o valor como 1.234,56";
        QTest::newRow("letra O") << "1.2OO,00" << formato.arg("1.2OO,00");
        QTest::newRow("letras") << "abc" << formato.arg("abc");
        QTest::newRow("ponto decimal") << "1234.56" << formato.arg("1234.56");
        QTest::newRow("grupo curto") << "1.23,00" << formato.arg("1.23,00");
        QTest::newRow("duas vírgulas") << "1,2,3" << formato.arg("1,2,3");
        QTest::newRow("soma incompleta") << "1++" << formato.arg("1++");
        QTest::newRow("três decimais") << "10,005" << "Valor inválido: \"10,005\". O valor aceita no máximo duas casas decimais.";
        // Sixteen digits exceed 9.999.999.999.999,99 and get the limit message, not the format
        // one.
        QTest::newRow("dezesseis dígitos") << "9999999999999999"
                                           << "Valor fora do limite: \"9999999999999999\". O maior valor aceito é 9.999.999.999.999,99.";
        QTest::newRow("acima do limite") << "10.000.000.000.000,00"
                                         << "Valor fora do limite: \"10.000.000.000.000,00\". O maior valor aceito é 9.999.999.999.999,99.";
        // For a sum, the message quotes the computed result, 10.000.000.000.000,00, not what was
        // typed.
        QTest::newRow("soma acima") << "9999999999999+1"
                                    << "Valor fora do limite: \"10.000.000.000.000,00\". O maior valor aceito é 9.999.999.999.999,99.";
    }
    void calcEditRecusa()
    {
        QFETCH(QString, digitado);
        QFETCH(QString, inicio);
        MemTable t;
        tabelaPessoas(t, 1);
        DataSource ds(nullptr, &t);
        QWidget w;
        w.setObjectName("FormTeste");
        auto* lay = new QVBoxLayout(&w);
        auto* c = new DBCalcEdit(&w);
        auto* outro = new QLineEdit(&w);
        lay->addWidget(c);
        lay->addWidget(outro);
        c->bind(&ds, "Valor");
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        c->setFocus();
        c->selectAll();
        QTest::keyClicks(c, digitado);
        // After the refused text the field is null. No prefix, such as the 1 of "1.2OO,00", was
        // stored.
        QVERIFY(t.fieldByName("Valor")->isNull()); // no part of it kept
        QVERIFY2(c->erro().startsWith(inicio), qPrintable(c->erro()));
        // ErroDigitacao reports the same text as the control's own erro().
        QCOMPARE(ErroDigitacao(c), c->erro());
        // Tab, Enter and a click elsewhere are refused with the message; the focus stays.
        QStringList avisos;
        // The warning hook is swapped for one that collects the texts. The previous hook is kept
        // and put back at the end, so later tests get it unchanged.
        const auto anterior = DefineAvisoDigitacao([&](QWidget*, const QString& texto) { avisos << texto; });
        QTest::keyClick(c, Qt::Key_Tab);
        QCOMPARE(avisos.size(), 1);
        // A click as the window system delivers it (through the window).
        QTest::mouseClick(w.windowHandle(), Qt::LeftButton, {}, outro->mapTo(&w, outro->rect().center()));
        QCOMPARE(avisos.size(), 2);
        QCOMPARE(avisos.first(), c->erro());
        QCOMPARE(w.focusWidget(), static_cast<QWidget*>(c));
        // ValidaDigitacao over the window is false while any control holds refused text.
        QVERIFY(!ValidaDigitacao(&w));
        QCOMPARE(c->text(), digitado); // nothing replaced what was typed
        c->selectAll();
        // A valid 2,50 clears the refusal and stores 25000 units.
        QTest::keyClicks(c, "2,50");
        QVERIFY(ValidaDigitacao(&w));
        QCOMPARE(t.fieldByName("Valor")->asMoney().units(), qint64(25000));
        DefineAvisoDigitacao(anterior);
    }

    // Dates typed in any usual way are taken as typed; impossible ones are refused, never moved
    // to another day.
    void dataDigitada_data()
    {
        // Day and month can be written with slashes, as digits only, without leading zeros, or
        // with a two-digit year (27 is taken as 2027). A day missing from the calendar, including
        // month 13, gets the "não existe" text. Text too short or not numeric gets the format
        // text.
        QTest::addColumn<QString>("digitado");
        QTest::addColumn<QDate>("data");
        QTest::addColumn<QString>("erro");
        const QString naoExiste = "Data inválida: \"%1\". Esse dia não existe no calendário.";
        QTest::newRow("barras") << "05/03/2027" << QDate(2027, 3, 5) << "";
        QTest::newRow("só dígitos") << "05032027" << QDate(2027, 3, 5) << "";
        QTest::newRow("curta") << "5/3/2027" << QDate(2027, 3, 5) << "";
        QTest::newRow("ano com dois dígitos") << "05/03/27" << QDate(2027, 3, 5) << "";
        QTest::newRow("seis dígitos") << "050327" << QDate(2027, 3, 5) << "";
        QTest::newRow("bissexto") << "29/02/2028" << QDate(2028, 2, 29) << "";
        QTest::newRow("31 de fevereiro") << "31022027" << QDate() << naoExiste.arg("31022027");
        QTest::newRow("31/02 com barras") << "31/02/2026" << QDate() << naoExiste.arg("31/02/2026");
        QTest::newRow("29/02 não bissexto") << "29/02/2027" << QDate() << naoExiste.arg("29/02/2027");
        QTest::newRow("mês 13") << "01/13/2027" << QDate() << naoExiste.arg("01/13/2027");
        QTest::newRow("incompleta") << "3113" << QDate()
                                    << "Data inválida: \"3113\". Digite a data como dd/mm/aaaa (por exemplo 05/03/2027).";
        QTest::newRow("letras") << "ab/cd/efgh" << QDate()
                                << "Data inválida: \"ab/cd/efgh\". Digite a data como dd/mm/aaaa (por exemplo 05/03/2027).";
    }
    void dataDigitada()
    {
        QFETCH(QString, digitado);
        QFETCH(QDate, data);
        QFETCH(QString, erro);
        MemTable t;
        tabelaPessoas(t, 1);
        DataSource ds(nullptr, &t);
        DBDateEdit d;
        d.bind(&ds, "Nasc");
        // A known date is set first, so an impossible entry has to leave a null date, not keep
        // this one.
        d.setDate(QDate(2001, 12, 31));
        d.lineEdit()->selectAll();
        QTest::keyClicks(d.lineEdit(), digitado);
        QCOMPARE(d.erro(), erro);
        QCOMPARE(d.date(), data);
        // An impossible date never reaches the record, nor the date of a part of it.
        QCOMPARE(t.fieldByName("Nasc")->asDate(), data);
    }

    // Digits typed with the cursor at the end of a whole date start a new date.
    void dataDigitadaNoFim()
    {
        // Cursor at position 10, the end of dd/MM/yyyy, so the eight digits start a new date
        // instead of being appended.
        MemTable t;
        tabelaPessoas(t, 1);
        DataSource ds(nullptr, &t);
        DBDateEdit d;
        d.bind(&ds, "Nasc");
        d.setDate(QDate(2026, 12, 31));
        d.lineEdit()->deselect();
        d.lineEdit()->setCursorPosition(10);
        QTest::keyClicks(d.lineEdit(), "15062027");
        QCOMPARE(d.date(), QDate(2027, 6, 15));
        QCOMPARE(t.fieldByName("Nasc")->asDate(), QDate(2027, 6, 15));
        // In the middle a digit is inserted as typed, and the result is checked whole.
        d.setDate(QDate(2026, 12, 31));
        d.lineEdit()->setCursorPosition(2);
        QTest::keyClick(d.lineEdit(), Qt::Key_Backspace);
        QTest::keyClicks(d.lineEdit(), "0");
        QCOMPARE(d.date(), QDate(2026, 12, 30));
        // In a full date a digit takes the place of the one under the cursor, past the slash.
        d.lineEdit()->setCursorPosition(2);
        QTest::keyClicks(d.lineEdit(), "01");
        QCOMPARE(d.lineEdit()->text(), QString("30/01/2026"));
        QCOMPARE(t.fieldByName("Nasc")->asDate(), QDate(2026, 1, 30));

        // A click into the field over its last digit, then a whole date typed at once.
        QWidget w;
        auto* lay = new QVBoxLayout(&w);
        auto* outro = new QLineEdit(&w);
        auto* c = new DBDateEdit(&w);
        lay->addWidget(outro);
        lay->addWidget(c);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        c->setDate(QDate(2026, 11, 13));
        outro->setFocus();
        // x is the width of "13/11/202" plus 3 pixels, which lands on the last digit of the year.
        // QTRY waits for the focus, and qWait(1) lets pending events run before typing.
        QTest::mouseClick(c->lineEdit(), Qt::LeftButton, {},
                          QPoint(c->lineEdit()->fontMetrics().horizontalAdvance("13/11/202") + 3,
                                 c->lineEdit()->height() / 2));
        QTRY_VERIFY(c->lineEdit()->hasFocus());
        QTest::qWait(1);
        QTest::keyClicks(c->lineEdit(), "01052026");
        QCOMPARE(c->date(), QDate(2026, 5, 1));
    }

    // A whole number outside its range is refused, not cut to a shorter one or put back.
    void inteiroForaDaFaixa()
    {
        QWidget w;
        auto* lay = new QVBoxLayout(&w);
        auto* s = new DBSpinEdit(&w);
        // The range is 1 to 9999, and the message writes the limit as 9.999.
        s->setRange(1, 9999);
        s->setValue(12);
        auto* outro = new QLineEdit(&w);
        lay->addWidget(s);
        lay->addWidget(outro);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QStringList avisos;
        const auto anterior = DefineAvisoDigitacao([&](QWidget*, const QString& texto) { avisos << texto; });
        // 0 is below and 10000 above the range. Each one stays as typed, Tab is refused with one
        // warning and the focus stays.
        for (const char* digitado : {"0", "10000"}) {
            avisos.clear();
            s->setFocus();
            s->selectAll();
            QTest::keyClicks(s, digitado);
            QCOMPARE(s->text(), QString(digitado));
            QTest::keyClick(s, Qt::Key_Tab);
            QCOMPARE(avisos, QStringList({QString("Número inválido: \"%1\". Digite um número inteiro de 1 a 9.999.").arg(digitado)}));
            QVERIFY(s->hasFocus());
        }
        // An in-range value is accepted, and Tab moves on to the next edit.
        s->selectAll();
        QTest::keyClicks(s, "36");
        QTest::keyClick(s, Qt::Key_Tab);
        QCOMPARE(s->value(), 36);
        QVERIFY(outro->hasFocus());
        DefineAvisoDigitacao(anterior);
    }

    void dataCheckRadioCombo()
    {
        MemTable t;
        tabelaPessoas(t, 1);
        DataSource ds(nullptr, &t);
        DBDateEdit d;
        d.bind(&ds, "Nasc");
        // Eight digits make a whole date and are stored at once.
        QTest::keyClicks(d.lineEdit(), "31122001");
        QCOMPARE(t.fieldByName("Nasc")->asDate(), QDate(2001, 12, 31));
        d.lineEdit()->clear();
        // Four digits are incomplete, so the field becomes null and the date property is an
        // invalid QDate.
        QTest::keyClicks(d.lineEdit(), "3113");
        QVERIFY(t.fieldByName("Nasc")->isNull()); // incomplete: no date
        QCOMPARE(d.property("date").toDate(), QDate());

        // Ativo is null in the row, so the box starts unchecked. The click at x = 5 hits its
        // indicator and writes true.
        DBCheckBox cb("Ativo");
        cb.bind(&ds, "Ativo");
        QVERIFY(!cb.isChecked());
        QTest::mouseClick(&cb, Qt::LeftButton, {}, QPoint(5, cb.height() / 2));
        QVERIFY(t.fieldByName("Ativo")->asBoolean());

        // Bound to the integer Filial, the selected item index is the field's value. Row 1 has
        // Filial 1, so "Receita" is selected, and clicking item0 writes 0.
        DBRadioGroup rg("Tipo", {"Despesa", "Receita"}, 2);
        rg.bind(&ds, "Filial");
        QCOMPARE(rg.itemIndex(), 1); // row 1 has Filial 1
        rg.findChild<QAbstractButton*>("item0")->click();
        QCOMPARE(t.fieldByName("Filial")->asInteger(), 0);

        DBComboBox uf;
        uf.addItems({"", "SP", "MG"});
        // Nome holds "NOME 00001", which is not in the list, so no item is current.
        uf.bind(&ds, "Nome");
        QCOMPARE(uf.currentIndex(), -1);
        uf.setCurrentIndex(2);
        // Qt only emits activated for user choices, not for setCurrentIndex, so it is emitted by
        // hand to make the combo write "MG".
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
        // All 50 rows are in the model, with a fixed row height of 20.
        QCOMPARE(g.model()->rowCount(), 50);
        QCOMPARE(g.verticalHeader()->defaultSectionSize(), 20);
        QCOMPARE(g.verticalHeader()->sectionResizeMode(0), QHeaderView::Fixed);
        // Model row 2 is the third record, with Valor 3,00 in Brazilian format. The third column's
        // header is its given title, not the field name.
        QCOMPARE(g.model()->index(2, 1).data().toString(), QString("3,00"));
        QCOMPARE(g.model()->headerData(2, Qt::Horizontal).toString(), QString("Desativado"));
        QCOMPARE(g.editTriggers(), QAbstractItemView::NoEditTriggers);
        // Cursor and grid follow each other both ways, and recNo uses the same numbering as the
        // model rows.
        t.setRecNo(10);
        QCOMPARE(g.currentIndex().row(), 10);
        g.setCurrentIndex(g.model()->index(20, 0));
        QCOMPARE(t.recNo(), 20);
        QSignalSpy titulo(&g, &DBGrid::titleClicked);
        // A click 5 pixels into section 1's header emits titleClicked, with the field name "Valor"
        // as the second argument.
        QTest::mouseClick(g.horizontalHeader()->viewport(), Qt::LeftButton, {},
                          QPoint(g.horizontalHeader()->sectionViewportPosition(1) + 5, 5));
        QCOMPARE(titulo.count(), 1);
        QCOMPARE(titulo.at(0).at(1).toString(), QString("Valor"));
        // Widths survive a new result
        g.setColumnWidth(0, 222);
        // "Valor:D" sorts by Valor in descending order, so row 0 becomes "NOME 00050". The width
        // set by hand is kept through the new order.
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
        // The spare width is the viewport width minus the 210 pixels of columns and 20 kept free,
        // split equally with integer division. With a 380-pixel viewport, extra is (380 - 230) / 3
        // = 50, giving widths 100, 150 and 110.
        const int cw = g.viewport()->width();
        RedimensionaDBGrid(&g);
        const int extra = (cw - 210 - 20) / 3;
        QCOMPARE(g.columnWidth(0), 50 + extra);
        QCOMPARE(g.columnWidth(2), 60 + extra);
        // Column 0 is widened until the columns add up to the grid's full 400 pixels. In that case
        // RedimensionaDBGrid leaves the widths as they are.
        g.setColumnWidth(0, 400 - g.columnWidth(1) - g.columnWidth(2));
        QCOMPARE(g.columnsWidth(), g.width());
        const int antes = g.columnWidth(0);
        RedimensionaDBGrid(&g);
        QCOMPARE(g.columnWidth(0), antes);
        // Too narrow: the columns shrink (the division truncates toward zero).
        g.setColumns({{"Num", "Num", 300}, {"Nome", "Nome", 300}});
        RedimensionaDBGrid(&g);
        QCOMPARE(g.columnWidth(0), 300 + (cw - 600 - 20) / 2);
        // A hidden grid is left untouched.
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
        // With nothing chosen, the key is -1 and the text is empty.
        QCOMPARE(c.keyValue(), qint64(-1));
        QCOMPARE(c.displayText(), QString());
        // Setting the key writes it to the bound record's field.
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
        // Time to load the list source and open the popup, measured against 300 ms.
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
        // "NOME 0999" matches NOME 09990 to NOME 09999, ten completions, and the time to type it
        // is measured against 500 ms. Down then Return takes the first of them, key 9990.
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
        // Keys are the list indexes 0 to 4. "servicos" matches SERVICOS whole, regardless of case.
        // "VEN" and "ve" pick VENDAS (1) before "VENDAS A PRAZO" (4). "ALUG" appears only inside
        // "RECEITA DE ALUGUEL" (3). "XYZ" leaves the starting key 0.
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
        // Starts at 0, so the "nada" row expects the key to stay unchanged.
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
        // With EnterAsTab, Return or Tab both leave the combo and move the focus to depois, which
        // the test waits for.
        new EnterAsTab(&w);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        c->setFocus();
        c->lineEdit()->selectAll();
        QTest::keyClicks(c->lineEdit(), digitado);
        // The key goes to the completer's popup when typing opened it, otherwise to the line edit.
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
        // Not auto-default, so the Return press below comes only from EnterAsTab treating a
        // focused button.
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
        // The keypad Enter moves on like Return.
        QTest::keyClick(b, Qt::Key_Enter, Qt::KeypadModifier);
        QVERIFY(c->hasFocus());
        // On a check box, Return moves the focus on and does not toggle the box.
        QTest::keyClick(c, Qt::Key_Return);
        QVERIFY(ok->hasFocus());
        QVERIFY(!c->isChecked());
        QTest::keyClick(ok, Qt::Key_Return);
        QCOMPARE(cliques, 1);
        // A disabled button is not clicked, so the count stays at 1.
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
