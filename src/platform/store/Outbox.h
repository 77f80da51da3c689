#pragma once
// The client's offline queue: entries (each a list of writes and a note for whoever queued it)
// kept in an SQLite file in the data folder, in the order they were appended.
//
// `append` costs the caller no system call: the entry goes as one checksummed record into the
// outbox's journal (OutboxJournal.h), a pair of files mapped MAP_SHARED whose pages the mover has
// touched beforehand, so the store is a copy into memory that takes no page fault either. It is
// acknowledged when that copy is done, which is as durable against the process being killed as an
// SQLite commit with synchronous=NORMAL (a power cut may lose the last posts, as it may there). A
// mover thread of the outbox's own copies journal records into the SQLite file in batches, commits
// the removals `removeThrough` asks for in the same transaction, runs SQLite's checkpoints, empties
// a journal file once all it holds is committed and touches the pages appends will use next; so no
// SQLite work sits in the caller's frame after the file is opened. When the file appends go to is
// full they go on in the other one if the mover has emptied it, else they wait for the mover's
// commit (slower, equally durable). Opening replays what a killed run left in the journal: records
// already in the file (by sequence number) are skipped, so none is queued twice; a record cut short
// (stores that never finished, so never acknowledged) is dropped with a log line; a damaged
// journal file is moved aside like a damaged outbox, after the whole records before the damage are
// kept. One process at a time uses a journal (a lock file beside it); another finds it taken and
// works without it.
//
// An entry leaves the file only when `remove` is called for it, after its commit reached the store.
// A damaged SQLite file is moved aside (one logged error) and a fresh one is used; without a usable
// file the queue lives in memory for the run, said once in the log. Without a usable journal the
// append waits for the mover's commit instead (slower, equally durable), also said once. Without a
// mover (its thread could not be started) every append and removal is committed on the caller's
// thread, also said once.
//
// The caller's thread (one thread) owns everything but the mover's SQLite connection.
#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/core/Log.h"
#include "platform/store/Document.h"

struct sqlite3;

namespace store {

// One step of one counter and nothing else: Write::merge({collection, document}, {}) with
// {parameter, value} raised by `by`. Nearly every queued entry is one (an analytics post), so the
// outbox keeps it as these texts until a commit is made of it.
struct CounterStep {
    std::string_view collection, document, parameter, value;
    std::int64_t by = 1;
    Write write() const;
};

// A queued entry: its writes applied together, and a note for whoever queued it. A counter step
// is kept as its texts inside the entry (one allocation, no Write) and made into its Write only
// where a commit is made; any other entry keeps its writes. Either way it never changes once made.
class OutboxEntry {
public:
    OutboxEntry(std::int64_t seq, std::string id, std::vector<Write> writes, std::string note);
    // The counter form; `fits` says whether the texts have room in it.
    OutboxEntry(std::int64_t seq, std::string_view idPrefix, const CounterStep& step, std::string_view note);
    static bool fits(std::string_view idPrefix, const CounterStep& step, std::string_view note);
    OutboxEntry(const OutboxEntry&) = delete;
    OutboxEntry& operator=(const OutboxEntry&) = delete;

    std::int64_t seq = 0;  // rises with each append, per file
    // Unique across devices and files: the receipt document's id.
    std::string_view id() const { return counter_ ? text(kId) : std::string_view(id_); }
    std::string_view note() const { return counter_ ? text(kNote) : std::string_view(note_); }
    std::size_t writeCount() const { return counter_ ? 1 : writes_.size(); }
    // A copy (a counter's Write is made here): for the thread that makes the commit.
    std::vector<Write> writes() const;
    // The entry as one counter step, whichever form holds it (a view into the entry).
    std::optional<CounterStep> counter() const;

private:
    enum Text { kId, kNote, kCollection, kDocument, kParameter, kValue, kTexts };
    // A post's texts: its id (33 bytes and the number), its note and its four names.
    static constexpr std::size_t kRoom = 208;
    std::string_view text(Text t) const { return {chars_ + start_[t], static_cast<std::size_t>(start_[t + 1] - start_[t])}; }

    bool counter_ = false;
    std::int64_t by_ = 1;
    std::uint16_t start_[kTexts + 1] = {};
    char chars_[kRoom];
    std::string id_, note_;
    std::vector<Write> writes_;
};

class Outbox {
public:
    struct Options {
        // The room of each journal file; a multiple of the page size is used.
        std::size_t journalBytes = 1u << 20;
        // Starts the mover; empty: a std::thread. Tests make it fail.
        std::function<std::thread(std::function<void()>)> startThread;
        // Seconds since 1970 (tests set it); empty: the system's clock.
        std::function<std::int64_t()> wallClock;
    };

    Outbox(std::filesystem::path file, engine::Log& log) : Outbox(std::move(file), log, Options{}) {}
    Outbox(std::filesystem::path file, engine::Log& log, Options options);
    ~Outbox();
    Outbox(const Outbox&) = delete;
    Outbox& operator=(const Outbox&) = delete;

    // False only when the entry could not be made durable before returning (it is still queued,
    // and the mover still tries to put it in the file).
    bool append(std::vector<Write> writes, std::string note);
    // The same for one counter step, without making its Write: its record is written straight
    // into the journal (the same bytes `append` would write for step.write()).
    bool append(const CounterStep& step, std::string_view note);
    // The oldest entries, in order. An entry never changes once appended, so a commit being made
    // on another thread may hold and read it.
    using Entry = std::shared_ptr<const OutboxEntry>;
    const std::deque<Entry>& entries() const { return entries_; }
    // Removes the oldest entries up to and including `seq` (from the file at the mover's next pass).
    void removeThrough(std::int64_t seq);
    // Drops `held` on the mover's thread at its next pass (at once without a mover). Removed
    // entries go the same way: the frame that ends a commit of hundreds of entries would otherwise
    // pay their frees, each on memory long gone from its caches.
    void letGo(std::shared_ptr<const void> held);

    // Receipts in the store: the entries first..last, whose removal from this file was asked for
    // at removedAt (wall seconds). Kept in the file with the removal itself, so they are pruned
    // in a later run too.
    struct ReceiptRange {
        std::int64_t first = 0, last = 0, removedAt = 0;
    };
    // The oldest receipts that may go (at most `most`): their removal is in the file and was asked
    // for at or before `removedBefore`; nullopt when none may.
    std::optional<ReceiptRange> receiptsToPrune(std::int64_t removedBefore, std::size_t most);
    // The store has deleted the receipts through `through`.
    void receiptsPruned(std::int64_t through);
    // The prefix of this file's entry ids: "<origin>-<seq>" names an entry and its receipt.
    const std::string& origin() const { return origin_; }
    std::int64_t wallNow() const;

    // Once a frame: wakes the mover when there is work and logs what it could not do.
    void poll();
    // Waits (at most `seconds`) until everything appended and removed so far is committed to the
    // file; false on a timeout or while commits fail. For tests and tools.
    bool flush(double seconds = 10);

    bool persistent() const { return db_ != nullptr; }
    // Appends store into the mapped journal (not waiting for a commit).
    bool journalled() const { return journal_; }
    const std::filesystem::path& file() const { return file_; }

    // The journal record of an entry, as `append` writes it (tests make killed runs' files with it).
    static std::string journalRecord(std::int64_t seq, const std::vector<Write>& writes, const std::string& note);

private:
    struct Pending {
        std::int64_t seq;
        std::string record;  // as in the journal
    };

    // Stores the record of entry `seq` in the journal (or hands it to the mover) and says whether
    // it is durable now.
    bool store(std::int64_t seq, std::string_view body);
    void load();
    void lockJournal();
    void replayJournal();
    void mapJournal();
    void closeJournal();
    void startMover();
    void moverLoop();
    // One pass of the mover's work, entered and left with the lock held.
    void pass(std::unique_lock<std::mutex>& lock);
    // Touches [from, to) of a journal file's mapping so appends there take no page fault.
    void touch(int file, std::size_t from, std::size_t to);
    bool emptyJournalFile(int file, std::string& error);
    void handOver();  // lock held
    // The touched pages of a journal file end less than half a window after its records (lock held).
    bool wantsTouch(int file) const {
        return ready_[file] < std::min(capacity_[file], sizes_[file] + window_ / 2);
    }

    std::filesystem::path file_;
    engine::Log& log_;
    Options options_;
    std::size_t window_ = 0;  // how far ahead of the appends the mover touches pages
    sqlite3* db_ = nullptr;  // the mover's once it runs
    std::string origin_;     // random, made with the file: the prefix of every entry id
    std::int64_t nextSeq_ = 1;
    std::deque<Entry> entries_;
    std::deque<ReceiptRange> receipts_;  // as in the file, oldest first
    // Asked for on this thread, handed to the mover by poll and flush.
    std::int64_t askRemove_ = 0;
    std::vector<ReceiptRange> askReceipts_;
    std::int64_t askPruned_ = 0;
    std::vector<std::shared_ptr<const void>> askLetGo_;
    std::atomic<std::int64_t> committed_{0};  // removals in the file through this number (the mover's)
    // Opening's, before the mover starts.
    bool journalBlocked_ = false;      // damaged and not moved aside: not appended to
    bool journalClean_ = false;        // all it held is in the file
    std::uintmax_t replayed_[2] = {0, 0};  // bytes of whole records each held
    int lockFd_ = -1;
    std::vector<Pending> unreplayed_;  // the replay's records its commit did not take

    // Shared with the mover, under mutex_ (the descriptors and mappings never change once it runs).
    // Appends store only below ready_ of the file they go to; the mover touches only at and above
    // it, and reads and empties only the other file, so the two never share a byte.
    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable moved_;
    int fds_[2] = {-1, -1};           // the journal files
    unsigned char* maps_[2] = {nullptr, nullptr};
    std::size_t capacity_[2] = {0, 0};  // mapped bytes
    std::size_t sizes_[2] = {0, 0};     // bytes of whole records in each
    std::size_t ready_[2] = {0, 0};     // touched up to here
    int current_ = 0;                 // the one appends go to
    bool otherEmpty_ = true;          // the other one holds nothing: appends may switch to it
    bool lowAsked_ = false;           // the appends told the mover they are near ready_
    std::vector<Pending> pending_;    // not in the journal: handed to the mover
    std::vector<Pending> carry_;      // the mover's: handed over, not yet committed
    std::vector<ReceiptRange> newReceipts_;  // to be written with their removal
    std::vector<std::shared_ptr<const void>> letGo_;  // dropped by the mover
    std::int64_t prunedThrough_ = 0;  // asked for
    std::int64_t prunedCommitted_ = 0;
    bool failing_ = false;            // the mover's: its last commit failed
    std::int64_t removeThrough_ = 0;  // asked for
    std::uint64_t asked_ = 0;         // flush generations
    std::uint64_t done_ = 0;
    bool stop_ = false;
    std::int64_t removed_ = 0;        // committed
    std::string failure_;             // the mover's, logged on this thread
    bool journal_ = false;            // usable
    bool inline_ = false;             // no mover thread: its passes run on the caller's
    std::thread mover_;
};

}  // namespace store
