#pragma once
// The document-store client: a backend (null until it is ready), the durable outbox in front of it,
// and transactions. Everything runs on the main thread but the outbox's file work (Outbox.h) and
// the making of commits (DocumentStore::commitMade);
// `step(now)` is called once per frame with the engine's real time and does a bounded amount of work.
//
// Queued writes. `enqueue` appends an entry to the outbox durably before it returns (a record
// stored into its mapped journal, Outbox.h) and the drain sends the entries in order, one commit in
// flight at a time, as many entries per commit as fit in kMaxWritesPerCommit; the commit's writes
// are made where the backend works (`commitMade`), with one document's counters folded into one.
// A transient failure sends the same commit again after a back-off (1 s, doubling, at most 60 s
// of real time); a permanent one ends that entry with one error in the log.
//
// No entry counts twice. Each commit also creates, for each of its entries, a receipt document
// ("Outbox Receipts"/<entry id>) with a must-not-exist precondition. A commit whose answer was lost
// (a time-out after the service applied it, a kill between the commit and the outbox removal) is
// sent again and fails on the receipt, applying nothing: for a single entry that failure means
// "already applied", so it counts as sent. A batch that fails on a precondition or any permanent
// error is sent again one entry at a time, which tells the applied entries from the faulty one;
// the first single that is applied afresh ends that, as nothing after it was ever sent.
// Entries therefore carry no precondition of their own.
//
// Receipts are deleted once they can't matter, with nothing else to send: an hour (wall time,
// Options::receiptLifetime) after their entries' removal reached the outbox's file. A receipt
// guards against a resend of its entry, and from the moment that removal is in the file the
// entry is never sent again by this outbox (it is not in the file, and a killed run's journal
// records at or below the file's counter are not replayed); what could still arrive is a request
// sent before the answer that ended the entry, and the service gives up on one within a minute
// (our own timeout is 30 s). The hour covers that sixty times over; the ranges to prune are kept
// in the file, so a run that ends sooner leaves them to the next one.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Log.h"
#include "platform/store/DocumentStore.h"
#include "platform/store/Outbox.h"

namespace store {

inline constexpr const char* kReceiptCollection = "Outbox Receipts";

class StoreClient {
public:
    struct Options {
        double firstBackoff = 1;  // seconds of real time
        double maxBackoff = 60;
        std::size_t maxWritesPerCommit = kMaxWritesPerCommit;
        int transactionAttempts = 5;
        Outbox::Options outbox;
        // Wall seconds after an entry's removal when its receipt is deleted (see the header).
        std::int64_t receiptLifetime = 3600;
    };

    StoreClient(std::filesystem::path outboxFile, engine::Log& log) : StoreClient(std::move(outboxFile), log, Options{}) {}
    StoreClient(std::filesystem::path outboxFile, engine::Log& log, Options options);
    ~StoreClient();

    // The backend the queue drains into; until then entries wait.
    void attach(std::unique_ptr<DocumentStore> backend);
    DocumentStore* backend() const { return backend_.get(); }

    // Queues writes applied together, durably, before returning. `note` comes back with the outcome.
    void enqueue(std::vector<Write> writes, std::string note);
    // One counter step (CounterStep::write()), queued without making its Write: a post's cost.
    void enqueue(const CounterStep& step, std::string_view note);
    // The outcome of each queued entry, this run's and those left by earlier runs.
    using Sent = std::function<void(const OutboxEntry& entry, const Status& status)>;
    void onSent(Sent listener) { sent_ = std::move(listener); }

    // Reads the document, asks `decide` for the writes to make from it (none: nothing to do), and
    // commits them on the condition that the document has not changed since (exists or not). A
    // change in between reads again, up to Options::transactionAttempts times. Not queued: without a
    // backend it fails with Unavailable.
    using Decide = std::function<std::vector<Write>(const Document&)>;
    void transaction(const DocumentPath& path, Decide decide, std::function<void(const Status&)> done);

    void step(double now);

    const Outbox& outbox() const { return outbox_; }
    // Waits until what was queued and sent so far is committed to the outbox's file (Outbox::flush).
    bool flush(double seconds = 10) { return outbox_.flush(seconds); }
    bool sending() const { return inFlight_; }
    // Seconds of real time the drain waits before the next attempt; 0 when not backing off.
    double backoff() const { return backoff_; }

private:
    void send(double now);
    void finished(const std::vector<Outbox::Entry>& batch, const Status& status);
    void attempt(std::shared_ptr<struct TransactionRun> run);
    // With nothing to send: deletes the oldest receipts that are past their lifetime.
    void prune();

    engine::Log& log_;
    Options options_;
    Outbox outbox_;
    std::unique_ptr<DocumentStore> backend_;
    Sent sent_;
    bool inFlight_ = false;
    double now_ = 0;
    double sentAt_ = 0;
    double retryAt_ = 0;
    double backoff_ = 0;
    int failures_ = 0;
    // Entries up to this sequence number go one per commit (see the header comment).
    std::int64_t singlesThrough_ = 0;
    bool pruneStopped_ = false;
    // Alive while the client is: callbacks from a backend that outlives a step see it gone.
    std::shared_ptr<StoreClient*> self_;
};

}  // namespace store
