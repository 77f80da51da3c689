#pragma once
// The client's offline queue: entries (each a list of writes and a note for whoever queued it)
// kept in an SQLite file in the data folder, in the order they were appended.
//
// `append` costs the caller one write(2): the entry goes as one checksummed record to the outbox's
// append-only journal (OutboxJournal.h) and is acknowledged when that write returns, which is as
// durable against the process being killed as an SQLite commit with synchronous=NORMAL. A mover
// thread of the outbox's own copies journal records into the SQLite file in batches, commits the
// removals `removeThrough` asks for in the same transaction, runs SQLite's checkpoints, and empties
// a journal file once all it holds is committed; so no SQLite work sits in the caller's frame after
// the file is opened. Opening replays what a killed run left in the journal: records already in the
// file (by sequence number) are skipped, so none is queued twice; a record cut short at the end (a
// write that never returned, so never acknowledged) is dropped with a log line; a damaged journal
// file is moved aside like a damaged outbox, after the whole records before the damage are kept.
//
// An entry leaves the file only when `remove` is called for it, after its commit reached the store.
// A damaged SQLite file is moved aside (one logged error) and a fresh one is used; without a usable
// file the queue lives in memory for the run, said once in the log. Without a usable journal the
// append waits for the mover's commit instead (slower, equally durable), also said once.
//
// The caller's thread (one thread) owns everything but the mover's SQLite connection.
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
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

    // False only when the entry could not be made durable before returning (it is still queued,
    // and the mover still tries to put it in the file).
    bool append(std::vector<Write> writes, std::string note);
    // The oldest entries, in order.
    const std::deque<OutboxEntry>& entries() const { return entries_; }
    // Removes the oldest entries up to and including `seq` (from the file at the mover's next pass).
    void removeThrough(std::int64_t seq);

    // Once a frame: wakes the mover when there is work and logs what it could not do.
    void poll();
    // Waits (at most `seconds`) until everything appended and removed so far is committed to the
    // file; false on a timeout or while commits fail. For tests and tools.
    bool flush(double seconds = 10);

    bool persistent() const { return db_ != nullptr; }
    const std::filesystem::path& file() const { return file_; }

    // The journal record of an entry, as `append` writes it (tests make killed runs' files with it).
    static std::string journalRecord(std::int64_t seq, const std::vector<Write>& writes, const std::string& note);

private:
    struct Pending {
        std::int64_t seq;
        std::string record;  // as in the journal
    };

    void load();
    void replayJournal();
    void openJournal();
    void moverLoop();

    std::filesystem::path file_;
    engine::Log& log_;
    sqlite3* db_ = nullptr;  // the mover's once it runs
    std::string origin_;     // random, made with the file: the prefix of every entry id
    std::int64_t nextSeq_ = 1;
    std::deque<OutboxEntry> entries_;
    // Opening's, before the mover starts.
    bool journalBlocked_ = false;      // damaged and not moved aside: not appended to
    bool journalClean_ = false;        // all it held is in the file
    std::vector<Pending> unreplayed_;  // the replay's records its commit did not take

    // Shared with the mover, under mutex_ (the file descriptors never change once it runs).
    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable moved_;
    int fds_[2] = {-1, -1};       // the journal files
    int current_ = 0;             // the one appends go to
    bool otherEmpty_ = true;      // the other one holds nothing: the mover may switch to it
    std::uintmax_t sizes_[2] = {0, 0};   // bytes of whole records in each
    std::vector<Pending> pending_;       // not in the journal: handed to the mover
    std::int64_t removeThrough_ = 0;     // asked for
    std::uint64_t asked_ = 0;            // flush generations
    std::uint64_t done_ = 0;
    bool stop_ = false;
    std::int64_t removed_ = 0;           // committed
    std::string failure_;                // the mover's, logged on this thread
    bool journal_ = false;               // usable
    std::thread mover_;
};

}  // namespace store
