#include "platform/core/FileChecks.h"

#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <system_error>

namespace engine {

std::uintmax_t fileSizeOrZero(const std::filesystem::path& file) {
    std::error_code ec;
    const std::uintmax_t size = std::filesystem::file_size(file, ec);
    return ec ? 0 : size;
}

std::string sqliteSizeProblem(const std::filesystem::path& file) {
    const std::uintmax_t size = fileSizeOrZero(file);
    if (size == 0) return {};
    unsigned char header[18] = {};
    std::ifstream in(file, std::ios::binary);
    if (!in.read(reinterpret_cast<char*>(header), sizeof header)) return {};
    if (std::memcmp(header, "SQLite format 3", 16) != 0) return {};
    // Big-endian at offset 16; 1 stands for 65536, which does not fit in two bytes.
    unsigned pageSize = header[16] << 8 | header[17];
    if (pageSize == 1) pageSize = 65536;
    if (pageSize < 512 || (pageSize & (pageSize - 1)) != 0) return {};
    if (size % pageSize == 0) return {};
    return "its size, " + std::to_string(size) + " bytes, is not a whole number of " + std::to_string(pageSize) +
           "-byte pages";
}

int renameNoReplace(const std::filesystem::path& from, const std::filesystem::path& to) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
    if (errno != EINVAL && errno != ENOSYS) return errno;
    // The file system has no no-replace rename: a hard link refuses an existing name just the same.
    if (::link(from.c_str(), to.c_str()) != 0) return errno;
    return ::unlink(from.c_str()) == 0 ? 0 : errno;
}

}  // namespace engine
