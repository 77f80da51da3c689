#include "platform/store/Outbox.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <random>

#include "platform/core/FileChecks.h"
#include "platform/store/OutboxJournal.h"
#include "platform/store/SqliteFile.h"

namespace store {

namespace {

// AUTOINCREMENT: a sequence number is never given out twice in a file's life, not even after the
// queue empties, because it names the entry's receipt in the store (see StoreClient.h).
constexpr SqliteSchema kSchema{0x54524C4F, 1, R"sql(
BEGIN;
CREATE TABLE origin(only INTEGER PRIMARY KEY CHECK (only = 0), id TEXT NOT NULL);
CREATE TABLE entries(seq INTEGER PRIMARY KEY AUTOINCREMENT, body TEXT NOT NULL);
PRAGMA application_id = 1414679631;
PRAGMA user_version = 1;
COMMIT;
)sql"};

std::string randomOrigin() {
    std::random_device device;
    std::string out;
    constexpr char kHex[] = "0123456789abcdef";
    for (int i = 0; i < 4; ++i) {
        const unsigned v = device();
        for (int b = 0; b < 8; ++b) out += kHex[(v >> (b * 4)) & 15];
    }
    return out;
}

// The common entry (plain text, no fields, no precondition) written straight as the text the JSON
// library would give, which is most of a post's cost otherwise; false leaves it to the library.
bool plainString(std::string& out, const std::string& s) {
    for (unsigned char c : s)
        if (c < 0x20 || c >= 0x7f || c == '"' || c == '\\') return false;
    out += '"';
    out += s;
    out += '"';
    return true;
}

bool plainPath(std::string& out, const FieldPath& path) {
    out += '[';
    for (std::size_t i = 0; i < path.size(); ++i) {
        if (i) out += ',';
        if (!plainString(out, path[i])) return false;
    }
    out += ']';
    return true;
}

bool plainBody(const std::vector<Write>& writes, const std::string& note, std::string& out) {
    // Keys in the library's (sorted) order.
    out += "{\"note\":";
    if (!plainString(out, note)) return false;
    out += ",\"writes\":[";
    for (std::size_t i = 0; i < writes.size(); ++i) {
        const Write& w = writes[i];
        if (w.precondition.kind != Precondition::Kind::None || !w.fields.is_object() || !w.fields.empty()) return false;
        if (i) out += ',';
        out += "{\"collection\":";
        if (!plainString(out, w.document.collection)) return false;
        out += ",\"fields\":{},\"id\":";
        if (!plainString(out, w.document.id)) return false;
        if (!w.increments.empty()) {
            out += ",\"increments\":[";
            for (std::size_t k = 0; k < w.increments.size(); ++k) {
                if (k) out += ',';
                out += "{\"by\":" + std::to_string(w.increments[k].by) + ",\"field\":";
                if (!plainPath(out, w.increments[k].field)) return false;
                out += '}';
            }
            out += ']';
        }
        if (w.mask) {
            out += ",\"mask\":[";
            for (std::size_t k = 0; k < w.mask->size(); ++k) {
                if (k) out += ',';
                if (!plainPath(out, (*w.mask)[k])) return false;
            }
            out += ']';
        }
        out += '}';
    }
    out += "]}";
    return true;
}

std::string bodyOf(const std::vector<Write>& writes, const std::string& note) {
    std::string plain;
    plain.reserve(256);
    if (plainBody(writes, note, plain)) return plain;
    nlohmann::json list = nlohmann::json::array();
    for (const Write& w : writes) list.push_back(w.toJson());
    return nlohmann::json{{"writes", std::move(list)}, {"note", note}}.dump(-1, ' ', false,
                                                                            nlohmann::json::error_handler_t::replace);
}

bool parseBody(const std::string& text, OutboxEntry& entry) {
    const nlohmann::json body = nlohmann::json::parse(text, nullptr, false);
    if (!body.is_object() || !body.contains("writes") || !body["writes"].is_array() || !body.contains("note") ||
        !body["note"].is_string())
        return false;
    for (const auto& w : body["writes"]) {
        auto write = Write::fromJson(w);
        if (!write) return false;
        entry.writes.push_back(std::move(*write));
    }
    entry.note = body["note"].get<std::string>();
    return true;
}

std::int64_t lastSequence(sqlite3* db) {
    std::int64_t last = 0;
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "SELECT seq FROM sqlite_sequence WHERE name = 'entries'", -1, &st, nullptr);
    if (st && sqlite3_step(st) == SQLITE_ROW) last = sqlite3_column_int64(st, 0);
    sqlite3_finalize(st);
    return last;
}

// One transaction: the records (by their own sequence numbers, so a record copied twice is one
// row), then the removals. AUTOINCREMENT keeps the highest number even when both happen at once.
bool insertAndRemove(sqlite3* db, const std::vector<std::pair<std::int64_t, std::string_view>>& rows,
                     std::int64_t removeThrough, std::string& error) {
    if (!execute(db, "BEGIN IMMEDIATE", &error)) return false;
    bool ok = true;
    if (!rows.empty()) {
        sqlite3_stmt* st = nullptr;
        ok = sqlite3_prepare_v2(db, "INSERT OR IGNORE INTO entries(seq, body) VALUES (?1, ?2)", -1, &st, nullptr) ==
             SQLITE_OK;
        for (std::size_t i = 0; ok && i < rows.size(); ++i) {
            sqlite3_bind_int64(st, 1, rows[i].first);
            sqlite3_bind_text(st, 2, rows[i].second.data(), static_cast<int>(rows[i].second.size()), SQLITE_STATIC);
            ok = sqlite3_step(st) == SQLITE_DONE;
            sqlite3_reset(st);
        }
        if (!ok) error = sqlite3_errmsg(db);
        sqlite3_finalize(st);
    }
    if (ok && removeThrough > 0)
        ok = execute(db, ("DELETE FROM entries WHERE seq <= " + std::to_string(removeThrough)).c_str(), &error);
    if (ok) ok = execute(db, "COMMIT", &error);
    if (!ok) execute(db, "ROLLBACK");
    return ok;
}

// The body's place in a journal record (see OutboxJournal.h).
std::string_view bodyOfRecord(const std::string& record) {
    return std::string_view(record).substr(16, record.size() - 20);
}

}  // namespace

Outbox::Outbox(std::filesystem::path file, engine::Log& log) : file_(std::move(file)), log_(log) {
    db_ = openSqliteFile(file_, kSchema, "the outbox", log_);
    if (db_) replayJournal();
    load();
    if (!db_) return;
    openJournal();
    // The mover finds them in the journal; without it, they are handed over.
    if (!journal_) pending_ = std::move(unreplayed_);
    unreplayed_.clear();
    mover_ = std::thread([this] { moverLoop(); });
}

Outbox::~Outbox() {
    if (mover_.joinable()) {
        {
            std::lock_guard lock(mutex_);
            stop_ = true;
        }
        wake_.notify_one();
        mover_.join();
        // What the last pass could not commit stays in the journal for the next run.
        if (!failure_.empty())
            log_.error("store: cannot copy posts into the outbox " + file_.string() + " (" + failure_ +
                       "); they stay in its journal for the next run");
    }
    for (int fd : fds_)
        if (fd >= 0) ::close(fd);
    sqlite3_close(db_);
}

std::string Outbox::journalRecord(std::int64_t seq, const std::vector<Write>& writes, const std::string& note) {
    return journal::encode(seq, bodyOf(writes, note));
}

void Outbox::replayJournal() {
    const std::int64_t last = lastSequence(db_);
    std::vector<journal::Record> records;
    for (const std::filesystem::path& f : journal::files(file_)) {
        journal::Contents c = journal::read(f);
        if (c.state == journal::Contents::State::Unreadable) {
            // Left as it is: it may hold posts a later run can read.
            log_.error("store: cannot read the outbox journal " + f.string() + " (" + c.problem +
                       "); posts wait for the outbox's own commit this run");
            journalBlocked_ = true;
            continue;
        }
        if (c.state == journal::Contents::State::Torn) {
            log_.info("store: dropped a record cut short at the end of the outbox journal " + f.string() + " (" +
                      c.problem + "): a post whose write never finished, so never acknowledged");
            // Records appended after it must not look like damage to the next run.
            std::error_code ec;
            std::filesystem::resize_file(f, c.wholeBytes, ec);
        }
        if (c.state == journal::Contents::State::Damaged) {
            std::filesystem::path aside;
            int err = EEXIST;
            for (int n = 1; n < 1000 && err == EEXIST; ++n) {
                aside = f.string() + ".corrupt-" + std::to_string(n);
                err = engine::renameNoReplace(f, aside);
            }
            const std::string kept = std::to_string(c.records.size()) + " whole records before it";
            if (err == 0) {
                log_.error("store: the outbox journal " + f.string() + " was damaged (" + c.problem + "); kept the " +
                           kept + " and moved it to " + aside.string());
            } else {
                // Appending after the damage would hide every later record from the next run.
                log_.error("store: the outbox journal " + f.string() + " is damaged (" + c.problem + ") and could not "
                           "be moved aside (" + std::strerror(err) + "); kept the " + kept +
                           " and posts wait for the outbox's own commit this run");
                journalBlocked_ = true;
            }
        }
        for (journal::Record& r : c.records)
            if (r.seq > last) records.push_back(std::move(r));
    }
    if (records.empty()) {
        journalClean_ = true;
        return;
    }
    // Two files, each in order; the numbers decide.
    std::stable_sort(records.begin(), records.end(), [](const auto& a, const auto& b) { return a.seq < b.seq; });
    std::vector<std::pair<std::int64_t, std::string_view>> rows;
    for (const journal::Record& r : records)
        if (rows.empty() || rows.back().first != r.seq) rows.emplace_back(r.seq, r.body);
    std::string error;
    if (insertAndRemove(db_, rows, 0, error)) {
        journalClean_ = true;
        return;
    }
    // They stay in the journal, and the mover tries again.
    log_.error("store: cannot copy the journal's " + std::to_string(rows.size()) + " posts into the outbox " +
               file_.string() + " (" + error + "); they are kept and tried again");
    for (const auto& [seq, text] : rows) unreplayed_.push_back({seq, journal::encode(seq, text)});
}

void Outbox::openJournal() {
    const auto paths = journal::files(file_);
    std::string why;
    for (int i = 0; i < 2 && why.empty() && !journalBlocked_; ++i) {
        // Emptied only once what it held is in the file.
        const int flags = O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | (journalClean_ ? O_TRUNC : 0);
        fds_[i] = ::open(paths[i].c_str(), flags, 0644);
        struct stat st {};
        if (fds_[i] < 0 || ::fstat(fds_[i], &st) != 0)
            why = paths[i].string() + ": " + std::strerror(errno);
        else
            sizes_[i] = static_cast<std::uintmax_t>(st.st_size);
    }
    journal_ = why.empty() && !journalBlocked_;
    if (!why.empty())
        log_.error("store: cannot use the outbox journal (" + why +
                   "); each post waits for the outbox's own commit this run");
    if (!journal_) {
        for (int& fd : fds_)
            if (fd >= 0) ::close(std::exchange(fd, -1));
        return;
    }
    current_ = 0;
    otherEmpty_ = sizes_[1] == 0;
}

void Outbox::load() {
    if (!db_) {
        origin_ = randomOrigin();
        return;
    }
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db_, "SELECT id FROM origin WHERE only = 0", -1, &st, nullptr);
    if (st && sqlite3_step(st) == SQLITE_ROW) origin_ = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
    sqlite3_finalize(st);
    if (origin_.empty()) {
        origin_ = randomOrigin();
        const std::string sql = "INSERT INTO origin VALUES (0, '" + origin_ + "')";
        execute(db_, sql.c_str());
    }

    std::vector<std::int64_t> unreadable;
    auto add = [&](std::int64_t seq, const std::string& text) {
        OutboxEntry entry;
        entry.seq = seq;
        if (!parseBody(text, entry)) {
            // Nothing can send it; its text in the log is all that can be kept of it.
            log_.error("store: the outbox " + file_.string() + " holds an unreadable entry " + std::to_string(seq) +
                       ", dropped: " + text.substr(0, 300));
            unreadable.push_back(seq);
            return;
        }
        entry.id = origin_ + "-" + std::to_string(entry.seq);
        entries_.push_back(std::move(entry));
    };
    sqlite3_prepare_v2(db_, "SELECT seq, body FROM entries ORDER BY seq", -1, &st, nullptr);
    while (st && sqlite3_step(st) == SQLITE_ROW) {
        const auto* body = reinterpret_cast<const char*>(sqlite3_column_text(st, 1));
        add(sqlite3_column_int64(st, 0), body ? body : "");
    }
    sqlite3_finalize(st);
    for (std::int64_t seq : unreadable) execute(db_, ("DELETE FROM entries WHERE seq = " + std::to_string(seq)).c_str());
    // The file's own counter decides the next number, so an id is never reused.
    nextSeq_ = lastSequence(db_) + 1;
    // Records the replay could not commit: queued now, committed by the mover.
    unreadable.clear();
    for (const Pending& p : unreplayed_) {
        add(p.seq, std::string(bodyOfRecord(p.record)));
        nextSeq_ = std::max(nextSeq_, p.seq + 1);
    }
    std::erase_if(unreplayed_, [&](const Pending& p) {
        return std::find(unreadable.begin(), unreadable.end(), p.seq) != unreadable.end();
    });
}

bool Outbox::append(std::vector<Write> writes, std::string note) {
    OutboxEntry entry;
    bool saved = false;
    if (db_) {
        entry.seq = nextSeq_++;
        std::string record = journal::encode(entry.seq, bodyOf(writes, note));
        int writeError = 0;
        {
            std::lock_guard lock(mutex_);
            if (journal_) {
                const int fd = fds_[current_];
                const ssize_t n = ::write(fd, record.data(), record.size());
                if (n == static_cast<ssize_t>(record.size())) {
                    saved = true;
                    sizes_[current_] += record.size();
                } else {
                    writeError = n < 0 ? errno : ENOSPC;
                    // A part of a record would hide the records after it; the entry goes on to the
                    // file through the mover.
                    if (n > 0 && ::ftruncate(fd, static_cast<off_t>(sizes_[current_])) != 0) journal_ = false;
                }
            }
            // The mover reads the journal itself; only a record it can't find there is handed over.
            if (!saved) pending_.push_back({entry.seq, std::move(record)});
        }
        if (writeError != 0) {
            log_.error("store: cannot add to the outbox journal of " + file_.string() + " (" +
                       std::strerror(writeError) + "); the write is queued and goes to the outbox file when it can");
            wake_.notify_one();
        }
        // Not in the journal: durable once the mover has committed it (bounded, so a file that
        // refuses commits costs a frame a second, not the game).
        if (!saved) saved = flush(1.0);
        entry.id = origin_ + "-" + std::to_string(entry.seq);
    } else {
        entry.seq = entries_.empty() ? nextSeq_ : std::max(nextSeq_, entries_.back().seq + 1);
        nextSeq_ = entry.seq + 1;
        // An entry kept only in memory gets an id no file entry can have.
        entry.id = origin_ + "-" + std::to_string(entry.seq) + "m" + randomOrigin();
    }
    entry.writes = std::move(writes);
    entry.note = std::move(note);
    entries_.push_back(std::move(entry));
    return saved;
}

void Outbox::removeThrough(std::int64_t seq) {
    while (!entries_.empty() && entries_.front().seq <= seq) entries_.pop_front();
    if (!db_) return;
    // A removal that never reaches the file only means the entries are sent again next run, where
    // their receipts make the store skip them.
    std::lock_guard lock(mutex_);
    removeThrough_ = std::max(removeThrough_, seq);
}

void Outbox::poll() {
    if (!mover_.joinable()) return;
    std::string failure;
    bool work = false;
    {
        std::lock_guard lock(mutex_);
        failure = std::exchange(failure_, {});
        work = !pending_.empty() || removeThrough_ > removed_ || (journal_ && (sizes_[current_] > 0 || !otherEmpty_));
    }
    if (work) wake_.notify_one();
    if (!failure.empty())
        log_.error("store: cannot copy posts into the outbox " + file_.string() + " (" + failure +
                   "); they stay in its journal and are tried again");
}

bool Outbox::flush(double seconds) {
    if (!mover_.joinable()) return db_ != nullptr;
    std::unique_lock lock(mutex_);
    const std::uint64_t generation = ++asked_;
    wake_.notify_one();
    return moved_.wait_for(lock, std::chrono::duration<double>(seconds), [&] { return done_ >= generation; });
}

void Outbox::moverLoop() {
    const auto paths = journal::files(file_);
    std::vector<Pending> carry;  // handed over, not yet committed
    bool failing = false;
    std::unique_lock lock(mutex_);
    while (true) {
        const auto idle = [&] {
            return pending_.empty() && carry.empty() && removeThrough_ <= removed_ &&
                   (!journal_ || (sizes_[current_] == 0 && otherEmpty_));
        };
        if (failing)
            wake_.wait_for(lock, std::chrono::milliseconds(250), [&] { return stop_; });
        else
            wake_.wait_for(lock, std::chrono::milliseconds(250), [&] { return stop_ || asked_ > done_ || !idle(); });
        if (stop_ && (idle() || failing)) return;
        const std::uint64_t generation = asked_;
        std::vector<Pending> handed;
        handed.swap(pending_);
        const std::int64_t target = removeThrough_;
        // Appends go on in the other file, so the one taken can be read here and emptied after the
        // commit.
        if (journal_ && otherEmpty_ && sizes_[current_] > 0) {
            current_ ^= 1;
            otherEmpty_ = false;
        }
        const int taken = current_ ^ 1;  // not written by appends while the lock is free
        const bool readTaken = journal_ && !otherEmpty_;
        const std::int64_t removedBefore = removed_;
        lock.unlock();

        for (Pending& p : handed) carry.push_back(std::move(p));
        handed.clear();
        std::string error;
        journal::Contents contents;
        if (readTaken) {
            contents = journal::read(paths[taken]);
            if (contents.state != journal::Contents::State::Clean)
                error = "its journal " + paths[taken].string() + " changed under it (" + contents.problem + ")";
        }
        bool ok = true;
        if (!carry.empty() || !contents.records.empty() || target > removedBefore) {
            std::vector<std::pair<std::int64_t, std::string_view>> rows;
            rows.reserve(carry.size() + contents.records.size());
            for (const journal::Record& r : contents.records) rows.emplace_back(r.seq, r.body);
            for (const Pending& p : carry) rows.emplace_back(p.seq, bodyOfRecord(p.record));
            ok = insertAndRemove(db_, rows, target > removedBefore ? target : 0, error);
        }
        // Every record of the file taken is committed now; one that read wrong is kept for the
        // next run's replay, which moves it aside.
        bool emptied = false;
        if (ok && readTaken && error.empty()) {
            emptied = ::ftruncate(fds_[taken], 0) == 0;
            if (!emptied) error = std::string("cannot empty its journal: ") + std::strerror(errno);
        }
        if (ok) carry.clear();

        lock.lock();
        if (ok) {
            removed_ = std::max(removed_, target);
            if (emptied) {
                sizes_[taken] = 0;
                otherEmpty_ = true;
            }
            done_ = generation;
            if (!error.empty() && !failing) failure_ = error;
            failing = !error.empty();
        } else {
            // Once per outage.
            if (!failing) failure_ = error;
            failing = true;
        }
        moved_.notify_all();
    }
}

}  // namespace store
