// The analytics facade on the embedded store: the layout of counters and registry, the four post
// forms, the day's document id, its log lines, posts made before the store is ready, one facade
// per run, and registrations that never take one number twice.
#include <gtest/gtest.h>

#include <fstream>

#include "analytics/FlurryEventsHandler.h"
#include "platform/store/EmbeddedStore.h"
#include "platform/runtime/Engine.h"
#include "ports/Port.h"
#include "store/StoreFixtures.h"
#include "support/TestEngine.h"

using namespace engine;
using nlohmann::json;
using ports::EventParameter;
using ports::GameEvent;
using testing_support::TestEngine;

namespace {

std::filesystem::path fixtures() { return std::filesystem::path(TRELLIS_TEST_DIR) / "analytics" / "fixtures"; }

struct Facade : ::testing::Test {
    std::unique_ptr<TestEngine> t = std::make_unique<TestEngine>(fixtures(), "analytics");

    void open(const char* scene = "Analytics") { ASSERT_TRUE(t->engine().scenes().openNow(scene)); }
    FlurryEventsHandler& facade() { return *FlurryEventsHandler::Instance; }
    void at(const char* when) { t->engine().clock().set(*DateTime::parse(when)); }
    // Enough frames for the store to come up, the counters to go and the registry to follow.
    void drain() { t->driver().step(30); }
    json document(const std::string& collection, const std::string& id) {
        store::EmbeddedStore check(t->dataDir() / FlurryEventsHandler::kStoreFile, t->engine().log());
        store::Document doc;
        EXPECT_TRUE(check.read({collection, id}, doc).ok());
        return doc.exists ? doc.fields : json();
    }
    json registry() { return document("All Collection Names", "Collections"); }
};

struct Post {
    const char* when;
    GameEvent event;
    const char* value;
    EventParameter parameter;
};

struct Doc {
    const char* collection;
    const char* id;
    json fields;
};

TEST_F(Facade, PostsLandAsDailyCountersAndTheRegistryListsEachEventOnce) {
    struct Case {
        const char* name;
        std::vector<Post> posts;
        std::vector<Doc> documents;
        json registry;
    };
    const char* day = "2025-03-07 12:00:00";
    const Case cases[] = {
        {"three posts of one kind count 3",
         {{day, GameEvent::LevelComplete, "1", EventParameter::Level},
          {day, GameEvent::LevelComplete, "1", EventParameter::Level},
          {day, GameEvent::LevelComplete, "1", EventParameter::Level}},
         {{"LevelComplete", "07-Mar-25", {{"Level", {{"1", 3}}}}}},
         {{"1", "LevelComplete"}}},
        {"two values are two keys of one map",
         {{day, GameEvent::LevelComplete, "1", EventParameter::Level},
          {day, GameEvent::LevelComplete, "2", EventParameter::Level}},
         {{"LevelComplete", "07-Mar-25", {{"Level", {{"1", 1}, {"2", 1}}}}}},
         {{"1", "LevelComplete"}}},
        {"two parameters are two maps of one document",
         {{day, GameEvent::Character_Looks, "Dress  2", EventParameter::Unlocked},
          {day, GameEvent::Character_Looks, "Dress  2", EventParameter::Select}},
         {{"Character_Looks", "07-Mar-25", {{"Unlocked", {{"Dress  2", 1}}}, {"Select", {{"Dress  2", 1}}}}}},
         {{"1", "Character_Looks"}}},
        {"just after local midnight is the new day's document",
         {{"2025-03-07 23:59:59", GameEvent::LevelFail, "4", EventParameter::Level},
          {"2025-03-08 00:00:01", GameEvent::LevelFail, "4", EventParameter::Level}},
         {{"LevelFail", "07-Mar-25", {{"Level", {{"4", 1}}}}}, {"LevelFail", "08-Mar-25", {{"Level", {{"4", 1}}}}}},
         {{"1", "LevelFail"}}},
        {"the registry numbers names from 1 and lists each once",
         {{day, GameEvent::LevelComplete, "1", EventParameter::Level},
          {day, GameEvent::PauseBtn, "1", EventParameter::Select},
          {day, GameEvent::LevelComplete, "2", EventParameter::Level},
          {day, GameEvent::PauseBtn, "1", EventParameter::Select}},
         {{"PauseBtn", "07-Mar-25", {{"Select", {{"1", 2}}}}}},
         {{"1", "LevelComplete"}, {"2", "PauseBtn"}}},
        {"a value with spaces is one key",
         {{day, GameEvent::No_Internet_Opened, "Main Menu Scene", EventParameter::Select},
          {day, GameEvent::Cross_Promo_Inters_Clicked, "Super Car. Racer", EventParameter::Click}},
         {{"No_Internet_Opened", "07-Mar-25", {{"Select", {{"Main Menu Scene", 1}}}}},
          {"Cross_Promo_Inters_Clicked", "07-Mar-25", {{"Click", {{"Super Car. Racer", 1}}}}}},
         {{"1", "No_Internet_Opened"}, {"2", "Cross_Promo_Inters_Clicked"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        t.reset();  // one engine at a time
        t = std::make_unique<TestEngine>(fixtures(), "analytics");
        open("Quiet");
        t->driver().step();
        for (const Post& p : c.posts) {
            at(p.when);
            facade().PostEvent(p.event, std::string(p.value), p.parameter);
            t->driver().step();
        }
        drain();
        for (const Doc& d : c.documents) EXPECT_EQ(document(d.collection, d.id), d.fields) << d.collection << "/" << d.id;
        EXPECT_EQ(registry(), c.registry);
        EXPECT_EQ(t->errors, std::vector<std::string>{});
    }
}

TEST_F(Facade, TheFourFormsOfPostReachTheSameCounter) {
    open("Quiet");
    at("2025-03-07 09:30:00");
    std::vector<std::string> heard;
    FlurryEventsHandler::subscribe([&](const FlurryEventsHandler::Counted& p) {
        heard.push_back(p.event + " " + p.parameter + "=" + p.value + " @" + p.document);
    });
    ports::Analytics* port = ports::get<ports::Analytics>();
    ASSERT_EQ(port, static_cast<ports::Analytics*>(&facade()));
    port->PostEvent(GameEvent::LevelSelect, 3, EventParameter::Select);
    port->PostEvent(GameEvent::LevelSelect, std::string("3"), EventParameter::Select);
    port->PostEvent(GameEvent::LevelSelect, 3, std::string("Select"));
    port->PostEvent(GameEvent::LevelSelect, std::string("3"), std::string("Select"));
    facade().demoFunctions();
    drain();
    const std::string three = "LevelSelect Select=3 @07-Mar-25";
    EXPECT_EQ(heard, (std::vector<std::string>{three, three, three, three, "LevelSelect Select=1 @07-Mar-25"}));
    EXPECT_EQ(document("LevelSelect", "07-Mar-25"), (json{{"Select", {{"3", 4}, {"1", 1}}}}));
}

TEST_F(Facade, TheDocumentIdIsTheLocalDateInTheEnUsShortForm) {
    struct Case {
        DateTime at;
        const char* id;
    };
    const Case cases[] = {
        {{2025, 3, 7, 0, 0, 0}, "07-Mar-25"},  {{1999, 12, 31, 23, 59, 59}, "31-Dec-99"},
        {{2000, 1, 1, 0, 0, 0}, "01-Jan-00"},  {{2031, 9, 15, 12, 0, 0}, "15-Sep-31"},
        {{2024, 2, 29, 8, 0, 0}, "29-Feb-24"}, {{2109, 5, 10, 8, 0, 0}, "10-May-09"},
    };
    for (const Case& c : cases) EXPECT_EQ(FlurryEventsHandler::documentId(c.at), c.id) << c.at.toString();
}

TEST_F(Facade, WithLogsOnAPostWritesFourLinesAndWithLogsOffNone) {
    struct Case {
        const char* scene;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"Analytics",
         {"<color=green>< ---------------------------></color>", "Event:  <color=purple>Character_Looks</color>",
          "Unlocked: <color=yellow>Hair  3</color>", "<color=red>< ---------------------------></color>"}},
        {"Quiet", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scene);
        t.reset();  // one engine at a time
        t = std::make_unique<TestEngine>(fixtures(), "analytics");
        open(c.scene);
        drain();
        const std::size_t before = t->lines.size();
        facade().PostEvent(GameEvent::Character_Looks, std::string("Hair  3"), EventParameter::Unlocked);
        drain();  // the store's work after the post logs nothing either
        EXPECT_EQ(std::vector<std::string>(t->lines.begin() + static_cast<long>(before), t->lines.end()), c.lines);
    }
}

// Posts made while the store is not ready are kept in the outbox and counted once it is.
TEST_F(Facade, PostsBeforeTheStoreIsReadyAreKeptAndCounted) {
    open("Quiet");
    at("2025-03-07 10:00:00");
    ASSERT_EQ(facade().db, nullptr);
    facade().PostEvent(GameEvent::LevelComplete, 1, EventParameter::Level);
    t->driver().step();  // start: the store is asked for, not there yet
    EXPECT_EQ(facade().db, nullptr);
    facade().PostEvent(GameEvent::LevelComplete, 1, EventParameter::Level);
    EXPECT_EQ(facade().client()->outbox().entries().size(), 2u);
    drain();
    EXPECT_NE(facade().db, nullptr);
    EXPECT_EQ(document("LevelComplete", "07-Mar-25"), (json{{"Level", {{"1", 2}}}}));
    EXPECT_TRUE(facade().client()->outbox().entries().empty());
}

constexpr const char* kOutboxCompanions[] = {"-wal", "-posts-1", "-posts-2"};

// Left in the outbox when the run ended (the store never came up), posts go out in the next run,
// and are registered then.

TEST_F(Facade, PostsLeftQueuedByAnEndedRunAreCountedAndRegisteredInTheNext) {
    const std::filesystem::path keep = testing_support::makeTempDir("analytics-keep");
    {
        open("Quiet");
        at("2025-03-07 10:00:00");
        facade().PostEvent(GameEvent::HomeBtn, 2, EventParameter::Select);
        // The outbox's files are copied while it is open: its mover must not be halfway through
        // moving the post from the journal into the file.
        ASSERT_TRUE(facade().client()->flush());
        std::filesystem::copy_file(t->dataDir() / FlurryEventsHandler::kOutboxFile, keep / "outbox");
        for (const char* suffix : kOutboxCompanions)
            if (std::filesystem::exists(t->dataDir() / (std::string(FlurryEventsHandler::kOutboxFile) + suffix)))
                std::filesystem::copy_file(t->dataDir() / (std::string(FlurryEventsHandler::kOutboxFile) + suffix),
                                           keep / (std::string("outbox") + suffix));
    }
    t.reset();
    t = std::make_unique<TestEngine>(fixtures(), "analytics");
    std::filesystem::copy_file(keep / "outbox", t->dataDir() / FlurryEventsHandler::kOutboxFile);
    for (const char* suffix : kOutboxCompanions)
        if (std::filesystem::exists(keep / (std::string("outbox") + suffix)))
            std::filesystem::copy_file(keep / (std::string("outbox") + suffix),
                                       t->dataDir() / (std::string(FlurryEventsHandler::kOutboxFile) + suffix));
    std::filesystem::remove_all(keep);
    open("Quiet");
    drain();
    EXPECT_EQ(document("HomeBtn", "07-Mar-25"), (json{{"Select", {{"2", 1}}}}));
    EXPECT_EQ(registry(), (json{{"1", "HomeBtn"}}));
}

// Three new events posted in one frame into an empty store: each registration reads the registry
// only after the one before has written it, so the numbers are 1, 2, 3 and no plain set of a
// "missing" registry replaces another's.
TEST_F(Facade, RegistrationsInOneRunNeverTakeTheSameNumber) {
    open("Quiet");
    t->driver().step();
    facade().PostEvent(GameEvent::LevelComplete, 1, EventParameter::Level);
    facade().PostEvent(GameEvent::LevelFail, 1, EventParameter::Level);
    facade().PostEvent(GameEvent::RetryBtn, 1, EventParameter::Select);
    facade().PostEvent(GameEvent::LevelFail, 2, EventParameter::Level);
    drain();
    EXPECT_EQ(registry(), (json{{"1", "LevelComplete"}, {"2", "LevelFail"}, {"3", "RetryBtn"}}));
}

TEST_F(Facade, ALaterFacadeDestroysItsOwnObjectAndTheFirstStaysInChargeAcrossLoads) {
    open("Quiet");
    drain();
    FlurryEventsHandler* first = &facade();
    ASSERT_TRUE(t->engine().scenes().openNow("SecondFacade"));
    t->driver().step(2);
    EXPECT_EQ(&facade(), first);
    EXPECT_EQ(ports::get<ports::Analytics>(), static_cast<ports::Analytics*>(first));
    EXPECT_EQ(t->engine().world().find("LaterFacade"), nullptr);
    EXPECT_NE(t->engine().world().find("FlurryEventsHandler"), nullptr);
    EXPECT_EQ(t->engine().world().findObjectsOfType<FlurryEventsHandler>(true).size(), 1u);
    at("2025-03-07 10:00:00");
    facade().PostEvent(GameEvent::NextBtn, 5, EventParameter::Select);
    drain();
    EXPECT_EQ(document("NextBtn", "07-Mar-25"), (json{{"Select", {{"5", 1}}}}));
}

// A launch waits for no disk: the outbox and the store are made by the first post, not before.
TEST_F(Facade, NoFileIsMadeBeforeTheFirstPost) {
    open("Quiet");
    drain();
    for (const char* file : {FlurryEventsHandler::kOutboxFile, FlurryEventsHandler::kStoreFile})
        EXPECT_FALSE(std::filesystem::exists(t->dataDir() / file)) << file;
    facade().PostEvent(GameEvent::LevelSelect, 1, EventParameter::Select);
    drain();
    EXPECT_EQ(document("LevelSelect", FlurryEventsHandler::documentId(t->engine().clock().now())), json({{"Select", {{"1", 1}}}}));
}

TEST_F(Facade, APostWithAnEmptyNameIsRefusedWithOneErrorAndTheGameGoesOn) {
    open("Quiet");
    drain();
    facade().PostEvent(GameEvent::LevelSelect, std::string(""), EventParameter::Select);
    facade().PostEvent(static_cast<GameEvent>(99), 1, EventParameter::Select);
    // Nothing was queued (a facade that has queued nothing has not even opened its outbox).
    EXPECT_TRUE(!facade().client() || facade().client()->outbox().entries().empty());
    ASSERT_EQ(t->errors.size(), 2u);
    EXPECT_NE(t->errors[0].find("a post needs an event, a parameter and a value"), std::string::npos);
    drain();
    EXPECT_EQ(registry(), json());
}

// A refused counter ends its post, logged, without registering; a registry the store cannot read
// ends only the registration, logged, and the next count of the event registers it.
TEST_F(Facade, FailuresEndOnlyTheirStepAndTheNextPostRegistersAgain) {
    struct Case {
        const char* name;
        store_fixtures::Outcome firstCommit;
        int failingGets;
        const char* error;
        json countAfterTwo;
    };
    const Case cases[] = {
        {"the counter write is refused", {store_fixtures::Outcome::Kind::Fail, store::Code::PermissionDenied}, 0,
         "store: a queued write to LevelComplete/07-Mar-25 was refused", json{{"Level", {{"1", 1}}}}},
        {"the registry cannot be read", {}, 1, "analytics: registering LevelComplete in All Collection Names/Collections failed",
         json{{"Level", {{"1", 2}}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        t.reset();
        t = std::make_unique<TestEngine>(fixtures(), "analytics");
        store_fixtures::PlannedStore* planned = nullptr;
        const std::filesystem::path file = t->dataDir() / FlurryEventsHandler::kStoreFile;
        FlurryEventsHandler::useBackend([&, file] {
            auto backend = std::make_unique<store_fixtures::PlannedStore>(
                std::make_unique<store::EmbeddedStore>(file, t->engine().log()));
            planned = backend.get();
            planned->plan = {c.firstCommit};
            planned->failingGets = c.failingGets;
            return backend;
        });
        open("Quiet");
        at("2025-03-07 10:00:00");
        facade().PostEvent(GameEvent::LevelComplete, 1, EventParameter::Level);
        drain();
        ASSERT_EQ(t->errors.size(), 1u);
        EXPECT_NE(t->errors[0].find(c.error), std::string::npos) << t->errors[0];
        EXPECT_EQ(registry(), json());
        facade().PostEvent(GameEvent::LevelComplete, 1, EventParameter::Level);
        drain();
        EXPECT_EQ(document("LevelComplete", "07-Mar-25"), c.countAfterTwo);
        EXPECT_EQ(registry(), (json{{"1", "LevelComplete"}}));
        EXPECT_EQ(t->errors.size(), 1u);
    }
}

}  // namespace

namespace {

// A damaged outbox left in the data folder is moved aside whole (one error naming both files) and
// the game goes on: the facade comes up and counts with a fresh outbox.
TEST_F(Facade, ADamagedOutboxIsMovedAsideAndPostsAreCountedAfterIt) {
    const std::filesystem::path outbox = t->dataDir() / FlurryEventsHandler::kOutboxFile;
    {
        std::ofstream out(outbox, std::ios::binary);
        out << std::string(3000, '\x7f') << "not an outbox";
    }
    open("Quiet");
    at("2025-03-07 10:00:00");
    ASSERT_EQ(t->errors.size(), 1u);
    EXPECT_NE(t->errors[0].find(outbox.string() + ".corrupt-1"), std::string::npos) << t->errors[0];
    EXPECT_TRUE(std::filesystem::exists(outbox.string() + ".corrupt-1"));
    facade().PostEvent(GameEvent::RetryBtn, 3, EventParameter::Select);
    drain();
    EXPECT_EQ(document("RetryBtn", "07-Mar-25"), (json{{"Select", {{"3", 1}}}}));
    EXPECT_EQ(registry(), (json{{"1", "RetryBtn"}}));
    EXPECT_EQ(t->errors.size(), 1u);
}

}  // namespace
