// The master-data data sets over HTTP: answer structures and types, searches, writes, deletes
// refused while records are in use, settings and program information.
#include "support/DataSetRows.h"
#include "support/ServerFixture.h"

#include <QDate>
#include <QRegularExpression>
#include <QUuid>

using namespace orv;
using namespace orv::test;
using FT = orv::FieldType;

namespace {

// A short text unique to this run, so the shared server's data of other tests never matches.
QString tag()
{
    // The tests that write records put this tag in front of their names and search on it, so
    // records left by earlier runs or by other tests on the same server stay out of their name
    // lists and counts.
    return uniqueTag(8);
}

// Wraps the API calls the tests repeat. A non-200 answer is recorded with EXPECT, not ASSERT, so
// the test keeps running and later mismatches are reported as well.
class RegistersTest : public ServerTest
{
protected:
    // Loads the answer into a fresh table only on status 200. On any other status it returns an
    // empty table, so a caller that checks recordCount sees 0. With inclui false, deactivated
    // records drop out of the answer, as the search cases show.
    std::unique_ptr<MemTable> queryOk(int flag, const QString& filtro = {}, bool inclui = true)
    {
        auto t = std::make_unique<MemTable>();
        const HttpResult r = api().query(flag, filtro, inclui);
        EXPECT_EQ(r.status, 200) << r.text().toStdString();
        if (r.status == 200) r.loadInto(*t);
        return t;
    }
    // The answer body is the record's key. A key of 0 in the row inserts and returns the new key;
    // an existing key updates and returns that same key. A failed write has a non-numeric body,
    // which toLongLong turns into 0.
    qint64 writeOk(int flag, const MemTable& row)
    {
        const HttpResult r = api().write(flag, row);
        EXPECT_EQ(r.status, 200) << r.text().toStdString();
        return r.text().toLongLong();
    }
    // Groups come first because a plan account is refused without one ("nome do grupo" case
    // below).
    qint64 newGroup(const QString& name)
    {
        return writeOk(8, *oneRow({{"T08_NumGrupo", FT::Integer, 0},
                                   {"T08_Grupo", FT::String, name},
                                   {"T08_Desativado", FT::Boolean, false}}));
    }
    // Branch 1 is the default. Passing 0 puts the client in the branch that the joined T00_Filial
    // reports as shared by all branches.
    qint64 newClient(const QString& name, int filial = 1, bool desativado = false)
    {
        return writeOk(4, *oneRow({{"T04_NumCliente", FT::Integer, 0},
                                   {"T04_Cliente", FT::String, name},
                                   {"T04_NumFilial", FT::Integer, filial},
                                   {"T04_Desativado", FT::Boolean, desativado},
                                   {"T04_PJuridica", FT::Boolean, false}}));
    }
    // Walks the table's own cursor from first to eof, which is why it takes a non-const table.
    // When it returns, the cursor sits past the last record.
    QStringList names(MemTable& t, const QString& field)
    {
        QStringList out;
        for (t.first(); !t.eof(); t.next())
            out << t.fieldByName(field)->asString();
        return out;
    }
};

// One structure check: the flag to query, the filter to send, and the fields with the types the
// answer must declare.
struct Structure
{
    int flag;
    QString filtro;
    std::vector<std::pair<QString, FT>> fields; // the fields the client reads, with their types
};

TEST_P(RegistersTest, AnswersCarryTheFieldsTheClientReadsWithTheirTypes)
{
    const QString t = tag();
    // One record in each register, so the values of every type come back through the driver.
    const qint64 g = newGroup(t + " GRUPO");
    // The plan account names group g, so the group has to be written before it.
    writeOk(9, *oneRow({{"T09_NumPlano", FT::Integer, 0},
                        {"T09_Plano", FT::String, t + " PLANO"},
                        {"T09_Tipo", FT::Integer, 1},
                        {"T09_NumFilial", FT::Integer, 1},
                        {"T09_NumGrupo", FT::Integer, g}}));
    writeOk(10, *oneRow({{"T10_NumBanco", FT::Integer, 0},
                         {"T10_Banco", FT::String, t + " BANCO"},
                         {"T10_NumFilial", FT::Integer, 1}}));
    // The cost centre goes into branch 0, unlike the other records here, which go into branch 1.
    writeOk(11, *oneRow({{"T11_NumCC", FT::Integer, 0},
                         {"T11_CentroCusto", FT::String, t + " CC"},
                         {"T11_NumFilial", FT::Integer, 0}}));
    writeOk(5, *oneRow({{"T05_NumFornec", FT::Integer, 0},
                        {"T05_Fornecedor", FT::String, t + " FORNEC"},
                        {"T05_NumFilial", FT::Integer, 1}}));
    newClient(t + " CLIENTE");

    // Flags 4 to 11, 54 and 55 filter on the tag, so only this test's records count. Flags 54 and
    // 55 declare a narrower field set over the same T04 and T05 records as flags 4 and 5. The
    // remaining flags use fixed filters that don't depend on this test's writes.
    const std::vector<Structure> cases = {
        {0,
         "20",
         {{"T00_NumFilial", FT::Integer},
          {"T00_Filial", FT::String},
          {"T00_Desativado", FT::Boolean},
          {"T00_Emitente", FT::String},
          {"T00_Cidade", FT::String},
          {"T00_CNPJ", FT::String}}},
        {4,
         t,
         {{"T04_NumCliente", FT::Integer}, {"T04_Cliente", FT::String},    {"T04_Desativado", FT::Boolean},
          {"T04_CNPJ", FT::String},        {"T04_Inscricao", FT::String},  {"T04_Email", FT::String},
          {"T04_Telefone1", FT::String},   {"T04_Telefone2", FT::String},  {"T04_Endereco", FT::String},
          {"T04_Bairro", FT::String},      {"T04_Cidade", FT::String},     {"T04_Estado", FT::String},
          {"T04_CEP", FT::String},         {"T04_PontoRefer", FT::String}, {"T04_Obs1", FT::String},
          {"T04_Obs2", FT::String},        {"T04_NumFilial", FT::Integer}, {"T04_PJuridica", FT::Boolean},
          {"T04_Site", FT::String},        {"T04_DataNasc", FT::Date},     {"T04_Sexo", FT::String},
          {"T00_Filial", FT::String}}},
        {5,
         t,
         {{"T05_NumFornec", FT::Integer},
          {"T05_Fornecedor", FT::String},
          {"T05_Desativado", FT::Boolean},
          {"T05_NumFilial", FT::Integer},
          {"T05_PJuridica", FT::Boolean},
          {"T05_RazaoSocial", FT::String},
          {"T05_Contato", FT::String},
          {"T05_Site", FT::String},
          {"T05_Telefone1", FT::String},
          {"T05_Email", FT::String},
          {"T00_Filial", FT::String}}},
        {8, t, {{"T08_NumGrupo", FT::Integer}, {"T08_Grupo", FT::String}, {"T08_Desativado", FT::Boolean}}},
        {9,
         t,
         {{"T09_NumPlano", FT::Integer},
          {"T09_Plano", FT::String},
          {"T09_Tipo", FT::Integer},
          {"T09_Obs", FT::String},
          {"T09_NumFilial", FT::Integer},
          {"T09_NumGrupo", FT::Integer},
          {"T09_Desativado", FT::Boolean},
          {"T08_Grupo", FT::String},
          {"T00_Filial", FT::String}}},
        {10,
         t,
         {{"T10_NumBanco", FT::Integer},
          {"T10_Banco", FT::String},
          {"T10_NumFilial", FT::Integer},
          {"T10_Desativado", FT::Boolean},
          {"T00_Filial", FT::String}}},
        {11,
         t,
         {{"T11_NumCC", FT::Integer},
          {"T11_CentroCusto", FT::String},
          {"T11_NumFilial", FT::Integer},
          {"T11_Desativado", FT::Boolean},
          {"T00_Filial", FT::String}}},
        {54,
         t,
         {{"T04_NumCliente", FT::Integer},
          {"T04_Cliente", FT::String},
          {"T04_NumFilial", FT::Integer},
          {"T04_Desativado", FT::Boolean}}},
        {55,
         t,
         {{"T05_NumFornec", FT::Integer},
          {"T05_Fornecedor", FT::String},
          {"T05_NumFilial", FT::Integer},
          {"T05_Desativado", FT::Boolean}}},
        {1,
         "",
         {{"T01_NumUsuario", FT::Integer},
          {"T01_Usuario", FT::String},
          {"T01_Desativado", FT::Boolean},
          {"T01_Senha", FT::String},
          {"T01_Email", FT::String}}},
        {2, "1", {{"T02_NumUsuario", FT::Integer}, {"T02_Acao", FT::String}}},
        {3,
         "",
         {{"T03_Rodape", FT::String},
          {"T03_MargemSup", FT::Integer},
          {"T03_RelTelaParcial", FT::Boolean},
          {"T03_ArqFoto", FT::String},
          {"T03_CriarAtalho", FT::Boolean}}},
        {99, "SOBRE", {{"Versao", FT::String}}},
    };
    for (const Structure& c : cases) {
        // Labels each failure with the flag of the case that produced it.
        SCOPED_TRACE("FLAG " + std::to_string(c.flag));
        auto answerPtr = queryOk(c.flag, c.filtro);
        MemTable& answer = *answerPtr;
        for (const auto& [name, type] : c.fields) {
            // A negative index means the field is missing. The ASSERT leaves the whole test at
            // that point, before fieldDef(-1) is reached, so later cases go unchecked.
            const int i = answer.fieldIndex(name);
            ASSERT_GE(i, 0) << name.toStdString();
            // Both types are cast to int so that a mismatch prints two numbers.
            EXPECT_EQ(int(answer.fieldDef(i).type), int(type)) << name.toStdString();
        }
        // Flag 2 with filter "1" is allowed to answer no rows. Every other case needs at least one
        // record, which the writes above or the server's own data supply.
        if (c.flag != 2) {
            EXPECT_GE(answer.recordCount(), 1);
        }
    }
}

TEST_P(RegistersTest, JoinedNamesAndValuesComeBackAsWritten)
{
    const QString t = tag();
    // The group name carries the tag, so the joined T08_Grupo can be compared exactly.
    const qint64 g = newGroup(t + " TARIFAS");
    const qint64 p = writeOk(9, *oneRow({{"T09_NumPlano", FT::Integer, 0},
                                         {"T09_Plano", FT::String, t + " ENERGIA"},
                                         {"T09_Tipo", FT::Integer, 1},
                                         {"T09_Obs", FT::String, "Conta de luz"},
                                         {"T09_NumFilial", FT::Integer, 1},
                                         {"T09_NumGrupo", FT::Integer, g}}));
    // A filter made of digits finds the record with that number, as the search test also shows.
    auto planoPtr = queryOk(9, QString::number(p));
    MemTable& plano = *planoPtr;
    // locate moves the cursor to the plan's record, and every fieldByName below reads from that
    // record.
    ASSERT_TRUE(plano.locate("T09_NumPlano", p));
    EXPECT_EQ(plano.fieldByName("T08_Grupo")->asString(), t + " TARIFAS");
    // Branch 1 comes back joined under the name "Matriz", and group g under the name written
    // above.
    EXPECT_EQ(plano.fieldByName("T00_Filial")->asString(), "Matriz");
    EXPECT_EQ(plano.fieldByName("T09_Tipo")->asInteger(), 1);
    EXPECT_FALSE(plano.fieldByName("T09_Desativado")->asBoolean());

    // A leap-day birth date, the deactivated flag and branch 0 are written together, to check that
    // each one survives the round trip. A deactivated record is still accepted on insert.
    const qint64 k = writeOk(4, *oneRow({{"T04_NumCliente", FT::Integer, 0},
                                         {"T04_Cliente", FT::String, t + " ANA"},
                                         {"T04_NumFilial", FT::Integer, 0},
                                         {"T04_PJuridica", FT::Boolean, false},
                                         {"T04_DataNasc", FT::Date, QDate(1980, 2, 29)},
                                         {"T04_Email", FT::String, "ana@exemplo.com.br"},
                                         {"T04_Sexo", FT::String, "F"},
                                         {"T04_Desativado", FT::Boolean, true}}));
    auto cliPtr = queryOk(4, QString::number(k));
    MemTable& cli = *cliPtr;
    ASSERT_TRUE(cli.locate("T04_NumCliente", k));
    EXPECT_EQ(cli.fieldByName("T04_DataNasc")->asDate(), QDate(1980, 2, 29));
    EXPECT_TRUE(cli.fieldByName("T04_Desativado")->asBoolean());
    EXPECT_FALSE(cli.fieldByName("T04_PJuridica")->asBoolean());
    EXPECT_EQ(cli.fieldByName("T04_Email")->asString(), "ana@exemplo.com.br");
    // Branch 0 joins as the branch shared by all branches.
    EXPECT_EQ(cli.fieldByName("T00_Filial")->asString(), "Comum a todas as filiais");
}

TEST_P(RegistersTest, SearchMatchesInitialsIgnoringCaseAndAccentsOrTheNumber)
{
    const QString t = tag();
    // The tag is glued straight to the names with no space, so t + "jo" is a prefix of the three
    // JO names and of nothing else.
    const qint64 joao = newClient(t + "JOÃO DA SILVA");
    newClient(t + "JOANA PEREIRA");
    newClient(t + "MARIA CONCEIÇÃO", 0);
    const qint64 inactive = newClient(t + "JOSÉ ANTIGO", 1, true);

    struct Case
    {
        QString filtro;
        bool inclui;
        QStringList expected; // names without the tag, in the answer's order
    };
    // Lowercasing the whole filter, tag included, still matches, and so does dropping the accent.
    // "jo" returns the three JO clients in the order JOANA, JOÃO, JOSÉ. Turning inclui off drops
    // the deactivated JOSÉ. The spaces around "MARIA conceicao" don't stop the match. A key given
    // as the filter matches only that record, unless the record is deactivated and inclui is off.
    const std::vector<Case> cases = {
        {t.toLower() + "joão", true, {"JOÃO DA SILVA"}},
        {t + "JOAO", true, {"JOÃO DA SILVA"}},
        {t + "jo", true, {"JOANA PEREIRA", "JOÃO DA SILVA", "JOSÉ ANTIGO"}},
        {t + "jo", false, {"JOANA PEREIRA", "JOÃO DA SILVA"}},
        {"  " + t + "MARIA conceicao ", true, {"MARIA CONCEIÇÃO"}},
        {t + "X", true, {}},
        {QString::number(joao), true, {"JOÃO DA SILVA"}},
        {QString::number(inactive), false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.filtro.toStdString());
        auto answerPtr = queryOk(4, c.filtro, c.inclui);
        MemTable& answer = *answerPtr;
        QStringList got;
        for (const QString& n : names(answer, "T04_Cliente"))
            got << n.mid(t.size());
        EXPECT_EQ(got, c.expected);
    }

    // SQL-looking text is only a name that nobody has.
    EXPECT_EQ(queryOk(4, "' OR 1=1 --")->recordCount(), 0);
    // An empty filter lists every client; without deactivated ones when asked.
    const int all = queryOk(4, "")->recordCount();
    // The four clients written above are the least this can be.
    EXPECT_GE(all, 4);
    // The total minus the deactivated rows counted directly in the table. For example, 50 clients
    // of which 3 are deactivated must give 47 with inclui off.
    EXPECT_EQ(queryOk(4, "", false)->recordCount(),
              all - int(server()
                            .scalar("SELECT COUNT(*) FROM T04_CLIENT WHERE T04_Desativado = ?", {true})
                            .toLongLong()));
}

TEST_P(RegistersTest, BranchListHoldsEveryBranchAndOnlyEditsExistingOnes)
{
    // Branches come back even with inclui false, deactivated ones included, as the check after the
    // update confirms.
    auto branchesPtr = queryOk(0, "20", false);
    MemTable& branches = *branchesPtr;
    // A lambda called at once, so the list of numbers can be const.
    const QStringList numbers = [&] {
        QStringList n;
        for (branches.first(); !branches.eof(); branches.next())
            n << branches.fieldByName("T00_NumFilial")->asString();
        return n;
    }();
    ASSERT_GE(numbers.size(), 2);
    // Branches 0 and 1 head the list, in that order.
    EXPECT_EQ(numbers.mid(0, 2), (QStringList{"0", "1"}));

    const QString t = tag();
    // Key 0 asks for an insert, and flag 0 refuses inserts with status 400.
    const HttpResult refused =
        api().write(0, *oneRow({{"T00_NumFilial", FT::Integer, 0}, {"T00_Filial", FT::String, t}}));
    EXPECT_EQ(refused.status, 400);
    EXPECT_EQ(refused.text(), "As filiais/empresas são incluídas somente no servidor.");

    // Taken before the direct insert, so the list afterwards must hold exactly one more branch.
    const int before = int(server().count("T00_FILIAL"));
    // The new branch is inserted straight into the table, because the API refuses it. Its key is
    // then read back by the tagged name, which only this row has.
    server().exec("INSERT INTO T00_FILIAL (T00_Filial, T00_NomeBusca) VALUES (?, ?)", {t, t});
    const qint64 b =
        server().scalar("SELECT T00_NumFilial FROM T00_FILIAL WHERE T00_Filial = ?", {t}).toLongLong();
    // A newly inserted row is at version 0, so naming 0 lets the update through, and the answer
    // repeats the key.
    EXPECT_EQ(writeOk(0, *oneRow({{"T00_NumFilial", FT::Integer, b},
                                  {"T00_Versao", FT::Integer, 0},
                                  {"T00_Filial", FT::String, t + " LTDA"},
                                  {"T00_Desativado", FT::Boolean, true},
                                  {"T00_CNPJ", FT::String, "11.222.333/0001-81"}})),
              b);
    auto afterPtr = queryOk(0, "20", false); // deactivated branches stay in the list
    MemTable& after = *afterPtr;
    ASSERT_TRUE(after.locate("T00_NumFilial", b));
    EXPECT_EQ(after.fieldByName("T00_Filial")->asString(), t + " LTDA");
    EXPECT_TRUE(after.fieldByName("T00_Desativado")->asBoolean());
    EXPECT_EQ(after.recordCount(), before + 1);

    const HttpResult missing =
        api().write(0, *oneRow({{"T00_NumFilial", FT::Integer, 99999}, {"T00_Filial", FT::String, t}}));
    EXPECT_EQ(missing.status, 404);
}

TEST_P(RegistersTest, InsertUpdateAndDeleteKeepTheSearchInStep)
{
    const QString t = tag();
    const qint64 k = writeOk(5, *oneRow({{"T05_NumFornec", FT::Integer, 0},
                                         {"T05_Fornecedor", FT::String, t + " ALFA"},
                                         {"T05_NumFilial", FT::Integer, 1},
                                         {"T05_Contato", FT::String, "Rui"}}));
    // A key of 0 here would mean the insert failed.
    ASSERT_GT(k, 0);
    // An update names only what it changes: the contact stays.
    EXPECT_EQ(writeOk(5, *oneRow({{"T05_NumFornec", FT::Integer, k},
                                  {"T05_Versao", FT::Integer, 0},
                                  {"T05_Fornecedor", FT::String, t + " BETA"}})),
              k);
    // The old name no longer matches anything once the update has gone through.
    EXPECT_EQ(queryOk(5, t + " ALFA")->recordCount(), 0);
    auto foundPtr = queryOk(5, t + " BETA");
    MemTable& found = *foundPtr;
    ASSERT_EQ(found.recordCount(), 1);
    EXPECT_EQ(found.fieldByName("T05_Contato")->asString(), "Rui");

    // Updating an unknown key answers 404 with the same message that a repeated delete gets below.
    const HttpResult unknown =
        api().write(5, *oneRow({{"T05_NumFornec", FT::Integer, 987654}, {"T05_Fornecedor", FT::String, t}}));
    EXPECT_EQ(unknown.status, 404);
    EXPECT_EQ(unknown.text(), "Fornecedor não encontrado.");

    // Version 1, because the insert left version 0 and the one update raised it by one.
    EXPECT_EQ(api().remove(5, k, 1).status, 200);
    EXPECT_EQ(queryOk(5, t)->recordCount(), 0);
    // A second delete of the same key finds nothing, and answers 404 rather than 409.
    const HttpResult again = api().remove(5, k, 1);
    EXPECT_EQ(again.status, 404);
    EXPECT_EQ(again.text(), "Fornecedor não encontrado.");
}

TEST_P(RegistersTest, WritesRefuseRowsThatWouldSpoilTheData)
{
    const QString t = tag();
    const qint64 g = newGroup(t + " G");
    struct Case
    {
        int flag;
        std::shared_ptr<MemTable> row;
        QString message;
    };
    // A vector built from an initializer list copies its elements, and unique_ptr can't be copied,
    // so each row is moved into a shared_ptr.
    auto row = [](std::initializer_list<Value> v) { return std::shared_ptr<MemTable>(oneRow(v).release()); };
    // Each row breaks one rule: a name made only of spaces, an unknown branch, text in an integer
    // field, a negative key, no key field at all, a plan account without a group, an account type
    // of 5, branch -1, and an empty cost-centre name.
    const std::vector<Case> cases = {
        {4, row({{"T04_NumCliente", FT::Integer, 0}, {"T04_Cliente", FT::String, "   "}}),
         "É necessário informar o nome do cliente."},
        {4,
         row({{"T04_NumCliente", FT::Integer, 0},
              {"T04_Cliente", FT::String, t},
              {"T04_NumFilial", FT::Integer, 9999}}),
         "A filial/empresa informada não existe."},
        {4,
         row({{"T04_NumCliente", FT::Integer, 0},
              {"T04_Cliente", FT::String, t},
              {"T04_NumFilial", FT::String, "abc"}}),
         "Valor inválido no campo T04_NumFilial."},
        {4, row({{"T04_NumCliente", FT::Integer, -3}, {"T04_Cliente", FT::String, t}}),
         "Número de registro inválido no campo T04_NumCliente."},
        {4, row({{"T04_Cliente", FT::String, t}}), "O documento não contém o campo T04_NumCliente."},
        {9,
         row({{"T09_NumPlano", FT::Integer, 0},
              {"T09_Plano", FT::String, t},
              {"T09_NumFilial", FT::Integer, 1}}),
         "É necessário informar o nome do grupo do plano de contas."},
        {9,
         row({{"T09_NumPlano", FT::Integer, 0},
              {"T09_Plano", FT::String, t},
              {"T09_NumGrupo", FT::Integer, g},
              {"T09_Tipo", FT::Integer, 5}}),
         "O tipo da conta deve ser 0 (despesa) ou 1 (receita)."},
        {10,
         row({{"T10_NumBanco", FT::Integer, 0},
              {"T10_Banco", FT::String, t},
              {"T10_NumFilial", FT::Integer, -1}}),
         "É necessário informar a filial/empresa."},
        {11, row({{"T11_NumCC", FT::Integer, 0}, {"T11_CentroCusto", FT::String, ""}}),
         "É necessário informar o nome do centro de custo."},
    };
    // Only the client table is counted. No flag-4 row may have slipped in while the refusal was
    // reported.
    const qint64 clientsBefore = server().count("T04_CLIENT");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message.toStdString());
        const HttpResult r = api().write(c.flag, *c.row);
        EXPECT_EQ(r.status, 400);
        EXPECT_EQ(r.text(), c.message);
    }
    EXPECT_EQ(server().count("T04_CLIENT"), clientsBefore);
}

TEST_P(RegistersTest, DeletingARecordInUseIsRefusedAndKeepsIt)
{
    const QString t = tag();
    const qint64 g = newGroup(t);
    const qint64 p = writeOk(9, *oneRow({{"T09_NumPlano", FT::Integer, 0},
                                         {"T09_Plano", FT::String, t},
                                         {"T09_NumFilial", FT::Integer, 1},
                                         {"T09_NumGrupo", FT::Integer, g}}));
    // The cost centre goes into branch 1 here, so that both entries below can use it.
    const qint64 cc = writeOk(11, *oneRow({{"T11_NumCC", FT::Integer, 0},
                                           {"T11_CentroCusto", FT::String, t},
                                           {"T11_NumFilial", FT::Integer, 1}}));
    const qint64 bank = writeOk(10, *oneRow({{"T10_NumBanco", FT::Integer, 0},
                                             {"T10_Banco", FT::String, t},
                                             {"T10_NumFilial", FT::Integer, 1}}));
    const qint64 client = newClient(t);
    const qint64 supplier = writeOk(5, *oneRow({{"T05_NumFornec", FT::Integer, 0},
                                                {"T05_Fornecedor", FT::String, t},
                                                {"T05_NumFilial", FT::Integer, 1}}));
    // The receivable points at the client, the plan account, the cost centre and the bank. The
    // payable points at the supplier, the plan account and the cost centre. Group g is in use
    // through plan account p.
    server().exec(
        "INSERT INTO T06_ARECEB (T06_NumFilial, T06_NumCliente, T06_NumPlano, T06_NumCC, T06_NumBanco, "
        "T06_Emissao, T06_Vencimento, T06_Quitacao, T06_Valor, T06_Total, T06_Recebido) "
        "VALUES (1, ?, ?, ?, ?, '2024-01-10', '2024-02-10', '2024-02-10', 10, 10, 10)",
        {client, p, cc, bank});
    server().exec(
        "INSERT INTO T07_APAGAR (T07_NumFilial, T07_NumFornec, T07_NumPlano, T07_NumCC, T07_Emissao, "
        "T07_Vencimento, T07_Valor, T07_Total) VALUES (1, ?, ?, ?, '2024-01-10', '2024-02-10', 5, 5)",
        {supplier, p, cc});

    struct Case
    {
        int flag;
        qint64 key;
        QString table;
        QString message;
    };
    const std::vector<Case> cases = {
        {4, client, "T04_CLIENT", "Este cliente possui lançamentos e não pode ser excluído. Desative-o."},
        {5, supplier, "T05_FORNEC",
         "Este fornecedor possui lançamentos e não pode ser excluído. Desative-o."},
        {8, g, "T08_GRUPOS",
         "Este grupo de contas possui contas no plano de contas e não pode ser excluído. Desative-o."},
        {9, p, "T09_PLACON",
         "Esta conta do plano de contas possui lançamentos e não pode ser excluída. Desative-a."},
        {10, bank, "T10_BANCOS",
         "Esta conta bancária possui lançamentos ou transferências e não pode ser excluída. Desative-a."},
        {11, cc, "T11_CENCUS",
         "Este centro de custo possui lançamentos e não pode ser excluído. Desative-o."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.table.toStdString());
        const qint64 before = server().count(c.table);
        // None of these records was ever updated, so version 0 is current. The 409 therefore comes
        // from the in-use check, not from a stale version.
        const HttpResult r = api().remove(c.flag, c.key, 0);
        EXPECT_EQ(r.status, 409);
        EXPECT_EQ(r.text(), c.message);
        // The row count of the table is unchanged after the refusal.
        EXPECT_EQ(server().count(c.table), before);
    }
}

// A delete names the version it read: without it, or over a record another user changed since,
// nothing is deleted; at the current version it is.
TEST_P(RegistersTest, DeletesMustNameTheVersionTheyRead)
{
    const QString t = tag();
    struct Case
    {
        int flag;
        QString table, key, version;
        qint64 record;
    };
    // Each record is written while the list is being built, with the table, key column and version
    // column its delete will use.
    const std::vector<Case> cases = {
        {4, "T04_CLIENT", "T04_NumCliente", "T04_Versao", newClient(t + " CLI")},
        {5, "T05_FORNEC", "T05_NumFornec", "T05_Versao",
         writeOk(5, *oneRow({{"T05_NumFornec", FT::Integer, 0},
                             {"T05_Fornecedor", FT::String, t + " FOR"},
                             {"T05_NumFilial", FT::Integer, 1}}))},
        {8, "T08_GRUPOS", "T08_NumGrupo", "T08_Versao", newGroup(t + " GRU")},
        {10, "T10_BANCOS", "T10_NumBanco", "T10_Versao",
         writeOk(10, *oneRow({{"T10_NumBanco", FT::Integer, 0},
                              {"T10_Banco", FT::String, t + " BAN"},
                              {"T10_NumFilial", FT::Integer, 1}}))},
        {11, "T11_CENCUS", "T11_NumCC", "T11_Versao",
         writeOk(11, *oneRow({{"T11_NumCC", FT::Integer, 0},
                              {"T11_CentroCusto", FT::String, t + " CC"},
                              {"T11_NumFilial", FT::Integer, 1}}))},
        {1, "T01_USUARI", "T01_NumUsuario", "T01_Versao",
         writeOk(1, *oneRow({{"T01_NumUsuario", FT::Integer, 0},
                             {"T01_Usuario", FT::String, "U" + t},
                             {"T01_Senha", FT::String, ApiClient::scramble("S1"), 42}}))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.table.toStdString());
        // writeOk returns 0 when a write fails, so this stops before the direct UPDATE and the
        // deletes below are run against key 0.
        ASSERT_GT(c.record, 0);
        // Another user's edit meanwhile.
        server().exec(QString("UPDATE %1 SET %2 = %2 + 1 WHERE %3 = ?").arg(c.table, c.version, c.key),
                      {c.record});
        // Counts again on each call, so the same lambda checks both before and after the
        // successful delete.
        const auto stored = [&] {
            return server()
                .scalar(QString("SELECT COUNT(*) FROM %1 WHERE %2 = ?").arg(c.table, c.key), {c.record})
                .toInt();
        };
        // No version at all answers 409 with a message naming that table's version column.
        HttpResult r = api().remove(c.flag, c.record, std::nullopt);
        EXPECT_EQ(r.status, 409);
        EXPECT_EQ(r.text(),
                  QString("A exclusão não informou a versão do registro (%1). Consulte-o novamente antes "
                          "de excluir.")
                      .arg(c.version));
        // Version 0 is now stale, so the delete is refused and the row is still there.
        r = api().remove(c.flag, c.record, 0);
        EXPECT_EQ(r.status, 409);
        EXPECT_EQ(r.text(),
                  "O registro foi alterado por outro usuário. Consulte-o novamente antes de gravar.");
        EXPECT_EQ(stored(), 1);
        // Naming the current version 1 deletes the record.
        EXPECT_EQ(api().remove(c.flag, c.record, 1).status, 200);
        EXPECT_EQ(stored(), 0);
    }
    // VERSAO that is not a version.
    const HttpResult bad = api().request("DELETE", "/?FLAG=4", R"({"FILTRO":"1","VERSAO":"-1"})");
    EXPECT_EQ(bad.status, 400);
    EXPECT_EQ(bad.text(), "Versão do registro inválida em VERSAO: \"-1\".");
}

TEST_P(RegistersTest, SettingsRowOfFirstStartAndItsChanges)
{
    // The default empty filter returns the settings table, which holds exactly one row.
    auto configPtr = queryOk(3);
    MemTable& config = *configPtr;
    ASSERT_EQ(config.recordCount(), 1);
    // These are the first-start values, and the test puts them back at its end so the next run
    // finds them again.
    EXPECT_EQ(config.fieldByName("T03_MargemSup")->asInteger(), 10);
    EXPECT_EQ(config.fieldByName("T03_ArqFoto")->asString(), "foto1.jpg");
    EXPECT_TRUE(config.fieldByName("T03_CriarAtalho")->asBoolean());
    EXPECT_FALSE(config.fieldByName("T03_Rodape")->asString().isEmpty());

    // Each change needs edit and post on the table before it is sent whole through the write.
    config.edit();
    config.fieldByName("T03_MargemSup")->setAsInteger(95);
    config.post();
    // 95 is outside 10–90, so the write is refused with 400 and the message giving that range.
    const HttpResult refused = api().write(3, config);
    EXPECT_EQ(refused.status, 400);
    EXPECT_EQ(refused.text(), "A margem superior deve estar entre 10 e 90 milímetros.");

    config.edit();
    config.fieldByName("T03_MargemSup")->setAsInteger(25);
    config.fieldByName("T03_CriarAtalho")->setAsBoolean(false);
    config.post();
    // 25 lies inside the range. Reading the settings again shows both changes stored.
    EXPECT_EQ(api().write(3, config).status, 200);
    auto againPtr = queryOk(3);
    MemTable& again = *againPtr;
    EXPECT_EQ(again.fieldByName("T03_MargemSup")->asInteger(), 25);
    EXPECT_FALSE(again.fieldByName("T03_CriarAtalho")->asBoolean());

    // Restores the first-start margin and shortcut. The footer was never edited, so it needs no
    // restoring.
    config.edit();
    config.fieldByName("T03_MargemSup")->setAsInteger(10);
    config.fieldByName("T03_CriarAtalho")->setAsBoolean(true);
    config.post();
    EXPECT_EQ(api().write(3, config).status, 200);
}

TEST_P(RegistersTest, AboutAnswersTheServerVersion)
{
    // The "SOBRE" filter answers one row whose version equals the version this test binary was
    // built with.
    auto aboutPtr = queryOk(99, "SOBRE", false);
    MemTable& about = *aboutPtr;
    ASSERT_EQ(about.recordCount(), 1);
    EXPECT_EQ(about.fieldByName("Versao")->asString(), QStringLiteral(ORVALIS_VERSION));
    // Any other filter on flag 99 answers no rows.
    EXPECT_EQ(queryOk(99, "OUTRA", false)->recordCount(), 0);
}

} // namespace

ORV_SERVER_SUITE(RegistersTest);
