/*
 * Gives a test its own engine on a fresh temporary folder and takes both down again. The folder
 * must exist before the engine, whose settings carry its path. The log callback writes into the
 * object's public vectors, and logged() searches the same lines.
 */
#include "support/TestEngine.h"

#include <atomic>
#include <unistd.h>

namespace testing_support {

std::filesystem::path makeTempDir(const std::string& label) {
    static std::atomic<int> counter{0};
    // The process id keeps parallel test programs apart, and the counter separates engines within
    // one.
    auto dir = std::filesystem::temp_directory_path() /
               ("trellis-test-" + label + "-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
}

TestEngine::TestEngine(std::filesystem::path assetRoot, std::string label) : dir_(makeTempDir(label)) {
    engine::EngineSettings s;
    s.assetRoot = std::move(assetRoot);
    s.app.dataDirOverride = dir_;
    engine_ = std::make_unique<engine::Engine>(s);
    engine_->log().subscribe([this](engine::LogLevel level, std::string_view text) {
        lines.emplace_back(text);
        if (level == engine::LogLevel::Error) errors.emplace_back(text);
    });
    driver_ = std::make_unique<engine::HeadlessDriver>(*engine_);
}

TestEngine::~TestEngine() {
    // The driver was built on a reference to the engine, so it goes first.
    driver_.reset();
    engine_.reset();
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
}

bool TestEngine::logged(const std::string& fragment) const {
    for (auto& l : lines)
        if (l.find(fragment) != std::string::npos) return true;
    return false;
}

std::filesystem::path platformFixtures() { return std::filesystem::path(TRELLIS_TEST_DIR) / "platform" / "fixtures"; }

}  // namespace testing_support
