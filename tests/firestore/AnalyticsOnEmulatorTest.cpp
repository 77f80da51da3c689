// The analytics facade counting into the Cloud Firestore emulator through the engine's HTTP
// client: what it wrote is read back over REST, as an outside reader would, and compared with the
// layout readers rely on (collection per event, "dd-MMM-yy" documents, one map per parameter,
// integer counts; the registry's consecutive string fields), value types included.
#include <gtest/gtest.h>

#include <sstream>

#include "analytics/FlurryEventsHandler.h"
#include "app/AnalyticsReport.h"
#include "firestore/Emulator.h"
#include "net/LoopbackServer.h"
#include "platform/runtime/Engine.h"
#include "support/TestEngine.h"

using namespace engine;
using nlohmann::json;
using ports::EventParameter;
using ports::GameEvent;
using testing_support::TestEngine;

namespace {

std::filesystem::path fixtures() { return std::filesystem::path(TRELLIS_TEST_DIR) / "analytics" / "fixtures"; }

struct OnEmulator : ::testing::Test {
    // Default initialisers run when gtest constructs the fixture, while the running test is
    // already known, so the project id can carry its name.
    std::string host = firestore_test::suiteHost();
    std::string project = firestore_test::projectOfThisTest();
    std::unique_ptr<TestEngine> t;

    // A fatal failure here makes gtest skip the test body, so without an emulator the test stops
    // at this check instead of waiting on answers that can't come.
    void SetUp() override {
        ASSERT_FALSE(host.empty());
        fresh();
    }
    // Gives the test a new engine over an emptied project. The old engine goes first, so that it
    // isn't still running to post into the project after the wipe; the backend is chosen before
    // the scene opens.
    void fresh() {
        t.reset();
        firestore_test::reset(host, project);
        t = std::make_unique<TestEngine>(fixtures(), "analytics-emulator");
        // The settings are captured by value, but engine::http() and engine::log() are evaluated
        // when the factory is called, so they belong to the engine running then.
        FlurryEventsHandler::useBackend([settings = firestore_test::settings(host, project)] {
            return std::make_unique<store::FirestoreStore>(settings, engine::http(), engine::log());
        });
        ASSERT_TRUE(t->engine().scenes().openNow("Quiet"));
        t->driver().step();
    }
    FlurryEventsHandler& facade() { return *FlurryEventsHandler::Instance; }
    // Steps the engine until the posts have gone through. db is tested first because it is null
    // until the store is ready, and settled() is asked only after that.
    void settle() {
        ASSERT_TRUE(net_test::stepUntil(t->driver(), [&] { return facade().db && facade().settled(); }));
    }
    // Null when there is no document, which never equals an expected set of fields, so a missing
    // document fails the comparison.
    json raw(const std::string& collection, const std::string& id) {
        return firestore_test::readRaw(host, project, collection, id);
    }
};

// Builds the registry's expected fields in REST form. The number is raised before use, so keys
// start at "1": the names A and B give "1" for A and "2" for B. The list must be in the order of
// first posting.
json names(std::initializer_list<const char*> list) {
    json fields = json::object();
    int n = 0;
    for (const char* name : list) fields[std::to_string(++n)] = {{"stringValue", name}};
    return fields;
}

TEST_F(OnEmulator, PostsLandInTheLayoutReadersRelyOn) {
    struct Post {
        const char* when;
        GameEvent event;
        const char* value;
        EventParameter parameter;
    };
    // The fields are compared whole, so an extra parameter map or an extra key fails the case as
    // well as a wrong count.
    struct Doc {
        const char* collection;
        const char* id;
        json fields;
    };
    struct Case {
        const char* name;
        std::vector<Post> posts;
        std::vector<Doc> documents;
        json registry;
    };
    using firestore_test::counterMap;
    const char* day = "2025-03-07 12:00:00";
    const Case cases[] = {
        {"three posts of one kind count 3",
         {{day, GameEvent::LevelComplete, "1", EventParameter::Level},
          {day, GameEvent::LevelComplete, "1", EventParameter::Level},
          {day, GameEvent::LevelComplete, "1", EventParameter::Level}},
         {{"LevelComplete", "07-Mar-25", {{"Level", counterMap({{"1", 3}})}}}},
         names({"LevelComplete"})},
        {"two values are two keys, two parameters two maps",
         {{day, GameEvent::LevelComplete, "1", EventParameter::Level},
          {day, GameEvent::LevelComplete, "2", EventParameter::Level},
          {day, GameEvent::Character_Looks, "Dress  2", EventParameter::Unlocked},
          {day, GameEvent::Character_Looks, "Dress  2", EventParameter::Select}},
         {{"LevelComplete", "07-Mar-25", {{"Level", counterMap({{"1", 1}, {"2", 1}})}}},
          {"Character_Looks", "07-Mar-25",
           {{"Unlocked", counterMap({{"Dress  2", 1}})}, {"Select", counterMap({{"Dress  2", 1}})}}}},
         names({"LevelComplete", "Character_Looks"})},
        {"just after local midnight is the new day's document",
         {{"2025-03-07 23:59:59", GameEvent::LevelFail, "4", EventParameter::Level},
          {"2025-03-08 00:00:01", GameEvent::LevelFail, "4", EventParameter::Level}},
         {{"LevelFail", "07-Mar-25", {{"Level", counterMap({{"4", 1}})}}},
          {"LevelFail", "08-Mar-25", {{"Level", counterMap({{"4", 1}})}}}},
         names({"LevelFail"})},
        {"a value with spaces and dots is one key; the registry numbers each name once",
         {{day, GameEvent::No_Internet_Opened, "Main Menu Scene", EventParameter::Select},
          {day, GameEvent::Cross_Promo_Inters_Clicked, "Super Car. Racer", EventParameter::Click},
          {day, GameEvent::No_Internet_Opened, "Main Menu Scene", EventParameter::Select}},
         {{"No_Internet_Opened", "07-Mar-25", {{"Select", counterMap({{"Main Menu Scene", 2}})}}},
          {"Cross_Promo_Inters_Clicked", "07-Mar-25", {{"Click", counterMap({{"Super Car. Racer", 1}})}}}},
         names({"No_Internet_Opened", "Cross_Promo_Inters_Clicked"})},
    };
    // Each case calls fresh() so that its counts start from nothing; otherwise the "1" under
    // LevelComplete would go on from the 3 of the first case.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fresh();
        for (const Post& p : c.posts) {
            // The clock is set before the post because the day picks the document: 23:59:59 on the
            // 7th counts in "07-Mar-25", and 00:00:01 two seconds later in "08-Mar-25".
            t->engine().clock().set(*DateTime::parse(p.when));
            facade().PostEvent(p.event, std::string(p.value), p.parameter);
            t->driver().step();
        }
        settle();
        for (const Doc& d : c.documents) EXPECT_EQ(raw(d.collection, d.id), d.fields) << d.collection << "/" << d.id;
        // The registry holds one entry per event name, however many posts or days: LevelFail,
        // posted on two days, is still only "1".
        EXPECT_EQ(raw("All Collection Names", "Collections"), c.registry);
        EXPECT_EQ(t->errors, std::vector<std::string>{});
    }
}

// Posts made before the store is ready wait in the outbox and are counted once it is.
TEST_F(OnEmulator, PostsBeforeTheStoreIsReadyAreCounted) {
    // The same start as fresh() but without the final step, which is what leaves the store not yet
    // ready. SetUp has already emptied the project and posted nothing.
    t.reset();
    t = std::make_unique<TestEngine>(fixtures(), "analytics-emulator");
    FlurryEventsHandler::useBackend([settings = firestore_test::settings(host, project)] {
        return std::make_unique<store::FirestoreStore>(settings, engine::http(), engine::log());
    });
    ASSERT_TRUE(t->engine().scenes().openNow("Quiet"));
    t->engine().clock().set(*DateTime::parse("2025-03-07 10:00:00"));
    // Guards the premise: were the store ready here, the posts below would no longer go through
    // the wait this test is about.
    ASSERT_EQ(facade().db, nullptr);
    // The value is a number here and a text in the table above; both end up as the key "1".
    facade().PostEvent(GameEvent::LevelComplete, 1, EventParameter::Level);
    facade().PostEvent(GameEvent::LevelComplete, 1, EventParameter::Level);
    settle();
    EXPECT_EQ(raw("LevelComplete", "07-Mar-25"), (json{{"Level", firestore_test::counterMap({{"1", 2}})}}));
}

// The report reads what the game counted in the emulator: the registry, then every day of each
// event (listed over REST), in registry and date order.
TEST_F(OnEmulator, TheReportReadsTheCountersBack) {
    // The later day is posted first, so the date order in the table can't come from the order of
    // writing. The clock is left on the 7th, where the HomeBtn post below lands too.
    for (const char* when : {"2025-03-08 09:00:00", "2025-03-07 09:00:00", "2025-03-07 10:00:00"}) {
        t->engine().clock().set(*DateTime::parse(when));
        facade().PostEvent(GameEvent::LevelSelect, 2, EventParameter::Select);
        t->driver().step();
    }
    // Registered second though first in the alphabet, so its place in the last row shows that
    // events follow the registry and aren't sorted by name.
    facade().PostEvent(GameEvent::HomeBtn, 1, EventParameter::Select);
    // The reader below asks the emulator directly and would miss counts that are still waiting to
    // be sent.
    settle();
    store::FirestoreStore reader(firestore_test::settings(host, project), t->engine().http(), t->engine().log());
    std::vector<app::ReportRow> rows;
    std::string error;
    // The callback only delivers HTTP answers; the engine isn't stepped while the report reads.
    ASSERT_TRUE(app::readCounters(reader, [&] { t->engine().http().deliver(); }, rows, error)) << error;
    std::ostringstream table;
    app::printTable(rows, table);
    EXPECT_EQ(table.str(),
              "event        day        parameter  value  count\n"
              "LevelSelect  07-Mar-25  Select     2          2\n"
              "LevelSelect  08-Mar-25  Select     2          1\n"
              "HomeBtn      07-Mar-25  Select     1          1\n");
}

}  // namespace
