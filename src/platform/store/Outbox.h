#pragma once
// The client's offline queue: entries (each a list of writes and a note for whoever queued it)
// kept in an SQLite file in the data folder, in the order they were appended. `append` returns only
// after the entry is committed to the file, so an acknowledged entry survives the process being
// killed at any moment; an entry leaves the file only when `remove` is called for it, after its
// commit reached the store. A damaged file is moved aside (one logged error) and a fresh one is used;
// without a usable file the queue lives in memory for the run, said once in the log.
#include <cstdint>
#include <deque>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/core/Log.h"
#include "platform/store/Document.h"

struct sqlite3;

namespace store {

struct OutboxEntry {
    std::int64_t seq = 0;  // rises with each append, per file
    std::string id;        // unique across devices and files: the receipt document's id
    std::vector<Write> writes;
    std::string note;
};

class Outbox {
public:
    Outbox(std::filesystem::path file, engine::Log& log);
    ~Outbox();
    Outbox(const Outbox&) = delete;
    Outbox& operator=(const Outbox&) = delete;

    // False only when the entry could not be written to the file (it is still queued in memory).
    bool append(std::vector<Write> writes, std::string note);
    // The oldest entries, in order.
    const std::deque<OutboxEntry>& entries() const { return entries_; }
    // Removes the oldest entries up to and including `seq`.
    void removeThrough(std::int64_t seq);

    bool persistent() const { return db_ != nullptr; }
    const std::filesystem::path& file() const { return file_; }

private:
    void load();

    std::filesystem::path file_;
    engine::Log& log_;
    sqlite3* db_ = nullptr;
    std::string origin_;  // random, made with the file: the prefix of every entry id
    std::int64_t nextSeq_ = 1;
    std::deque<OutboxEntry> entries_;
};

}  // namespace store
