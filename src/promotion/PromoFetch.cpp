#include "promotion/PromoFetch.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <system_error>

#include "platform/runtime/Engine.h"

namespace promotion {

namespace fs = std::filesystem;

fs::path bundledPromotionFolder() { return engine::engine().resources().root() / "promo"; }

namespace {

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Percent-decoding of one path; an encoded "/" "\" or a control character is refused, so a
// segment can't turn into two after the check.
std::optional<std::string> decodePath(std::string_view path) {
    std::string out;
    for (std::size_t i = 0; i < path.size(); ++i) {
        char c = path[i];
        if (c == '%') {
            if (i + 2 >= path.size()) return std::nullopt;
            const int hi = hexValue(path[i + 1]), lo = hexValue(path[i + 2]);
            if (hi < 0 || lo < 0) return std::nullopt;
            c = static_cast<char>(hi * 16 + lo);
            if (c == '/' || c == '\\') return std::nullopt;
            i += 2;
        }
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) return std::nullopt;
        out += c;
    }
    return out;
}

}  // namespace

namespace {

// The file `url` names below `base`, a folder already in canonical form. Links are followed:
// whatever the path leads to must still be under the folder.
std::optional<fs::path> resolveBeneath(const std::string& url, const fs::path& base, std::string& error) {
    constexpr std::string_view kScheme = "file://";
    if (url.size() < kScheme.size() || url.compare(0, kScheme.size(), kScheme) != 0) {
        error = "not a file:// address";
        return std::nullopt;
    }
    std::string_view rest = std::string_view(url).substr(kScheme.size());
    const std::size_t slash = rest.find('/');
    if (slash == std::string_view::npos) {
        error = "no path";
        return std::nullopt;
    }
    const std::string_view host = rest.substr(0, slash);
    if (!host.empty() && host != "localhost") {
        error = "file:// addresses have no host";
        return std::nullopt;
    }
    std::string_view path = rest.substr(slash + 1);
    if (path.find_first_of("?#") != std::string_view::npos) path = path.substr(0, path.find_first_of("?#"));
    auto decoded = decodePath(path);
    if (!decoded || decoded->empty()) {
        error = "malformed path";
        return std::nullopt;
    }
    fs::path relative(*decoded);
    for (const fs::path& part : relative)
        if (part == ".." || part == ".") {
            error = "outside the bundled promotion folder";
            return std::nullopt;
        }
    // Without "..", only a link can lead out. Each component is looked at once (a missing one
    // ends the walk: nothing below it exists either); only a path through a link is resolved in
    // full, which costs a readlink per component of the whole path.
    fs::path at = base;
    bool throughLink = false;
    for (const fs::path& part : relative) {
        at /= part;
        struct stat info {};
        if (::lstat(at.c_str(), &info) != 0) break;
        if (S_ISLNK(info.st_mode)) {
            throughLink = true;
            break;
        }
    }
    if (!throughLink) return base / relative;
    std::error_code ec;
    const fs::path target = fs::weakly_canonical(base / relative, ec);
    if (ec) {
        error = "unreadable path";
        return std::nullopt;
    }
    auto [b, t] = std::mismatch(base.begin(), base.end(), target.begin(), target.end());
    if (b != base.end()) {
        error = "outside the bundled promotion folder";
        return std::nullopt;
    }
    return target;
}

// The bundled folder of this engine in canonical form, worked out once (every fetch needs it).
struct CanonicalBundledFolder {
    fs::path root;
    fs::path canonical;
    std::error_code error;
};

const CanonicalBundledFolder& canonicalBundledFolder() {
    CanonicalBundledFolder& folder = engine::perEngine<CanonicalBundledFolder>();
    const fs::path root = bundledPromotionFolder();
    if (folder.root != root || folder.canonical.empty()) {
        folder.root = root;
        folder.error.clear();
        folder.canonical = fs::weakly_canonical(root, folder.error);
    }
    return folder;
}

}  // namespace

std::optional<fs::path> resolveBundled(const std::string& url, const fs::path& root, std::string& error) {
    std::error_code ec;
    const fs::path base = fs::weakly_canonical(root, ec);
    if (ec) {
        error = "unreadable path";
        return std::nullopt;
    }
    return resolveBeneath(url, base, error);
}

ReadStatus readWholeFile(const fs::path& path, std::size_t cap, std::string& bytes) {
    bytes.clear();
    // Non-blocking, so a pipe under that name can't hold the open; only a regular file is read.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return errno == ENOENT || errno == ENOTDIR || errno == ELOOP ? ReadStatus::Missing : ReadStatus::Failed;
    struct stat info {};
    ReadStatus status = ReadStatus::Ok;
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        status = ReadStatus::Missing;
    } else if (static_cast<std::uintmax_t>(info.st_size) > cap) {
        status = ReadStatus::TooLarge;
    } else {
        const auto size = static_cast<std::size_t>(info.st_size);
        bytes.resize(size);
        std::size_t got = 0;
        while (got < size) {
            const ssize_t n = ::read(fd, bytes.data() + got, size - got);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            got += static_cast<std::size_t>(n);
        }
        if (got != size) {
            bytes.clear();
            status = ReadStatus::Failed;
        }
    }
    ::close(fd);
    return status;
}

Fetch::Fetch(const std::string& url) {
    if (url.rfind("file://", 0) == 0) {
        done_ = true;
        std::string why;
        const CanonicalBundledFolder& folder = canonicalBundledFolder();
        auto file = folder.error ? std::nullopt : resolveBeneath(url, folder.canonical, why);
        if (folder.error) why = "unreadable path";
        if (!file) {
            result_.error = why;
            return;
        }
        switch (readWholeFile(*file, engine::http().settings().maxBodyBytes, result_.body)) {
            case ReadStatus::Ok: break;
            case ReadStatus::Missing:
                result_.status = 404;
                result_.error = "HTTP 404 (no such bundled file)";
                return;
            case ReadStatus::TooLarge: result_.error = "too large: the bundled file exceeds the body cap"; return;
            case ReadStatus::Failed: result_.error = "read failed"; return;
        }
        result_.ok = true;
        result_.status = 200;
        return;
    }
    // http/https only: the client refuses every other scheme itself.
    handle_ = engine::http().get(url, [this](const engine::HttpResponse& r) {
        done_ = true;
        result_.status = r.status;
        if (r.ok()) {
            result_.ok = true;
            result_.body = r.body;
        } else if (r.error != engine::HttpError::None) {
            result_.error = std::string(engine::httpErrorName(r.error)) + (r.message.empty() ? "" : ": " + r.message);
        } else {
            result_.error = "HTTP " + std::to_string(r.status);
        }
    });
}

}  // namespace promotion
