#pragma once
// What every fuzz target shares: the input bound, a scratch folder under the system's temporary
// folder, a copy of the project's assets inside it, and a fresh engine per input.
//
// Each input runs against state made for it alone (a new engine, an emptied run folder, the
// fuzzed file written and removed again), so an input gives the same result whatever ran before
// it, and a reproducer replays exactly. Nothing is written outside the scratch folder.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string_view>

// The engine headers the targets use; kept here so a move of these files is one edit.
#include "platform/runtime/Engine.h"
#include "platform/data/Preferences.h"

namespace fuzz {

// Inputs larger than this are skipped: real scene, template, asset and script files are a few
// KiB, and without a bound the fuzzer spends its time on megabyte inputs.
constexpr std::size_t kMaxInput = 64 * 1024;

std::string_view asText(const std::uint8_t* data, std::size_t size);

// "<temp>/trellis-fuzz-<pid>", created on first use and removed when the process exits.
const std::filesystem::path& scratch();
// A copy of the project's assets folder in the scratch folder, made once per process.
const std::filesystem::path& assetCopy();
// The same path every run, emptied: the data folder (preferences) of one input.
std::filesystem::path freshRunFolder();

void writeFile(const std::filesystem::path& file, std::string_view bytes);

// Keeps a log off stderr unless TRELLIS_FUZZ_LOG=1, to see what a reproducer does.
void quiet(engine::Log& log);

// Writes a file into the asset copy for one input and removes it again, so the copy is as the
// project has it when the next input starts.
class PlacedFile {
public:
    PlacedFile(std::filesystem::path file, std::string_view bytes);
    ~PlacedFile();
    PlacedFile(const PlacedFile&) = delete;
    PlacedFile& operator=(const PlacedFile&) = delete;

private:
    std::filesystem::path file_;
};

// An engine on the asset copy with its data in a fresh run folder, the headless driver and a
// quiet log. Its preference store is one that cannot be created, so it works in memory: a store
// on disk costs some 16 fsyncs per input, a hundred times the rest, and the store has a target of
// its own.
class RunEngine {
public:
    RunEngine();
    ~RunEngine();
    engine::Engine& engine() { return *engine_; }
    engine::HeadlessDriver& driver() { return *driver_; }

private:
    std::unique_ptr<engine::Engine> engine_;
    std::unique_ptr<engine::HeadlessDriver> driver_;
};

}  // namespace fuzz
