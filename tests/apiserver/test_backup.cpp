// Backups and restores of the SQLite database against the real server: a copy taken while entries
// are being written holds every write acknowledged before it began and no half-written entry;
// --restore refuses what it must and then leaves the database as it was; the daily copy keeps
// only its newest files; each copy and restore leaves its audit row.
#include "support/FinanceFixture.h"
#include "support/ServerFixture.h"

#include "store/Backup.h"
#include "store/Migrations.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <atomic>
#include <chrono>
#include <thread>

using namespace orv;
using namespace orv::test;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

namespace {

TestServer::RunResult runCommand(const TestServer& s, const QString& option, const QString& file)
{
    return TestServer::runOnce({"--config", s.configFile(), option, file}, 120000);
}

QByteArray contents(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    f.write(bytes);
}

// Runs 'work' on a thread of its own, so the test's connection to a database file is closed when
// it returns (a connection lives as long as its thread) and cannot keep a restore from starting.
template <class F> void onOwnThread(F work)
{
    std::thread t(work);
    t.join();
}

QVariant scalarOf(const QString& databaseFile, const QString& sql)
{
    orv::server::SqliteFile f(databaseFile);
    QSqlQuery q = f.db().exec(sql);
    return q.next() ? q.value(0) : QVariant();
}

QStringList filesIn(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

ServerOptions onDatabase(const QString& database)
{
    ServerOptions o;
    o.database = database;
    return o;
}

struct Write
{
    QString tag;
    Clock::time_point sent, acknowledged;
    bool ok = false;
};

} // namespace

// The drill: entries of three instalments are written one after another while --backup runs;
// the server is stopped, the copy restored, and a server started on it.
TEST(BackupDrill, ACopyTakenDuringWritesRestoresEveryAcknowledgedWriteAndNoPartOfAnother)
{
    TestServer a;
    Masters mk;
    onOwnThread([&] {
        ApiClient api(a.baseUrl());
        ASSERT_EQ(api.login("ADMIN", "ADMIN").status, 200);
        mk = makeMasters(a, api);
        // Enough pages that the copy takes a while and the writes run beside it.
        a.exec("INSERT INTO HISTORICO (data_hora, num_usuario, rotina, metodo, flag, chave, status)"
               " WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 200000)"
               " SELECT '2020-01-01T00:00:00Z', 1, 'carga ' || i, 'POST', '6', i, 200 FROM n");
    });
    ASSERT_GT(mk.filial, 0);

    std::vector<Write> writes;
    writes.reserve(100000);
    std::atomic<bool> stop{false};
    std::thread writer([&] {
        ApiClient api(a.baseUrl());
        ASSERT_EQ(api.login("ADMIN", "ADMIN").status, 200);
        const QDate day(2026, 5, 4);
        for (int i = 0; !stop; ++i) {
            auto row = receivableRow(mk, 0, QVariant::fromValue(*Money::parse(std::string_view("30.00"))),
                                     day, day.addDays(30), 3);
            Write w;
            w.tag = QString("DRILL %1").arg(i);
            row->first();
            row->edit();
            row->fieldByName("T06_Obs1")->setValue(w.tag);
            row->post();
            w.sent = Clock::now();
            w.ok = api.write(6, *row).status == 200;
            w.acknowledged = Clock::now();
            writes.push_back(w);
        }
    });

    std::this_thread::sleep_for(700ms);
    const QString copy = a.dir() + "/copia drill.FDB";
    const Clock::time_point backupStart = Clock::now();
    const auto backup = runCommand(a, "--backup", copy);
    const Clock::time_point backupEnd = Clock::now();
    std::this_thread::sleep_for(300ms);
    stop = true;
    writer.join();
    a.stop();
    ASSERT_EQ(backup.exitCode, 0) << backup.output.toStdString();
    EXPECT_FALSE(QFileInfo(copy).permissions() & (QFile::ReadGroup | QFile::ReadOther))
        << "the copy is its owner's";
    EXPECT_TRUE(backup.output.startsWith("Cópia de segurança de " + a.database() + " gravada em " + copy))
        << backup.output.toStdString();

    const auto restore = runCommand(a, "--restore", copy);
    ASSERT_EQ(restore.exitCode, 0) << restore.output.toStdString();
    const QStringList previous = QDir(a.dir()).entryList({"Orvalis2.FDB.antes-restauracao-*"}, QDir::Files);
    ASSERT_EQ(previous.size(), 1) << filesIn(a.dir()).join(", ").toStdString();
    EXPECT_EQ(restore.output, QString("Banco de dados %1 restaurado de %2 (migração %3).\n"
                                      "O banco substituído foi guardado em %4.\n")
                                  .arg(a.database(), copy)
                                  .arg(orv::server::knownSchemaVersion())
                                  .arg(a.dir() + "/" + previous[0]));

    TestServer b(onDatabase(a.database()));
    int before = 0, during = 0, after = 0;
    for (const Write& w : writes) {
        const int n = b.scalar("SELECT COUNT(*) FROM T06_ARECEB WHERE T06_Obs1 = ?", {w.tag}).toInt();
        EXPECT_TRUE(n == 0 || n == 3) << w.tag.toStdString() << ": " << n << " of 3 instalments";
        if (w.ok && w.acknowledged < backupStart) {
            ++before;
            EXPECT_EQ(n, 3) << w.tag.toStdString() << " was acknowledged before the copy began";
        } else if (w.sent > backupEnd) {
            ++after;
            EXPECT_EQ(n, 0) << w.tag.toStdString() << " was sent after the copy ended";
        } else
            ++during;
    }
    EXPECT_GT(before, 0);
    EXPECT_GT(after, 0);
    std::printf("writes: %d before the copy, %d while it ran, %d after it\n", before, during, after);

    // The restore is audited in the restored database, the copy in the one it copied.
    EXPECT_EQ(b.scalar("SELECT depois FROM AUDITORIA WHERE tabela = 'COPIA_SEGURANCA' AND operacao = 'R'"
                       " AND num_usuario = 0")
                  .toString()
                  .contains("\"bancoAnterior\""),
              true);
    EXPECT_EQ(scalarOf(a.dir() + "/" + previous[0],
                       "SELECT COUNT(*) FROM AUDITORIA WHERE tabela = 'COPIA_SEGURANCA' AND operacao = 'C'"
                       " AND rotina = 'Cópia de segurança (--backup)'")
                  .toInt(),
              1);

    ApiClient api(b.baseUrl());
    ASSERT_EQ(api.login("ADMIN", "ADMIN").status, 200);
    const QDate day(2026, 6, 1);
    const auto r =
        api.write(6, *receivableRow(mk, 0, QVariant::fromValue(*Money::parse(std::string_view("5.00"))), day,
                                    day.addDays(10)));
    EXPECT_EQ(r.status, 200) << r.text().toStdString();
}

// Refusals leave the database and its folder as they were.
class RestoreCommand : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        server = new TestServer();
        good = new QString(server->dir() + "/boa.FDB");
        const auto r = runCommand(*server, "--backup", *good);
        ASSERT_EQ(r.exitCode, 0) << r.output.toStdString();
    }
    static void TearDownTestSuite()
    {
        delete server;
        delete good;
    }
    static TestServer* server;
    static QString* good;
};
TestServer* RestoreCommand::server = nullptr;
QString* RestoreCommand::good = nullptr;

TEST_F(RestoreCommand, ARunningServerAndBadFilesAreRefusedBeforeAnythingIsReplaced)
{
    TestServer& s = *server;
    const QString db = s.database();
    // 'dbBefore' is read first: closing a descriptor of the file drops every SQLite lock this
    // process holds on it.
    auto refusedSince = [&](const QByteArray& dbBefore, const QString& file, const QString& why) {
        const QStringList filesBefore = filesIn(s.dir());
        const auto r = runCommand(s, "--restore", file);
        EXPECT_EQ(r.exitCode, 1) << r.output.toStdString();
        EXPECT_EQ(r.output, "A restauração não foi feita; o banco de dados não foi alterado.\n" + why + "\n");
        EXPECT_EQ(filesIn(s.dir()), filesBefore);
        EXPECT_TRUE(contents(db) == dbBefore);
    };
    auto refused = [&](const QString& file, const QString& why) { refusedSince(contents(db), file, why); };

    refused(*good,
            QString("O banco de dados %1 está em uso por um ServerOrvalis (ou por uma cópia de segurança em "
                    "andamento). Pare o servidor antes de restaurar.")
                .arg(db));
    s.stop();
    {
        // Any other program with the file open, which takes no lock of ours.
        const QByteArray dbBefore = contents(db);
        orv::server::SqliteFile other(db);
        other.db().exec("SELECT COUNT(*) FROM T01_USUARI").finish();
        refusedSince(dbBefore, *good,
                     QString("O banco de dados %1 está aberto por outro programa. Pare o ServerOrvalis (e "
                             "qualquer programa que use o banco) antes de restaurar.")
                         .arg(db));
    }

    const QString dir = s.dir();
    refused(dir + "/nenhum.FDB",
            QString("O arquivo %1 não existe ou não pode ser lido.").arg(dir + "/nenhum.FDB"));

    writeFile(dir + "/texto.FDB", "isto não é um banco de dados\n");
    refused(
        dir + "/texto.FDB",
        QString("O arquivo %1 não é um banco de dados SQLite válido (Erro no banco de dados: file is not a "
                "database).")
            .arg(dir + "/texto.FDB"));

    onOwnThread([&] {
        orv::server::SqliteFile other(dir + "/outro.db");
        other.db().exec("CREATE TABLE clientes (nome TEXT)").finish();
    });
    refused(dir + "/outro.db",
            QString("O arquivo %1 não é um banco de dados do Orvalis.").arg(dir + "/outro.db"));

    QFile::copy(*good, dir + "/futuro.FDB");
    onOwnThread([&] {
        orv::server::SqliteFile f(dir + "/futuro.FDB");
        f.db()
            .exec("INSERT INTO schema_migrations (numero, nome, aplicada_em) VALUES (999, '999_futuro.sql', "
                  "'')")
            .finish();
    });
    refused(dir + "/futuro.FDB",
            QString("O arquivo %1 foi gravado por uma versão mais nova do ServerOrvalis (migração "
                    "999; esta versão conhece até a %2). Atualize o ServerOrvalis antes de "
                    "restaurar.")
                .arg(dir + "/futuro.FDB")
                .arg(orv::server::knownSchemaVersion()));

    // A page of the users' table overwritten: the file still opens, its check fails.
    QByteArray damaged = contents(*good);
    const int page = scalarOf(*good, "SELECT rootpage FROM sqlite_master WHERE name = 'T01_USUARI'").toInt();
    const int pageSize = scalarOf(*good, "PRAGMA page_size").toInt();
    ASSERT_GT(page, 1);
    for (int i = 0; i < pageSize; ++i)
        damaged[(page - 1) * pageSize + i] = char(0x5A);
    writeFile(dir + "/danificado.FDB", damaged);
    const auto r = runCommand(s, "--restore", dir + "/danificado.FDB");
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.output.contains(QString("O arquivo %1 está danificado e não foi restaurado. Verificação de "
                                          "integridade: ")
                                      .arg(dir + "/danificado.FDB")))
        << r.output.toStdString();

    // Whatever was refused, the database still serves.
    TestServer again(onDatabase(db));
    ApiClient api(again.baseUrl());
    EXPECT_EQ(api.login("ADMIN", "ADMIN").status, 200);
}

TEST_F(RestoreCommand, ACopyNeverReplacesAFileAndPostgreSqlIsPointedToItsOwnTools)
{
    const QString existing = server->dir() + "/existente.FDB";
    writeFile(existing, "guardado");
    const auto r = runCommand(*server, "--backup", existing);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.output,
              QString("A cópia de segurança não foi feita.\nO arquivo %1 já existe. Informe outro nome: a "
                      "cópia nunca substitui um arquivo.\n")
                  .arg(existing));
    EXPECT_EQ(contents(existing), "guardado");

    const QString url = "postgresql://orvalis:segredo@127.0.0.1:1/orvalis";
    for (const QString option : {"--backup", "--restore"}) {
        const auto pg = TestServer::runOnce({"--database", url, option, server->dir() + "/pg.dump"});
        EXPECT_EQ(pg.exitCode, 1);
        EXPECT_TRUE(
            pg.output.startsWith("O banco de dados é PostgreSQL (postgresql://orvalis@127.0.0.1:1/orvalis)"))
            << pg.output.toStdString();
        EXPECT_TRUE(pg.output.contains("pg_dump -Fc") && pg.output.contains("pg_restore"));
        EXPECT_FALSE(pg.output.contains("segredo"));
    }
}

TEST_F(RestoreCommand, ARestoreOnAMachineWithoutADatabasePutsTheCopyInPlace)
{
    QTemporaryDir fresh;
    const QString db = fresh.path() + "/Orvalis2.FDB";
    const auto r = TestServer::runOnce({"--database", db, "--restore", *good});
    ASSERT_EQ(r.exitCode, 0) << r.output.toStdString();
    EXPECT_FALSE(r.output.contains("guardado"));
    EXPECT_EQ(filesIn(fresh.path()), QStringList({"Orvalis2.FDB", "Orvalis2.FDB.lock"}));
    TestServer s(onDatabase(db));
    ApiClient api(s.baseUrl());
    EXPECT_EQ(api.login("ADMIN", "ADMIN").status, 200);
}

TEST_F(RestoreCommand, ACopyOfAnOlderVersionIsUpgradedBeforeItTakesThePlace)
{
    // A database as the program before the last migration left it.
    QTemporaryDir tmp;
    const QDir older(tmp.filePath("migracoes"));
    QDir().mkpath(older.path());
    const auto all = orv::server::availableMigrations(orv::server::Backend::SQLite);
    ASSERT_GE(all.size(), 2);
    for (int i = 0; i + 1 < all.size(); ++i)
        QFile::copy(all[i].resource, older.filePath(all[i].name));
    const QString copy = tmp.filePath("antiga.FDB");
    {
        orv::server::SqliteFile f(copy);
        orv::server::migrate(f.db(), older.path());
    }
    const QString db = tmp.filePath("Orvalis2.FDB");
    const auto r = TestServer::runOnce({"--database", db, "--restore", copy});
    ASSERT_EQ(r.exitCode, 0) << r.output.toStdString();
    EXPECT_TRUE(r.output.contains(QString("(migração %1)").arg(all[all.size() - 2].number)))
        << r.output.toStdString();
    EXPECT_EQ(scalarOf(db, "SELECT MAX(numero) FROM schema_migrations").toInt(), all.last().number);
}

// The daily copy, made at start when the newest copy is older than the last scheduled hour;
// then only the newest CopiasMantidas copies of this database stay.
TEST(ScheduledBackup, AServerThatMissedTheHourCopiesAtStartAndKeepsTheNewestCopiesOnly)
{
    QTemporaryDir folder;
    const QStringList old{"Orvalis2-copia-20200101-020000.FDB", "Orvalis2-copia-20200102-020000.FDB",
                          "Orvalis2-copia-20200103-020000.FDB"};
    const QStringList foreign{"Outro-copia-20200101-020000.FDB", "Orvalis2-copia-manual.FDB", "notas.txt"};
    for (const QString& f : old + foreign)
        writeFile(folder.path() + "/" + f, "antiga");

    ServerOptions o;
    o.serverSettings = QStringList{"PastaCopias=" + folder.path(), "CopiasMantidas=2", "HoraCopia=0"};
    TestServer s(o);
    QStringList own;
    for (auto until = Clock::now() + 30s; Clock::now() < until; std::this_thread::sleep_for(50ms)) {
        own = QDir(folder.path()).entryList({"Orvalis2-copia-2*.FDB"}, QDir::Files, QDir::Name);
        if (own.size() == 2 && !own.contains(old[1])) break;
    }
    ASSERT_EQ(own.size(), 2) << filesIn(folder.path()).join(", ").toStdString();
    EXPECT_EQ(own[0], old[2]);
    EXPECT_GT(own[1], old[2]);
    for (const QString& f : foreign)
        EXPECT_TRUE(QFile::exists(folder.path() + "/" + f)) << f.toStdString();
    EXPECT_EQ(filesIn(folder.path()).size(), foreign.size() + 2) << "no temporary file is left";

    const QString made = folder.path() + "/" + own[1];
    EXPECT_EQ(scalarOf(made, "PRAGMA quick_check").toString(), "ok");
    EXPECT_EQ(scalarOf(made, "SELECT COUNT(*) FROM T01_USUARI").toInt(), 1);
    for (auto until = Clock::now() + 10s; Clock::now() < until; std::this_thread::sleep_for(50ms))
        if (s.scalar("SELECT COUNT(*) FROM AUDITORIA WHERE tabela = 'COPIA_SEGURANCA'").toInt() > 0) break;
    EXPECT_EQ(s.scalar("SELECT operacao || ' ' || num_usuario || ' ' || rotina FROM AUDITORIA"
                       " WHERE tabela = 'COPIA_SEGURANCA'")
                  .toString(),
              "C 0 Cópia de segurança agendada");
    EXPECT_TRUE(s.output().contains("cópia de segurança agendada gravada em " + made))
        << s.output().toStdString();
}
