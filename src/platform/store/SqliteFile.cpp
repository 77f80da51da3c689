/*
 * Turns a path into a SQLite connection whose contents have been checked, or null. openSqliteFile
 * makes the folder and calls connect, which opens the file and has check judge it. The verdict
 * then steers everything: Ok returns the connection, Unusable leaves the file where it is and
 * gives null, and Corrupt sends it through moveAside and then one more connect on the freed name.
 */
#include "platform/store/SqliteFile.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <system_error>

#include "platform/core/FileChecks.h"

namespace store {

namespace {

namespace fs = std::filesystem;

constexpr int kBusyTimeoutMs = 200;

// True means the statement ran, not that it gave a row: with no row, `out` and `text` keep the
// caller's values. The text belongs to the statement, so it is copied before the finalize.
bool queryInt(sqlite3* db, const char* sql, sqlite3_int64& out, std::string* text = nullptr) {
    sqlite3_stmt* st = nullptr;
    bool ok = sqlite3_prepare_v2(db, sql, -1, &st, nullptr) == SQLITE_OK;
    if (ok) {
        const int rc = sqlite3_step(st);
        ok = rc == SQLITE_ROW || rc == SQLITE_DONE;
        if (rc == SQLITE_ROW) {
            out = sqlite3_column_int64(st, 0);
            if (text) {
                const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
                *text = p ? p : "";
            }
        }
    }
    sqlite3_finalize(st);
    return ok;
}

enum class Verdict { Ok, Corrupt, Unusable };

// Checks the open file is ours, giving a new empty file our schema.
Verdict check(sqlite3* db, const SqliteSchema& schema, std::string& why) {
    sqlite3_int64 n = 0;
    std::string verdict;
    if (!queryInt(db, "PRAGMA integrity_check(1)", n, &verdict)) {
        why = sqlite3_errmsg(db);
        // The mask reduces an extended code to its primary one: 266 (a failed read) & 0xff is 10,
        // SQLITE_IOERR. The codes listed speak of locks, memory or access rather than contents, so
        // the file is not moved for them.
        const int rc = sqlite3_errcode(db) & 0xff;
        return rc == SQLITE_BUSY || rc == SQLITE_LOCKED || rc == SQLITE_NOMEM || rc == SQLITE_CANTOPEN ||
                       rc == SQLITE_IOERR || rc == SQLITE_READONLY || rc == SQLITE_PERM
                   ? Verdict::Unusable
                   : Verdict::Corrupt;
    }
    if (verdict != "ok") {
        why = "integrity check: " + verdict;
        return Verdict::Corrupt;
    }
    sqlite3_int64 appId = 0, version = 0, objects = 0;
    if (!queryInt(db, "PRAGMA application_id", appId) || !queryInt(db, "PRAGMA user_version", version) ||
        !queryInt(db, "SELECT count(*) FROM sqlite_schema", objects)) {
        why = sqlite3_errmsg(db);
        return Verdict::Corrupt;
    }
    if (appId == 0 && version == 0 && objects == 0) {
        std::string error;
        if (!execute(db, schema.create, &error)) {
            why = "cannot create its tables: " + error;
            return Verdict::Unusable;
        }
        return Verdict::Ok;
    }
    if (appId != schema.applicationId) {
        why = "it is another program's database";
        return Verdict::Corrupt;
    }
    // Older and newer versions are treated alike: a version 1 file under a version 2 schema is set
    // aside, not migrated.
    if (version != schema.version) {
        why = "its schema version " + std::to_string(version) + " is not " + std::to_string(schema.version);
        return Verdict::Corrupt;
    }
    return Verdict::Ok;
}

sqlite3* connect(const fs::path& file, const SqliteSchema& schema, Verdict& verdict, std::string& why) {
    if (std::string problem = engine::sqliteSizeProblem(file); !problem.empty()) {
        verdict = Verdict::Corrupt;
        why = problem;
        return nullptr;
    }
    sqlite3* db = nullptr;
    // NOMUTEX leaves locking to the caller: two threads must not use this connection at the same
    // time.
    const int rc =
        sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    // A failed open can still hand back a handle, which holds the message and must be closed. It
    // is null when memory ran out, and closing null does nothing.
    if (rc != SQLITE_OK) {
        why = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
        sqlite3_close(db);
        verdict = Verdict::Unusable;
        return nullptr;
    }
    sqlite3_busy_timeout(db, kBusyTimeoutMs);
    // A damaged file must reach its aside name as we found it: no checkpoint on close.
    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    // SQLite quietly falls back to read-only when it may not write, and the open still succeeds.
    if (sqlite3_db_readonly(db, "main") == 1) {
        why = "the file is read-only";
        verdict = Verdict::Unusable;
    } else {
        verdict = check(db, schema, why);
    }
    std::string error;
    // WAL mode is recorded in the file itself, so it is set only once the file is known to be
    // ours.
    if (verdict == Verdict::Ok && !execute(db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL", &error)) {
        why = error;
        verdict = Verdict::Unusable;
    }
    if (verdict != Verdict::Ok) {
        sqlite3_close(db);
        return nullptr;
    }
    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
    return db;
}

// Moves the file and its non-empty logs to the first free "<file>.corrupt-<N>"; empty logs and the
// shared-memory file are removed.
bool moveAside(const fs::path& file, fs::path& aside, std::string& why) {
    for (int n = 1; n < 1000; ++n) {
        aside = file.string() + ".corrupt-" + std::to_string(n);
        std::error_code ec;
        // Looks at the link itself, so a dangling symlink also counts as a taken name.
        if (fs::exists(fs::symlink_status(aside, ec))) continue;
        if (int err = engine::renameNoReplace(file, aside); err != 0) {
            if (err == EEXIST) continue;
            why = std::error_code(err, std::generic_category()).message();
            return false;
        }
        // SQLite finds a log by its database's name, so the logs take the same new stem, as in
        // "x.corrupt-1-wal", and none stays to be paired with the fresh file.
        for (const char* suffix : {"-wal", "-journal"}) {
            const fs::path log = file.string() + suffix;
            if (!fs::exists(log, ec)) continue;
            if (engine::fileSizeOrZero(log) > 0)
                engine::renameNoReplace(log, aside.string() + suffix);
            else
                fs::remove(log, ec);
        }
        fs::remove(file.string() + "-shm", ec);
        return true;
    }
    why = "no free aside name";
    return false;
}

}  // namespace

// Stops at the first statement that fails; earlier ones stay applied unless the script opened a
// transaction.
bool execute(sqlite3* db, const char* sql, std::string* error) {
    char* message = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &message) == SQLITE_OK) return true;
    if (error) *error = message ? message : sqlite3_errmsg(db);
    sqlite3_free(message);
    return false;
}

sqlite3* openSqliteFile(const fs::path& file, const SqliteSchema& schema, const std::string& what, engine::Log& log) {
    std::error_code ec;
    if (file.has_parent_path()) fs::create_directories(file.parent_path(), ec);
    Verdict verdict = Verdict::Ok;
    std::string why;
    sqlite3* db = ec ? nullptr : connect(file, schema, verdict, why);
    if (ec) {
        verdict = Verdict::Unusable;
        why = "cannot create its folder: " + ec.message();
    }
    if (verdict == Verdict::Corrupt) {
        fs::path aside;
        std::string moveWhy;
        if (!moveAside(file, aside, moveWhy)) {
            log.error("store: " + what + " " + file.string() + " is unreadable or corrupt (" + why +
                      ") and could not be moved aside (" + moveWhy + "); it is kept in memory for this run");
            return nullptr;
        }
        log.error("store: " + what + " " + file.string() + " was unreadable or corrupt (" + why + "); moved it to " +
                  aside.string() + " and started a fresh one");
        db = connect(file, schema, verdict, why);
    }
    // Reached with null after an Unusable first try or a failed second one; a second Corrupt
    // verdict is not moved aside again.
    if (!db) log.error("store: cannot use " + what + " " + file.string() + " (" + why + "); it is kept in memory for this run");
    return db;
}

}  // namespace store
