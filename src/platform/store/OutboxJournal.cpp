#include "platform/store/OutboxJournal.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <fstream>
#include <iterator>

namespace store::journal {

namespace {

constexpr std::uint32_t kMagic = 0x4A4C5254;  // "TRLJ" as little-endian bytes
constexpr std::size_t kHeader = 16;           // magic, length, sequence number
constexpr std::size_t kTrailer = 4;
// Far beyond any entry (500 writes); a larger length is damage, not a record.
constexpr std::uint32_t kMaxBody = 64u << 20;

std::uint32_t crc32(const unsigned char* p, std::size_t n, std::uint32_t crc = 0) {
    static const auto table = [] {
        std::array<std::uint32_t, 256> t{};
        for (std::uint32_t i = 0; i < 256; ++i) {
            std::uint32_t c = i;
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    crc = ~crc;
    for (std::size_t i = 0; i < n; ++i) crc = table[(crc ^ p[i]) & 0xff] ^ (crc >> 8);
    return ~crc;
}

std::uint64_t get(const unsigned char* p, int bytes) {
    std::uint64_t v = 0;
    for (int i = 0; i < bytes; ++i) v |= static_cast<std::uint64_t>(p[i]) << (8 * i);
    return v;
}

}  // namespace

std::array<std::filesystem::path, 2> files(const std::filesystem::path& outbox) {
    return {std::filesystem::path(outbox.string() + "-posts-1"), std::filesystem::path(outbox.string() + "-posts-2")};
}

std::size_t recordSize(std::string_view body) { return kHeader + body.size() + kTrailer; }

std::string encode(std::int64_t seq, std::string_view body) {
    std::string out(recordSize(body), '\0');
    store(reinterpret_cast<unsigned char*>(out.data()), seq, body);
    return out;
}

void store(unsigned char* at, std::int64_t seq, std::string_view body) {
    auto put = [](unsigned char* p, std::uint64_t v, int bytes) {
        for (int i = 0; i < bytes; ++i) p[i] = static_cast<unsigned char>((v >> (8 * i)) & 0xff);
    };
    put(at + 4, body.size(), 4);
    put(at + 8, static_cast<std::uint64_t>(seq), 8);
    std::memcpy(at + kHeader, body.data(), body.size());
    put(at + kHeader + body.size(), crc32(at + 8, 8 + body.size()), 4);
    // Last, so a record cut short by a kill still starts with zeros. Program order is enough: a
    // killed process's stores that ran are all in the page, whatever order other cores saw them in.
    std::atomic_signal_fence(std::memory_order_release);
    put(at, kMagic, 4);
}

Contents read(const std::filesystem::path& file) {
    Contents c;
    std::error_code ec;
    const auto status = std::filesystem::status(file, ec);
    if (status.type() == std::filesystem::file_type::not_found) return c;
    std::string data;
    if (status.type() != std::filesystem::file_type::regular) {
        c.state = Contents::State::Unreadable;
        c.problem = ec ? ec.message() : "it is not a regular file";
        return c;
    }
    try {
        std::ifstream in(file, std::ios::binary);
        in.exceptions(std::ios::badbit);
        if (!in) throw std::ios::failure("cannot open it");
        data.assign(std::istreambuf_iterator<char>(in), {});
    } catch (const std::exception& e) {
        c.state = Contents::State::Unreadable;
        c.problem = e.what();
        return c;
    }
    return parse(reinterpret_cast<const unsigned char*>(data.data()), data.size());
}

Contents parse(const unsigned char* p, std::size_t size) {
    Contents c;
    std::size_t at = 0;
    auto stop = [&](Contents::State state, const std::string& what) {
        c.state = state;
        c.problem = what + " at byte " + std::to_string(at) + " of " + std::to_string(size);
        c.wholeBytes = at;
    };
    // Nothing but zeros from `from` to the end: the free room of a mapped file.
    auto zerosFrom = [&](std::size_t from) {
        return std::all_of(p + std::min(from, size), p + size, [](unsigned char b) { return b == 0; });
    };
    while (at < size) {
        const std::size_t left = size - at;
        const int magicBytes = static_cast<int>(std::min<std::size_t>(left, 4));
        const std::uint64_t magic = get(p + at, magicBytes);
        if (magic == 0) {
            if (zerosFrom(at)) break;
            // A record whose magic was never stored: its other bytes, and nothing past them.
            const std::uint32_t length = left >= 8 ? static_cast<std::uint32_t>(get(p + at + 4, 4)) : 0;
            if (length <= kMaxBody && zerosFrom(at + kHeader + length + kTrailer))
                stop(Contents::State::Torn, "a record's stores never finished");
            else
                stop(Contents::State::Damaged, "no record starts");
            return c;
        }
        // A prefix of the magic is how a cut-short header looks.
        const std::uint64_t mask = (std::uint64_t{1} << (8 * magicBytes)) - 1;
        if (magic != (kMagic & mask)) {
            stop(Contents::State::Damaged, "no record starts");
            return c;
        }
        if (left < kHeader) {
            stop(Contents::State::Torn, "a record's header is cut short");
            return c;
        }
        const auto length = static_cast<std::uint32_t>(get(p + at + 4, 4));
        if (length > kMaxBody) {
            stop(Contents::State::Damaged, "a record claims " + std::to_string(length) + " bytes");
            return c;
        }
        const std::size_t whole = kHeader + length + kTrailer;
        if (left < whole) {
            stop(Contents::State::Torn, "a record is cut short");
            return c;
        }
        const auto stored = static_cast<std::uint32_t>(get(p + at + kHeader + length, 4));
        if (crc32(p + at + 8, 8 + length) != stored) {
            // Only the last record's write can have been interrupted; a bad one with more after it
            // was damaged after it was written.
            if (zerosFrom(at + whole))
                stop(Contents::State::Torn, "the last record's checksum is wrong");
            else
                stop(Contents::State::Damaged, "a record's checksum is wrong");
            return c;
        }
        c.records.push_back({static_cast<std::int64_t>(get(p + at + 8, 8)),
                             std::string(reinterpret_cast<const char*>(p + at + kHeader), length)});
        at += whole;
    }
    c.wholeBytes = at;
    return c;
}

}  // namespace store::journal
