// A hundred runs of a poster killed with SIGKILL at a random moment (some commits answered, one
// maybe in flight, the outbox mid-write), each followed by the next run on the same files; then
// one clean drain. Every acknowledged post is counted exactly once: the test prints how many were
// lost and how many doubled, and both must be 0. Label "slow".
#include <gtest/gtest.h>

#include <random>

#include "platform/store/StoreClient.h"
#include "store/StoreFixtures.h"
#include "support/KilledChild.h"

using namespace store;

TEST(KillLoop, AHundredKilledRunsLoseNoAcknowledgedPostAndDoubleNone) {
    store_fixtures::Folder folder{"kill-loop"};
    constexpr int kRuns = 100;
    std::mt19937 random(20261224);  // fixed: a failure replays
    std::vector<int> acked(kRuns, -1);
    for (int run = 0; run < kRuns; ++run) {
        const int killAfter = std::uniform_int_distribution<int>(0, 120)(random);
        const auto child = testing_support::runUntilWordThenKill(
            {POST_LOOP_CHILD_PATH, folder.dir.string(), std::to_string(run)}, "acked " + std::to_string(killAfter));
        ASSERT_TRUE(child.started);
        ASSERT_TRUE(child.killedBySignal) << "run " << run << " ended some other way: " << child.output;
        // The last whole line read: every post up to it was acknowledged before the kill.
        const std::string whole = child.output.substr(0, child.output.rfind('\n') + 1);
        const auto end = whole.rfind("acked ");
        ASSERT_NE(end, std::string::npos) << "run " << run << " acknowledged nothing";
        acked[run] = std::stoi(whole.substr(end + 6));
    }
    StoreClient client(folder.dir / "store-outbox.db", folder.log);
    client.attach(std::make_unique<EmbeddedStore>(folder.dir / "store.db", folder.log));
    double now = 0;
    for (int frame = 0; frame < 10000 && !client.outbox().entries().empty(); ++frame) client.step(now += 1.0 / 60);
    ASSERT_TRUE(client.outbox().entries().empty());
    client.step(now += 1.0 / 60);

    EmbeddedStore check(folder.dir / "store.db", folder.log);
    int lost = 0, doubled = 0, total = 0;
    for (int run = 0; run < kRuns; ++run) {
        Document doc;
        ASSERT_TRUE(check.read({"KillLoop", "run-" + std::to_string(run)}, doc).ok());
        const Fields posts = doc.exists && doc.fields.contains("Posts") ? doc.fields["Posts"] : Fields::object();
        for (int i = 0; i <= acked[run]; ++i)
            if (!posts.contains("p" + std::to_string(i))) ++lost;
        for (const auto& [key, count] : posts.items()) {
            if (count.get<int>() > 1) ++doubled;
            ++total;
        }
    }
    std::printf("kill loop: %d runs, %d posts counted, %d acknowledged posts lost, %d counted twice\n", kRuns, total,
                lost, doubled);
    EXPECT_EQ(lost, 0);
    EXPECT_EQ(doubled, 0);
    EXPECT_EQ(folder.errorsText(), "");
}
