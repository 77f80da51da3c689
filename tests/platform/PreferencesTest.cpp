/*
 * Exercises a key-value store of ints and strings kept in an SQLite file: values across reopening,
 * change hooks, checkpoints, a killed process, damaged files, and places that cannot be written.
 * The usual path is to write through one Preferences, let it close at the end of a block, change
 * the files behind its back with the helpers, then open a second Preferences on the same path. The
 * fixture gives a test its own folder and gathers error messages, so a test checks both the values
 * and how many complaints were logged. Blocks matter throughout: a store has to be closed before
 * its file is copied, cut or compared.
 */
#include "platform/data/Preferences.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "support/KilledChild.h"
#include "support/Unprivileged.h"


namespace {

namespace fs = std::filesystem;
using engine::Log;
using engine::LogLevel;
using engine::Preferences;

// A file that cannot be opened reads as an empty string, so comparing with expected non-empty
// bytes also catches a missing file.
std::string readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Replaces whatever the file held. The parent folder has to exist already, which is why tests that
// plant a file create the folder first. The stream closes on return, so the bytes are in place for
// the next open.
void writeFile(const fs::path& p, std::string_view bytes) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Bytes no SQLite file starts with, NULs and high bytes included.
std::string garbage(unsigned seed, size_t size = 5000) {
    // The same seed and size give the same bytes, so a test can call this again to get the
    // expected content instead of keeping a copy. The shift term changes the pattern after 128
    // bytes. For seed 1, byte 0 is 17 and byte 128 is (16768 + 17 + 1) & 0xff = 146. An SQLite
    // file would start with 'S', which is 83.
    std::string bytes(size, '\0');
    for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 131 + seed * 17 + (i >> 7)) & 0xff);
    return bytes;
}

// Closing the last connection to a store in write-ahead mode copies the log into the file and
// removes the log, so an edit made here ends up in the single file. A failed ASSERT leaves this
// helper but not the calling test.
void execSql(const fs::path& file, const char* sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    char* error = nullptr;
    EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "");
    // The message is allocated by SQLite and must go back to it; freeing null does nothing when
    // the statement succeeded.
    sqlite3_free(error);
    sqlite3_close(db);
}

// Writes through a connection that is closed without the final checkpoint, as a killed run leaves
// it: the newest pages are only in the log.
void execSqlLeavingTheLog(const fs::path& file, const char* sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    // Without this setting the close below, being the last one, would move the log into the file
    // and delete it.
    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    char* error = nullptr;
    EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "");
    sqlite3_free(error);
    sqlite3_close(db);
    // Proves the setup worked: an absent or empty log would turn the caller's case into an
    // ordinary closed store.
    ASSERT_GT(fs::file_size(file.string() + "-wal"), 0u);
}

// Rebuilds a store with another page size; the store's checks must read it from the file.
void changePageSize(const fs::path& file, int pageSize) {
    // The order of the statements matters. SQLite does not change the page size while in
    // write-ahead mode, so that mode is left first; the new size takes effect when VACUUM rebuilds
    // the file; then write-ahead mode is put back.
    const std::string sql = "PRAGMA journal_mode=DELETE; PRAGMA page_size=" + std::to_string(pageSize) +
                            "; VACUUM; PRAGMA journal_mode=WAL;";
    execSql(file, sql.c_str());
    // Catches a rebuild that did not happen when growing pages: a store still 8192 bytes long
    // leaves a remainder of 8192 against a page size of 65536.
    ASSERT_EQ(fs::file_size(file) % static_cast<unsigned>(pageSize), 0u);
}

// Every entry of a folder with what it is: the bytes of a file, or what else it is.
std::map<std::string, std::string> folderContents(const fs::path& folder) {
    std::map<std::string, std::string> contents;
    for (const auto& entry : fs::directory_iterator(folder)) {
        // The link itself is examined, not its target, so a link that points nowhere is recorded
        // as a link instead of being read as a file. Subfolders are not entered.
        const auto status = entry.symlink_status();
        contents[entry.path().filename().string()] = fs::is_symlink(status)   ? "<link>"
                                                     : fs::is_directory(status) ? "<folder>"
                                                                                : readFile(entry.path());
    }
    return contents;
}

// Takes write permission away, as a read-only mount does (root is made to respect it too).
class WithoutWriteAccess {
public:
    // The paths must exist, since changing the permissions of a missing one throws. Old modes are
    // saved before anything is removed, and modes_[i] belongs to paths_[i].
    explicit WithoutWriteAccess(std::vector<fs::path> paths) : paths_(std::move(paths)) {
        for (const auto& p : paths_) {
            modes_.push_back(fs::status(p).permissions());
            fs::permissions(p, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                            fs::perm_options::remove);
        }
        // Comes after the permission changes, because an unprivileged user may not change the mode
        // of files that belong to root. With an empty path list this is still done.
        asUser_.emplace();
    }
    ~WithoutWriteAccess() { restore(); }
    // May be called early and again from the destructor: an empty asUser_ marks the work as done.
    // The former user comes back first, for the same reason that it was given up last, and then
    // the saved modes replace the reduced ones.
    void restore() {
        if (!asUser_) return;
        asUser_.reset();
        for (size_t i = 0; i < paths_.size(); ++i) fs::permissions(paths_[i], modes_[i]);
    }

private:
    std::vector<fs::path> paths_;
    std::vector<fs::perms> modes_;
    std::optional<testing_support::Unprivileged> asUser_;
};

// Shared ground for the tests below. The store's path lies in a subfolder that SetUp does not
// create, so a test that opens the store straight away also relies on Preferences making the
// folder.
class PreferencesTest : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string(info->test_suite_name()) + "." + info->name();
        // Names of parameterized tests contain slashes, which would turn one folder name into
        // nested folders.
        for (char& c : name)
            if (c == '/') c = '_';
        // Test name and process id together keep tests that run at the same time apart. A process
        // id can come round again, so leftovers under the same name are cleared before the folder
        // is made.
        dir_ = fs::temp_directory_path() / ("trellis-" + name + "-" + std::to_string(getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        file_ = dir_ / "prefs" / "player.db";
        // Messages below or beside the Error level are ignored, so counts of errors_ are not
        // disturbed by warnings or information.
        log_.subscribe([this](LogLevel level, std::string_view message) {
            if (level == LogLevel::Error) errors_.emplace_back(message);
        });
    }
    void TearDown() override { fs::remove_all(dir_); }

    // Comparing this text with "" instead of checking for emptiness makes a failing test print the
    // messages themselves.
    std::string errorsText() const {
        std::string all;
        for (const auto& e : errors_) all += e + "\n";
        return all;
    }

    fs::path dir_;
    fs::path file_;
    Log log_;
    std::vector<std::string> errors_;
};

TEST_F(PreferencesTest, ValuesSurviveReopen) {
    // The length is given because construction from the literal alone would stop at the NUL and
    // leave just "a".
    const std::string withNul("a\0b", 3);
    {
        Preferences prefs(file_, log_);
        EXPECT_TRUE(prefs.persistent());
        prefs.setInt("coins", 120);
        prefs.setInt("min", INT_MIN);
        prefs.setInt("max", INT_MAX);
        prefs.setString("name", "Ada \xc3\xa9");
        prefs.setString("nul", withNul);
        prefs.setString("", "empty key");
        prefs.setInt("coins", 121);  // the last write wins
        prefs.setInt("gone", 1);
        prefs.deleteKey("gone");
    }
    // The first store was closed by the block above, so these values come from the file and not
    // from its memory.
    Preferences reopened(file_, log_);
    EXPECT_EQ(reopened.getInt("coins"), 121);
    EXPECT_EQ(reopened.getInt("min"), INT_MIN);
    EXPECT_EQ(reopened.getInt("max"), INT_MAX);
    EXPECT_EQ(reopened.getString("name"), "Ada \xc3\xa9");
    EXPECT_EQ(reopened.getString("nul"), withNul);
    EXPECT_EQ(reopened.getString(""), "empty key");
    EXPECT_FALSE(reopened.hasKey("gone"));
    EXPECT_EQ(errorsText(), "");
}

// A key holds one value of one type. Reading it as the other type gives the caller's default, and
// writing the other type replaces the old value instead of keeping both.
TEST_F(PreferencesTest, TypedSemanticsHoldLiveAndAfterReopen) {
    struct Case {
        const char* name;
        std::function<void(Preferences&)> act;
        int expectedInt;  // getInt("k", 7)
        std::string expectedString;  // getString("k", "d")
        bool expectedHas;
    };
    // The defaults 7 and "d" are written by no case, so a stored 0 or "" can be told from an
    // absent key. In "int replaces string", getInt gives 5 while getString falls back to "d",
    // which shows that the old "v" is gone.
    const std::vector<Case> cases = {
        {"absent", [](Preferences&) {}, 7, "d", false},
        {"int", [](Preferences& p) { p.setInt("k", 5); }, 5, "d", true},
        {"zero int is a value", [](Preferences& p) { p.setInt("k", 0); }, 0, "d", true},
        {"string", [](Preferences& p) { p.setString("k", "v"); }, 7, "v", true},
        {"empty string is a value", [](Preferences& p) { p.setString("k", ""); }, 7, "", true},
        {"string replaces int", [](Preferences& p) { p.setInt("k", 5); p.setString("k", "v"); }, 7, "v", true},
        {"int replaces string", [](Preferences& p) { p.setString("k", "v"); p.setInt("k", 5); }, 5, "d", true},
        {"deleted", [](Preferences& p) { p.setInt("k", 5); p.deleteKey("k"); }, 7, "d", false},
        {"deleting another key", [](Preferences& p) { p.setInt("k", 5); p.setInt("j", 1); p.deleteKey("j"); }, 5, "d",
         true},
        {"delete all", [](Preferences& p) { p.setInt("k", 5); p.setString("j", "x"); p.deleteAll(); }, 7, "d", false},
        {"set after delete all", [](Preferences& p) { p.setInt("k", 5); p.deleteAll(); p.setString("k", "v"); }, 7,
         "v", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Removing the folder gives the case a new store; otherwise "absent" could find a key left
        // by a case before it.
        fs::remove_all(file_.parent_path());
        {
            Preferences prefs(file_, log_);
            c.act(prefs);
            EXPECT_EQ(prefs.getInt("k", 7), c.expectedInt);
            EXPECT_EQ(prefs.getString("k", "d"), c.expectedString);
            EXPECT_EQ(prefs.hasKey("k"), c.expectedHas);
        }
        // The same three checks are repeated on a new object, because the live answers could come
        // from memory while the file says something else.
        Preferences reopened(file_, log_);
        EXPECT_EQ(reopened.getInt("k", 7), c.expectedInt);
        EXPECT_EQ(reopened.getString("k", "d"), c.expectedString);
        EXPECT_EQ(reopened.hasKey("k"), c.expectedHas);
    }
    EXPECT_EQ(errorsText(), "");
}

TEST_F(PreferencesTest, HooksSeeEachChangeOnceItIsOnDisk) {
    using Kind = Preferences::Change::Kind;
    struct Seen {
        Kind kind;
        std::string key;
        int intValue;
        std::string stringValue;
        bool onDisk;  // what a fresh reader of the file finds at the moment of the call
    };
    std::vector<Seen> seen;
    Preferences prefs(file_, log_);
    // A second store is opened on the same file inside the callback. As a separate connection it
    // sees committed data alone, so a hook called before the commit would record onDisk as false.
    // Its own Log has no subscriber, which keeps the reader's messages out of errors_.
    const int id = prefs.subscribe([&](const Preferences::Change& c) {
        Log quiet;
        Preferences reader(file_, quiet);
        bool onDisk = false;
        switch (c.kind) {
            // The fallback differs from the value being written (1 here, "x" below), so a missing
            // row cannot pass for a saved one.
            case Kind::Int: onDisk = reader.getInt(c.key, -1) == c.intValue; break;
            case Kind::String: onDisk = reader.getString(c.key, "?") == c.stringValue; break;
            case Kind::Delete: onDisk = !reader.hasKey(c.key); break;
            // "b" is the key to ask for, since "a" has already been deleted by the time deleteAll
            // runs and would be absent either way.
            case Kind::DeleteAll: onDisk = !reader.hasKey("b"); break;
        }
        // Key and text are copied into strings so that the records own them when they are checked
        // after the callbacks.
        seen.push_back({c.kind, std::string(c.key), c.intValue, std::string(c.stringValue), onDisk});
    });

    prefs.setInt("a", 1);
    prefs.setString("b", "x");
    prefs.deleteKey("a");
    prefs.deleteKey("never-set");  // not a change
    prefs.deleteAll();
    prefs.unsubscribe(id);
    prefs.setInt("a", 2);

    // Seven calls lead to four records: deleting an absent key reports nothing, unsubscribe is no
    // change, and the last setInt comes after it. The size is asserted because the lines below
    // index into the vector.
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_EQ(seen[0].kind, Kind::Int);
    EXPECT_EQ(seen[0].key, "a");
    EXPECT_EQ(seen[0].intValue, 1);
    EXPECT_EQ(seen[1].kind, Kind::String);
    EXPECT_EQ(seen[1].key, "b");
    EXPECT_EQ(seen[1].stringValue, "x");
    EXPECT_EQ(seen[2].kind, Kind::Delete);
    EXPECT_EQ(seen[2].key, "a");
    EXPECT_EQ(seen[3].kind, Kind::DeleteAll);
    for (const Seen& s : seen) EXPECT_TRUE(s.onDisk) << "change to \"" << s.key << "\" reported before it was saved";
    EXPECT_EQ(errorsText(), "");
}

// Enough writes for the log to be checkpointed in the background and, past its limit, on the
// calling thread; no value may be lost or stale on either path.
TEST_F(PreferencesTest, ValuesSurviveCheckpointsDuringTheRun) {
    // Large enough to pass the limits described above: at one 4096-byte page a write, the log
    // would reach more than 20 MB if it only grew.
    constexpr int kWrites = 5000;
    {
        Preferences prefs(file_, log_);
        // The writes go round 100 keys, so the last round, 4900 to 4999, decides the final values.
        for (int i = 0; i < kWrites; ++i) prefs.setInt("key" + std::to_string(i % 100), i);
        // Each write adds a page to the log; a log that never restarted would hold all of them.
        EXPECT_LT(fs::file_size(file_.string() + "-wal"), kWrites * 4096u) << "the log is not being restarted";
    }
    Preferences reopened(file_, log_);
    // Key 42 was last written at i = 4942, which is 5000 - 100 + 42. The fallback of -1 is never
    // written, so a lost key cannot look like a stale one.
    for (int k = 0; k < 100; ++k) EXPECT_EQ(reopened.getInt("key" + std::to_string(k), -1), kWrites - 100 + k);
    EXPECT_EQ(errorsText(), "");
}

// The child writes, reports, and is killed without any chance to close the store.
TEST_F(PreferencesTest, EveryWriteSurvivesAKill) {
    // After the program and the store's path come the writes, in order: "i:" for an int and "s:"
    // for a string. "coins" is written twice and "level" changes from int to string, so the later
    // write has to win in what the kill leaves behind.
    const std::vector<std::string> args = {PREFS_CHILD_PATH, file_.string(), "i:coins=120", "s:name=Ada", "i:level=-3",
                                           "s:empty=",       "i:coins=121",  "s:level=boss"};
    const testing_support::KilledChild child = testing_support::runUntilWordThenKill(args, "written");
    ASSERT_TRUE(child.started) << "cannot start " << PREFS_CHILD_PATH;
    ASSERT_TRUE(child.said("written")) << "child said: " << child.output;
    // A child that ended by itself might have closed the store properly, and then the test would
    // prove nothing about a kill.
    ASSERT_TRUE(child.killedBySignal) << "the child ended some other way";

    Preferences reopened(file_, log_);
    EXPECT_EQ(reopened.getInt("coins"), 121);
    EXPECT_EQ(reopened.getString("name"), "Ada");
    // The fallback "d" separates a saved empty string from a key that was lost.
    EXPECT_EQ(reopened.getString("empty", "d"), "");
    EXPECT_EQ(reopened.getString("level"), "boss");
    // The log left by the kill is normal and must not be taken for damage.
    EXPECT_FALSE(fs::exists(file_.string() + ".corrupt-1"));
    EXPECT_EQ(errorsText(), "");
}

// A store the game cannot read is kept, byte for byte, under the first free aside name.
TEST_F(PreferencesTest, CorruptStoreIsMovedAsideIntactAndReplacedByAnEmptyOne) {
    struct Case {
        const char* name;
        std::function<void(const fs::path&)> make;
    };
    // Cases that start from a real store write it through a temporary Preferences, destroyed
    // before the edit begins, so that the file is complete and no connection is open when it is
    // altered.
    const std::vector<Case> cases = {
        {"garbage", [](const fs::path& f) { writeFile(f, garbage(1)); }},
        {"text", [](const fs::path& f) { writeFile(f, "coins=120\nname=Ada\n"); }},
        {"another program's database",
         [](const fs::path& f) { execSql(f, "CREATE TABLE scores(who TEXT, points INT); INSERT INTO scores VALUES('a', 1);"); }},
        {"a row that breaks the table's rule",
         [this](const fs::path& f) {
             { Preferences(f, log_).setInt("coins", 5); }
             execSql(f, "PRAGMA ignore_check_constraints=1; UPDATE prefs SET kind = 7;");
         }},
        {"a damaged page",
         [this](const fs::path& f) {
             {
                 Preferences prefs(f, log_);
                 // 300 entries of 40 characters hold 12000 bytes of values alone, enough to push
                 // the file past three pages of 4096 bytes.
                 for (int i = 0; i < 300; ++i) prefs.setString("key" + std::to_string(i), std::string(40, 'v'));
             }
             std::string bytes = readFile(f);
             ASSERT_GT(bytes.size(), 3 * 4096u);
             // Offset 8192 is the start of the third page, where its header lies. The file keeps
             // its length and its first page, so neither its size nor its opening bytes give the
             // damage away.
             bytes.replace(2 * 4096, 64, std::string(64, '\xee'));
             writeFile(f, bytes);
         }},
        // Opens and reads, yet no statement of ours can run on it.
        {"a table rule naming a function that does not exist",
         [this](const fs::path& f) {
             { Preferences(f, log_).setInt("coins", 5); }
             // Editing the stored table definition directly skips the parsing that a normal schema
             // change goes through, so the unknown function is met only when the table is next
             // used.
             execSql(f, "PRAGMA writable_schema=ON; UPDATE sqlite_schema SET sql = replace(sql, 'CHECK (', "
                        "'CHECK (no_such_function(kind) AND ') WHERE name = 'prefs';");
         }},
        // A valid rule that rejects our rows: every later write would fail while the store looked sound.
        {"a table rule that rejects our rows",
         [this](const fs::path& f) {
             { Preferences(f, log_).setString("name", "Ada"); }
             // The stored row is a string, so it still fits the altered rule and reading finds
             // nothing wrong. The rule's other branch, now asking for kind 0, is the one that
             // refuses new rows.
             execSql(f, "PRAGMA writable_schema=ON; UPDATE sqlite_schema SET sql = replace(sql, 'kind = 1 AND', "
                        "'kind = 0 AND') WHERE name = 'prefs';");
         }},
        {"a trigger beside our table",
         [this](const fs::path& f) {
             { Preferences(f, log_).setInt("coins", 5); }
             // The definition of the prefs table is untouched here, yet this trigger would empty
             // the table after an insert.
             execSql(f, "CREATE TRIGGER t AFTER INSERT ON prefs BEGIN DELETE FROM prefs; END;");
         }},
        // It would load as text, but a write of the same key would add a second row beside it.
        {"a key stored as bytes",
         [this](const fs::path& f) {
             { Preferences(f, log_).setInt("coins", 5); }
             // SQLite never treats a blob and a text as equal, even with the same bytes, so the
             // key would not clash with a text "coins".
             execSql(f, "UPDATE prefs SET key = CAST(key AS BLOB);");
         }},
        // SQLite reads the missing byte as zero: the value would come back changed, without an error.
        {"cut by one byte",
         [this](const fs::path& f) {
             { Preferences(f, log_).setString("coins", "120"); }
             // Two pages of 4096 bytes. The exact size is asserted so that 8191 is certain to be
             // one byte short of a whole page.
             ASSERT_EQ(fs::file_size(f), 8192u);
             fs::resize_file(f, 8191);
         }},
        {"cut by one byte, 65536-byte pages",
         [this](const fs::path& f) {
             { Preferences(f, log_).setInt("coins", 5); }
             // The header's two-byte field cannot hold 65536, so SQLite stores 1 for it. A size
             // check that took the field literally would find any length to be a whole number of
             // pages and miss the cut.
             changePageSize(f, 65536);
             fs::resize_file(f, fs::file_size(f) - 1);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(file_.parent_path());
        fs::create_directories(file_.parent_path());
        c.make(file_);
        // Taken after the damage and before Preferences sees the file, so it is the exact content
        // that has to turn up under the aside name.
        const std::string original = readFile(file_);
        // Several cases open a Preferences on log_ while building their store; messages from that
        // must not count against the open under test.
        errors_.clear();

        {
            Preferences prefs(file_, log_);
            const fs::path aside = file_.string() + ".corrupt-1";
            ASSERT_TRUE(fs::exists(aside));
            EXPECT_EQ(readFile(aside), original);
            // None of these stores had a log; whatever opening them made is not worth keeping.
            for (const char* suffix : {"-wal", "-shm", "-journal"})
                EXPECT_FALSE(fs::exists(aside.string() + suffix)) << suffix;
            // One event, one message, and it has to name both the store and the place where the
            // old file went, so that a person can find it.
            ASSERT_EQ(errors_.size(), 1u) << errorsText();
            EXPECT_NE(errors_[0].find(file_.string()), std::string::npos) << errors_[0];
            EXPECT_NE(errors_[0].find(aside.string()), std::string::npos) << errors_[0];
            EXPECT_TRUE(prefs.persistent());
            EXPECT_FALSE(prefs.hasKey("coins"));
            EXPECT_FALSE(prefs.hasKey("key0"));
            prefs.setInt("fresh", 1);
        }
        // The replacement has to be a sound store itself: it opens with the new value, and the
        // error count stays at one.
        Preferences reopened(file_, log_);
        EXPECT_EQ(reopened.getInt("fresh"), 1);
        EXPECT_EQ(errors_.size(), 1u) << errorsText();
    }
}

// The store is damaged twice. The first round takes ".corrupt-1", so the second has to move on to
// ".corrupt-2" without overwriting it. Different seeds, and 9000 bytes for the log against 5000
// for the files, make any mix-up visible.
TEST_F(PreferencesTest, EachCorruptionTakesTheNextFreeNameWithItsLog) {
    const fs::path first = file_.string() + ".corrupt-1";
    const fs::path second = file_.string() + ".corrupt-2";
    fs::create_directories(file_.parent_path());
    writeFile(file_, garbage(1));
    { Preferences(file_, log_).setInt("a", 1); }

    // The second damaged store has a log beside it; it holds data and must travel with the file.
    writeFile(file_, garbage(2));
    writeFile(file_.string() + "-wal", garbage(3, 9000));
    {
        Preferences prefs(file_, log_);
        // "a" was saved in the replacement store that garbage(2) has since overwritten, so finding
        // it would mean that old data leaked into the new store.
        EXPECT_FALSE(prefs.hasKey("a"));
    }
    EXPECT_EQ(readFile(first), garbage(1));
    EXPECT_EQ(readFile(second), garbage(2));
    EXPECT_EQ(readFile(second.string() + "-wal"), garbage(3, 9000));
    EXPECT_EQ(errors_.size(), 2u) << errorsText();
}

// Sound stores that a size or page check could mistake for damaged ones.
TEST_F(PreferencesTest, SoundStoresOfUnusualShapeAreKept) {
    struct Case {
        const char* name;
        std::function<void(const fs::path&)> make;
        int coins;  // getInt("coins", -1) after opening
    };
    // The temporary closes at the end of the statement, leaving the store free for changePageSize
    // or a direct edit.
    const auto withCoins = [this](const fs::path& f) { Preferences(f, log_).setInt("coins", 120); };
    const std::vector<Case> cases = {
        {"an empty file", [](const fs::path& f) { writeFile(f, ""); }, -1},
        {"512-byte pages", [&](const fs::path& f) { withCoins(f); changePageSize(f, 512); }, 120},
        {"65536-byte pages", [&](const fs::path& f) { withCoins(f); changePageSize(f, 65536); }, 120},
        {"the log holds pages the file does not have yet",
         [&](const fs::path& f) {
             withCoins(f);
             // The 300 rows hold 60 characters each, about 18000 bytes, so the database described
             // by the log is longer than the file beside it. The file still says 120 and the log
             // says 121; reading 121 proves that the log was used.
             execSqlLeavingTheLog(f, "UPDATE prefs SET int_value = 121 WHERE key = 'coins';"
                                     "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 300) "
                                     "INSERT INTO prefs SELECT 'key' || i, 2, NULL, printf('%.60c', 'v') FROM n;");
         },
         121},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(file_.parent_path());
        fs::create_directories(file_.parent_path());
        c.make(file_);
        errors_.clear();
        {
            Preferences prefs(file_, log_);
            EXPECT_TRUE(prefs.persistent());
            EXPECT_EQ(prefs.getInt("coins", -1), c.coins);
            // Being readable is not enough: the store must also accept a write that lasts until
            // the reopening below.
            prefs.setInt("fresh", 1);
        }
        EXPECT_FALSE(fs::exists(file_.string() + ".corrupt-1"));
        Preferences reopened(file_, log_);
        EXPECT_EQ(reopened.getInt("coins", -1), c.coins);
        EXPECT_EQ(reopened.getInt("fresh"), 1);
        EXPECT_EQ(errorsText(), "");
    }
}

// A sound store that this run may not write: its values are read, the file and everything beside
// it stay as they are, and one message says that changes will not last.
TEST_F(PreferencesTest, StoreThatCannotBeWrittenIsReadAndLeftAsItIs) {
    const fs::path folder = file_.parent_path();
    const fs::path log = file_.string() + "-wal";
    const fs::path shm = file_.string() + "-shm";
    struct Case {
        const char* name;
        std::function<void()> make;  // after the store is written
        // The paths handed to WithoutWriteAccess. They have to exist once make has run, which is
        // why the log and shared memory are listed just for the case that leaves them behind.
        std::vector<fs::path> readOnly;
        int coins;
        // Does nothing by default, since the permission cases are undone by the guard. Cases that
        // put an obstacle beside the store remove it here.
        std::function<void()> unblock = [] {};  // lets the next run write again
    };
    const std::vector<Case> cases = {
        {"a read-only mount", [] {}, {folder, file_}, 120},
        {"a read-only store file", [] {}, {file_}, 120},
        {"a read-only folder", [] {}, {folder}, 120},
        {"a read-only mount where a killed run left the newest values in the log",
         [&] { execSqlLeavingTheLog(file_, "UPDATE prefs SET int_value = 121 WHERE key = 'coins'"); },
         {folder, file_, log, shm},
         121},
        {"a folder where the log should be", [&] { fs::create_directories(log / "inside"); }, {}, 120,
         [&] { fs::remove_all(log); }},
        {"a link where the log should be", [&] { fs::create_symlink(dir_ / "elsewhere", log); }, {}, 120,
         [&] { fs::remove(log); }},
        {"a folder where the shared memory should be", [&] { fs::create_directories(shm); }, {}, 120,
         [&] { fs::remove_all(shm); }},
        {"a folder where the rollback journal should be", [&] { fs::create_directories(file_.string() + "-journal"); },
         {}, 120, [&] { fs::remove_all(file_.string() + "-journal"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(folder);
        {
            Preferences prefs(file_, log_);
            prefs.setInt("coins", 120);
            prefs.setString("name", "Ada");
        }
        c.make();
        // Taken after the obstacle is in place, so the obstacle itself also has to survive
        // untouched.
        const auto before = folderContents(folder);
        errors_.clear();
        {
            // Declared before the store, so it is destroyed after it: the store also closes
            // without write access, and anything it tried to tidy up on closing would be stopped
            // or show in the comparison below.
            WithoutWriteAccess guard(c.readOnly);
            Preferences prefs(file_, log_);
            EXPECT_FALSE(prefs.persistent());
            EXPECT_EQ(prefs.getInt("coins"), c.coins);
            EXPECT_EQ(prefs.getString("name"), "Ada");
            ASSERT_EQ(errors_.size(), 1u) << errorsText();
            EXPECT_NE(errors_[0].find(file_.string()), std::string::npos) << errors_[0];
            EXPECT_NE(errors_[0].find("will not be saved"), std::string::npos) << errors_[0];

            // The game plays on: changes hold for the run, without a complaint each.
            prefs.setInt("coins", 500);
            prefs.deleteKey("name");
            EXPECT_EQ(prefs.getInt("coins"), 500);
            EXPECT_FALSE(prefs.hasKey("name"));
            EXPECT_EQ(errors_.size(), 1u) << errorsText();
        }
        // By now the store is closed and the permissions are back. An extra log, a changed byte or
        // a missing entry would make the maps differ.
        EXPECT_EQ(folderContents(folder), before);

        c.unblock();
        Preferences later(file_, log_);
        EXPECT_TRUE(later.persistent());
        // The run above set 500 and deleted "name", but neither was saved, so the next writable
        // run finds the values from before.
        EXPECT_EQ(later.getInt("coins"), c.coins);
        EXPECT_EQ(later.getString("name"), "Ada");
        EXPECT_EQ(errors_.size(), 1u) << errorsText();
    }
}

// Nowhere to keep the file: the run goes on in memory, the path is left as it was.
TEST_F(PreferencesTest, StoreThatCannotBeCreatedWorksInMemory) {
    struct Case {
        const char* name;
        fs::path file;
        std::function<void()> make;
    };
    const fs::path blocker = dir_ / "blocker";
    // Neither path can become a file: the first would need a regular file to act as a folder, the
    // second is a folder with something in it.
    const std::vector<Case> cases = {
        {"parent is a regular file", blocker / "player.db", [&] { writeFile(blocker, "not a folder"); }},
        {"path is a folder", dir_ / "folder.db", [&] { fs::create_directories(dir_ / "folder.db" / "inside"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.make();
        errors_.clear();
        int reported = 0;
        {
            Preferences prefs(c.file, log_);
            // Subscribed after the open, so it counts the changes made below, which never reach a
            // disk.
            prefs.subscribe([&](const Preferences::Change&) { ++reported; });
            EXPECT_FALSE(prefs.persistent());
            ASSERT_EQ(errors_.size(), 1u) << errorsText();
            EXPECT_NE(errors_[0].find(c.file.string()), std::string::npos) << errors_[0];
            prefs.setInt("coins", 3);
            prefs.setString("name", "Ada");
            prefs.deleteKey("name");
            EXPECT_EQ(prefs.getInt("coins"), 3);
            EXPECT_FALSE(prefs.hasKey("name"));
        }
        // Two sets and the deletion of an existing key make three reports: hooks also fire for a
        // store that lives in memory.
        EXPECT_EQ(reported, 3);
        EXPECT_EQ(errors_.size(), 1u) << "only the open should complain:\n" << errorsText();
        EXPECT_FALSE(fs::exists(c.file.string() + ".corrupt-1"));
    }
    // The obstacles belong to someone else as far as the store knows, so they must be neither
    // replaced nor moved aside.
    EXPECT_EQ(readFile(blocker), "not a folder");
    EXPECT_TRUE(fs::exists(dir_ / "folder.db" / "inside"));
}

// Another process holds the write lock past the wait: the write fails, is logged, and the value
// stays readable for the rest of the run.
TEST_F(PreferencesTest, FailedWriteIsLoggedAndKeptInMemory) {
    Preferences prefs(file_, log_);
    prefs.setInt("kept", 1);
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(file_.c_str(), &other), SQLITE_OK);
    // BEGIN IMMEDIATE takes the write lock at once, without needing a write of its own. A plain
    // BEGIN would take no lock yet, and the setInt below would succeed.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);

    prefs.setInt("coins", 5);

    // The message has to tell which file, which key and why, so that the lost write can be traced.
    ASSERT_EQ(errors_.size(), 1u) << errorsText();
    EXPECT_NE(errors_[0].find(file_.string()), std::string::npos) << errors_[0];
    EXPECT_NE(errors_[0].find("coins"), std::string::npos) << errors_[0];
    EXPECT_NE(errors_[0].find("locked"), std::string::npos) << errors_[0];
    EXPECT_EQ(prefs.getInt("coins"), 5);

    // Gives the lock back. The following setInt has to go through without a new message, which
    // shows that one failed write does not make later ones fail.
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    prefs.setInt("later", 2);
    EXPECT_EQ(errors_.size(), 1u) << errorsText();
}

}  // namespace
