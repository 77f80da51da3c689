// The promotion over HTTP: a loopback server serving lists and media, with its fault modes.
#include <gtest/gtest.h>

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <map>
#include <mutex>
#include <optional>
#include <thread>

#include "net/LoopbackServer.h"
#include "promotion/PromoFetch.h"
#include "PromoFixture.h"

using namespace promo_test;
using net_test::LoopbackServer;
using net_test::stepUntil;

namespace {

const Cross_Promo_Type Box = Cross_Promo_Type::Box;

// Every path the server was asked for, counted.
struct Requests {
    std::mutex mutex;
    std::map<std::string, int> counts;
    void add(const std::string& path) {
        std::lock_guard lock(mutex);
        ++counts[path];
    }
    int of(const std::string& path) {
        std::lock_guard lock(mutex);
        return counts[path];
    }
    int total() {
        std::lock_guard lock(mutex);
        int n = 0;
        for (auto& [path, count] : counts) n += count;
        return n;
    }
};

// The files the host serves by path. The server's threads read them while the test adds more (a
// list names media by the server's address, known only once it listens), so under a lock; and
// they must outlive the server: a retry still in flight when the test body ends is answered from
// them after the engine has gone.
struct Files {
    std::mutex mutex;
    std::map<std::string, std::string> byPath;
    void set(const std::string& path, std::string body) {
        std::lock_guard lock(mutex);
        byPath[path] = std::move(body);
    }
    std::optional<std::string> find(const std::string& path) {
        std::lock_guard lock(mutex);
        auto it = byPath.find(path);
        if (it == byPath.end()) return std::nullopt;
        return it->second;
    }
};

// The promotion's files under /CrossPromotion/..., the shipped media under /media/, and the faults.
// `requests` and `files` are used by the server's threads: both must outlive the server.
void addRoutes(LoopbackServer& server, Requests& requests, Files& files) {
    auto& r = server.routes();
    r.set_logger([&requests](const httplib::Request& req, const httplib::Response&) { requests.add(req.path); });
    r.Get(R"(/CrossPromotion/.*)", [&files](const httplib::Request& req, httplib::Response& res) {
        std::optional<std::string> body = files.find(req.path);
        if (!body) {
            res.status = 404;
            return;
        }
        res.set_content(*body, "application/json");
    });
    r.Get(R"(/media/(.+))", [](const httplib::Request& req, httplib::Response& res) {
        const fs::path file = shippedMedia() / std::string(req.matches[1]);
        if (!fs::exists(file)) {
            res.status = 404;
            return;
        }
        res.set_content(readFile(file), "application/octet-stream");
    });
    r.Get("/fault/500", [](const httplib::Request&, httplib::Response& res) { res.status = 500; });
    r.Get("/fault/big", [](const httplib::Request&, httplib::Response& res) {
        res.set_content(std::string(64 * 1024, 'x'), "application/octet-stream");
    });
    r.Get("/fault/loop", [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/fault/loop"); });
    r.Get("/fault/truncated.png", [](const httplib::Request&, httplib::Response& res) {
        const std::string png = readFile(shippedMedia() / "CloudFarm-icon.png");
        res.set_content(png.substr(0, png.size() / 2), "image/png");
    });
    r.Get("/fault/drip", [&server](const httplib::Request&, httplib::Response& res) {
        res.set_chunked_content_provider("application/json", [&server](std::size_t, httplib::DataSink& sink) {
            sink.write("{", 1);
            server.hold();  // then nothing more until the test is over
            return false;
        });
    });
}

// A peer that accepts and resets every connection at once.
class ResettingPeer {
public:
    ResettingPeer() {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        ::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::listen(fd_, 8);
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
        thread_ = std::thread([this] {
            while (!stop_) {
                pollfd p{fd_, POLLIN, 0};
                if (::poll(&p, 1, 50) <= 0) continue;
                int client = ::accept(fd_, nullptr, nullptr);
                if (client < 0) continue;
                linger hard{1, 0};  // close with a reset, not a goodbye
                ::setsockopt(client, SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
                ::close(client);
            }
        });
    }
    ~ResettingPeer() {
        stop_ = true;
        thread_.join();
        ::close(fd_);
    }
    std::string url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/x"; }

private:
    int fd_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

const std::string kBoxPath = "/CrossPromotion/AndroidLinks/BoxBannerLinks/GenericBoxBannerCrossPromo.json";

struct PromotionHttp : ::testing::Test {
    Requests requests;
    Files files;            // before the server: its threads answer from both until it stops
    LoopbackServer server;  // before the engine: it outlives the client's worker
    Assets assets;
};

promotion::FetchResult fetchNow(testing_support::TestEngine& t, const std::string& url) {
    promotion::Fetch fetch(url);
    EXPECT_TRUE(stepUntil(t.driver(), [&] { return fetch.done(); })) << url;
    return fetch.result();
}

TEST_F(PromotionHttp, FaultsAreFailuresNamingWhy) {
    addRoutes(server, requests, files);
    server.start();
    ResettingPeer reset;
    testing_support::TestEngine t(assets.root, "promo-http");
    engine::HttpSettings s = t.engine().http().settings();
    s.totalTimeout = 1;
    s.maxBodyBytes = 16 * 1024;
    ASSERT_TRUE(t.engine().http().setSettings(s));
    struct Case {
        std::string url;
        const char* error;
    } cases[] = {
        {server.url("/CrossPromotion/none.json"), "HTTP 404"},
        {server.url("/fault/500"), "HTTP 500"},
        {reset.url(), "no connection"},
        {server.url("/fault/drip"), "timeout"},
        {server.url("/fault/big"), "too large"},
        {server.url("/fault/loop"), "too many redirects"},
        {"ftp://127.0.0.1/x", "bad URL"},
    };
    for (const Case& c : cases) {
        promotion::FetchResult r = fetchNow(t, c.url);
        EXPECT_FALSE(r.ok) << c.url;
        EXPECT_NE(r.error.find(c.error), std::string::npos) << c.url << ": " << r.error;
        EXPECT_TRUE(r.body.empty());
    }
    // A bundled file above the cap is refused the same way.
    writeFile(assets.root / "promo" / "big.json", std::string(20 * 1024, ' '));
    EXPECT_NE(fetchNow(t, "file:///big.json").error.find("too large"), std::string::npos);
}

TEST_F(PromotionHttp, ListsAndMediaFromTheHostCompleteAndBadOnesStayOut) {
    addRoutes(server, requests, files);
    server.start();
    files.set(kBoxPath, list({game("Harbor Racer", "h", server.url("/media/HarborRacer-icon.png"),
                                 server.url("/media/HarborRacer-ad.jpg"), server.url("/media/HarborRacer-clip.mp4")),
                            game("Cut", "c", server.url("/fault/truncated.png"))}));
    // The server decodes the escaped space of the address.
    files.set("/CrossPromotion/AndroidLinks/Interstitial Links/GenericInterstitialCrossPromotion.json", "{\"CrossPromoUnits\": [");
    World w(assets.root, server.url("/"));
    ASSERT_TRUE(stepUntil(w.t.driver(), [&] { return w.units(Box) != nullptr; }));
    auto& units = *w.units(Box);
    ASSERT_TRUE(stepUntil(w.t.driver(), [&] {
        return units[0].mediaAvailability == Media_Type_Availabilty::Both && units[0].simpleSprite &&
               units[0].admobStyleSprite && units[1].simple_photo_Status == Media_Status::Error_Downloading;
    }));
    EXPECT_TRUE(fs::exists(w.cache(Box) / "Cut1PhotoSimple.undecodable"));
    for (const char* medium : {"/media/HarborRacer-icon.png", "/media/HarborRacer-ad.jpg", "/media/HarborRacer-clip.mp4"})
        EXPECT_EQ(requests.of(medium), 1) << medium;
    EXPECT_EQ(units[1].mediaAvailability, Media_Type_Availabilty::None);
    // The broken interstitial list: no data for the run, the others unaffected.
    ASSERT_TRUE(stepUntil(w.t.driver(), [&] { return w.t.logged("not valid JSON"); }));
    EXPECT_EQ(w.data->GetPromoTypeDetail(Cross_Promo_Type::Inters), nullptr);
    EXPECT_NE(w.data->GetPromoTypeDetail(Box), nullptr);
}

TEST(PromotionHttps, TheHostIsTrustedWithItsCaAndRefusedWithout) {
    for (bool trusted : {true, false}) {
        SCOPED_TRACE(trusted ? "our CA given" : "the system's bundle only");
        auto dir = testing_support::makeTempDir("promo-tls");
        net_test::writeSelfSignedCertificate(dir, "IP:127.0.0.1");
        Requests requests;
        Files files;
        files.set(kBoxPath, list({game("A", "a", "NA")}));
        LoopbackServer server(std::make_unique<httplib::SSLServer>((dir / "cert.pem").c_str(), (dir / "key.pem").c_str()));
        addRoutes(server, requests, files);
        server.start();
        Assets assets;
        World w(assets.root, server.url("/"));
        engine::HttpSettings s = w.t.engine().http().settings();
        if (trusted) s.caFile = (dir / "cert.pem").string();
        ASSERT_TRUE(w.t.engine().http().setSettings(s));
        ASSERT_TRUE(stepUntil(w.t.driver(), [&] { return w.units(Box) != nullptr || w.t.logged("Box list"); }));
        if (trusted) {
            EXPECT_EQ(w.units(Box)->size(), 1u);
        } else {
            EXPECT_EQ(w.units(Box), nullptr);
            EXPECT_TRUE(w.t.logged(": TLS")) << "verification is never turned off";
        }
        fs::remove_all(dir);
    }
}

}  // namespace
