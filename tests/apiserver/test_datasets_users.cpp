// Users, their denied actions and the rights the server enforces: passwords never leave the
// server, user 1 cannot be restricted, administrator-only operations, per-action refusals.
#include "support/DataSetRows.h"
#include "support/ServerFixture.h"
#include "store/Database.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QUuid>

using namespace orv;
using namespace orv::test;
using FT = orv::FieldType;

namespace {

// Names must not repeat across the suite's runs on one database: 16 of the id's digits.
QString tag()
{
    // Callers put a different letter in front of the tag in each test, so names also differ
    // between tests within one run.
    return uniqueTag(16);
}

std::unique_ptr<MemTable> userRow(qint64 key, const QString& name, const QString& clearPassword,
                                  bool desativado = false, int version = 0)
{
    return oneRow({{"T01_NumUsuario", FT::Integer, key},
                   {"T01_Versao", FT::Integer, version},
                   {"T01_Usuario", FT::String, name},
                   {"T01_Desativado", FT::Boolean, desativado},
                   {"T01_Senha", FT::String,
                    clearPassword.isNull() ? QString() : ApiClient::scramble(clearPassword), 42},
                   {"T01_Email", FT::String, name.toLower() + "@exemplo.com"}});
}

// The whole table of the permissions form: every option, the denied ones checked.
std::unique_ptr<MemTable> permissions(qint64 user, const QStringList& options, const QStringList& checked)
{
    // The fields are declared before open(), and each row goes through append, the setters and
    // post. Every row gets the same category and the same user, and Check is true only for options
    // listed in 'checked'.
    auto t = std::make_unique<MemTable>();
    t->addField("Check", FT::Boolean);
    t->addField("Categoria", FT::String, 30);
    t->addField("Opcao", FT::String, 60);
    t->addField("NumUsuario", FT::Integer);
    t->open();
    for (const QString& o : options) {
        t->append();
        t->fieldByName("Check")->setAsBoolean(checked.contains(o));
        t->fieldByName("Categoria")->setAsString("01 Cadastros");
        t->fieldByName("Opcao")->setAsString(o);
        t->fieldByName("NumUsuario")->setAsInteger(int(user));
        t->post();
    }
    return t;
}

// The helpers use the administrator's client api() to set up the users that the tests then sign in
// as.
class UsersTest : public ServerTest
{
protected:
    // A successful write answers with the new key as text. If creation fails, the failed EXPECT is
    // reported and toLongLong returns 0, so the test carries on with key 0.
    qint64 createUser(const QString& name, const QString& password)
    {
        const HttpResult r = api().write(1, *userRow(0, name, password));
        EXPECT_EQ(r.status, 200) << r.text().toStdString();
        return r.text().toLongLong();
    }
    // Reads the user's denied actions through flag 2, filtered by the user number. It returns the
    // T02_Acao values in the order the server sends them.
    QStringList denied(qint64 user)
    {
        MemTable t;
        const HttpResult r = api().query(2, QString::number(user), false);
        EXPECT_EQ(r.status, 200) << r.text().toStdString();
        r.loadInto(t);
        QStringList out;
        for (t.first(); !t.eof(); t.next())
            out << t.fieldByName("T02_Acao")->asString();
        return out;
    }
    // A signed-in client of a new user denied 'deniedActions'.
    std::unique_ptr<ApiClient> userWith(const QStringList& deniedActions, qint64* number = nullptr)
    {
        const QString name = "U" + tag();
        const qint64 u = createUser(name, "SENHA1");
        if (number) *number = u;
        if (!deniedActions.isEmpty()) {
            EXPECT_EQ(api().write(2, *permissions(u, deniedActions, deniedActions), false).status, 200);
        }
        auto c = newClient();
        EXPECT_EQ(c->login(name, "SENHA1").status, 200);
        return c;
    }
};

// At least two rows must come back: user 1 and the user just created. The raw answer is also
// searched for "argon2", which catches a hash that appears under any other field.
TEST_P(UsersTest, AnswersNeverCarryAPassword)
{
    createUser("P" + tag(), "SEGREDO");
    MemTable t;
    const HttpResult r = api().query(1, "", true);
    ASSERT_EQ(r.status, 200);
    r.loadInto(t);
    ASSERT_GE(t.recordCount(), 2);
    for (t.first(); !t.eof(); t.next())
        EXPECT_TRUE(t.fieldByName("T01_Senha")->asString().isEmpty());
    EXPECT_FALSE(r.text().contains("argon2"));
    EXPECT_TRUE(t.locate("T01_NumUsuario", 1));
    EXPECT_EQ(t.fieldByName("T01_Usuario")->asString(), "ADMIN");
}

// The three edits run in order against the same user. The second edit carries T01_Versao 1 after
// the first edit at version 0.
TEST_P(UsersTest, PasswordIsKeptWhenAnEditSendsNoneAndReplacedWhenItSendsOne)
{
    const QString name = "S" + tag();
    const qint64 u = createUser(name, "PRIMEIRA");
    auto c = newClient();
    EXPECT_EQ(c->login(name, "PRIMEIRA").status, 200);

    // An edit with an empty password field must not blank the stored password, so the first
    // password still signs in.
    ASSERT_EQ(api().write(1, *userRow(u, name, QString())).status, 200); // edit without password
    EXPECT_EQ(c->login(name, "PRIMEIRA").status, 200);

    ASSERT_EQ(api().write(1, *userRow(u, name, "SEGUNDA", false, 1)).status, 200);
    // Once the password is replaced, the old one is refused with 401 and the new one is accepted.
    EXPECT_EQ(c->login(name, "PRIMEIRA").status, 401);
    EXPECT_EQ(c->login(name, "SEGUNDA").status, 200);
    // The column holds an argon2id hash rather than the scrambled form the client sent.
    EXPECT_TRUE(server()
                    .scalar("SELECT T01_Senha FROM T01_USUARI WHERE T01_NumUsuario = ?", {u})
                    .toString()
                    .startsWith("$argon2id$"));

    // Key 0 with no password is a creation, which needs a password.
    const HttpResult noPassword = api().write(1, *userRow(0, "N" + tag(), QString()));
    EXPECT_EQ(noPassword.status, 400);
    EXPECT_EQ(noPassword.text(), "É necessário informar a senha do usuário.");
    // The same name in lower case is still a duplicate, so the uniqueness check ignores case.
    const HttpResult duplicate = api().write(1, *userRow(0, name.toLower(), "X"));
    EXPECT_EQ(duplicate.status, 409);
    EXPECT_EQ(duplicate.text(), "Já existe um usuário com este nome.");
}

// The vector's initializer sends all three requests, in order, before any result is checked.
TEST_P(UsersTest, AdministratorCanBeNeitherDeletedDeactivatedNorRestricted)
{
    struct Case
    {
        HttpResult result;
        QString message;
    };
    const std::vector<Case> cases = {
        {api().remove(1, 1, std::nullopt), "O administrador do programa não pode ser excluído."},
        {api().write(1, *userRow(1, "ADMIN", QString(), true)),
         "O administrador do programa não pode ser desativado."},
        {api().write(
             2, *permissions(1, {"Inclusão de Clientes", "Exclusão de Clientes"}, {"Inclusão de Clientes"}),
             false),
         "Este usuário é o administrador do programa e não pode ter restrições de acesso."},
    };
    // Each refusal must be 403 and carry its own message.
    for (const Case& c : cases) {
        EXPECT_EQ(c.result.status, 403);
        EXPECT_EQ(c.result.text(), c.message);
    }
    // Afterwards user 1 must still have no denied actions and must still be active, so none of the
    // three refused requests left a change behind.
    EXPECT_TRUE(denied(1).isEmpty());
    EXPECT_EQ(server()
                  .scalar("SELECT COUNT(*) FROM T01_USUARI WHERE T01_NumUsuario = 1 AND NOT T01_Desativado")
                  .toInt(),
              1);
}

// The double space in "Consulta  Fornecedores" is kept on purpose: denied() compares the stored
// text exactly.
TEST_P(UsersTest, PermissionsKeepExactlyTheCheckedOptions)
{
    const qint64 u = createUser("R" + tag(), "X1");
    const QStringList options = {"Inclusão de Clientes", "Alteração de Clientes", "Consulta  Fornecedores",
                                 "Relação dos Usuários"};
    ASSERT_EQ(
        api()
            .write(2, *permissions(u, options, {"Alteração de Clientes", "Consulta  Fornecedores"}), false)
            .status,
        200);
    // The expected list follows the order of the options, so this check also fixes the order the
    // server answers in.
    EXPECT_EQ(denied(u), (QStringList{"Alteração de Clientes", "Consulta  Fornecedores"}));

    // Rewriting the whole form replaces the old set of denied actions instead of adding to it.
    ASSERT_EQ(api().write(2, *permissions(u, options, {"Inclusão de Clientes"}), false).status, 200);
    EXPECT_EQ(denied(u), QStringList{"Inclusão de Clientes"});

    ASSERT_EQ(api().write(2, *permissions(u, options, {}), false).status, 200);
    EXPECT_TRUE(denied(u).isEmpty());

    // Writing permissions for a user that does not exist answers 404.
    EXPECT_EQ(api().write(2, *permissions(987654, options, {}), false).status, 404);
}

// The user has no denied actions, so every 403 below comes from the administrator-only rule and
// not from a T02 row.
TEST_P(UsersTest, AdministratorOnlyOperationsAreRefusedToOthers)
{
    qint64 self = 0;
    auto c = userWith({}, &self);
    MemTable config;
    // The settings come from the server, so the settings write below sends a real record.
    const HttpResult settings = c->query(3);
    ASSERT_EQ(settings.status, 200);
    settings.loadInto(config);

    const QString adminOnly = "Somente o usuário administrador pode realizar esta operação.";
    struct Case
    {
        const char* what;
        HttpResult result;
    };
    // Editing, deleting or restricting the user's own record is refused as well.
    const std::vector<Case> cases = {
        {"new user", c->write(1, *userRow(0, "X" + tag(), "A"))},
        {"edit user", c->write(1, *userRow(self, "Y" + tag(), "A"))},
        {"delete user", c->remove(1, self, 0)},
        {"rights", c->write(2, *permissions(self, {"Inclusão de Clientes"}, {}), false)},
        {"settings", c->write(3, config)},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        EXPECT_EQ(k.result.status, 403);
        EXPECT_EQ(k.result.text(), adminOnly);
    }
    // Everyone reads his own denied actions, not another user's.
    EXPECT_EQ(c->query(2, QString::number(self), false).status, 200);
    // The filter "1" asks for another user's actions, here the administrator's.
    EXPECT_EQ(c->query(2, "1", false).status, 403);
}

TEST_P(UsersTest, DeniedActionsRefuseTheirOperationsOnly)
{
    const QString t = tag();
    // Builds a client row for flag 4; key 0 makes a new client.
    auto client = [&](qint64 key, const QString& name) {
        return oneRow({{"T04_NumCliente", FT::Integer, key},
                       {"T04_Versao", FT::Integer, 0},
                       {"T04_Cliente", FT::String, name},
                       {"T04_NumFilial", FT::Integer, 1}});
    };
    // The administrator creates the client. If the write fails, toLongLong gives 0, and the ASSERT
    // stops the test.
    const qint64 existing = api().write(4, *client(0, t + " EXISTENTE")).text().toLongLong();
    ASSERT_GT(existing, 0);

    // Each restricted user is refused only the denied operation: here an insert fails while an
    // edit of the same client goes through.
    auto noInsert = userWith({"Inclusão de Clientes"});
    HttpResult r = noInsert->write(4, *client(0, t + " NOVO"));
    EXPECT_EQ(r.status, 403);
    EXPECT_EQ(r.text(), "Acesso negado: Inclusão de Clientes");
    EXPECT_EQ(noInsert->write(4, *client(existing, t + " EDITADO")).status, 200);

    auto noEdit = userWith({"Alteração de Clientes"});
    EXPECT_EQ(noEdit->write(4, *client(existing, t + " OUTRO")).status, 403);
    EXPECT_EQ(noEdit->write(4, *client(0, t + " NOVO")).status, 200);

    auto noDelete = userWith({"Exclusão de Clientes"});
    // The third argument 1 is passed to both removes of this client, the refused one and the
    // administrator's cleanup.
    r = noDelete->remove(4, existing, 1);
    EXPECT_EQ(r.status, 403);
    EXPECT_EQ(r.text(), "Acesso negado: Exclusão de Clientes");

    // Denying "Relação dos Usuários" blocks the flag 1 query but not the client query.
    auto noListing = userWith({"Relação dos Usuários"});
    EXPECT_EQ(noListing->query(1).status, 403);
    EXPECT_EQ(noListing->query(4, t).status, 200);

    // The administrator deletes the shared client at the end.
    EXPECT_EQ(api().remove(4, existing, 1).status, 200);
}

// Access rights, system settings and a password change each leave one audit row per changed
// record; a password never shows in them.
TEST_P(UsersTest, RightsSettingsAndPasswordChangesAreAudited)
{
    struct Audit
    {
        QString op, rotina;
        QJsonObject before, after;
    };
    // Returns the audit rows for one table and key with an id above afterId, in id order. antes
    // and depois are parsed as JSON; text that is not a JSON object gives an empty object, which
    // is what an insert's "before" is checked against.
    auto audit = [&](const QString& table, qint64 key, qint64 afterId) {
        std::vector<Audit> out;
        QSqlQuery q =
            server().db().exec("SELECT operacao, rotina, antes, depois FROM AUDITORIA WHERE tabela = ? "
                               "AND chave = ? AND id > ? ORDER BY id",
                               {table, key, afterId});
        while (q.next())
            out.push_back({q.value(0).toString(), q.value(1).toString(),
                           QJsonDocument::fromJson(q.value(2).toString().toUtf8()).object(),
                           QJsonDocument::fromJson(q.value(3).toString().toUtf8()).object()});
        return out;
    };
    // COALESCE makes an empty audit table give 0, so every later row has a larger id.
    auto lastId = [&] { return server().scalar("SELECT COALESCE(MAX(id), 0) FROM AUDITORIA").toLongLong(); };
    auto action = [](qint64 user, const QString& a) {
        return QJsonObject{{"T02_NumUsuario", user}, {"T02_Acao", a}};
    };

    const QString name = "AUD" + tag();
    const qint64 u = createUser(name, "VELHA");
    const QStringList options = {"Inclusão de Clientes", "Alteração de Clientes", "Exclusão de Clientes"};
    // The id is taken right before each write, so only that write's rows are counted.
    qint64 from = lastId();
    // The fifth argument names the routine, and it is stored in each audit row's rotina.
    ASSERT_EQ(
        api()
            .write(2, *permissions(u, options, {options[0], options[1]}), false, "FormT01_USUARI_Acess1")
            .status,
        200);
    std::vector<Audit> rows = audit("T02_ACESSO", u, from);
    ASSERT_EQ(rows.size(), 2u);
    for (const Audit& a : rows) {
        EXPECT_EQ(a.op, "I");
        EXPECT_EQ(a.rotina, "FormT01_USUARI_Acess1");
        EXPECT_TRUE(a.before.isEmpty());
    }
    // One kept, one dropped, one added: only the two that change.
    from = lastId();
    ASSERT_EQ(api().write(2, *permissions(u, options, {options[1], options[2]}), false).status, 200);
    rows = audit("T02_ACESSO", u, from);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].op, "E");
    EXPECT_EQ(rows[0].before, action(u, options[0]));
    EXPECT_EQ(rows[1].op, "I");
    EXPECT_EQ(rows[1].after, action(u, options[2]));
    EXPECT_EQ(denied(u), QStringList({options[1], options[2]}));

    // Settings: the columns that changed, before and after.
    MemTable config;
    api().query(3).loadInto(config);
    const int margin = config.fieldByName("T03_MargemSup")->asInteger();
    config.edit();
    // The new margin always differs from the old one (33 becomes 34, anything else becomes 33,
    // e.g. 20 becomes 33), so exactly one column changes.
    config.fieldByName("T03_MargemSup")->setAsInteger(margin == 33 ? 34 : 33);
    config.post();
    from = lastId();
    ASSERT_EQ(api().write(3, config).status, 200);
    // The settings record is audited under key 1.
    rows = audit("T03_CONFIG", 1, from);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].op, "A");
    EXPECT_EQ(rows[0].before, QJsonObject({{"T03_MargemSup", margin}}));
    EXPECT_EQ(rows[0].after, QJsonObject({{"T03_MargemSup", margin == 33 ? 34 : 33}}));
    // The margin is written back so later tests see the settings as they were.
    config.edit();
    config.fieldByName("T03_MargemSup")->setAsInteger(margin);
    config.post();
    ASSERT_EQ(api().write(3, config).status, 200);

    // The user's own password change: masked.
    auto c = newClient();
    ASSERT_EQ(c->login(name, "VELHA").status, 200);
    from = lastId();
    // The user's own client changes the password, identified by the user number as text and the
    // old password.
    ASSERT_EQ(c->changePassword(QString::number(u), "VELHA", "NOVA1").status, 200);
    rows = audit("T01_USUARI", u, from);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].op, "A");
    EXPECT_EQ(rows[0].rotina, "FuncTAB_Usuari.GravaNovaSenha");
    EXPECT_EQ(rows[0].before, QJsonObject({{"T01_Senha", "***"}}));
    EXPECT_EQ(rows[0].after, QJsonObject({{"T01_Senha", "***"}}));
    // Reset by the administrator in the users register: the password shows as changed, masked.
    from = lastId();
    // Only T01_Senha is checked here; any other column in the row is left unchecked.
    ASSERT_EQ(api().write(1, *userRow(u, name, "TERCEIRA", false, 0)).status, 200);
    rows = audit("T01_USUARI", u, from);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].before.value("T01_Senha").toString(), "***");
    EXPECT_EQ(rows[0].after.value("T01_Senha").toString(), "***");
    // Across the whole audit table no hash text appears in either column.
    EXPECT_EQ(
        server()
            .scalar("SELECT COUNT(*) FROM AUDITORIA WHERE antes LIKE '%argon%' OR depois LIKE '%argon%'")
            .toInt(),
        0);
}

} // namespace

// Instantiates the TEST_P cases; inside them, GetParam() yields the back-end name.
ORV_SERVER_SUITE(UsersTest);
