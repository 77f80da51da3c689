// The embedded document store: what each kind of write does to a document, commits all or none,
// preconditions, results on a later poll, and a transaction racing another device on one file.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>

#include "platform/store/EmbeddedStore.h"
#include "platform/store/StoreClient.h"
#include "store/StoreFixtures.h"

using namespace store;
using nlohmann::json;
using store_fixtures::Folder;

namespace {

const DocumentPath kDoc{"LevelComplete", "07-Mar-25"};

struct DocumentStoreTest : ::testing::Test {
    // Members are built from top to bottom and destroyed in reverse, so the folder must stay
    // first: db needs its path and log when it opens and is closed before either goes away.
    Folder folder{"docstore"};
    std::filesystem::path file = folder.dir / "store.db";
    std::unique_ptr<EmbeddedStore> db = std::make_unique<EmbeddedStore>(file, folder.log);

    // Runs one commit and returns its outcome. The callback writes to a local variable, so the
    // poll that delivers the answer has to happen before the return; if no answer comes, the
    // caller gets Internal with "never answered", which fails a check for success or for another
    // code.
    Status commitNow(std::vector<Write> writes) {
        Status result = Status::error(Code::Internal, "never answered");
        db->commit(std::move(writes), [&](const Status& s) { result = s; });
        db->poll();
        return result;
    }
    // Reads directly, with no callback or poll. A missing document is still a successful read,
    // told apart by doc.exists being false.
    Document readNow(const DocumentPath& path = kDoc) {
        Document doc;
        EXPECT_TRUE(db->read(path, doc).ok());
        return doc;
    }
};

TEST_F(DocumentStoreTest, EachKindOfWriteChangesTheDocumentAsAServiceWould) {
    struct Case {
        const char* name;
        json before;  // null: no document
        std::function<Write()> write;
        json after;
    };
    const Case cases[] = {
        {"merge keeps every other field and key", json{{"a", 1}, {"m", {{"x", "s"}}}},
         [] { return Write::merge(kDoc, {{"m", {{"y", 2}}}}); }, json{{"a", 1}, {"m", {{"x", "s"}, {"y", 2}}}}},
        {"nested increment from nothing is 1", nullptr,
         [] { return Write::merge(kDoc, json::object()).increment({"Level", "1"}); }, json{{"Level", {{"1", 1}}}}},
        {"nested increment keeps the map's other keys", json{{"Level", {{"1", 4}, {"2", 1}}}, {"Click", {{"x", 9}}}},
         [] { return Write::merge(kDoc, json::object()).increment({"Level", "1"}); },
         json{{"Level", {{"1", 5}, {"2", 1}}}, {"Click", {{"x", 9}}}}},
        {"a key with spaces and dots is one key", nullptr,
         [] { return Write::merge(kDoc, json::object()).increment({"Click", "Super Car.Racer  2"}); },
         json{{"Click", {{"Super Car.Racer  2", 1}}}}},
        {"an increment over a text starts from 0", json{{"Level", {{"1", "x"}}}},
         [] { return Write::merge(kDoc, json::object()).increment({"Level", "1"}, 3); }, json{{"Level", {{"1", 3}}}}},
        {"an increment stops at the end of the range", json{{"n", INT64_MAX}},
         [] { return Write::merge(kDoc, json::object()).increment({"n"}, 5); }, json{{"n", INT64_MAX}}},
        {"plain set replaces the whole document", json{{"a", 1}, {"m", {{"x", "s"}}}},
         [] { return Write::set(kDoc, {{"1", "LevelComplete"}}); }, json{{"1", "LevelComplete"}}},
        {"a masked path absent from the fields is deleted", json{{"a", 1}, {"b", 2}},
         [] {
             Write w = Write::merge(kDoc, json::object());
             // The mask names b but the fields are empty, so b is removed. The field a is outside
             // the mask and stays: {"a":1,"b":2} becomes {"a":1}.
             w.mask = std::vector<FieldPath>{{"b"}};
             return w;
         },
         json{{"a", 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The old store is closed before its file is removed and a new one opened, so each case
        // starts without a document. Assigning the new store directly would construct it while the
        // old one still had the file open.
        db = nullptr;
        std::filesystem::remove(file);
        db = std::make_unique<EmbeddedStore>(file, folder.log);
        if (!c.before.is_null()) {
            ASSERT_TRUE(commitNow({Write::set(kDoc, c.before)}).ok());
        }
        ASSERT_TRUE(commitNow({c.write()}).ok());
        const Document doc = readNow();
        EXPECT_TRUE(doc.exists);
        EXPECT_EQ(doc.fields, c.after);
    }
    // The log is shared by all the reopened stores, so this one check covers every case, including
    // the increment over a text and the one at the range's end.
    EXPECT_EQ(folder.errorsText(), "");
}

TEST_F(DocumentStoreTest, ACommitIsAppliedWhollyOrNotAtAll) {
    struct Case {
        const char* name;
        Write bad;
        Code code;
    };
    const Case cases[] = {
        {"a value the layout never holds", Write::set({"B", "x"}, {{"f", 1.5}}), Code::InvalidArgument},
        {"a document without an id", Write::set({"B", ""}, json::object()), Code::InvalidArgument},
        {"a precondition that fails", Write::set({"B", "x"}, json::object()).require({Precondition::Kind::Exists, 0}),
         Code::FailedPrecondition},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The valid increment comes first on purpose: a store that applied writes one by one would
        // leave Level.1 at 1 before reaching the bad one. The cases share one store without a
        // reset, which works because no failed commit may create kDoc.
        const Status s = commitNow({Write::merge(kDoc, json::object()).increment({"Level", "1"}), c.bad});
        EXPECT_EQ(s.code, c.code) << s.message;
        EXPECT_FALSE(readNow().exists) << "the first write of the failed commit was kept";
    }
    // One write over the limit must be refused whole. After one is dropped, the remaining 500 each
    // add 1 to the same field, so n is exactly 500; anything kept from the refused commit would
    // push it higher.
    std::vector<Write> tooMany(kMaxWritesPerCommit + 1, Write::merge(kDoc, json::object()).increment({"n"}));
    EXPECT_EQ(commitNow(tooMany).code, Code::InvalidArgument);
    tooMany.pop_back();
    EXPECT_TRUE(commitNow(tooMany).ok());
    EXPECT_EQ(readNow().fields, (json{{"n", 500}}));
}

TEST_F(DocumentStoreTest, APreconditionOnTheReadVersionFailsOnceTheDocumentChanged) {
    ASSERT_TRUE(commitNow({Write::set(kDoc, {{"1", "A"}})}).ok());
    // This copy keeps the update time of the first version. The merge that follows changes the
    // document, so a precondition built from this copy no longer matches.
    const Document seen = readNow();
    ASSERT_TRUE(commitNow({Write::merge(kDoc, {{"2", "B"}})}).ok());  // someone else, in between
    const Status late = commitNow({Write::merge(kDoc, {{"2", "C"}}).require(Precondition::updatedAt(seen.updateTime))});
    EXPECT_EQ(late.code, Code::FailedPrecondition);
    // Field 2 is still "B", so the late write left nothing behind.
    EXPECT_EQ(readNow().fields, (json{{"1", "A"}, {"2", "B"}}));
    // Read again, the same write holds.
    EXPECT_TRUE(commitNow({Write::merge(kDoc, {{"3", "C"}}).require(Precondition::updatedAt(readNow().updateTime))}).ok());
    // The document exists by now, so a write that requires it to be missing is refused, even
    // though a plain set would otherwise replace it.
    EXPECT_EQ(commitNow({Write::set(kDoc, json::object()).require(Precondition::missing())}).code,
              Code::FailedPrecondition);
}

TEST_F(DocumentStoreTest, ResultsArriveOnTheNextPollNeverDuringTheCall) {
    int answers = 0;
    db->commit({Write::merge(kDoc, json::object()).increment({"n"})}, [&](const Status&) { ++answers; });
    // The read is requested before the commit has been answered, yet it must see n at 1: requests
    // take effect in the order they were made.
    db->get(kDoc, [&](const Status& s, const Document& d) {
        ++answers;
        EXPECT_TRUE(s.ok());
        EXPECT_EQ(d.fields, (json{{"n", 1}}));
    });
    EXPECT_EQ(answers, 0);
    db->poll();
    // One poll delivers both answers.
    EXPECT_EQ(answers, 2);
}

TEST_F(DocumentStoreTest, DocumentsOutliveTheStoreObject) {
    ASSERT_TRUE(commitNow({Write::merge(kDoc, json::object()).increment({"Level", "3"})}).ok());
    // Closing first means the reopened store can only get the counter from the file, not from the
    // earlier object.
    db = nullptr;
    db = std::make_unique<EmbeddedStore>(file, folder.log);
    EXPECT_EQ(readNow().fields, (json{{"Level", {{"3", 1}}}}));
    EXPECT_TRUE(db->persistent());
}

TEST_F(DocumentStoreTest, ADamagedStoreFileIsMovedAsideAndAFreshOneUsed) {
    // The fixture has already opened a store on this path, so it is closed before the file is
    // overwritten. The inner block then closes the stream, so that the text is on disk when the
    // next store opens it.
    db = nullptr;
    {
        std::ofstream out(file, std::ios::binary);
        out << "not a database at all, just text that happens to sit where the store belongs";
    }
    db = std::make_unique<EmbeddedStore>(file, folder.log);
    // Asserted rather than expected, because the lines below index the first error.
    ASSERT_EQ(folder.errors.size(), 1u);
    EXPECT_NE(folder.errors[0].find(file.string()), std::string::npos) << folder.errors[0];
    EXPECT_NE(folder.errors[0].find(file.string() + ".corrupt-1"), std::string::npos) << folder.errors[0];
    EXPECT_TRUE(std::filesystem::exists(file.string() + ".corrupt-1"));
    // The replacement must be a real file at the same path, not a store that forgets its documents
    // on exit.
    EXPECT_TRUE(db->persistent());
    EXPECT_TRUE(commitNow({Write::merge(kDoc, json::object()).increment({"n"})}).ok());
}

// Two devices register a name each in an empty registry at the same moment: both read "missing",
// one creates it, the other's write fails its precondition, reads again and takes the next number.
TEST_F(DocumentStoreTest, TwoClientsRacingOnOneDocumentNeverTakeTheSameKey) {
    const DocumentPath registry{"All Collection Names", "Collections"};
    // Each client has its own outbox file, but both attach a store on the same database file, so
    // they meet only there, as two devices would.
    StoreClient a(folder.dir / "a-outbox.db", folder.log), b(folder.dir / "b-outbox.db", folder.log);
    a.attach(std::make_unique<EmbeddedStore>(file, folder.log));
    b.attach(std::make_unique<EmbeddedStore>(file, folder.log));
    // Builds the function that turns the document as read into writes. It holds copies of registry
    // and name because it outlives this call and may run again after a lost race.
    auto add = [&](const std::string& name) {
        return [registry, name](const Document& doc) -> std::vector<Write> {
            if (!doc.exists) return {Write::set(registry, {{"1", name}})};
            // The number comes from the document just read: with one name present, size 1 gives
            // key "2". Merge keeps the other client's name, where a set would erase it.
            return {Write::merge(registry, {{std::to_string(doc.fields.size() + 1), name}})};
        };
    };
    // Both start as errors, so a transaction left unanswered after the ten frames fails the checks
    // below.
    Status aDone = Status::error(Code::Internal, "pending"), bDone = aDone;
    a.transaction(registry, add("LevelSelect"), [&](const Status& s) { aDone = s; });
    b.transaction(registry, add("LevelFail"), [&](const Status& s) { bDone = s; });
    for (int frame = 0; frame < 10; ++frame) {
        a.step(frame);
        b.step(frame);
    }
    EXPECT_TRUE(aDone.ok()) << aDone.message;
    EXPECT_TRUE(bDone.ok()) << bDone.message;
    // Each store commits on its own thread, so which device wins the race isn't fixed: only that
    // the two names took the two numbers.
    const json fields = readNow(registry).fields;
    EXPECT_TRUE(fields == (json{{"1", "LevelSelect"}, {"2", "LevelFail"}}) ||
                fields == (json{{"1", "LevelFail"}, {"2", "LevelSelect"}}))
        << fields.dump();
}

}  // namespace
