#pragma once
// The Cloud Firestore backend, over its REST API v1 through the engine's one HTTP client:
//   get    -> POST .../documents:batchGet  (a "missing" answer is a document that doesn't exist)
//   commit -> POST .../documents:commit    (sets with updateMask, increments as updateTransforms,
//                                            preconditions as currentDocument)
// Nothing waits: requests go out at once (or once the access token is there), their answers are
// kept until the next poll(), as the DocumentStore contract asks.
//
// Two ways to reach a database:
// - an emulator host ("127.0.0.1:8080", the FIRESTORE_EMULATOR_HOST convention): plain http and
//   "Authorization: Bearer owner", which the emulator takes as an administrator;
// - a service-account key file (JSON with client_email, private_key, token_uri): an RS256-signed
//   JWT is traded at token_uri for an OAuth2 access token, kept until a minute before it expires.
//   The key and the token are never written to the log; errors name the key file only.
//
// Answers map to the store's codes as the outbox expects: no connection, a timeout, 429, 5xx,
// UNAVAILABLE and ABORTED are transient; 400, 403 and 404 permanent. ALREADY_EXISTS (a create
// precondition that failed) is FailedPrecondition, as it is in the embedded store.
#include <chrono>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "platform/core/Log.h"
#include "platform/net/HttpClient.h"
#include "platform/store/DocumentStore.h"

namespace store {

struct FirestoreSettings {
    std::string projectId;
    std::string database = "(default)";
    std::string emulatorHost;            // "HOST:PORT"; empty: the service with keyFile
    std::filesystem::path keyFile;       // a service-account key (JSON)
    std::string serviceUrl = "https://firestore.googleapis.com";  // tests point it at a loopback peer

    // Reads FIRESTORE_EMULATOR_HOST when no emulator or key file is given.
    static std::string emulatorFromEnvironment();
    // Why these settings can't work (no project, both or neither of emulator and key file, a
    // malformed host); empty when they can.
    std::string problem() const;
};

// The REST value encoding of our fields, and back (a reader's view: any value type comes back).
nlohmann::json encodeFields(const Fields& fields);
Fields decodeFields(const nlohmann::json& restFields);
// A field path in the API's syntax: simple names as they are, others in backticks.
std::string encodeFieldPath(const FieldPath& path);
// RFC 3339 timestamps <-> nanoseconds since 1970 (the update times preconditions compare).
std::optional<std::int64_t> parseTimestamp(const std::string& text);
std::string formatTimestamp(std::int64_t nanos);

// What an HTTP answer means to the store.
Status statusOf(const engine::HttpResponse& response);

class FirestoreStore final : public DocumentStore {
public:
    using WallClock = std::function<std::int64_t()>;  // seconds since 1970; settable for tests

    FirestoreStore(FirestoreSettings settings, engine::HttpClient& http, engine::Log& log, WallClock clock = {});
    ~FirestoreStore() override;

    void get(const DocumentPath& path, GetDone done) override;
    void commit(std::vector<Write> writes, CommitDone done) override;
    // The writes are made, checked and encoded on the HTTP client's worker.
    void commitMade(MakeWrites make, CommitDone done) override;
    void list(const std::string& collection, ListDone done) override;
    void poll() override;
    std::string describe() const override;

    // The full resource name of a document ("projects/P/databases/D/documents/C/ID").
    std::string documentName(const DocumentPath& path) const;
    std::string documentsUrl() const;  // ".../documents", the base of both calls
    std::string namePrefix() const;    // "projects/P/databases/D/documents/"
    // Requests sent so far, and those waiting for the token.
    std::size_t sent() const { return sent_; }
    std::size_t waiting() const { return waiting_.size(); }

private:
    struct Call {
        std::string url;
        std::string body;
        bool get = false;  // GET without a body (list), else POST
        std::function<void(const engine::HttpResponse&)> done;
        std::function<bool(std::string&, std::string&)> makeBody = {};  // the body, made on the worker
    };
    std::function<void(const engine::HttpResponse&)> commitAnswer(std::shared_ptr<const bool> mustExist,
                                                                  CommitDone done);
    void call(Call c);
    void listPage(std::shared_ptr<struct ListRun> run);
    void dispatch(Call c);
    void fetchToken();
    void tokenAnswered(const engine::HttpResponse& response);
    void failWaiting(const Status& status);

    FirestoreSettings settings_;
    engine::HttpClient& http_;
    engine::Log& log_;
    WallClock clock_;
    std::string setupError_;  // a key file that can't be used: every call fails with it

    // Service accounts.
    std::string clientEmail_, privateKeyPem_, keyId_, tokenUri_;
    std::string token_;
    std::int64_t tokenRefreshAt_ = 0;  // wall seconds
    bool fetchingToken_ = false;
    engine::HttpRequestHandle tokenRequest_;
    std::deque<Call> waiting_;

    std::map<std::uint64_t, engine::HttpRequestHandle> inFlight_;
    std::uint64_t nextId_ = 1;
    std::size_t sent_ = 0;
    std::deque<std::function<void()>> due_;
};

// An RS256 JWT signed with a PEM private key; empty (and `error`) when the key is unusable.
std::string signJwt(const nlohmann::json& header, const nlohmann::json& claims, const std::string& privateKeyPem,
                    std::string& error);

}  // namespace store
