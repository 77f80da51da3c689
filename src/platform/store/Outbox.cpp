#include "platform/store/Outbox.h"

#include <sqlite3.h>

#include <random>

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

std::string bodyOf(const std::vector<Write>& writes, const std::string& note) {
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

}  // namespace

Outbox::Outbox(std::filesystem::path file, engine::Log& log) : file_(std::move(file)), log_(log) {
    db_ = openSqliteFile(file_, kSchema, "the outbox", log_);
    load();
}

Outbox::~Outbox() { sqlite3_close(db_); }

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
    sqlite3_prepare_v2(db_, "SELECT seq, body FROM entries ORDER BY seq", -1, &st, nullptr);
    while (st && sqlite3_step(st) == SQLITE_ROW) {
        OutboxEntry entry;
        entry.seq = sqlite3_column_int64(st, 0);
        const auto* body = reinterpret_cast<const char*>(sqlite3_column_text(st, 1));
        const std::string text = body ? body : "";
        if (!parseBody(text, entry)) {
            // Nothing can send it; its text in the log is all that can be kept of it.
            log_.error("store: the outbox " + file_.string() + " holds an unreadable entry " +
                       std::to_string(entry.seq) + ", dropped: " + text.substr(0, 300));
            unreadable.push_back(entry.seq);
            continue;
        }
        entry.id = origin_ + "-" + std::to_string(entry.seq);
        entries_.push_back(std::move(entry));
    }
    sqlite3_finalize(st);
    for (std::int64_t seq : unreadable) execute(db_, ("DELETE FROM entries WHERE seq = " + std::to_string(seq)).c_str());
    // The file's own counter decides the next number, so an id is never reused.
    sqlite3_prepare_v2(db_, "SELECT seq FROM sqlite_sequence WHERE name = 'entries'", -1, &st, nullptr);
    if (st && sqlite3_step(st) == SQLITE_ROW) nextSeq_ = sqlite3_column_int64(st, 0) + 1;
    sqlite3_finalize(st);
}

bool Outbox::append(std::vector<Write> writes, std::string note) {
    OutboxEntry entry;
    bool saved = false;
    if (db_) {
        const std::string body = bodyOf(writes, note);
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db_, "INSERT INTO entries(body) VALUES (?1)", -1, &st, nullptr);
        if (st) sqlite3_bind_text(st, 1, body.data(), static_cast<int>(body.size()), SQLITE_TRANSIENT);
        saved = st && sqlite3_step(st) == SQLITE_DONE;
        sqlite3_finalize(st);
        if (saved) {
            entry.seq = sqlite3_last_insert_rowid(db_);
        } else {
            log_.error("store: cannot add to the outbox " + file_.string() + " (" + sqlite3_errmsg(db_) +
                       "); the write is kept in memory for this run");
        }
    }
    if (!saved) entry.seq = entries_.empty() ? nextSeq_ : std::max(nextSeq_, entries_.back().seq + 1);
    nextSeq_ = entry.seq + 1;
    // An entry kept only in memory gets an id no file entry can have.
    entry.id = origin_ + "-" + std::to_string(entry.seq) + (saved ? "" : "m" + randomOrigin());
    entry.writes = std::move(writes);
    entry.note = std::move(note);
    entries_.push_back(std::move(entry));
    return saved;
}

void Outbox::removeThrough(std::int64_t seq) {
    while (!entries_.empty() && entries_.front().seq <= seq) entries_.pop_front();
    if (!db_) return;
    const std::string sql = "DELETE FROM entries WHERE seq <= " + std::to_string(seq);
    std::string error;
    // A failed delete only means the entries are sent again next run, where their receipts make
    // the store skip them.
    if (!execute(db_, sql.c_str(), &error))
        log_.error("store: cannot remove sent entries from the outbox " + file_.string() + ": " + error);
}

}  // namespace store
