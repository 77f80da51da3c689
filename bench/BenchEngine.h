#pragma once
// An engine for benchmarks: a fresh temporary data folder (removed afterwards), the project's
// assets, the headless driver, and a log that shows errors only, so the figures stay readable.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "platform/runtime/Engine.h"

namespace bench {

class BenchEngine {
public:
    BenchEngine() : dir_(makeDataDir()) {
        engine::EngineSettings s;
        s.app.dataDirOverride = dir_;
        engine_ = std::make_unique<engine::Engine>(s);
        engine_->log().subscribe([](engine::LogLevel level, std::string_view text) {
            if (level == engine::LogLevel::Error) std::fprintf(stderr, "engine error: %.*s\n", int(text.size()), text.data());
        });
        driver_ = std::make_unique<engine::HeadlessDriver>(*engine_);
    }
    ~BenchEngine() {
        driver_.reset();
        engine_.reset();
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
    BenchEngine(const BenchEngine&) = delete;
    BenchEngine& operator=(const BenchEngine&) = delete;

    engine::Engine& engine() { return *engine_; }
    engine::World& world() { return engine_->world(); }
    engine::Scheduler& scheduler() { return engine_->scheduler(); }
    engine::HeadlessDriver& driver() { return *driver_; }

private:
    static std::filesystem::path makeDataDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "trellis-bench-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) {
            std::perror("mkdtemp");
            std::abort();
        }
        return pattern;
    }

    std::filesystem::path dir_;
    std::unique_ptr<engine::Engine> engine_;
    std::unique_ptr<engine::HeadlessDriver> driver_;
};

// Counts error lines while it lives, on top of the bench engine's own printing.
struct ErrorCount {
    engine::Log& log;
    int id;
    int count = 0;
    explicit ErrorCount(engine::Log& l)
        : log(l), id(l.subscribe([this](engine::LogLevel level, std::string_view) { count += level == engine::LogLevel::Error; })) {}
    ~ErrorCount() { log.unsubscribe(id); }
};

}  // namespace bench
