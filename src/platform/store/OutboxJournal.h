#pragma once
// The outbox's journal: what makes `Outbox::append` durable without a system call. Two files
// beside the outbox, "<outbox>-posts-1" and "-2", each mapped MAP_SHARED at a fixed size: appends
// store records into one mapping while the outbox's mover copies what the other holds into the
// SQLite file, then empties it. A record is
//
//   u32 magic "TRLJ" | u32 body length | i64 sequence number | body | u32 CRC-32 of number and body
//
// (little-endian), and the zero bytes after the last record are the file's free room. The magic
// is stored last, so a record whose stores were cut short by a kill starts with zeros and is never
// taken for a whole one. A store into a shared mapping is in the kernel's page cache at once and
// survives the process being killed, like a returned write(2); a power cut may lose what the
// kernel has not written back yet (as SQLite's synchronous=NORMAL commits may). Files written by
// write(2) appends (no free room at the end) read the same.
#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace store::journal {

std::array<std::filesystem::path, 2> files(const std::filesystem::path& outbox);

std::string encode(std::int64_t seq, std::string_view body);
// The bytes a record of this body takes.
std::size_t recordSize(std::string_view body);
// Stores the record at `at` (recordSize bytes, all zero before), its magic last.
void store(unsigned char* at, std::int64_t seq, std::string_view body);

struct Record {
    std::int64_t seq = 0;
    std::string body;
};

struct Contents {
    std::vector<Record> records;  // the whole records from the start, in file order
    // Torn: the last record's stores never finished (the file ends inside it, its magic is still
    // zero, or its checksum is wrong with nothing after it); harmless, it is dropped.
    // Damaged: something other than our records follows them; the file is not ours to trust.
    // Unreadable: not a regular file, or reading it failed; nothing is known of it.
    enum class State { Clean, Torn, Damaged, Unreadable } state = State::Clean;
    std::string problem;  // for all but Clean, a sentence
    std::uintmax_t wholeBytes = 0;  // the length of the whole records
};

// A missing file reads as clean and empty.
Contents read(const std::filesystem::path& file);
// The same for bytes in memory (a mapped file).
Contents parse(const unsigned char* data, std::size_t size);

}  // namespace store::journal
