#pragma once
// A document store backend: what the client sends to a service. Two operations, as Firestore's
// REST surface has: read one document, and commit a list of writes atomically (at most
// kMaxWritesPerCommit). Results never arrive during the call: a backend delivers them from
// `poll()`, which the client calls once per frame on the main thread, so callers see the same
// order whether the store is a file here or a service far away.
#include <functional>
#include <string>
#include <vector>

#include "platform/store/Document.h"

namespace store {

inline constexpr std::size_t kMaxWritesPerCommit = 500;

class DocumentStore {
public:
    using GetDone = std::function<void(const Status&, const Document&)>;
    using CommitDone = std::function<void(const Status&)>;
    // Documents of a collection with their ids, in id order (for reports; the game never lists).
    using ListDone = std::function<void(const Status&, const std::vector<std::pair<std::string, Document>>&)>;

    virtual ~DocumentStore() = default;
    virtual void get(const DocumentPath& path, GetDone done) = 0;
    // All writes or none. A commit of more than kMaxWritesPerCommit writes fails with InvalidArgument.
    virtual void commit(std::vector<Write> writes, CommitDone done) = 0;
    // The same, with the writes made by `make` where the backend does its work (its own thread,
    // or the HTTP client's), so a large commit is copied and encoded outside the caller's frame.
    // `make` may read only what it owns; it runs once, before the answer.
    using MakeWrites = std::function<std::vector<Write>()>;
    virtual void commitMade(MakeWrites make, CommitDone done) { commit(make(), std::move(done)); }
    // Every document of one collection. A backend that can't list answers InvalidArgument.
    virtual void list(const std::string& collection, ListDone done) {
        done(Status::error(Code::InvalidArgument, "this store can't list " + collection), {});
    }
    // Delivers the results that are due; callbacks may start new operations.
    virtual void poll() = 0;
    // For log lines: "the embedded store /data/store.db".
    virtual std::string describe() const = 0;
};

}  // namespace store
