#pragma once
// The embedded backend: documents in an SQLite file in the data folder, one row per document
// (collection, id, fields as JSON, update time). A commit is one SQLite transaction, so its writes,
// increments included, are applied all or none and atomically also towards another process on the
// same file (BEGIN IMMEDIATE takes the write lock before the documents are read). Operations run at
// once; their results wait for the next poll(), as a service's answers would.
#include <deque>
#include <filesystem>
#include <functional>

#include "platform/core/Log.h"
#include "platform/store/DocumentStore.h"

struct sqlite3;

namespace store {

class EmbeddedStore final : public DocumentStore {
public:
    // A damaged file is moved aside; one that can't be used at all leaves the store in memory.
    EmbeddedStore(std::filesystem::path file, engine::Log& log);
    ~EmbeddedStore() override;

    void get(const DocumentPath& path, GetDone done) override;
    void commit(std::vector<Write> writes, CommitDone done) override;
    void list(const std::string& collection, ListDone done) override;
    void poll() override;
    std::string describe() const override;

    // The document as stored now (tests and tools; the game goes through get).
    Status read(const DocumentPath& path, Document& out);
    bool persistent() const { return persistent_; }

private:
    Status apply(const std::vector<Write>& writes);

    std::filesystem::path file_;
    sqlite3* db_ = nullptr;
    bool persistent_ = false;
    std::deque<std::function<void()>> due_;
};

}  // namespace store
