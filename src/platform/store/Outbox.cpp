#include "platform/store/Outbox.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <charconv>
#include <cstring>
#include <random>

#include "platform/core/BackgroundThread.h"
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
        if (w.remove || w.precondition.kind != Precondition::Kind::None || !w.fields.is_object() || !w.fields.empty())
            return false;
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

// A counter step's body, as plainBody makes it for step.write(), into a buffer of the caller's:
// the bytes written, or 0 when a text needs the JSON library or the buffer is too small.
std::size_t counterBody(const CounterStep& step, std::string_view note, char* out, std::size_t room) {
    std::size_t at = 0;
    bool ok = true;
    auto put = [&](std::string_view s) {
        if (!ok || s.size() > room - at) {
            ok = false;
            return;
        }
        std::memcpy(out + at, s.data(), s.size());
        at += s.size();
    };
    auto quoted = [&](std::string_view s) {
        for (unsigned char c : s)
            if (c < 0x20 || c >= 0x7f || c == '"' || c == '\\') ok = false;
        put("\"");
        put(s);
        put("\"");
    };
    char by[24];
    const auto [end, error] = std::to_chars(by, by + sizeof by, step.by);
    put("{\"note\":");
    quoted(note);
    put(",\"writes\":[{\"collection\":");
    quoted(step.collection);
    put(",\"fields\":{},\"id\":");
    quoted(step.document);
    put(",\"increments\":[{\"by\":");
    put(std::string_view(by, static_cast<std::size_t>(end - by)));
    put(",\"field\":[");
    quoted(step.parameter);
    put(",");
    quoted(step.value);
    put("]}],\"mask\":[]}]}");
    return ok && error == std::errc() ? at : 0;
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

bool parseBody(const std::string& text, std::vector<Write>& writes, std::string& note) {
    const nlohmann::json body = nlohmann::json::parse(text, nullptr, false);
    if (!body.is_object() || !body.contains("writes") || !body["writes"].is_array() || !body.contains("note") ||
        !body["note"].is_string())
        return false;
    for (const auto& w : body["writes"]) {
        auto write = Write::fromJson(w);
        if (!write) return false;
        writes.push_back(std::move(*write));
    }
    note = body["note"].get<std::string>();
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

// What one mover transaction commits besides the records: the removals asked for, the receipt
// ranges those removals leave in the store, and the ranges whose receipts are gone from it.
struct Bookkeeping {
    std::int64_t removeThrough = 0;
    std::vector<Outbox::ReceiptRange> receipts;
    std::int64_t prunedThrough = 0;
};

// One transaction: the records (by their own sequence numbers, so a record copied twice is one
// row), then the removals and their receipt ranges, so a range is known exactly when its entries
// can't be sent again. AUTOINCREMENT keeps the highest number even when both happen at once.
bool insertAndRemove(sqlite3* db, const std::vector<std::pair<std::int64_t, std::string_view>>& rows,
                     const Bookkeeping& book, std::string& error) {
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
    if (ok && book.removeThrough > 0)
        ok = execute(db, ("DELETE FROM entries WHERE seq <= " + std::to_string(book.removeThrough)).c_str(), &error);
    for (std::size_t i = 0; ok && i < book.receipts.size(); ++i) {
        const Outbox::ReceiptRange& r = book.receipts[i];
        ok = execute(db, ("INSERT OR REPLACE INTO receipts(first, last, removed_at) VALUES (" + std::to_string(r.first) +
                          ", " + std::to_string(r.last) + ", " + std::to_string(r.removedAt) + ")")
                             .c_str(),
                     &error);
    }
    if (ok && book.prunedThrough > 0) {
        const std::string x = std::to_string(book.prunedThrough);
        ok = execute(db, ("DELETE FROM receipts WHERE last <= " + x + "; UPDATE receipts SET first = " + x +
                          " + 1 WHERE first <= " + x)
                             .c_str(),
                     &error);
    }
    if (ok) ok = execute(db, "COMMIT", &error);
    if (!ok) execute(db, "ROLLBACK");
    return ok;
}

// The body's place in a journal record (see OutboxJournal.h).
std::string_view bodyOfRecord(const std::string& record) {
    return std::string_view(record).substr(16, record.size() - 20);
}

}  // namespace

Write CounterStep::write() const {
    return Write::merge({std::string(collection), std::string(document)}, Fields::object())
        .increment({std::string(parameter), std::string(value)}, by);
}

OutboxEntry::OutboxEntry(std::int64_t seq, std::string id, std::vector<Write> writes, std::string note)
    : seq(seq), id_(std::move(id)), note_(std::move(note)), writes_(std::move(writes)) {}

bool OutboxEntry::fits(std::string_view idPrefix, const CounterStep& step, std::string_view note) {
    return idPrefix.size() + 21 + note.size() + step.collection.size() + step.document.size() + step.parameter.size() +
               step.value.size() <=
           kRoom;
}

OutboxEntry::OutboxEntry(std::int64_t seq, std::string_view idPrefix, const CounterStep& step, std::string_view note)
    : seq(seq), counter_(true), by_(step.by) {
    std::size_t at = 0;
    auto put = [&](std::string_view s) {
        std::memcpy(chars_ + at, s.data(), s.size());
        at += s.size();
    };
    // "<prefix>-<seq>", as every entry id of the file.
    put(idPrefix);
    chars_[at++] = '-';
    at = static_cast<std::size_t>(std::to_chars(chars_ + at, chars_ + kRoom, seq).ptr - chars_);
    const std::string_view texts[] = {note, step.collection, step.document, step.parameter, step.value};
    for (int t = kNote; t < kTexts; ++t) {
        start_[t] = static_cast<std::uint16_t>(at);
        put(texts[t - kNote]);
    }
    start_[kTexts] = static_cast<std::uint16_t>(at);
}

std::vector<Write> OutboxEntry::writes() const {
    if (!counter_) return writes_;
    return {counter()->write()};
}

std::optional<CounterStep> OutboxEntry::counter() const {
    if (counter_) return CounterStep{text(kCollection), text(kDocument), text(kParameter), text(kValue), by_};
    // The same shape read back from the file.
    if (writes_.size() != 1) return std::nullopt;
    const Write& w = writes_[0];
    if (w.remove || w.precondition.kind != Precondition::Kind::None || !w.fields.is_object() || !w.fields.empty() ||
        !w.mask || !w.mask->empty() || w.increments.size() != 1 || w.increments[0].field.size() != 2)
        return std::nullopt;
    return CounterStep{w.document.collection, w.document.id, w.increments[0].field[0], w.increments[0].field[1],
                       w.increments[0].by};
}

Outbox::Outbox(std::filesystem::path file, engine::Log& log, Options options)
    : file_(std::move(file)), log_(log), options_(std::move(options)) {
    const std::size_t page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    options_.journalBytes = std::max(page * 2, (options_.journalBytes + page - 1) / page * page);
    window_ = std::min<std::size_t>(options_.journalBytes / 2, 256u << 10);
    db_ = openSqliteFile(file_, kSchema, "the outbox", log_);
    if (db_) lockJournal();
    if (db_ && lockFd_ >= 0) replayJournal();
    load();
    if (!db_) return;
    if (lockFd_ >= 0) mapJournal();
    startMover();
    std::lock_guard lock(mutex_);
    // The mover finds them in the journal; without it, they are handed over.
    if (!journal_) pending_ = std::move(unreplayed_);
    unreplayed_.clear();
}

void Outbox::startMover() {
    try {
        auto loop = [this] { moverLoop(); };
        mover_ = options_.startThread ? options_.startThread(loop) : std::thread(loop);
        return;
    } catch (const std::exception& e) {
        log_.error("store: cannot start the thread of the outbox " + file_.string() + " (" + e.what() +
                   "); each post and removal is committed to it in the frame this run");
    }
    // The journal is of no use without a mover to empty it; what it still holds stays for the
    // next run (and is queued already).
    closeJournal();
    inline_ = true;
}

Outbox::~Outbox() {
    if (mover_.joinable()) {
        {
            std::lock_guard lock(mutex_);
            handOver();
            stop_ = true;
        }
        wake_.notify_one();
        mover_.join();
        // What the last pass could not commit stays in the journal for the next run.
        if (!failure_.empty())
            log_.error("store: cannot copy posts into the outbox " + file_.string() + " (" + failure_ +
                       "); they stay in its journal for the next run");
    } else if (inline_) {
        std::unique_lock lock(mutex_);
        handOver();
        pass(lock);
    }
    // Both empty: the next start has nothing to read.
    const bool empty = journal_ && sizes_[0] == 0 && sizes_[1] == 0 && pending_.empty();
    for (int i = 0; i < 2; ++i)
        if (empty && fds_[i] >= 0 && ::ftruncate(fds_[i], 0) != 0) break;
    closeJournal();
    sqlite3_close(db_);
}

void Outbox::closeJournal() {
    for (int i = 0; i < 2; ++i) {
        if (maps_[i]) ::munmap(maps_[i], capacity_[i]);
        maps_[i] = nullptr;
        if (fds_[i] >= 0) ::close(std::exchange(fds_[i], -1));
    }
    journal_ = false;
    // Unused here: another outbox may have it.
    if (lockFd_ >= 0) ::close(std::exchange(lockFd_, -1));
}

std::string Outbox::journalRecord(std::int64_t seq, const std::vector<Write>& writes, const std::string& note) {
    return journal::encode(seq, bodyOf(writes, note));
}

void Outbox::replayJournal() {
    const std::int64_t last = lastSequence(db_);
    std::vector<journal::Record> records;
    const auto paths = journal::files(file_);
    for (int i = 0; i < 2; ++i) {
        const std::filesystem::path& f = paths[i];
        journal::Contents c = journal::read(f);
        replayed_[i] = c.wholeBytes;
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
                replayed_[i] = 0;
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
    if (insertAndRemove(db_, rows, {}, error)) {
        journalClean_ = true;
        return;
    }
    // They stay in the journal, and the mover tries again.
    log_.error("store: cannot copy the journal's " + std::to_string(rows.size()) + " posts into the outbox " +
               file_.string() + " (" + error + "); they are kept and tried again");
    for (const auto& [seq, text] : rows) unreplayed_.push_back({seq, journal::encode(seq, text)});
}

void Outbox::lockJournal() {
    // Another process's outbox on the same files would empty a journal under this one's mapping.
    const std::string path = file_.string() + "-posts.lock";
    lockFd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (lockFd_ >= 0 && ::flock(lockFd_, LOCK_EX | LOCK_NB) == 0) return;
    const int err = errno;
    if (lockFd_ >= 0) ::close(std::exchange(lockFd_, -1));
    log_.error("store: the outbox journal of " + file_.string() + " " +
               (err == EWOULDBLOCK ? std::string("is in use by another outbox") : "cannot be locked (" + path +
                                                                                   ": " + std::strerror(err) + ")") +
               "; each post waits for the outbox's own commit this run");
}

void Outbox::mapJournal() {
    const auto paths = journal::files(file_);
    std::string why;
    const std::size_t page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    for (int i = 0; i < 2 && why.empty() && !journalBlocked_; ++i) {
        fds_[i] = ::open(paths[i].c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        // Emptied only once what it held is in the file; records the replay could not commit stay
        // where they are, and appends go after them.
        const std::size_t kept = journalClean_ ? 0 : static_cast<std::size_t>(replayed_[i]);
        capacity_[i] = kept == 0 ? options_.journalBytes : (kept + page - 1) / page * page + options_.journalBytes;
        if (fds_[i] < 0 || (journalClean_ && ::ftruncate(fds_[i], 0) != 0) ||
            ::ftruncate(fds_[i], static_cast<off_t>(capacity_[i])) != 0) {
            why = paths[i].string() + ": " + std::strerror(errno);
            break;
        }
        // The blocks are taken now: a store into a page of a full disk would otherwise be a SIGBUS.
        if (::fallocate(fds_[i], 0, 0, static_cast<off_t>(capacity_[i])) != 0 && errno != EOPNOTSUPP) {
            why = paths[i].string() + ": " + std::strerror(errno);
            break;
        }
        void* map = ::mmap(nullptr, capacity_[i], PROT_READ | PROT_WRITE, MAP_SHARED, fds_[i], 0);
        if (map == MAP_FAILED) {
            why = paths[i].string() + ": " + std::strerror(errno);
            break;
        }
        maps_[i] = static_cast<unsigned char*>(map);
        sizes_[i] = kept;
        ready_[i] = kept;
        touch(i, kept, std::min(capacity_[i], kept + window_));
        ready_[i] = std::min(capacity_[i], kept + window_);
    }
    journal_ = why.empty() && !journalBlocked_;
    if (!why.empty())
        log_.error("store: cannot use the outbox journal (" + why +
                   "); each post waits for the outbox's own commit this run");
    if (!journal_) {
        closeJournal();
        return;
    }
    current_ = 0;
    otherEmpty_ = sizes_[1] == 0;
}

void Outbox::touch(int file, std::size_t from, std::size_t to) {
    const std::size_t page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    // A store of the zero that is there already: the page is mapped writable and dirty, so the
    // caller's store there later takes no fault.
    for (std::size_t at = from / page * page; at < to; at += page) {
        if (at < from) continue;
        volatile unsigned char* byte = maps_[file] + at;
        *byte = *byte;
    }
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

    // Added after the first files were made: an older file gets it here (its version stays 1,
    // which older builds read as before).
    execute(db_, "CREATE TABLE IF NOT EXISTS receipts(first INTEGER NOT NULL, last INTEGER PRIMARY KEY, "
                 "removed_at INTEGER NOT NULL)");
    sqlite3_prepare_v2(db_, "SELECT first, last, removed_at FROM receipts ORDER BY last", -1, &st, nullptr);
    while (st && sqlite3_step(st) == SQLITE_ROW)
        receipts_.push_back({sqlite3_column_int64(st, 0), sqlite3_column_int64(st, 1), sqlite3_column_int64(st, 2)});
    sqlite3_finalize(st);
    // Their removals are in the file already.
    if (!receipts_.empty()) removed_ = removeThrough_ = askRemove_ = receipts_.back().last;
    committed_ = removed_;

    std::vector<std::int64_t> unreadable;
    auto add = [&](std::int64_t seq, const std::string& text) {
        std::vector<Write> writes;
        std::string note;
        if (!parseBody(text, writes, note)) {
            // Nothing can send it; its text in the log is all that can be kept of it.
            log_.error("store: the outbox " + file_.string() + " holds an unreadable entry " + std::to_string(seq) +
                       ", dropped: " + text.substr(0, 300));
            unreadable.push_back(seq);
            return;
        }
        entries_.push_back(std::make_shared<const OutboxEntry>(seq, origin_ + "-" + std::to_string(seq),
                                                               std::move(writes), std::move(note)));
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

bool Outbox::store(std::int64_t seq, std::string_view body) {
    const std::size_t need = journal::recordSize(body);
    bool saved = false, wake = false;
    {
        std::lock_guard lock(mutex_);
        if (journal_) {
            int at = current_;
            // Full up to the touched pages: on in the other file once the mover has emptied it.
            if (sizes_[at] + need > ready_[at] && otherEmpty_ && ready_[at ^ 1] >= need) {
                current_ = at ^= 1;
                otherEmpty_ = false;
                lowAsked_ = false;
                wake = true;
            }
            if (sizes_[at] + need <= ready_[at]) {
                journal::store(maps_[at] + sizes_[at], seq, body);
                sizes_[at] += need;
                saved = true;
            }
            // Near the end of the touched pages: the mover touches more before they run out.
            if (!lowAsked_ && wantsTouch(at)) wake = lowAsked_ = true;
        }
        // The mover reads the journal itself; only a record it can't find there is handed over.
        if (!saved) {
            pending_.push_back({seq, journal::encode(seq, body)});
            wake = true;
        }
    }
    if (wake) wake_.notify_one();
    // Not in the journal: durable once the mover has committed it (bounded, so a file that
    // refuses commits costs a frame a second, not the game).
    if (!saved) saved = flush(1.0);
    return saved;
}

bool Outbox::append(std::vector<Write> writes, std::string note) {
    std::int64_t seq = 0;
    std::string id;
    bool saved = false;
    if (db_) {
        seq = nextSeq_++;
        saved = store(seq, bodyOf(writes, note));
        id = origin_ + "-" + std::to_string(seq);
    } else {
        seq = entries_.empty() ? nextSeq_ : std::max(nextSeq_, entries_.back()->seq + 1);
        nextSeq_ = seq + 1;
        // An entry kept only in memory gets an id no file entry can have.
        id = origin_ + "-" + std::to_string(seq) + "m" + randomOrigin();
    }
    entries_.push_back(std::make_shared<const OutboxEntry>(seq, std::move(id), std::move(writes), std::move(note)));
    return saved;
}

bool Outbox::append(const CounterStep& step, std::string_view note) {
    // The body on the stack and the texts in the entry: a post allocates the entry and nothing else.
    char body[512];
    const std::size_t length = db_ ? counterBody(step, note, body, sizeof body) : 0;
    if (length == 0 || !OutboxEntry::fits(origin_, step, note)) return append({step.write()}, std::string(note));
    const std::int64_t seq = nextSeq_++;
    const bool saved = store(seq, std::string_view(body, length));
    entries_.push_back(std::make_shared<const OutboxEntry>(seq, origin_, step, note));
    return saved;
}

void Outbox::removeThrough(std::int64_t seq) {
    std::int64_t first = 0, last = 0;
    // Numbers rise along the queue: found by halves, and moved out without being touched.
    const auto end = std::upper_bound(entries_.begin(), entries_.end(), seq,
                                      [](std::int64_t s, const Entry& e) { return s < e->seq; });
    if (end != entries_.begin()) {
        first = entries_.front()->seq;
        last = (*(end - 1))->seq;
        if (mover_.joinable()) {
            // One hold for the lot: the lists handed to the mover stay a few items long.
            auto removed = std::make_shared<std::vector<Entry>>(std::make_move_iterator(entries_.begin()),
                                                                std::make_move_iterator(end));
            letGo(std::move(removed));
        }
        entries_.erase(entries_.begin(), end);
    }
    if (!db_) return;
    // A removal that never reaches the file only means the entries are sent again next run, where
    // their receipts make the store skip them. Handed to the mover at the next poll: no lock here.
    askRemove_ = std::max(askRemove_, seq);
    if (first) {
        const ReceiptRange range{first, last, wallNow()};
        receipts_.push_back(range);
        askReceipts_.push_back(range);
    }
}

void Outbox::letGo(std::shared_ptr<const void> held) {
    if (mover_.joinable()) askLetGo_.push_back(std::move(held));
}

void Outbox::handOver() {
    if (letGo_.empty()) letGo_.swap(askLetGo_);
    else letGo_.insert(letGo_.end(), std::make_move_iterator(askLetGo_.begin()), std::make_move_iterator(askLetGo_.end()));
    askLetGo_.clear();
    removeThrough_ = std::max(removeThrough_, askRemove_);
    newReceipts_.insert(newReceipts_.end(), askReceipts_.begin(), askReceipts_.end());
    askReceipts_.clear();
    prunedThrough_ = std::max(prunedThrough_, askPruned_);
}

std::int64_t Outbox::wallNow() const {
    if (options_.wallClock) return options_.wallClock();
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

std::optional<Outbox::ReceiptRange> Outbox::receiptsToPrune(std::int64_t removedBefore, std::size_t most) {
    if (!db_ || receipts_.empty() || most == 0) return std::nullopt;
    ReceiptRange r = receipts_.front();
    // Only once the removal is in the file: before that a kill would send the entries again.
    if (r.last > committed_.load(std::memory_order_acquire) || r.removedAt > removedBefore) return std::nullopt;
    r.last = std::min<std::int64_t>(r.last, r.first + static_cast<std::int64_t>(most) - 1);
    return r;
}

void Outbox::receiptsPruned(std::int64_t through) {
    while (!receipts_.empty() && receipts_.front().first <= through) {
        if (receipts_.front().last > through) {
            receipts_.front().first = through + 1;
            break;
        }
        receipts_.pop_front();
    }
    askPruned_ = std::max(askPruned_, through);
}

void Outbox::poll() {
    if (!mover_.joinable() && !inline_) return;
    std::string failure;
    bool work = false, urgent = false;
    {
        // Not waiting for the mover (a thread preempted while it holds the lock would stall the
        // frame): when it is busy, what this frame asked for goes with the next one.
        std::unique_lock lock(mutex_, std::try_to_lock);
        if (!lock.owns_lock()) return;
        handOver();
        work = !pending_.empty() || !newReceipts_.empty() || removeThrough_ > removed_ ||
               prunedThrough_ > prunedCommitted_ ||
               (journal_ && (sizes_[current_] > 0 || !otherEmpty_ || wantsTouch(current_)));
        if (work && inline_) pass(lock);
        // Waking a thread can cost the waker its processor for a while on a busy device, so the
        // frame wakes the mover only when the journal needs room; records (durable already) and
        // removals wait for its own look, at most 250 ms later.
        urgent = !inline_ && (!pending_.empty() ||
                              (journal_ && (wantsTouch(current_) || sizes_[current_] * 2 > capacity_[current_])));
        failure = std::exchange(failure_, {});
    }
    if (urgent) wake_.notify_one();
    if (!failure.empty())
        log_.error("store: cannot copy posts into the outbox " + file_.string() + " (" + failure +
                   "); they stay in its journal and are tried again");
}

bool Outbox::flush(double seconds) {
    if (!mover_.joinable() && !inline_) return db_ != nullptr;
    std::unique_lock lock(mutex_);
    handOver();
    const std::uint64_t generation = ++asked_;
    if (inline_) {
        pass(lock);
        return done_ >= generation;
    }
    wake_.notify_one();
    return moved_.wait_for(lock, std::chrono::duration<double>(seconds), [&] { return done_ >= generation; });
}

void Outbox::moverLoop() {
    engine::runAsBackgroundThread();
    std::unique_lock lock(mutex_);
    while (true) {
        const auto idle = [&] {
            return pending_.empty() && carry_.empty() && newReceipts_.empty() &&
                   removeThrough_ <= removed_ && prunedThrough_ <= prunedCommitted_ &&
                   (!journal_ || (sizes_[current_] == 0 && otherEmpty_ && !wantsTouch(current_)));
        };
        if (failing_)
            wake_.wait_for(lock, std::chrono::milliseconds(250), [&] { return stop_; });
        else
            wake_.wait_for(lock, std::chrono::milliseconds(250),
                           [&] { return stop_ || asked_ > done_ || lowAsked_ || !idle(); });
        if (stop_ && (idle() || failing_)) return;
        pass(lock);
    }
}

bool Outbox::emptyJournalFile(int file, std::string& error) {
    // Truncated, not overwritten: a kill in between leaves an empty file or the old one whole,
    // never half of it. The blocks are taken again and the first pages touched for the appends.
    const off_t size = static_cast<off_t>(capacity_[file]);
    if (::ftruncate(fds_[file], 0) != 0 || ::ftruncate(fds_[file], size) != 0 ||
        (::fallocate(fds_[file], 0, 0, size) != 0 && errno != EOPNOTSUPP)) {
        error = std::string("cannot empty its journal: ") + std::strerror(errno);
        return false;
    }
    touch(file, 0, std::min(capacity_[file], window_));
    return true;
}

void Outbox::pass(std::unique_lock<std::mutex>& lock) {
    const auto paths = journal::files(file_);
    const std::uint64_t generation = asked_;
    std::vector<Pending> handed;
    handed.swap(pending_);
    const std::int64_t target = removeThrough_;
    std::vector<ReceiptRange> receipts;
    receipts.swap(newReceipts_);
    std::vector<std::shared_ptr<const void>> letGo;
    letGo.swap(letGo_);
    const std::int64_t pruned = prunedThrough_;
    const std::int64_t prunedBefore = prunedCommitted_;
    // Appends go on in the other file, so the one taken can be read here and emptied after the
    // commit.
    if (journal_ && otherEmpty_ && sizes_[current_] > 0 && ready_[current_ ^ 1] > 0) {
        current_ ^= 1;
        otherEmpty_ = false;
    }
    const int taken = current_ ^ 1;  // not stored into by appends while the lock is free
    const bool readTaken = journal_ && !otherEmpty_;
    const std::size_t takenBytes = sizes_[taken];
    const int appending = current_;
    const std::size_t touchFrom = ready_[appending];
    const std::size_t touchTo = journal_ ? std::min(capacity_[appending], sizes_[appending] + window_) : 0;
    lowAsked_ = false;
    const std::int64_t removedBefore = removed_;
    lock.unlock();

    letGo.clear();
    for (Pending& p : handed) carry_.push_back(std::move(p));
    handed.clear();
    std::string error;
    journal::Contents contents;
    if (readTaken) {
        contents = journal::parse(maps_[taken], takenBytes);
        if (contents.state != journal::Contents::State::Clean)
            error = "its journal " + paths[taken].string() + " changed under it (" + contents.problem + ")";
    }
    bool ok = true;
    Bookkeeping book{target > removedBefore ? target : 0, receipts, pruned > prunedBefore ? pruned : 0};
    if (!carry_.empty() || !contents.records.empty() || book.removeThrough > 0 || book.prunedThrough > 0) {
        std::vector<std::pair<std::int64_t, std::string_view>> rows;
        rows.reserve(carry_.size() + contents.records.size());
        for (const journal::Record& r : contents.records) rows.emplace_back(r.seq, r.body);
        for (const Pending& p : carry_) rows.emplace_back(p.seq, bodyOfRecord(p.record));
        ok = insertAndRemove(db_, rows, book, error);
    }
    // Every record of the file taken is committed now; one that read wrong is kept for the next
    // run's replay, which moves it aside.
    const bool emptied = ok && readTaken && error.empty() && emptyJournalFile(taken, error);
    if (ok) carry_.clear();
    if (touchTo > touchFrom) touch(appending, touchFrom, touchTo);

    lock.lock();
    if (touchTo > ready_[appending]) ready_[appending] = touchTo;
    if (ok) {
        removed_ = std::max(removed_, target);
        committed_.store(removed_, std::memory_order_release);
        prunedCommitted_ = std::max(prunedCommitted_, pruned);
        if (emptied) {
            sizes_[taken] = 0;
            ready_[taken] = std::min(capacity_[taken], window_);
            otherEmpty_ = true;
        }
        done_ = generation;
        if (!error.empty() && !failing_) failure_ = error;
        failing_ = !error.empty();
    } else {
        // Once per outage; the ranges are tried again with the next pass.
        newReceipts_.insert(newReceipts_.begin(), receipts.begin(), receipts.end());
        if (!failing_) failure_ = error;
        failing_ = true;
    }
    moved_.notify_all();
}

}  // namespace store
