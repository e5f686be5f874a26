// The demonstration company (--demo): written into an empty database and then served; refused,
// with nothing changed, on a database that already has data.
#include "support/DataSetRows.h"
#include "support/ServerFixture.h"

#include "Money.h"

#include <QDate>

using namespace orv::test;
using FT = orv::FieldType;

class DemoTest : public ServerTest
{
};

TEST_P(DemoTest, FillsAnEmptyDatabaseAndServesIt)
{
    ServerOptions o;
    o.backend = GetParam();
    o.extraArgs = {"--demo"};
    TestServer s(o);
    EXPECT_TRUE(s.output().contains("Empresa de demonstração criada")) << s.output().toStdString();
    ApiClient c(s.baseUrl());
    ASSERT_EQ(c.login("ADMIN", "ADMIN").status, 200);

    EXPECT_EQ(s.count("T00_FILIAL"), 3); // shared, head office, second branch
    EXPECT_EQ(s.count("T04_CLIENT"), 7);
    EXPECT_EQ(s.count("T01_USUARI"), 2); // the administrator and a clerk with restricted rights
    EXPECT_EQ(c.login("MARIA", "MARIA123").status, 200);
    EXPECT_EQ(s.count("T12_TRANSF"), 2);
    const QDate today = QDate::currentDate();
    auto rows = [&](int flag, int filial) {
        orv::MemTable t;
        const HttpResult r =
            c.queryParams(flag, "", QString::number(filial), today.addDays(-400).toString("dd/MM/yyyy"),
                          today.addDays(400).toString("dd/MM/yyyy"));
        EXPECT_EQ(r.status, 200) << r.text().toStdString();
        r.loadInto(t);
        return t.recordCount();
    };
    // Head office: open receivables (two instalments left of three, the partial's remainder, ...)
    // and the settled ones (the partners' capital, whole, partial, discount, batch of two, cash
    // sale); one of each side
    // due today, for the dashboard.
    EXPECT_EQ(rows(6, 1), 9);
    EXPECT_EQ(rows(56, 1), 8);
    EXPECT_EQ(rows(7, 1), 4);
    EXPECT_EQ(rows(57, 1), 3);
    EXPECT_EQ(rows(6, 2), 1);
    // Entries and a transfer made by mistake and deleted, for the lists of deleted records.
    EXPECT_EQ(s.count("T06_EXCLUI"), 1);
    EXPECT_EQ(s.count("T07_EXCLUI"), 1);
    EXPECT_EQ(s.count("T12_EXCLUI"), 1);
    // The partial settlement left its remainder open, linked to it.
    EXPECT_EQ(s.scalar("SELECT COUNT(*) FROM T06_ARECEB WHERE T06_OrigParcial > 0").toInt(), 1);
    // Written through the request handling: each write has its history and audit rows.
    EXPECT_GT(s.scalar("SELECT COUNT(*) FROM HISTORICO WHERE rotina = 'Demonstracao'").toInt(), 40);
    EXPECT_GT(s.scalar("SELECT COUNT(*) FROM AUDITORIA").toInt(), 40);
}

TEST_P(DemoTest, RefusedOnADatabaseWithDataWhichStaysAsItWas)
{
    ServerOptions o;
    o.backend = GetParam();
    auto s = std::make_unique<TestServer>(o);
    ApiClient c(s->baseUrl());
    ASSERT_EQ(c.login("ADMIN", "ADMIN").status, 200);
    ASSERT_EQ(c.write(4, *oneRow({{"T04_NumCliente", FT::Integer, 0},
                                  {"T04_Cliente", FT::String, "CLIENTE REAL"},
                                  {"T04_NumFilial", FT::Integer, 1}}))
                  .status,
              200);
    const qint64 history = s->count("HISTORICO");
    // The same database again, with --demo: refused before anything is written or served.
    o.database = s->database();
    s->stop();
    const auto r = TestServer::runOnce(
        {"--database", o.database, "--port", QString::number(TestServer::freePort()), "--demo"});
    EXPECT_EQ(r.exitCode, 1) << r.output.toStdString();
    EXPECT_TRUE(r.output.contains("O banco de dados já tem dados (1 cliente(s))")) << r.output.toStdString();
    TestServer again(o);
    EXPECT_EQ(again.count("T04_CLIENT"), 1);
    EXPECT_EQ(again.count("T00_FILIAL"), 2);
    EXPECT_EQ(again.count("HISTORICO"), history);
}

ORV_SERVER_SUITE(DemoTest);
