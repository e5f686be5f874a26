// The migrations runner and transactions, on a temporary SQLite file and, when ORVALIS_TEST_PG is
// set, on a fresh PostgreSQL database.
#include "store/Database.h"
#include "store/Migrations.h"
#include "support/ServerFixture.h"

#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>

using namespace orv::server;
using orv::test::TestServer;

namespace {

// An ASSERT inside a void helper returns only from the helper, so the calling test goes on after a
// failed open.
void write(const QString& path, const QByteArray& text)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
}

} // namespace

// Run once per back end returned by testBackends(); the parameter is its name.
class StoreTest : public ::testing::TestWithParam<std::string>
{
protected:
    // The pg variant gets a fresh database or is skipped; any other variant uses a SQLite file in
    // the temporary directory. Every test starts with an empty migrations folder.
    void SetUp() override
    {
        if (GetParam() == "pg") {
            if (!orv::test::pgAvailable()) GTEST_SKIP() << "ORVALIS_TEST_PG is not set";
            location_ = TestServer::createPgDatabase();
        } else
            location_ = dir_.path() + "/store.db";
        db_ = std::make_unique<Database>(DatabaseConfig::parse(location_));
        migrations_ = dir_.path() + "/migrations";
        QDir().mkpath(migrations_);
    }
    void TearDown() override
    {
        // The connection is closed before the database is dropped, since PostgreSQL will not drop
        // a database that still has open connections.
        db_.reset();
        if (GetParam() == "pg" && !location_.isEmpty()) TestServer::dropPgDatabase(location_);
    }
    Db& db() { return db_->threadDb(); }
    // Returns -1 when the query yields no row.
    qint64 scalar(const QString& sql)
    {
        QSqlQuery q = db().exec(sql);
        return q.next() ? q.value(0).toLongLong() : -1;
    }

    QTemporaryDir dir_;
    QString location_, migrations_;
    std::unique_ptr<Database> db_;
};

// Files are written out of order to show that migrate sorts them by name. Of the two 003 files
// only the one for the current back end runs: 1+2+30 = 33 on SQLite, 1+2+300 = 303 on pg.
TEST_P(StoreTest, MigrationsRunInOrderOnceEachAndOnlyForTheirBackEnd)
{
    write(migrations_ + "/002_fill.sql",
          "-- second; after the table\nINSERT INTO t (v)\n  VALUES (1);\nINSERT INTO t (v) VALUES (2);\n");
    write(migrations_ + "/001_table.sql", "CREATE TABLE t (v INTEGER NOT NULL);\n");
    write(migrations_ + "/003_only.sqlite.sql", "INSERT INTO t (v) VALUES (30);\n");
    write(migrations_ + "/003_only.pg.sql", "INSERT INTO t (v) VALUES (300);\n");

    const QStringList applied = migrate(db(), migrations_);
    EXPECT_EQ(applied, (QStringList{"001_table.sql", "002_fill.sql",
                                    GetParam() == "pg" ? "003_only.pg.sql" : "003_only.sqlite.sql"}));
    EXPECT_EQ(scalar("SELECT SUM(v) FROM t"), GetParam() == "pg" ? 303 : 33);

    write(migrations_ + "/004_more.sql", "INSERT INTO t (v) VALUES (1000);\n");
    // A later run applies only the new file (adding 1000 gives 1033 or 1303), a run with nothing
    // new applies nothing, and four names end up recorded.
    EXPECT_EQ(migrate(db(), migrations_), QStringList{"004_more.sql"});
    EXPECT_TRUE(migrate(db(), migrations_).isEmpty());
    EXPECT_EQ(scalar("SELECT SUM(v) FROM t"), GetParam() == "pg" ? 1303 : 1033);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM schema_migrations"), 4);
}

// 002 inserts a row, then fails on a missing table; the whole file is rolled back, so t stays
// empty and only 001 is recorded.
TEST_P(StoreTest, FailedMigrationLeavesNothingBehindAndNamesItself)
{
    write(migrations_ + "/001_table.sql", "CREATE TABLE t (v INTEGER NOT NULL);\n");
    write(migrations_ + "/002_broken.sql",
          "INSERT INTO t (v) VALUES (5);\nINSERT INTO nowhere (v) VALUES (1);\n");
    try {
        migrate(db(), migrations_);
        FAIL() << "no error";
    } catch (const orv::Error& e) {
        EXPECT_TRUE(e.message().startsWith("Migração 002_broken.sql falhou")) << e.message().toStdString();
    }
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM t"), 0);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM schema_migrations"), 1);
}

// Two files sharing the number 001, and a name without a numeric prefix, are each refused when the
// folder is listed.
TEST_P(StoreTest, MalformedOrDuplicateMigrationNamesAreRefused)
{
    write(migrations_ + "/001_a.sql", "SELECT 1;\n");
    write(migrations_ + "/001_b.sql", "SELECT 1;\n");
    EXPECT_THROW(availableMigrations(db().backend(), migrations_), orv::Error);
    QFile::remove(migrations_ + "/001_b.sql");
    write(migrations_ + "/x_table.sql", "SELECT 1;\n");
    EXPECT_THROW(availableMigrations(db().backend(), migrations_), orv::Error);
}

// A nested transaction joins the outer one: a throw in the outer body after the inner call has
// returned undoes both inserts (0 rows), and a clean run keeps both (2 rows).
TEST_P(StoreTest, TransactionRollsBackOnErrorAndNestedCallsJoinIt)
{
    db().exec("CREATE TABLE t (v INTEGER NOT NULL)");
    EXPECT_THROW(db().transaction([&] {
        db().exec("INSERT INTO t (v) VALUES (?)", {1});
        db().transaction([&] { db().exec("INSERT INTO t (v) VALUES (?)", {2}); });
        throw orv::Error("falha");
    }),
                 orv::Error);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM t"), 0);

    db().transaction([&] {
        db().exec("INSERT INTO t (v) VALUES (?)", {1});
        db().transaction([&] { db().exec("INSERT INTO t (v) VALUES (?)", {2}); });
    });
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM t"), 2);
    // A driver error is a DbError.
    EXPECT_THROW(db().exec("INSERT INTO t (v) VALUES (?)", {QVariant()}), DbError);
}

// SQLite keeps NUMERIC as a double: exact to 15 significant digits, which covers the amounts.
TEST_P(StoreTest, NumericComesBackAsExactText)
{
    // 99999999999.99 has 13 significant digits, inside the 15 that a double keeps exact.
    db().exec("CREATE TABLE m (v NUMERIC(18,2) NOT NULL)");
    db().exec("INSERT INTO m (v) VALUES (?)", {QString("99999999999.99")});
    QSqlQuery q = db().exec("SELECT v FROM m");
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toString(), "99999999999.99");
}

INSTANTIATE_TEST_SUITE_P(Backends, StoreTest, ::testing::ValuesIn(orv::test::testBackends()),
                         orv::test::backendName);

// A comment line is dropped, a semicolon inside quotes does not split, trailing blanks and CRLF
// are trimmed, and a last statement without a semicolon is kept.
TEST(StoreStatements, SplitAtSemicolonsThatEndALine)
{
    EXPECT_EQ(
        splitStatements("-- a comment; not a statement\nCREATE TABLE a (x TEXT DEFAULT 'a;b');\n\n"
                        "INSERT INTO a\n VALUES ('x');  \r\nSELECT 1"),
        (QStringList{"CREATE TABLE a (x TEXT DEFAULT 'a;b')", "INSERT INTO a\n VALUES ('x')", "SELECT 1"}));
}

// A dollar-quoted body stays whole, with its inner semicolon and comment line.
TEST(StoreStatements, AFunctionBodyIsOneStatement)
{
    EXPECT_EQ(splitStatements("CREATE FUNCTION f() RETURNS VOID AS $$\nBEGIN\n  -- kept\n  PERFORM 1;\nEND\n"
                              "$$ LANGUAGE plpgsql;\nSELECT 2;"),
              (QStringList{"CREATE FUNCTION f() RETURNS VOID AS $$\nBEGIN\n  -- kept\n  PERFORM 1;\nEND\n"
                           "$$ LANGUAGE plpgsql",
                           "SELECT 2"}));
}
