// The outbox's journal, as a killed run leaves it: records already moved into the SQLite file are
// not queued again, those that were not are queued in order, a record cut short at the end is
// dropped with a log line, a damaged journal file is moved aside after its whole records are kept,
// a commit that reached the store before the kill is counted once, and without a usable journal an
// append is still durable when it returns.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <system_error>
#include <thread>

#include "platform/store/OutboxJournal.h"
#include "platform/store/StoreClient.h"
#include "store/StoreFixtures.h"

using namespace store;
using nlohmann::json;
using store_fixtures::Folder;

namespace {

namespace fs = std::filesystem;

const DocumentPath kDoc{"LevelComplete", "07-Mar-25"};

Write countLevel(const std::string& level) { return Write::merge(kDoc, json::object()).increment({"Level", level}); }

std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

void spit(const fs::path& p, const std::string& bytes) { std::ofstream(p, std::ios::binary) << bytes; }

// Entry n counts level n and carries the note "n".
std::string record(int n) { return Outbox::journalRecord(n, {countLevel(std::to_string(n))}, std::to_string(n)); }

// The unused room of a mapped journal file.
std::string room(std::size_t bytes = 4096) { return std::string(bytes, '\0'); }

// A record as a kill during its stores leaves it: the magic, stored last, still zero.
std::string unsealed(std::string rec, std::size_t keep) {
    rec = rec.substr(0, keep);
    for (std::size_t i = 0; i < 4 && i < rec.size(); ++i) rec[i] = '\0';
    return rec;
}

bool holdsNoRecords(const fs::path& f) {
    const journal::Contents c = journal::read(f);
    return c.state == journal::Contents::State::Clean && c.records.empty();
}

struct OutboxJournalTest : ::testing::Test {
    Folder folder{"outbox-journal"};
    fs::path outboxFile = folder.dir / "store-outbox.db";
    std::array<fs::path, 2> journal = journal::files(outboxFile);
    std::vector<std::string> infos;

    OutboxJournalTest() {
        folder.log.subscribe([this](engine::LogLevel level, std::string_view text) {
            if (level == engine::LogLevel::Info) infos.emplace_back(text);
        });
    }

    // What a run left in the file: entries 1 to 3 appended, the first sent and removed.
    void previousRun() {
        Outbox o(outboxFile, folder.log);
        for (int n = 1; n <= 3; ++n) o.append({countLevel(std::to_string(n))}, std::to_string(n));
        o.removeThrough(1);
    }

    static std::vector<std::string> notes(const Outbox& o) {
        std::vector<std::string> out;
        for (const Outbox::Entry& e : o.entries()) out.emplace_back(e->note());
        return out;
    }
};

// An entry's text in the journal is what the JSON library makes of it, whichever way it was written,
// so it reads back the same.
TEST_F(OutboxJournalTest, AnEntrysTextIsTheJsonOfItsWrites) {
    struct Case {
        const char* name;
        std::vector<Write> writes;
        std::string note;
    };
    const Case cases[] = {
        {"a counter", {countLevel("12")}, "LevelComplete"},
        {"two writes, a negative step", {countLevel("1"), countLevel("2").increment({"Other", "x y"}, -3)}, "n"},
        {"a plain set with fields", {Write::set({"A", "b"}, {{"k", 1}})}, "set"},
        {"quotes, control characters and UTF-8", {countLevel("say \"hi\"\n\xc3\xa9")}, "caf\xc3\xa9"},
        {"text that is not UTF-8", {countLevel("\xff")}, "\xfe"},
        {"a precondition", {countLevel("1").require(Precondition::missing())}, "p"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        json list = json::array();
        for (const Write& w : c.writes) list.push_back(w.toJson());
        const std::string expected =
            json{{"writes", list}, {"note", c.note}}.dump(-1, ' ', false, json::error_handler_t::replace);
        const std::string rec = Outbox::journalRecord(9, c.writes, c.note);
        ASSERT_GT(rec.size(), 20u);
        EXPECT_EQ(rec.substr(16, rec.size() - 20), expected);
    }
}

// A counter step is queued without its Write ever being made, yet its journal record is the one
// its Write gets, byte for byte, and it reads back (in memory and after a replay) as that Write:
// journals on disk and the readers of the file rely on it.
TEST_F(OutboxJournalTest, ACounterStepIsStoredAsTheRecordOfItsWrite) {
    const std::string longValue(300, 'v');
    struct Case {
        const char* name;
        CounterStep step;
        std::string note;
    };
    const Case cases[] = {
        {"a post", {"LevelComplete", "07-Mar-25", "Level", "12"}, "LevelComplete"},
        {"spaces and dots in the value", {"CP_Box_Banner_Clicked", "31-Dec-26", "Click", "Car Race 2.0"}, "CP"},
        {"quotes and UTF-8", {"No_Internet_Opened", "01-Jan-27", "Select", "say \"hi\" caf\xc3\xa9"}, "n\\"},
        {"texts beyond the entry's own room", {"Character_Looks", "07-Mar-25", "Unlocked", longValue}, "Character_Looks"},
        {"a step other than 1", {"LevelComplete", "07-Mar-25", "Level", "1", -3}, "LevelComplete"},
    };
    auto expectSame = [](const OutboxEntry& e, const Case& c) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(e.note(), c.note);
        ASSERT_EQ(e.writeCount(), 1u);
        ASSERT_EQ(e.writes().size(), 1u);
        EXPECT_EQ(e.writes()[0].toJson(), c.step.write().toJson());
        const auto step = e.counter();
        ASSERT_TRUE(step);
        EXPECT_EQ(std::vector<std::string_view>({step->collection, step->document, step->parameter, step->value}),
                  std::vector<std::string_view>({c.step.collection, c.step.document, c.step.parameter, c.step.value}));
        EXPECT_EQ(step->by, c.step.by);
    };
    std::string expected;
    {
        // A mover that never runs: what the appends store stays in the journal to be read here.
        Outbox::Options idle;
        idle.startThread = [](std::function<void()>) { return std::thread([] {}); };
        Outbox o(outboxFile, folder.log, idle);
        for (const Case& c : cases) o.append(c.step, c.note);
        ASSERT_EQ(o.entries().size(), std::size(cases));
        for (std::size_t i = 0; i < std::size(cases); ++i) {
            const OutboxEntry& e = *o.entries()[i];
            expectSame(e, cases[i]);
            EXPECT_EQ(e.id(), o.origin() + "-" + std::to_string(e.seq));
            expected += Outbox::journalRecord(e.seq, {cases[i].step.write()}, cases[i].note);
        }
    }
    const std::string stored = slurp(journal[0]);
    ASSERT_GE(stored.size(), expected.size());
    EXPECT_EQ(stored.substr(0, expected.size()), expected);
    EXPECT_EQ(stored.find_first_not_of('\0', expected.size()), std::string::npos) << "only free room after them";

    Outbox replayed(outboxFile, folder.log);
    ASSERT_EQ(replayed.entries().size(), std::size(cases));
    for (std::size_t i = 0; i < std::size(cases); ++i) expectSame(*replayed.entries()[i], cases[i]);
    EXPECT_EQ(folder.errorsText(), "");
}

TEST_F(OutboxJournalTest, ReplayQueuesWhatTheFileLacksOnceAndInOrder) {
    struct Case {
        const char* name;
        std::string first, second;  // the two journal files
        std::vector<std::string> queued;
    };
    const Case cases[] = {
        {"moved into the file, journal not yet emptied", record(2) + record(3), "", {"2", "3"}},
        {"not yet moved", record(4) + record(5), "", {"2", "3", "4", "5"}},
        {"sent and removed, journal not yet emptied", record(1) + record(4), "", {"2", "3", "4"}},
        {"appends went on in the other file", record(6), record(4) + record(5), {"2", "3", "4", "5", "6"}},
        {"a mapped file's room after the records", record(4) + record(5) + room(), room(8192), {"2", "3", "4", "5"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(folder.dir);
        fs::create_directories(folder.dir);
        previousRun();
        spit(journal[0], c.first);
        spit(journal[1], c.second);
        {
            Outbox o(outboxFile, folder.log);
            EXPECT_EQ(notes(o), c.queued);
            EXPECT_TRUE(holdsNoRecords(journal[0]) && holdsNoRecords(journal[1])) << "the journal is in the file now";
            // A new entry takes a number no earlier one had, so its receipt is its own.
            o.append({countLevel("7")}, "new");
            for (std::size_t i = 0; i + 1 < o.entries().size(); ++i)
                EXPECT_LT(o.entries()[i]->seq, o.entries().back()->seq);
        }
        std::vector<std::string> again = c.queued;
        again.push_back("new");
        EXPECT_EQ(notes(Outbox(outboxFile, folder.log)), again) << "a second start queues nothing twice";
        EXPECT_EQ(folder.errorsText(), "");
    }
}

// A commit that reached the store (its receipts written) before the kill, its entries in the
// journal only or also in the file: the next run sends them again and each counts once.
TEST_F(OutboxJournalTest, AKilledRunsAppliedCommitIsCountedOnceAfterReplay) {
    std::string origin;
    {
        Outbox o(outboxFile, folder.log);
        o.append({countLevel("1")}, "1");
        origin = std::string(o.entries().front()->id().substr(0, o.entries().front()->id().rfind('-')));
    }
    const fs::path storeFile = folder.dir / "store.db";
    {
        // Entries 1 (in the file) and 2 (in the journal only) were applied with their receipts.
        EmbeddedStore store(storeFile, folder.log);
        std::vector<Write> applied = {countLevel("1"), countLevel("2")};
        for (const char* seq : {"-1", "-2"})
            applied.push_back(Write::set({kReceiptCollection, origin + seq}, Fields::object()).require(Precondition::missing()));
        Status status = Status::error(Code::Unavailable, "not answered");
        store.commit(applied, [&](const Status& s) { status = s; });
        store.poll();
        ASSERT_TRUE(status.ok()) << status.message;
    }
    spit(journal[0], record(1) + record(2) + record(3));

    StoreClient client(outboxFile, folder.log);
    ASSERT_EQ(client.outbox().entries().size(), 3u);
    client.attach(std::make_unique<EmbeddedStore>(storeFile, folder.log));
    double now = 0;
    for (int frame = 0; frame < 100 && !client.outbox().entries().empty(); ++frame) client.step(now += 1.0 / 60);
    EXPECT_TRUE(client.outbox().entries().empty());
    EmbeddedStore check(storeFile, folder.log);
    Document doc;
    ASSERT_TRUE(check.read(kDoc, doc).ok());
    EXPECT_EQ(doc.fields, (json{{"Level", {{"1", 1}, {"2", 1}, {"3", 1}}}}));
    EXPECT_EQ(folder.errorsText(), "");
}

TEST_F(OutboxJournalTest, ARecordCutShortAtTheEndIsDroppedWithALogLine) {
    const std::string fifth = record(5);
    std::string badSum = fifth;
    badSum[20] ^= 0x01;  // inside the body
    struct Case {
        const char* name;
        std::string tail;
    };
    const Case cases[] = {
        {"inside the magic", fifth.substr(0, 3)},
        {"inside the header", fifth.substr(0, 10)},
        {"inside the body", fifth.substr(0, 30)},
        {"without its checksum's last byte", fifth.substr(0, fifth.size() - 1)},
        {"whole but its checksum wrong", badSum},
        {"its magic never stored, in a mapped file's room", unsealed(fifth, fifth.size()) + room()},
        {"stores cut short, in a mapped file's room", unsealed(fifth, 30) + room()},
        {"its checksum wrong, in a mapped file's room", badSum + room()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(folder.dir);
        fs::create_directories(folder.dir);
        infos.clear();
        previousRun();
        spit(journal[0], record(4) + c.tail);
        {
            Outbox o(outboxFile, folder.log);
            EXPECT_EQ(notes(o), (std::vector<std::string>{"2", "3", "4"}));
            ASSERT_EQ(infos.size(), 1u);
            EXPECT_NE(infos[0].find(journal[0].string()), std::string::npos) << infos[0];
            o.append({countLevel("6")}, "new");
        }
        EXPECT_EQ(notes(Outbox(outboxFile, folder.log)), (std::vector<std::string>{"2", "3", "4", "new"}));
        EXPECT_EQ(infos.size(), 1u) << "dropped once";
        EXPECT_EQ(folder.errorsText(), "");
    }
}

TEST_F(OutboxJournalTest, ADamagedJournalIsMovedAsideIntactAfterItsWholeRecordsAreKept) {
    std::string flipped = record(5);
    flipped[20] ^= 0x01;
    std::string huge = record(5);
    huge[7] = '\x7f';  // a length of about two gigabytes
    struct Case {
        const char* name;
        std::string bytes;
        std::vector<std::string> queued;
    };
    const Case cases[] = {
        {"not a journal", std::string(200, 'x'), {"2", "3"}},
        {"a bad record with more after it", record(4) + flipped + record(6), {"2", "3", "4"}},
        {"an impossible length", record(4) + huge, {"2", "3", "4"}},
        {"something else after the records", record(4) + "tail", {"2", "3", "4"}},
        {"a record after a mapped file's room", record(4) + room(100) + record(6), {"2", "3", "4"}},
        {"an unsealed record with more after it", record(4) + unsealed(record(5), 60) + room(40) + record(6),
         {"2", "3", "4"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(folder.dir);
        fs::create_directories(folder.dir);
        folder.errors.clear();
        previousRun();
        spit(journal[1], c.bytes);
        {
            Outbox o(outboxFile, folder.log);
            EXPECT_EQ(notes(o), c.queued);
            ASSERT_EQ(folder.errors.size(), 1u) << folder.errorsText();
            EXPECT_NE(folder.errors[0].find(journal[1].string() + " was damaged"), std::string::npos) << folder.errors[0];
            EXPECT_NE(folder.errors[0].find(journal[1].string() + ".corrupt-1"), std::string::npos) << folder.errors[0];
            EXPECT_EQ(slurp(journal[1].string() + ".corrupt-1"), c.bytes);
            o.append({countLevel("7")}, "new");
        }
        std::vector<std::string> again = c.queued;
        again.push_back("new");
        EXPECT_EQ(notes(Outbox(outboxFile, folder.log)), again) << "the outbox goes on";
        EXPECT_EQ(folder.errors.size(), 1u) << folder.errorsText();
    }
}

TEST_F(OutboxJournalTest, WithoutAUsableJournalAnAppendIsInTheFileWhenItReturns) {
    fs::create_directories(journal[0]);  // a folder where a journal file belongs
    Outbox o(outboxFile, folder.log);
    ASSERT_EQ(folder.errors.size(), 1u) << folder.errorsText();
    EXPECT_NE(folder.errors[0].find(journal[0].string()), std::string::npos) << folder.errors[0];
    EXPECT_TRUE(o.append({countLevel("1")}, "a"));
    // Read by another connection while this outbox is still open.
    EXPECT_EQ(notes(Outbox(outboxFile, folder.log)), (std::vector<std::string>{"a"}));
}

// Files smaller than a burst of posts: appends fill one, go on in the other once the mover has
// emptied it, and wait for the mover's commit when both are full; none is lost or reordered.
TEST_F(OutboxJournalTest, AppendsRollOverFromAFullFileAndLoseNothing) {
    Outbox::Options small;
    small.journalBytes = 8192;
    constexpr int kPosts = 400;  // about 70 KiB of records
    {
        Outbox o(outboxFile, folder.log, small);
        for (int n = 1; n <= kPosts; ++n) {
            ASSERT_TRUE(o.append({countLevel(std::to_string(n))}, std::to_string(n))) << "post " << n;
            if (n % 50 == 0) o.poll();
        }
        EXPECT_TRUE(o.journalled());
        o.removeThrough(100);
    }
    const Outbox again(outboxFile, folder.log, small);
    ASSERT_EQ(again.entries().size(), static_cast<std::size_t>(kPosts - 100));
    for (int i = 0; i < kPosts - 100; ++i) ASSERT_EQ(again.entries()[i]->note(), std::to_string(101 + i));
    EXPECT_EQ(folder.errorsText(), "");
}

// The mover's thread can't be started (a device out of threads): the outbox says so once and
// commits each append before it returns, and the queue still drains.
TEST_F(OutboxJournalTest, WithoutItsThreadTheOutboxCommitsInTheCallersFrame) {
    StoreClient::Options options;
    options.outbox.startThread = [](std::function<void()>) -> std::thread {
        throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
    };
    std::vector<std::string> sent;
    {
        StoreClient client(outboxFile, folder.log, options);
        ASSERT_EQ(folder.errors.size(), 1u) << folder.errorsText();
        EXPECT_NE(folder.errors[0].find("cannot start the thread of the outbox " + outboxFile.string()),
                  std::string::npos)
            << folder.errors[0];
        client.onSent([&](const OutboxEntry& e, const Status& st) { sent.push_back(std::string(e.note()) + ":" + codeName(st.code)); });
        for (int n = 1; n <= 3; ++n) client.enqueue({countLevel(std::to_string(n))}, std::to_string(n));
        // Read by another connection while the client is open: in the file already.
        EXPECT_EQ(notes(Outbox(outboxFile, folder.log)), (std::vector<std::string>{"1", "2", "3"}));
        client.attach(std::make_unique<EmbeddedStore>(folder.dir / "store.db", folder.log));
        double now = 0;
        for (int frame = 0; frame < 100 && !client.outbox().entries().empty(); ++frame) client.step(now += 1.0 / 60);
    }
    EXPECT_EQ(sent, (std::vector<std::string>{"1:OK", "2:OK", "3:OK"}));
    EXPECT_TRUE(Outbox(outboxFile, folder.log).entries().empty()) << "the removals are in the file";
    EXPECT_EQ(folder.errors.size(), 1u) << folder.errorsText();
}

}  // namespace
