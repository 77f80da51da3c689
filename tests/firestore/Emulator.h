#pragma once
// The tests' view of the Cloud Firestore emulator the fixture started: its host, a project of
// each test's own (tests run in parallel on one emulator; each resets only its own project's
// documents), the reset, and reads over the REST API as an outside reader makes them.
#include <httplib.h>

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <string>
#include <thread>

#include <nlohmann/json.hpp>

#include "platform/net/HttpClient.h"
#include "platform/store/FirestoreStore.h"

namespace firestore_test {

// "127.0.0.1:PORT" of the suite's emulator; empty (and a test failure) when the fixture didn't run.
inline std::string suiteHost() {
    std::ifstream in(std::string(TRELLIS_FIRESTORE_STATE) + "/host");
    std::string host;
    std::getline(in, host);
    if (host.empty())
        ADD_FAILURE() << "no emulator: " << TRELLIS_FIRESTORE_STATE << "/host is missing (the fixture "
                      << "firestore.emulator.start did not run or failed)";
    return host;
}

// A project id per test: lower-case letters, digits and '-'.
inline std::string projectOfThisTest() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string("demo-") + info->test_suite_name() + "-" + info->name();
    for (char& c : name) c = std::isalnum(static_cast<unsigned char>(c)) ? static_cast<char>(std::tolower(c)) : '-';
    return name;
}

inline httplib::Client client(const std::string& host) {
    httplib::Client c("http://" + host);
    c.set_connection_timeout(5);
    c.set_read_timeout(10);
    c.set_default_headers({{"Authorization", "Bearer owner"}});
    return c;
}

// The emulator's documented reset of one database's documents.
inline void reset(const std::string& host, const std::string& project) {
    auto c = client(host);
    auto r = c.Delete("/emulator/v1/projects/" + project + "/databases/(default)/documents");
    ASSERT_TRUE(r) << "the emulator at " << host << " did not answer the reset";
    ASSERT_EQ(r->status, 200) << r->body;
}

// The document's "fields" exactly as the REST API returns them; null when there is no document.
inline nlohmann::json readRaw(const std::string& host, const std::string& project, const std::string& collection,
                              const std::string& id) {
    auto c = client(host);
    const std::string path = "/v1/projects/" + project + "/databases/(default)/documents/" +
                             httplib::detail::encode_query_param(collection) + "/" + httplib::detail::encode_query_param(id);
    auto r = c.Get(path);
    if (!r) {
        ADD_FAILURE() << "the emulator did not answer GET " << path;
        return nullptr;
    }
    if (r->status == 404) return nullptr;
    const auto body = nlohmann::json::parse(r->body, nullptr, false);
    if (r->status != 200 || !body.is_object()) {
        ADD_FAILURE() << "GET " << path << ": " << r->status << " " << r->body;
        return nullptr;
    }
    return body.value("fields", nlohmann::json::object());
}

inline store::FirestoreSettings settings(const std::string& host, const std::string& project) {
    store::FirestoreSettings s;
    s.projectId = project;
    s.emulatorHost = host;
    return s;
}

// The REST encoding of the layout's values, written out by hand: what a reader of the store sees.
inline nlohmann::json counterMap(std::initializer_list<std::pair<const char*, int>> counts) {
    nlohmann::json fields = nlohmann::json::object();
    for (auto& [key, n] : counts) fields[key] = {{"integerValue", std::to_string(n)}};
    return {{"mapValue", {{"fields", fields}}}};
}

// Until `done`, bounded by 20 s of wall time: answers come from another process.
inline bool pumpUntil(const std::function<void()>& pump, const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    for (std::uint64_t i = 0; i < 2'000'000'000ull; ++i) {
        if (done()) return true;
        pump();
        std::this_thread::yield();
        if ((i & 255) == 0 && std::chrono::steady_clock::now() > deadline) break;
    }
    return done();
}

}  // namespace firestore_test
