// Settings: Config2.ini sections, defaults, command-line options and their errors.
#include "CodificaSenha.h"
#include "Error.h"
#include "core/Settings.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace orv::server;

namespace {

QString writeIni(const QTemporaryDir& dir, const QByteArray& text)
{
    const QString path = dir.path() + "/Config2.ini";
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(text);
    return path;
}

// Prepends the program name as argv[0], as the parser expects a full command line.
ServerSettings load(const QStringList& args)
{
    return loadSettings(parseCommandLine(QStringList{"ServerOrvalis"} + args));
}

} // namespace

// Only [INDICE] Host is given, so every other value must be a default; both paths are resolved in
// the ini's directory.
TEST(SettingsTest, DefaultsBesideTheIni)
{
    QTemporaryDir dir;
    const QString ini = writeIni(dir, "[INDICE]\nHost=localhost\n");
    const ServerSettings s = load({"--config", ini});
    EXPECT_EQ(s.port, 7051);
    EXPECT_EQ(s.database, dir.path() + "/Orvalis2.FDB");
    // The key file name is the database path with ".jwtkey" appended.
    EXPECT_EQ(s.jwtSecretFile, dir.path() + "/Orvalis2.FDB.jwtkey");
    EXPECT_EQ(s.bindAddress, "0.0.0.0");
    EXPECT_EQ(s.tokenLifetimeSeconds, 12 * 3600);
    EXPECT_EQ(s.adminName, "ADMIN");
    EXPECT_EQ(s.adminPassword, "ADMIN");
    EXPECT_EQ(s.passwordKey, orv::chaveSenhaPadrao());
    EXPECT_EQ(s.bodyLimitBytes, 64ll * 1024 * 1024);
    // With no Threads entry, the thread count falls back to at least four.
    EXPECT_GE(s.effectiveThreads(), 4);
    EXPECT_FALSE(s.isPostgres());
}

// Ini values replace the defaults, relative paths are taken from the ini's directory, and
// command-line options then replace the ini values.
TEST(SettingsTest, IniValuesAndOptionsThatReplaceThem)
{
    QTemporaryDir dir;
    // A 93-character key is accepted; the five-character "CURTA" is refused in the next test.
    const QString key(93, 'K');
    const QString ini =
        writeIni(dir, QString("[INDICE]\nPorta=8123\nLocalDB=dados/Banco.FDB\n[SERVIDOR]\n"
                              "Endereco=127.0.0.1\nValidadeTokenSegundos=60\nArquivoChaveJWT=chave.txt\n"
                              "AdministradorNome=CHEFE\nAdministradorSenha=S1\nChaveSenha=%1\n"
                              "Threads=3\nLimiteCorpoMB=2\n")
                          .arg(key)
                          .toUtf8());
    ServerSettings s = load({"--config", ini});
    EXPECT_EQ(s.port, 8123);
    EXPECT_EQ(s.database, dir.path() + "/dados/Banco.FDB");
    EXPECT_EQ(s.bindAddress, "127.0.0.1");
    EXPECT_EQ(s.tokenLifetimeSeconds, 60);
    EXPECT_EQ(s.jwtSecretFile, dir.path() + "/chave.txt");
    EXPECT_EQ(s.adminName, "CHEFE");
    EXPECT_EQ(s.adminPassword, "S1");
    EXPECT_EQ(s.passwordKey, key);
    EXPECT_EQ(s.effectiveThreads(), 3);
    // LimiteCorpoMB is read in MiB: 2 gives 2 * 1024 * 1024 = 2097152 bytes.
    EXPECT_EQ(s.bodyLimitBytes, 2 * 1024 * 1024);

    s = load({"--config", ini, "--port", "9000", "--database", "postgresql://u:p@db.local:5433/orvalis"});
    EXPECT_EQ(s.port, 9000);
    EXPECT_TRUE(s.isPostgres());
    EXPECT_EQ(s.database, "postgresql://u:p@db.local:5433/orvalis");
}

// Each bad ini must throw orv::Error whose message names the offending key; parse errors in
// command-line options throw as well.
TEST(SettingsTest, BadValuesAreRefusedWithATextNamingThem)
{
    QTemporaryDir dir;
    const struct
    {
        QByteArray ini;
        const char* mention;
    } cases[] = {
        {"[INDICE]\nPorta=abc\n", "Porta"},
        {"[INDICE]\nPorta=70000\n", "Porta"},
        {"[SERVIDOR]\nChaveSenha=CURTA\n", "ChaveSenha"},
        {"[SERVIDOR]\nValidadeTokenSegundos=0\n", "ValidadeTokenSegundos"},
        {"[SERVIDOR]\nThreads=-1\n", "Threads"},
    };
    for (const auto& c : cases) {
        const QString ini = writeIni(dir, c.ini);
        try {
            load({"--config", ini});
            ADD_FAILURE() << "accepted: " << c.ini.constData();
        } catch (const orv::Error& e) {
            EXPECT_TRUE(e.message().contains(c.mention)) << e.message().toStdString();
        }
    }
    // A missing value, port 0 and an empty branch name are refused while parsing; the --port=value
    // form is accepted.
    EXPECT_THROW(parseCommandLine({"ServerOrvalis", "--port"}), orv::Error);
    EXPECT_THROW(parseCommandLine({"ServerOrvalis", "--port", "0"}), orv::Error);
    EXPECT_THROW(parseCommandLine({"ServerOrvalis", "--add-branch", ""}), orv::Error);
    EXPECT_EQ(parseCommandLine({"ServerOrvalis", "--port=7060"}).port, 7060);
    EXPECT_EQ(parseCommandLine({"ServerOrvalis", "--add-branch", "Loja 2"}).action,
              CommandLine::Action::AddBranch);
}
