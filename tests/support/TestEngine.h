#pragma once
// An engine for tests: its own temporary data folder (removed afterwards), the project's assets
// or a fixture folder, the headless driver, and every log line kept for assertions.
#include <filesystem>
#include <string>
#include <vector>

#include "platform/runtime/Engine.h"

namespace testing_support {

std::filesystem::path makeTempDir(const std::string& label);

class TestEngine {
public:
    explicit TestEngine(std::filesystem::path assetRoot = engine::defaultAssetRoot(), std::string label = "engine");
    ~TestEngine();

    engine::Engine& engine() { return *engine_; }
    engine::HeadlessDriver& driver() { return *driver_; }
    const std::filesystem::path& dataDir() const { return dir_; }

    std::vector<std::string> errors;  // error-level log lines
    std::vector<std::string> lines;   // every log line
    bool logged(const std::string& fragment) const;

private:
    std::filesystem::path dir_;
    std::unique_ptr<engine::Engine> engine_;
    std::unique_ptr<engine::HeadlessDriver> driver_;
};

// The fixture assets of the platform tests.
std::filesystem::path platformFixtures();

}  // namespace testing_support
