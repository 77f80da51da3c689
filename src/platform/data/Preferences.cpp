#include "platform/data/Preferences.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <limits>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>

#include "platform/core/FileChecks.h"

namespace engine {

namespace {

namespace fs = std::filesystem;

// Marks the file as ours, so a foreign SQLite database at our path is "wrong schema", not "empty".
constexpr int kApplicationId = 0x54524C50;  // "TRLP"
constexpr int kSchemaVersion = 1;
constexpr int kKindInt = 1;
constexpr int kKindString = 2;

// Exactly one value column is set, the one `kind` names; integrity_check verifies the CHECK, so a
// row that breaks it makes the file corrupt rather than silently unreadable.
constexpr const char* kCreateSchema = R"sql(
BEGIN;
CREATE TABLE prefs(
  key        TEXT PRIMARY KEY NOT NULL,
  kind       INTEGER NOT NULL,
  int_value  INTEGER,
  text_value TEXT,
  CHECK ((kind = 1 AND typeof(int_value) = 'integer' AND text_value IS NULL) OR
         (kind = 2 AND typeof(text_value) = 'text' AND int_value IS NULL))
) WITHOUT ROWID;
PRAGMA application_id = 1414679632;
PRAGMA user_version = 1;
COMMIT;
)sql";

// Automatic checkpoints are off (see prepareForWrites). One runs on open and on close; during the
// run the checkpoint thread is asked for one each time the log grows by this many frames (a frame is
// one 4 KiB page, a typical write adds one).
constexpr int kCheckpointFrames = 1000;

// A log this long means writes never paused long enough for the checkpoint thread to copy all of it
// (the log only restarts once every frame is copied). Then the main thread checkpoints itself: it is
// the only writer, so that checkpoint completes, at the price of one stall. About 16 MB.
constexpr int kLogLimitFrames = 4 * kCheckpointFrames;

// The game is the only writer, so this never waits in practice; if a second copy of the game holds
// the write lock for a moment, a short wait beats a write that is lost.
constexpr int kBusyTimeoutMs = 200;

bool isRegularFile(const fs::path& p) {
    std::error_code ec;
    return fs::is_regular_file(p, ec);
}

bool exists(const fs::path& p) {
    std::error_code ec;
    return fs::exists(fs::symlink_status(p, ec));
}

// A regular file itself, not a link to one.
bool isPlainFile(const fs::path& p) {
    std::error_code ec;
    return fs::is_regular_file(fs::symlink_status(p, ec));
}

std::string errnoText(int err) { return std::error_code(err, std::generic_category()).message(); }

// SQLite's text for a read-only folder is the one for a read-only file; say which it is.
std::string describe(sqlite3* db, int rc) {
    if (db && sqlite3_extended_errcode(db) == SQLITE_READONLY_DIRECTORY) return "its folder is read-only";
    return db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
}

// SQLite opens the companion files itself and, rightly, will not use a link or a folder in their
// place. Such a name stops every write but says nothing about the store, which is read without it.
std::string blockedCompanion(const fs::path& file) {
    for (const char* suffix : {"-wal", "-shm", "-journal"}) {
        const fs::path p = file.string() + suffix;
        std::error_code ec;
        const fs::file_status status = fs::symlink_status(p, ec);
        if (ec || !fs::exists(status) || fs::is_regular_file(status)) continue;
        const char* what = fs::is_symlink(status) ? "a link" : fs::is_directory(status) ? "a folder" : "a special file";
        return p.string() + " is " + what + ", not a file";
    }
    return {};
}

// A file name as an SQLite URI, for the options only a URI can give.
std::string fileUri(const fs::path& file, std::string_view query) {
    std::string uri = "file:";
    for (unsigned char c : file.string()) {
        if (std::isalnum(c) || c == '/' || c == '-' || c == '_' || c == '.' || c == '~') {
            uri += static_cast<char>(c);
        } else {
            constexpr char kHex[] = "0123456789ABCDEF";
            uri += '%';
            uri += kHex[c >> 4];
            uri += kHex[c & 15];
        }
    }
    uri += '?';
    uri += query;
    return uri;
}

}  // namespace

// Copies the log back into the database on a thread and connection of its own. A checkpoint fsyncs
// the log and the database, 5 to 10 ms on this kind of disk: far too long to sit inside a frame. A
// PASSIVE checkpoint takes no lock a writer waits for, so the main thread keeps committing meanwhile.
class Preferences::Checkpointer {
public:
    static std::unique_ptr<Checkpointer> start(const std::filesystem::path& file, std::string& why) {
        sqlite3* db = nullptr;
        if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK ||
            sqlite3_exec(db, "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr) != SQLITE_OK) {
            why = db ? sqlite3_errmsg(db) : "out of memory";
            sqlite3_close(db);
            return nullptr;
        }
        try {
            return std::unique_ptr<Checkpointer>(new Checkpointer(db));
        } catch (const std::system_error& e) {
            why = e.what();
            sqlite3_close(db);
            return nullptr;
        }
    }

    ~Checkpointer() {
        {
            std::lock_guard lock(mutex_);
            stop_ = true;
        }
        wake_.notify_one();
        thread_.join();
        sqlite3_close(db_);
    }

    void request() {
        {
            std::lock_guard lock(mutex_);
            due_ = true;
        }
        wake_.notify_one();
    }

    // Cancels a pending request and waits for a running pass to end (one fsync at most), so the
    // caller can checkpoint without this thread holding the checkpoint lock.
    void waitIdle() {
        std::unique_lock lock(mutex_);
        due_ = false;
        idle_.wait(lock, [this] { return !running_; });
    }

    // The message of the last failed checkpoint, once: logging stays on the main thread.
    std::string takeFailure() {
        std::lock_guard lock(mutex_);
        return std::exchange(failure_, {});
    }

private:
    explicit Checkpointer(sqlite3* db) : db_(db), thread_([this] { loop(); }) {}

    void loop() {
        std::unique_lock lock(mutex_);
        while (true) {
            wake_.wait(lock, [this] { return due_ || stop_; });
            if (stop_) return;
            due_ = false;
            running_ = true;
            lock.unlock();
            std::string failure = copyLog();
            lock.lock();
            running_ = false;
            idle_.notify_all();
            if (!failure.empty()) failure_ = std::move(failure);
        }
    }

    // The log restarts only once every frame in it is copied, and the game may write while a pass
    // runs. Passes repeat until one finds no new frames; each copies only what arrived during the
    // one before, so unless writes keep coming faster than an fsync the second or third is the
    // last. Writes that never pause are what kLogLimitFrames is for.
    std::string copyLog() {
        int previousLog = -1;
        for (int pass = 0; pass < 3; ++pass) {
            int log = 0;
            const int rc = sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_PASSIVE, &log, nullptr);
            // Busy: the writer was mid-commit or the main thread is checkpointing; a later pass or
            // request tries again.
            if (rc == SQLITE_BUSY) continue;
            if (rc != SQLITE_OK) return sqlite3_errmsg(db_);
            if (log == previousLog || stopping()) break;
            previousLog = log;
        }
        return {};
    }

    bool stopping() {
        std::lock_guard lock(mutex_);
        return stop_;
    }

    sqlite3* db_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    bool due_ = false;
    bool running_ = false;
    bool stop_ = false;
    std::string failure_;
    std::thread thread_;  // last: starts once everything above is ready
};

struct Preferences::OpenResult {
    //  - Corrupt: the file cannot be used as our store. It is moved aside.
    //  - Denied: we may not write the file, its folder or a companion file, or reading the disk
    //    failed. That says nothing about the content: the store is read, not replaced.
    //  - Unavailable: trouble of this run only (locked by another process, disk full, no memory).
    enum class Status { Ok, Corrupt, Denied, Unavailable } status = Status::Ok;
    std::string reason;
    bool ok() const { return status == Status::Ok; }

    // What a failed SQLite call says about the file. Content SQLite cannot use as our store is
    // corrupt whatever code it comes with: a stored schema naming a function that does not exist
    // fails with a plain SQLITE_ERROR.
    static OpenResult failure(sqlite3* db, int rc, const std::string& context = {}) {
        return {statusOf(rc), context + describe(db, rc)};
    }
    static Status statusOf(int rc) {
        switch (rc & 0xff) {
            case SQLITE_CANTOPEN:
            case SQLITE_PERM:
            case SQLITE_READONLY:
            case SQLITE_AUTH:
            case SQLITE_IOERR: return Status::Denied;
            case SQLITE_BUSY:
            case SQLITE_LOCKED:
            case SQLITE_NOMEM:
            case SQLITE_FULL:
            case SQLITE_INTERRUPT:
            case SQLITE_PROTOCOL:
            case SQLITE_SCHEMA:
            case SQLITE_NOLFS: return Status::Unavailable;
            default: return Status::Corrupt;
        }
    }
};

Preferences::Preferences(std::filesystem::path file, Log& log) : file_(std::move(file)), log_(log) { open(); }

Preferences::~Preferences() { closeDb(); }

// ---- Opening ---------------------------------------------------------------------------------
//
// The rules, in order:
//  1. A store we may not write (read-only file, folder or mount; a link or folder where a companion
//     file belongs) is read as it is and nothing on disk is touched: the run keeps its changes in
//     memory and one message says they will not be saved.
//  2. A store that is damaged or cannot be used as ours (not SQLite, another program's database,
//     a schema our statements cannot run on, a size that is not whole pages, a value of the wrong
//     kind) is moved aside with its log and the game starts with a fresh one, and says so.
//  3. Anything else (no folder, a locked or full disk) leaves the run in memory, and says so.

void Preferences::open() {
    using S = OpenResult::Status;
    const std::string where = file_.string();
    std::error_code ec;
    if (file_.has_parent_path()) fs::create_directories(file_.parent_path(), ec);
    if (ec) {
        log_.error("preferences: cannot create the folder for " + where + ": " + ec.message() +
                   "; changes will last only for this run");
        return;
    }

    OpenResult result = connect(Access::ReadWrite);
    if (result.status == S::Denied) {
        const std::string denied = result.reason;
        closeDb();
        result = connect(Access::ReadOnly);
        if (result.ok()) {
            closeDb();
            log_.error("preferences: " + where + " cannot be written (" + denied +
                       "); its values are loaded, but changes made in this run will not be saved");
            return;
        }
        if (result.status != S::Corrupt) result = {S::Unavailable, denied + "; reading it: " + result.reason};
    }
    if (result.status == S::Corrupt) {
        closeDb();
        fs::path aside;
        std::string why;
        if (!moveAside(aside, why)) {
            log_.error("preferences: " + where + " is unreadable or corrupt (" + result.reason +
                       ") and could not be moved aside (" + why + "); changes will last only for this run");
            return;
        }
        log_.error("preferences: " + where + " was unreadable or corrupt (" + result.reason + "); moved it to " +
                   aside.string() + " and started a fresh store");
        result = connect(Access::ReadWrite);
    }
    if (!result.ok()) {
        closeDb();
        log_.error("preferences: cannot use " + where + " (" + result.reason + "); changes will last only for this run");
    }
}

Preferences::OpenResult Preferences::connect(Access access) {
    using S = OpenResult::Status;
    created_ = false;
    const bool existed = isRegularFile(file_);
    if (existed)
        if (std::string why = engine::sqliteSizeProblem(file_); !why.empty()) return {S::Corrupt, why};
    const std::string blocked = blockedCompanion(file_);
    OpenResult result;
    if (access == Access::ReadWrite) {
        if (!blocked.empty()) return {S::Denied, blocked};
        result = openForWriting(existed);
        if (result.ok()) result = loadValues(access, !existed);
        if (result.ok()) {
            result = prepareForWrites();
            // Only saving failed, and for a reason of this run: what was loaded stays readable.
            if (result.status == S::Unavailable) return result;
        }
    } else {
        // The log is read only when it holds something: a read-only connection that reads the log
        // needs the shared-memory file, which a read-only folder cannot give it, and leaves -wal and
        // -shm behind in a writable one. Without a log the file is the whole store, and `immutable`
        // reads just that and creates nothing. (Should reading the log fail, the file alone is read;
        // the log stays on disk for the next run that may write.)
        const fs::path log = file_.string() + "-wal";
        std::vector<std::string> uris;
        if (blocked.empty() && isRegularFile(log) && engine::fileSizeOrZero(log) > 0) uris.push_back(fileUri(file_, "mode=ro"));
        uris.push_back(fileUri(file_, "mode=ro&immutable=1"));
        for (const std::string& uri : uris) {
            closeDb();
            values_.clear();
            const int flags = SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX;
            const int rc = sqlite3_open_v2(uri.c_str(), &db_, flags, nullptr);
            result = rc == SQLITE_OK ? loadValues(access, false) : OpenResult::failure(db_, rc);
            if (result.status != S::Denied) break;
        }
    }
    if (!result.ok()) values_.clear();
    return result;
}

Preferences::OpenResult Preferences::openForWriting(bool existed) {
    using S = OpenResult::Status;
    const int rc = sqlite3_open_v2(file_.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                                   nullptr);
    if (rc != SQLITE_OK) {
        // Not being able to create a missing file is no reason to move anything aside.
        if (!existed) return {S::Unavailable, describe(db_, rc)};
        return OpenResult::failure(db_, rc);
    }
    sqlite3_busy_timeout(db_, kBusyTimeoutMs);
    // Until the file has passed its checks nothing may write to it, not even the checkpoint SQLite
    // runs on close: a damaged file must reach its aside name exactly as we found it.
    sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    // SQLite falls back to reading a file it may not write; found now, before a read makes a log.
    if (sqlite3_db_readonly(db_, "main") == 1) return {S::Denied, "the file is read-only"};
    return {};
}

namespace {

// Runs a one-column query and gives its first row; returns the SQLite result code.
int queryFirst(sqlite3* db, const char* sql, std::string* text, sqlite3_int64* number) {
    sqlite3_stmt* statement = nullptr;
    int rc = sqlite3_prepare_v2(db, sql, -1, &statement, nullptr);
    if (rc == SQLITE_OK) {
        rc = sqlite3_step(statement);
        if (rc == SQLITE_ROW) {
            if (text) {
                const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
                *text = p ? p : "";
            }
            if (number) *number = sqlite3_column_int64(statement, 0);
            rc = SQLITE_OK;
        } else if (rc == SQLITE_DONE) {
            rc = SQLITE_OK;
        }
    }
    sqlite3_finalize(statement);
    return rc;
}

}  // namespace

// The CREATE TABLE statement of kCreateSchema as SQLite keeps it in sqlite_schema: its text from
// "CREATE TABLE" up to the statement's end, without the semicolon.
static const std::string& ourTableSql() {
    static const std::string sql = [] {
        std::string all = kCreateSchema;
        const auto begin = all.find("CREATE TABLE");
        return all.substr(begin, all.find(';', begin) - begin);
    }();
    return sql;
}

// Checks that the file is our store (giving a new, empty file our schema when it may write) and
// loads every value. `created`: there was no file before this open made one. Still empty, and
// with no journal or log that SQLite would read into it, it has nothing to check (a first launch
// skips four queries).
Preferences::OpenResult Preferences::loadValues(Access access, bool created) {
    using S = OpenResult::Status;
    sqlite3_int64 applicationId = 0, version = 0, objects = 0;
    const bool empty = created && engine::fileSizeOrZero(file_) == 0 && !exists(file_.string() + "-journal") &&
                       !exists(file_.string() + "-wal");
    if (!empty) {
        std::string verdict;
        if (int rc = queryFirst(db_, "PRAGMA integrity_check(1)", &verdict, nullptr); rc != SQLITE_OK)
            return OpenResult::failure(db_, rc);
        if (verdict != "ok") return {S::Corrupt, "integrity check: " + verdict};
        if (int rc = queryFirst(db_, "PRAGMA application_id", nullptr, &applicationId); rc != SQLITE_OK)
            return OpenResult::failure(db_, rc);
        if (int rc = queryFirst(db_, "PRAGMA user_version", nullptr, &version); rc != SQLITE_OK)
            return OpenResult::failure(db_, rc);
        if (int rc = queryFirst(db_, "SELECT count(*) FROM sqlite_schema", nullptr, &objects); rc != SQLITE_OK)
            return OpenResult::failure(db_, rc);
    }

    if (applicationId == 0 && objects == 0) {
        // A new (or empty) file: it holds no values, and gets our schema if we may write. The log
        // comes first, so the schema is one commit into it like every later write; created in the
        // rollback journal and switched to the log afterwards it cost eight fsyncs. The switch
        // itself (the file's first page) is written without fsyncs and with its rollback journal
        // in memory (no journal file made and removed again): it holds no value, and a power cut
        // or a kill in it leaves at worst a file the next open moves aside, empty as it was.
        if (access == Access::ReadOnly) return {};
        if (int rc = sqlite3_exec(db_, "PRAGMA synchronous=OFF; PRAGMA journal_mode=MEMORY", nullptr, nullptr, nullptr);
            rc != SQLITE_OK)
            return OpenResult::failure(db_, rc);
        if (OpenResult r = useWriteAheadLog(); !r.ok()) return r;
        created_ = true;
        if (int rc = sqlite3_exec(db_, kCreateSchema, nullptr, nullptr, nullptr); rc != SQLITE_OK) {
            OpenResult r = OpenResult::failure(db_, rc, "cannot create the table: ");
            sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
            return r;
        }
        return {};
    }
    if (applicationId != kApplicationId)
        return {S::Corrupt, "not a preference store: application_id " + std::to_string(applicationId)};
    if (version != kSchemaVersion) return {S::Corrupt, "unknown schema version " + std::to_string(version)};
    // The schema must be ours to the letter: a table rule that rejects our rows, or a trigger, would
    // make every later write fail (or do something else) while the store looked sound.
    std::string storedTable;
    if (int rc = queryFirst(db_, "SELECT sql FROM sqlite_schema WHERE type = 'table' AND name = 'prefs'",
                            &storedTable, nullptr);
        rc != SQLITE_OK)
        return OpenResult::failure(db_, rc);
    if (objects != 1 || storedTable != ourTableSql()) return {S::Corrupt, "the stored schema is not ours"};

    sqlite3_stmt* select = nullptr;
    int rc = sqlite3_prepare_v2(db_, "SELECT key, kind, int_value, text_value FROM prefs", -1, &select, nullptr);
    // Our application id but no usable table is a wrong schema.
    if (rc != SQLITE_OK) return OpenResult::failure(db_, rc);

    OpenResult result;
    while ((rc = sqlite3_step(select)) == SQLITE_ROW) {
        // A key of another type would load as text but never match the rows our writes make.
        if (sqlite3_column_type(select, 0) != SQLITE_TEXT) {
            result = {S::Corrupt, "a key that is not text"};
            break;
        }
        const auto* keyText = reinterpret_cast<const char*>(sqlite3_column_text(select, 0));
        std::string key(keyText ? keyText : "", static_cast<size_t>(sqlite3_column_bytes(select, 0)));
        const int kind = sqlite3_column_int(select, 1);
        const sqlite3_int64 number = sqlite3_column_int64(select, 2);
        if (kind == kKindInt && sqlite3_column_type(select, 2) == SQLITE_INTEGER &&
            number >= std::numeric_limits<int>::min() && number <= std::numeric_limits<int>::max()) {
            values_.insert_or_assign(std::move(key), static_cast<int>(number));
        } else if (kind == kKindString && sqlite3_column_type(select, 3) == SQLITE_TEXT) {
            const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(select, 3));
            values_.insert_or_assign(std::move(key),
                                     std::string(p, static_cast<size_t>(sqlite3_column_bytes(select, 3))));
        } else {
            result = {S::Corrupt, "invalid value for key \"" + key + "\""};
            break;
        }
    }
    if (result.ok() && rc != SQLITE_DONE) result = OpenResult::failure(db_, rc);
    sqlite3_finalize(select);
    return result;
}

Preferences::OpenResult Preferences::useWriteAheadLog() {
    using S = OpenResult::Status;
    std::string mode;
    if (int rc = queryFirst(db_, "PRAGMA journal_mode=WAL", &mode, nullptr); rc != SQLITE_OK)
        return OpenResult::failure(db_, rc, "cannot switch to write-ahead logging: ");
    if (mode != "wal") return {S::Unavailable, "cannot switch to write-ahead logging (journal mode " + mode + ")"};

    // What must hold is that a write survives the process being killed right after it returns, not
    // a power cut. In WAL mode with synchronous=NORMAL a commit is a write() into the log and no
    // fsync: once write() returns the frame is in the kernel's page cache, which outlives the
    // process, and the next open replays it. Only checkpoints fsync, and they are rare (see below).
    // The log file keeps its length when it restarts (overwriting blocks is cheaper than growing the
    // file again); the checkpoint threshold bounds it, and closing removes it.
    if (int rc = sqlite3_exec(db_, "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr); rc != SQLITE_OK)
        return OpenResult::failure(db_, rc);
    return {};
}

Preferences::OpenResult Preferences::prepareForWrites() {
    // A store this open created is in the log already.
    if (!created_)
        if (OpenResult r = useWriteAheadLog(); !r.ok()) return r;

    // Our statements must compile against the stored schema; one that does not (say, a table rule
    // calling a function that does not exist) makes the store unusable as ours, which is corruption.
    const std::pair<const char*, sqlite3_stmt**> statements[] = {
        {"REPLACE INTO prefs(key, kind, int_value, text_value) VALUES(?1, ?2, ?3, ?4)", &upsert_},
        {"DELETE FROM prefs WHERE key = ?1", &deleteOne_},
        {"DELETE FROM prefs", &deleteEvery_},
    };
    for (auto [sql, statement] : statements) {
        if (int rc = sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, statement, nullptr); rc != SQLITE_OK)
            return OpenResult::failure(db_, rc);
    }
    // The file is ours and sound: from here on closing may checkpoint it.
    sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);

    // Our hook replaces SQLite's automatic checkpoint, which would otherwise run inside every
    // thousandth commit; we only record the log length and decide ourselves (checkpointIfDue).
    sqlite3_wal_hook(
        db_,
        [](void* frames, sqlite3*, const char*, int count) {
            *static_cast<int*>(frames) = count;
            return SQLITE_OK;
        },
        &walFrames_);

    // Fold in whatever a killed run left in the log, so this run starts with a short one. Failing
    // here costs only a longer log. A store this open created holds only its schema there.
    if (!created_) sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
    checkpointAt_ = kCheckpointFrames;
    // The checkpoint thread starts with the first checkpoint: most runs never write a thousand
    // frames, and its connection and thread were a tenth of the store's open.
    checkpointerTried_ = false;
    return {};
}

void Preferences::startCheckpointer() {
    checkpointerTried_ = true;
    std::string why;
    checkpointer_ = Checkpointer::start(file_, why);
    if (!checkpointer_)
        log_.error("preferences: checkpoints of " + file_.string() + " will run on the main thread (" + why + ")");
}

void Preferences::closeDb() {
    if (checkpointer_) {
        logCheckpointFailure();
        checkpointer_.reset();
    }
    for (sqlite3_stmt** statement : {&upsert_, &deleteOne_, &deleteEvery_}) {
        sqlite3_finalize(*statement);
        *statement = nullptr;
    }
    if (!db_) return;
    // Closing the last connection checkpoints the log into the database and removes it.
    if (sqlite3_close(db_) != SQLITE_OK)
        log_.error("preferences: closing " + file_.string() + " failed: " + sqlite3_errmsg(db_));
    db_ = nullptr;
}

bool Preferences::moveAside(std::filesystem::path& aside, std::string& why) const {
    const std::string base = file_.string();
    // Bounded: a folder with ten thousand aside files has a problem no number will fix.
    for (int n = 1; n <= 10000; ++n) {
        const std::string candidate = base + ".corrupt-" + std::to_string(n);
        if (exists(candidate) || exists(candidate + "-wal") || exists(candidate + "-journal")) continue;
        if (int err = engine::renameNoReplace(base, candidate); err != 0) {
            if (err == EEXIST) continue;
            why = "renaming to " + candidate + ": " + errnoText(err);
            return false;
        }
        // The logs belong to the file and travel with it: SQLite would delete a log it finds beside
        // the fresh, empty store, and the log may hold the most recent values. An empty one holds
        // nothing (usually our own open made it) and is removed. A link or folder of that name is
        // not the store's and stays where it is.
        std::error_code ignored;
        for (const char* suffix : {"-wal", "-journal"}) {
            if (!isPlainFile(base + suffix)) continue;
            if (engine::fileSizeOrZero(base + suffix) == 0) {
                fs::remove(base + suffix, ignored);
                continue;
            }
            if (int err = engine::renameNoReplace(base + suffix, candidate + suffix); err != 0) {
                why = "renaming " + base + suffix + ": " + errnoText(err);
                return false;
            }
        }
        // The shared-memory index holds nothing the log does not; SQLite rebuilds it.
        if (isPlainFile(base + "-shm")) fs::remove(base + "-shm", ignored);
        aside = candidate;
        return true;
    }
    why = "no free aside name";
    return false;
}

// ---- Reading ---------------------------------------------------------------------------------

int Preferences::getInt(std::string_view key, int defaultValue) const {
    auto it = values_.find(key);
    if (it == values_.end()) return defaultValue;
    const int* value = std::get_if<int>(&it->second);
    return value ? *value : defaultValue;
}

std::string Preferences::getString(std::string_view key, std::string_view defaultValue) const {
    auto it = values_.find(key);
    if (it != values_.end())
        if (const std::string* value = std::get_if<std::string>(&it->second)) return *value;
    return std::string(defaultValue);
}

bool Preferences::hasKey(std::string_view key) const { return values_.find(key) != values_.end(); }

// ---- Writing ---------------------------------------------------------------------------------

void Preferences::setInt(std::string_view key, int value) {
    store(key, value);
    notify({Change::Kind::Int, key, value, {}});
}

void Preferences::setString(std::string_view key, std::string_view value) {
    store(key, std::string(value));
    notify({Change::Kind::String, key, 0, value});
}

void Preferences::deleteKey(std::string_view key) {
    auto it = values_.find(key);
    const bool present = it != values_.end();
    if (present) values_.erase(it);
    // Deleted on disk even when absent here: a delete that failed earlier in the run must not let
    // the key come back next run.
    if (db_) {
        sqlite3_bind_text64(deleteOne_, 1, key.data(), key.size(), SQLITE_STATIC, SQLITE_UTF8);
        run(deleteOne_, key);
    }
    if (present) notify({Change::Kind::Delete, key, 0, {}});
}

void Preferences::deleteAll() {
    values_.clear();
    if (db_) run(deleteEvery_, {});
    notify({Change::Kind::DeleteAll, {}, 0, {}});
}

void Preferences::store(std::string_view key, Value value) {
    // Heterogeneous find first: a key already present costs no allocation.
    auto it = values_.find(key);
    if (it == values_.end())
        it = values_.emplace(std::string(key), std::move(value)).first;
    else
        it->second = std::move(value);
    persistValue(key, it->second);
}

void Preferences::persistValue(std::string_view key, const Value& value) {
    if (!db_) return;
    sqlite3_bind_text64(upsert_, 1, key.data(), key.size(), SQLITE_STATIC, SQLITE_UTF8);
    if (const int* number = std::get_if<int>(&value)) {
        sqlite3_bind_int(upsert_, 2, kKindInt);
        sqlite3_bind_int(upsert_, 3, *number);
        sqlite3_bind_null(upsert_, 4);
    } else {
        const std::string& text = std::get<std::string>(value);
        sqlite3_bind_int(upsert_, 2, kKindString);
        sqlite3_bind_null(upsert_, 3);
        sqlite3_bind_text64(upsert_, 4, text.data(), text.size(), SQLITE_STATIC, SQLITE_UTF8);
    }
    run(upsert_, key);
}

// One statement is one transaction: the change is in the log when this returns.
void Preferences::run(sqlite3_stmt* statement, std::string_view key) {
    const int rc = sqlite3_step(statement);
    if (rc != SQLITE_DONE) {
        const std::string what = statement == deleteEvery_ ? "the deletion of every key" : "\"" + std::string(key) + "\"";
        log_.error("preferences: could not save " + what + " to " + file_.string() + ": " + sqlite3_errmsg(db_) +
                   "; the change is kept for this run");
    }
    sqlite3_reset(statement);
    sqlite3_clear_bindings(statement);
    checkpointIfDue();
}

void Preferences::checkpointIfDue() {
    // The log restarted after a complete checkpoint: back to the first threshold.
    if (walFrames_ < kCheckpointFrames) checkpointAt_ = kCheckpointFrames;
    if (walFrames_ < checkpointAt_) return;
    // A reader elsewhere can keep part of the log alive so that no checkpoint finishes; the next
    // attempt then comes a threshold later, not on every write.
    checkpointAt_ = walFrames_ + kCheckpointFrames;
    if (!checkpointerTried_) startCheckpointer();
    if (checkpointer_ && walFrames_ < kLogLimitFrames) {
        logCheckpointFailure();
        checkpointer_->request();
        return;
    }
    // At the limit the main thread waits for a running pass of the checkpoint thread to end and then
    // copies the rest and restarts the log itself, so the log stays bounded however loaded the
    // machine is. That stall happens only when writes never pause.
    const bool atLimit = walFrames_ >= kLogLimitFrames;
    if (atLimit && checkpointer_) checkpointer_->waitIdle();
    const int mode = atLimit ? SQLITE_CHECKPOINT_RESTART : SQLITE_CHECKPOINT_PASSIVE;
    const int rc = sqlite3_wal_checkpoint_v2(db_, nullptr, mode, nullptr, nullptr);
    // Busy: the checkpoint thread is in the middle of a pass; try again on the next write.
    if (rc == SQLITE_BUSY) checkpointAt_ = walFrames_ + 1;
    else if (rc != SQLITE_OK)
        log_.error("preferences: checkpoint of " + file_.string() + " failed: " + sqlite3_errmsg(db_));
}

void Preferences::logCheckpointFailure() {
    if (std::string failure = checkpointer_->takeFailure(); !failure.empty())
        log_.error("preferences: checkpoint of " + file_.string() + " failed: " + failure);
}

// ---- Hooks -----------------------------------------------------------------------------------

int Preferences::subscribe(std::function<void(const Change&)> hook) {
    hooks_.push_back({nextHookId_, std::move(hook)});
    return nextHookId_++;
}

void Preferences::unsubscribe(int id) {
    std::erase_if(hooks_, [id](const Subscriber& s) { return s.id == id; });
}

void Preferences::notify(const Change& change) {
    if (hooks_.empty()) return;
    // Copy: a hook may subscribe or unsubscribe while we iterate.
    auto hooks = hooks_;
    for (auto& s : hooks) s.hook(change);
}

}  // namespace engine
