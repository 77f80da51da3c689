#pragma once
// The engine's one HTTP client: libcurl's multi interface on a worker thread of its own, results
// handed to the main thread at one fixed point of the frame.
//
// Contract:
// - `get` / `post` / `send` return at once with a handle; nothing on the main thread ever waits for
//   the network. The request's callback runs later, on the main thread, inside `deliver()` — which
//   the engine calls once per frame, after the fixed steps and before `update` — never from inside
//   `send` and never re-entrantly: a completion that arrives while callbacks run waits for the next
//   frame, also a refusal decided before anything was sent (a bad URL).
// - The handle belongs to the requester. Destroying it (or `cancel()`) cancels the request: its
//   callback never runs, even when the worker had already finished it. A component keeps its handle
//   as a member, so its destruction cancels what it asked for.
// - Every request runs with the settings current when it was made: only http and https (also for
//   redirects), TLS peer and host verification always on, a connect and a total timeout, a cap on
//   the body, at most `maxRedirects` redirects.
// - Engine shutdown stops the worker and joins it promptly, whatever is in flight; no callback runs.
//
// Thread use: the main thread owns the callbacks and the reachability; the worker owns every curl
// handle. They share two queues under one mutex (commands in, completions out), and the main thread
// wakes the worker with curl_multi_wakeup, which is safe from any thread.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace engine {

class Log;

struct HttpSettings {
    double connectTimeout = 10;  // seconds to establish the connection (and TLS)
    double totalTimeout = 30;    // seconds for the whole exchange, redirects included
    std::size_t maxBodyBytes = 16u << 20;
    int maxRedirects = 3;         // 0 .. kMaxRedirects
    std::string caFile;           // empty: the system's CA bundle
    std::string userAgent = "Trellis/0.1";

    static constexpr int kMaxRedirects = 10;
};

enum class HttpError {
    None,              // a response arrived; its status may still be 404 or 500
    BadUrl,            // not an http/https URL (file:, ftp:, no host, malformed), also as a redirect target
    BadHeader,         // a request header with a line break or without a name
    BadBody,           // the request's makeBody refused to make it
    NoConnection,      // host not found, connection refused or reset, network down
    Timeout,           // the connect or total timeout passed
    TooLarge,          // the body grew past maxBodyBytes
    TooManyRedirects,  // more than maxRedirects
    Tls,               // certificate not trusted, wrong host, handshake failed, CA file unusable
    Protocol,          // the peer answered with something that isn't HTTP, or hung up mid-response
    Cancelled,         // cancelAll()
};
const char* httpErrorName(HttpError error);

enum class HttpMethod { Get, Post };

using HttpHeaders = std::vector<std::pair<std::string, std::string>>;

struct HttpRequest {
    HttpMethod method = HttpMethod::Get;
    std::string url;
    HttpHeaders headers;  // sent as given; never logged (they carry Authorization)
    std::string body;     // POST only
    // Made on the client's worker just before the request goes out, in place of `body`, so a large
    // body is encoded off the requester's thread. False (and why) refuses the request: it completes
    // with BadBody. It may use only what it owns.
    std::function<bool(std::string& body, std::string& why)> makeBody = {};
};

struct HttpResponse {
    HttpError error = HttpError::None;
    std::string message;  // why it failed; empty on success
    long status = 0;      // the final response's status; 0 when none arrived
    HttpHeaders headers;  // the final response's headers, names as sent
    std::string body;     // raw bytes (text when the server sent text)

    // A response arrived and its status is 2xx.
    bool ok() const { return error == HttpError::None && status >= 200 && status < 300; }
    // The first header of that name, case-insensitively; empty when absent.
    std::string_view header(std::string_view name) const;
    std::span<const std::uint8_t> bytes() const {
        return {reinterpret_cast<const std::uint8_t*>(body.data()), body.size()};
    }
};

using HttpCallback = std::function<void(const HttpResponse&)>;

// What the last finished request tells of the network: Unknown until one has finished. A response
// of any status, and a TLS or protocol failure, mean a peer was reached; a failure to connect or a
// timeout means it wasn't. Bad URLs and cancellations say nothing and leave it as it was.
enum class Reachability { Unknown, Reachable, NotReachable };

class HttpClient;

// The requester's hold on one request. Move-only; destroying it cancels the request.
class HttpRequestHandle {
public:
    HttpRequestHandle() = default;
    HttpRequestHandle(HttpRequestHandle&& other) noexcept { *this = std::move(other); }
    HttpRequestHandle& operator=(HttpRequestHandle&& other) noexcept;
    HttpRequestHandle(const HttpRequestHandle&) = delete;
    HttpRequestHandle& operator=(const HttpRequestHandle&) = delete;
    ~HttpRequestHandle() { cancel(); }

    // Its callback hasn't run yet and it wasn't cancelled.
    bool pending() const;
    // No callback after this. Safe on an empty handle and after the client is gone.
    void cancel();

private:
    friend class HttpClient;
    struct Shared;
    HttpRequestHandle(std::weak_ptr<Shared> client, std::uint64_t id) : client_(std::move(client)), id_(id) {}
    std::weak_ptr<Shared> client_;  // expires with the client, so a handle may outlive the engine
    std::uint64_t id_ = 0;
};

class HttpClient {
public:
    HttpClient(HttpSettings settings, Log& log);
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    [[nodiscard]] HttpRequestHandle get(std::string url, HttpCallback done, HttpHeaders headers = {});
    [[nodiscard]] HttpRequestHandle post(std::string url, std::string body, HttpHeaders headers, HttpCallback done);
    [[nodiscard]] HttpRequestHandle send(HttpRequest request, HttpCallback done);

    // Runs the callbacks of the requests the worker has finished since the last call (main thread).
    void deliver();
    // Every pending request completes with Cancelled at the next delivery.
    void cancelAll();

    const HttpSettings& settings() const { return settings_; }
    // Applies to requests made after it. A timeout that isn't a positive number, a body cap of 0, or
    // redirects outside 0..kMaxRedirects are refused with a logged error; the settings stay as they were.
    bool setSettings(const HttpSettings& settings);

    Reachability reachability() const { return reachability_; }
    // Requests the worker holds (sent, not yet finished); completions waiting for delivery.
    std::size_t inFlight() const;
    std::size_t awaitingDelivery() const;

    struct Worker;  // the thread and its curl state (HttpClient.cpp)

private:
    std::uint64_t enqueue(HttpRequest request, HttpCallback done);

    HttpSettings settings_;
    Log& log_;
    std::shared_ptr<HttpRequestHandle::Shared> shared_;
    std::unique_ptr<Worker> worker_;  // started by the first request
    Reachability reachability_ = Reachability::Unknown;
    bool delivering_ = false;
};

// The current engine's client (made by the engine with its settings).
HttpClient& http();

}  // namespace engine
