#pragma once
// The embedded backend: documents in an SQLite file in the data folder, one row per document
// (collection, id, fields as JSON, update time). A commit is one SQLite transaction, so its writes,
// increments included, are applied all or none and atomically also towards another process on the
// same file (BEGIN IMMEDIATE takes the write lock before the documents are read).
//
// Operations run on a thread of the store's own, in the order they were asked for, so a commit's
// SQLite transaction is not in the caller's frame. Each result is delivered by the first poll()
// after the operation was asked for, as a service's answer would be; that poll waits for it if the
// thread is still at it (one transaction, begun a frame earlier), so the order of events does not
// depend on the machine's speed. Without the thread (it could not be started: one logged error)
// operations run in the call, their results still waiting for the next poll().
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <mutex>
#include <thread>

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
    void commitMade(MakeWrites make, CommitDone done) override;
    void list(const std::string& collection, ListDone done) override;
    void poll() override;
    std::string describe() const override;

    // The document as stored now (tests and tools; the game goes through get).
    Status read(const DocumentPath& path, Document& out);
    bool persistent() const { return persistent_; }

private:
    // Runs on the store's thread (or at once without it); returns the delivery for poll().
    using Job = std::function<std::function<void()>()>;
    void submit(Job job);
    void work();
    Status readHeld(const DocumentPath& path, Document& out);  // dbMutex_ held
    Status apply(const std::vector<Write>& writes);            // dbMutex_ held

    std::filesystem::path file_;
    std::mutex dbMutex_;  // the connection: the thread's jobs, and read()
    sqlite3* db_ = nullptr;
    bool persistent_ = false;
    std::deque<std::function<void()>> due_;  // the caller's thread's

    std::mutex mutex_;
    std::condition_variable wake_, finished_;
    std::deque<Job> jobs_;
    std::deque<std::function<void()>> results_;  // in the order asked
    std::uint64_t asked_ = 0, answered_ = 0, delivered_ = 0;
    bool stop_ = false;
    std::thread worker_;
};

}  // namespace store
