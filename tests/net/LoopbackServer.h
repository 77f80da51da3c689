#pragma once
// Test peers for the HTTP client: a cpp-httplib server on 127.0.0.1 (a free port, its own thread),
// a self-signed certificate made on the spot, and the bounded wait that steps the engine.
#include <httplib.h>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>

#include "platform/runtime/Engine.h"

namespace net_test {

class LoopbackServer {
public:
    explicit LoopbackServer(std::unique_ptr<httplib::Server> server = std::make_unique<httplib::Server>())
        : server_(std::move(server)) {}
    ~LoopbackServer() { stop(); }

    httplib::Server& routes() { return *server_; }
    bool secure() const { return dynamic_cast<httplib::SSLServer*>(server_.get()) != nullptr; }

    void start() {
        port_ = server_->bind_to_any_port("127.0.0.1");
        if (port_ <= 0) throw std::runtime_error("no free port on 127.0.0.1");
        thread_ = std::thread([this] { server_->listen_after_bind(); });
        // Bounded: listen_after_bind sets the flag before its first accept.
        for (long i = 0; i < 100'000'000 && !server_->is_running(); ++i) std::this_thread::yield();
        if (!server_->is_running()) throw std::runtime_error("the loopback server didn't start");
    }
    void stop() {
        release();
        if (thread_.joinable()) {
            server_->stop();
            thread_.join();
        }
    }
    std::string url(const std::string& path) const {
        return std::string(secure() ? "https" : "http") + "://127.0.0.1:" + std::to_string(port_) + path;
    }
    int port() const { return port_; }
    // Handlers waiting in hold() so far (each counted once it got there).
    int holding() const { return holding_.load(); }

    // A handler that calls hold() answers only once the test releases it (or the server stops):
    // a peer that is slow for as long as the test needs, without anyone sleeping.
    void hold() {
        ++holding_;
        std::unique_lock lock(mutex_);
        released_.wait(lock, [this] { return isReleased_; });
    }
    void release() {
        std::lock_guard lock(mutex_);
        isReleased_ = true;
        released_.notify_all();
    }

private:
    std::unique_ptr<httplib::Server> server_;
    std::thread thread_;
    int port_ = 0;
    std::mutex mutex_;
    std::condition_variable released_;
    bool isReleased_ = false;
    std::atomic<int> holding_{0};
};

// A port on 127.0.0.1 that nothing listens on: bound without listening, read, closed.
inline int closedPort() {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(fd);
    return ntohs(address.sin_port);
}

// A self-signed certificate (its own CA) for `subjectAltName` ("IP:127.0.0.1", "DNS:elsewhere.test"),
// written as PEM to cert.pem and key.pem in `dir`.
inline void writeSelfSignedCertificate(const std::filesystem::path& dir, const std::string& subjectAltName) {
    EVP_PKEY* key = EVP_EC_gen("P-256");
    X509* cert = X509_new();
    X509_set_version(cert, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert), 1);
    X509_gmtime_adj(X509_getm_notBefore(cert), -3600);
    X509_gmtime_adj(X509_getm_notAfter(cert), 86400);
    X509_set_pubkey(cert, key);
    X509_NAME* name = X509_get_subject_name(cert);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("Trellis test"), -1, -1, 0);
    X509_set_issuer_name(cert, name);
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    X509V3_set_ctx(&ctx, cert, cert, nullptr, nullptr, 0);
    const std::pair<int, std::string> extensions[] = {
        {NID_basic_constraints, "critical,CA:TRUE"},
        {NID_key_usage, "critical,digitalSignature,keyCertSign"},
        {NID_subject_key_identifier, "hash"},
        {NID_authority_key_identifier, "keyid:always"},
        {NID_subject_alt_name, subjectAltName},
    };
    for (auto& [nid, value] : extensions) {
        X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value.c_str());
        if (!ext) throw std::runtime_error("bad certificate extension " + value);
        X509_add_ext(cert, ext, -1);
        X509_EXTENSION_free(ext);
    }
    X509_sign(cert, key, EVP_sha256());
    FILE* out = std::fopen((dir / "cert.pem").c_str(), "w");
    PEM_write_X509(out, cert);
    std::fclose(out);
    out = std::fopen((dir / "key.pem").c_str(), "w");
    PEM_write_PrivateKey(out, key, nullptr, nullptr, 0, nullptr, nullptr);
    std::fclose(out);
    X509_free(cert);
    EVP_PKEY_free(key);
}

// Steps frames until `done()` holds, yielding the CPU between frames so the worker and the server
// get their turn while real time passes. Bounded twice: by frames and by wall-clock time (20 s,
// far beyond any wait here), so a fault fails the test instead of hanging it.
inline bool stepUntil(engine::HeadlessDriver& driver, const std::function<bool()>& done,
                      std::uint64_t frameLimit = 50'000'000) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    for (std::uint64_t i = 0; i < frameLimit; ++i) {
        if (done()) return true;
        driver.step();
        std::this_thread::yield();
        if ((i & 1023) == 0 && std::chrono::steady_clock::now() > deadline) break;
    }
    return done();
}

// Yields (without stepping frames) until `done()` holds, bounded the same way.
inline bool yieldUntil(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    for (std::uint64_t i = 0; i < 500'000'000; ++i) {
        if (done()) return true;
        std::this_thread::yield();
        if ((i & 1023) == 0 && std::chrono::steady_clock::now() > deadline) break;
    }
    return done();
}

}  // namespace net_test
