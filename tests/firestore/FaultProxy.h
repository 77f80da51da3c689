#pragma once
// A loopback HTTP proxy in front of the emulator that misbehaves on request: one request per
// connection (it answers "Connection: close", so the client's next request opens a new one and
// meets the mode current then). Modes:
//   Forward     passes the request on and the answer back
//   Reset       resets the connection once the request is read (RST, not a clean close)
//   Hold        keeps the connection open, answering nothing, until released (past any timeout)
//   Answer503 / Answer429   answers that status with a Firestore-style error body
//   LoseAnswer  passes the request on (the emulator applies it), then resets instead of answering
// Listens on 127.0.0.1 only; every wait is bounded by the stop flag.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace firestore_test {

class FaultProxy {
public:
    enum class Mode { Forward, Reset, Hold, Answer503, Answer429, LoseAnswer };

    explicit FaultProxy(int upstreamPort) : upstream_(upstreamPort) {
        listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
        int yes = 1;
        ::setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof a;
        if (::bind(listener_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(listener_, 64) != 0)
            throw std::runtime_error("the proxy can't listen on 127.0.0.1");
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&a), &len);
        port_ = ntohs(a.sin_port);
        acceptor_ = std::thread([this] { acceptLoop(); });
    }
    ~FaultProxy() {
        stopping_ = true;
        release();
        acceptor_.join();
        for (std::thread& t : workers_) t.join();
        ::close(listener_);
    }

    int port() const { return port_; }
    std::string host() const { return "127.0.0.1:" + std::to_string(port_); }
    void setMode(Mode m) { mode_ = m; }
    // Requests met with a fault so far, and requests passed on.
    int faults() const { return faults_; }
    int forwarded() const { return forwarded_; }
    void release() {
        std::lock_guard lock(mutex_);
        released_ = true;
        wake_.notify_all();
    }

private:
    void acceptLoop() {
        while (!stopping_) {
            pollfd p{listener_, POLLIN, 0};
            if (::poll(&p, 1, 50) <= 0) continue;
            const int fd = ::accept(listener_, nullptr, nullptr);
            if (fd < 0) continue;
            workers_.emplace_back([this, fd] { serve(fd); });
        }
    }

    // Reads one request: the head and a Content-Length body. Empty when the peer went away.
    std::string readRequest(int fd) {
        std::string in;
        char buf[16384];
        std::size_t need = std::string::npos;
        for (int rounds = 0; rounds < 10000 && !stopping_; ++rounds) {
            if (need != std::string::npos && in.size() >= need) return in;
            pollfd p{fd, POLLIN, 0};
            if (::poll(&p, 1, 50) <= 0) continue;
            const ssize_t n = ::read(fd, buf, sizeof buf);
            if (n <= 0) return {};
            in.append(buf, static_cast<std::size_t>(n));
            const auto head = in.find("\r\n\r\n");
            if (head != std::string::npos && need == std::string::npos) {
                std::size_t length = 0;
                std::string lower = in.substr(0, head);
                for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
                if (auto at = lower.find("content-length:"); at != std::string::npos)
                    length = std::stoul(lower.substr(at + 15));
                need = head + 4 + length;
            }
        }
        return {};
    }

    static void writeAll(int fd, const std::string& s) {
        std::size_t done = 0;
        while (done < s.size()) {
            const ssize_t n = ::write(fd, s.data() + done, s.size() - done);
            if (n <= 0) return;
            done += static_cast<std::size_t>(n);
        }
    }

    static void resetAndClose(int fd) {
        linger l{1, 0};
        ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &l, sizeof l);
        ::close(fd);
    }

    // The emulator keeps connections open whatever the request says, so an answer ends where its
    // length (or its last chunk) says.
    static bool complete(const std::string& answer) {
        const auto head = answer.find("\r\n\r\n");
        if (head == std::string::npos) return false;
        std::string lower = answer.substr(0, head);
        for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (auto at = lower.find("content-length:"); at != std::string::npos)
            return answer.size() >= head + 4 + std::stoul(lower.substr(at + 15));
        if (lower.find("chunked") != std::string::npos) return answer.ends_with("0\r\n\r\n");
        return false;
    }

    // The emulator's answer to `request`, sent with "Connection: close" so its end is the end.
    std::string passOn(std::string request) {
        const auto head = request.find("\r\n");
        request.insert(head + 2, "Connection: close\r\n");
        const int up = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = htons(static_cast<std::uint16_t>(upstream_));
        std::string answer;
        if (::connect(up, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0) {
            writeAll(up, request);
            char buf[16384];
            for (int rounds = 0; rounds < 20000 && !stopping_; ++rounds) {
                pollfd p{up, POLLIN, 0};
                if (::poll(&p, 1, 50) <= 0) continue;
                const ssize_t n = ::read(up, buf, sizeof buf);
                if (n <= 0) break;
                answer.append(buf, static_cast<std::size_t>(n));
                if (complete(answer)) break;
            }
        }
        ::close(up);
        return answer;
    }

    void serve(int fd) {
        const std::string request = readRequest(fd);
        if (request.empty()) {
            ::close(fd);
            return;
        }
        const Mode mode = mode_;
        if (mode != Mode::Forward) ++faults_;
        switch (mode) {
            case Mode::Forward: {
                ++forwarded_;
                std::string answer = passOn(request);
                if (answer.empty()) resetAndClose(fd);
                else {
                    writeAll(fd, answer);
                    ::shutdown(fd, SHUT_WR);
                    ::close(fd);
                }
                return;
            }
            case Mode::Reset: resetAndClose(fd); return;
            case Mode::Hold: {
                std::unique_lock lock(mutex_);
                wake_.wait(lock, [this] { return released_ || stopping_; });
                lock.unlock();
                ::close(fd);
                return;
            }
            case Mode::Answer503:
            case Mode::Answer429: {
                const bool busy = mode == Mode::Answer503;
                const std::string body = busy ? R"({"error":{"code":503,"message":"try later","status":"UNAVAILABLE"}})"
                                              : R"({"error":{"code":429,"message":"slow down","status":"RESOURCE_EXHAUSTED"}})";
                writeAll(fd, std::string(busy ? "HTTP/1.1 503 Service Unavailable" : "HTTP/1.1 429 Too Many Requests") +
                                 "\r\nContent-Type: application/json\r\nConnection: close\r\nContent-Length: " +
                                 std::to_string(body.size()) + "\r\n\r\n" + body);
                ::close(fd);
                return;
            }
            case Mode::LoseAnswer:
                ++forwarded_;
                passOn(request);
                resetAndClose(fd);
                return;
        }
    }

    int upstream_;
    int listener_ = -1;
    int port_ = 0;
    std::atomic<Mode> mode_{Mode::Forward};
    std::atomic<bool> stopping_{false};
    std::atomic<int> faults_{0}, forwarded_{0};
    std::thread acceptor_;
    std::vector<std::thread> workers_;  // touched by the acceptor only, joined after it
    std::mutex mutex_;
    std::condition_variable wake_;
    bool released_ = false;
};

}  // namespace firestore_test
