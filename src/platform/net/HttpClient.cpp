#include "platform/net/HttpClient.h"

// The type-checking macros would stand in for the calls made through the loaded table below.
#define CURL_DISABLE_TYPECHECK
#include <curl/curl.h>
#include <dlfcn.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <exception>
#include <mutex>
#include <thread>
#include <type_traits>
#include <variant>

#include "platform/core/BackgroundThread.h"
#include "platform/core/Context.h"
#include "platform/core/Log.h"

namespace engine {

namespace {

// libcurl is loaded by the first request instead of being linked: it brings some thirty libraries
// (TLS, LDAP, Kerberos, SSH, ...) whose symbol relocations would double the time from launch to
// the first menu, for a session that may fetch nothing. The table is filled once per process.
struct CurlApi {
    decltype(&::curl_global_init) global_init = nullptr;
    decltype(&::curl_easy_init) easy_init = nullptr;
    decltype(&::curl_easy_cleanup) easy_cleanup = nullptr;
    decltype(&::curl_easy_setopt) easy_setopt = nullptr;
    decltype(&::curl_easy_getinfo) easy_getinfo = nullptr;
    decltype(&::curl_easy_strerror) easy_strerror = nullptr;
    decltype(&::curl_slist_append) slist_append = nullptr;
    decltype(&::curl_slist_free_all) slist_free_all = nullptr;
    decltype(&::curl_multi_init) multi_init = nullptr;
    decltype(&::curl_multi_cleanup) multi_cleanup = nullptr;
    decltype(&::curl_multi_wakeup) multi_wakeup = nullptr;
    decltype(&::curl_multi_perform) multi_perform = nullptr;
    decltype(&::curl_multi_poll) multi_poll = nullptr;
    decltype(&::curl_multi_remove_handle) multi_remove_handle = nullptr;
    decltype(&::curl_multi_add_handle) multi_add_handle = nullptr;
    decltype(&::curl_multi_info_read) multi_info_read = nullptr;
    decltype(&::curl_url) url = nullptr;
    decltype(&::curl_url_set) url_set = nullptr;
    decltype(&::curl_url_get) url_get = nullptr;
    decltype(&::curl_url_cleanup) url_cleanup = nullptr;
    decltype(&::curl_free) free = nullptr;
};

CurlApi loadedCurl;
std::string curlLoadError;

// Loads the library and resolves every function, once; false (and why) when it can't be had.
bool loadCurl(std::string& why) {
    static std::once_flag once;
    std::call_once(once, [] {
        void* lib = dlopen("libcurl.so.4", RTLD_NOW | RTLD_LOCAL);
        if (!lib) {
            const char* e = dlerror();
            curlLoadError = std::string("the HTTP library can't be loaded: ") + (e ? e : "libcurl.so.4 not found");
            return;
        }
        CurlApi api;
        bool complete = true;
        auto resolve = [&](auto& slot, const char* name) {
            slot = reinterpret_cast<std::remove_reference_t<decltype(slot)>>(dlsym(lib, name));
            if (!slot) complete = false;
        };
        resolve(api.global_init, "curl_global_init");
        resolve(api.easy_init, "curl_easy_init");
        resolve(api.easy_cleanup, "curl_easy_cleanup");
        resolve(api.easy_setopt, "curl_easy_setopt");
        resolve(api.easy_getinfo, "curl_easy_getinfo");
        resolve(api.easy_strerror, "curl_easy_strerror");
        resolve(api.slist_append, "curl_slist_append");
        resolve(api.slist_free_all, "curl_slist_free_all");
        resolve(api.multi_init, "curl_multi_init");
        resolve(api.multi_cleanup, "curl_multi_cleanup");
        resolve(api.multi_wakeup, "curl_multi_wakeup");
        resolve(api.multi_perform, "curl_multi_perform");
        resolve(api.multi_poll, "curl_multi_poll");
        resolve(api.multi_remove_handle, "curl_multi_remove_handle");
        resolve(api.multi_add_handle, "curl_multi_add_handle");
        resolve(api.multi_info_read, "curl_multi_info_read");
        resolve(api.url, "curl_url");
        resolve(api.url_set, "curl_url_set");
        resolve(api.url_get, "curl_url_get");
        resolve(api.url_cleanup, "curl_url_cleanup");
        resolve(api.free, "curl_free");
        if (!complete) {
            curlLoadError = "the HTTP library lacks a function this client needs";
            return;
        }
        api.global_init(CURL_GLOBAL_DEFAULT);
        loadedCurl = api;
    });
    why = curlLoadError;
    return curlLoadError.empty();
}

// Only called once loadCurl has succeeded (requests are refused before that).
const CurlApi& curl() { return loadedCurl; }

}  // namespace

const char* httpErrorName(HttpError error) {
    switch (error) {
        case HttpError::None: return "none";
        case HttpError::BadUrl: return "bad URL";
        case HttpError::BadHeader: return "bad header";
        case HttpError::BadBody: return "bad body";
        case HttpError::NoConnection: return "no connection";
        case HttpError::Timeout: return "timeout";
        case HttpError::TooLarge: return "too large";
        case HttpError::TooManyRedirects: return "too many redirects";
        case HttpError::Tls: return "TLS";
        case HttpError::Protocol: return "protocol";
        case HttpError::Cancelled: return "cancelled";
    }
    return "unknown";
}

namespace {

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

// Header bytes kept per response beyond which it counts as too large (curl bounds one line itself).
constexpr std::size_t kMaxHeaderBytes = 64u << 10;

}  // namespace

std::string_view HttpResponse::header(std::string_view name) const {
    for (auto& [key, value] : headers)
        if (equalsIgnoringCase(key, name)) return value;
    return {};
}

// --- the worker: owns the multi handle and every easy handle; runs only on its thread ---

struct HttpClient::Worker {
    struct Add {
        std::uint64_t id;
        HttpRequest request;
        HttpSettings settings;
    };
    struct Cancel {
        std::uint64_t id;
    };
    using Command = std::variant<Add, Cancel>;

    struct Transfer {
        std::uint64_t id = 0;
        CURL* easy = nullptr;
        curl_slist* headers = nullptr;
        std::size_t maxBody = 0;
        std::size_t headerBytes = 0;
        bool bodyTooLarge = false;
        bool headersTooLarge = false;
        HttpResponse response;
        char errorText[CURL_ERROR_SIZE] = {};
        ~Transfer() {
            if (easy) curl().easy_cleanup(easy);
            curl().slist_free_all(headers);
        }
    };

    Worker() : multi(curl().multi_init()) { thread = std::thread([this] { run(); }); }
    ~Worker() {
        {
            std::lock_guard lock(mutex);
            stopping = true;
        }
        curl().multi_wakeup(multi);
        thread.join();
        curl().multi_cleanup(multi);
    }

    // --- main thread: never waits beyond the short critical sections ---
    void post(Command command) {
        {
            std::lock_guard lock(mutex);
            commands.push_back(std::move(command));
        }
        curl().multi_wakeup(multi);
    }
    std::vector<std::pair<std::uint64_t, HttpResponse>> takeFinished() {
        std::lock_guard lock(mutex);
        return std::exchange(finished, {});
    }
    std::size_t finishedCount() {
        std::lock_guard lock(mutex);
        return finished.size();
    }

    // --- worker thread ---
    void run() {
        // Woken by every request and every answer: never at the cost of the frame (BackgroundThread.h).
        runAsBackgroundThread();
        std::vector<Command> batch;
        while (true) {
            {
                std::lock_guard lock(mutex);
                if (stopping) break;
                batch.swap(commands);
            }
            for (auto& command : batch) {
                if (auto* add = std::get_if<Add>(&command)) start(*add);
                else cancel(std::get<Cancel>(command).id);
            }
            batch.clear();
            int running = 0;
            curl().multi_perform(multi, &running);
            collect();
            // Returns at the next due curl timer, socket activity or wakeup, whichever comes first.
            curl().multi_poll(multi, nullptr, 0, 1000, nullptr);
        }
        // Shutdown: whatever is in flight is dropped; removing a handle closes its connection.
        for (auto& [id, transfer] : transfers) curl().multi_remove_handle(multi, transfer->easy);
        transfers.clear();
    }

    static std::size_t onBody(char* data, std::size_t size, std::size_t count, void* user) {
        auto& t = *static_cast<Transfer*>(user);
        const std::size_t bytes = size * count;
        if (bytes > t.maxBody - t.response.body.size()) {
            t.bodyTooLarge = true;
            return 0;  // any count other than `bytes` aborts the transfer
        }
        t.response.body.append(data, bytes);
        return bytes;
    }

    static std::size_t onHeader(char* data, std::size_t size, std::size_t count, void* user) {
        auto& t = *static_cast<Transfer*>(user);
        const std::size_t bytes = size * count;
        t.headerBytes += bytes;
        if (t.headerBytes > kMaxHeaderBytes) {
            t.headersTooLarge = true;
            return 0;
        }
        std::string_view line(data, bytes);
        while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
        // A status line begins each response of a redirect chain: keep only the last one's headers.
        if (line.starts_with("HTTP/")) {
            t.response.headers.clear();
            return bytes;
        }
        auto colon = line.find(':');
        if (colon == std::string_view::npos || colon == 0) return bytes;
        std::string_view value = line.substr(colon + 1);
        while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) value.remove_prefix(1);
        t.response.headers.emplace_back(std::string(line.substr(0, colon)), std::string(value));
        return bytes;
    }

    void start(Add& add) {
        if (add.request.makeBody) {
            std::string why;
            bool made = false;
            try {
                made = add.request.makeBody(add.request.body, why);
            } catch (const std::exception& e) {
                why = e.what();
            }
            add.request.makeBody = nullptr;  // what it holds is let go here, on the worker
            if (!made) {
                HttpResponse refused;
                refused.error = HttpError::BadBody;
                refused.message = why;
                std::lock_guard lock(mutex);
                finished.emplace_back(add.id, std::move(refused));
                --inFlight;
                return;
            }
        }
        auto t = std::make_unique<Transfer>();
        t->id = add.id;
        t->maxBody = add.settings.maxBodyBytes;
        t->easy = curl().easy_init();
        if (!t->easy) {  // out of memory: a failure the requester hears of, not a crash
            HttpResponse failed;
            failed.error = HttpError::Protocol;
            failed.message = "no memory for another transfer";
            std::lock_guard lock(mutex);
            finished.emplace_back(add.id, std::move(failed));
            --inFlight;
            return;
        }
        const HttpSettings& s = add.settings;
        CURL* e = t->easy;
        curl().easy_setopt(e, CURLOPT_URL, add.request.url.c_str());
        // Only http and https, for the first request and for every redirect: a URL taken from a
        // remote list must never make the client read a local file (file:) or speak another protocol.
        curl().easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
        curl().easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
        curl().easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
        curl().easy_setopt(e, CURLOPT_MAXREDIRS, static_cast<long>(s.maxRedirects));
        // Verification is never switched off; a test trusts its own CA through caFile instead.
        curl().easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
        curl().easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
        if (!s.caFile.empty()) curl().easy_setopt(e, CURLOPT_CAINFO, s.caFile.c_str());
        curl().easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(std::ceil(s.connectTimeout * 1000)));
        curl().easy_setopt(e, CURLOPT_TIMEOUT_MS, static_cast<long>(std::ceil(s.totalTimeout * 1000)));
        // Refused early when the server announces the length; the write callback catches the rest.
        curl().easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(s.maxBodyBytes));
        // Compressed bodies are decoded before the cap counts them, so a small gzip bomb is capped too.
        curl().easy_setopt(e, CURLOPT_ACCEPT_ENCODING, "");
        curl().easy_setopt(e, CURLOPT_USERAGENT, s.userAgent.c_str());
        curl().easy_setopt(e, CURLOPT_NOPROXY, "127.0.0.1,localhost,::1");
        curl().easy_setopt(e, CURLOPT_NOSIGNAL, 1L);  // no SIGALRM for timeouts: we are one thread of many
        curl().easy_setopt(e, CURLOPT_ERRORBUFFER, t->errorText);
        curl().easy_setopt(e, CURLOPT_WRITEFUNCTION, &Worker::onBody);
        curl().easy_setopt(e, CURLOPT_WRITEDATA, t.get());
        curl().easy_setopt(e, CURLOPT_HEADERFUNCTION, &Worker::onHeader);
        curl().easy_setopt(e, CURLOPT_HEADERDATA, t.get());
        curl().easy_setopt(e, CURLOPT_PRIVATE, t.get());
        for (auto& [name, value] : add.request.headers) {
            // "Name;" is curl's way to send a header with an empty value ("Name:" would remove it).
            std::string line = value.empty() ? name + ";" : name + ": " + value;
            t->headers = curl().slist_append(t->headers, line.c_str());
        }
        if (add.request.method == HttpMethod::Post) {
            curl().easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(add.request.body.size()));
            curl().easy_setopt(e, CURLOPT_COPYPOSTFIELDS, add.request.body.data());
            // No "Expect: 100-continue" round trip for larger bodies.
            t->headers = curl().slist_append(t->headers, "Expect:");
        }
        curl().easy_setopt(e, CURLOPT_HTTPHEADER, t->headers);
        curl().multi_add_handle(multi, e);
        transfers.emplace(add.id, std::move(t));
    }

    void cancel(std::uint64_t id) {
        auto it = transfers.find(id);
        if (it == transfers.end()) return;  // already finished (its completion is dropped on delivery)
        curl().multi_remove_handle(multi, it->second->easy);
        transfers.erase(it);
        --inFlight;
    }

    static HttpError kindOf(CURLcode code) {
        switch (code) {
            case CURLE_OK: return HttpError::None;
            case CURLE_UNSUPPORTED_PROTOCOL:
            case CURLE_URL_MALFORMAT: return HttpError::BadUrl;
            case CURLE_COULDNT_RESOLVE_PROXY:
            case CURLE_COULDNT_RESOLVE_HOST:
            case CURLE_COULDNT_CONNECT:
            case CURLE_SEND_ERROR:
            case CURLE_RECV_ERROR: return HttpError::NoConnection;
            case CURLE_OPERATION_TIMEDOUT: return HttpError::Timeout;
            case CURLE_FILESIZE_EXCEEDED: return HttpError::TooLarge;
            case CURLE_TOO_MANY_REDIRECTS: return HttpError::TooManyRedirects;
            case CURLE_SSL_CONNECT_ERROR:
            case CURLE_PEER_FAILED_VERIFICATION:
            case CURLE_SSL_CERTPROBLEM:
            case CURLE_SSL_CIPHER:
            case CURLE_SSL_CACERT_BADFILE:
            case CURLE_SSL_ISSUER_ERROR:
            case CURLE_SSL_CRL_BADFILE:
            case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
            case CURLE_SSL_INVALIDCERTSTATUS:
            case CURLE_SSL_ENGINE_NOTFOUND:
            case CURLE_SSL_ENGINE_SETFAILED:
            case CURLE_SSL_ENGINE_INITFAILED:
            case CURLE_SSL_SHUTDOWN_FAILED:
            case CURLE_SSL_CLIENTCERT:
            case CURLE_USE_SSL_FAILED: return HttpError::Tls;
            default: return HttpError::Protocol;
        }
    }

    void collect() {
        int left = 0;
        while (CURLMsg* msg = curl().multi_info_read(multi, &left)) {
            if (msg->msg != CURLMSG_DONE) continue;
            CURL* easy = msg->easy_handle;
            const CURLcode code = msg->data.result;
            Transfer* raw = nullptr;
            curl().easy_getinfo(easy, CURLINFO_PRIVATE, &raw);
            auto it = transfers.find(raw->id);
            HttpResponse& r = raw->response;
            curl().easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &r.status);
            r.error = kindOf(code);
            if (raw->bodyTooLarge || raw->headersTooLarge) r.error = HttpError::TooLarge;
            if (r.error == HttpError::TooLarge) {
                r.message = raw->headersTooLarge ? "the response headers exceed " + std::to_string(kMaxHeaderBytes) + " bytes"
                                                 : "the body exceeds " + std::to_string(raw->maxBody) + " bytes";
            } else if (r.error != HttpError::None) {
                r.message = raw->errorText[0] ? raw->errorText : curl().easy_strerror(code);
            }
            // A failed exchange hands over no partial body: nobody can mistake a cut-off file for the whole.
            if (r.error != HttpError::None) r.body.clear();
            curl().multi_remove_handle(multi, easy);
            {
                std::lock_guard lock(mutex);
                finished.emplace_back(raw->id, std::move(r));
            }
            transfers.erase(it);
            --inFlight;
        }
    }

    CURLM* multi;
    std::thread thread;
    // Added by the main thread as it posts a request, taken off by the worker as one finishes or is
    // cancelled: a cancelled request reads as gone once the worker has let go of it.
    std::atomic<std::size_t> inFlight{0};

    std::mutex mutex;  // guards the three below
    std::vector<Command> commands;
    std::vector<std::pair<std::uint64_t, HttpResponse>> finished;
    bool stopping = false;

    std::unordered_map<std::uint64_t, std::unique_ptr<Transfer>> transfers;  // worker thread only
};

// --- what handles share with their client (main thread only) ---

struct HttpRequestHandle::Shared {
    HttpClient::Worker* worker = nullptr;  // null until the first request starts it
    std::unordered_map<std::uint64_t, HttpCallback> callbacks;  // the requests not yet delivered
    // Completions decided on the main thread (refusals, cancelAll), delivered like the worker's.
    std::vector<std::pair<std::uint64_t, HttpResponse>> local;
    std::uint64_t nextId = 1;
};

HttpRequestHandle& HttpRequestHandle::operator=(HttpRequestHandle&& other) noexcept {
    if (this != &other) {
        cancel();
        client_ = std::move(other.client_);
        id_ = std::exchange(other.id_, 0);
    }
    return *this;
}

bool HttpRequestHandle::pending() const {
    auto shared = client_.lock();
    return shared && shared->callbacks.contains(id_);
}

void HttpRequestHandle::cancel() {
    auto shared = client_.lock();
    client_.reset();
    if (!shared || shared->callbacks.erase(id_) == 0) return;
    if (shared->worker) shared->worker->post(HttpClient::Worker::Cancel{id_});
}

// --- the client ---

namespace {

// Refuses, before anything is sent, what curl must never see: another scheme than http or https, a
// URL without a host, control characters or spaces (a header or request line could be smuggled in).
std::string urlProblem(const std::string& url) {
    for (unsigned char c : url)
        if (c <= 0x20 || c == 0x7f) return "the URL contains a space or control character";
    CURLU* parsed = curl().url();
    std::string problem;
    char* scheme = nullptr;
    char* host = nullptr;
    if (curl().url_set(parsed, CURLUPART_URL, url.c_str(), 0) != CURLUE_OK) {
        problem = "the text is not a URL";  // not quoted: a query may carry a key
    } else if (curl().url_get(parsed, CURLUPART_SCHEME, &scheme, 0) != CURLUE_OK ||
               (std::string_view(scheme) != "http" && std::string_view(scheme) != "https")) {
        problem = std::string("only http and https are fetched, not ") + (scheme ? scheme : "this") + ":";
    } else if (curl().url_get(parsed, CURLUPART_HOST, &host, 0) != CURLUE_OK || !*host) {
        problem = "the URL has no host";
    }
    curl().free(scheme);
    curl().free(host);
    curl().url_cleanup(parsed);
    return problem;
}

std::string headerProblem(const HttpHeaders& headers) {
    for (auto& [name, value] : headers) {
        if (name.empty()) return "a header has no name";
        for (unsigned char c : name)
            if (c <= 0x20 || c == ':' || c == 0x7f) return "the header name '" + name + "' is not a token";
        // The value is not quoted: it may be a credential.
        for (unsigned char c : value)
            if (c == '\r' || c == '\n' || c == 0) return "the value of header '" + name + "' holds a line break";
    }
    return {};
}

std::string settingsProblem(const HttpSettings& s) {
    if (!(s.connectTimeout > 0) || !std::isfinite(s.connectTimeout) || s.connectTimeout > 86400)
        return "the connect timeout must be a positive number of seconds";
    if (!(s.totalTimeout > 0) || !std::isfinite(s.totalTimeout) || s.totalTimeout > 86400)
        return "the total timeout must be a positive number of seconds";
    if (s.maxBodyBytes == 0) return "the body cap must be at least one byte";
    if (s.maxRedirects < 0 || s.maxRedirects > HttpSettings::kMaxRedirects)
        return "redirects must be within 0.." + std::to_string(HttpSettings::kMaxRedirects);
    return {};
}

}  // namespace

HttpClient::HttpClient(HttpSettings settings, Log& log)
    : log_(log), shared_(std::make_shared<HttpRequestHandle::Shared>()) {
    if (!setSettings(settings)) settings_ = HttpSettings{};
}

HttpClient::~HttpClient() {
    // Handles that outlive the client see it expire; the worker is joined with whatever it holds.
    shared_->worker = nullptr;
    shared_.reset();
    worker_.reset();
}

bool HttpClient::setSettings(const HttpSettings& settings) {
    if (auto problem = settingsProblem(settings); !problem.empty()) {
        log_.error("HTTP settings refused: " + problem + "; they stay as they were");
        return false;
    }
    settings_ = settings;
    return true;
}

HttpRequestHandle HttpClient::get(std::string url, HttpCallback done, HttpHeaders headers) {
    return send({HttpMethod::Get, std::move(url), std::move(headers), {}}, std::move(done));
}

HttpRequestHandle HttpClient::post(std::string url, std::string body, HttpHeaders headers, HttpCallback done) {
    return send({HttpMethod::Post, std::move(url), std::move(headers), std::move(body)}, std::move(done));
}

HttpRequestHandle HttpClient::send(HttpRequest request, HttpCallback done) {
    return HttpRequestHandle(shared_, enqueue(std::move(request), std::move(done)));
}

std::uint64_t HttpClient::enqueue(HttpRequest request, HttpCallback done) {
    auto& shared = *shared_;
    const std::uint64_t id = shared.nextId++;
    shared.callbacks.emplace(id, done ? std::move(done) : HttpCallback([](const HttpResponse&) {}));
    HttpError refusal = HttpError::None;
    std::string problem;
    if (!loadCurl(problem)) refusal = HttpError::NoConnection;
    else if (problem = urlProblem(request.url); !problem.empty()) refusal = HttpError::BadUrl;
    else if (problem = headerProblem(request.headers); !problem.empty()) refusal = HttpError::BadHeader;
    if (refusal != HttpError::None) {
        HttpResponse response;
        response.error = refusal;
        response.message = std::move(problem);
        shared.local.emplace_back(id, std::move(response));
        return id;
    }
    if (!worker_) {
        worker_ = std::make_unique<Worker>();
        shared.worker = worker_.get();
    }
    ++worker_->inFlight;
    worker_->post(Worker::Add{id, std::move(request), settings_});
    return id;
}

void HttpClient::cancelAll() {
    auto& shared = *shared_;
    for (auto& [id, callback] : shared.callbacks) {
        if (worker_) worker_->post(Worker::Cancel{id});
        HttpResponse response;
        response.error = HttpError::Cancelled;
        response.message = "the request was cancelled";
        shared.local.emplace_back(id, std::move(response));
    }
}

void HttpClient::deliver() {
    // A callback that runs frames (a test, a nested loop) must not deliver inside a delivery.
    if (delivering_) return;
    delivering_ = true;
    struct Reset {
        bool& flag;
        ~Reset() { flag = false; }
    } reset{delivering_};

    auto& shared = *shared_;
    // What is taken now is delivered now; anything finishing meanwhile waits for the next frame.
    auto batch = std::exchange(shared.local, {});
    const std::size_t fromMainThread = batch.size();
    if (worker_) {
        auto finished = worker_->takeFinished();
        batch.insert(batch.end(), std::make_move_iterator(finished.begin()), std::make_move_iterator(finished.end()));
    }
    for (std::size_t i = 0; i < batch.size(); ++i) {
        auto& [id, response] = batch[i];
        if (i >= fromMainThread) {
            switch (response.error) {
                case HttpError::NoConnection:
                case HttpError::Timeout: reachability_ = Reachability::NotReachable; break;
                case HttpError::BadUrl:
                case HttpError::BadHeader:
                case HttpError::BadBody:
                case HttpError::Cancelled: break;
                default: reachability_ = Reachability::Reachable; break;
            }
        }
        auto it = shared.callbacks.find(id);
        if (it == shared.callbacks.end()) continue;  // cancelled, or already completed by cancelAll
        HttpCallback callback = std::move(it->second);
        shared.callbacks.erase(it);
        try {
            callback(response);
        } catch (const std::exception& e) {
            log_.error(std::string("An HTTP completion callback threw: ") + e.what());
        } catch (...) {
            log_.error("An HTTP completion callback threw");
        }
    }
}

std::size_t HttpClient::inFlight() const { return worker_ ? worker_->inFlight.load() : 0; }

std::size_t HttpClient::awaitingDelivery() const {
    return shared_->local.size() + (worker_ ? worker_->finishedCount() : 0);
}

HttpClient& http() {
    Context* context = Context::current();
    if (auto* client = context->find<HttpClient>()) return *client;
    return context->emplace<HttpClient>(HttpSettings{}, context->log());
}

}  // namespace engine
