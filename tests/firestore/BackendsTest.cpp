// One behaviour table, two backends: what each kind of write does to a document, commits all or
// none, preconditions on the read version, and two clients racing on the registry, on the
// embedded store and on the Cloud Firestore emulator alike. On the emulator the result is also
// read back over REST as an outside reader would.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "firestore/Emulator.h"
#include "platform/store/EmbeddedStore.h"
#include "platform/store/FirestoreStore.h"
#include "platform/store/StoreClient.h"
#include "store/StoreFixtures.h"

using namespace store;
using nlohmann::json;

namespace {

const DocumentPath kDoc{"LevelComplete", "07-Mar-25"};

enum class Kind { Embedded, Firestore };

// Runs a test body against the backend its parameter names. The helpers turn the callback
// interface into plain calls by pumping until the answer arrives, so the tests read as a sequence.
struct Backends : ::testing::TestWithParam<Kind> {
    store_fixtures::Folder folder{"backends"};
    std::string host, project;
    // Declared after folder because it is given the folder's log: members are built in order and
    // destroyed in reverse, so the log outlives the client.
    engine::HttpClient http{engine::HttpSettings{}, folder.log};

    void SetUp() override {
        // The embedded runs leave host and project empty and need no emulator.
        if (GetParam() == Kind::Firestore) {
            host = firestore_test::suiteHost();
            ASSERT_FALSE(host.empty());
            project = firestore_test::projectOfThisTest();
            firestore_test::reset(host, project);
        }
    }
    // Opens one more client on the same data, the same file or the same project, without clearing
    // it. The race test relies on this to have several clients share a store.
    std::unique_ptr<DocumentStore> make() {
        if (GetParam() == Kind::Embedded) return std::make_unique<EmbeddedStore>(folder.dir / "store.db", folder.log);
        return std::make_unique<FirestoreStore>(firestore_test::settings(host, project), http, folder.log);
    }
    // A fresh, empty store.
    std::unique_ptr<DocumentStore> fresh() {
        // The store of an earlier round must be closed by now; in the table test it is, since db
        // goes out of scope at the end of each round.
        if (GetParam() == Kind::Embedded) std::filesystem::remove(folder.dir / "store.db");
        else firestore_test::reset(host, project);
        return make();
    }
    // HTTP answers are delivered before the store is polled, so one round can carry an answer all
    // the way to the callback. The embedded store sends no requests, and only the poll matters to
    // it.
    void pump(DocumentStore& db) {
        http.deliver();
        db.poll();
    }
    Status commitNow(DocumentStore& db, std::vector<Write> writes) {
        std::optional<Status> result;
        db.commit(std::move(writes), [&](const Status& s) { result = s; });
        EXPECT_TRUE(firestore_test::pumpUntil([&] { pump(db); }, [&] { return result.has_value(); }));
        // With no answer within the wait, the test has already failed above; the Internal code
        // returned here matches no code the tests expect.
        return result.value_or(Status::error(Code::Internal, "never answered"));
    }
    // A missing document is a successful read with exists false, not an error, so the status is
    // checked here and callers look only at the document.
    Document readNow(DocumentStore& db, const DocumentPath& path = kDoc) {
        std::optional<Document> result;
        db.get(path, [&](const Status& s, const Document& d) {
            EXPECT_TRUE(s.ok()) << s.message;
            result = d;
        });
        EXPECT_TRUE(firestore_test::pumpUntil([&] { pump(db); }, [&] { return result.has_value(); }));
        return result.value_or(Document{});
    }
};

TEST_P(Backends, EachKindOfWriteChangesTheDocumentAsTheServiceDoes) {
    struct Case {
        const char* name;
        json before;  // null: no document
        std::function<Write()> write;
        json after;
        json rest;  // the same, as the REST API shows it (Firestore only)
    };
    // The REST API writes an integer as a string inside "integerValue", hence "1" in quotes.
    const json one = {{"integerValue", "1"}};
    const Case cases[] = {
        {"merge keeps every other field and key", json{{"a", 1}, {"m", {{"x", "s"}}}},
         [] { return Write::merge(kDoc, {{"m", {{"y", 2}}}}); }, json{{"a", 1}, {"m", {{"x", "s"}, {"y", 2}}}},
         json{{"a", one},
              {"m", {{"mapValue", {{"fields", {{"x", {{"stringValue", "s"}}}, {"y", {{"integerValue", "2"}}}}}}}}}}},
        {"nested increment from nothing is 1", nullptr,
         [] { return Write::merge(kDoc, json::object()).increment({"Level", "1"}); }, json{{"Level", {{"1", 1}}}},
         json{{"Level", firestore_test::counterMap({{"1", 1}})}}},
        {"nested increment keeps the map's other keys", json{{"Level", {{"1", 4}, {"2", 1}}}, {"Click", {{"x", 9}}}},
         [] { return Write::merge(kDoc, json::object()).increment({"Level", "1"}); },
         json{{"Level", {{"1", 5}, {"2", 1}}}, {"Click", {{"x", 9}}}},
         json{{"Level", firestore_test::counterMap({{"1", 5}, {"2", 1}})},
              {"Click", firestore_test::counterMap({{"x", 9}})}}},
        {"a key with spaces, dots and backticks is one key", nullptr,
         [] { return Write::merge(kDoc, json::object()).increment({"Click", "Super Car.Racer `2`"}); },
         json{{"Click", {{"Super Car.Racer `2`", 1}}}}, json{{"Click", firestore_test::counterMap({{"Super Car.Racer `2`", 1}})}}},
        {"an increment over a text starts from 0", json{{"Level", {{"1", "x"}}}},
         [] { return Write::merge(kDoc, json::object()).increment({"Level", "1"}, 3); }, json{{"Level", {{"1", 3}}}},
         json{{"Level", firestore_test::counterMap({{"1", 3}})}}},
        {"plain set replaces the whole document", json{{"a", 1}, {"m", {{"x", "s"}}}},
         [] { return Write::set(kDoc, {{"1", "LevelComplete"}}); }, json{{"1", "LevelComplete"}},
         json{{"1", {{"stringValue", "LevelComplete"}}}}},
        {"a masked path absent from the fields is deleted", json{{"a", 1}, {"b", 2}},
         [] {
             // The mask names b and the fields don't hold it, so b goes; a isn't in the mask and
             // stays: {a: 1, b: 2} becomes {a: 1}.
             Write w = Write::merge(kDoc, json::object());
             w.mask = std::vector<FieldPath>{{"b"}};
             return w;
         },
         json{{"a", 1}}, json{{"a", one}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto db = fresh();
        if (!c.before.is_null()) {
            // A plain set, so that the document holds exactly the fields in before when the write
            // under test arrives.
            ASSERT_TRUE(commitNow(*db, {Write::set(kDoc, c.before)}).ok());
        }
        const Status s = commitNow(*db, {c.write()});
        ASSERT_TRUE(s.ok()) << s.message;
        const Document doc = readNow(*db);
        EXPECT_TRUE(doc.exists);
        EXPECT_EQ(doc.fields, c.after);
        // The comparison above goes through the same client that wrote the document, where an
        // encoding mistake and its matching decoding mistake would cancel out. The raw fields also
        // show the value types.
        if (GetParam() == Kind::Firestore) {
            EXPECT_EQ(firestore_test::readRaw(host, project, kDoc.collection, kDoc.id), c.rest);
        }
    }
    EXPECT_EQ(folder.errorsText(), "");
}

// The writes made where the backend works (its thread, the HTTP worker): a deletion removes the
// document and one of a missing document is no error; a write refused there fails the whole commit.
TEST_P(Backends, ACommitMadeWhereTheBackendWorksIsAppliedAsAPlainOne) {
    auto db = fresh();
    ASSERT_TRUE(commitNow(*db, {Write::set(kDoc, {{"a", 1}})}).ok());
    auto commitMadeNow = [&](std::vector<Write> writes) {
        std::optional<Status> result;
        // The maker holds its own copy of the writes, since it runs where the backend works and
        // not necessarily during this call.
        db->commitMade([writes] { return writes; }, [&](const Status& s) { result = s; });
        EXPECT_TRUE(firestore_test::pumpUntil([&] { pump(*db); }, [&] { return result.has_value(); }));
        return result.value_or(Status::error(Code::Internal, "never answered"));
    };
    const Status deleted = commitMadeNow({Write::deletion(kDoc), Write::deletion({"Outbox Receipts", "never-made"})});
    ASSERT_TRUE(deleted.ok()) << deleted.message;
    EXPECT_FALSE(readNow(*db).exists);

    // Puts back a known document, so that the refused commit below has something it could wrongly
    // change.
    ASSERT_TRUE(commitMadeNow({Write::set(kDoc, {{"a", 2}})}).ok());
    // The first write is valid and the second has no collection name. If the first were applied on
    // its own, a would read 3 instead of 2.
    const Status refused = commitMadeNow({Write::set(kDoc, {{"a", 3}}), Write::set({"", "x"}, json::object())});
    EXPECT_EQ(refused.code, Code::InvalidArgument) << refused.message;
    EXPECT_EQ(readNow(*db).fields, (json{{"a", 2}}));
    EXPECT_EQ(folder.errorsText(), "");
}

// Pairs a good increment with one bad write, and expects the bad one's code and no trace of the
// good one. The good write comes first, so a backend applying writes one by one would leave it
// behind.
TEST_P(Backends, ACommitIsAppliedWhollyOrNotAtAll) {
    struct Case {
        const char* name;
        Write bad;
        Code code;
    };
    // B/there is created before the loop and B/x never is, as each commit that writes it fails;
    // the two precondition cases depend on this.
    const Case cases[] = {
        {"a value the layout never holds", Write::set({"B", "x"}, {{"f", 1.5}}), Code::InvalidArgument},
        {"a document without an id", Write::set({"B", ""}, json::object()), Code::InvalidArgument},
        {"a precondition that fails", Write::set({"B", "x"}, json::object()).require({Precondition::Kind::Exists, 0}),
         Code::FailedPrecondition},
        {"a create over a document that exists",
         Write::set({"B", "there"}, json::object()).require(Precondition::missing()), Code::FailedPrecondition},
    };
    // One store serves all the cases: since no failed commit may create kDoc, it must still be
    // missing after each of them.
    auto db = fresh();
    ASSERT_TRUE(commitNow(*db, {Write::set({"B", "there"}, {{"k", 1}})}).ok());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Status s = commitNow(*db, {Write::merge(kDoc, json::object()).increment({"Level", "1"}), c.bad});
        EXPECT_EQ(s.code, c.code) << s.message;
        EXPECT_FALSE(readNow(*db).exists) << "the first write of the failed commit was kept";
    }
    // One write over the limit is refused, and after pop_back exactly the limit is accepted. All
    // of them increment the same field, so 500 writes give n = 500. That also shows that
    // increments within one commit add up and that the refused commit added nothing.
    std::vector<Write> tooMany(kMaxWritesPerCommit + 1, Write::merge(kDoc, json::object()).increment({"n"}));
    EXPECT_EQ(commitNow(*db, tooMany).code, Code::InvalidArgument);
    tooMany.pop_back();
    EXPECT_TRUE(commitNow(*db, tooMany).ok());
    EXPECT_EQ(readNow(*db).fields, (json{{"n", 500}}));
}

TEST_P(Backends, APreconditionOnTheReadVersionFailsOnceTheDocumentChanged) {
    auto db = fresh();
    ASSERT_TRUE(commitNow(*db, {Write::set(kDoc, {{"1", "A"}})}).ok());
    // The version is taken before the next commit changes the document, which makes it out of date
    // for the write that uses it below.
    const Document seen = readNow(*db);
    ASSERT_TRUE(commitNow(*db, {Write::merge(kDoc, {{"2", "B"}})}).ok());  // someone else, in between
    const Status late =
        commitNow(*db, {Write::merge(kDoc, {{"2", "C"}}).require(Precondition::updatedAt(seen.updateTime))});
    EXPECT_EQ(late.code, Code::FailedPrecondition) << late.message;
    // Field 2 is still B: the late write changed nothing. A client in this position has to read
    // again, as the next commit does.
    EXPECT_EQ(readNow(*db).fields, (json{{"1", "A"}, {"2", "B"}}));
    // The document is read again right before the commit, so the precondition names the current
    // version and the write goes through.
    const Status fresh =
        commitNow(*db, {Write::merge(kDoc, {{"3", "C"}}).require(Precondition::updatedAt(readNow(*db).updateTime))});
    EXPECT_TRUE(fresh.ok()) << fresh.message;
    EXPECT_EQ(commitNow(*db, {Write::set(kDoc, json::object()).require(Precondition::missing())}).code,
              Code::FailedPrecondition);
}

// Two devices register a name each in an empty registry at the same moment: both read "missing",
// one creates it, the other's write fails its precondition, reads again and takes the next number.
TEST_P(Backends, TwoClientsRacingOnOneDocumentNeverTakeTheSameKey) {
    // Only the emptying is wanted; the store returned is dropped at once, and each client gets its
    // own below.
    fresh();
    const DocumentPath registry{"All Collection Names", "Collections"};
    // Each client has its own outbox file, as two devices would; the backend's data is all they
    // share.
    StoreClient a(folder.dir / "a-outbox.db", folder.log), b(folder.dir / "b-outbox.db", folder.log);
    a.attach(make());
    b.attach(make());
    // Builds the function a transaction calls with the document it read. The function can be
    // called again after a lost race, so it works out the key from that document each time: one
    // field present gives "2". The merge leaves the other client's name in place.
    auto add = [&](const std::string& name) {
        return [registry, name](const Document& doc) -> std::vector<Write> {
            if (!doc.exists) return {Write::set(registry, {{"1", name}})};
            return {Write::merge(registry, {{std::to_string(doc.fields.size() + 1), name}})};
        };
    };
    // Both transactions are asked for before either client is stepped, so neither has finished
    // when the other begins.
    std::optional<Status> aDone, bDone;
    a.transaction(registry, add("LevelSelect"), [&](const Status& s) { aDone = s; });
    b.transaction(registry, add("LevelFail"), [&](const Status& s) { bDone = s; });
    // The clients are stepped with a time of the test's own, 0.01 further each round and the same
    // for both.
    double now = 0;
    EXPECT_TRUE(firestore_test::pumpUntil(
        [&] {
            http.deliver();
            a.step(now += 0.01);
            b.step(now);
        },
        [&] { return aDone && bDone; }));
    ASSERT_TRUE(aDone && bDone);
    EXPECT_TRUE(aDone->ok()) << aDone->message;
    EXPECT_TRUE(bDone->ok()) << bDone->message;
    // A third client, so that the names come from the shared store and not from anything a or b
    // may still hold.
    auto reader = make();
    const json names = readNow(*reader, registry).fields;
    // Either client may win, so both orders are right. A name lost by overwriting "1", or a gap in
    // the numbers, matches neither.
    EXPECT_TRUE(names == (json{{"1", "LevelSelect"}, {"2", "LevelFail"}}) ||
                names == (json{{"1", "LevelFail"}, {"2", "LevelSelect"}}))
        << names.dump();
}

// Each test runs once per backend. The name given here becomes part of the test's name and so, on
// the emulator, of its project id.
INSTANTIATE_TEST_SUITE_P(BothBackends, Backends, ::testing::Values(Kind::Embedded, Kind::Firestore),
                         [](const auto& info) { return info.param == Kind::Embedded ? "Embedded" : "Firestore"; });

}  // namespace
