// Many clients searching and saving at once: nothing lost, no server error.
#include "support/LoadGenerator.h"

using namespace orv::test;

class ConcurrencyTest : public ServerTest
{
};

TEST_P(ConcurrencyTest, TwentyClientsSearchAndSaveForFiveSeconds)
{
    // Twenty clients search and save for five seconds. Each kind of failure is counted separately,
    // and samples of the failures are joined into the messages.
    const LoadResult r = runLoad(server(), 20, std::chrono::seconds(5));
    EXPECT_EQ(r.serverErrors, 0) << r.samples.join("\n").toStdString();
    EXPECT_EQ(r.transportErrors, 0) << r.samples.join("\n").toStdString();
    EXPECT_EQ(r.otherFailures, 0) << r.samples.join("\n").toStdString();
    EXPECT_GT(r.inserts, 0);
    EXPECT_GT(r.edits, 0);
    EXPECT_GT(r.searches, 0);
    // lostWrites checks the saves the load reports against the store; only the first ten are
    // printed.
    const QStringList lost = lostWrites(server(), r);
    EXPECT_TRUE(lost.isEmpty()) << lost.mid(0, 10).join("\n").toStdString();
    std::printf("%ld requests in %.1f s (%ld searches, %ld inserts, %ld edits); search median %.1f ms, save "
                "median %.1f ms\n",
                r.requests, r.seconds, r.searches, r.inserts, r.edits, percentile(r.searchMs, 50),
                percentile(r.saveMs, 50));
}

ORV_SERVER_SUITE(ConcurrencyTest);
