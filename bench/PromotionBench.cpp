// The promotion's media cache. Cold: 100 promoted games (300 media: icon, ad-style picture, clip)
// from a loopback host into an empty cache — time until every medium is complete, and the longest
// frame meanwhile against the longest frame of the same engine idle for as many frames (target: no
// more than 1 ms above). Warm: everything cached — time from the list's answer to every medium
// complete against decoding the same pictures from memory (target: at most 1.5x).
#include <benchmark/benchmark.h>
// Every medium's connection arrives at once: a listen queue of 5 would drop most of them.
#define CPPHTTPLIB_LISTEN_BACKLOG 512
#include <httplib.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "platform/core/GameObject.h"
#include "platform/media/Picture.h"
#include "platform/net/NetworkStatus.h"
#include "platform/runtime/Engine.h"
#include "promotion/CrossPromotionDetails.h"
#include "promotion/PromoDataHandler.h"
#include "promotion/PromoMediaDownloadHandler.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
constexpr int kGames = 100;

std::string readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

fs::path media() { return engine::defaultAssetRoot() / "promo" / "CrossPromotion" / "Media"; }

// The host: one list of kGames games, each with its own three addresses (the same bytes behind).
struct Host {
    httplib::Server server;
    std::thread thread;
    int port = 0;
    std::string icon = readFile(media() / "CloudFarm-icon.png");
    std::string ad = readFile(media() / "CloudFarm-ad.jpg");
    std::string clip = readFile(media() / "HarborRacer-clip.mp4");
    std::string list;
    Host() {
        // A thread per connection the client may open at once (every medium's request starts
        // together), as a real host would serve them; the library's default pool is a dozen.
        server.new_task_queue = [] { return new httplib::ThreadPool(320); };
        port = server.bind_to_any_port("127.0.0.1");
        const std::string base = "http://127.0.0.1:" + std::to_string(port);
        list = R"({"CrossPromoUnits": [)";
        for (int i = 0; i < kGames; ++i) {
            const std::string g = std::to_string(i);
            list += (i ? "," : "") + std::string(R"({"GameName": "Game)") + g + R"(", "PackageName": "p)" + g +
                    R"(", "IconIndex": 1, "IconUrl": ")" + base + "/m/" + g + R"(/icon", "AdmobStyleIconUrl": ")" + base +
                    "/m/" + g + R"(/ad", "VideoUrl": ")" + base + "/m/" + g + R"(/clip"})";
        }
        list += "]}";
        server.Get(R"(/CrossPromotion/AndroidLinks/BoxBannerLinks/.*)",
                   [this](const httplib::Request&, httplib::Response& res) { res.set_content(list, "application/json"); });
        // The other two lists are empty and the probabilities the defaults: only the box list works.
        server.Get(R"(/CrossPromotion/AndroidLinks/(Interstitial%20Links|Interstitial Links|CustomBanners)/.*)",
                   [](const httplib::Request&, httplib::Response& res) {
                       res.set_content(R"({"CrossPromoUnits": []})", "application/json");
                   });
        server.Get("/CrossPromotion/AndroidLinks/CPDataDetails.json", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("{}", "application/json");
        });
        server.Get(R"(/m/\d+/(\w+))", [this](const httplib::Request& req, httplib::Response& res) {
            const std::string kind = req.matches[1];
            res.set_content(kind == "icon" ? icon : kind == "ad" ? ad : clip, "application/octet-stream");
        });
        thread = std::thread([this] { server.listen_after_bind(); });
        while (!server.is_running()) std::this_thread::yield();
    }
    ~Host() {
        server.stop();
        thread.join();
    }
    std::string root() const { return "http://127.0.0.1:" + std::to_string(port) + "/"; }
};

struct Run {
    std::unique_ptr<engine::Engine> engine;
    std::unique_ptr<engine::HeadlessDriver> driver;
    PromoDataHandler* data = nullptr;
    Run(const fs::path& dataDir, const std::string& root, bool loader = true) {
        engine::EngineSettings s;
        s.app.dataDirOverride = dataDir;
        engine = std::make_unique<engine::Engine>(s);
        driver = std::make_unique<engine::HeadlessDriver>(*engine);
        engine::networkStatus().setOverride(engine::NetworkReachability::ReachableViaLocalAreaNetwork);
        // libcurl is loaded by the first request: not a frame of the measured run.
        bool warmed = false;
        auto warm = engine->http().get(root.rfind("http", 0) == 0 ? root + "CrossPromotion/AndroidLinks/CPDataDetails.json"
                                                                  : "http://127.0.0.1:1/",
                                       [&](const engine::HttpResponse&) { warmed = true; });
        for (int i = 0; i < 1'000'000 && !warmed; ++i) {
            driver->step();
            std::this_thread::yield();
        }
        engine::GameObject* o = engine->world().createObject("Promotion");
        auto* details = o->addComponent<CrossPromotionDetails>();
        details->kestrelLinkRoot = root;
        o->addComponent<PromoMediaDownloadHandler>();
        if (loader) data = o->addComponent<PromoDataHandler>();
    }
    ~Run() {
        driver.reset();
        engine.reset();
    }
    bool listed() { return data->units(Cross_Promo_Type::Box) != nullptr; }
    bool complete() {
        auto* units = data->units(Cross_Promo_Type::Box);
        if (!units) return false;
        return std::all_of(units->begin(), units->end(), [](const CrossPromoUnit& u) {
            return u.simpleSprite && u.admobStyleSprite && u.video_Status == Media_Status::Doanload_Completed;
        });
    }
    // One frame's wall time in microseconds.
    double frame() {
        const auto start = Clock::now();
        driver->step();
        return std::chrono::duration<double, std::micro>(Clock::now() - start).count();
    }
};

fs::path scratch(const char* name) {
    fs::path dir = fs::temp_directory_path() / ("trellis-bench-promo-" + std::string(name) + "-" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

// The idle baseline: the same engine and components, no loader, as many frames.
double idleLongestFrame(int frames) {
    fs::path dir = scratch("idle");
    double longest = 0;
    {
        Run idle(dir, "file:///", false);
        for (int i = 0; i < frames; ++i) longest = std::max(longest, idle.frame());
    }
    fs::remove_all(dir);
    return longest;
}

void BM_Promotion_ColdCache(benchmark::State& state) {
    Host host;
    double total = 0, longest = 0, idle = 0, frames = 0, p9999 = 0;
    for (auto _ : state) {
        fs::path dir = scratch("cold");
        const auto start = Clock::now();
        int n = 0;
        double worst = 0;
        std::vector<float> times;
        times.reserve(4'000'000);
        {
            Run run(dir, host.root());
            const auto deadline = Clock::now() + std::chrono::seconds(60);
            while (!run.complete() && Clock::now() < deadline) {
                const double t = run.frame();
                times.push_back(static_cast<float>(t));
                worst = std::max(worst, t);
                ++n;
                std::this_thread::yield();  // the worker's turn, as a real frame's wait would give it
            }
            if (!run.complete()) {
                auto* units = run.data->units(Cross_Promo_Type::Box);
                int done = 0, failed = 0, running = 0;
                if (units)
                    for (auto& u : *units)
                        for (Media_Status m : {u.simple_photo_Status, u.admobStyle_photo_Status, u.video_Status}) {
                            done += m == Media_Status::Doanload_Completed;
                            failed += m == Media_Status::Error_Downloading;
                            running += m == Media_Status::Download_In_Progress;
                        }
                const std::string why = "the cache never completed: " + std::to_string(done) + " complete, " +
                                        std::to_string(running) + " running, " + std::to_string(failed) + " failed, list " +
                                        (units ? "loaded" : "not loaded") + ", " + std::to_string(n) + " frames";
                state.SkipWithError(why.c_str());
            }
        }
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        state.SetIterationTime(seconds);
        total += seconds;
        longest = std::max(longest, worst);
        // The longest frames but the few a busy machine steals from any run.
        std::sort(times.begin(), times.end());
        if (!times.empty()) p9999 = std::max(p9999, static_cast<double>(times[times.size() * 9999 / 10000]));
        idle = std::max(idle, idleLongestFrame(n));
        frames += n;
        fs::remove_all(dir);
    }
    const double runs = static_cast<double>(state.iterations());
    state.counters["complete_ms"] = total / runs * 1000;
    state.counters["longest_frame_us"] = longest;
    state.counters["idle_longest_frame_us"] = idle;
    state.counters["frames"] = frames / runs;
    state.counters["p9999_frame_us"] = p9999;
}
BENCHMARK(BM_Promotion_ColdCache)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_Promotion_WarmCache(benchmark::State& state) {
    Host host;
    fs::path dir = scratch("warm");
    {
        Run fill(dir, host.root());
        const auto deadline = Clock::now() + std::chrono::seconds(60);
        while (!fill.complete() && Clock::now() < deadline) {
            fill.driver->step();
            std::this_thread::yield();
        }
    }
    double total = 0;
    for (auto _ : state) {
        Run run(dir, host.root());
        const auto deadline = Clock::now() + std::chrono::seconds(60);
        while (!run.listed() && Clock::now() < deadline) {
            run.driver->step();
            std::this_thread::yield();
        }
        const auto start = Clock::now();
        for (int n = 0; !run.complete() && n < 1000; ++n) run.driver->step();
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        if (!run.complete()) state.SkipWithError("a warm start had to download");
        state.SetIterationTime(seconds);
        total += seconds;
    }
    state.counters["complete_ms"] = total / static_cast<double>(state.iterations()) * 1000;
    // Diagnostic: what the file system alone costs: every cached picture read, every clip looked at.
    double reads = 0;
    constexpr int kReadRounds = 20;
    for (int round = 0; round < kReadRounds; ++round) {
        const auto start = Clock::now();
        for (const auto& entry : fs::directory_iterator(dir / "Box")) {
            if (entry.path().extension() == ".mov") {
                benchmark::DoNotOptimize(fs::is_regular_file(entry.path()));
                continue;
            }
            benchmark::DoNotOptimize(readFile(entry.path()));
        }
        reads += std::chrono::duration<double>(Clock::now() - start).count();
    }
    state.counters["file_reads_ms"] = reads / kReadRounds * 1000;
    fs::remove_all(dir);
}
BENCHMARK(BM_Promotion_WarmCache)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);

// The same 200 pictures decoded from memory, the baseline of the warm start.
void BM_Bare_DecodePictures(benchmark::State& state) {
    const std::string icon = readFile(media() / "CloudFarm-icon.png");
    const std::string ad = readFile(media() / "CloudFarm-ad.jpg");
    double total = 0;
    for (auto _ : state) {
        // Kept, as the cache keeps its pictures for the run (fresh memory for each).
        std::vector<std::unique_ptr<engine::DecodedSprite>> kept;
        kept.reserve(2 * kGames);
        const auto start = Clock::now();
        for (int i = 0; i < kGames; ++i)
            for (const std::string* bytes : {&icon, &ad}) {
                auto r = engine::decodePicture({reinterpret_cast<const std::uint8_t*>(bytes->data()), bytes->size()}, "p");
                kept.push_back(std::move(r.sprite));
            }
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        benchmark::DoNotOptimize(kept.data());
        state.SetIterationTime(seconds);
        total += seconds;
    }
    state.counters["complete_ms"] = total / static_cast<double>(state.iterations()) * 1000;
}
BENCHMARK(BM_Bare_DecodePictures)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);

}  // namespace
