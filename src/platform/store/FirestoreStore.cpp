/*
 * Carries out store operations as JSON requests to the Cloud Firestore REST API and turns the
 * answers back into Document and Status values. Requests go through call(), which refuses them
 * after a setup error, parks them in waiting_ while an access token is fetched, or passes them to
 * dispatch(). Answers are read by the closure sent along with the request, which queues a delivery
 * in due_ for poll() to run. due_ and waiting_ have no lock, so the public calls, the HTTP answers
 * and poll() have to share one thread; only the body maker of commitMade() is written to run
 * elsewhere.
 */
#include "platform/store/FirestoreStore.h"

#include <dlfcn.h>
#include <openssl/evp.h>
#include <openssl/pem.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <charconv>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <mutex>
#include <sstream>
#include <type_traits>

#include "platform/core/Clock.h"

namespace store {

using nlohmann::json;

// --- values, paths and times in the API's form ---

json encodeFields(const Fields& fields) {
    // Wraps each value in an object naming its type, with integers as decimal text, since the
    // API's JSON carries 64-bit integers as strings. A field n of 5 becomes
    // {"n":{"integerValue":"5"}}; nested maps recurse under mapValue.fields.
    json out = json::object();
    for (const auto& [name, value] : fields.items()) {
        if (value.is_number_integer()) out[name] = {{"integerValue", std::to_string(value.get<std::int64_t>())}};
        else if (value.is_string()) out[name] = {{"stringValue", value}};
        else if (value.is_object()) out[name] = {{"mapValue", {{"fields", encodeFields(value)}}}};
        // checkWrite refused anything else before a write gets here.
    }
    return out;
}

namespace {

// The reverse of encodeFields for one value. It also reads doubles, booleans, arrays and
// timestamps, which a commit refuses, so a document holding them can still be loaded. A value with
// none of the known tags becomes null.
Fields decodeValue(const json& v) {
    if (!v.is_object()) return nullptr;
    if (auto it = v.find("integerValue"); it != v.end()) {
        std::int64_t n = 0;
        if (it->is_string()) {
            const std::string& s = it->get_ref<const std::string&>();
            // from_chars leaves n untouched when it can't convert, so text without a leading
            // number, or one too large for 64 bits, gives 0.
            std::from_chars(s.data(), s.data() + s.size(), n);
        } else if (it->is_number_integer()) {
            n = it->get<std::int64_t>();
        }
        return n;
    }
    if (auto it = v.find("stringValue"); it != v.end()) return *it;
    // A mapValue without "fields" decodes to an empty map, not to null.
    if (auto it = v.find("mapValue"); it != v.end())
        return decodeFields(it->is_object() ? it->value("fields", json::object()) : json::object());
    if (auto it = v.find("doubleValue"); it != v.end()) return *it;
    if (auto it = v.find("booleanValue"); it != v.end()) return *it;
    if (auto it = v.find("arrayValue"); it != v.end()) {
        Fields list = Fields::array();
        if (it->is_object() && it->contains("values") && (*it)["values"].is_array())
            for (const json& item : (*it)["values"]) list.push_back(decodeValue(item));
        return list;
    }
    if (auto it = v.find("timestampValue"); it != v.end()) return *it;
    return nullptr;
}

// Tells whether a name may stand unquoted in a field path: ASCII letters, digits and underscores,
// not starting with a digit. gold_2 passes; 2nd, a.b and the empty name do not.
bool simpleName(const std::string& s) {
    if (s.empty() || std::isdigit(static_cast<unsigned char>(s[0]))) return false;
    // Walked as unsigned char because the character tests are undefined for negative values; the
    // 0x80 check keeps non-ASCII bytes out whatever the locale says of them.
    for (unsigned char c : s)
        if (!(std::isalnum(c) || c == '_') || c >= 0x80) return false;
    return true;
}

// Base64 in the form a JWT needs: '-' and '_' in place of '+' and '/', and no '=' padding.
std::string base64Url(const unsigned char* data, std::size_t size) {
    static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
    std::string out;
    std::size_t i = 0;
    for (; i + 2 < size; i += 3) {
        // Three bytes make one 24-bit number, read off as four groups of six bits from the top:
        // "Man" gives "TWFu".
        const unsigned v = (data[i] << 16) | (data[i + 1] << 8) | data[i + 2];
        for (int s = 18; s >= 0; s -= 6) out += kAlphabet[(v >> s) & 63];
    }
    // A single byte left over gives two characters, "M" becoming "TQ"; two bytes left over give
    // three, "Ma" becoming "TWE".
    if (i + 1 == size) {
        const unsigned v = data[i] << 16;
        out += kAlphabet[(v >> 18) & 63];
        out += kAlphabet[(v >> 12) & 63];
    } else if (i + 2 == size) {
        const unsigned v = (data[i] << 16) | (data[i + 1] << 8);
        out += kAlphabet[(v >> 18) & 63];
        out += kAlphabet[(v >> 12) & 63];
        out += kAlphabet[(v >> 6) & 63];
    }
    return out;
}

std::string base64Url(const std::string& s) {
    return base64Url(reinterpret_cast<const unsigned char*>(s.data()), s.size());
}

// Bytes that are not UTF-8 are replaced by U+FFFD; the default dump would throw on them.
std::string jsonText(const json& j) { return j.dump(-1, ' ', false, json::error_handler_t::replace); }

// Maps the API's error names to codes. UNAUTHENTICATED counts as Unavailable, thus transient,
// because a fresh token may cure it; ALREADY_EXISTS is what a must-be-missing write meets, so it
// counts as a failed precondition.
Code codeOfStatusName(const std::string& name) {
    if (name == "INVALID_ARGUMENT") return Code::InvalidArgument;
    if (name == "FAILED_PRECONDITION" || name == "ALREADY_EXISTS") return Code::FailedPrecondition;
    if (name == "PERMISSION_DENIED") return Code::PermissionDenied;
    if (name == "NOT_FOUND") return Code::NotFound;
    if (name == "ABORTED") return Code::Aborted;
    if (name == "UNAVAILABLE" || name == "UNAUTHENTICATED") return Code::Unavailable;
    if (name == "DEADLINE_EXCEEDED") return Code::DeadlineExceeded;
    if (name == "RESOURCE_EXHAUSTED") return Code::ResourceExhausted;
    return Code::Ok;  // not one we know: decided by the HTTP status
}

}  // namespace

Fields decodeFields(const json& restFields) {
    Fields out = Fields::object();
    // Anything but an object gives an empty map, so callers can pass on whatever the answer held.
    if (!restFields.is_object()) return out;
    for (const auto& [name, value] : restFields.items()) out[name] = decodeValue(value);
    return out;
}

// Joins the names with dots and puts any that are not simple in backquotes, so a dot inside a name
// is not taken for a level. The path stats, level 1.5 becomes stats.`level 1.5`.
std::string encodeFieldPath(const FieldPath& path) {
    std::string out;
    for (const std::string& name : path) {
        if (!out.empty()) out += '.';
        if (simpleName(name)) {
            out += name;
            continue;
        }
        out += '`';
        for (char c : name) {
            // A backquote or backslash inside a quoted name needs a backslash before it, or it
            // would end the quotes or escape the next character.
            if (c == '`' || c == '\\') out += '\\';
            out += c;
        }
        out += '`';
    }
    return out;
}

std::optional<std::int64_t> parseTimestamp(const std::string& t) {
    // YYYY-MM-DDTHH:MM:SS[.fraction]Z, as the API writes them.
    auto number = [&](std::size_t at, std::size_t len, int& out) {
        // Succeeds only if all len characters were used: "1a" converts to 1 but stops short of the
        // end, so it is refused.
        if (at + len > t.size()) return false;
        auto [end, ec] = std::from_chars(t.data() + at, t.data() + at + len, out);
        return ec == std::errc() && end == t.data() + at + len;
    };
    int y, mo, d, h, mi, s;
    // The length test comes first, because the fixed positions after it are read unchecked. 20 is
    // the shortest form, with no fraction, as in 2024-01-02T03:04:05Z.
    if (t.size() < 20 || t[4] != '-' || t[7] != '-' || t[10] != 'T' || t[13] != ':' || t[16] != ':' ||
        !number(0, 4, y) || !number(5, 2, mo) || !number(8, 2, d) || !number(11, 2, h) || !number(14, 2, mi) ||
        !number(17, 2, s) || mo < 1 || mo > 12 || d < 1 || d > 31)
        return std::nullopt;
    std::size_t at = 19;
    std::int64_t nanos = 0;
    if (t[at] == '.') {
        // The first digit is worth 100,000,000 ns and each later one a tenth of that, so ".25"
        // adds 200,000,000 and 50,000,000. After nine digits scale is 0 and further digits add
        // nothing.
        std::int64_t scale = 100'000'000;
        for (++at; at < t.size() && std::isdigit(static_cast<unsigned char>(t[at])); ++at, scale /= 10)
            nanos += (t[at] - '0') * scale;
    }
    // One 'Z' must be the last character, so a time with an offset such as +00:00 is refused.
    if (at + 1 != t.size() || t[at] != 'Z') return std::nullopt;
    const std::int64_t seconds = engine::DateTime{y, mo, d, h, mi, s}.toSeconds();
    return seconds * 1'000'000'000 + nanos;
}

// Writes nine digits of fraction every time, so an update time read by get() goes back to the
// service in a precondition with no nanosecond lost.
std::string formatTimestamp(std::int64_t nanos) {
    std::int64_t seconds = nanos / 1'000'000'000, frac = nanos % 1'000'000'000;
    // Division rounds toward zero, so a time before the epoch needs a borrow: -1 gives 0 seconds
    // and -1 ns, which becomes -1 second and 999,999,999 ns.
    if (frac < 0) frac += 1'000'000'000, --seconds;
    const engine::DateTime at = engine::DateTime::fromSeconds(seconds);
    char buf[64];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d.%09lldZ", at.year, at.month, at.day, at.hour,
                  at.minute, at.second, static_cast<long long>(frac));
    return buf;
}

// Decides in a fixed order: a transport error first, then success, then 429 and 5xx, then the
// error name in the body, and the bare HTTP status last. Callers retry on the strength of the
// code, so moving a step changes which writes are sent again.
Status statusOf(const engine::HttpResponse& r) {
    using engine::HttpError;
    switch (r.error) {
        case HttpError::None: break;
        case HttpError::Timeout: return Status::error(Code::DeadlineExceeded, "no answer in time: " + r.message);
        case HttpError::BadUrl:
        case HttpError::BadHeader:
        case HttpError::BadBody: return Status::error(Code::InvalidArgument, r.message);
        // A peer that hung up, a TLS failure, a lost connection: worth trying again later.
        default: return Status::error(Code::Unavailable, std::string(engine::httpErrorName(r.error)) + ": " + r.message);
    }
    if (r.status >= 200 && r.status < 300) return {};
    // A body that is not JSON, such as a proxy's HTML page, parses to a discarded value; name and
    // message then stay empty and the HTTP status decides alone.
    const json body = json::parse(r.body, nullptr, false);
    std::string statusName, message;
    // Errors come as {"error": {...}} or, from some front ends, as a list of one.
    const json* error = nullptr;
    if (body.is_object() && body.contains("error")) error = &body["error"];
    else if (body.is_array() && !body.empty() && body[0].is_object() && body[0].contains("error")) error = &body[0]["error"];
    if (error && error->is_object()) {
        statusName = error->value("status", "");
        message = error->value("message", "");
    }
    // Keeps a long answer out of the logs. commitAnswer() looks for a phrase in this text, so the
    // phrase has to fall within the part that is kept.
    if (message.size() > 300) message = message.substr(0, 300) + "...";
    const std::string text = "HTTP " + std::to_string(r.status) + (statusName.empty() ? "" : " " + statusName) +
                             (message.empty() ? "" : ": " + message);
    // Every 5xx and 429 is transient, whatever name it carries (INTERNAL included).
    if (r.status == 429) return Status::error(Code::ResourceExhausted, text);
    if (r.status >= 500) return Status::error(Code::Unavailable, text);
    // The name is more exact than the number: a 400 named FAILED_PRECONDITION becomes
    // FailedPrecondition, not InvalidArgument, and a 409 named ALREADY_EXISTS is permanent while a
    // bare 409 below is retried.
    if (const Code named = codeOfStatusName(statusName); named != Code::Ok) return Status::error(named, text);
    switch (r.status) {
        case 401: return Status::error(Code::Unavailable, text);  // an expired token: fetched again
        case 403: return Status::error(Code::PermissionDenied, text);
        case 404: return Status::error(Code::NotFound, text);
        case 408: return Status::error(Code::DeadlineExceeded, text);
        case 409: return Status::error(Code::Aborted, text);
        case 412: return Status::error(Code::FailedPrecondition, text);
        default: return Status::error(Code::InvalidArgument, text);
    }
}

namespace {

// OpenSSL's signing calls, resolved from the library when the first token is signed: only runs
// against Cloud Firestore with a key file sign anything, and linking the library would make every
// launch load and relocate it (about 1 MiB and a millisecond) for nothing.
struct CryptoApi {
    // decltype takes each pointer's type from the OpenSSL headers without using the function, so
    // the signatures are checked by the compiler and no link to the library arises.
    decltype(&::BIO_new_mem_buf) bioNewMemBuf = nullptr;
    decltype(&::BIO_free) bioFree = nullptr;
    decltype(&::PEM_read_bio_PrivateKey) readPrivateKey = nullptr;
    decltype(&::EVP_PKEY_free) pkeyFree = nullptr;
    decltype(&::EVP_PKEY_get_base_id) pkeyBaseId = nullptr;
    decltype(&::EVP_MD_CTX_new) mdCtxNew = nullptr;
    decltype(&::EVP_MD_CTX_free) mdCtxFree = nullptr;
    decltype(&::EVP_sha256) sha256 = nullptr;
    decltype(&::EVP_DigestSignInit) digestSignInit = nullptr;
    decltype(&::EVP_DigestSignUpdate) digestSignUpdate = nullptr;
    decltype(&::EVP_DigestSignFinal) digestSignFinal = nullptr;
};

// Loads the library and resolves every call, once; null (and why) when it can't be had.
const CryptoApi* crypto(std::string& why) {
    static std::once_flag once;
    static CryptoApi api;
    static std::string loadError;
    // The outcome is kept for the whole process, failure included: a library that could not be
    // loaded is not tried again, and later calls just get the same reason.
    std::call_once(once, [] {
        // The handle is never closed, as the pointers in api lead into the library for the rest of
        // the run.
        void* lib = dlopen("libcrypto.so.3", RTLD_NOW | RTLD_LOCAL);
        if (!lib) {
            const char* e = dlerror();
            loadError = std::string("the crypto library can't be loaded: ") + (e ? e : "libcrypto.so.3 not found");
            return;
        }
        bool complete = true;
        auto resolve = [&](auto& slot, const char* name) {
            // slot is a reference, so the reference is stripped to get the pointer type to cast
            // to. One missing name makes the whole table unusable, so signJwt() need not test
            // single pointers.
            slot = reinterpret_cast<std::remove_reference_t<decltype(slot)>>(dlsym(lib, name));
            if (!slot) complete = false;
        };
        resolve(api.bioNewMemBuf, "BIO_new_mem_buf");
        resolve(api.bioFree, "BIO_free");
        resolve(api.readPrivateKey, "PEM_read_bio_PrivateKey");
        resolve(api.pkeyFree, "EVP_PKEY_free");
        resolve(api.pkeyBaseId, "EVP_PKEY_get_base_id");
        resolve(api.mdCtxNew, "EVP_MD_CTX_new");
        resolve(api.mdCtxFree, "EVP_MD_CTX_free");
        resolve(api.sha256, "EVP_sha256");
        resolve(api.digestSignInit, "EVP_DigestSignInit");
        resolve(api.digestSignUpdate, "EVP_DigestSignUpdate");
        resolve(api.digestSignFinal, "EVP_DigestSignFinal");
        if (!complete) loadError = "the crypto library lacks a function the token signing needs";
    });
    why = loadError;
    return loadError.empty() ? &api : nullptr;
}

}  // namespace

// Builds header.claims.signature, each part in base64url, signed with RSA and SHA-256. On failure
// it returns an empty string and puts the reason in error; no token is ever empty, so callers test
// for that.
std::string signJwt(const json& header, const json& claims, const std::string& pem, std::string& error) {
    const CryptoApi* c = crypto(error);
    if (!c) return {};
    const std::string input = base64Url(jsonText(header)) + "." + base64Url(jsonText(claims));
    // The BIO reads straight from pem's memory without copying it, so pem must outlive it. The
    // deleters are the resolved function pointers, and unique_ptr doesn't call them for null.
    std::unique_ptr<BIO, decltype(c->bioFree)> bio(c->bioNewMemBuf(pem.data(), static_cast<int>(pem.size())), c->bioFree);
    std::unique_ptr<EVP_PKEY, decltype(c->pkeyFree)> key(
        bio ? c->readPrivateKey(bio.get(), nullptr, nullptr, nullptr) : nullptr, c->pkeyFree);
    // RS256 needs an RSA key; a key of another kind, such as elliptic curve, can be read as PEM
    // but is refused here.
    if (!key || c->pkeyBaseId(key.get()) != EVP_PKEY_RSA) {
        error = "its private_key is not a PEM RSA key";
        return {};
    }
    std::unique_ptr<EVP_MD_CTX, decltype(c->mdCtxFree)> ctx(c->mdCtxNew(), c->mdCtxFree);
    std::size_t size = 0;
    // The last call in this chain passes no buffer: it signs nothing and only reports the largest
    // size the signature can have.
    if (!ctx || c->digestSignInit(ctx.get(), nullptr, c->sha256(), nullptr, key.get()) != 1 ||
        c->digestSignUpdate(ctx.get(), input.data(), input.size()) != 1 ||
        c->digestSignFinal(ctx.get(), nullptr, &size) != 1) {
        error = "signing with its private_key failed";
        return {};
    }
    std::string signature(size, '\0');
    if (c->digestSignFinal(ctx.get(), reinterpret_cast<unsigned char*>(signature.data()), &size) != 1) {
        error = "signing with its private_key failed";
        return {};
    }
    // The second call sets size to the length really written, which may be below the maximum. A
    // 2048-bit key gives 256 bytes, or 342 characters once encoded.
    signature.resize(size);
    return input + "." + base64Url(signature);
}

// --- settings ---

std::string FirestoreSettings::emulatorFromEnvironment() {
    // An unset variable and an empty one both give an empty string, which the settings take to
    // mean no emulator.
    const char* host = std::getenv("FIRESTORE_EMULATOR_HOST");
    return host ? host : "";
}

// Returns the first thing wrong with the settings, in words, or an empty string when they can be
// used. The project id may be left out when there is a key file, because the constructor can take
// it from there.
std::string FirestoreSettings::problem() const {
    if (projectId.empty() && keyFile.empty()) return "a project id is needed";
    // The id goes into URLs and document names without escaping, so characters that mean something
    // there must not get in.
    for (unsigned char c : projectId)
        if (!(std::islower(c) || std::isdigit(c) || c == '-' || c == ':' || c == '.'))
            return "the project id '" + projectId + "' may hold only lower-case letters, digits, '-', '.' and ':'";
    if (!emulatorHost.empty() && !keyFile.empty()) return "give either an emulator host or a key file, not both";
    if (emulatorHost.empty() && keyFile.empty()) return "give an emulator host or a service-account key file";
    if (!emulatorHost.empty()) {
        // Split at the last colon, so an IPv6 address in brackets stays whole: [::1]:8080 gives
        // port 8080.
        const auto colon = emulatorHost.rfind(':');
        int port = 0;
        const char* digits = emulatorHost.data() + (colon == std::string::npos ? 0 : colon + 1);
        // The number has to reach the end of the text: "localhost:80a" stops at the 'a' and is
        // refused, as is "localhost:" with no digits at all.
        auto [end, ec] = std::from_chars(digits, emulatorHost.data() + emulatorHost.size(), port);
        if (colon == std::string::npos || colon == 0 || ec != std::errc() ||
            end != emulatorHost.data() + emulatorHost.size() || port < 1 || port > 65535)
            return "the emulator host '" + emulatorHost + "' is not HOST:PORT";
        for (unsigned char c : emulatorHost.substr(0, colon))
            if (!(std::isalnum(c) || c == '.' || c == '-' || c == '[' || c == ']' || c == ':'))
                return "the emulator host '" + emulatorHost + "' is not HOST:PORT";
    }
    return {};
}

// --- the backend ---

FirestoreStore::FirestoreStore(FirestoreSettings settings, engine::HttpClient& http, engine::Log& log, WallClock clock)
    : settings_(std::move(settings)), http_(http), log_(log), clock_(std::move(clock)) {
    // The default clock gives whole seconds since the Unix epoch, the unit of a JWT's iat and exp;
    // a clock passed in must use the same.
    if (!clock_)
        clock_ = [] {
            return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
                .count();
        };
    // With an emulator host set, the key file isn't opened at all.
    if (settings_.emulatorHost.empty() && !settings_.keyFile.empty()) {
        // Only the file's name ever appears in a message: its content is a secret.
        const std::string named = "the key file " + settings_.keyFile.string();
        std::ifstream in(settings_.keyFile, std::ios::binary);
        std::stringstream text;
        if (in) text << in.rdbuf();
        // A file that can't be opened gives a null value here and gets its own message below,
        // apart from one with the wrong contents.
        const json key = in ? json::parse(text.str(), nullptr, false) : json();
        if (!in) {
            setupError_ = named + " cannot be read";
        } else if (!key.is_object() || !key.contains("client_email") || !key["client_email"].is_string() ||
                   !key.contains("private_key") || !key["private_key"].is_string()) {
            setupError_ = named + " is not a service-account key (it needs client_email and private_key)";
        } else {
            clientEmail_ = key["client_email"];
            privateKeyPem_ = key["private_key"];
            keyId_ = key.value("private_key_id", "");
            tokenUri_ = key.value("token_uri", "https://oauth2.googleapis.com/token");
            // A project id given in the settings wins over the one in the key file.
            if (settings_.projectId.empty()) settings_.projectId = key.value("project_id", "");
            if (settings_.projectId.empty()) setupError_ = named + " names no project_id and none was given";
        }
        // The constructor doesn't throw: the reason stays in setupError_, and call() answers every
        // later request with it.
        if (!setupError_.empty()) log_.error("store: Cloud Firestore can't be used: " + setupError_);
    }
}

FirestoreStore::~FirestoreStore() = default;

std::string FirestoreStore::describe() const {
    return "Cloud Firestore project " + settings_.projectId +
           (settings_.emulatorHost.empty() ? "" : " on the emulator " + settings_.emulatorHost);
}

// The resource name of the documents, which goes inside request bodies. It has no host or version,
// unlike documentsUrl(), where the requests are sent.
std::string FirestoreStore::namePrefix() const {
    return "projects/" + settings_.projectId + "/databases/" + settings_.database + "/documents/";
}

std::string FirestoreStore::documentName(const DocumentPath& path) const {
    return namePrefix() + path.collection + "/" + path.id;
}

std::string FirestoreStore::documentsUrl() const {
    // The emulator is reached over plain HTTP; otherwise serviceUrl brings its own scheme.
    const std::string base = settings_.emulatorHost.empty() ? settings_.serviceUrl : "http://" + settings_.emulatorHost;
    return base + "/v1/projects/" + settings_.projectId + "/databases/" + settings_.database + "/documents";
}

namespace {

// What the API can't address (a '/' would change the path) or the layout never holds.
Status checkForService(const Write& w) {
    if (Status s = checkWrite(w); !s.ok()) return s;
    if (w.document.collection.find('/') != std::string::npos || w.document.id.find('/') != std::string::npos)
        return Status::error(Code::InvalidArgument, "a document path part may not hold '/': " + w.document.text());
    return {};
}

}  // namespace

void FirestoreStore::get(const DocumentPath& path, GetDone done) {
    if (path.collection.empty() || path.id.empty() || path.collection.find('/') != std::string::npos ||
        path.id.find('/') != std::string::npos) {
        // Queued, not called at once, so done runs from poll() even when the path is refused on
        // the spot.
        due_.push_back([done = std::move(done), path] {
            done(Status::error(Code::InvalidArgument, "not a document path: " + path.text()), Document{});
        });
        return;
    }
    // batchGet reports a missing document inside a successful answer, so a missing document ends
    // as Ok with exists false, and a 404 here means that something else was not found.
    const json body = {{"documents", json::array({documentName(path)})}};
    call({documentsUrl() + ":batchGet", jsonText(body), false, [this, done = std::move(done)](const engine::HttpResponse& r) {
              Status status = statusOf(r);
              Document doc;
              if (status.ok()) {
                  const json answer = json::parse(r.body, nullptr, false);
                  // The answer is a list with one entry for each document asked for; one was asked
                  // for, so only the first entry counts.
                  const json* item = answer.is_array() && !answer.empty() ? &answer[0] : nullptr;
                  if (item && item->contains("found") && (*item)["found"].is_object()) {
                      const json& found = (*item)["found"];
                      doc.exists = true;
                      doc.fields = decodeFields(found.value("fields", json::object()));
                      doc.updateTime = parseTimestamp(found.value("updateTime", "")).value_or(0);
                  } else if (!item || !item->contains("missing")) {
                      // An answer with neither "found" nor "missing" is a transient error. Passing
                      // it on as a missing document could lead a caller to create one over
                      // existing data.
                      status = Status::error(Code::Unavailable, "an answer to batchGet that names no document");
                  }
              }
              due_.push_back([done, status, doc] { done(status, doc); });
          }});
}

namespace {

// The commit's request body, written as text, not built as a JSON tree first (the tree cost
// several times as much); or why the service would refuse it.
Status encodeCommit(const std::vector<Write>& writes, const std::string& namePrefix, std::string& body) {
    if (writes.size() > kMaxWritesPerCommit)
        return Status::error(Code::InvalidArgument,
                             "a commit holds at most 500 writes, not " + std::to_string(writes.size()));
    // All writes are checked before any text is made, so one bad write refuses the whole commit,
    // as all or none demands.
    for (const Write& w : writes)
        if (Status s = checkForService(w); !s.ok()) return s;
    auto quoted = [](const std::string& text) {
        return json(text).dump(-1, ' ', false, json::error_handler_t::replace);
    };
    body = "{\"writes\":[";
    for (std::size_t i = 0; i < writes.size(); ++i) {
        const Write& w = writes[i];
        if (i) body += ',';
        if (w.remove) {
            // The object opened here is left open, as is the outer one of the update branch, so
            // that the mask, transforms and precondition land beside "delete" or "update". The
            // single brace at the end of the loop closes either.
            body += "{\"delete\":" + quoted(namePrefix + w.document.collection + "/" + w.document.id);
        } else {
            body += "{\"update\":{\"name\":";
            body += quoted(namePrefix + w.document.collection + "/" + w.document.id);
            body += ",\"fields\":";
            body += w.fields.empty() ? std::string("{}") : jsonText(encodeFields(w.fields));
            body += '}';
        }
        // A mask is sent even when it is empty. Without one the service replaces the whole
        // document, so a write that only increments would wipe the other fields.
        if (w.mask) {
            body += ",\"updateMask\":{\"fieldPaths\":[";
            for (std::size_t p = 0; p < w.mask->size(); ++p) {
                if (p) body += ',';
                // A path listed here but absent from "fields" is how the service is told to delete
                // that field.
                body += quoted(encodeFieldPath((*w.mask)[p]));
            }
            body += "]}";
        }
        // The service adds these to its own current values, so two clients counting at once lose
        // nothing and no read is needed first.
        if (!w.increments.empty()) {
            body += ",\"updateTransforms\":[";
            for (std::size_t t = 0; t < w.increments.size(); ++t) {
                if (t) body += ',';
                body += "{\"fieldPath\":" + quoted(encodeFieldPath(w.increments[t].field)) +
                        ",\"increment\":{\"integerValue\":\"" + std::to_string(w.increments[t].by) + "\"}}";
            }
            body += ']';
        }
        switch (w.precondition.kind) {
            case Precondition::Kind::None: break;
            case Precondition::Kind::Exists: body += ",\"currentDocument\":{\"exists\":true}"; break;
            case Precondition::Kind::Missing: body += ",\"currentDocument\":{\"exists\":false}"; break;
            // The service compares the time exactly, so it has to be the updateTime an earlier
            // get() delivered.
            case Precondition::Kind::UpdatedAt:
                body += ",\"currentDocument\":{\"updateTime\":\"" + formatTimestamp(w.precondition.updateTime) + "\"}";
                break;
        }
        body += '}';
    }
    body += "]}";
    return {};
}

// True if any write in the commit demands an existing document. One flag for the whole commit is
// enough, since the error it helps to interpret is the answer to the whole commit.
bool needsExisting(const std::vector<Write>& writes) {
    return std::any_of(writes.begin(), writes.end(),
                       [](const Write& w) { return w.precondition.kind == Precondition::Kind::Exists; });
}

}  // namespace

// Takes a pointer to the flag because commitMade() calls it before its writes exist. The value is
// read only when the answer comes.
std::function<void(const engine::HttpResponse&)> FirestoreStore::commitAnswer(std::shared_ptr<const bool> mustExist,
                                                                               CommitDone done) {
    return [this, mustExist, done = std::move(done)](const engine::HttpResponse& r) {
        Status status = statusOf(r);
        // The service answers a must-exist precondition on a missing document with NOT_FOUND
        // ("no entity/document to update"); a missing database says otherwise.
        if (*mustExist && status.code == Code::NotFound && status.message.find("to update") != std::string::npos)
            status.code = Code::FailedPrecondition;
        due_.push_back([done, status] { done(status); });
    };
}

void FirestoreStore::commit(std::vector<Write> writes, CommitDone done) {
    std::string body;
    // Encoded in the caller's frame, unlike commitMade(). A refusal goes through due_, so no
    // request is sent and done still runs from poll().
    if (Status refused = encodeCommit(writes, namePrefix(), body);
        !refused.ok()) {
        due_.push_back([done = std::move(done), refused] { done(refused); });
        return;
    }
    call({documentsUrl() + ":commit", std::move(body), false,
          commitAnswer(std::make_shared<const bool>(needsExisting(writes)), std::move(done))});
}

void FirestoreStore::commitMade(MakeWrites make, CommitDone done) {
    // Made and encoded on the HTTP client's worker; what it learns of the writes reaches the
    // answer through `mustExist`, written there before the answer is handed over.
    auto mustExist = std::make_shared<bool>(false);
    // Copied here so that the worker works on its own string and doesn't touch the store's
    // settings.
    const std::string prefix = namePrefix();
    auto makeBody = [make = std::move(make), mustExist, prefix](std::string& body, std::string& why) {
        const std::vector<Write> writes = make();
        *mustExist = needsExisting(writes);
        const Status status = encodeCommit(writes, prefix, body);
        // The reason for a refusal leaves through why, with false as the result; an Ok status
        // leaves why empty.
        why = status.message;
        return status.ok();
    };
    call({documentsUrl() + ":commit", "", false, commitAnswer(mustExist, std::move(done)), std::move(makeBody)});
}

// What one listing carries from page to page. The closure of each page's request shares ownership,
// so it lives until the last delivery has run.
struct ListRun {
    std::string collection;
    std::string pageToken;
    std::vector<std::pair<std::string, Document>> documents;
    FirestoreStore::ListDone done;
    // Counts the answers that named a further page. It stops the listing after 1000 pages, at 300
    // documents each at most 300,000.
    int pages = 0;
};

namespace {

std::string percentEncode(const std::string& s) {
    std::string out;
    for (unsigned char c : s) {
        // These are the characters a URL may hold unescaped. All other bytes become a percent sign
        // and two hex digits: a space gives %20, and a '/' gives %2F, so it can't start a new path
        // segment.
        if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') out += static_cast<char>(c);
        else {
            // Room for the percent sign, two digits and the closing zero.
            char hex[4];
            std::snprintf(hex, sizeof hex, "%%%02X", c);
            out += hex;
        }
    }
    return out;
}

}  // namespace

void FirestoreStore::list(const std::string& collection, ListDone done) {
    auto run = std::make_shared<ListRun>();
    run->collection = collection;
    run->done = std::move(done);
    listPage(std::move(run));
}

// Asks for one page; the answer's closure adds its documents to run and calls this again for the
// next, so pages are fetched one after another. An empty pageToken means the first page.
void FirestoreStore::listPage(std::shared_ptr<ListRun> run) {
    std::string url = documentsUrl() + "/" + percentEncode(run->collection) + "?pageSize=300";
    if (!run->pageToken.empty()) url += "&pageToken=" + percentEncode(run->pageToken);
    Call c{std::move(url), "", true, [this, run](const engine::HttpResponse& r) {
               const Status status = statusOf(r);
               // After an error, answer is null and the code falls through to the delivery, which
               // hands over the error together with the documents of the pages already read.
               const json answer = status.ok() ? json::parse(r.body, nullptr, false) : json();
               if (status.ok() && answer.is_object()) {
                   for (const json& d : answer.value("documents", json::array())) {
                       if (!d.is_object() || !d.contains("name") || !d["name"].is_string()) continue;
                       const std::string name = d["name"];
                       Document doc;
                       doc.exists = true;
                       doc.fields = decodeFields(d.value("fields", json::object()));
                       doc.updateTime = parseTimestamp(d.value("updateTime", "")).value_or(0);
                       // The id is what follows the last '/': a name ending in
                       // documents/players/abc gives abc.
                       run->documents.emplace_back(name.substr(name.rfind('/') + 1), std::move(doc));
                   }
                   // An empty token says there are no more pages and lets the code go on to sort
                   // and deliver.
                   run->pageToken = answer.value("nextPageToken", "");
                   // Bounded: a service that kept answering with pages would otherwise never end.
                   if (!run->pageToken.empty() && ++run->pages < 1000) {
                       listPage(run);
                       return;
                   }
               }
               // DocumentStore promises id order to callers; sorting the whole list by plain
               // string comparison gives it, however the pages were ordered.
               std::sort(run->documents.begin(), run->documents.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
               due_.push_back([run, status] { run->done(status, run->documents); });
           }};
    call(std::move(c));
}

void FirestoreStore::poll() {
    std::deque<std::function<void()>> now;
    // Swapped out first, so a delivery queued by a callback waits for the next poll(). Unlike the
    // embedded store, nothing here waits for answers still on their way.
    now.swap(due_);
    for (auto& deliver : now) deliver();
}

void FirestoreStore::call(Call c) {
    if (!setupError_.empty()) {
        // A key that can't be used now can't later: the write is refused, not kept forever.
        auto done = std::move(c.done);
        // The refusal is dressed as an HTTP answer, so the request's own closure handles it like
        // any other: statusOf() makes it PermissionDenied and the caller hears of it from poll().
        engine::HttpResponse r;
        r.status = 403;
        r.body = jsonText(json{{"error", {{"status", "PERMISSION_DENIED"}, {"message", setupError_}}}});
        done(r);
        return;
    }
    // The emulator needs no token and goes straight on. With the real service, an empty token or
    // one due for renewal holds the call back.
    if (settings_.emulatorHost.empty() && (token_.empty() || clock_() >= tokenRefreshAt_)) {
        // Queued before the fetch starts, because fetchToken() can fail at once and then answers
        // whatever is in waiting_; a call added afterwards would miss that.
        waiting_.push_back(std::move(c));
        fetchToken();
        return;
    }
    dispatch(std::move(c));
}

void FirestoreStore::dispatch(Call c) {
    // The emulator accepts the fixed word "owner" as a bearer with full access.
    const std::string bearer = settings_.emulatorHost.empty() ? token_ : "owner";
    engine::HttpHeaders headers = {{"Authorization", "Bearer " + bearer}, {"Content-Type", "application/json"}};
    const std::uint64_t id = nextId_++;
    ++sent_;
    engine::HttpRequest request{c.get ? engine::HttpMethod::Get : engine::HttpMethod::Post, std::move(c.url),
                                std::move(headers), std::move(c.body), std::move(c.makeBody)};
    // The id is chosen beforehand so that the closure can remove its own entry from inFlight_. A
    // request answered with 401 is not sent again from here: its caller gets a transient error,
    // and the next call fetches a token.
    inFlight_[id] = http_.send(std::move(request), [this, id, done = std::move(c.done)](const engine::HttpResponse& r) {
                                   // The service no longer takes the token: fetch a fresh one next time.
                                   if (r.error == engine::HttpError::None && r.status == 401) token_.clear();
                                   inFlight_.erase(id);
                                   done(r);
                               });
}

void FirestoreStore::fetchToken() {
    // One fetch at a time: calls made meanwhile only join waiting_ and go out with the same token.
    if (fetchingToken_) return;
    fetchingToken_ = true;
    // One reading of the clock serves both claims, so the assertion lasts exactly an hour: issued
    // at 1000, it expires at 4600.
    const std::int64_t now = clock_();
    json header = {{"alg", "RS256"}, {"typ", "JWT"}};
    // The key's id is optional in the file and is left out of the header when absent.
    if (!keyId_.empty()) header["kid"] = keyId_;
    const json claims = {{"iss", clientEmail_},
                         {"sub", clientEmail_},
                         {"scope", "https://www.googleapis.com/auth/datastore"},
                         {"aud", tokenUri_},
                         {"iat", now},
                         {"exp", now + 3600}};
    std::string why;
    const std::string jwt = signJwt(header, claims, privateKeyPem_, why);
    if (jwt.empty()) {
        fetchingToken_ = false;
        // A key that can't sign won't do so later either, so the error becomes permanent: call()
        // refuses from now on, and the calls already waiting are answered below.
        setupError_ = "the key file " + settings_.keyFile.string() + ": " + why;
        log_.error("store: Cloud Firestore can't be used: " + setupError_);
        failWaiting(Status::error(Code::PermissionDenied, setupError_));
        return;
    }
    // The grant type is written already percent-encoded. The JWT needs no encoding, as it holds
    // only base64url characters and dots.
    const std::string body = "grant_type=urn%3Aietf%3Aparams%3Aoauth%3Agrant-type%3Ajwt-bearer&assertion=" + jwt;
    tokenRequest_ = http_.post(tokenUri_, body, {{"Content-Type", "application/x-www-form-urlencoded"}},
                               [this](const engine::HttpResponse& r) { tokenAnswered(r); });
}

void FirestoreStore::tokenAnswered(const engine::HttpResponse& r) {
    // Cleared whatever the outcome, or no call could start another fetch after a failed one.
    fetchingToken_ = false;
    const json answer = r.ok() ? json::parse(r.body, nullptr, false) : json();
    if (answer.is_object() && answer.contains("access_token") && answer["access_token"].is_string()) {
        token_ = answer["access_token"];
        // An answer that names no lifetime counts as an hour. 3600 seconds mean a refresh after
        // 3540; with 100, half the life (50) beats 100 - 60 = 40.
        const std::int64_t lifetime = answer.value("expires_in", 3600);
        // A minute early, so a token never runs out on the way; at least half its life.
        tokenRefreshAt_ = clock_() + std::max<std::int64_t>(lifetime - 60, lifetime / 2);
        std::deque<Call> go;
        // Emptied before the sends, so a call that gets queued during the loop doesn't disturb it.
        // dispatch() is used directly, since the token was set just above.
        go.swap(waiting_);
        for (Call& c : go) dispatch(std::move(c));
        return;
    }
    // Only the status and the error's name: the endpoint's answer could quote what was sent.
    std::string why = r.error != engine::HttpError::None ? std::string(engine::httpErrorName(r.error))
                                                          : "HTTP " + std::to_string(r.status);
    // The token endpoint names its errors with a short string, such as invalid_grant; only that
    // word is added to the message.
    const json error = json::parse(r.body, nullptr, false);
    if (error.is_object() && error.contains("error") && error["error"].is_string())
        why += " " + error["error"].get<std::string>();
    // Posts wait for a later token rather than being dropped: an outage of the token service or a
    // clock out of step is not the write's fault.
    failWaiting(Status::error(Code::Unavailable, "no access token from " + tokenUri_ + " (" + why + ")"));
}

// Answers every call waiting for a token with a made-up HTTP response, so each closure reports the
// failure in its usual way, through statusOf() and due_.
void FirestoreStore::failWaiting(const Status& status) {
    std::deque<Call> failed;
    failed.swap(waiting_);
    for (Call& c : failed) {
        engine::HttpResponse r;
        // The number leads statusOf() back to the wanted code: 403 to PermissionDenied, which is
        // final, and 503 to Unavailable, which callers may retry.
        r.status = status.code == Code::PermissionDenied ? 403 : 503;
        r.body = jsonText(json{{"error", {{"status", codeName(status.code)}, {"message", status.message}}}});
        c.done(r);
    }
}

}  // namespace store
