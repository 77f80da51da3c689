#pragma once
// One GET of a promotion file or medium. `https://` and `http://` go through the engine's HTTP
// client (TLS verified, timeouts, body cap, redirects limited). `file://` addresses name files of
// the bundled promotion folder (assets/promo), which is their root: "file:///CrossPromotion/x.json"
// is assets/promo/CrossPromotion/x.json. A path that leaves that folder (a ".." segment, an encoded
// separator or NUL, a link out of it), any other host, and every other scheme are refused.
// The body cap applies to bundled files too.
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "platform/net/HttpClient.h"

namespace promotion {

struct FetchResult {
    bool ok = false;
    long status = 0;     // the HTTP status; 200 for a bundled file read
    std::string body;
    std::string error;   // why not ok: "HTTP 404", "Timeout: ...", "outside the bundled folder"
};

// The bundled promotion folder of the current engine's assets.
std::filesystem::path bundledPromotionFolder();
// The file a `file://` address names inside `root`, or nothing (why in `error`).
std::optional<std::filesystem::path> resolveBundled(const std::string& url, const std::filesystem::path& root,
                                                    std::string& error);

// Reads a whole regular file (links followed) in one open, one fstat and one read: a first
// start copies dozens of bundled media and reads the cached pictures back.
enum class ReadStatus { Ok, Missing, TooLarge, Failed };  // Missing: no regular file there
ReadStatus readWholeFile(const std::filesystem::path& path, std::size_t cap, std::string& bytes);

// Started by the constructor; `done()` after the answer arrived (never inside the constructor's
// frame for HTTP; a bundled read is done at once). Destroying it cancels the request.
class Fetch {
public:
    explicit Fetch(const std::string& url);
    Fetch(const Fetch&) = delete;  // the request's callback holds this address
    Fetch& operator=(const Fetch&) = delete;
    bool done() const { return done_; }
    const FetchResult& result() const { return result_; }
    std::string takeBody() { return std::move(result_.body); }

private:
    engine::HttpRequestHandle handle_;
    FetchResult result_;
    bool done_ = false;
};

}  // namespace promotion
