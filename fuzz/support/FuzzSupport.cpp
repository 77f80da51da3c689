/*
 * Builds the isolated state a fuzz input runs against, all under a folder named after the process
 * id. The folder and the asset copy are made on first use and then shared by later inputs, while
 * the run folder is emptied for each engine. A RunEngine reads the asset copy, so a PlacedFile
 * must be written before whatever indexes or opens it. Setup errors end the process instead of
 * returning.
 */
#include "support/FuzzSupport.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>

namespace fuzz {

namespace fs = std::filesystem;

namespace {

[[noreturn]] void fail(const std::string& why) {
    // A broken harness must not pass for a finding of the code under test: say so and stop.
    std::fprintf(stderr, "fuzz harness: %s\n", why.c_str());
    // _Exit runs no exit handlers or static destructors, so this can be called from inside the
    // static initializers below.
    std::_Exit(2);
}

void removeScratch() {
    std::error_code ec;
    fs::remove_all(scratch(), ec);
}

bool logEchoed() {
    const char* env = std::getenv("TRELLIS_FUZZ_LOG");
    return env && std::string_view(env) == "1";
}

}  // namespace

// A view, not a copy: it lasts only as long as the input buffer, and may hold zero bytes.
std::string_view asText(const std::uint8_t* data, std::size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

const fs::path& scratch() {
    static const fs::path dir = [] {
        std::error_code ec;
        fs::path d = fs::temp_directory_path(ec) / ("trellis-fuzz-" + std::to_string(::getpid()));
        // Checked before remove_all, which would overwrite ec.
        if (ec) fail("no temporary folder: " + ec.message());
        fs::remove_all(d, ec);
        fs::create_directories(d, ec);
        if (ec) fail("cannot create " + d.string() + ": " + ec.message());
        std::atexit(removeScratch);
        return d;
    }();
    return dir;
}

const fs::path& assetCopy() {
    static const fs::path dir = [] {
        fs::path d = scratch() / "assets";
        std::error_code ec;
        fs::copy(TRELLIS_FUZZ_ASSETS, d, fs::copy_options::recursive, ec);
        if (ec) fail(std::string("cannot copy the assets from ") + TRELLIS_FUZZ_ASSETS + ": " + ec.message());
        return d;
    }();
    return dir;
}

fs::path freshRunFolder() {
    fs::path d = scratch() / "run";
    std::error_code ec;
    fs::remove_all(d, ec);
    fs::create_directories(d, ec);
    if (ec) fail("cannot create " + d.string() + ": " + ec.message());
    return d;
}

void writeFile(const fs::path& file, std::string_view bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // A failed open or write leaves the stream's error state set, so this one test catches both.
    if (!out.flush()) fail("cannot write " + file.string());
}

void quiet(engine::Log& log) { log.setEchoToStderr(logEchoed()); }

PlacedFile::PlacedFile(fs::path file, std::string_view bytes) : file_(std::move(file)) { writeFile(file_, bytes); }

PlacedFile::~PlacedFile() {
    std::error_code ec;
    fs::remove(file_, ec);
}

RunEngine::RunEngine() {
    engine::EngineSettings settings;
    settings.assetRoot = assetCopy();
    // Empties the folder the previous engine used, so only one RunEngine may live at a time.
    settings.app.dataDirOverride = freshRunFolder();
    // A regular file where the store's folder would be: the store can't be created.
    const fs::path blocker = scratch() / "no-store";
    if (!fs::exists(blocker)) writeFile(blocker, "");
    settings.preferencesFile = blocker / "preferences.db";
    engine_ = std::make_unique<engine::Engine>(settings);
    quiet(engine_->log());
    driver_ = std::make_unique<engine::HeadlessDriver>(*engine_);
}

RunEngine::~RunEngine() {
    // The driver was built on the engine, so it goes first.
    driver_.reset();
    engine_.reset();
}

}  // namespace fuzz
