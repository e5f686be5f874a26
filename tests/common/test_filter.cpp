/*
 * Checks which rows of a fixed five-row MemTable survive each filter expression, the exact error
 * text for malformed expressions, that nested, very long or random input ends in either a result
 * or an Error, and how an active filter behaves across appends and setData loads. The Filter
 * fixture fills the table in SetUp from kRows, and its keys helper installs an expression, enables
 * filtering and walks the visible rows with first/eof/next, returning column 0. Every expected key
 * list is derived from kRows, so changing a row means re-deriving the lists.
 */
#include "dataset/MemTable.h"

#include <gtest/gtest.h>

#include <iterator>
#include <random>

using namespace orv;

namespace {

// Rows: key, branch, name, due date, amount, rate, flags.
struct Row
{
    int key;
    int branch;
    const char16_t* name; // nullptr = null
    QDate due;
    // Kept as text and parsed with Money::parse, whose result is dereferenced unchecked, so every
    // entry must be a valid amount; key 12 holds "0.30" so that "T06_Valor = 0.3" shows the
    // comparison is numeric, not textual.
    const char* amount;
    double rate;
    bool off;
    bool sel;
};

// Keys 1, 2, 3, 4 and 12 in insertion order, which is the order keys() reports. Key 12 comes after
// 2 only as a number, so "2 < T04_NumCliente" giving {3, 4, 12} proves numeric comparison; key 4
// carries a null name and an invalid date, and no date comparison in the cases selects it.
const Row kRows[] = {
    {1, 0, u"Ana", QDate(2024, 1, 10), "10.5", 1.5, false, true},
    {2, 3, u"Bia", QDate(2024, 2, 1), "0.1", 0.25, true, false},
    {3, 3, u"O'Neil", QDate(2023, 12, 31), "1000", 2.0, false, false},
    {4, 1, nullptr, QDate(), "-3", 0.0, false, true},
    {12, 0, u"ana", QDate(2024, 1, 10), "0.30", 1.0, true, true},
};

class Filter : public ::testing::Test
{
protected:
    MemTable t;
    void SetUp() override
    {
        // Column order matters: SetUp and keys() address the fields by index 0 to 7.
        t.addField("T04_NumCliente", FieldType::Integer);
        // Branch is LargeInt while the key is Integer, so "T04_NumFilial = T04_NumCliente"
        // compares across integer widths and matches only key 3, whose branch is also 3.
        t.addField("T04_NumFilial", FieldType::LargeInt);
        t.addField("T04_Nome", FieldType::String, 30);
        t.addField("T06_Vencimento", FieldType::Date);
        t.addField("T06_Valor", FieldType::Money);
        t.addField("Taxa", FieldType::Float);
        t.addField("T04_Desativado", FieldType::Boolean);
        t.addField("qSelecao", FieldType::Boolean);
        t.open();
        for (const Row& r : kRows) {
            t.append();
            t.field(0)->setAsInteger(r.key);
            t.field(1)->setAsLargeInt(r.branch);
            // Left unset when name is nullptr, so the field stays null and only key 4 matches "is
            // null".
            if (r.name) t.field(2)->setAsString(QString::fromUtf16(r.name));
            t.field(3)->setAsDate(r.due);
            t.field(4)->setAsMoney(*Money::parse(std::string_view(r.amount)));
            t.field(5)->setAsFloat(r.rate);
            t.field(6)->setAsBoolean(r.off);
            t.field(7)->setAsBoolean(r.sel);
            t.post();
        }
    }
    // Installs expr, switches filtering on and returns the key of each visible row in table order.
    // With filtering already on, setFilter compiles at once, so a bad expr throws from the first
    // line.
    std::vector<int> keys(const QString& expr)
    {
        t.setFilter(expr);
        t.setFiltered(true);
        std::vector<int> out;
        for (t.first(); !t.eof(); t.next())
            out.push_back(t.field(0)->asInteger());
        return out;
    }
};

struct Case
{
    const char* expr;
    std::vector<int> keys;
};

} // namespace

TEST_F(Filter, Expressions)
{
    // For "(T04_NumFilial >  0) and (not T04_Desativado)", branches above zero are keys 2, 3 and
    // 4, and key 2 is switched off, leaving {3, 4}. "T04_Nome > 'B'" keeps Bia, O'Neil and the
    // lowercase ana, since case-sensitive comparison puts lowercase after uppercase 'B'. Field
    // names match regardless of case, dates are accepted as dd/MM/yyyy or ISO text, and blank text
    // selects every row.
    const Case cases[] = {
        {"T04_NumCliente = 12", {12}},
        {"t04_numcliente = 12", {12}},
        {"(T04_NumFilial = 3 or T04_NumFilial = 0) and (not T04_Desativado)", {1, 3}},
        {"(T04_NumFilial >  0) and (not T04_Desativado)", {3, 4}},
        {"qSelecao = True", {1, 4, 12}},
        {"QSELECAO = false", {2, 3}},
        {"(T04_NumFilial = 3)", {2, 3}},
        {"T04_Desativado", {2, 12}},
        {"not not T04_Desativado", {2, 12}},
        {"T04_NumFilial and not T04_Desativado", {3, 4}}, // an integer flag reads as a boolean
        {"T04_NumCliente <> 12 AND T04_NumCliente >= 2 and T04_NumCliente <= 3", {2, 3}},
        {"T04_NumCliente < 2 OR T04_NumCliente > 4", {1, 12}},
        {"12 = T04_NumCliente", {12}},
        {"2 < T04_NumCliente", {3, 4, 12}},
        {"T04_Nome = 'Ana'", {1}}, // strings compare with case
        {"T04_Nome = 'O''Neil'", {3}},
        {"T04_Nome > 'B'", {2, 3, 12}},
        {"T04_Nome is null", {4}},
        {"T04_Nome IS NOT NULL and T04_NumCliente < 3", {1, 2}},
        {"T04_Nome <> 'Ana'", {2, 3, 12}}, // a null compares false
        {"T06_Valor = 0.1", {2}},
        {"T06_Valor = 0.3", {12}},
        {"T06_Valor > 10", {1, 3}},
        {"T06_Valor < 0", {4}},
        {"T06_Valor = -3", {4}},
        {"T06_Valor >= 10.50", {1, 3}},
        {"T06_Valor = '1000'", {3}},
        {"T04_NumCliente = 12.0", {12}},
        {"T04_NumCliente < 1.5", {1}},
        {"Taxa = 0.25", {2}},
        {"Taxa > 1", {1, 3}},
        {"T06_Vencimento = '10/01/2024'", {1, 12}},
        {"T06_Vencimento >= '2024-01-10'", {1, 2, 12}},
        {"T06_Vencimento < '01/01/2024'", {3}},
        {"T04_Desativado = 1", {2, 12}},
        {"T04_NumFilial = T04_NumCliente", {3}},
        {"T04_NumCliente > T04_NumFilial and qSelecao", {1, 4, 12}},
        {"True", {1, 2, 3, 4, 12}},
        {"false or (T04_NumCliente = 4)", {4}},
        {"[T04_NumCliente] = 1", {1}},
        {"   ", {1, 2, 3, 4, 12}},
        {"((((T04_NumCliente = 1))))", {1}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(keys(c.expr), c.keys) << c.expr;
}

// Each malformed expression must raise Error with its exact message and leave the earlier filter,
// text and row set, in force. Positions are 1-based character indexes: in "T04_NumCliente = = 1"
// the second '=' is character 18, after the 14-letter name, a space, '=' and another space.
TEST_F(Filter, MalformedTextIsAClearError)
{
    struct Bad
    {
        const char* expr;
        const char* message;
    };
    const Bad cases[] = {
        {"T04_Nada = 1", "Filtro inválido: campo 'T04_Nada' não encontrado."},
        {"T04_NumCliente =", "Filtro inválido: fim inesperado da expressão."},
        {"T04_NumCliente = = 1", "Filtro inválido: '=' inesperado na posição 18."},
        {"(T04_NumCliente = 1", "Filtro inválido: falta ')' no fim da expressão."},
        {"T04_NumCliente = 1)", "Filtro inválido: ')' inesperado na posição 19."},
        {"T04_Nome = 'abc", "Filtro inválido: texto sem aspas de fechamento na posição 12."},
        {"T04_NumCliente = 1 and", "Filtro inválido: fim inesperado da expressão."},
        {"T04_NumCliente 1", "Filtro inválido: '1' inesperado na posição 16."},
        {"T06_Valor", "Filtro inválido: o campo 'T06_Valor' não é lógico."},
        {"not T04_Nome", "Filtro inválido: o campo 'T04_Nome' não é lógico."},
        {"12", "Filtro inválido: valor '12' sem comparação na posição 1."},
        {"T04_NumCliente = 1 # 2", "Filtro inválido: caractere '#' inesperado na posição 20."},
        {"T06_Vencimento = '31/02/2024'", "Filtro inválido: data inválida '31/02/2024'."},
        {"T06_Vencimento = 5", "Filtro inválido: tipos incompatíveis na comparação da posição 16."},
        {"T06_Valor = 'muito'", "Filtro inválido: 'muito' não é um número."},
        {"qSelecao = 'talvez'", "Filtro inválido: 'talvez' não é um valor lógico."},
        {"T04_NumCliente = 1.2.3", "Filtro inválido: número mal formado na posição 18."},
        {"[T04_NumCliente = 1", "Filtro inválido: falta ']' após a posição 1."},
        {"(T04_NumCliente = 1) = 2", "Filtro inválido: '=' inesperado na posição 22."},
        {"T04_NumCliente = 1 or", "Filtro inválido: fim inesperado da expressão."},
    };
    for (const Bad& b : cases) {
        // Reinstalls the same valid filter each round, so every case starts with only key 1
        // visible.
        t.setFiltered(false);
        t.setFilter("T04_NumCliente = 1");
        t.setFiltered(true);
        try {
            // Filtering is on, so setFilter compiles the text right away and the throw comes from
            // this call.
            t.setFilter(b.expr);
            ADD_FAILURE() << "accepted: " << b.expr;
        } catch (const Error& e) {
            EXPECT_EQ(e.message().toStdString(), b.message) << b.expr;
        }
        // The previous filter still applies.
        EXPECT_EQ(t.recordCount(), 1) << b.expr;
        EXPECT_EQ(t.filter(), "T04_NumCliente = 1");
    }
    // setFiltered(true) checks a text stored while unfiltered.
    t.setFiltered(false);
    // While unfiltered, setFilter only stores the text; the incomplete comparison surfaces when
    // setFiltered(true) compiles it, which then leaves filtering off with all five rows visible.
    t.setFilter("T04_NumCliente = ");
    EXPECT_THROW(t.setFiltered(true), Error);
    EXPECT_FALSE(t.filtered());
    EXPECT_EQ(t.recordCount(), 5);
}

TEST_F(Filter, HostileTextNeverCrashes)
{
    // 200000 parentheses around one comparison must yield the nesting error rather than exhaust
    // the stack; the 50-deep case below shows the limit lies above 50.
    const QString deep = QString(100000, u'(') + "T04_NumCliente = 1" + QString(100000, u')');
    t.setFilter(deep);
    try {
        t.setFiltered(true);
        ADD_FAILURE() << "deep nesting accepted";
    } catch (const Error& e) {
        EXPECT_EQ(e.message().toStdString(), "Filtro inválido: expressão aninhada demais.");
    }
    QString nots;
    // 100000 stacked nots count as nesting too and must be rejected, though only the Error type is
    // checked.
    for (int i = 0; i < 100000; ++i)
        nots += "not ";
    t.setFilter(nots + "qSelecao");
    EXPECT_THROW(t.setFiltered(true), Error);

    // Messages quote at most 60 characters of a token.
    t.setFilter("T04_Nome = 1 " + QString(100000, u'x'));
    try {
        t.setFiltered(true);
        ADD_FAILURE() << "accepted";
    } catch (const Error& e) {
        // The x run starts at character 14, right after the 13 characters of "T04_Nome = 1 ", and
        // is quoted as its first 60 characters plus "...".
        EXPECT_EQ(e.message(), "Filtro inválido: '" + QString(60, u'x') + "...' inesperado na posição 14.");
    }

    // Long flat chains are fine: 'and'/'or' lists do not nest.
    QString chain = "T04_NumCliente = 0";
    // Clauses for keys 0 to 19999 cover all five rows; 20000 clauses at one level must not count
    // as nesting.
    for (int i = 1; i < 20000; ++i)
        chain += QString(" or T04_NumCliente = %1").arg(i);
    EXPECT_EQ(keys(chain), (std::vector<int>{1, 2, 3, 4, 12}));

    // Nesting within the limit works.
    EXPECT_EQ(keys(QString(50, u'(') + "T04_NumCliente = 3" + QString(50, u')')), std::vector<int>{3});

    // Each fragment is stored while unfiltered and must make setFiltered(true) raise, covering
    // lone tokens, dangling operators, a non-ASCII name and a control character.
    for (const char* junk : {"'", "(", ")", "[", "-", "--1", "T04_NumCliente = -", "é = 1", "\x01", "and",
                             "is null", "T04_NumCliente is", "T04_NumCliente is not", "not", "1 =", "= 1"}) {
        t.setFiltered(false);
        t.setFilter(junk);
        EXPECT_THROW(t.setFiltered(true), Error) << junk;
    }
}

TEST_F(Filter, FollowsEditsAndLoads)
{
    EXPECT_EQ(keys("T04_NumFilial = 3"), (std::vector<int>{2, 3}));
    // A row with branch 3 posted under the active filter joins the visible rows, taking the count
    // from 2 to 3, and the cursor stays on it.
    t.append();
    t.field(0)->setAsInteger(20);
    t.field(1)->setAsLargeInt(3);
    t.post();
    EXPECT_EQ(t.recordCount(), 3);
    EXPECT_EQ(t.field(0)->asInteger(), 20);

    // A load into the table keeps the filter when it still fits the new fields.
    MemTable src;
    // The source lists the fields in another order and with an Integer branch. Branches run i % 4
    // = 0, 1, 2, 3, 0, 1, so only i = 3, key 103, passes "T04_NumFilial = 3".
    src.addField("T04_NumFilial", FieldType::Integer);
    src.addField("T04_NumCliente", FieldType::Integer);
    src.open();
    for (int i = 0; i < 6; ++i) {
        src.append();
        src.field(0)->setAsInteger(i % 4);
        src.field(1)->setAsInteger(100 + i);
        src.post();
    }
    // setData replaces fields and rows, and keeps the filter because the field it names still
    // exists.
    t.setData(src);
    EXPECT_TRUE(t.filtered());
    EXPECT_EQ(t.recordCount(), 1);
    EXPECT_EQ(t.fieldByName("T04_NumCliente")->asInteger(), 103);

    // ... and switches it off when it no longer does.
    MemTable other;
    other.addField("X", FieldType::Integer);
    other.open();
    // other has no T04_NumFilial, so setData turns filtering off instead of raising.
    t.setData(other);
    EXPECT_FALSE(t.filtered());
}

// Random token soup: every text either compiles and evaluates, or raises Error.
TEST_F(Filter, RandomTextEitherWorksOrRaises)
{
    // Mixes valid names, operators and literals with fragments such as a lone quote, brackets and
    // "1.2.3", so both outcomes occur.
    const char* const pieces[] = {"T04_NumCliente",
                                  "T04_Nome",
                                  "T06_Vencimento",
                                  "T06_Valor",
                                  "qSelecao",
                                  "Taxa",
                                  "=",
                                  "<>",
                                  "<",
                                  ">=",
                                  "(",
                                  ")",
                                  "and",
                                  "or",
                                  "not",
                                  "is",
                                  "null",
                                  "True",
                                  "12",
                                  "-3",
                                  "0.5",
                                  "'Ana'",
                                  "'01/02/2024'",
                                  "'",
                                  "[",
                                  "]",
                                  "x",
                                  " ",
                                  "''",
                                  "1.2.3"};
    // Fixed seed, so every run builds the same 20000 texts and a failure can be replayed.
    std::mt19937 rng(11);
    int compiled = 0;
    for (int n = 0; n < 20000; ++n) {
        QString text;
        // Zero to eleven pieces; zero gives an empty text, which the blank case in Expressions
        // shows selects all rows.
        for (unsigned k = rng() % 12; k > 0; --k) {
            text += QString::fromUtf8(pieces[rng() % std::size(pieces)]);
            text += u' ';
        }
        // Unfiltered first, so setFilter only stores the text and any error comes from
        // setFiltered(true) below.
        t.setFiltered(false);
        t.setFilter(text);
        try {
            t.setFiltered(true);
            ++compiled;
            EXPECT_LE(t.recordCount(), 5);
        } catch (const Error& e) {
            EXPECT_TRUE(e.message().startsWith(QString::fromUtf8("Filtro inválido: "))) << text.toStdString();
            EXPECT_FALSE(t.filtered());
        }
    }
    EXPECT_GT(compiled, 100); // the soup is not all garbage
}

// The chooser frames set the filter on a fresh table and then copy the shared table into it.
TEST(FilterOnACopy, SetBeforeTheDataArrives)
{
    MemTable shared;
    shared.addField("T09_NumFilial", FieldType::Integer);
    shared.addField("T09_Desativado", FieldType::Boolean);
    shared.addField("T09_Tipo", FieldType::String, 1);
    shared.open();
    // Each row is {branch, disabled, type}. Row 0 (branch 0) and row 1 (branch 3) pass; row 2 is
    // disabled, row 3 has branch 2 and row 4 type 0, so two rows remain, branches 0 and 3 in that
    // order.
    const int rows[][3] = {{0, 0, 1}, {3, 0, 1}, {3, 1, 1}, {2, 0, 1}, {3, 0, 0}};
    for (const auto& r : rows) {
        shared.append();
        shared.field(0)->setAsInteger(r[0]);
        shared.field(1)->setAsBoolean(r[1]);
        // Type is stored as the text "1" or "0" while the filter writes T09_Tipo = 1 with a
        // number, so this also checks a text column against a numeric literal.
        shared.field(2)->setAsString(QString::number(r[2]));
        shared.post();
    }
    MemTable frame;
    // frame has no fields yet, and setting and enabling the filter does not raise here; once
    // setData brings the fields the filter is in force.
    frame.setFilter("(T09_NumFilial = 3 or T09_NumFilial = 0) and (not T09_Desativado) and (T09_Tipo = 1)");
    frame.setFiltered(true);
    frame.setData(shared);
    EXPECT_TRUE(frame.filtered());
    ASSERT_EQ(frame.recordCount(), 2);
    EXPECT_EQ(frame.intAt(0, 0), 0);
    EXPECT_EQ(frame.intAt(1, 0), 3);
}
