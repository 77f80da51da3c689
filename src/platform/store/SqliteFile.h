#pragma once
// Opening one of the store's SQLite files (the embedded documents, the outbox) as ours. A file
// that is damaged or not ours — not SQLite, another program's database, an unknown schema version,
// a failed integrity check, a size that is not whole pages — is moved aside to
// "<file>.corrupt-<N>" (the first free N, its log beside it) and a fresh one is made; the move is
// one error in the log naming both files. A file that cannot be opened or created at all gives
// null, also logged, and the caller works in memory for the run.
#include <filesystem>
#include <string>

#include "platform/core/Log.h"

struct sqlite3;

namespace store {

struct SqliteSchema {
    int applicationId;  // marks the file as ours
    int version;        // PRAGMA user_version of the schema below
    const char* create; // run once on a new, empty file
};

// `what` names the file in messages ("the outbox"). WAL mode, synchronous NORMAL: a committed
// transaction survives the process being killed at any moment.
sqlite3* openSqliteFile(const std::filesystem::path& file, const SqliteSchema& schema, const std::string& what,
                        engine::Log& log);

// Runs statements that return no rows; false (and `error` set) on failure.
bool execute(sqlite3* db, const char* sql, std::string* error = nullptr);

}  // namespace store
