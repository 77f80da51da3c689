#pragma once
// The outbox's append-only journal: what makes `Outbox::append` durable with one write(2) instead of
// an SQLite transaction. Two files beside the outbox, "<outbox>-posts-1" and "-2": appends go to one
// of them while the outbox's mover copies what the other holds into the SQLite file, then empties
// it. A record is
//
//   u32 magic "TRLJ" | u32 body length | i64 sequence number | body | u32 CRC-32 of number and body
//
// (little-endian). A write(2) that returned is in the kernel's page cache and survives the process
// being killed, the same durability as the outbox's synchronous=NORMAL commits; so only a record
// whose write never returned, never acknowledged, can be cut short, and only at the end of a file.
#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace store::journal {

std::array<std::filesystem::path, 2> files(const std::filesystem::path& outbox);

std::string encode(std::int64_t seq, std::string_view body);

struct Record {
    std::int64_t seq = 0;
    std::string body;
};

struct Contents {
    std::vector<Record> records;  // the whole records from the start, in file order
    // Torn: the file ends inside a record (a write that never finished); harmless, it is dropped.
    // Damaged: something other than our records follows them; the file is not ours to trust.
    // Unreadable: not a regular file, or reading it failed; nothing is known of it.
    enum class State { Clean, Torn, Damaged, Unreadable } state = State::Clean;
    std::string problem;  // for all but Clean, a sentence
    std::uintmax_t wholeBytes = 0;  // the length of the whole records
};

// A missing file reads as clean and empty.
Contents read(const std::filesystem::path& file);

}  // namespace store::journal
