// Sign-in, tokens, password change and the per-request user check, over HTTP.
#include "auth/Passwords.h"
#include "datasets/DataSetSupport.h"
#include "support/ServerFixture.h"

#include <QDateTime>
#include <QFileInfo>
#include <QJsonDocument>
#include <thread>

using namespace orv::test;

namespace {

// Creates a user straight in the database (the users register is tested elsewhere).
int createUser(TestServer& s, const QString& name, const QString& password, bool deactivated = false)
{
    s.exec(
        "INSERT INTO T01_USUARI (T01_Usuario, T01_Senha, T01_Desativado, T01_NomeBusca) VALUES (?, ?, ?, ?)",
        {name, orv::server::hashPassword(password), deactivated, orv::server::nomeBusca(name)});
    return s.scalar("SELECT T01_NumUsuario FROM T01_USUARI WHERE T01_Usuario = ?", {name}).toInt();
}

QString uniqueName(const char* prefix)
{
    static int n = 0;
    return QString("%1%2_%3").arg(prefix).arg(QDateTime::currentMSecsSinceEpoch() % 100000).arg(++n).left(20);
}

qint64 historyCount(TestServer& s, const QString& flag, const QString& chave, int status)
{
    return s
        .scalar("SELECT COUNT(*) FROM HISTORICO WHERE flag = ? AND chave = ? AND status = ?",
                {flag, chave, status})
        .toLongLong();
}

} // namespace

class AuthTest : public ServerTest
{
};

TEST_P(AuthTest, AdministratorSignsInWithTheSettingsCredentials)
{
    auto c = newClient();
    const HttpResult r = c->login("ADMIN", "ADMIN");
    ASSERT_EQ(r.status, 200) << r.text().toStdString();
    EXPECT_EQ(r.json().value("NUMUSUARIO").toInt(), 1);
    EXPECT_EQ(r.json().value("JWT").toString().count('.'), 2);
    EXPECT_EQ(c->query(99, "SOBRE", false).status, 200);
}

TEST_P(AuthTest, RefusedSignInsAnswer401AndAreRecorded)
{
    const QString name = uniqueName("LOGIN");
    createUser(server(), name, "SENHA1");
    const QString off = uniqueName("OFF");
    createUser(server(), off, "SENHA2", true);

    struct Case
    {
        const char* what;
        QString user, password;
        QString text;
    } cases[] = {
        {"wrong password", name, "OUTRA", "Usuário ou senha inválida."},
        {"unknown user", "NINGUEM_AQUI", "SENHA1", "Usuário ou senha inválida."},
        {"empty user", "", "SENHA1", "Usuário ou senha inválida."},
        {"empty password", name, "", "Usuário ou senha inválida."},
        {"password of another case", name, "senha1", "Usuário ou senha inválida."},
        {"deactivated user", off, "SENHA2", "Usuário desativado. Procure o administrador do sistema."},
    };
    for (const Case& c : cases) {
        auto client = newClient();
        const HttpResult r = client->login(c.user, c.password);
        EXPECT_EQ(r.status, 401) << c.what;
        EXPECT_EQ(r.text(), c.text) << c.what;
        EXPECT_TRUE(client->token.isEmpty()) << c.what;
    }
    EXPECT_GE(historyCount(server(), "/login", name, 401), 3);

    auto ok = newClient();
    ASSERT_EQ(ok->login(name, "SENHA1").status, 200);
    EXPECT_GE(historyCount(server(), "/login", name, 200), 1);
}

TEST_P(AuthTest, MalformedSignInBodies)
{
    auto c = newClient();
    ApiClient::Options o;
    o.sendToken = false;
    EXPECT_EQ(c->request("GET", "/login", "", o).status, 400);
    EXPECT_EQ(c->request("GET", "/login", "{\"USUARIO\":\"ADMIN\"", o).status, 400);
    EXPECT_EQ(c->request("GET", "/login", "{\"USUARIO\":1,\"SENHA\":2}", o).status, 400);
    // A password that is not a scrambled text.
    EXPECT_EQ(c->request("GET", "/login", "{\"USUARIO\":\"ADMIN\",\"SENHA\":\"XYZ\"}", o).status, 401);
    EXPECT_EQ(c->request("GET", "/login", "{\"USUARIO\":\"ADMIN\",\"SENHA\":\"ADMIN\"}", o).status, 401);
}

TEST_P(AuthTest, RequestsWithoutAValidTokenAnswer401)
{
    const QString good = api().token;
    auto c = newClient();

    QString tampered = good;
    const int sig = int(tampered.lastIndexOf('.')) + 3;
    tampered[sig] = tampered[sig] == 'A' ? 'B' : 'A';
    // The same claims with "alg":"none" and no signature.
    const QStringList parts = good.split('.');
    const QString none =
        QString::fromLatin1(QByteArray(R"({"alg":"none","typ":"JWT"})")
                                .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals)) +
        "." + parts[1] + ".";

    const struct
    {
        const char* what;
        QString token;
    } cases[] = {
        {"missing", ""},    {"garbage", "abc"},         {"tampered", tampered},
        {"alg none", none}, {"payload only", parts[1]},
    };
    for (const auto& k : cases) {
        c->token = k.token;
        const HttpResult r = c->query(0, "20", false);
        EXPECT_EQ(r.status, 401) << k.what;
        EXPECT_FALSE(r.text().isEmpty()) << k.what;
    }
    ApiClient::Options basic;
    basic.sendToken = false;
    basic.headers << "Authorization: Basic " + good.toUtf8();
    EXPECT_EQ(c->request("GET", "?FLAG=0", R"({"FILTRO":"20"})", basic).status, 401);

    c->token = good;
    EXPECT_EQ(c->query(0, "20", false).status, 200);
}

TEST_P(AuthTest, DeactivatedOrDeletedUserLosesHisToken)
{
    const QString name = uniqueName("TEMP");
    const int user = createUser(server(), name, "X1");
    auto c = newClient();
    ASSERT_EQ(c->login(name, "X1").status, 200);
    EXPECT_EQ(c->query(0, "20", false).status, 200);

    server().exec("UPDATE T01_USUARI SET T01_Desativado = ? WHERE T01_NumUsuario = ?", {true, user});
    EXPECT_EQ(c->query(0, "20", false).status, 401);

    server().exec("DELETE FROM T01_USUARI WHERE T01_NumUsuario = ?", {user});
    EXPECT_EQ(c->query(0, "20", false).status, 401);
}

TEST_P(AuthTest, ChangePassword)
{
    const QString name = uniqueName("TROCA");
    const int user = createUser(server(), name, "VELHA");
    const int other = createUser(server(), uniqueName("OUTRO"), "OUTRA");
    auto c = newClient();
    ASSERT_EQ(c->login(name, "VELHA").status, 200);
    const QString me = QString::number(user);

    HttpResult r = c->changePassword(me, "ERRADA", "NOVA1");
    EXPECT_EQ(r.status, 400); // not 401: the client would ask to sign in again
    EXPECT_EQ(r.text(), "A senha atual não é válida. Informe a senha correta");

    r = c->changePassword(QString::number(other), "OUTRA", "NOVA1");
    EXPECT_EQ(r.status, 403);
    EXPECT_FALSE(r.text().isEmpty());

    r = c->changePassword(me, "VELHA", "");
    EXPECT_EQ(r.status, 400);
    EXPECT_EQ(r.text(), "A nova senha precisa ser informada.");

    r = c->changePassword(me, "VELHA", "NOVA1");
    ASSERT_EQ(r.status, 200) << r.text().toStdString();
    EXPECT_EQ(newClient()->login(name, "VELHA").status, 401);
    EXPECT_EQ(newClient()->login(name, "NOVA1").status, 200);
    EXPECT_GE(historyCount(server(), "/alterasenha", me, 200), 1);
    EXPECT_GE(historyCount(server(), "/alterasenha", me, 400), 1);

    // The stored form is an Argon2id hash, never the password.
    const QString stored =
        server().scalar("SELECT T01_Senha FROM T01_USUARI WHERE T01_NumUsuario = ?", {user}).toString();
    EXPECT_TRUE(stored.startsWith("$argon2id$")) << stored.toStdString();

    auto anonymous = newClient();
    EXPECT_EQ(anonymous->changePassword(me, "NOVA1", "X").status, 401);
}

ORV_SERVER_SUITE(AuthTest);

// Settings of their own: a short token lifetime. Token times count in whole seconds, so the
// lifetime leaves room for a slow sign-in on a loaded machine.
TEST(AuthSettingsTest, ExpiredTokenAnswers401)
{
    ServerOptions o;
    o.serverSettings << "ValidadeTokenSegundos=3";
    TestServer s(o);
    ApiClient c(s.baseUrl());
    ASSERT_EQ(c.login("ADMIN", "ADMIN").status, 200);
    EXPECT_EQ(c.query(0, "20", false).status, 200);
    std::this_thread::sleep_for(std::chrono::milliseconds(4200));
    const HttpResult r = c.query(0, "20", false);
    EXPECT_EQ(r.status, 401);
    EXPECT_FALSE(r.text().isEmpty());
}

TEST(AuthSettingsTest, AdministratorAndKeyFromSettingsAndSecretFileIsPrivate)
{
    ServerOptions o;
    o.serverSettings << "AdministradorNome=CHEFE"
                     << "AdministradorSenha=SEGREDO";
    TestServer s(o);
    ApiClient c(s.baseUrl());
    EXPECT_EQ(c.login("ADMIN", "ADMIN").status, 401);
    ASSERT_EQ(c.login("CHEFE", "SEGREDO").status, 200);
    EXPECT_EQ(c.numUsuario, 1);

    const QFileInfo secret(s.database() + ".jwtkey");
    ASSERT_TRUE(secret.exists());
    EXPECT_EQ(secret.permissions() &
                  (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther),
              QFile::Permissions());

    // A token of another server (another secret) is refused.
    TestServer other;
    ApiClient foreign(other.baseUrl());
    foreign.token = c.token;
    EXPECT_EQ(foreign.query(0, "20", false).status, 401);
}
