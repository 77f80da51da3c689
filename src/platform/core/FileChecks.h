#pragma once
// File checks shared by the stores that keep the player's data in SQLite files (the preference
// store, the document store and its outbox): what damage looks like, and a rename that never
// overwrites, so a file moved aside can never take the place of another.
#include <cstdint>
#include <filesystem>
#include <string>

namespace engine {

// The size of a file, or 0 when it has none or can't be read.
std::uintmax_t fileSizeOrZero(const std::filesystem::path& file);

// SQLite writes a file in whole pages and reads past its end as zeros, so a file cut short inside a
// page opens and reads changed values without any error. A size that is not a whole number of the
// pages its header names is damage: this says so, in a sentence; empty when the size is sound. An
// empty file is not damaged (a store not yet written); a file without SQLite's header is left for
// SQLite to refuse.
std::string sqliteSizeProblem(const std::filesystem::path& file);

// Renames without ever replacing an existing file; returns 0 or an errno value.
int renameNoReplace(const std::filesystem::path& from, const std::filesystem::path& to);

}  // namespace engine
