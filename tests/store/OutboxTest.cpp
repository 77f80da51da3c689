// The client's durable outbox: appends survive the process, entries go out in order in commits of
// at most 500 writes, transient failures wait with capped back-off, permanent ones end one entry
// once, a lost answer never counts twice, a damaged file is moved aside and a kill loses nothing.
#include <sqlite3.h>

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <numeric>

#include "platform/store/StoreClient.h"
#include "store/StoreFixtures.h"
#include "support/KilledChild.h"


using namespace store;
using nlohmann::json;
using store_fixtures::Folder;
using store_fixtures::Outcome;
using store_fixtures::PlannedStore;

namespace {

namespace fs = std::filesystem;

const DocumentPath kDoc{"LevelComplete", "07-Mar-25"};

Write countLevel(const std::string& level) {
    return Write::merge(kDoc, json::object()).increment({"Level", level});
}

std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

struct OutboxTest : ::testing::Test {
    Folder folder{"outbox"};
    fs::path outboxFile = folder.dir / "store-outbox.db";
    fs::path storeFile = folder.dir / "store.db";
    std::vector<std::string> sent;  // "note:CODE"
    PlannedStore* planned = nullptr;
    double now = 0;

    std::unique_ptr<StoreClient> makeClient(StoreClient::Options options = {}) {
        auto client = std::make_unique<StoreClient>(outboxFile, folder.log, options);
        client->onSent([this](const OutboxEntry& e, const Status& s) { sent.push_back(std::string(e.note()) + ":" + codeName(s.code)); });
        return client;
    }
    void attachPlanned(StoreClient& client) {
        auto backend = std::make_unique<PlannedStore>(std::make_unique<EmbeddedStore>(storeFile, folder.log));
        planned = backend.get();
        client.attach(std::move(backend));
    }
    // Frames at 60 per second of real time.
    void frames(StoreClient& client, int n) {
        for (int i = 0; i < n; ++i) {
            now += 1.0 / 60;
            if (planned) planned->now = now;
            client.step(now);
        }
    }
    json counts() {
        EmbeddedStore check(storeFile, folder.log);
        Document doc;
        EXPECT_TRUE(check.read(kDoc, doc).ok());
        return doc.exists ? doc.fields : json();
    }
};

TEST_F(OutboxTest, AppendedEntriesAreInTheFileWhenAppendReturns) {
    {
        auto client = makeClient();  // no backend: nothing is sent
        client->enqueue({countLevel("1")}, "first");
        client->enqueue({countLevel("2"), countLevel("3")}, "second");
    }
    Outbox reopened(outboxFile, folder.log);
    ASSERT_EQ(reopened.entries().size(), 2u);
    EXPECT_EQ(reopened.entries()[0]->note(), "first");
    EXPECT_EQ(reopened.entries()[1]->note(), "second");
    ASSERT_EQ(reopened.entries()[1]->writeCount(), 2u);
    EXPECT_EQ(reopened.entries()[1]->writes()[1].toJson(), countLevel("3").toJson());
    EXPECT_NE(reopened.entries()[0]->id(), reopened.entries()[1]->id());
    EXPECT_TRUE(reopened.persistent());
    EXPECT_EQ(folder.errorsText(), "");
}

TEST_F(OutboxTest, EntriesDrainInOrderInCommitsOfAtMost500WritesOnePerFrame) {
    auto client = makeClient();
    for (int i = 0; i < 600; ++i) client->enqueue({countLevel(std::to_string(i % 4))}, std::to_string(i));
    attachPlanned(*client);
    frames(*client, 1);
    // Each entry is its write and its receipt: 250 entries a commit, their counters folded into
    // one write of the day's document.
    EXPECT_EQ(planned->commitSizes, (std::vector<std::size_t>{251})) << "one commit per frame";
    frames(*client, 10);
    EXPECT_EQ(planned->commitSizes, (std::vector<std::size_t>{251, 251, 101}));
    ASSERT_EQ(sent.size(), 600u);
    for (int i = 0; i < 600; ++i) ASSERT_EQ(sent[i], std::to_string(i) + ":OK");
    EXPECT_EQ(counts(), (json{{"Level", {{"0", 150}, {"1", 150}, {"2", 150}, {"3", 150}}}}));
    EXPECT_TRUE(client->outbox().entries().empty());
    ASSERT_TRUE(client->flush());
    EXPECT_TRUE(Outbox(outboxFile, folder.log).entries().empty()) << "sent entries stay in the file";
}

// A commit folds the counters of one document into one write, but never past another kind of write
// to it: a set between two increments keeps its place.
TEST_F(OutboxTest, FoldedCountersKeepTheirPlaceAroundOtherWrites) {
    auto client = makeClient();
    client->enqueue({countLevel("1")}, "a");
    client->enqueue({countLevel("2"), countLevel("1")}, "b");
    client->enqueue({Write::set(kDoc, {{"Level", {{"1", 10}}}})}, "set");
    client->enqueue({countLevel("1")}, "c");
    client->enqueue({Write::merge({"LevelFail", "07-Mar-25"}, json::object()).increment({"Level", "1"}, -2)}, "d");
    attachPlanned(*client);
    frames(*client, 3);
    // a and b in one write; the set; c; d; five receipts.
    EXPECT_EQ(planned->commitSizes, (std::vector<std::size_t>{9}));
    EXPECT_EQ(counts(), (json{{"Level", {{"1", 11}}}}));
    EmbeddedStore check(storeFile, folder.log);
    Document fail;
    ASSERT_TRUE(check.read({"LevelFail", "07-Mar-25"}, fail).ok());
    EXPECT_EQ(fail.fields, (json{{"Level", {{"1", -2}}}}));
    EXPECT_EQ(sent.size(), 5u);
}

TEST_F(OutboxTest, TransientFailuresRetryTheSameCommitWithCappedBackoff) {
    struct Case {
        const char* name;
        int failures;
        double maxBackoff;
        std::vector<double> gaps;  // seconds between attempts
    };
    const Case cases[] = {
        {"doubling from one second", 3, 60, {1, 2, 4}},
        {"held at the cap", 5, 4, {1, 2, 4, 4, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(folder.dir);
        fs::create_directories(folder.dir);
        folder.errors.clear();
        sent.clear();
        StoreClient::Options options;
        options.maxBackoff = c.maxBackoff;
        auto client = makeClient(options);
        client->enqueue({countLevel("1")}, "a");
        attachPlanned(*client);
        for (int i = 0; i < c.failures; ++i) planned->plan.push_back({Outcome::Kind::Fail, Code::Unavailable});
        const double total = std::accumulate(c.gaps.begin(), c.gaps.end(), 0.0);
        frames(*client, static_cast<int>((total + 2) * 60));
        ASSERT_EQ(planned->commitTimes.size(), c.gaps.size() + 1);
        for (std::size_t i = 0; i < c.gaps.size(); ++i)
            EXPECT_NEAR(planned->commitTimes[i + 1] - planned->commitTimes[i], c.gaps[i], 1.5 / 60) << "attempt " << i;
        EXPECT_EQ(sent, (std::vector<std::string>{"a:OK"}));
        EXPECT_EQ(counts(), (json{{"Level", {{"1", 1}}}}));
        EXPECT_EQ(folder.errors.size(), 1u) << "one error per outage:\n" << folder.errorsText();
        planned = nullptr;
    }
}

TEST_F(OutboxTest, APermanentFailureEndsOnlyItsEntryOnceWithOneError) {
    auto client = makeClient();
    client->enqueue({countLevel("1")}, "a");
    client->enqueue({Write::merge({"LevelFail", "07-Mar-25"}, json::object()).increment({"Level", "2"})}, "b");
    client->enqueue({countLevel("3")}, "c");
    attachPlanned(*client);
    // The batch is refused, so it goes one entry at a time; the first is taken, so the rest go as a
    // batch again, which is refused (the second entry is bad), one at a time again: the second is
    // refused alone and dropped, the third taken.
    const Outcome refused{Outcome::Kind::Fail, Code::PermissionDenied};
    planned->plan = {refused, {}, refused, refused};
    frames(*client, 600);
    EXPECT_EQ(planned->commitSizes, (std::vector<std::size_t>{5, 2, 4, 2, 2})) << "a's and c's counters folded";
    EXPECT_EQ(sent, (std::vector<std::string>{"a:OK", "b:PERMISSION_DENIED", "c:OK"}));
    EXPECT_EQ(counts(), (json{{"Level", {{"1", 1}, {"3", 1}}}}));
    ASSERT_EQ(folder.errors.size(), 1u) << folder.errorsText();
    EXPECT_NE(folder.errors[0].find("LevelFail/07-Mar-25"), std::string::npos) << folder.errors[0];
    EXPECT_TRUE(client->outbox().entries().empty());
}

TEST_F(OutboxTest, ACommitWhoseAnswerWasLostIsNotCountedTwice) {
    struct Case {
        const char* name;
        int entriesBefore;  // in the commit whose answer is lost
        int entriesAfter;   // queued while it was out
    };
    const Case cases[] = {{"one entry", 1, 0}, {"a batch resent with more entries", 2, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(folder.dir);
        fs::create_directories(folder.dir);
        sent.clear();
        auto client = makeClient();
        for (int i = 0; i < c.entriesBefore; ++i) client->enqueue({countLevel("1")}, "x");
        attachPlanned(*client);
        planned->plan = {{Outcome::Kind::ApplyButLose, Code::DeadlineExceeded}};
        frames(*client, 2);
        for (int i = 0; i < c.entriesAfter; ++i) client->enqueue({countLevel("1")}, "x");
        frames(*client, 300);
        EXPECT_EQ(counts(), (json{{"Level", {{"1", c.entriesBefore + c.entriesAfter}}}}));
        EXPECT_EQ(sent.size(), static_cast<std::size_t>(c.entriesBefore + c.entriesAfter));
        EXPECT_TRUE(client->outbox().entries().empty());
        planned = nullptr;
    }
}

TEST_F(OutboxTest, ADamagedOutboxIsMovedAsideIntactAndTheQueueGoesOn) {
    struct Case {
        const char* name;
        std::function<void(const fs::path&)> make;
    };
    const Case cases[] = {
        {"garbage", [](const fs::path& f) { std::ofstream(f, std::ios::binary) << std::string(5000, '\x5a'); }},
        {"cut inside a page",
         [](const fs::path& f) {
             {
                 engine::Log quiet;
                 Outbox o(f, quiet);
                 o.append({countLevel("1")}, "n");
             }
             fs::resize_file(f, fs::file_size(f) - 100);
         }},
        {"another program's database",
         [](const fs::path& f) {
             sqlite3* db = nullptr;
             sqlite3_open(f.c_str(), &db);
             sqlite3_exec(db, "CREATE TABLE t(x); INSERT INTO t VALUES (1);", nullptr, nullptr, nullptr);
             sqlite3_close(db);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(folder.dir);
        fs::create_directories(folder.dir);
        folder.errors.clear();
        c.make(outboxFile);
        const std::string damaged = slurp(outboxFile);
        {
            auto client = makeClient();
            ASSERT_EQ(folder.errors.size(), 1u) << folder.errorsText();
            EXPECT_NE(folder.errors[0].find(outboxFile.string() + ".corrupt-1"), std::string::npos) << folder.errors[0];
            EXPECT_EQ(slurp(outboxFile.string() + ".corrupt-1"), damaged);
            EXPECT_TRUE(client->outbox().persistent());
            client->enqueue({countLevel("2")}, "after");
        }
        EXPECT_EQ(Outbox(outboxFile, folder.log).entries().size(), 1u) << "the fresh outbox keeps what is queued";
    }
}

TEST_F(OutboxTest, AnOutboxThatCannotBeMadeKeepsTheQueueInMemory) {
    fs::create_directories(outboxFile);  // a folder where the file belongs
    auto client = makeClient();
    EXPECT_FALSE(client->outbox().persistent());
    ASSERT_EQ(folder.errors.size(), 1u);
    EXPECT_NE(folder.errors[0].find(outboxFile.string()), std::string::npos) << folder.errors[0];
    client->enqueue({countLevel("1")}, "a");
    attachPlanned(*client);
    frames(*client, 3);
    EXPECT_EQ(sent, (std::vector<std::string>{"a:OK"}));
}

// The child queues posts (some already sent, one commit possibly in flight) and is killed without
// closing anything. Every post it acknowledged is counted exactly once after the next start; also
// with journal files so small that the posts roll over from one to the other many times.
TEST_F(OutboxTest, KilledRightAfterAcknowledgedPostsLosesNone) {
    struct Case {
        const char* name;
        int posts;
        std::string journalBytes;  // empty: the default
    };
    const Case cases[] = {{"default journal", 40, ""}, {"journal files of two pages", 600, "8192"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(folder.dir);
        fs::create_directories(folder.dir);
        planned = nullptr;
        std::vector<std::string> args = {OUTBOX_CHILD_PATH, folder.dir.string(), std::to_string(c.posts)};
        if (!c.journalBytes.empty()) args.push_back(c.journalBytes);
        const testing_support::KilledChild child = testing_support::runUntilWordThenKill(args, "queued");
        ASSERT_TRUE(child.started) << "cannot start " << OUTBOX_CHILD_PATH;
        ASSERT_TRUE(child.said("queued")) << "child said: " << child.output;
        ASSERT_TRUE(child.killedBySignal) << "the child ended some other way";

        auto client = makeClient();
        EXPECT_LT(client->outbox().entries().size(), static_cast<std::size_t>(c.posts)) << "the child sent nothing";
        attachPlanned(*client);
        for (int frame = 0; frame < 200 && !client->outbox().entries().empty(); ++frame) frames(*client, 1);
        EXPECT_TRUE(client->outbox().entries().empty());
        const json counted = counts();
        ASSERT_TRUE(counted.contains("Level"));
        const int total = counted["Level"].value("1", 0) + counted["Level"].value("2", 0) + counted["Level"].value("3", 0);
        EXPECT_EQ(total, c.posts);
        EXPECT_EQ(counted["Level"].value("1", 0), (c.posts + 2) / 3);
        EXPECT_EQ(folder.errorsText(), "");
    }
}

// Receipts go an hour of wall time after their entries' removal reached the file, in this run or
// a later one, a commit's worth at a time; the counters stay as they are.
TEST_F(OutboxTest, ReceiptsArePrunedAnHourAfterTheirEntriesWereRemoved) {
    std::int64_t wall = 1'000'000;
    StoreClient::Options options;
    options.maxWritesPerCommit = 4;  // two entries a commit, four deletions
    options.outbox.wallClock = [&] { return wall; };
    std::vector<std::string> ids;
    auto receipts = [&] {
        EmbeddedStore check(storeFile, folder.log);
        int n = 0;
        for (const std::string& id : ids) {
            Document doc;
            EXPECT_TRUE(check.read({kReceiptCollection, id}, doc).ok());
            n += doc.exists;
        }
        return n;
    };
    {
        auto client = makeClient(options);
        client->onSent([&](const OutboxEntry& e, const Status&) { ids.emplace_back(e.id()); });
        for (int i = 0; i < 5; ++i) client->enqueue({countLevel("1")}, "x");
        attachPlanned(*client);
        frames(*client, 10);
        ASSERT_EQ(ids.size(), 5u);
        ASSERT_TRUE(client->flush());
        EXPECT_EQ(receipts(), 5);
        wall += 3599;
        frames(*client, 10);
        EXPECT_EQ(receipts(), 5) << "within the hour every receipt stays";
        EXPECT_EQ(planned->commitSizes, (std::vector<std::size_t>{3, 3, 2}));
        wall += 2;
        frames(*client, 2);
        EXPECT_EQ(planned->commitSizes.back(), 2u) << "the first removal's two receipts";
        frames(*client, 10);
        EXPECT_EQ(receipts(), 0);
        EXPECT_EQ(planned->commitSizes, (std::vector<std::size_t>{3, 3, 2, 2, 2, 1}));
        // The last entry's removal and its prune are both in the file.
        ASSERT_TRUE(client->flush());
    }
    EXPECT_EQ(counts(), (json{{"Level", {{"1", 5}}}}));

    // A run that ends within the hour leaves its receipts to the next one.
    ids.clear();
    planned = nullptr;
    {
        auto client = makeClient(options);
        client->onSent([&](const OutboxEntry& e, const Status&) { ids.emplace_back(e.id()); });
        client->enqueue({countLevel("2")}, "y");
        attachPlanned(*client);
        frames(*client, 10);
        ASSERT_TRUE(client->flush());
    }
    ASSERT_EQ(receipts(), 1);
    wall += 3601;
    auto later = makeClient(options);
    attachPlanned(*later);
    frames(*later, 10);
    EXPECT_EQ(receipts(), 0);
    EXPECT_EQ(counts(), (json{{"Level", {{"1", 5}, {"2", 1}}}}));
    EXPECT_EQ(folder.errorsText(), "");
}

}  // namespace
