/*
 * Tests reading a JSON data-set document into a MemTable with JSONParaTabelaUtf8 or
 * JSONParaTabela, and writing one back with TabelaParaJSONUtf8 or TabelaParaJSON. Documents are
 * built from string fragments: col makes a column object, head the table members up to ViewList,
 * and doc wraps those in the root object. Parameterised good cases check fields, row count, cursor
 * and values after a load that replaces the table's old state. Parameterised bad cases check the
 * error text and that a failed load leaves the table closed and fieldless. Other tests round-trip
 * a table of every field type and fuzz cut or damaged documents.
 */
#include "dataset/DataSetJson.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <functional>
#include <memory>
#include <random>

using namespace orv;
using ::testing::HasSubstr;

namespace {

QByteArray readSample(const char* name)
{
    // The directory comes from the ORVALIS_SHARED_SAMPLES macro. When the file will not open, a
    // non-fatal failure is recorded and readAll on the unopened file yields an empty array, which
    // later loads refuse.
    QFile f(QStringLiteral(ORVALIS_SHARED_SAMPLES "/") + QLatin1String(name));
    if (!f.open(QIODevice::ReadOnly)) ADD_FAILURE() << "missing sample " << name;
    return f.readAll();
}

// A document around the members of one table, as a real writer lays it out.
QByteArray doc(const QByteArray& tableMembers, int version = 15)
{
    // tableMembers is spliced inside the table's braces, so it must hold members only, with no
    // outer braces. The version defaults to 15; one case passes 16.
    return R"({"FDBS":{"Version":)" + QByteArray::number(version) +
           R"(,"Manager":{"UpdatesRegistry":true,"TableList":[{)" + tableMembers +
           R"(}],"RelationList":[],"UpdatesJournal":{"Changes":[]}}}})";
}

QByteArray col(const char* name, const char* type, const char* extra = "")
{
    // extra goes right after the DataType value's closing quote, so it must begin with a comma, as
    // in R"(,"Size":40)". Name and SourceName are both set to name, and SourceID is 1.
    return QByteArray(R"({"class":"Column","Name":")") + name + R"(","SourceName":")" + name +
           R"(","SourceID":1,"DataType":")" + type + "\"" + extra +
           R"(,"Searchable":true,"AllowNull":true,"Base":true,"OInUpdate":true,"OInWhere":true})";
}

QByteArray head(const QByteArray& columns)
{
    // Stops after ViewList with no RowList. Callers append ",\"RowList\":[...]" or leave it out,
    // which DocumentWithoutRowsLoadsOpenAndEmpty relies on.
    return R"("class":"Table","Name":"T","SourceName":"T","TabID":0,"EnforceConstraints":false,)"
           R"("MinimumCapacity":50,"CheckNotNull":false,"ColumnList":[)" +
           columns + R"(],"ConstraintList":[],"ViewList":[])";
}

std::unique_ptr<MemTable> load(const QByteArray& text)
{
    // Any Error from the parser propagates to the caller, so bad-input tests call
    // JSONParaTabelaUtf8 directly instead.
    auto t = std::make_unique<MemTable>();
    JSONParaTabelaUtf8(*t, text);
    return t;
}

Field* F(MemTable& t, int row, const char* name)
{
    // Moves the cursor before the lookup, so the returned field reads that row; the cursor stays
    // there afterwards.
    t.setRecNo(row);
    return t.fieldByName(QString::fromUtf8(name));
}

QDateTime wallClock(int y, int mo, int d, int h = 0, int mi = 0, int s = 0, int ms = 0)
{
    // Builds the date and time with the default (local) time spec; only its date and time parts
    // are compared.
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s, ms));
}

// Compares wall-clock values only: documents carry no time zone.
void expectWallClock(const QDateTime& got, const QDateTime& want)
{
    // Date and time are compared apart so a difference in time spec or zone between the two values
    // cannot fail the check.
    EXPECT_EQ(got.date(), want.date());
    EXPECT_EQ(got.time(), want.time());
}

std::string str(const QString& s)
{
    return s.toStdString();
}

// ---- real and variant documents --------------------------------------------------------------

struct DocCase
{
    // Used as the parameter's test name, so it must be a unique identifier.
    const char* name;
    // Called both for the UTF-8 load and for the QString load, so it must give the same text each
    // time.
    std::function<QByteArray()> text;
    // Expected field names and types, in field order.
    std::vector<std::pair<const char*, FieldType>> columns;
    int rows;
    std::function<void(MemTable&)> check;
};

void checkPersons(MemTable& t)
{
    // Both name columns keep the declared size of 50.
    EXPECT_EQ(t.fieldDef(0).size, 50);
    EXPECT_EQ(t.fieldDef(1).size, 50);
    EXPECT_EQ(str(F(t, 0, "Name")->asString()), "Paolo");
    EXPECT_EQ(str(F(t, 0, "Surname")->asString()), "Rossi");
    expectWallClock(F(t, 0, "BirthDate")->asDateTime(), wallClock(1969, 10, 2));
    EXPECT_EQ(F(t, 0, "Age")->asInteger(), 50);
    EXPECT_TRUE(F(t, 0, "DelphiDev")->asBoolean());
    EXPECT_EQ(str(F(t, 1, "Name")->asString()), "Luca");
    EXPECT_EQ(F(t, 1, "Age")->asInteger(), 40);
    EXPECT_EQ(F(t, 2, "Surname")->asString(), QString::fromUtf8("Cantù"));
    expectWallClock(F(t, 2, "BirthDate")->asDateTime(), wallClock(1965, 1, 1));
    // The avatars are PNG pictures: hex decoded to the exact bytes.
    const int sizes[] = {27730 / 2, 32784 / 2, 28018 / 2};
    for (int r = 0; r < 3; ++r) {
        const QByteArray png = F(t, r, "Avatar")->asBytes();
        EXPECT_EQ(png.size(), sizes[r]);
        // Checking the first and last eight bytes catches a cut or shifted hex decode at either
        // end.
        EXPECT_TRUE(png.startsWith("\x89PNG\r\n\x1A\n"));
        EXPECT_TRUE(png.endsWith(QByteArray("IEND\xAE\x42\x60\x82", 8)));
    }
    // F moved the cursor to row 2 last, and recNo must report that row.
    EXPECT_EQ(t.recNo(), 2);
}

// The sample's six columns in document order, with the FieldType each DataType becomes.
const std::vector<std::pair<const char*, FieldType>> personsColumns = {
    {"Name", FieldType::String}, {"Surname", FieldType::String},    {"BirthDate", FieldType::DateTime},
    {"Age", FieldType::Integer}, {"DelphiDev", FieldType::Boolean}, {"Avatar", FieldType::Blob}};

const DocCase docCases[] = {
    {"RealDocument", [] { return readSample("persons.json"); }, personsColumns, 3, checkPersons},
    {"NoByteOrderMark", [] { return readSample("persons.json").mid(3); }, personsColumns, 3, checkPersons},
    {"PrettyPrinted",
     [] {
         // Rewrites the sample through Qt's own reader with indentation, so whitespace between
         // tokens must be accepted. QJsonObject keeps its keys sorted, so members also come out in
         // a different order.
         return QJsonDocument::fromJson(readSample("persons.json").mid(3)).toJson(QJsonDocument::Indented);
     },
     personsColumns, 3, checkPersons},
    {"Version16MillisecondsNoTableNameSourceId",
     [] {
         // A table without Name but with SourceID; DateTimeStamp must map to DateTime. Times
         // appear with and without milliseconds, and rows reach both year 1 and year 9999.
         return doc(
             R"("class":"Table","SourceName":"qry","SourceID":1,"TabID":0,"EnforceConstraints":false,)"
             R"("MinimumCapacity":50,"ColumnList":[)" +
                 col("Quando", "DateTime") + "," + col("Dia", "Date") + "," + col("Hora", "DateTimeStamp") +
                 R"(],"ConstraintList":[],"ViewList":[],"RowList":[)"
                 R"({"RowID":0,"Original":{"Quando":"20250212T000000.000","Dia":"20210615","Hora":"20250212T101112.345"}},)"
                 R"({"RowID":1,"Original":{"Quando":"00010101T000000","Dia":"99991231","Hora":"99991231T235959.999"}}])",
             16);
     },
     {{"Quando", FieldType::DateTime}, {"Dia", FieldType::Date}, {"Hora", FieldType::DateTime}},
     2,
     [](MemTable& t) {
         // "000000.000" is midnight, and the zero milliseconds read as such.
         expectWallClock(F(t, 0, "Quando")->asDateTime(), wallClock(2025, 2, 12));
         EXPECT_EQ(F(t, 0, "Dia")->asDate(), QDate(2021, 6, 15));
         // ".345" gives 345 milliseconds.
         expectWallClock(F(t, 0, "Hora")->asDateTime(), wallClock(2025, 2, 12, 10, 11, 12, 345));
         expectWallClock(F(t, 1, "Quando")->asDateTime(), wallClock(1, 1, 1));
         EXPECT_EQ(F(t, 1, "Dia")->asDate(), QDate(9999, 12, 31));
         expectWallClock(F(t, 1, "Hora")->asDateTime(), wallClock(9999, 12, 31, 23, 59, 59, 999));
     }},
    {"Escapes",
     [] {
         return doc(head(col("S", "WideString", R"(,"Size":40)")) +
                    R"(,"RowList":[{"RowID":0,"Original":{"S":"a\/b\\c\"d"}},)"
                    R"({"RowID":1,"Original":{"S":"caf\u00e9 \u00C7 \uD83D\uDE00 \u0041"}},)"
                    R"({"RowID":2,"Original":{"S":"l1\nl2\tx\r\b\f\u0001"}},)"
                    R"({"RowID":3,"Original":{"S":""}}])");
     },
     {{"S", FieldType::String}},
     4,
     [](MemTable& t) {
         // "\/" reads as a plain slash.
         EXPECT_EQ(str(F(t, 0, "S")->asString()), "a/b\\c\"d");
         // The escaped surrogate pair must equal the single character whose UTF-8 is those four
         // bytes.
         EXPECT_EQ(F(t, 1, "S")->asString(), QString::fromUtf8("café Ç \xF0\x9F\x98\x80 A"));
         EXPECT_EQ(str(F(t, 2, "S")->asString()), "l1\nl2\tx\r\b\f\x01");
         // An empty string is a value, not a null.
         EXPECT_FALSE(F(t, 3, "S")->isNull());
         EXPECT_EQ(F(t, 3, "S")->asString(), QString());
     }},
    {"OmittedNullsAndEmptyOriginal",
     [] {
         // Row 0 omits A and C, row 1 has an empty Original, row 2 lists C first and A twice, and
         // row 3 has no Original at all but still counts as a row.
         return doc(head(col("A", "Int32") + "," + col("B", "AnsiString", R"(,"Size":10)") + "," +
                         col("C", "Boolean")) +
                    R"(,"RowList":[{"RowID":0,"Original":{"B":"x"}},{"RowID":1,"Original":{}},)"
                    R"({"RowID":2,"Original":{"C":false,"A":null,"A":7}},{"RowID":3}])");
     },
     {{"A", FieldType::Integer}, {"B", FieldType::String}, {"C", FieldType::Boolean}},
     4,
     [](MemTable& t) {
         EXPECT_TRUE(F(t, 0, "A")->isNull());
         EXPECT_EQ(str(F(t, 0, "B")->asString()), "x");
         EXPECT_TRUE(F(t, 0, "C")->isNull());
         for (const char* c : {"A", "B", "C"})
             EXPECT_TRUE(F(t, 1, c)->isNull()) << c;
         // Members in any order; the last of a repeated member counts.
         EXPECT_EQ(F(t, 2, "A")->asInteger(), 7);
         EXPECT_FALSE(F(t, 2, "C")->isNull());
         EXPECT_FALSE(F(t, 2, "C")->asBoolean());
         // A row without Original loads with every field null.
         EXPECT_TRUE(F(t, 3, "B")->isNull());
     }},
    {"DeltaRows",
     [] {
         // Five entries load as four rows because the Deleted one is dropped. Modified and
         // Inserted rows take Current, and a row with no state takes Original. RowID 3 puts
         // Current before Original and still takes Current.
         return doc(
             head(col("N", "Int32") + "," + col("V", "FmtBCD", R"(,"Precision":18,"Scale":2)")) +
             R"(,"RowList":[)"
             R"({"RowID":0,"RowState":"Modified","RowPriorState":"Unchanged","Original":{"N":1,"V":10},"Current":{"N":1,"V":12.5}},)"
             R"({"RowID":1,"RowState":"Deleted","RowPriorState":"Unchanged","Original":{"N":2,"V":20}},)"
             R"({"RowID":2,"RowState":"Inserted","Current":{"N":3}},)"
             R"({"RowID":3,"Current":{"N":4},"Original":{"N":40,"V":1},"RowState":"Modified"},)"
             R"({"RowID":4,"RowPriorState":"Unchanged","Original":{"N":5,"V":5}}])");
     },
     {{"N", FieldType::Integer}, {"V", FieldType::Money}},
     4,
     [](MemTable& t) {
         EXPECT_EQ(F(t, 0, "N")->asInteger(), 1);
         // Row 0 is Modified, so V comes from Current (12.5), not Original (10).
         EXPECT_EQ(F(t, 0, "V")->asMoney(), *Money::parse(std::string_view("12.5")));
         // The Inserted entry (RowID 2) becomes table row 1 because the Deleted entry before it
         // was skipped.
         EXPECT_EQ(F(t, 1, "N")->asInteger(), 3);
         EXPECT_TRUE(F(t, 1, "V")->isNull());
         EXPECT_EQ(F(t, 2, "N")->asInteger(), 4); // "Current" wins whatever the member order
         // Original holds V 1, yet V is null: Current replaces the whole row rather than merging
         // into Original.
         EXPECT_TRUE(F(t, 2, "V")->isNull());
         EXPECT_EQ(F(t, 3, "N")->asInteger(), 5);
     }},
    {"NoColumnMetadata",
     [] {
         // With no ColumnList, columns are inferred in first-seen order: Id, Nome, Ativo and Taxa
         // from row 0, then Grande from row 1. Taxa is 2 in row 0 and 1.25 in row 1, so the column
         // is Float. Grande's 3000000000 exceeds the 32-bit range, so it becomes LargeInt.
         return doc(
             R"("class":"Table","Name":"qry","SourceName":"qry","SourceID":1,"RowList":[)"
             R"({"RowID":0,"Original":{"Id":1,"Nome":"Ana","Ativo":true,"Taxa":2}},)"
             R"({"RowID":1,"Original":{"Id":2,"Nome":"Bia","Ativo":false,"Taxa":1.25,"Grande":3000000000}},)"
             R"({"RowID":2,"Original":{"Id":3}}])");
     },
     {{"Id", FieldType::Integer},
      {"Nome", FieldType::String},
      {"Ativo", FieldType::Boolean},
      {"Taxa", FieldType::Float},
      {"Grande", FieldType::LargeInt}},
     3,
     [](MemTable& t) {
         EXPECT_EQ(str(F(t, 1, "Nome")->asString()), "Bia");
         // The integer 2 from row 0 reads back as 2.0 once the column became Float.
         EXPECT_DOUBLE_EQ(F(t, 0, "Taxa")->asFloat(), 2.0);
         EXPECT_DOUBLE_EQ(F(t, 1, "Taxa")->asFloat(), 1.25);
         EXPECT_EQ(F(t, 1, "Grande")->asLargeInt(), 3000000000LL);
         // A column first seen in row 1 is null in the rows before it.
         EXPECT_TRUE(F(t, 0, "Grande")->isNull());
         EXPECT_FALSE(F(t, 1, "Ativo")->asBoolean());
         EXPECT_TRUE(F(t, 2, "Nome")->isNull());
     }},
    {"MoneyAsBareNumbers",
     [] {
         // Currency and FmtBCD both become Money and keep their Precision and Scale. Values come
         // as bare JSON numbers, including a negative, a fraction smaller than the FmtBCD scale
         // and an exponent form.
         return doc(head(col("C", "Currency", R"(,"Precision":19,"Scale":4)") + "," +
                         col("B", "FmtBCD", R"(,"Precision":18,"Scale":2)") + "," + col("D", "Date")) +
                    R"(,"RowList":[{"RowID":0,"Original":{"C":12,"B":0.1,"D":"20210615"}},)"
                    R"({"RowID":1,"Original":{"C":5000,"B":123456789012.34}},)"
                    R"({"RowID":2,"Original":{"C":1234.5678,"B":-1234.56}},)"
                    R"({"RowID":3,"Original":{"C":-0.0001,"B":1E2}}])");
     },
     {{"C", FieldType::Money}, {"B", FieldType::Money}, {"D", FieldType::Date}},
     4,
     [](MemTable& t) {
         EXPECT_EQ(t.fieldDef(0).precision, 19);
         EXPECT_EQ(t.fieldDef(0).scale, 4);
         EXPECT_EQ(t.fieldDef(1).precision, 18);
         EXPECT_EQ(t.fieldDef(1).scale, 2);
         EXPECT_EQ(F(t, 0, "C")->asMoney(), Money::fromInt(12));
         // Money units are ten-thousandths whatever the column's Scale: 0.1 × 10000 = 1000.
         EXPECT_EQ(F(t, 0, "B")->asMoney().units(), 1000);
         EXPECT_EQ(F(t, 0, "D")->asDate(), QDate(2021, 6, 15));
         EXPECT_EQ(F(t, 1, "C")->asMoney(), Money::fromInt(5000));
         EXPECT_EQ(F(t, 1, "B")->asMoney().units(), 1234567890123400LL);
         // 1234.5678 × 10000 = 12345678 units.
         EXPECT_EQ(F(t, 2, "C")->asMoney().units(), 12345678);
         EXPECT_EQ(F(t, 2, "B")->asMoney().units(), -12345600);
         // -0.0001 is exactly one negative unit.
         EXPECT_EQ(F(t, 3, "C")->asMoney().units(), -1);
         // 1E2 in exponent form is read as exactly 100.
         EXPECT_EQ(F(t, 3, "B")->asMoney(), Money::fromInt(100));
     }},
    {"RowsBeforeColumns",
     [] {
         // RowList comes before ColumnList, yet the text still loads as a Date under the column's
         // later declared type.
         return doc(R"("class":"Table","Name":"T","RowList":[{"RowID":0,"Original":{"X":"20210615"}}],)"
                    R"("ColumnList":[)" +
                    col("X", "Date") + "]");
     },
     {{"X", FieldType::Date}},
     1,
     [](MemTable& t) { EXPECT_EQ(F(t, 0, "X")->asDate(), QDate(2021, 6, 15)); }},
    {"CaseOfRowMembers",
     [] {
         // The row's member name differs from the column only in letter case. It still matches,
         // and the field keeps the ColumnList spelling.
         return doc(head(col("T04_NumCliente", "Int32")) +
                    R"(,"RowList":[{"RowID":0,"Original":{"t04_numcliente":9}}])");
     },
     {{"T04_NumCliente", FieldType::Integer}},
     1,
     [](MemTable& t) { EXPECT_EQ(F(t, 0, "T04_NumCliente")->asInteger(), 9); }},
    {"OnlyTheFirstTableIsLoaded",
     [] {
         // Splices a second table object in at the "}]," that doc writes before RelationList; only
         // the first table's field list must result.
         QByteArray d = doc(head(col("A", "Int32")) + R"(,"RowList":[{"RowID":0,"Original":{"A":1}}])");
         d.replace(R"(}],"RelationList")",
                   R"(},{"class":"Table","Name":"Other","ColumnList":[]}],"RelationList")");
         return d;
     },
     {{"A", FieldType::Integer}},
     1,
     [](MemTable& t) { EXPECT_EQ(F(t, 0, "A")->asInteger(), 1); }},
};

class Documents : public ::testing::TestWithParam<DocCase>
{
};

TEST_P(Documents, LoadWithStructureAndValues)
{
    const DocCase& c = GetParam();
    // Gives the table a field, a row and a sort order, so the checks below show that loading
    // clears all three.
    MemTable t;
    // Whatever the table held before goes: fields, rows and sort order.
    t.addField(QStringLiteral("Old"), FieldType::Integer);
    t.open();
    t.append();
    t.field(0)->setAsInteger(1);
    t.post();
    t.setIndexFieldNames(QStringLiteral("Old"));

    // A load throwing here would abort this case rather than run the checks on a half-loaded
    // table.
    ASSERT_NO_THROW(JSONParaTabelaUtf8(t, c.text()));
    ASSERT_TRUE(t.active());
    // Equal to the expected count, so the old "Old" field is gone.
    ASSERT_EQ(t.fieldCount(), int(c.columns.size()));
    for (int i = 0; i < t.fieldCount(); ++i) {
        EXPECT_EQ(str(t.fieldDef(i).name), c.columns[std::size_t(i)].first);
        EXPECT_EQ(t.fieldDef(i).type, c.columns[std::size_t(i)].second) << c.columns[std::size_t(i)].first;
    }
    EXPECT_EQ(t.recordCount(), c.rows);
    EXPECT_EQ(t.indexFieldNames(), QString());
    // The cursor sits on the first row, or at -1 when no rows loaded; every case here has at least
    // one row.
    EXPECT_EQ(t.recNo(), c.rows ? 0 : -1);
    c.check(t);

    // The QString entry point reads the same.
    MemTable u;
    // The QString entry point must read the UTF-8 decoded text to the same field and row counts.
    JSONParaTabela(u, QString::fromUtf8(c.text()));
    EXPECT_EQ(u.fieldCount(), t.fieldCount());
    EXPECT_EQ(u.recordCount(), t.recordCount());
}

// Test names come from DocCase::name.
INSTANTIATE_TEST_SUITE_P(DataSetJson, Documents, ::testing::ValuesIn(docCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(DataSetJson, EveryTypeNameOfTheFormat)
{
    // Each DataType name of the format with the FieldType it maps to. Unsigned 32-bit and all
    // 64-bit integers become LargeInt, which holds values beyond int; Time stays a String.
    const std::pair<const char*, FieldType> types[] = {
        {"Boolean", FieldType::Boolean},
        {"SByte", FieldType::Integer},
        {"Int16", FieldType::Integer},
        {"Int32", FieldType::Integer},
        {"Byte", FieldType::Integer},
        {"UInt16", FieldType::Integer},
        {"Int64", FieldType::LargeInt},
        {"UInt32", FieldType::LargeInt},
        {"UInt64", FieldType::LargeInt},
        {"Single", FieldType::Float},
        {"Double", FieldType::Float},
        {"Extended", FieldType::Float},
        {"Currency", FieldType::Money},
        {"BCD", FieldType::Money},
        {"FmtBCD", FieldType::Money},
        {"Date", FieldType::Date},
        {"DateTime", FieldType::DateTime},
        {"DateTimeStamp", FieldType::DateTime},
        {"Time", FieldType::String},
        {"AnsiString", FieldType::String},
        {"WideString", FieldType::String},
        {"FixedChar", FieldType::String},
        {"FixedWideChar", FieldType::String},
        {"GUID", FieldType::String},
        {"Memo", FieldType::Memo},
        {"WideMemo", FieldType::Memo},
        {"XML", FieldType::Memo},
        {"Blob", FieldType::Blob},
        {"ByteString", FieldType::Blob},
        {"Bytes", FieldType::Blob},
        {"VarBytes", FieldType::Blob},
    };
    QByteArray columns;
    for (const auto& [name, type] : types) {
        if (!columns.isEmpty()) columns += ',';
        // Prefixing "c" to the type name gives every column a distinct name.
        columns += col((QByteArray("c") + name).constData(), name);
    }
    auto t = load(doc(head(columns) + R"(,"RowList":[])"));
    ASSERT_EQ(t->fieldCount(), int(std::size(types)));
    for (int i = 0; i < t->fieldCount(); ++i)
        EXPECT_EQ(t->fieldDef(i).type, types[i].second) << types[i].first;
    EXPECT_TRUE(t->active());
    EXPECT_TRUE(t->isEmpty());

    // A time of day keeps its text.
    auto tm = load(doc(head(col("H", "Time")) + R"(,"RowList":[{"RowID":0,"Original":{"H":"T103000"}}])"));
    EXPECT_EQ(str(F(*tm, 0, "H")->asString()), "T103000");
}

// ---- writing ----------------------------------------------------------------------------------

// One table with a field of every type; rows cover nulls and edge values.
std::unique_ptr<MemTable> everyType()
{
    auto t = std::make_unique<MemTable>();
    // The object name becomes the table's Name and SourceName in written documents, as the prefix
    // check below shows.
    t->setObjectName(QStringLiteral("MemTodos"));
    t->addField(QStringLiteral("I"), FieldType::Integer);
    t->addField(QStringLiteral("L"), FieldType::LargeInt);
    t->addField(QStringLiteral("M"), FieldType::Money);
    t->addField(QStringLiteral("F"), FieldType::Float);
    t->addField(QStringLiteral("B"), FieldType::Boolean);
    t->addField(QStringLiteral("D"), FieldType::Date);
    t->addField(QStringLiteral("DT"), FieldType::DateTime);
    t->addField(QStringLiteral("S"), FieldType::String, 60);
    t->addField(QStringLiteral("Memo"), FieldType::Memo);
    t->addField(QStringLiteral("Bin"), FieldType::Blob);
    t->open();
    // Each row is appended, filled by set and posted, so fields left unset stay null.
    auto row = [&](std::function<void()> set) {
        t->append();
        set();
        t->post();
    };
    auto f = [&](const char* n) { return t->fieldByName(QString::fromLatin1(n)); };
    row([&] {
        f("I")->setAsInteger(42);
        // 9007199254740993 is 2^53 + 1, which a double cannot hold, so the round trip only passes
        // if 64-bit integers never pass through floating point.
        f("L")->setAsLargeInt(9007199254740993LL);
        f("M")->setAsMoney(*Money::parse(std::string_view("0.1")));
        f("F")->setAsFloat(0.1);
        f("B")->setAsBoolean(true);
        f("D")->setAsDate(QDate(2021, 6, 15));
        f("DT")->setAsDateTime(wallClock(2025, 2, 12, 10, 11, 12, 345));
        // Holds a quote, a backslash, a slash, a newline, a tab, a supplementary character and
        // accented letters, all checked in the written text later.
        f("S")->setAsString(QString::fromUtf8("Cantù \"aspas\" \\ / \n tab\t 😀 ação"));
        f("Memo")->setAsString(QString::fromUtf8("linha 1\r\nlinha 2 — fim"));
        f("Bin")->setAsBytes(QByteArray("\x00\x01\xFE\xFF", 4));
    });
    row([] {}); // every value null
    row([&] {
        // The lowest values of each integer type, the earliest date, and empty string, memo and
        // blob.
        f("I")->setAsInteger(std::numeric_limits<int>::min());
        f("L")->setAsLargeInt(std::numeric_limits<qint64>::min());
        f("M")->setAsMoney(*Money::parse(std::string_view("123456789012.34")));
        f("F")->setAsFloat(-1.5e-300);
        f("B")->setAsBoolean(false);
        f("D")->setAsDate(QDate(1, 1, 1));
        f("DT")->setAsDateTime(wallClock(1, 1, 1));
        f("S")->setAsString(QString());
        f("Memo")->setAsString(QString());
        f("Bin")->setAsBytes(QByteArray());
    });
    // B, Memo and Bin are left unset here, so they are null in this row.
    row([&] {
        f("I")->setAsInteger(std::numeric_limits<int>::max());
        f("L")->setAsLargeInt(std::numeric_limits<qint64>::max());
        f("M")->setAsMoney(*Money::parse(std::string_view("-98765.4321")));
        f("F")->setAsFloat(1e300);
        f("D")->setAsDate(QDate(9999, 12, 31));
        f("DT")->setAsDateTime(wallClock(9999, 12, 31, 23, 59, 59, 999));
        // 0x1F is a control character the writer must escape; the others must pass through as they
        // are.
        f("S")->setAsString(QString(QChar(0x1F)) + QChar(0x7F) + QChar(0xFFFD) + QChar(0x4E2D));
    });
    return t;
}

void expectSameRow(const MemTable& a, int ra, const MemTable& b, int rb)
{
    for (int c = 0; c < a.fieldCount(); ++c) {
        // Adds the row and field name to any failure message inside this scope.
        SCOPED_TRACE(testing::Message() << "row " << ra << " field " << str(a.fieldDef(c).name));
        // Null flags must agree before any value is compared.
        ASSERT_EQ(a.isNullAt(ra, c), b.isNullAt(rb, c));
        if (a.isNullAt(ra, c)) continue;
        switch (a.fieldDef(c).type) {
        case FieldType::Integer:
        case FieldType::LargeInt:
        case FieldType::Boolean:
            // Integer, LargeInt and Boolean are all compared through intAt.
            EXPECT_EQ(a.intAt(ra, c), b.intAt(rb, c));
            break;
        case FieldType::Money:
            EXPECT_EQ(a.moneyAt(ra, c), b.moneyAt(rb, c));
            break;
        case FieldType::Float:
            EXPECT_EQ(a.floatAt(ra, c), b.floatAt(rb, c));
            break; // bit exact
        case FieldType::Date:
            EXPECT_EQ(a.dateAt(ra, c), b.dateAt(rb, c));
            break;
        case FieldType::DateTime:
            expectWallClock(b.dateTimeAt(rb, c), a.dateTimeAt(ra, c));
            break;
        case FieldType::String:
        case FieldType::Memo:
            EXPECT_EQ(a.stringAt(ra, c).toString(), b.stringAt(rb, c).toString());
            break;
        case FieldType::Blob:
            EXPECT_EQ(a.bytesAt(ra, c), b.bytesAt(rb, c));
            break;
        }
    }
}

void expectSameTables(MemTable& a, MemTable& b)
{
    ASSERT_EQ(a.fieldCount(), b.fieldCount());
    ASSERT_EQ(a.recordCount(), b.recordCount());
    for (int c = 0; c < a.fieldCount(); ++c) {
        // Names and types are compared for every field, but size only for String fields.
        const FieldDef& da = a.fieldDef(c);
        const FieldDef& db = b.fieldDef(c);
        EXPECT_EQ(da.name, db.name);
        EXPECT_EQ(da.type, db.type) << str(da.name);
        if (da.type == FieldType::String) {
            EXPECT_EQ(da.size, db.size) << str(da.name);
        }
    }
    for (int r = 0; r < a.recordCount(); ++r)
        expectSameRow(a, r, b, r);
}

TEST(DataSetJson, EveryTypeRoundTripsExactly)
{
    auto src = everyType();
    // false writes every row, not only the current one.
    const QByteArray text = TabelaParaJSONUtf8(*src, false);
    auto back = load(text);
    expectSameTables(*src, *back);
    // Written again, the document is the same text: nothing drifts.
    back->setObjectName(src->objectName());
    EXPECT_EQ(TabelaParaJSONUtf8(*back, false), text);
    // ...and the QString forms agree with the UTF-8 ones.
    EXPECT_EQ(TabelaParaJSON(*src, false), QString::fromUtf8(text));
}

TEST(DataSetJson, WrittenDocumentCarriesWhatReadersExpect)
{
    auto src = everyType();
    const QByteArray text = TabelaParaJSONUtf8(*src, false);
    // The exact prefix fixes the member order of the root, the table and the first column,
    // including OAllowNull and OriginColName.
    EXPECT_TRUE(text.startsWith(
        R"({"FDBS":{"Version":15,"Manager":{"UpdatesRegistry":true,"TableList":[{"class":"Table","Name":"MemTodos","SourceName":"MemTodos","TabID":0,"EnforceConstraints":false,"MinimumCapacity":50,"CheckNotNull":false,"ColumnList":[{"class":"Column","Name":"I","SourceName":"I","SourceID":1,"DataType":"Int32","Searchable":true,"AllowNull":true,"Base":true,"OAllowNull":true,"OInUpdate":true,"OInWhere":true,"OriginColName":"I"},)"))
        << text.left(600).toStdString();
    // The document ends with the RowList's closing bracket, then empty RelationList and
    // UpdatesJournal.
    EXPECT_TRUE(text.endsWith(R"(]}],"RelationList":[],"UpdatesJournal":{"Changes":[]}}}})"));

    // Amounts go as bare numbers from their exact decimal text; raw UTF-8, minimal escapes.
    EXPECT_THAT(text.toStdString(), HasSubstr(R"("M":0.1,)"));
    EXPECT_THAT(text.toStdString(), HasSubstr(R"("M":123456789012.34,)"));
    EXPECT_THAT(text.toStdString(), HasSubstr(R"("M":-98765.4321,)"));
    // The double 0.1 is written as 0.1, not as a longer decimal expansion.
    EXPECT_THAT(text.toStdString(), HasSubstr(R"("F":0.1,)"));
    EXPECT_THAT(text.toStdString(), HasSubstr(R"("D":"20210615","DT":"20250212T101112.345")"));
    // Row 2's date-time has zero milliseconds and is written without a fraction, while row 0's 345
    // milliseconds give ".345".
    EXPECT_THAT(text.toStdString(), HasSubstr(R"("DT":"00010101T000000")"));
    // Non-ASCII stays raw UTF-8; only the quote, backslash, newline and tab are escaped, and the
    // slash is not.
    EXPECT_THAT(
        text.toStdString(),
        HasSubstr(
            "\"S\":\"Cant\xC3\xB9 \\\"aspas\\\" \\\\ / \\n tab\\t \xF0\x9F\x98\x80 a\xC3\xA7\xC3\xA3o\""));
    EXPECT_THAT(text.toStdString(), HasSubstr(R"("S":"\u001F)"));
    // Blob bytes are written as upper-case hex, and Bin is the last member of row 0's object.
    EXPECT_THAT(text.toStdString(), HasSubstr(R"("Bin":"0001FEFF"})"));
    // A row whose values are all null still appears, with an empty Original.
    EXPECT_THAT(text.toStdString(), HasSubstr(R"({"RowID":1,"Original":{}})"));

    // Column metadata per type, checked through an independent JSON reader.
    const QJsonObject root = QJsonDocument::fromJson(text).object();
    const QJsonObject table = root["FDBS"]["Manager"]["TableList"][0].toObject();
    const QJsonArray columns = table["ColumnList"].toArray();
    ASSERT_EQ(columns.size(), 10);
    // The DataType written for each field of everyType, in order: Money becomes FmtBCD, String
    // WideString and Memo WideMemo.
    const char* wire[] = {"Int32", "Int64",    "FmtBCD",     "Double",   "Boolean",
                          "Date",  "DateTime", "WideString", "WideMemo", "Blob"};
    for (int i = 0; i < 10; ++i) {
        const QJsonObject c = columns[i].toObject();
        EXPECT_EQ(c["DataType"].toString().toStdString(), wire[i]);
        // SourceID is the field's 1-based position.
        EXPECT_EQ(c["SourceID"].toInt(), i + 1);
        EXPECT_EQ(c["Name"], c["OriginColName"]);
    }
    // M was added without precision or scale, yet 18 and 2 are written.
    EXPECT_EQ(columns[2].toObject()["Precision"].toInt(), 18);
    EXPECT_EQ(columns[2].toObject()["Scale"].toInt(), 2);
    // The String field's declared size of 60 is written as both Size and SourceSize.
    EXPECT_EQ(columns[7].toObject()["Size"].toInt(), 60);
    EXPECT_EQ(columns[7].toObject()["SourceSize"].toInt(), 60);
    EXPECT_TRUE(columns[9].toObject()["BlobData"].toBool());
    const QJsonArray rows = table["RowList"].toArray();
    ASSERT_EQ(rows.size(), 4);
    for (int r = 0; r < 4; ++r)
        EXPECT_EQ(rows[r].toObject()["RowID"].toInt(), r);
    // Bin was never set in row 3, so it has no member at all.
    EXPECT_FALSE(rows[3].toObject()["Original"].toObject().contains("Bin")); // null: omitted

    // An unnamed table still has a name.
    MemTable anon;
    // No object name is set on this table.
    anon.addField(QStringLiteral("X"), FieldType::Integer);
    anon.open();
    EXPECT_THAT(TabelaParaJSONUtf8(anon, false).toStdString(),
                HasSubstr(R"("Name":"Table","SourceName":"Table")"));
}

TEST(DataSetJson, RealDocumentWrittenBackMatchesTheOriginalRows)
{
    const QByteArray original = readSample("persons.json");
    auto t = load(original);
    const QByteArray written = TabelaParaJSONUtf8(*t, false);
    // Cuts from the first match of from up to the first match of to after it, so both documents
    // are compared over the same stretch.
    auto slice = [](const QByteArray& d, const char* from, const char* to) {
        const qsizetype a = d.indexOf(from);
        return d.mid(a, d.indexOf(to, a) - a);
    };
    // Same rows, byte for byte (we write no prior state: our rows are all unchanged).
    EXPECT_EQ(
        slice(written, "\"RowList\"", "]}]"),
        QByteArray(slice(original, "\"RowList\"", "]}]")).replace(R"("RowPriorState":"Unchanged",)", ""));
    // Same column metadata, the string type aside (we write Unicode strings).
    EXPECT_EQ(slice(written, "\"ColumnList\"", ",\"ConstraintList\""),
              QByteArray(slice(original, "\"ColumnList\"", ",\"ConstraintList\""))
                  .replace("AnsiString", "WideString"));
}

TEST(DataSetJson, MoneyTextIsExact)
{
    // One table collects a row per amount; each newly posted row is the current one, so true
    // writes just that row.
    MemTable t;
    t.addField(QStringLiteral("V"), FieldType::Money);
    t.open();
    const char* amounts[] = {"0",
                             "0.1",
                             "-0.1",
                             "0.01",
                             "-0.0001",
                             "0.0001",
                             "1",
                             "-5",
                             "100",
                             "1234.5",
                             "1234.56",
                             "10.001",
                             "123456789012.34",
                             "-123456789012.34",
                             "922337203685477.5807",
                             "-922337203685477.5807"};
    for (const char* a : amounts) {
        const std::optional<Money> parsed = Money::parse(std::string_view(a));
        ASSERT_TRUE(parsed) << a;
        const Money m = *parsed;
        t.append();
        t.field(0)->setAsMoney(m);
        t.post();
        const QByteArray text = TabelaParaJSONUtf8(t, true);
        // The written number must equal both Money's own text and the literal it was parsed from,
        // and the closing brace shows V is the row's last member.
        EXPECT_THAT(text.toStdString(), HasSubstr("\"V\":" + m.toStdString() + "}")) << a;
        EXPECT_THAT(text.toStdString(), HasSubstr(std::string("\"V\":") + a + "}"));
        auto back = load(text);
        // The reloaded document holds only that row, so it is row 0.
        EXPECT_EQ(back->moneyAt(0, 0), m) << a;
    }
}

TEST(DataSetJson, CurrentRowOnly)
{
    auto src = everyType();
    // Only the current row goes, with the whole structure; the others' values are absent.
    src->setRecNo(2);
    const QByteArray text = TabelaParaJSONUtf8(*src, true);
    // The chosen row is written as RowID 0, as the first and only row.
    EXPECT_THAT(text.toStdString(), HasSubstr(R"("RowList":[{"RowID":0,"Original":{"I":-2147483648,)"));
    // "Cant" appears only in row 0's string.
    EXPECT_THAT(text.toStdString(), ::testing::Not(HasSubstr("Cant")));
    // "2147483647" appears only in row 3; row 2's -2147483648 does not contain it.
    EXPECT_THAT(text.toStdString(), ::testing::Not(HasSubstr("2147483647")));
    auto one = load(text);
    EXPECT_EQ(one->fieldCount(), src->fieldCount());
    ASSERT_EQ(one->recordCount(), 1);
    expectSameRow(*src, 2, *one, 0);

    // The row of nulls still sends every column.
    src->setRecNo(1);
    auto nulls = load(TabelaParaJSONUtf8(*src, true));
    EXPECT_EQ(nulls->fieldCount(), 10);
    EXPECT_EQ(nulls->recordCount(), 1);

    // A table on its only row.
    MemTable only;
    only.addField(QStringLiteral("A"), FieldType::Integer);
    only.addField(QStringLiteral("B"), FieldType::String, 5);
    only.open();
    only.append();
    only.field(0)->setAsInteger(7);
    only.post();
    auto o = load(TabelaParaJSONUtf8(only, true));
    EXPECT_EQ(o->fieldCount(), 2);
    EXPECT_EQ(o->recordCount(), 1);
    EXPECT_EQ(o->intAt(0, 0), 7);
    EXPECT_TRUE(o->isNullAt(0, 1));

    // While editing, the values the fields show (the edit buffer) are the current row.
    only.edit();
    only.field(0)->setAsInteger(8);
    // setAsInteger(8) is not posted, yet the current-row form writes it.
    EXPECT_EQ(load(TabelaParaJSONUtf8(only, true))->intAt(0, 0), 8);
    // ...whereas the whole table holds its posted rows.
    EXPECT_EQ(load(TabelaParaJSONUtf8(only, false))->intAt(0, 0), 7);
    // Discards the unposted 8 before the table is emptied.
    only.cancel();

    // An empty table has no current row: structure only.
    only.emptyDataSet();
    auto none = load(TabelaParaJSONUtf8(only, true));
    EXPECT_EQ(none->fieldCount(), 2);
    EXPECT_TRUE(none->isEmpty());
}

TEST(DataSetJson, WritesOnlyVisibleRowsInTheirOrder)
{
    auto src = everyType();
    // Row 0 is the only row where B is true: row 2 has false, and rows 1 and 3 have null.
    src->setFilter(QStringLiteral("B = True"));
    src->setFiltered(true);
    auto back = load(TabelaParaJSONUtf8(*src, false));
    ASSERT_EQ(back->recordCount(), 1);
    EXPECT_EQ(back->intAt(0, 0), 42);
}

TEST(DataSetJson, DocumentWithoutRowsLoadsOpenAndEmpty)
{
    auto t = load(doc(head(col("A", "Int32")) + R"(,"RowList":[])"));
    EXPECT_TRUE(t->active());
    EXPECT_TRUE(t->isEmpty());
    EXPECT_EQ(t->fieldCount(), 1);
    // With no rows the cursor starts at the end.
    EXPECT_TRUE(t->eof());
    // No "RowList" member at all reads the same.
    auto u = load(doc(head(col("A", "Int32"))));
    EXPECT_TRUE(u->active());
    EXPECT_TRUE(u->isEmpty());
}

TEST(DataSetJson, LoadingDropsTheSortOrder)
{
    MemTable t;
    // Rows without RowID are accepted.
    JSONParaTabelaUtf8(t,
                       doc(head(col("N", "Int32")) +
                           R"(,"RowList":[{"Original":{"N":3}},{"Original":{"N":1}},{"Original":{"N":2}}])"));
    // Sorting by N puts the row with 1 first.
    t.setIndexFieldNames(QStringLiteral("N"));
    EXPECT_EQ(t.intAt(0, 0), 1);
    JSONParaTabelaUtf8(
        t, doc(head(col("N", "Int32")) +
               R"(,"RowList":[{"Original":{"N":30}},{"Original":{"N":10}},{"Original":{"N":20}}])"));
    EXPECT_EQ(t.indexFieldNames(), QString());
    // After the reload, rows come in document order (30, 10, 20) with no sort and the cursor on
    // row 0.
    EXPECT_EQ(t.intAt(0, 0), 30);
    EXPECT_EQ(t.intAt(1, 0), 10);
    EXPECT_EQ(t.recNo(), 0);
}

TEST(DataSetJson, HugeStringsAreJustLong)
{
    MemTable t;
    t.addField(QStringLiteral("Texto"), FieldType::Memo);
    t.open();
    t.append();
    // 8 Mi copies of a two-byte UTF-8 character give about 16 MiB of text.
    QString big(8 * 1024 * 1024, QChar(u'ç'));
    // One quote deep inside must be escaped on writing and unescaped on reading.
    big[12345] = QChar(u'"');
    t.field(0)->setAsString(big);
    t.post();
    auto back = load(TabelaParaJSONUtf8(t, false));
    EXPECT_EQ(back->stringAt(0, 0).size(), big.size());
    // Compares the whole text as well as its length.
    EXPECT_TRUE(back->stringAt(0, 0) == QStringView(big));
}

// ---- bad input ----------------------------------------------------------------------------------

struct BadCase
{
    const char* name;
    QByteArray text;
    // Compared as a substring of the error, after the common "Documento de dados inválido: "
    // prefix.
    const char* message; // part of the error text
};

QByteArray oneColumn(const char* type, const char* value, const char* extra = "")
{
    // value is spliced into the JSON unquoted, so callers write the quotes themselves for string
    // values.
    return doc(head(col("X", type, extra)) + R"(,"RowList":[{"RowID":0,"Original":{"X":)" + value + "}}]");
}

// Each case gives a document and part of the error it must raise. In LeadingZero the number ends
// after "0", so the parser then expects '}'. NulByte's length of 12 keeps the embedded zero byte.
// Nesting is refused both at 100000 levels outside the table and at 70 levels inside it. Truncated
// reads the first 50000 bytes of the sample.
const BadCase badCases[] = {
    {"Empty", "", "documento vazio"},
    {"Blank", " \r\n\t ", "documento vazio"},
    {"NotJson", "Erro interno do servidor", "o documento não é um objeto JSON"},
    {"ArrayRoot", "[]", "o documento não é um objeto JSON"},
    {"Truncated", readSample("persons.json").left(50000), "fim inesperado do documento"},
    {"TruncatedInsideString", R"({"FDBS":{"Vers)", "fim inesperado do documento"},
    {"NoFdbs", R"({"Outro":{}})", "falta o membro \"FDBS\""},
    {"FdbsNotObject", R"({"FDBS":[1]})", "o membro \"FDBS\" deveria ser um objeto"},
    {"NoManager", R"({"FDBS":{"Version":15}})", "falta o membro \"Manager\""},
    {"VersionNotNumber", R"({"FDBS":{"Version":"15","Manager":{}}})",
     "o membro \"Version\" deveria ser um número"},
    {"TableListNotArray", R"({"FDBS":{"Manager":{"TableList":{}}}})",
     "o membro \"TableList\" deveria ser uma lista"},
    {"NoTable", R"({"FDBS":{"Manager":{"TableList":[]}}})", "o documento não contém nenhuma tabela"},
    {"TableNotObject", R"({"FDBS":{"Manager":{"TableList":[7]}}})",
     "um item de \"TableList\" deveria ser um objeto"},
    {"ColumnListNotArray", doc(R"("ColumnList":"A")"), "o membro \"ColumnList\" deveria ser uma lista"},
    {"RowListNotArray", doc(head(col("X", "Int32")) + R"(,"RowList":{})"),
     "o membro \"RowList\" deveria ser uma lista"},
    {"RowNotObject", doc(head(col("X", "Int32")) + R"(,"RowList":[1])"),
     "uma linha de \"RowList\" deveria ser um objeto"},
    {"OriginalNotObject", doc(head(col("X", "Int32")) + R"(,"RowList":[{"Original":[]}])"),
     "o membro \"Original\" deveria ser um objeto"},
    {"ColumnWithoutType", doc(R"("ColumnList":[{"Name":"X"}])"), "a coluna \"X\" não tem \"DataType\""},
    {"ColumnWithoutName", doc(R"("ColumnList":[{"DataType":"Int32"}])"), "coluna sem nome"},
    {"SizeNotNumber", doc(head(col("X", "WideString", R"(,"Size":"20")"))),
     "o membro \"Size\" deveria ser um número"},
    {"UnknownDataType", doc(head(col("Valor", "Int128"))),
     "tipo de dado desconhecido \"Int128\" na coluna \"Valor\""},
    {"DuplicateColumn", doc(head(col("A", "Int32") + "," + col("a", "Int32"))), "coluna \"a\" repetida"},
    {"UnknownColumnInRow", doc(head(col("A", "Int32")) + R"(,"RowList":[{"Original":{"B":1}}])"),
     "a coluna \"B\" da linha 1 não está na lista de colunas"},
    {"StringForInteger", oneColumn("Int32", R"("12")"), "valor inválido para a coluna \"X\""},
    {"FractionForInteger", oneColumn("Int32", "1.5"), "valor inválido para a coluna \"X\""},
    {"Int32OutOfRange", oneColumn("Int32", "3000000000"), "valor inválido para a coluna \"X\""},
    {"Int64OutOfRange", oneColumn("Int64", "9223372036854775808"), "valor inválido para a coluna \"X\""},
    {"FloatOutOfRange", oneColumn("Double", "1e999999"), "valor inválido para a coluna \"X\""},
    {"MoneyOutOfRange", oneColumn("FmtBCD", "99999999999999999999999"), "valor inválido para a coluna \"X\""},
    {"MoneyAsString", oneColumn("FmtBCD", R"("1.5")"), "valor inválido para a coluna \"X\""},
    {"NumberForBoolean", oneColumn("Boolean", "1"), "valor inválido para a coluna \"X\""},
    {"NumberForString", oneColumn("WideString", "1", R"(,"Size":9)"), "valor inválido para a coluna \"X\""},
    {"BadDate", oneColumn("Date", R"("20211315")"), "valor inválido para a coluna \"X\""},
    {"BadDateTime", oneColumn("DateTime", R"("2021-06-15 10:00:00")"), "valor inválido para a coluna \"X\""},
    {"BadTime", oneColumn("DateTime", R"("20210615T250000")"), "valor inválido para a coluna \"X\""},
    {"OddHex", oneColumn("Blob", R"("ABC")"), "valor inválido para a coluna \"X\""},
    {"NotHex", oneColumn("Blob", R"("ZZ")"), "valor inválido para a coluna \"X\""},
    {"ObjectAsValue", oneColumn("WideString", "{}"),
     "valor de coluna não pode ser objeto nem lista (linha 1)"},
    {"InvalidUtf8", oneColumn("WideString", "\"a\xC3\x28\""), "texto UTF-8 inválido"},
    {"OverlongUtf8", oneColumn("WideString", "\"\xC0\xAF\""), "texto UTF-8 inválido"},
    {"Utf8Surrogate", oneColumn("WideString", "\"\xED\xA0\x80\""), "texto UTF-8 inválido"},
    {"TruncatedUtf8", oneColumn("WideString", "\"\xE2\x82\""), "texto UTF-8 inválido"},
    {"InvalidUtf8InKey", doc("\"Na\xFFme\":1"), "texto UTF-8 inválido"},
    {"LoneSurrogateEscape", oneColumn("WideString", R"("\uD800x")"), "surrogate isolado"},
    {"BadEscape", oneColumn("WideString", R"("\x41")"), "sequência de escape inválida"},
    {"ControlCharInString", oneColumn("WideString", "\"a\tb\""), "caractere de controle dentro de um texto"},
    {"LeadingZero", oneColumn("Int32", "012"), "esperado '}'"},
    {"BareMinus", oneColumn("Int32", "-"), "número inválido"},
    {"BareDot", oneColumn("Double", "1."), "número inválido"},
    {"HugeNumberText", oneColumn("Double", QByteArray(500, '9').constData()), "número longo demais"},
    {"TrailingComma", doc(head(col("X", "Int32")) + R"(,"RowList":[{"Original":{"X":1}},])"),
     "caractere inesperado ']'"},
    {"MissingColon", R"({"FDBS" {}})", "esperado ':'"},
    {"TextAfterDocument", doc(head(col("X", "Int32"))) + "{}", "texto após o fim do documento"},
    {"DeepNesting", "{\"FDBS\":{\"Extra\":" + QByteArray(100000, '[') + QByteArray(100000, ']') + "}}",
     "estrutura aninhada demais"},
    {"DeepNestingInTable", doc(R"("Extra":)" + QByteArray(70, '[') + QByteArray(70, ']')),
     "estrutura aninhada demais"},
    {"BadLiteral", oneColumn("Boolean", "tru"), "caractere inesperado 't'"},
    {"MixedInferredTypes", doc(R"("RowList":[{"Original":{"A":1}},{"Original":{"A":"x"}}])"),
     "valores de tipos diferentes na coluna \"A\" (linha 2)"},
    {"NoColumns", doc(R"("class":"Table","Name":"T","ColumnList":[],"RowList":[])"),
     "a tabela do documento não tem colunas"},
    {"NoColumnsNoRows", doc(R"("class":"Table","Name":"T","SourceID":1,"RowList":[{"Original":{}}])"),
     "a tabela do documento não tem colunas"},
    {"NulByte", QByteArray("{\"FDBS\"\0:{}}", 12), "esperado ':'"},
};

class BadDocuments : public ::testing::TestWithParam<BadCase>
{
};

TEST_P(BadDocuments, ErrorLeavesTheTableClosedWithoutFields)
{
    const BadCase& c = GetParam();
    MemTable t;
    // Loading the real sample first shows that a failed load also clears a table that held data.
    JSONParaTabelaUtf8(t, readSample("persons.json"));
    ASSERT_TRUE(t.active());
    try {
        JSONParaTabelaUtf8(t, c.text);
        // Reached only if the bad document loaded.
        FAIL() << "no error";
    } catch (const Error& e) {
        EXPECT_THAT(str(e.message()), HasSubstr("Documento de dados inválido: "));
        EXPECT_THAT(str(e.message()), HasSubstr(c.message));
    }
    // A failed load leaves the table closed, with no fields and no rows.
    EXPECT_FALSE(t.active());
    EXPECT_EQ(t.fieldCount(), 0);
    EXPECT_TRUE(t.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(DataSetJson, BadDocuments, ::testing::ValuesIn(badCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(DataSetJson, ErrorTextNamesWhatAndWhere)
{
    MemTable t;
    const QByteArray text = doc(head(col("Valor", "Int128")));
    try {
        JSONParaTabelaUtf8(t, text);
        FAIL();
    } catch (const Error& e) {
        // The position is the 1-based offset of the "{" that opens the column with the unknown
        // type.
        const qsizetype at = text.indexOf(R"({"class":"Column")") + 1;
        EXPECT_EQ(
            e.message(),
            QStringLiteral("Documento de dados inválido: tipo de dado desconhecido \"Int128\" na coluna "
                           "\"Valor\" (posição %1).")
                .arg(at));
    }
}

// Every cut of a document and random damage to it: an error or a loaded table, never a crash
// and never a half-loaded table.
TEST(DataSetJson, TruncationsAndByteFlipsNeverCrash)
{
    auto src = everyType();
    const QByteArray good = TabelaParaJSONUtf8(*src, false);
    MemTable t;
    // Every strict prefix of a complete written document must be refused, and the reused table
    // must end closed and fieldless each time.
    for (qsizetype n = 0; n < good.size(); ++n) {
        try {
            JSONParaTabelaUtf8(t, QByteArrayView(good.constData(), n));
            ADD_FAILURE() << "a cut at " << n << " loaded";
        } catch (const Error&) {
            ASSERT_FALSE(t.active());
            ASSERT_EQ(t.fieldCount(), 0);
        }
    }
    const QByteArray persons = readSample("persons.json");
    // Steps by 1 within 3000 bytes of either end of the sample and by 211 in between.
    for (qsizetype n = 0; n < persons.size() - 1; n += (n < 3000 || n > persons.size() - 3000) ? 1 : 211) {
        EXPECT_THROW(JSONParaTabelaUtf8(t, QByteArrayView(persons.constData(), n)), Error) << n;
        ASSERT_EQ(t.fieldCount(), 0);
    }

    // A fixed seed makes the byte flips the same on every run.
    std::mt19937 rng(20261212);
    int loaded = 0, refused = 0;
    for (int i = 0; i < 3000; ++i) {
        QByteArray bad = good;
        // One to three flips, each writing a random byte at a random position; a flip may land on
        // the same place or restore the same byte.
        const int flips = 1 + int(rng() % 3);
        for (int f = 0; f < flips; ++f)
            bad[qsizetype(rng() % quint32(bad.size()))] = char(rng() % 256);
        try {
            JSONParaTabelaUtf8(t, bad);
            ASSERT_TRUE(t.active());
            // Whatever a damaged document loads must also be writable.
            TabelaParaJSONUtf8(t, false); // whatever loaded can be written
            ++loaded;
        } catch (const Error&) {
            ASSERT_FALSE(t.active());
            ASSERT_EQ(t.fieldCount(), 0);
            ++refused;
        }
    }
    // Both outcomes must occur, so the flips reach both fatal and harmless bytes.
    EXPECT_GT(refused, 0);
    EXPECT_GT(loaded, 0);
}

} // namespace

TEST(DataSetJson, WallClockIsWrittenWithoutTheLocalTimeZone)
{
    const QByteArray oldTz = qgetenv("TZ");
    // tzset makes the C library re-read TZ, so local-time conversions use this zone from here on.
    qputenv("TZ", "America/Sao_Paulo");
    tzset();
    // 2018-11-04 00:30 does not exist on that local clock (daylight saving began at midnight).
    const QByteArray text = doc(head(col("Em", "DateTime") + "," + col("Dia", "Date")) +
                                R"(,"RowList":[{"RowID":0,"Original":{"Em":"20181104T003015.250",)"
                                R"("Dia":"20181104"}},{"RowID":1,"Original":{}}])");
    auto t = load(text);
    const QByteArray out = TabelaParaJSONUtf8(*t, false);
    // The previous TZ, or its absence, is restored before the checks.
    if (oldTz.isNull())
        qunsetenv("TZ");
    else
        qputenv("TZ", oldTz);
    tzset();
    // The time is written back unchanged, and the date stays its own value.
    EXPECT_THAT(out.toStdString(), HasSubstr(R"("Em":"20181104T003015.250","Dia":"20181104"})"));
    // The all-null row is still written, with an empty Original.
    EXPECT_THAT(out.toStdString(), HasSubstr(R"("Original":{}})"));
}

TEST(DataSetJson, TextsOfEveryLengthAfterAShortOrLongFirstRow)
{
    // The text pools are sized from the first row: later rows far longer or shorter must still load.
    for (const int firstLength : {1, 5000}) {
        QByteArray rows;
        std::vector<QString> want;
        for (int r = 0; r < 300; ++r) {
            // The first row has length 1 or 5000, and later lengths come from (r × 37) % 700. For
            // example, r 18 gives 666 and r 19 gives 703 % 700 = 3.
            const int n = r == 0 ? firstLength : (r * 37) % 700;
            QString s;
            for (int i = 0; i < n; ++i)
                s += i % 11 == 0   ? QString::fromUtf8("ç")
                     : i % 29 == 0 ? QString::fromUtf8("😀")
                                   : QString(QChar('a' + i % 26));
            want.push_back(s);
            if (r) rows += ',';
            rows += R"({"RowID":)" + QByteArray::number(r) + R"(,"Original":{"N":")" + s.toUtf8() +
                    R"(","M":"x"}})";
        }
        auto t = load(doc(head(col("N", "WideMemo") + "," + col("M", "WideString", R"(,"Size":5)")) +
                          R"(,"RowList":[)" + rows + "]"));
        ASSERT_EQ(t->recordCount(), 300);
        for (int r = 0; r < 300; ++r)
            ASSERT_EQ(t->stringAt(r, 0).toString(), want[size_t(r)]) << firstLength << " " << r;
        // The loaded table must use less than three times the document's row text in memory.
        EXPECT_LT(t->memoryUsage(), size_t(3 * rows.size()));
    }
}
