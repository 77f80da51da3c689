// Scene load, whole scene from its file to its first frame, for every scene in assets/scenes.
//
//   Load/<scene>: in a fresh engine (a new BenchEngine per iteration, made and destroyed outside
//   the timed stretch), SceneManager::openNow(<scene>) then one HeadlessDriver::step. The timed
//   stretch is the file read, both loader passes, the templates the scene instantiates (a fresh
//   engine has none cached, so this is a scene's first open in a process), awake / onEnable, and
//   the first frame (starts, fixed steps, updates, routines, late updates, end of frame).
//   GamePlay runs once per level, with SelectedLevel set before the open (GamePlay/0, /1, /2).
//
//   The navigation mesh is built lazily at the first query after a scene opens. Counter
//   navbuilt is 1 when that build happened inside the timed stretch (a fresh engine's
//   lastBuildMilliseconds() is 0 until a build), and navbuild_ms is its time; after the timed
//   stretch, mesh_ms times hasMesh(), which forces the build when nothing did, so load_ms +
//   mesh_ms is the scene ready for its first path query.
//
//   Baseline, same run: Parse/<scene>, the same file read into a string and handed to
//   nlohmann::json::parse (the library the loader uses), nothing else.
//
//   first_ms is the first iteration alone: the process's first open of that scene (templates and
//   files not yet in the CPU caches; the OS file cache is warm either way). levels_on (GamePlay)
//   counts the Level0..2 trees still active after the first frame.
//
//   Counters: file_KiB, load_ms (the mean of the run's timed stretches; real_time is the same
//   figure). A load that logs an error is reported as skipped, not timed.
//   Targets: every shell scene <= 2 ms, GamePlay <= 20 ms.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <nlohmann/json.hpp>

#include "BenchEngine.h"

namespace {

using Clock = std::chrono::steady_clock;

double since(Clock::time_point from, Clock::time_point to) { return std::chrono::duration<double>(to - from).count(); }

const char* const kShellScenes[] = {"AgeGate", "StartupLoading", "Loading", "MainMenu", "LevelSelection", "Garage",
                                    "GameComplete",   "Splash",  "SchoolSceneMenu", "Gameplay", "Disco"};
constexpr int kGamePlayLevels = 3;  // Level0, Level1, Level2 in GamePlay.json

std::filesystem::path scenePath(const std::string& name) {
    return engine::defaultAssetRoot() / "scenes" / (name + ".json");
}

// level < 0: a shell scene (SelectedLevel left alone).
void BM_Load(benchmark::State& state, std::string name, int level) {
    const std::filesystem::path file = scenePath(name);
    std::error_code ec;
    const auto bytes = std::filesystem::file_size(file, ec);
    if (ec) return state.SkipWithError(("no scene file " + file.string()).c_str());
    double loadS = 0, meshS = 0, navBuildMs = 0, firstS = -1;
    std::int64_t navBuilt = 0, errors = 0, levelsOn = 0;
    for (auto _ : state) {
        bench::BenchEngine e;
        if (level >= 0) e.engine().prefs().setInt("SelectedLevel", level);
        bench::ErrorCount errs(e.engine().log());
        const Clock::time_point t0 = Clock::now();
        const bool opened = e.engine().scenes().openNow(name);
        if (opened) e.driver().step();
        const Clock::time_point t1 = Clock::now();
        if (!opened) return state.SkipWithError((name + " did not open").c_str());
        const double s = since(t0, t1);
        state.SetIterationTime(s);
        loadS += s;
        if (firstS < 0) firstS = s;
        if (level >= 0)
            for (int l = 0; l < kGamePlayLevels; ++l) {
                engine::GameObject* root = e.world().find("Level" + std::to_string(l));
                levelsOn += root && root->activeInHierarchy();
            }
        const double builtMs = e.engine().navigation().lastBuildMilliseconds();
        if (builtMs > 0) {
            ++navBuilt;
            navBuildMs += builtMs;
        }
        const Clock::time_point m0 = Clock::now();
        benchmark::DoNotOptimize(e.engine().navigation().hasMesh());
        meshS += since(m0, Clock::now());
        errors += errs.count;
    }
    if (errors) return state.SkipWithError((name + ": the engine logged errors").c_str());
    const double n = static_cast<double>(state.iterations());
    state.counters["file_KiB"] = static_cast<double>(bytes) / 1024.0;
    state.counters["load_ms"] = loadS / n * 1e3;
    state.counters["navbuilt"] = static_cast<double>(navBuilt) / n;
    state.counters["navbuild_ms"] = navBuilt ? navBuildMs / static_cast<double>(navBuilt) : 0.0;
    state.counters["mesh_ms"] = meshS / n * 1e3;
    state.counters["first_ms"] = firstS * 1e3;
    if (level >= 0) state.counters["levels_on"] = static_cast<double>(levelsOn) / n;
}

void BM_Parse(benchmark::State& state, std::string name) {
    const std::filesystem::path file = scenePath(name);
    std::error_code ec;
    const auto bytes = std::filesystem::file_size(file, ec);
    if (ec) return state.SkipWithError(("no scene file " + file.string()).c_str());
    for (auto _ : state) {
        std::ifstream in(file, std::ios::binary);
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        nlohmann::json j = nlohmann::json::parse(text);
        benchmark::DoNotOptimize(j);
    }
    state.counters["file_KiB"] = static_cast<double>(bytes) / 1024.0;
}

// Fixed iterations: each one builds an engine outside the timed stretch, which min_time (manual
// time) would not count, so a small scene would otherwise take thousands of engines.
int registerAll() {
    for (const char* s : kShellScenes) {
        benchmark::RegisterBenchmark((std::string("BM_Parse/") + s).c_str(), BM_Parse, std::string(s))
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark((std::string("BM_Load/") + s).c_str(), BM_Load, std::string(s), -1)
            ->Iterations(100)->UseManualTime()->Unit(benchmark::kMillisecond);
    }
    benchmark::RegisterBenchmark("BM_Parse/GamePlay", BM_Parse, std::string("GamePlay"))->Unit(benchmark::kMillisecond);
    for (int level = 0; level < kGamePlayLevels; ++level)
        benchmark::RegisterBenchmark(("BM_Load/GamePlay/" + std::to_string(level)).c_str(), BM_Load, std::string("GamePlay"), level)
            ->Iterations(20)->UseManualTime()->Unit(benchmark::kMillisecond);
    return 0;
}
const int registered = registerAll();

}  // namespace
