#pragma once
// The player's preference store: a flat map from string keys to one int or one string each, kept in
// a SQLite file in the data folder. Every write is in the file when the call returns, so a killed
// process loses nothing (a power cut may lose the last few; see Preferences.cpp). Reads come from a
// cache loaded at open and never touch SQLite.
//
// A store that is damaged or cannot be used as ours is renamed aside to "<file>.corrupt-<N>" (with
// its log) and replaced by a fresh one. A sound store this run may not write is read and left as it
// is; a store that cannot be created at all gives nothing to read. In both the object keeps changes
// in memory for the run. Each is logged once; none throws (the rules: Preferences.cpp, Opening). Use from one thread (the main loop); the store copies its log
// back into the database on a thread of its own.
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>
#include <vector>

#include "platform/core/Log.h"
#include "platform/core/Context.h"

struct sqlite3;
struct sqlite3_stmt;

namespace engine {

class Preferences {
public:
    Preferences(std::filesystem::path file, Log& log);
    ~Preferences();
    Preferences(const Preferences&) = delete;
    Preferences& operator=(const Preferences&) = delete;

    // A key holds one typed value: asking for the other type gives the default, setting the other
    // type replaces it, and hasKey is true for either.
    int getInt(std::string_view key, int defaultValue = 0) const;
    void setInt(std::string_view key, int value);
    std::string getString(std::string_view key, std::string_view defaultValue = {}) const;
    void setString(std::string_view key, std::string_view value);
    bool hasKey(std::string_view key) const;
    void deleteKey(std::string_view key);
    void deleteAll();

    // Every change (set, delete of a present key, delete all) is reported to the hooks after it is
    // persisted. The views in Change are valid only during the call.
    struct Change {
        enum class Kind { Int, String, Delete, DeleteAll } kind;
        std::string_view key;
        int intValue;
        std::string_view stringValue;
    };
    int subscribe(std::function<void(const Change&)> hook);
    void unsubscribe(int id);

    const std::filesystem::path& file() const { return file_; }
    // False when changes last only for this run: the store could not be opened, created or written.
    bool persistent() const { return db_ != nullptr; }

private:
    struct OpenResult;
    class Checkpointer;
    using Value = std::variant<int, std::string>;
    // Transparent, so lookups with a string_view allocate nothing. Deliberately not noexcept:
    // libstdc++ then stores each key's hash in its node and compares hashes before strings, as it
    // does for std::hash<std::string>; with a noexcept hash it re-hashes the keys a lookup walks past.
    struct KeyHash {
        using is_transparent = void;
        size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };

    enum class Access { ReadWrite, ReadOnly };
    void open();
    OpenResult connect(Access access);
    OpenResult openForWriting(bool existed);
    OpenResult loadValues(Access access, bool created);
    OpenResult useWriteAheadLog();
    OpenResult prepareForWrites();
    void startCheckpointer();
    void closeDb();
    bool moveAside(std::filesystem::path& aside, std::string& why) const;

    void store(std::string_view key, Value value);
    void persistValue(std::string_view key, const Value& value);
    void run(sqlite3_stmt* statement, std::string_view key);
    void checkpointIfDue();
    void logCheckpointFailure();
    void notify(const Change& change);

    std::filesystem::path file_;
    Log& log_;
    sqlite3* db_ = nullptr;
    sqlite3_stmt* upsert_ = nullptr;
    sqlite3_stmt* deleteOne_ = nullptr;
    sqlite3_stmt* deleteEvery_ = nullptr;
    int walFrames_ = 0;  // frames in the write-ahead log after the last commit
    int checkpointAt_ = 0;  // log length that triggers the next checkpoint; set at open
    bool created_ = false;  // this open gave a new, empty file our schema
    std::unique_ptr<Checkpointer> checkpointer_;  // started by the first checkpoint that is due
    bool checkpointerTried_ = false;

    std::unordered_map<std::string, Value, KeyHash, std::equal_to<>> values_;

    struct Subscriber {
        int id;
        std::function<void(const Change&)> hook;
    };
    std::vector<Subscriber> hooks_;
    int nextHookId_ = 1;
};

// The current engine's Preferences (made by the engine; valid while one exists).
inline Preferences& prefs() { return *Context::current()->find<Preferences>(); }

}  // namespace engine
