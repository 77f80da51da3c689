#include "platform/store/StoreClient.h"

#include <algorithm>
#include <map>

namespace store {

struct TransactionRun {
    DocumentPath path;
    StoreClient::Decide decide;
    std::function<void(const Status&)> done;
    int attempts = 0;
};

StoreClient::StoreClient(std::filesystem::path outboxFile, engine::Log& log, Options options)
    : log_(log), options_(options), outbox_(std::move(outboxFile), log, options_.outbox), self_(std::make_shared<StoreClient*>(this)) {
    options_.maxWritesPerCommit = std::clamp<std::size_t>(options_.maxWritesPerCommit, 2, kMaxWritesPerCommit);
}

StoreClient::~StoreClient() = default;

void StoreClient::attach(std::unique_ptr<DocumentStore> backend) { backend_ = std::move(backend); }

void StoreClient::enqueue(std::vector<Write> writes, std::string note) {
    for (const Write& w : writes)
        if (w.precondition.kind != Precondition::Kind::None) {
            // The receipt's precondition is what tells a resent commit; an entry's own would blur it.
            log_.error("store: a queued write to " + w.document.text() + " may not carry a precondition; refused");
            return;
        }
    outbox_.append(std::move(writes), std::move(note));
}

void StoreClient::enqueue(const CounterStep& step, std::string_view note) { outbox_.append(step, note); }

void StoreClient::step(double now) {
    now_ = now;
    if (backend_) {
        backend_->poll();
        if (!inFlight_ && now_ >= retryAt_) send(now);
    }
    // Last: what this frame appended and removed goes to the outbox's file off this thread.
    outbox_.poll();
}

namespace {

// Folds a pure increment (a merge of nothing, increments only) into the commit's earlier one of the
// same document, summing the steps per field: a commit is applied all or none, and increments of
// one document commute, so the counts are the same with far fewer writes for the service to apply
// (a batch of one event's posts is one write). Any other write to a document ends its fold, so
// a set in between keeps its place.
class Coalescer {
public:
    explicit Coalescer(std::vector<Write>& out) : out_(out) {}
    void add(const Write& w) {
        const bool pure = !w.remove && w.precondition.kind == Precondition::Kind::None && w.fields.is_object() &&
                          w.fields.empty() && w.mask && w.mask->empty();
        const auto key = std::make_pair(w.document.collection, w.document.id);
        auto open = open_.find(key);
        if (!pure) {
            if (open != open_.end()) open_.erase(open);
            out_.push_back(w);
            return;
        }
        if (open == open_.end()) {
            open_.emplace(key, out_.size());
            out_.push_back(w);
            return;
        }
        Write& into = out_[open->second];
        for (const Increment& inc : w.increments) {
            auto same = std::find_if(into.increments.begin(), into.increments.end(),
                                     [&](const Increment& i) { return i.field == inc.field; });
            std::int64_t sum = 0;
            // A sum past the int64 range stays two steps, as the service would apply them.
            if (same == into.increments.end() || __builtin_add_overflow(same->by, inc.by, &sum))
                into.increments.push_back(inc);
            else
                same->by = sum;
        }
    }

private:
    std::vector<Write>& out_;
    std::map<std::pair<std::string, std::string>, std::size_t> open_;
};

}  // namespace

void StoreClient::send(double now) {
    sentAt_ = now;
    // The batch is the queue's front, held (not copied): its writes and receipts are made, and
    // the request encoded, where the backend works.
    std::vector<Outbox::Entry> batch;
    std::size_t writes = 0;
    for (const Outbox::Entry& entry : outbox_.entries()) {
        const std::size_t need = entry->writeCount() + 1;  // its writes and its receipt
        const bool single = entry->seq <= singlesThrough_;
        if (!batch.empty() && (single || writes + need > options_.maxWritesPerCommit)) break;
        if (need > options_.maxWritesPerCommit) {
            // Can never be committed; found before anything else of this commit, so dropped alone.
            const Status status = Status::error(Code::InvalidArgument, "an entry of " + std::to_string(entry->writeCount()) +
                                                                           " writes does not fit in one commit");
            finished({entry}, status);
            return;
        }
        writes += need;
        batch.push_back(entry);
        if (single) break;
    }
    if (batch.empty()) {
        prune();
        return;
    }
    inFlight_ = true;
    // One hold on the batch for the commit's maker and its answer, so the entries' counts are
    // touched once here, not again for each copy.
    auto held = std::make_shared<const std::vector<Outbox::Entry>>(std::move(batch));
    auto make = [held, writes] {
        std::vector<Write> out;
        out.reserve(writes);
        Coalescer counters(out);
        for (const Outbox::Entry& entry : *held) {
            for (const Write& w : entry->writes()) counters.add(w);
            out.push_back(Write::set({kReceiptCollection, std::string(entry->id())}, Fields::object())
                              .require(Precondition::missing()));
        }
        return out;
    };
    std::weak_ptr<StoreClient*> cell = self_;
    backend_->commitMade(std::move(make), [cell, held](const Status& status) {
        auto self = cell.lock();
        if (!self) return;
        (*self)->finished(*held, status);
        // Its last hold on the entries is dropped off this thread.
        (*self)->outbox_.letGo(held);
    });
}

void StoreClient::finished(const std::vector<Outbox::Entry>& batch, const Status& status) {
    inFlight_ = false;
    auto done = [&](const Status& outcome) {
        outbox_.removeThrough(batch.back()->seq);
        for (const Outbox::Entry& entry : batch)
            if (sent_) sent_(*entry, outcome);
    };
    if (status.ok()) {
        if (failures_ > 0)
            log_.info("store: " + backend_->describe() + " answers again after " + std::to_string(failures_) +
                      " failed attempts");
        failures_ = 0;
        backoff_ = 0;
        // A single entry that was applied only now was never sent before; nor were those after it
        // (one commit in flight, in order), so they may go in batches again.
        if (batch.size() == 1) singlesThrough_ = 0;
        done(status);
        return;
    }
    if (status.transient()) {
        ++failures_;
        backoff_ = options_.firstBackoff;
        for (int i = 1; i < failures_ && backoff_ < options_.maxBackoff; ++i) backoff_ *= 2;
        backoff_ = std::min(backoff_, options_.maxBackoff);
        // Counted from the attempt, not from its answer, so a slow answer doesn't stretch the wait.
        retryAt_ = sentAt_ + backoff_;
        // Once per outage, not once per attempt.
        if (failures_ == 1)
            log_.error("store: " + backend_->describe() + " did not take " + std::to_string(outbox_.entries().size()) +
                       " queued entries (" + codeName(status.code) + ": " + status.message +
                       "); they wait and are sent again with back-off");
        return;
    }
    if (batch.size() > 1) {
        singlesThrough_ = batch.back()->seq;
        return;
    }
    failures_ = 0;
    backoff_ = 0;
    if (status.code == Code::FailedPrecondition) {
        // Only the receipt has a precondition: this entry was applied by an earlier commit whose
        // answer never arrived.
        done(Status{});
        return;
    }
    const std::vector<Write> writes = batch.front()->writes();
    const std::string target = writes.empty() ? "(nothing)" : writes.front().document.text();
    log_.error("store: a queued write to " + target + " was refused by " + backend_->describe() + " (" +
               codeName(status.code) + ": " + status.message + ") and is dropped");
    done(status);
}

void StoreClient::prune() {
    if (pruneStopped_) return;
    const auto range = outbox_.receiptsToPrune(outbox_.wallNow() - options_.receiptLifetime, options_.maxWritesPerCommit);
    if (!range) return;
    inFlight_ = true;
    const std::string prefix = outbox_.origin() + "-";
    auto make = [prefix, first = range->first, last = range->last] {
        std::vector<Write> out;
        out.reserve(static_cast<std::size_t>(last - first + 1));
        for (std::int64_t seq = first; seq <= last; ++seq)
            out.push_back(Write::deletion({kReceiptCollection, prefix + std::to_string(seq)}));
        return out;
    };
    std::weak_ptr<StoreClient*> cell = self_;
    backend_->commitMade(std::move(make), [cell, last = range->last](const Status& status) {
        auto self = cell.lock();
        if (!self) return;
        StoreClient* c = *self;
        c->inFlight_ = false;
        if (status.ok()) {
            c->outbox_.receiptsPruned(last);
        } else if (status.transient()) {
            c->retryAt_ = c->sentAt_ + c->options_.firstBackoff;  // the queue's own outages say it
        } else {
            // Receipts left in place cost room, never a count: stop trying for this run.
            c->pruneStopped_ = true;
            c->log_.error("store: " + c->backend_->describe() + " refused to delete old outbox receipts (" +
                          codeName(status.code) + ": " + status.message + "); they stay");
        }
    });
}

void StoreClient::transaction(const DocumentPath& path, Decide decide, std::function<void(const Status&)> done) {
    auto run = std::make_shared<TransactionRun>();
    run->path = path;
    run->decide = std::move(decide);
    run->done = std::move(done);
    attempt(std::move(run));
}

void StoreClient::attempt(std::shared_ptr<TransactionRun> run) {
    if (!backend_) {
        run->done(Status::error(Code::Unavailable, "the document store is not ready"));
        return;
    }
    ++run->attempts;
    std::weak_ptr<StoreClient*> cell = self_;
    backend_->get(run->path, [cell, run](const Status& status, const Document& doc) {
        auto self = cell.lock();
        if (!self) return;
        if (!status.ok()) {
            run->done(status);
            return;
        }
        std::vector<Write> writes = run->decide(doc);
        if (writes.empty()) {
            run->done(Status{});
            return;
        }
        // What makes it a transaction: the document must still be as it was read.
        for (Write& w : writes)
            if (w.document == run->path)
                w.require(doc.exists ? Precondition::updatedAt(doc.updateTime) : Precondition::missing());
        StoreClient* client = *self;
        client->backend_->commit(std::move(writes), [cell, run](const Status& result) {
            auto again = cell.lock();
            if (!again) return;
            StoreClient* c = *again;
            if (result.code == Code::FailedPrecondition && run->attempts < c->options_.transactionAttempts)
                c->attempt(run);
            else
                run->done(result);
        });
    });
}

}  // namespace store
