// Faults between the client and Cloud Firestore, each ending with nothing lost and nothing
// counted twice: connections reset, answers that never come (past the timeout), 503 and 429,
// commits applied whose answer was lost (all through a loopback proxy in front of the suite's
// emulator), and an emulator of the test's own stopped mid-run and started again.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "firestore/Emulator.h"
#include "firestore/FaultProxy.h"
#include "platform/store/FirestoreStore.h"
#include "platform/store/StoreClient.h"
#include "store/StoreFixtures.h"

using namespace store;
using nlohmann::json;
using firestore_test::FaultProxy;

namespace {

const DocumentPath kDoc{"LevelComplete", "07-Mar-25"};

Write countLevel() { return Write::merge(kDoc, json::object()).increment({"Level", "1"}); }

int portOf(const std::string& host) { return std::stoi(host.substr(host.rfind(':') + 1)); }

struct Faults : ::testing::Test {
    store_fixtures::Folder folder{"firestore-faults"};
    std::string project = firestore_test::projectOfThisTest();
    std::unique_ptr<engine::HttpClient> http;
    std::unique_ptr<StoreClient> client;
    std::vector<std::string> sent;
    double now = 0;

    // A client whose commits go to `host`, with short timeouts and back-off so faults pass quickly.
    void connect(const std::string& host) {
        engine::HttpSettings s;
        s.connectTimeout = 1;
        s.totalTimeout = 1;
        http = std::make_unique<engine::HttpClient>(s, folder.log);
        StoreClient::Options options;
        options.firstBackoff = 0.05;
        options.maxBackoff = 0.2;
        client = std::make_unique<StoreClient>(folder.dir / "outbox.db", folder.log, options);
        client->onSent([this](const OutboxEntry&, const Status& st) { sent.push_back(codeName(st.code)); });
        client->attach(std::make_unique<FirestoreStore>(firestore_test::settings(host, project), *http, folder.log));
    }
    // One frame: answers delivered, the queue stepped, 1/60 s of the client's real time.
    void frame() {
        http->deliver();
        client->step(now += 1.0 / 60);
    }
    bool frameUntil(const std::function<bool()>& done) {
        return firestore_test::pumpUntil([&] { frame(); }, done);
    }
    bool drained() { return client->outbox().entries().empty() && !client->sending(); }
};

TEST_F(Faults, EachFaultOfTheLinkLosesNothingAndCountsNothingTwice) {
    struct Case {
        const char* name;
        FaultProxy::Mode mode;
        int faultsBeforeHealing;
    };
    const Case cases[] = {
        {"connections reset", FaultProxy::Mode::Reset, 3},
        {"no answer until past the timeout", FaultProxy::Mode::Hold, 2},
        {"503 service unavailable", FaultProxy::Mode::Answer503, 3},
        {"429 too many requests", FaultProxy::Mode::Answer429, 3},
        {"applied, but the answer lost", FaultProxy::Mode::LoseAnswer, 2},
    };
    const std::string host = firestore_test::suiteHost();
    ASSERT_FALSE(host.empty());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        firestore_test::reset(host, project);
        std::filesystem::remove(folder.dir / "outbox.db");
        folder.errors.clear();
        sent.clear();
        FaultProxy proxy(portOf(host));
        connect(proxy.host());
        proxy.setMode(c.mode);
        for (int i = 0; i < 5; ++i) client->enqueue({countLevel()}, "post");
        ASSERT_TRUE(frameUntil([&] { return proxy.faults() >= c.faultsBeforeHealing; }));
        EXPECT_EQ(sent.size(), 0u) << "nothing is reported sent while the link fails";
        proxy.setMode(FaultProxy::Mode::Forward);
        proxy.release();
        ASSERT_TRUE(frameUntil([&] { return drained(); }));
        EXPECT_EQ(firestore_test::readRaw(host, project, kDoc.collection, kDoc.id),
                  (json{{"Level", firestore_test::counterMap({{"1", 5}})}}));
        EXPECT_EQ(sent, std::vector<std::string>(5, "OK"));
        EXPECT_EQ(folder.errors.size(), 1u) << "one error for the outage:\n" << folder.errorsText();
        client.reset();
        http.reset();
    }
}

// The emulator goes away between commits and comes back empty on the same port: what was counted
// before is in the first instance, what was posted while it was away arrives in the second.
TEST_F(Faults, TheEmulatorStoppedMidRunAndStartedAgainLosesNothing) {
    const std::string state = (folder.dir / "own-emulator").string();
    const std::string script = TRELLIS_EMULATOR_SCRIPT;
    // Stopped however the test ends: the emulator's group must not outlive it.
    struct Stop {
        std::string command;
        ~Stop() { [[maybe_unused]] int rc = std::system(command.c_str()); }
    } stop{script + " stop '" + state + "'"};
    ASSERT_EQ(std::system((script + " start '" + state + "' >/dev/null").c_str()), 0);
    std::string host;
    {
        std::ifstream in(state + "/host");
        std::getline(in, host);
    }
    ASSERT_FALSE(host.empty());
    connect(host);
    for (int i = 0; i < 3; ++i) client->enqueue({countLevel()}, "before");
    ASSERT_TRUE(frameUntil([&] { return drained(); }));
    EXPECT_EQ(firestore_test::readRaw(host, project, kDoc.collection, kDoc.id),
              (json{{"Level", firestore_test::counterMap({{"1", 3}})}}));

    ASSERT_EQ(std::system((script + " stop '" + state + "'").c_str()), 0);
    for (int i = 0; i < 4; ++i) client->enqueue({countLevel()}, "while away");
    ASSERT_TRUE(frameUntil([&] { return client->backoff() >= 0.1; })) << "the client never noticed";
    EXPECT_EQ(client->outbox().entries().size(), 4u);

    const std::string port = std::to_string(portOf(host));
    ASSERT_EQ(std::system((script + " start '" + state + "' " + port + " >/dev/null").c_str()), 0);
    ASSERT_TRUE(frameUntil([&] { return drained(); }));
    EXPECT_EQ(firestore_test::readRaw(host, project, kDoc.collection, kDoc.id),
              (json{{"Level", firestore_test::counterMap({{"1", 4}})}}));
    EXPECT_EQ(sent, std::vector<std::string>(7, "OK"));
}

}  // namespace
