#include "platform/store/OutboxJournal.h"

#include <algorithm>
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

void put(std::string& out, std::uint64_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) out += static_cast<char>((v >> (8 * i)) & 0xff);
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

std::string encode(std::int64_t seq, std::string_view body) {
    std::string out;
    out.reserve(kHeader + body.size() + kTrailer);
    put(out, kMagic, 4);
    put(out, body.size(), 4);
    put(out, static_cast<std::uint64_t>(seq), 8);
    out.append(body);
    const auto* covered = reinterpret_cast<const unsigned char*>(out.data()) + 8;
    put(out, crc32(covered, 8 + body.size()), 4);
    return out;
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
    const auto* p = reinterpret_cast<const unsigned char*>(data.data());
    std::size_t at = 0;
    const std::size_t size = data.size();
    auto stop = [&](Contents::State state, const std::string& what) {
        c.state = state;
        c.problem = what + " at byte " + std::to_string(at) + " of " + std::to_string(size);
        c.wholeBytes = at;
    };
    while (at < size) {
        const std::size_t left = size - at;
        // A prefix of the magic is how a cut-short header looks.
        const int magicBytes = static_cast<int>(std::min<std::size_t>(left, 4));
        const std::uint64_t mask = (std::uint64_t{1} << (8 * magicBytes)) - 1;
        if (get(p + at, magicBytes) != (kMagic & mask)) {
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
            if (left == whole)
                stop(Contents::State::Torn, "the last record's checksum is wrong");
            else
                stop(Contents::State::Damaged, "a record's checksum is wrong");
            return c;
        }
        c.records.push_back({static_cast<std::int64_t>(get(p + at + 8, 8)), data.substr(at + kHeader, length)});
        at += whole;
    }
    c.wholeBytes = at;
    return c;
}

}  // namespace store::journal
