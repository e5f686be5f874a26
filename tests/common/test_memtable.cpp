/*
 * Tests MemTable's cursor, its edit states, field conversions and display formats, locate and
 * lookup, sorting by field lists and named indexes, setData copies, the Qt signals views listen
 * to, the bulk Loader, and behaviour with many rows and under a local clock that skips midnight.
 * The Clients fixture opens a six-field table and its add helper appends and posts one row per
 * call; keys walks the visible rows with the cursor, while names reads them by row number through
 * stringAt, so both access paths are checked against the same order. Sorting is also checked
 * against a stable reference sort computed in the test.
 */
#include "dataset/MemTable.h"

#include <QSignalSpy>
#include <ctime>
#include <gtest/gtest.h>
#include <limits>
#include <numeric>
#include <optional>
#include <random>

using namespace orv;

namespace {

// Runs stmt and requires it to throw orv::Error whose message equals text exactly; other exception
// types escape the macro. The do/while(0) wrapper makes a use followed by a semicolon act as one
// statement, including inside if/else.
#define EXPECT_ERROR(stmt, text)                                                                             \
    do {                                                                                                     \
        try {                                                                                                \
            stmt;                                                                                            \
            ADD_FAILURE() << "no error from " #stmt;                                                         \
        } catch (const orv::Error& e) {                                                                      \
            EXPECT_EQ(e.message().toStdString(), std::string(text));                                         \
        }                                                                                                    \
    } while (0)

// A client-like table: key, branch, name, date, amount, flag.
struct Clients : ::testing::Test
{
    // Fields set in SetUp sit at indexes 0 to 5; names() and the row accessors use index 2 for the
    // name and 4 for the limit.
    MemTable t;
    void SetUp() override
    {
        t.addField("T04_NumCliente", FieldType::Integer);
        t.addField("T04_NumFilial", FieldType::Integer);
        t.addField("T04_Nome", FieldType::String, 20);
        t.addField("T04_Cadastro", FieldType::Date);
        t.addField("T04_Limite", FieldType::Money);
        t.addField("T04_Desativado", FieldType::Boolean);
        t.open();
    }
    // Appends and posts one row. A null name leaves T04_Nome null; the registration day is key %
    // 28 + 1 in January, so key 20 gets day 21, which LocateAndLookup searches for. The limit text
    // goes through Money::parse and is dereferenced unchecked, so it must parse.
    void add(int key, int branch, const QString& name, bool off = false, const char* limit = "0")
    {
        t.append();
        t.fieldByName("T04_NumCliente")->setAsInteger(key);
        t.fieldByName("T04_NumFilial")->setAsInteger(branch);
        if (!name.isNull()) t.fieldByName("T04_Nome")->setAsString(name);
        t.fieldByName("T04_Cadastro")->setAsDate(QDate(2024, 1, key % 28 + 1));
        t.fieldByName("T04_Limite")->setAsMoney(*Money::parse(std::string_view(limit)));
        t.fieldByName("T04_Desativado")->setAsBoolean(off);
        t.post();
    }
    // The keys of the visible rows, walked the classic way.
    std::vector<int> keys()
    {
        std::vector<int> out;
        for (t.first(); !t.eof(); t.next())
            out.push_back(t.fieldByName("t04_numcliente")->asInteger());
        return out;
    }
    std::vector<QString> names()
    {
        std::vector<QString> out;
        // Reads by row number through stringAt, so the visible order is checked without moving the
        // cursor.
        for (int r = 0; r < t.recordCount(); ++r)
            out.push_back(t.stringAt(r, 2).toString());
        return out;
    }
};

} // namespace

TEST_F(Clients, CursorLoopsAndEnds)
{
    // An empty open table is already at eof, so a first/eof/next loop runs no iterations.
    EXPECT_TRUE(t.isEmpty());
    EXPECT_TRUE(t.eof());
    EXPECT_EQ(keys(), std::vector<int>{});
    add(1, 0, "Ana");
    add(2, 0, "Bia");
    add(3, 1, "Caio");
    EXPECT_EQ(keys(), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(t.recordCount(), 3);

    t.first();
    EXPECT_TRUE(t.bof());
    EXPECT_FALSE(t.eof());
    t.next();
    t.next();
    EXPECT_FALSE(t.eof());
    // recNo is zero-based: two nexts from the first row reach index 2, the last of three.
    EXPECT_EQ(t.recNo(), 2);
    t.next(); // past the last row: eof, cursor stays on the last one
    EXPECT_TRUE(t.eof());
    EXPECT_EQ(t.fieldByName("T04_Nome")->asString(), "Caio");

    std::vector<int> back;
    // prior from index 0 sets bof, ending the loop after the first row, so the walk yields the
    // keys in reverse.
    for (t.last(); !t.bof(); t.prior())
        back.push_back(t.fieldByName("T04_NumCliente")->asInteger());
    EXPECT_EQ(back, (std::vector<int>{3, 2, 1}));

    // setRecNo takes the same zero-based index, so 1 is the second row, key 2, and eof is cleared.
    t.setRecNo(1);
    EXPECT_EQ(t.fieldByName("T04_NumCliente")->asInteger(), 2);
    EXPECT_FALSE(t.eof());

    // close drops the rows and keeps the fields, so the open below gives an empty table with the
    // same six fields.
    t.close();
    EXPECT_TRUE(t.isEmpty());
    EXPECT_TRUE(t.eof());
    EXPECT_EQ(t.recordCount(), 0);
    EXPECT_EQ(t.fieldCount(), 6); // fields survive a close
    t.open();
    EXPECT_TRUE(t.isEmpty());
}

// deleteRecord leaves the cursor on the row that followed the deleted one, so the loop calls next
// only when it keeps a row; seen must still list every key once.
TEST_F(Clients, DeleteInsideALoopVisitsEveryRowOnce)
{
    for (int k = 1; k <= 6; ++k)
        add(k, k % 2, QString("C%1").arg(k));
    std::vector<int> seen;
    t.first();
    while (!t.eof()) {
        const int k = t.fieldByName("T04_NumCliente")->asInteger();
        seen.push_back(k);
        if (k % 2 == 0)
            t.deleteRecord();
        else
            t.next();
    }
    EXPECT_EQ(seen, (std::vector<int>{1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(keys(), (std::vector<int>{1, 3, 5}));
}

TEST_F(Clients, StatesAndTheirErrors)
{
    // A freshly opened table is in Browse; post and field writes need Edit or Insert, and deleting
    // with no rows raises.
    EXPECT_EQ(t.state(), TableState::Browse);
    EXPECT_ERROR(t.post(), "A tabela não está em modo de edição ou inclusão.");
    EXPECT_ERROR(t.fieldByName("T04_Nome")->setAsString("x"),
                 "A tabela não está em modo de edição ou inclusão.");
    EXPECT_ERROR(t.deleteRecord(), "Operação não permitida em uma tabela vazia.");
    EXPECT_ERROR(t.fieldByName("T04_Nada"), "Campo 'T04_Nada' não encontrado.");
    // findField is the non-throwing lookup and returns nullptr for an unknown name, also ignoring
    // case.
    EXPECT_EQ(t.findField("t04_nada"), nullptr);
    EXPECT_ERROR(t.addField("X", FieldType::Integer),
                 "Não é possível alterar os campos de uma tabela aberta.");

    // Editing an empty table starts a new row.
    t.edit();
    // With no row to edit, edit opens a new row in Insert state.
    EXPECT_EQ(t.state(), TableState::Insert);
    t.fieldByName("T04_NumCliente")->setAsInteger(7);
    t.post();
    EXPECT_EQ(t.recordCount(), 1);

    t.edit();
    EXPECT_EQ(t.state(), TableState::Edit);
    t.fieldByName("T04_NumCliente")->setAsInteger(8);
    EXPECT_EQ(t.fieldByName("T04_NumCliente")->asInteger(), 8); // reads the edit buffer
    EXPECT_EQ(t.intAt(0, 0), 7);                                // storage untouched until post
    t.cancel();
    EXPECT_EQ(t.state(), TableState::Browse);
    EXPECT_EQ(t.fieldByName("T04_NumCliente")->asInteger(), 7);

    // An untouched append is dropped when the cursor moves; a modified one is posted.
    t.append();
    // Moving the cursor during an append with no field set discards the new row, so the count
    // stays 1; in the next step one value set makes the same move post it.
    t.first();
    EXPECT_EQ(t.recordCount(), 1);
    t.append();
    t.fieldByName("T04_NumCliente")->setAsInteger(9);
    t.first();
    EXPECT_EQ(t.recordCount(), 2);

    // Delete while inserting only cancels the insert.
    t.append();
    t.deleteRecord();
    EXPECT_EQ(t.recordCount(), 2);

    t.close();
    // After close the state is Inactive and row operations raise.
    EXPECT_EQ(t.state(), TableState::Inactive);
    EXPECT_ERROR(t.append(), "Operação não permitida em uma tabela fechada.");
    MemTable empty;
    // open refuses a table with no fields.
    EXPECT_ERROR(empty.open(), "A tabela não tem campos definidos.");
}

TEST_F(Clients, InsertGoesBeforeTheCurrentRow)
{
    add(1, 0, "A");
    add(3, 0, "C");
    t.setRecNo(1);
    // insert places the new row before the current one at index 1, so key 2 lands between 1 and 3
    // and the cursor stays at index 1, now on the new row.
    t.insert();
    t.fieldByName("T04_NumCliente")->setAsInteger(2);
    t.post();
    EXPECT_EQ(t.recNo(), 1);
    EXPECT_EQ(keys(), (std::vector<int>{1, 2, 3}));
    t.first();
    t.insert();
    t.fieldByName("T04_NumCliente")->setAsInteger(0);
    t.post();
    EXPECT_EQ(keys(), (std::vector<int>{0, 1, 2, 3}));
}

TEST_F(Clients, FieldConversionsAndDisplay)
{
    t.append();
    Field* key = t.fieldByName("T04_NumCliente");
    Field* name = t.fieldByName("T04_Nome");
    Field* date = t.fieldByName("T04_Cadastro");
    Field* limit = t.fieldByName("T04_Limite");
    Field* off = t.fieldByName("T04_Desativado");
    // In a fresh appended row every field is null; the typed readers give zero, empty text, an
    // invalid date or false, and value() an invalid QVariant.
    EXPECT_TRUE(key->isNull());
    EXPECT_EQ(key->asInteger(), 0);
    EXPECT_EQ(name->asString(), "");
    EXPECT_FALSE(date->asDate().isValid());
    EXPECT_FALSE(off->asBoolean());
    EXPECT_EQ(key->value(), QVariant());

    // Integer text is trimmed before parsing; trailing letters raise, and empty text sets the
    // field back to null.
    key->setAsString(" 42 ");
    EXPECT_EQ(key->asInteger(), 42);
    EXPECT_EQ(key->asString(), "42");
    EXPECT_ERROR(key->setAsString("4x"), "'4x' não é um valor inteiro válido.");
    key->setAsString("");
    EXPECT_TRUE(key->isNull());
    key->setValue(QVariant(12));

    name->setAsString("Um nome bem maior que vinte letras");
    EXPECT_EQ(name->asString(), "Um nome bem maior qu"); // cut to the size
    // A string field read as integer parses its text.
    name->setAsString("123");
    EXPECT_EQ(name->asInteger(), 123);

    // Money text takes '.' as thousands separator and ',' as decimal, so "1.234,56" is 1234.56.
    // asString gives '.' as decimal, displayText a comma without grouping, and the "###,##0.00"
    // format adds '.' grouping and two decimals.
    limit->setAsString("1.234,56");
    EXPECT_EQ(limit->asMoney(), *Money::parse(std::string_view("1234.56")));
    EXPECT_EQ(limit->asString(), "1234.56");
    EXPECT_DOUBLE_EQ(limit->asFloat(), 1234.56);
    EXPECT_EQ(limit->displayText(), "1234,56");
    limit->setDisplayFormat("###,##0.00");
    EXPECT_EQ(limit->displayText(), "1.234,56");
    // A float written to a Money field reads back as exactly 0.1 through both asMoney and value().
    limit->setAsFloat(0.1);
    EXPECT_EQ(limit->asMoney().toString(), "0.1");
    EXPECT_EQ(limit->value().value<Money>().toString(), "0.1");
    EXPECT_ERROR(limit->setAsString("abc"), "'abc' não é um valor numérico válido.");

    // Dates accept dd/MM/yyyy and ISO text; asString and displayText give dd/MM/yyyy, and an
    // impossible day raises.
    date->setAsString("05/03/2024");
    EXPECT_EQ(date->asDate(), QDate(2024, 3, 5));
    EXPECT_EQ(date->displayText(), "05/03/2024");
    EXPECT_EQ(date->asDateTime(), QDateTime(QDate(2024, 3, 5), QTime(0, 0)));
    date->setAsString("2024-12-31");
    EXPECT_EQ(date->asString(), "31/12/2024");
    EXPECT_ERROR(date->setAsString("31/02/2024"), "'31/02/2024' não é uma data válida.");

    off->setAsString("True");
    EXPECT_TRUE(off->asBoolean());
    EXPECT_EQ(off->displayText(), "True");
    // A "Sim;Não" format shows its first part for true; asString ignores the format and still
    // gives True or False.
    off->setDisplayFormat("Sim;Não");
    EXPECT_EQ(off->displayText(), "Sim");
    off->setValue(false);
    EXPECT_EQ(off->asString(), "False");
    t.post();

    // Row accessors read posted storage. The limit shows "0,10" because the "###,##0.00" format
    // set on the field earlier still applies.
    EXPECT_EQ(t.displayTextAt(0, 4), "0,10");
    EXPECT_EQ(t.valueAt(0, 0), QVariant(12));
    EXPECT_EQ(t.dateAt(0, 3), QDate(2024, 12, 31));
    EXPECT_EQ(t.moneyAt(0, 4), *Money::parse(std::string_view("0.1")));
}

// Covers DateTime, Float and Blob: a DateTime's displayText drops the milliseconds, Float text
// accepts a decimal comma, and the Blob keeps its zero byte because the QByteArray is built with
// an explicit length of 2.
TEST(MemTableFields, DateTimeAndFloat)
{
    MemTable t;
    t.addField("Quando", FieldType::DateTime);
    t.addField("Taxa", FieldType::Float);
    t.addField("Dados", FieldType::Blob);
    t.open();
    t.append();
    const QDateTime when(QDate(2023, 7, 1), QTime(13, 45, 10, 250));
    t.field(0)->setAsDateTime(when);
    t.field(1)->setAsString("2,5");
    t.field(2)->setAsBytes(QByteArray("\x00\x01", 2));
    t.post();
    EXPECT_EQ(t.field(0)->asDateTime(), when);
    EXPECT_EQ(t.field(0)->displayText(), "01/07/2023 13:45:10");
    EXPECT_EQ(t.field(0)->asDate(), QDate(2023, 7, 1));
    EXPECT_DOUBLE_EQ(t.field(1)->asFloat(), 2.5);
    EXPECT_EQ(t.field(1)->displayText(), "2,5");
    EXPECT_EQ(t.field(2)->asBytes(), QByteArray("\x00\x01", 2));
    EXPECT_EQ(t.dateTimeAt(0, 0), when);
}

TEST_F(Clients, CopyRecordMatchesNamesIgnoringCase)
{
    // Source row: key 5, branch 2, name Eva, disabled, limit 10.5.
    add(5, 2, "Eva", true, "10.5");
    MemTable other;
    other.addField("t04_numcliente", FieldType::LargeInt);
    other.addField("T04_NOME", FieldType::String, 2);
    other.addField("T04_Limite", FieldType::String);
    other.addField("Extra", FieldType::Integer);
    other.open();
    other.append();
    other.fieldByName("Extra")->setAsInteger(99);
    // copyRecord fills each target field whose name matches a source field ignoring case,
    // converting to the target type (Integer to LargeInt, Money to String) and cutting to the
    // target size; target fields without a match, like Extra, keep their values.
    other.copyRecord(t);
    other.post();
    EXPECT_EQ(other.fieldByName("T04_NumCliente")->asLargeInt(), 5);
    EXPECT_EQ(other.fieldByName("T04_Nome")->asString(), "Ev"); // cut to the target's size
    EXPECT_EQ(other.fieldByName("T04_Limite")->asString(), "10.5");
    EXPECT_EQ(other.fieldByName("Extra")->asInteger(), 99);

    // Browsing: copyRecord edits the current row.
    other.copyRecord(t);
    EXPECT_EQ(other.state(), TableState::Edit);
    other.post();
    EXPECT_EQ(other.recordCount(), 1);
}

TEST_F(Clients, LocateAndLookup)
{
    // Rows 0 to 3 hold keys 10, 20, 30 and 40; key 40 has a null name.
    add(10, 0, "Álvaro", false, "100");
    add(20, 1, "beatriz", false, "250.5");
    add(30, 1, "Beatriz", true, "0");
    add(40, 3, QString(), false, "7");

    // locate moves the cursor to the first match and returns true; when nothing matches the cursor
    // does not move.
    EXPECT_TRUE(t.locate("T04_NumCliente", 30));
    EXPECT_EQ(t.recNo(), 2);
    EXPECT_FALSE(t.locate("T04_NumCliente", 31));
    EXPECT_EQ(t.recNo(), 2);                                // a failed locate leaves the cursor
    // Search values of other types than the field's are compared by value: text, a double and a
    // Money value all find integer keys, and "250,50" with a decimal comma finds the limit 250.5;
    // text that is not a number simply finds nothing.
    EXPECT_TRUE(t.locate("t04_numcliente", QString("20"))); // text key against a number
    EXPECT_EQ(t.recNo(), 1);
    EXPECT_TRUE(t.locate("T04_NumCliente", 10.0));
    EXPECT_TRUE(t.locate("T04_NumCliente", QVariant::fromValue(Money::fromInt(40))));
    EXPECT_EQ(t.recNo(), 3);
    EXPECT_TRUE(t.locate("T04_Limite", 7));
    EXPECT_TRUE(t.locate("T04_Limite", QString("250,50")));
    EXPECT_EQ(t.recNo(), 1);
    EXPECT_TRUE(t.locate("T04_Limite", 250.5));
    EXPECT_FALSE(t.locate("T04_Limite", QString("abc")));

    // Semicolon-separated fields take a QVariantList with one value per field; {1, true} matches
    // branch 1 and disabled, which is key 30. A single value for two fields raises.
    EXPECT_TRUE(t.locate("T04_NumFilial;T04_Desativado", QVariantList{1, true}));
    EXPECT_EQ(t.fieldByName("T04_NumCliente")->asInteger(), 30);
    // By default matching is exact and case-sensitive, so "Beatriz" finds row 2 past "beatriz". In
    // these calls the first option flag makes matching ignore case and the second also accepts a
    // prefix, as "álv" finding "Álvaro".
    EXPECT_TRUE(t.locate("T04_Nome", "Beatriz"));
    EXPECT_EQ(t.recNo(), 2);
    EXPECT_TRUE(t.locate("T04_Nome", "BEATRIZ", {true, false}));
    EXPECT_EQ(t.recNo(), 1);
    EXPECT_TRUE(t.locate("T04_Nome", "álv", {true, true}));
    EXPECT_EQ(t.recNo(), 0);
    // An invalid QVariant matches a null field, here key 40's name at row 3.
    EXPECT_TRUE(t.locate("T04_Nome", QVariant()));
    EXPECT_EQ(t.recNo(), 3);
    // Key 20 was registered on day 21 (20 % 28 + 1); a QDate and the dd/MM/yyyy text both find it.
    EXPECT_TRUE(t.locate("T04_Cadastro", QDate(2024, 1, 21)));
    EXPECT_TRUE(t.locate("T04_Cadastro", QString("21/01/2024")));
    EXPECT_ERROR(t.locate("T04_NumFilial;T04_Desativado", 1),
                 "Número de valores diferente do número de campos em 'T04_NumFilial;T04_Desativado'.");
    EXPECT_ERROR(t.locate("Nada", 1), "Campo 'Nada' não encontrado.");

    // lookup returns the result field's value for the first match, a QVariantList when several
    // result fields are named, and an invalid QVariant when nothing matches, all without moving
    // the cursor.
    t.first();
    EXPECT_EQ(t.lookup("T04_NumCliente", 20, "T04_Nome"), QVariant(QString("beatriz")));
    EXPECT_EQ(t.lookup("T04_NumCliente", 20, "T04_Nome;T04_NumFilial"),
              QVariant(QVariantList{QString("beatriz"), 1}));
    EXPECT_FALSE(t.lookup("T04_NumCliente", 99, "T04_Nome").isValid());
    EXPECT_EQ(t.recNo(), 0); // lookup does not move
}

TEST_F(Clients, SortIgnoringCaseAndAccentsIsStable)
{
    const QStringList in{"bruno", "ALVARO", "Ágata", "álvaro", "Alvaro", "Bruno", "zeca", "Émile", "agata"};
    int k = 0;
    for (const QString& n : in)
        add(++k, 0, n);
    add(++k, 0, QString()); // null name

    // ":N" orders ignoring case and accents. Ties keep insertion order, so ALVARO, álvaro and
    // Alvaro stay as added, and the null name comes first.
    t.setIndexFieldNames("T04_Nome:N");
    EXPECT_EQ(t.indexFieldNames(), "T04_Nome:N");
    // Equal keys keep the order they were added in; nulls first.
    EXPECT_EQ(names(), (std::vector<QString>{"", "Ágata", "agata", "ALVARO", "álvaro", "Alvaro", "bruno",
                                             "Bruno", "Émile", "zeca"}));
    EXPECT_TRUE(t.isNullAt(0, 2));

    // ":DN" reverses the order: zeca, Émile, then the bruno/Bruno tie still in insertion order,
    // with the null name last.
    t.setIndexFieldNames("T04_Nome:DN");
    EXPECT_EQ(names().front(), "zeca");
    EXPECT_EQ(names()[2], "bruno"); // descending keeps ties stable as well
    EXPECT_EQ(names().back(), "");

    // An empty spec returns to insertion order; an unknown field anywhere in a spec raises.
    t.setIndexFieldNames("");
    EXPECT_EQ(names()[0], "bruno");
    EXPECT_ERROR(t.setIndexFieldNames("T04_Nome;Nada"), "Campo 'Nada' não encontrado.");
}

TEST(MemTableSort, FloatsWithNaNAndNegativeZero)
{
    MemTable t;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double values[] = {1.0, nan, -0.0, -2.5, 0.0, -nan, -1e300, 3.0};
    // NaN cannot be typed into a field; a document can carry it. Enough rows for the bulk path,
    // and a three-key order for the comparison path.
    MemTable::Loader ld(t);
    ld.addField({"F", FieldType::Float});
    ld.addField({"K", FieldType::Integer});
    // 160 rows, the eight values repeated 20 times, with K numbering them so the "F;K;K" spec has
    // a tie-breaker.
    for (int rep = 0; rep < 20; ++rep) {
        for (int i = 0; i < 8; ++i) {
            ld.beginRow();
            ld.setFloat(0, values[i]);
            ld.setInt(1, rep * 8 + i);
            ld.endRow();
        }
    }
    ld.finish();
    for (const char* spec : {"F", "F;K;K"}) {
        t.setIndexFieldNames(spec);
        double prev = -std::numeric_limits<double>::infinity();
        bool seenNan = false;
        // Every NaN, of either sign, must come after all numbers, and the numbers must ascend;
        // -0.0 and 0.0 pass in either order since EXPECT_LE treats them as equal.
        for (int r = 0; r < t.recordCount(); ++r) {
            const double f = t.floatAt(r, 0);
            if (std::isnan(f)) {
                seenNan = true;
                continue;
            }
            EXPECT_FALSE(seenNan) << spec << ": a number after NaN at row " << r;
            EXPECT_LE(prev, f) << spec << " row " << r;
            prev = f;
        }
        EXPECT_TRUE(seenNan);
    }
}

TEST_F(Clients, SortByTwoFields)
{
    add(1, 2, "b");
    add(2, 1, "B");
    add(3, 2, "a");
    add(4, 1, "c");
    // Branch first, then name ignoring case: branch 1 holds B (key 2) and c (key 4), branch 2
    // holds a (key 3) and b (key 1), giving {2, 4, 3, 1}. Both descending gives branch 2 with keys
    // 3 then 1, then branch 1 with 4 then 2.
    t.setIndexFieldNames("T04_NumFilial;T04_Nome:N");
    EXPECT_EQ(keys(), (std::vector<int>{2, 4, 3, 1}));
    t.setIndexFieldNames("T04_NumFilial:D;T04_NumCliente:D");
    EXPECT_EQ(keys(), (std::vector<int>{3, 1, 4, 2}));
}

TEST_F(Clients, NamedIndexesToggleLikeGridTitles)
{
    add(2, 0, "b");
    add(1, 0, "c");
    add(3, 0, "a");
    t.last();
    // addIndex(name, fields, descending) defines a named order without applying it; hasIndex
    // matches names ignoring case.
    t.addIndex("T04_Nome_ASC", "T04_Nome", false);
    t.addIndex("T04_Nome_DESC", "T04_Nome", true);
    EXPECT_TRUE(t.hasIndex("t04_nome_asc"));
    // Selecting a named index clears indexFieldNames, and setting field names clears indexName, so
    // one ordering is active at a time.
    t.setIndexName("T04_Nome_ASC");
    EXPECT_EQ(t.indexName(), "T04_Nome_ASC");
    EXPECT_EQ(t.indexFieldNames(), "");
    EXPECT_EQ(keys(), (std::vector<int>{3, 2, 1}));
    t.setIndexName("T04_Nome_DESC");
    EXPECT_EQ(keys(), (std::vector<int>{1, 2, 3}));
    t.setIndexFieldNames("T04_NumCliente");
    EXPECT_EQ(t.indexName(), "");
    EXPECT_EQ(keys(), (std::vector<int>{1, 2, 3}));
    t.setIndexName("T04_Nome_DESC");
    // Deleting the active index clears indexName and restores insertion order, 2, 1, 3.
    t.deleteIndex("T04_Nome_DESC");
    EXPECT_FALSE(t.hasIndex("T04_Nome_DESC"));
    EXPECT_EQ(t.indexName(), "");
    EXPECT_EQ(keys(), (std::vector<int>{2, 1, 3})); // back to the natural order
    EXPECT_ERROR(t.setIndexName("Nada"), "Índice 'Nada' não encontrado.");
}

TEST_F(Clients, SortChangeKeepsTheCurrentRow)
{
    add(2, 0, "b");
    add(1, 0, "c");
    add(3, 0, "a");
    // The cursor is on key 1 at index 1; after sorting by key it is still on key 1, now at index
    // 0.
    t.setRecNo(1); // key 1
    t.setIndexFieldNames("T04_NumCliente");
    EXPECT_EQ(t.recNo(), 0);
    EXPECT_EQ(t.fieldByName("T04_NumCliente")->asInteger(), 1);
}

TEST_F(Clients, PostedRowsTakeTheirPlaceInSortAndFilter)
{
    // Keys 10 to 50 with branch k % 2, so keys 10, 30 and 50 are in branch 1, which the filter
    // keeps.
    for (int k = 1; k <= 5; ++k)
        add(k * 10, k % 2, QString("N%1").arg(k));
    t.setIndexFieldNames("T04_NumCliente:D");
    t.setFilter("T04_NumFilial = 1");
    t.setFiltered(true);
    EXPECT_EQ(keys(), (std::vector<int>{50, 30, 10}));

    // An edited key moves the row and the cursor with it.
    ASSERT_TRUE(t.locate("T04_NumCliente", 10));
    // Changing key 10 to 60 under a descending sort moves the row to the top, and the cursor
    // follows it to index 0.
    t.edit();
    t.fieldByName("T04_NumCliente")->setAsInteger(60);
    t.post();
    EXPECT_EQ(t.recNo(), 0);
    EXPECT_EQ(t.fieldByName("T04_NumCliente")->asInteger(), 60);
    EXPECT_EQ(keys(), (std::vector<int>{60, 50, 30}));

    // A row that stops matching the filter leaves the visible rows.
    ASSERT_TRUE(t.locate("T04_NumCliente", 50));
    // Moving key 50 to branch 0 hides it; the cursor stays at index 1, which now holds key 30.
    t.edit();
    t.fieldByName("T04_NumFilial")->setAsInteger(0);
    t.post();
    EXPECT_EQ(t.recordCount(), 2);
    EXPECT_EQ(t.recNo(), 1);
    EXPECT_EQ(t.fieldByName("T04_NumCliente")->asInteger(), 30);

    // New rows: inserted in order when they match, invisible when they do not.
    t.append();
    // A new matching row is placed by the sort, 35 between 60 and 30, and the cursor stays on it;
    // key 36 in branch 2 is stored but hidden.
    t.fieldByName("T04_NumCliente")->setAsInteger(35);
    t.fieldByName("T04_NumFilial")->setAsInteger(1);
    t.post();
    EXPECT_EQ(t.fieldByName("T04_NumCliente")->asInteger(), 35);
    t.append();
    t.fieldByName("T04_NumCliente")->setAsInteger(36);
    t.fieldByName("T04_NumFilial")->setAsInteger(2);
    t.post();
    EXPECT_EQ(keys(), (std::vector<int>{60, 35, 30}));

    t.setFiltered(false);
    // Unfiltered, all seven rows appear in descending key order.
    EXPECT_EQ(keys(), (std::vector<int>{60, 50, 40, 36, 35, 30, 20}));
    t.setIndexFieldNames("");
    // In insertion order the edited key 60 keeps the slot key 10 was added in, and the appended 35
    // and 36 come last.
    EXPECT_EQ(keys(), (std::vector<int>{60, 20, 30, 40, 50, 35, 36}));
}

// Rows with equal sort keys stay in the order they were added, and a posted edit keeps that rank:
// after key 3 becomes "x" it follows 1 and 2, and re-posting key 1 with the same name keeps it
// first.
TEST_F(Clients, EqualKeysKeepInsertionOrderAfterEdits)
{
    add(1, 0, "x");
    add(2, 0, "x");
    add(3, 0, "y");
    t.setIndexFieldNames("T04_Nome");
    ASSERT_TRUE(t.locate("T04_NumCliente", 3));
    t.edit();
    t.fieldByName("T04_Nome")->setAsString("x");
    t.post();
    EXPECT_EQ(keys(), (std::vector<int>{1, 2, 3}));
    ASSERT_TRUE(t.locate("T04_NumCliente", 1));
    t.edit();
    t.fieldByName("T04_Nome")->setAsString("x");
    t.post();
    EXPECT_EQ(keys(), (std::vector<int>{1, 2, 3}));
}

TEST_F(Clients, SetDataCopiesStructureAndRows)
{
    add(1, 0, "Ana", false, "1.5");
    add(2, 1, "Bia");
    add(3, 1, "Caio");
    // The ",0.00" format travels with the fields, which is why the copy later shows "1,50".
    t.fieldByName("T04_Limite")->setDisplayFormat(",0.00");
    t.setFilter("T04_NumFilial = 1");
    t.setFiltered(true);

    // Before setData the copy has an unrelated field, a sort on it and its own filter.
    MemTable copy;
    copy.addField("Old", FieldType::Integer);
    copy.setIndexFieldNames("Old");
    copy.setFilter("T04_NumCliente > 1");
    copy.setFiltered(true);
    // setData replaces the fields, so Old disappears, and takes every source row regardless of the
    // source's filter; the copy's own filter "T04_NumCliente > 1" then leaves keys 2 and 3, with
    // the cursor on the first.
    copy.setData(t);
    EXPECT_TRUE(copy.active());
    EXPECT_EQ(copy.fieldCount(), 6);
    EXPECT_EQ(copy.findField("Old"), nullptr);
    EXPECT_EQ(copy.recordCount(), 2); // all source rows, through the copy's own filter
    EXPECT_EQ(copy.recNo(), 0);
    EXPECT_EQ(copy.fieldByName("T04_Nome")->asString(), "Bia");
    copy.setFiltered(false);
    EXPECT_EQ(copy.recordCount(), 3);
    EXPECT_EQ(copy.displayTextAt(0, 4), "1,50");

    // Independent copies.
    copy.first();
    // Editing the copy leaves the source row unchanged, so the two tables share no rows.
    copy.edit();
    copy.fieldByName("T04_Nome")->setAsString("Zé");
    copy.post();
    t.setFiltered(false);
    EXPECT_EQ(t.stringAt(0, 2), u"Ana");

    // Loading the same structure again keeps the copy's fields and what was set on them.
    Field* nome = copy.fieldByName("T04_Nome");
    nome->setDisplayFormat("x");
    QSignalSpy structure(&copy, &MemTable::structureChanged);
    // With an identical structure, setData keeps the existing Field objects and their settings and
    // emits no structureChanged; only the rows are replaced.
    copy.setData(t);
    EXPECT_EQ(copy.fieldByName("T04_Nome"), nome);
    EXPECT_EQ(nome->displayFormat(), "x");
    EXPECT_EQ(structure.count(), 0);
    EXPECT_EQ(copy.recordCount(), 3);

    // emptyDataSet removes the rows but keeps the table open with its fields.
    copy.emptyDataSet();
    EXPECT_TRUE(copy.active());
    EXPECT_TRUE(copy.isEmpty());
    EXPECT_EQ(copy.fieldCount(), 6);
    copy.append();
    copy.copyRecord(t);
    copy.post();
    EXPECT_EQ(copy.recordCount(), 1);
}

TEST_F(Clients, SignalsForViews)
{
    // Registering TableState lets QSignalSpy store the stateChanged arguments.
    qRegisterMetaType<orv::TableState>("orv::TableState");
    add(1, 0, "a");
    add(2, 0, "b");
    QSignalSpy reset(&t, &MemTable::rowsReset);
    QSignalSpy changed(&t, &MemTable::rowChanged);
    QSignalSpy inserted(&t, &MemTable::rowInserted);
    QSignalSpy removed(&t, &MemTable::rowRemoved);
    QSignalSpy current(&t, &MemTable::currentRowChanged);
    QSignalSpy state(&t, &MemTable::stateChanged);
    QSignalSpy value(&t, &MemTable::fieldValueChanged);
    QSignalSpy structure(&t, &MemTable::structureChanged);

    t.first();
    t.edit();
    t.fieldByName("T04_Nome")->setAsString("c");
    // Exactly one fieldValueChanged, carrying field index 2 of T04_Nome; the post then emits
    // rowChanged for row 0 and two stateChanged, for Edit and back to Browse.
    ASSERT_EQ(value.count(), 1);
    EXPECT_EQ(value.at(0).at(0).toInt(), 2);
    t.post();
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.at(0).at(0).toInt(), 0);
    EXPECT_EQ(state.count(), 2); // Edit, Browse

    // Changing the sort emits a single rowsReset.
    t.setIndexFieldNames("T04_Nome");
    EXPECT_EQ(reset.count(), 1);

    // A posted edit that moves the row: removed at the old place, inserted at the new one.
    t.first(); // "b"
    // Rows sort as b, c; renaming b to z moves it from row 0 to row 1, reported as rowRemoved(0)
    // then rowInserted(1), and the cursor follows it.
    t.edit();
    t.fieldByName("T04_Nome")->setAsString("z");
    t.post();
    ASSERT_EQ(removed.count(), 1);
    EXPECT_EQ(removed.at(0).at(0).toInt(), 0);
    ASSERT_EQ(inserted.count(), 1);
    EXPECT_EQ(inserted.at(0).at(0).toInt(), 1);
    EXPECT_EQ(t.recNo(), 1);

    t.deleteRecord();
    EXPECT_EQ(removed.count(), 2);

    current.clear();
    reset.clear();
    // disableControls nests: after two calls the first enableControls still leaves controls
    // disabled and emits nothing; the second emits one rowsReset and one currentRowChanged for the
    // current index 1 in place of a signal per change.
    t.disableControls();
    t.disableControls();
    for (int k = 10; k < 20; ++k)
        add(k, 0, "x");
    t.first();
    t.next();
    t.enableControls();
    EXPECT_EQ(reset.count(), 0);
    EXPECT_EQ(current.count(), 0);
    EXPECT_TRUE(t.controlsDisabled());
    t.enableControls();
    EXPECT_FALSE(t.controlsDisabled());
    EXPECT_EQ(reset.count(), 1);
    ASSERT_EQ(current.count(), 1);
    EXPECT_EQ(current.at(0).at(0).toInt(), 1);
    EXPECT_EQ(inserted.count(), 1); // nothing leaked while disabled

    t.close();
    // close emits structureChanged at least once.
    EXPECT_GE(structure.count(), 1);
}

TEST(MemTableLoader, BuildsAndOpensOnTheFirstRow)
{
    MemTable t;
    // Field, sort and open state that the Loader must discard.
    t.addField("Old", FieldType::Integer);
    t.setIndexFieldNames("Old");
    t.open();
    {
        // Creating a Loader closes the table and removes its fields immediately.
        MemTable::Loader l(t);
        EXPECT_FALSE(t.active());
        EXPECT_EQ(t.fieldCount(), 0);
        // addField returns the column index that the set* calls take.
        const int id = l.addField({"Id", FieldType::Integer});
        const int name = l.addField({"Nome", FieldType::String, 10});
        const int val = l.addField({"Valor", FieldType::Money});
        const int day = l.addField({"Dia", FieldType::Date});
        const int at = l.addField({"Em", FieldType::DateTime});
        l.reserve(2);
        l.beginRow();
        l.setInt(id, 2);
        l.setStringUtf8(name, "Jo\xc3\xa3o \xf0\x9f\x98\x80");
        l.setMoney(val, Money::fromUnits(1));
        l.setDate(day, QDate(2020, 2, 29));
        l.setDateTime(at, QDate(2020, 3, 1), QTime(23, 59, 58, 5));
        l.endRow();
        l.beginRow();
        // The second row sets only Id and Nome, so Valor, Dia and Em stay null.
        l.setInt(id, 1);
        // The 0xFF byte is not valid UTF-8 and is stored as U+FFFD.
        l.setStringUtf8(name, "bad \xff");
        l.endRow();
        // finish opens the table with the cursor on row 0 and drops the earlier sort, so rows keep
        // load order, Id 2 before Id 1.
        l.finish();
    }
    EXPECT_TRUE(t.active());
    EXPECT_EQ(t.indexFieldNames(), "");
    EXPECT_EQ(t.recordCount(), 2);
    EXPECT_EQ(t.recNo(), 0);
    EXPECT_EQ(t.fieldByName("Nome")->asString(), QString::fromUtf8("João 😀"));
    // A Money field added without sizes gets precision 18 and scale 2.
    EXPECT_EQ(t.fieldDef(2).precision, 18);
    EXPECT_EQ(t.fieldDef(2).scale, 2);
    EXPECT_EQ(t.fieldByName("Valor")->asMoney().units(), 1);
    EXPECT_EQ(t.fieldByName("Dia")->asDate(), QDate(2020, 2, 29));
    EXPECT_EQ(t.fieldByName("Em")->asDateTime(), QDateTime(QDate(2020, 3, 1), QTime(23, 59, 58, 5)));
    t.next();
    EXPECT_EQ(t.fieldByName("Nome")->asString(), QString::fromUtf8("bad \xef\xbf\xbd"));
    EXPECT_TRUE(t.fieldByName("Valor")->isNull());

    {
        MemTable::Loader l(t); // abandoned: closed and without fields
        l.addField({"X", FieldType::Integer});
        l.beginRow();
    }
    EXPECT_FALSE(t.active());
    EXPECT_EQ(t.fieldCount(), 0);
}

TEST(MemTableLoader, ReservedTextAndUtf8InBulk)
{
    MemTable t;
    MemTable::Loader l(t);
    const int name = l.addField({"Nome", FieldType::Memo});
    const int when = l.addField({"Em", FieldType::DateTime});
    const int day = l.addField({"Dia", FieldType::Date});
    l.reserveText(name, 4);   // less than needed: the pool still grows
    l.reserveText(when, 100); // not a text column: ignored
    l.reserveText(99, 100);   // no such column: ignored
    // ASCII runs longer than a word, multi-byte sequences on every offset, broken sequences.
    const std::string texts[] = {
        "abcdefghijklmnopqrstuvwxyz0123456789",
        "0123456\xc3\xa7\xc3\xa3o e ma\xc3\xa7\xc3\xa3 \xe2\x82\xac 12345678 \xf0\x9f\x98\x80!",
        "",
        "trailing half \xe2\x82",
        "overlong \xc0\xaf"
        " and surrogate \xed\xa0\x80 end",
    };
    // Each byte that does not start a valid sequence becomes one replacement character.
    const QString broken[] = {
        QStringView(u"trailing half \uFFFD\uFFFD").toString(),
        QStringView(u"overlong \uFFFD\uFFFD and surrogate \uFFFD\uFFFD\uFFFD end").toString()};
    for (const std::string& s : texts) {
        l.beginRow();
        l.setStringUtf8(name, s);
        l.endRow();
    }
    l.beginRow();
    l.setDateTime(when, QDate(2018, 11, 4), QTime(0, 30, 15, 250));
    l.setDate(day, QDate(2018, 11, 4));
    l.endRow();
    l.finish();
    // Five text rows plus the one date row.
    ASSERT_EQ(t.recordCount(), 6);
    // Valid text must round-trip exactly as QString::fromUtf8 decodes it, the empty string
    // included.
    for (int r = 0; r < 3; ++r) {
        const std::string& s = texts[size_t(r)];
        EXPECT_EQ(t.stringAt(r, name).toString(), QString::fromUtf8(s.data(), qsizetype(s.size()))) << r;
    }
    EXPECT_EQ(t.stringAt(3, name).toString(), broken[0]);
    EXPECT_EQ(t.stringAt(4, name).toString(), broken[1]);

    // The stored wall clock, also for a time a daylight-saving change skips locally.
    const QByteArray oldTz = qgetenv("TZ");
    // The zone is switched so the check runs under a local clock that skips midnight; tzset makes
    // the C library reread TZ.
    qputenv("TZ", "America/Sao_Paulo");
    tzset();
    QTime time;
    // dateTimePartsAt returns the stored date and writes the stored time through the pointer,
    // unaffected by the local clock; a Date column yields midnight.
    EXPECT_EQ(t.dateTimePartsAt(5, when, &time), QDate(2018, 11, 4));
    EXPECT_EQ(time, QTime(0, 30, 15, 250));
    EXPECT_EQ(t.dateTimePartsAt(5, day, &time), QDate(2018, 11, 4));
    EXPECT_EQ(time, QTime(0, 0));
    // A null value, a non-date column or a row past the end gives an invalid date; for the null
    // the time is cleared too.
    EXPECT_FALSE(t.dateTimePartsAt(0, when, &time).isValid()); // null
    EXPECT_FALSE(time.isValid());
    EXPECT_FALSE(t.dateTimePartsAt(0, name, nullptr).isValid()); // not a date column
    EXPECT_FALSE(t.dateTimePartsAt(6, when, nullptr).isValid()); // no such row
    // TZ is restored, or removed if it was unset, so later tests see the original zone.
    if (oldTz.isNull())
        qunsetenv("TZ");
    else
        qputenv("TZ", oldTz);
    tzset();
}

TEST(MemTableBulk, ManyDeletesAndEditsStayConsistent)
{
    MemTable t;
    t.addField("K", FieldType::Integer);
    t.addField("S", FieldType::String);
    t.open();
    // Controls stay disabled for the whole bulk run, so no per-row signals are emitted.
    t.disableControls();
    for (int i = 0; i < 20000; ++i) {
        t.append();
        t.field(0)->setAsInteger(i);
        t.field(1)->setAsString(QString("s%1").arg(i));
        t.post();
    }
    // Descending by K, so the walk starts at 19999.
    t.setIndexFieldNames("K:D");
    // Delete every row with an odd key (triggers compaction), then rename the rest.
    for (t.first(); !t.eof();) {
        // Odd keys are deleted; deleteRecord already moves to the following row, so next is called
        // only for kept rows.
        if (t.field(0)->asInteger() % 2)
            t.deleteRecord();
        else
            t.next();
    }
    ASSERT_EQ(t.recordCount(), 10000);
    // Editing only S leaves each row's place in the K order unchanged, so the walk visits each
    // remaining row once.
    for (t.first(); !t.eof(); t.next()) {
        t.edit();
        t.field(1)->setAsString(QString("r%1").arg(t.field(0)->asInteger()));
        t.post();
    }
    t.enableControls();
    // Expected keys run 19998, 19996, down to 0; after 10000 steps expect is -2.
    int expect = 19998;
    for (t.first(); !t.eof(); t.next(), expect -= 2) {
        ASSERT_EQ(t.field(0)->asInteger(), expect);
        ASSERT_EQ(t.field(1)->asString(), QString("r%1").arg(expect));
    }
    EXPECT_EQ(expect, -2);
}

// Large sorts take a faster path than the per-comparison one used for posts; both must agree with
// a plain reference ordering (decomposed, unmarked, case-folded text; nulls first; ties in the
// order rows were added).
TEST(MemTableSort, MatchesAReferenceOrdering)
{
    // Cased, accented and plain letters plus a space, so folding and mark stripping decide many
    // comparisons.
    const QString alphabet = QString::fromUtf8("aAáÁàãeÉçÇoôz ");
    // Fixed seed 3 keeps the rows and the edits identical on every run.
    std::mt19937 rng(3);
    MemTable t;
    t.addField("S", FieldType::String);
    t.addField("I", FieldType::Integer);
    t.addField("F", FieldType::Float);
    t.addField("B", FieldType::Boolean);
    t.open();
    struct R
    {
        std::optional<QString> s;
        std::optional<int> i;
        std::optional<double> f;
        std::optional<bool> b;
    };
    std::vector<R> rows;
    t.disableControls();
    for (int n = 0; n < 3000; ++n) {
        R r;
        // Each column is null about one time in ten, whenever rng() % 10 is 0.
        if (rng() % 10) {
            QString s;
            // Half of them share a long prefix (in varied case and accents), so that sorts must
            // look past the first eight characters.
            if (rng() % 2)
                for (int k = 0; k < 9; ++k)
                    s += QString::fromUtf8("aAáÁàã")[int(rng() % 6)];
            for (unsigned k = rng() % 4; k > 0; --k)
                s += alphabet[int(rng() % alphabet.size())];
            r.s = s;
        }
        // Integers from -10 to 9 and floats from -2.0 to 2.0 in steps of 0.5 give many ties for
        // later keys to break.
        if (rng() % 10) r.i = int(rng() % 20) - 10;
        if (rng() % 10) r.f = (int(rng() % 9) - 4) * 0.5;
        if (rng() % 10) r.b = rng() % 2;
        t.append();
        // An empty optional is written as an invalid QVariant, which makes the field null.
        t.field(0)->setValue(r.s ? QVariant(*r.s) : QVariant());
        t.field(1)->setValue(r.i ? QVariant(*r.i) : QVariant());
        t.field(2)->setValue(r.f ? QVariant(*r.f) : QVariant());
        t.field(3)->setValue(r.b ? QVariant(*r.b) : QVariant());
        t.post();
        rows.push_back(r);
    }
    t.enableControls();
    // Reference folding: decompose, drop non-spacing marks, then case-fold, so "Á" and "a" fold
    // alike.
    auto fold = [](const QString& s) {
        QString out;
        for (QChar c : s.normalized(QString::NormalizationForm_D))
            if (c.category() != QChar::Mark_NonSpacing) out += c;
        return out.toCaseFolded();
    };
    // Three-way comparison with nulls first: if either side is empty it returns int(a) - int(b),
    // so a null against a value gives -1 and two nulls give 0.
    auto cmpOpt = [](const auto& a, const auto& b, auto&& less) {
        if (!a || !b) return int(bool(a)) - int(bool(b));
        return less(*a, *b) ? -1 : (less(*b, *a) ? 1 : 0);
    };
    // One key of a spec: the column letter, whether ":N" is present, and whether ":D" is.
    struct Key
    {
        char field;
        bool nocase, desc;
    };
    // Each spec string with its reference keys, mixing plain, case-insensitive and descending keys
    // over all four columns.
    const std::pair<const char*, std::vector<Key>> specs[] = {
        {"S:N", {{'S', true, false}}},
        {"S", {{'S', false, false}}},
        {"S:N;I", {{'S', true, false}, {'I', false, false}}},
        {"I:D;S:N", {{'I', false, true}, {'S', true, false}}},
        {"F;B", {{'F', false, false}, {'B', false, false}}},
        {"B:D;I;S", {{'B', false, true}, {'I', false, false}, {'S', false, false}}},
        {"S:DN;F", {{'S', true, true}, {'F', false, false}}},
    };
    for (const auto& [spec, keys] : specs) {
        std::vector<int> expect(rows.size());
        std::iota(expect.begin(), expect.end(), 0);
        // stable_sort over row indexes keeps equal rows in insertion order, the tie rule the table
        // must follow.
        std::stable_sort(expect.begin(), expect.end(), [&](int a, int b) {
            for (const Key& k : keys) {
                const R& x = rows[size_t(a)];
                const R& y = rows[size_t(b)];
                int c = 0;
                switch (k.field) {
                case 'S':
                    c = cmpOpt(x.s, y.s, [&](const QString& p, const QString& q) {
                        const int r = fold(p).compare(fold(q));
                        // Folded text decides first; for a key without ":N", texts that fold alike
                        // are then ordered by plain code-unit comparison.
                        return r != 0 ? r < 0 : (!k.nocase && p.compare(q) < 0);
                    });
                    break;
                case 'I':
                    c = cmpOpt(x.i, y.i, std::less<int>());
                    break;
                case 'F':
                    c = cmpOpt(x.f, y.f, std::less<double>());
                    break;
                case 'B':
                    c = cmpOpt(x.b, y.b, std::less<bool>());
                    break;
                }
                // Descending negates the whole result, nulls included, so nulls come last.
                if (k.desc) c = -c;
                if (c) return c < 0;
            }
            return false;
        });
        t.setIndexFieldNames(spec);
        ASSERT_EQ(t.recordCount(), int(rows.size()));
        for (size_t r = 0; r < rows.size(); ++r) {
            const R& want = rows[size_t(expect[r])];
            const int row = int(r);
            ASSERT_EQ(t.isNullAt(row, 0), !want.s) << spec << " row " << r;
            if (want.s) {
                ASSERT_EQ(t.stringAt(row, 0).toString(), *want.s) << spec << " row " << r;
            }
            ASSERT_EQ(t.isNullAt(row, 1), !want.i) << spec << " row " << r;
            if (want.i) {
                ASSERT_EQ(t.intAt(row, 1), *want.i) << spec << " row " << r;
            }
            // Float values are compared only when present; nullness is checked for the other three
            // columns.
            if (want.f) {
                ASSERT_EQ(t.floatAt(row, 2), *want.f) << spec << " row " << r;
            }
            ASSERT_EQ(t.isNullAt(row, 3), !want.b) << spec << " row " << r;
        }
        // A posted edit lands where a full sort would put it.
        t.setRecNo(int(rng() % rows.size()));
        // Edits a random row's integer and name and posts it, so the place of one posted row is
        // checked against a full re-sort of the same data.
        t.edit();
        t.field(1)->setAsInteger(int(rng() % 20) - 10);
        // mid from the last position returns a single character, so new names have one or two
        // characters.
        t.field(0)->setAsString(alphabet.mid(int(rng() % alphabet.size()), 2));
        t.post();
        const int at = t.recNo();
        std::vector<QString> before;
        for (int r = 0; r < t.recordCount(); ++r)
            before.push_back(t.stringAt(r, 0).toString() + u'|' + QString::number(t.intAt(r, 1)) + u'|' +
                             QString::number(t.isNullAt(r, 1)));
        // Clearing and reapplying the spec forces a full sort.
        t.setIndexFieldNames("");
        t.setIndexFieldNames(spec);
        for (int r = 0; r < t.recordCount(); ++r)
            ASSERT_EQ(before[size_t(r)], t.stringAt(r, 0).toString() + u'|' + QString::number(t.intAt(r, 1)) +
                                             u'|' + QString::number(t.isNullAt(r, 1)))
                << spec << " row " << r << " edited row at " << at;
        // Keep the reference in step with the edit.
        t.setIndexFieldNames("");
        // In insertion order row r is rows[r] again, since no rows were added or removed; only the
        // edited row's values differ.
        for (int r = 0; r < t.recordCount(); ++r) {
            rows[size_t(r)].s =
                t.isNullAt(r, 0) ? std::nullopt : std::optional<QString>(t.stringAt(r, 0).toString());
            rows[size_t(r)].i = t.isNullAt(r, 1) ? std::nullopt : std::optional<int>(int(t.intAt(r, 1)));
        }
    }
}

// Dates are plain days: a day whose midnight does not exist on the local clock (daylight saving
// starting at 00:00, as in Brazil until 2019) keeps its date everywhere.
TEST(MemTableFields, DatesIgnoreTheLocalClock)
{
    const QByteArray oldTz = qgetenv("TZ");
    // tzset makes the C library pick up the new TZ; the zone is restored at the end, and EXPECT
    // rather than ASSERT keeps a failure from skipping that.
    qputenv("TZ", "America/Sao_Paulo");
    tzset();
    MemTable t;
    t.addField("D", FieldType::Date);
    t.addField("S", FieldType::String);
    t.open();
    const QDate day(2018, 11, 4);
    t.append();
    // The same day is written directly and as text, found by locate with text and with a QDate,
    // rewritten from text and matched by a filter; every path must keep the day.
    t.field(0)->setAsDate(day);
    t.field(1)->setAsString("04/11/2018");
    t.post();
    EXPECT_EQ(t.field(0)->asDate(), day);
    EXPECT_EQ(t.field(0)->displayText(), "04/11/2018");
    EXPECT_EQ(t.field(1)->asDate(), day);
    EXPECT_TRUE(t.locate("D", QString("04/11/2018")));
    EXPECT_TRUE(t.locate("D", day));
    t.edit();
    t.field(0)->setAsString("04/11/2018");
    t.post();
    EXPECT_EQ(t.dateAt(0, 0), day);
    t.setFilter("D = '04/11/2018'");
    t.setFiltered(true);
    EXPECT_EQ(t.recordCount(), 1);
    if (oldTz.isNull())
        qunsetenv("TZ");
    else
        qputenv("TZ", oldTz);
    tzset();
}
