/*
 * Runs document operations as jobs on one SQLite connection and hands their results back on the
 * caller's thread. submit() queues a job, work() runs it on the worker and stores the delivery it
 * returns, and poll() waits for the jobs asked for so far and runs their deliveries. dbMutex_
 * guards the connection and mutex_ guards the queues and counters; the worker lets go of one
 * before it takes the other. Without a worker, submit() runs the job itself and due_ holds the
 * delivery until poll().
 */
#include "platform/store/EmbeddedStore.h"

#include <sqlite3.h>

#include <map>

#include "platform/core/BackgroundThread.h"
#include "platform/store/SqliteFile.h"

namespace store {

namespace {

// The update time is one counter per file, raised by each commit: a precondition on it detects any
// write in between, from this process or another.
constexpr SqliteSchema kSchema{0x54524C44, 1, R"sql(
BEGIN;
CREATE TABLE documents(
  collection  TEXT NOT NULL,
  id          TEXT NOT NULL,
  fields      TEXT NOT NULL,
  update_time INTEGER NOT NULL,
  PRIMARY KEY (collection, id)
) WITHOUT ROWID;
CREATE TABLE clock(only INTEGER PRIMARY KEY CHECK (only = 0), last INTEGER NOT NULL);
INSERT INTO clock VALUES (0, 0);
PRAGMA application_id = 1414679620;
PRAGMA user_version = 1;
COMMIT;
)sql"};

// Owns one prepared statement for its scope. A failed prepare leaves st null, so callers test it
// before stepping; finalizing null does nothing.
struct Statement {
    sqlite3_stmt* st = nullptr;
    Statement(sqlite3* db, const char* sql) { sqlite3_prepare_v2(db, sql, -1, &st, nullptr); }
    ~Statement() { sqlite3_finalize(st); }
    Statement& text(int i, const std::string& s) {
        // SQLITE_TRANSIENT makes SQLite copy the bytes, because some arguments are temporaries
        // (the dumped fields in apply) that are gone before the step. Parameter numbers start at
        // 1.
        sqlite3_bind_text(st, i, s.data(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
        return *this;
    }
    Statement& integer(int i, sqlite3_int64 v) {
        sqlite3_bind_int64(st, i, v);
        return *this;
    }
};

}  // namespace

EmbeddedStore::EmbeddedStore(std::filesystem::path file, engine::Log& log) : file_(std::move(file)) {
    db_ = openSqliteFile(file_, kSchema, "the embedded document store", log);
    persistent_ = db_ != nullptr;
    // The in-memory database gets the same schema, so the statements below work unchanged; its
    // contents end with this object.
    if (!db_) {
        sqlite3_open(":memory:", &db_);
        execute(db_, kSchema.create);
    }
    // If the thread can't start, worker_ stays unjoinable, and that is what submit(), poll() and
    // the destructor test to take the path without a thread.
    try {
        worker_ = std::thread([this] { work(); });
    } catch (const std::exception& e) {
        log.error("store: cannot start the thread of " + describe() + " (" + e.what() +
                  "); its commits run in the frame this run");
    }
}

EmbeddedStore::~EmbeddedStore() {
    if (worker_.joinable()) {
        {
            // Set under the lock, or the worker could test its condition, miss the flag and then
            // sleep through the notify.
            std::lock_guard lock(mutex_);
            stop_ = true;
        }
        wake_.notify_one();
        // What was asked for is done first: a commit the caller was told nothing of may be
        // applied or not, but never half.
        worker_.join();
    }
    // Closed only after the join, when no job can still be using the connection.
    sqlite3_close(db_);
}

void EmbeddedStore::submit(Job job) {
    if (!worker_.joinable()) {
        std::lock_guard db(dbMutex_);
        due_.push_back(job());
        return;
    }
    {
        std::lock_guard lock(mutex_);
        jobs_.push_back(std::move(job));
        // Raised under the same lock as the push, so asked_ counts exactly the jobs queued; poll()
        // relies on that to know how many results to wait for.
        ++asked_;
    }
    wake_.notify_one();
}

void EmbeddedStore::work() {
    engine::runAsBackgroundThread();
    std::unique_lock lock(mutex_);
    while (true) {
        // The condition is tested before sleeping, so a job queued while the worker was busy is
        // not missed. With stop_ set the loop still empties jobs_ before it returns.
        wake_.wait(lock, [&] { return stop_ || !jobs_.empty(); });
        if (jobs_.empty()) return;  // stopping, and nothing left
        Job job = std::move(jobs_.front());
        jobs_.pop_front();
        // Released while the job runs, so submit() can queue more without waiting for a
        // transaction.
        lock.unlock();
        std::function<void()> deliver;
        {
            std::lock_guard db(dbMutex_);
            deliver = job();
        }
        job = nullptr;  // what it held goes here, on this thread
        lock.lock();
        // One worker takes from the front and appends at the back, so results_ keeps the order of
        // the requests.
        results_.push_back(std::move(deliver));
        ++answered_;
        finished_.notify_all();
    }
}

std::string EmbeddedStore::describe() const { return "the embedded store " + file_.string(); }

Status EmbeddedStore::read(const DocumentPath& path, Document& out) {
    // std::mutex is not recursive: code already inside a job holds dbMutex_ and must call
    // readHeld() instead.
    std::lock_guard db(dbMutex_);
    return readHeld(path, out);
}

Status EmbeddedStore::readHeld(const DocumentPath& path, Document& out) {
    out = Document{};
    Statement q(db_, "SELECT fields, update_time FROM documents WHERE collection = ?1 AND id = ?2");
    if (!q.st) return Status::error(Code::Internal, describe() + ": " + sqlite3_errmsg(db_));
    q.text(1, path.collection).text(2, path.id);
    const int rc = sqlite3_step(q.st);
    // A missing document is no error: the status is Ok and out keeps exists false.
    if (rc == SQLITE_DONE) return {};
    if (rc != SQLITE_ROW) return Status::error(Code::Unavailable, describe() + ": " + sqlite3_errmsg(db_));
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(q.st, 0));
    // With exceptions off, broken JSON parses to a discarded value, which is not an object, so one
    // test covers both broken text and a wrong type.
    Fields fields = Fields::parse(text ? text : "", nullptr, false);
    if (!fields.is_object())
        return Status::error(Code::Internal, describe() + ": the fields of " + path.text() + " are unreadable");
    out.exists = true;
    out.fields = std::move(fields);
    out.updateTime = sqlite3_column_int64(q.st, 1);
    return {};
}

void EmbeddedStore::get(const DocumentPath& path, GetDone done) {
    // The outer function runs on the worker and fills doc; the one it returns is run by poll() and
    // only calls done.
    submit([this, path, done = std::move(done)]() mutable -> std::function<void()> {
        Document doc;
        Status status = readHeld(path, doc);
        return [done = std::move(done), status = std::move(status), doc = std::move(doc)] { done(status, doc); };
    });
}

void EmbeddedStore::list(const std::string& collection, ListDone done) {
    submit([this, collection, done = std::move(done)]() mutable -> std::function<void()> {
        std::vector<std::pair<std::string, Document>> out;
        Status status;
        Statement q(db_, "SELECT id, fields, update_time FROM documents WHERE collection = ?1 ORDER BY id");
        if (!q.st) status = Status::error(Code::Internal, describe() + ": " + sqlite3_errmsg(db_));
        else q.text(1, collection);
        // Skipped altogether when the prepare failed, as status is then already an error.
        while (status.ok()) {
            const int rc = sqlite3_step(q.st);
            if (rc == SQLITE_DONE) break;
            if (rc != SQLITE_ROW) {
                status = Status::error(Code::Unavailable, describe() + ": " + sqlite3_errmsg(db_));
                break;
            }
            const auto* id = reinterpret_cast<const char*>(sqlite3_column_text(q.st, 0));
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(q.st, 1));
            Document doc;
            doc.fields = Fields::parse(text ? text : "", nullptr, false);
            if (!doc.fields.is_object()) continue;  // unreadable: a report shows what it can
            doc.exists = true;
            doc.updateTime = sqlite3_column_int64(q.st, 2);
            out.emplace_back(id ? id : "", std::move(doc));
        }
        return [done = std::move(done), status, out = std::move(out)] { done(status, out); };
    });
}

void EmbeddedStore::commit(std::vector<Write> writes, CommitDone done) {
    // The vector is moved out when called, so this maker yields its writes just once.
    commitMade([writes = std::move(writes)]() mutable { return std::move(writes); }, std::move(done));
}

void EmbeddedStore::commitMade(MakeWrites make, CommitDone done) {
    submit([this, make = std::move(make), done = std::move(done)]() mutable -> std::function<void()> {
        const std::vector<Write> writes = make();
        // The size is checked before apply() opens a transaction, so a refused commit never takes
        // the write lock.
        Status status = writes.size() > kMaxWritesPerCommit
                            ? Status::error(Code::InvalidArgument, "a commit holds at most 500 writes, not " +
                                                                       std::to_string(writes.size()))
                            : apply(writes);
        return [done = std::move(done), status = std::move(status)] { done(status); };
    });
}

// One transaction: every document the writes touch is read once, changed in memory in write order,
// and written back with the commit's update time.
Status EmbeddedStore::apply(const std::vector<Write>& writes) {
    std::string error;
    if (!execute(db_, "BEGIN IMMEDIATE", &error)) return Status::error(Code::Unavailable, describe() + ": " + error);
    // The Status argument is built before the ROLLBACK runs, so its sqlite3_errmsg text describes
    // the failing statement and not the rollback.
    auto fail = [&](Status s) {
        execute(db_, "ROLLBACK");
        return s;
    };
    sqlite3_int64 time = 0;
    {
        Statement q(db_, "SELECT last FROM clock WHERE only = 0");
        if (!q.st || sqlite3_step(q.st) != SQLITE_ROW)
            return fail(Status::error(Code::Internal, describe() + ": its clock is unreadable"));
        // One time serves the whole commit: with last at 41, every document it writes gets 42.
        time = sqlite3_column_int64(q.st, 0) + 1;
    }
    std::map<std::pair<std::string, std::string>, Document> touched;
    for (const Write& w : writes) {
        auto key = std::make_pair(w.document.collection, w.document.id);
        auto it = touched.find(key);
        // A second write to the same document works on what the first left in memory: two
        // increments by 1 on a count of 5 store 7.
        if (it == touched.end()) {
            Document doc;
            if (Status s = readHeld(w.document, doc); !s.ok()) return fail(s);
            it = touched.emplace(key, std::move(doc)).first;
        }
        // No row has been changed at this point, but the rollback is still needed to end the
        // transaction and free the lock.
        if (Status s = applyWrite(w, it->second); !s.ok()) return fail(s);
    }
    for (const auto& [key, doc] : touched) {
        if (!doc.exists) {
            Statement del(db_, "DELETE FROM documents WHERE collection = ?1 AND id = ?2");
            del.text(1, key.first).text(2, key.second);
            // Deleting a row that was never there also ends in SQLITE_DONE, so removing a missing
            // document succeeds.
            if (!del.st || sqlite3_step(del.st) != SQLITE_DONE)
                return fail(Status::error(Code::Unavailable, describe() + ": " + sqlite3_errmsg(db_)));
            continue;
        }
        Statement up(db_,
                     "INSERT INTO documents(collection, id, fields, update_time) VALUES (?1, ?2, ?3, ?4) "
                     "ON CONFLICT(collection, id) DO UPDATE SET fields = excluded.fields, "
                     "update_time = excluded.update_time");
        // Text that is not UTF-8 is stored with U+FFFD in its place rather than refused: the count survives.
        up.text(1, key.first).text(2, key.second).text(3, doc.fields.dump(-1, ' ', false, Fields::error_handler_t::replace)).integer(4, time);
        if (!up.st || sqlite3_step(up.st) != SQLITE_DONE)
            return fail(Status::error(Code::Unavailable, describe() + ": " + sqlite3_errmsg(db_)));
    }
    // The clock moves in the same transaction as the rows, so a rollback takes both back and a
    // committed time is not given out twice.
    Statement tick(db_, "UPDATE clock SET last = ?1 WHERE only = 0");
    tick.integer(1, time);
    if (!tick.st || sqlite3_step(tick.st) != SQLITE_DONE || !execute(db_, "COMMIT", &error))
        return fail(Status::error(Code::Unavailable, describe() + ": " + (error.empty() ? sqlite3_errmsg(db_) : error)));
    return {};
}

void EmbeddedStore::poll() {
    // Only what was asked for when the poll began: an operation a callback starts answers next time.
    std::deque<std::function<void()>> now;
    now.swap(due_);
    if (worker_.joinable()) {
        std::unique_lock lock(mutex_);
        const std::uint64_t target = asked_;
        // Counters, not queue sizes, decide the wait: with asked_ at 7 and delivered_ at 4, it
        // sleeps until answered_ reaches 7 and takes three results.
        finished_.wait(lock, [&] { return answered_ >= target; });
        for (; delivered_ < target; ++delivered_) {
            now.push_back(std::move(results_.front()));
            results_.pop_front();
        }
    }
    // Run with mutex_ released, as a callback may call submit(), which locks it.
    for (auto& deliver : now) deliver();
}

}  // namespace store
