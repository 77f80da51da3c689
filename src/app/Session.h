#pragma once
// One run of the trellis executable: the command line, the data folder, the engine and its
// driver, the launch scene, the script (a file, the built-in demo, or "run N frames"), the
// transcript and its summary.
//
// Exit codes: 0 the run passed, 1 an expectation failed or an action was refused,
// 2 a bad command line, script or data folder.
#include <cstdint>
#include <functional>
#include <memory>
#include <filesystem>
#include <iostream>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

#include "app/AnalyticsReport.h"
#include "platform/device/Screen.h"

namespace engine {
class Engine;
}

namespace app {

inline constexpr int kExitPassed = 0;
inline constexpr int kExitFailed = 1;
inline constexpr int kExitBadInput = 2;

// Enough for hours of game time, small enough that a runaway script stops within seconds.
inline constexpr std::uint64_t kDefaultFrameLimit = 1'000'000;

struct Options {
    std::optional<std::filesystem::path> script;
    // Without a script: frames to run from the launch scene (instead of the demo). With one: the
    // cap on all frames of the run.
    std::optional<std::uint64_t> frames;
    std::optional<std::filesystem::path> dataDir;
    std::optional<std::filesystem::path> assets;
    std::string scene = "AgeGate";  // the age gate, then the start-up loading scene
    int fps = 60;
    bool realtime = false;
    bool quiet = false;
    bool screens = false;  // dump the screen after every scene change
    // Read commands at a prompt from the input stream instead of running a script.
    bool interactive = false;
    engine::ScreenSize screen = engine::Screen::kDefault;
    // The store the analytics counters go to (default: the embedded one in the data folder).
    AnalyticsOptions analytics;
    // The device's reachability from the start ("none", "mobile", "wifi"); empty: the system's.
    std::string network;
    bool screenGiven = false;  // --screen was on the command line
    // Open a window to play in (without a script) or to watch the script in.
    bool window = false;
    // Write a PNG of the screen at every screen dump moment into this folder.
    std::optional<std::filesystem::path> screenshots;
    // In the window: write the person's input as an input script.
    std::optional<std::filesystem::path> record;
    // Play the whole game by the plans of assets/autoplay (app/Autoplay.h) instead of a script.
    bool autoplay = false;
    // A development build: its developer tools (the screenshot tool) are live.
    bool devTools = false;
    // Where the screenshot tool writes (default: the data folder).
    std::optional<std::filesystem::path> captureDir;
};

// Makes the window or the screenshot writer the options ask for (app/Presenter.h); null with
// `error` when it can't (no display).
class Presenter;
using PresenterMaker =
    std::function<std::unique_ptr<Presenter>(const Options& options, engine::Engine& engine, std::string& error)>;

// Parses argv. Returns the options, or the exit code when the program should end at once
// (--help: 0, after printing help to `out`; a bad option: 2, after a message on `err`).
struct CommandLine {
    Options options;
    std::optional<int> exitCode;
};
CommandLine parseCommandLine(int argc, const char* const* argv, std::ostream& out, std::ostream& err);

// Makes sure `dir` is a usable data folder (creating it if needed); the reason when it isn't.
std::optional<std::string> prepareDataFolder(const std::filesystem::path& dir);

// The built-in demo, embedded from assets/scripts/demo.script.
std::string_view demoScript();
inline constexpr const char* kDemoScriptName = "demo.script";

// Runs the program; the transcript goes to `out`, start-up errors to `err`; interactive runs read
// their commands from `in`. Returns the exit code.
// `presenters` makes the window or the screenshot writer; without it --window and --screenshots
// are refused (the runner library has no window of its own).
int run(const Options& options, std::ostream& out, std::ostream& err, std::istream& in = std::cin,
        const PresenterMaker& presenters = {});

}  // namespace app
