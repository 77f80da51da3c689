// The service-account path against loopback peers standing in for the token endpoint and the
// service: the JWT is RS256-signed with the key file's key and says who and what for, the access
// token is fetched once and used until a minute before it expires, then refreshed; neither the
// key nor the token nor the assertion ever reaches the log; a key file that can't be used refuses
// writes with a message naming the file only.
#include <openssl/evp.h>
#include <openssl/pem.h>

#include <gtest/gtest.h>

#include <fstream>
#include <mutex>

#include "net/LoopbackServer.h"
#include "platform/store/FirestoreStore.h"
#include "store/StoreFixtures.h"

using namespace store;
using nlohmann::json;

namespace {

std::string base64UrlDecode(const std::string& in) {
    std::string s = in;
    for (char& c : s) c = c == '-' ? '+' : c == '_' ? '/' : c;
    std::size_t pad = 0;
    while (s.size() % 4) s += '=', ++pad;
    std::string out(s.size(), '\0');
    const int n = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                                  reinterpret_cast<const unsigned char*>(s.data()), static_cast<int>(s.size()));
    // The padding added here decodes to zero bytes the encoder never wrote.
    out.resize(n < 0 ? 0 : static_cast<std::size_t>(n) - pad);
    return out;
}

struct Peers {
    EVP_PKEY* key = EVP_RSA_gen(2048);
    std::string pem;
    net_test::LoopbackServer server;
    std::mutex mutex;
    int tokensIssued = 0;
    std::vector<std::string> problems;   // what the token endpoint found wrong with an assertion
    std::vector<std::string> authSeen;   // Authorization of each call to the service
    std::vector<std::string> secrets;    // texts that must never be logged

    Peers() {
        BIO* bio = BIO_new(BIO_s_mem());
        PEM_write_bio_PrivateKey(bio, key, nullptr, nullptr, 0, nullptr, nullptr);
        char* data = nullptr;
        const long size = BIO_get_mem_data(bio, &data);
        pem.assign(data, static_cast<std::size_t>(size));
        BIO_free(bio);
        secrets.push_back(pem.substr(40, 60));
        server.routes().Post("/token", [this](const httplib::Request& req, httplib::Response& res) { token(req, res); });
        server.routes().Post(R"(/v1/.*)", [this](const httplib::Request& req, httplib::Response& res) {
            std::lock_guard lock(mutex);
            authSeen.push_back(req.get_header_value("Authorization"));
            res.set_content(R"({"writeResults":[],"commitTime":"2026-01-01T00:00:00Z"})", "application/json");
        });
        server.start();
    }
    ~Peers() { EVP_PKEY_free(key); }

    void token(const httplib::Request& req, httplib::Response& res) {
        std::lock_guard lock(mutex);
        const std::string assertion = req.get_param_value("assertion");
        secrets.push_back(assertion);
        const auto dot1 = assertion.find('.'), dot2 = assertion.rfind('.');
        if (req.get_param_value("grant_type") != "urn:ietf:params:oauth:grant-type:jwt-bearer" || dot1 == dot2) {
            problems.push_back("not a JWT bearer grant");
            res.status = 400;
            return;
        }
        const json header = json::parse(base64UrlDecode(assertion.substr(0, dot1)), nullptr, false);
        const json claims = json::parse(base64UrlDecode(assertion.substr(dot1 + 1, dot2 - dot1 - 1)), nullptr, false);
        const std::string signature = base64UrlDecode(assertion.substr(dot2 + 1));
        EVP_MD_CTX* ctx = EVP_MD_CTX_new();
        const std::string input = assertion.substr(0, dot2);
        const bool valid = EVP_DigestVerifyInit(ctx, nullptr, EVP_sha256(), nullptr, key) == 1 &&
                           EVP_DigestVerify(ctx, reinterpret_cast<const unsigned char*>(signature.data()),
                                            signature.size(), reinterpret_cast<const unsigned char*>(input.data()),
                                            input.size()) == 1;
        EVP_MD_CTX_free(ctx);
        if (!valid) problems.push_back("bad signature");
        if (header.value("alg", "") != "RS256" || header.value("kid", "") != "key-1") problems.push_back("header " + header.dump());
        if (claims.value("iss", "") != "poster@demo-sa.iam.gserviceaccount.com" ||
            claims.value("scope", "") != "https://www.googleapis.com/auth/datastore" ||
            claims.value("aud", "") != server.url("/token") ||
            claims.value("exp", 0) - claims.value("iat", 0) != 3600)
            problems.push_back("claims " + claims.dump());
        const std::string issued = "token-" + std::to_string(++tokensIssued) + "-secret-bearer-value";
        secrets.push_back(issued);
        res.set_content(json{{"access_token", issued}, {"expires_in", 3600}, {"token_type", "Bearer"}}.dump(),
                        "application/json");
    }
};

struct ServiceAccount : ::testing::Test {
    store_fixtures::Folder folder{"service-account"};
    std::vector<std::string> lines;
    Peers peers;
    engine::HttpClient http{engine::HttpSettings{}, folder.log};
    std::int64_t wallClock = 1'800'000'000;

    ServiceAccount() {
        folder.log.subscribe([this](engine::LogLevel, std::string_view text) { lines.emplace_back(text); });
    }
    std::filesystem::path keyFile(const json& key) {
        const auto file = folder.dir / "key.json";
        std::ofstream(file) << key.dump(2);
        return file;
    }
    json goodKey() {
        return {{"type", "service_account"},
                {"project_id", "demo-sa"},
                {"private_key_id", "key-1"},
                {"private_key", peers.pem},
                {"client_email", "poster@demo-sa.iam.gserviceaccount.com"},
                {"token_uri", peers.server.url("/token")}};
    }
    std::unique_ptr<FirestoreStore> store(const std::filesystem::path& file) {
        FirestoreSettings s;
        s.keyFile = file;
        s.serviceUrl = peers.server.url("");
        return std::make_unique<FirestoreStore>(s, http, folder.log, [this] { return wallClock; });
    }
    Status commitNow(FirestoreStore& db) {
        std::optional<Status> result;
        db.commit({Write::merge({"LevelComplete", "07-Mar-25"}, json::object()).increment({"Level", "1"})},
                  [&](const Status& s) { result = s; });
        EXPECT_TRUE(net_test::yieldUntil([&] {
            http.deliver();
            db.poll();
            return result.has_value();
        }));
        return result.value_or(Status::error(Code::Internal, "never answered"));
    }
};

TEST_F(ServiceAccount, ASignedAssertionBuysATokenThatIsKeptUntilShortlyBeforeItExpires) {
    auto db = store(keyFile(goodKey()));
    EXPECT_EQ(db->describe(), "Cloud Firestore project demo-sa") << "the project comes from the key file";
    EXPECT_TRUE(commitNow(*db).ok());
    EXPECT_TRUE(commitNow(*db).ok());
    wallClock += 3600 - 61;  // still a minute and a second to go
    EXPECT_TRUE(commitNow(*db).ok());
    wallClock += 2;  // within the last minute: refreshed before use
    EXPECT_TRUE(commitNow(*db).ok());
    std::lock_guard lock(peers.mutex);
    EXPECT_EQ(peers.problems, std::vector<std::string>{});
    EXPECT_EQ(peers.tokensIssued, 2);
    EXPECT_EQ(peers.authSeen, (std::vector<std::string>{"Bearer token-1-secret-bearer-value",
                                                        "Bearer token-1-secret-bearer-value",
                                                        "Bearer token-1-secret-bearer-value",
                                                        "Bearer token-2-secret-bearer-value"}));
    for (const std::string& line : lines)
        for (const std::string& secret : peers.secrets) EXPECT_EQ(line.find(secret), std::string::npos) << line;
}

TEST_F(ServiceAccount, AKeyFileThatCantBeUsedRefusesWritesNamingOnlyTheFile) {
    struct Case {
        const char* name;
        std::function<std::filesystem::path()> file;
        const char* error;
    };
    const Case cases[] = {
        {"missing", [&] { return folder.dir / "nowhere.json"; }, "cannot be read"},
        {"not a key", [&] { return keyFile(json{{"hello", "world"}}); }, "is not a service-account key"},
        {"a key that isn't RSA",
         [&] {
             json k = goodKey();
             k["private_key"] = "-----BEGIN PRIVATE KEY-----\nnot really\n-----END PRIVATE KEY-----\n";
             return keyFile(k);
         },
         "its private_key is not a PEM RSA key"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        folder.errors.clear();
        const auto file = c.file();
        auto db = store(file);
        const Status s = commitNow(*db);
        EXPECT_EQ(s.code, Code::PermissionDenied) << s.message;
        ASSERT_FALSE(folder.errors.empty());
        EXPECT_NE(folder.errors[0].find(file.string()), std::string::npos) << folder.errors[0];
        EXPECT_NE(folder.errors[0].find(c.error), std::string::npos) << folder.errors[0];
        EXPECT_EQ(folder.errors[0].find("PRIVATE KEY"), std::string::npos) << folder.errors[0];
    }
    std::lock_guard lock(peers.mutex);
    EXPECT_EQ(peers.tokensIssued, 0);
    EXPECT_TRUE(peers.authSeen.empty());
}

// Every HTTP and gRPC answer the outbox can meet, and what it makes of it.
TEST(FirestoreStatus, AnswersMapToTransientOrPermanentAsTheOutboxExpects) {
    struct Case {
        engine::HttpError error;
        long status;
        const char* body;
        Code code;
        bool transient;
    };
    using E = engine::HttpError;
    const Case cases[] = {
        {E::NoConnection, 0, "", Code::Unavailable, true},
        {E::Timeout, 0, "", Code::DeadlineExceeded, true},
        {E::Protocol, 0, "", Code::Unavailable, true},
        {E::None, 429, "", Code::ResourceExhausted, true},
        {E::None, 500, R"({"error":{"status":"INTERNAL"}})", Code::Unavailable, true},
        {E::None, 503, R"({"error":{"status":"UNAVAILABLE"}})", Code::Unavailable, true},
        {E::None, 409, R"({"error":{"status":"ABORTED"}})", Code::Aborted, true},
        {E::None, 409, R"({"error":{"status":"ALREADY_EXISTS"}})", Code::FailedPrecondition, false},
        {E::None, 400, R"({"error":{"status":"FAILED_PRECONDITION"}})", Code::FailedPrecondition, false},
        {E::None, 400, R"({"error":{"status":"INVALID_ARGUMENT"}})", Code::InvalidArgument, false},
        {E::None, 400, "not json", Code::InvalidArgument, false},
        {E::None, 403, R"([{"error":{"status":"PERMISSION_DENIED"}}])", Code::PermissionDenied, false},
        {E::None, 404, R"({"error":{"status":"NOT_FOUND","message":"database not found"}})", Code::NotFound, false},
        {E::None, 401, R"({"error":{"status":"UNAUTHENTICATED"}})", Code::Unavailable, true},
        {E::None, 200, "{}", Code::Ok, false},
    };
    for (const Case& c : cases) {
        engine::HttpResponse r;
        r.error = c.error;
        r.status = c.status;
        r.body = c.body;
        const Status s = statusOf(r);
        EXPECT_EQ(s.code, c.code) << c.status << " " << c.body << ": " << s.message;
        EXPECT_EQ(s.transient(), c.transient) << c.status << " " << c.body;
    }
}

TEST(FirestoreEncoding, PathsAndTimesInTheApisForm) {
    EXPECT_EQ(encodeFieldPath({"Level", "1"}), "Level.`1`");
    EXPECT_EQ(encodeFieldPath({"Click", "Super Car. `Racer` \\2"}), "Click.`Super Car. \\`Racer\\` \\\\2`");
    EXPECT_EQ(encodeFieldPath({"_ok9", "Select"}), "_ok9.Select");
    for (const char* t : {"2026-12-24T01:04:00.497443000Z", "1970-01-01T00:00:00.000000000Z", "2000-02-29T23:59:59.999999999Z"}) {
        const auto nanos = parseTimestamp(t);
        ASSERT_TRUE(nanos) << t;
        EXPECT_EQ(formatTimestamp(*nanos), t);
    }
    EXPECT_EQ(parseTimestamp("2026-12-24T01:04:00Z"), parseTimestamp("2026-12-24T01:04:00.000Z"));
    EXPECT_FALSE(parseTimestamp("2026-12-24 01:04:00"));
    EXPECT_FALSE(parseTimestamp("2026-13-24T01:04:00Z"));
}

}  // namespace
