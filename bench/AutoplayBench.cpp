// The whole-game autoplay, headless: `trellis --autoplay --quiet` run in this process (app::run,
// a fresh temporary data folder each time) from the age gate to the last level's result screen.
// Figures: simulated game seconds per wall second over the whole run (target >= 1000x), the same
// for simulated real time and per second of this process's CPU time, the wall time, and the peak
// resident set (getrusage ru_maxrss). The
// baseline is the level-0 benchmark's figure (bench_gameplay, Level0ToComplete) of the same
// `make bench`: run-all.sh prints the two side by side.
//
// The simulated times come from the autoplay's own total line ("whole run game X s, real Y s");
// a run that doesn't win every level is an error, not a figure.
#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <chrono>
#include <regex>
#include <sstream>
#include <string>

#include "app/Session.h"

namespace {

// This process's CPU time (user + system): on a shared machine the wall time also counts the
// time other processes had the cores, the CPU time doesn't.
double cpuSeconds() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

double peakRssMiB() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;  // ru_maxrss is in KiB
}

struct AutoplayRun {
    double gameS = 0, realS = 0, wallS = 0, cpuS = 0;
    int levels = 0;
    std::string error;
};

AutoplayRun runAutoplay() {
    AutoplayRun run;
    app::Options options;
    options.autoplay = true;
    options.quiet = true;
    std::ostringstream out, err;
    std::istringstream in;
    const auto t0 = std::chrono::steady_clock::now();
    const double cpu0 = cpuSeconds();
    const int code = app::run(options, out, err, in);
    run.wallS = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    run.cpuS = cpuSeconds() - cpu0;
    const std::string text = out.str();
    static const std::regex total(
        R"(autoplay: (\d+) of (\d+) levels won, .*; whole run game +([0-9.]+) s, real +([0-9.]+) s)");
    std::smatch m;
    if (code != 0 || !std::regex_search(text, m, total) || m[1] != m[2]) {
        const std::size_t at = text.find("autoplay: level");
        run.error = "the autoplay didn't win every level (exit code " + std::to_string(code) + "): " +
                    (err.str().empty() ? text.substr(at == std::string::npos ? 0 : at, 400) : err.str());
        return run;
    }
    run.levels = std::stoi(m[1]);
    run.gameS = std::stod(m[3]);
    run.realS = std::stod(m[4]);
    return run;
}

void BM_Autoplay_WholeGame(benchmark::State& state) {
    const double rssBefore = peakRssMiB();
    AutoplayRun total;
    for (auto _ : state) {
        AutoplayRun run = runAutoplay();
        if (!run.error.empty()) return state.SkipWithError(run.error.c_str());
        state.SetIterationTime(run.wallS);
        total.gameS += run.gameS;
        total.realS += run.realS;
        total.wallS += run.wallS;
        total.cpuS += run.cpuS;
        total.levels = run.levels;
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["levels"] = total.levels;
    state.counters["game_s"] = total.gameS / n;
    state.counters["real_s"] = total.realS / n;
    state.counters["wall_ms"] = total.wallS / n * 1e3;
    state.counters["game_x"] = total.gameS / total.wallS;
    state.counters["real_x"] = total.realS / total.wallS;
    state.counters["cpu_ms"] = total.cpuS / n * 1e3;
    state.counters["game_x_cpu"] = total.gameS / total.cpuS;
    state.counters["peak_rss_MiB"] = peakRssMiB();
    state.counters["rss_before_MiB"] = rssBefore;
}
BENCHMARK(BM_Autoplay_WholeGame)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
