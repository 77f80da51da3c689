// The preference store: what a durable write costs the caller (target: p99 at most 50 us, measured
// one write at a time over 20000 writes), and what a cached read costs next to a plain
// unordered_map lookup (target: at most 50 ns).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/core/Log.h"
#include "platform/data/Preferences.h"

namespace {

namespace fs = std::filesystem;

constexpr int kKeys = 100;

std::vector<std::string> makeKeys() {
    std::vector<std::string> keys;
    for (int i = 0; i < kKeys; ++i) keys.push_back("player.progress.key" + std::to_string(i));
    return keys;
}

// A store file in a folder of its own, removed afterwards.
struct ScratchStore {
    explicit ScratchStore(const char* name)
        : dir(fs::temp_directory_path() / ("trellis-bench-" + std::string(name) + "-" + std::to_string(getpid()))) {
        fs::remove_all(dir);
    }
    ~ScratchStore() { fs::remove_all(dir); }
    fs::path dir;
    fs::path file() const { return dir / "prefs.db"; }
};

void BM_PrefsDurableWrite(benchmark::State& state) {
    const auto keys = makeKeys();
    ScratchStore scratch("write");
    engine::Log log;
    std::vector<double> micros;
    micros.reserve(static_cast<size_t>(state.max_iterations));
    std::uintmax_t walBytes = 0;
    {
        engine::Preferences prefs(scratch.file(), log);
        int i = 0;
        for (auto _ : state) {
            const auto start = std::chrono::steady_clock::now();
            prefs.setInt(keys[static_cast<size_t>(i % kKeys)], i);
            micros.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
            ++i;
        }
        // The log is never shortened while open, so its size now is the most it reached.
        std::error_code ec;
        walBytes = fs::file_size(scratch.file().string() + "-wal", ec);
        if (ec) walBytes = 0;
    }
    std::sort(micros.begin(), micros.end());
    auto at = [&](double q) { return micros[static_cast<size_t>(q * static_cast<double>(micros.size() - 1))]; };
    state.counters["p50_us"] = at(0.50);
    state.counters["p99_us"] = at(0.99);
    state.counters["p999_us"] = at(0.999);
    state.counters["max_us"] = micros.back();
    state.counters["wal_peak_MB"] = static_cast<double>(walBytes) / 1e6;
}
BENCHMARK(BM_PrefsDurableWrite)->Iterations(20000)->UseRealTime()->Unit(benchmark::kMicrosecond);

void BM_PrefsRead(benchmark::State& state) {
    const auto keys = makeKeys();
    ScratchStore scratch("read");
    engine::Log log;
    engine::Preferences prefs(scratch.file(), log);
    for (int i = 0; i < kKeys; ++i) prefs.setInt(keys[static_cast<size_t>(i)], i);
    size_t k = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(prefs.getInt(std::string_view(keys[k])));
        if (++k == kKeys) k = 0;
    }
}
BENCHMARK(BM_PrefsRead);

// Baseline: the naive cache, a std::string-keyed map looked up with a std::string.
void BM_BaselineMapRead(benchmark::State& state) {
    const auto keys = makeKeys();
    std::unordered_map<std::string, int> map;
    for (int i = 0; i < kKeys; ++i) map[keys[static_cast<size_t>(i)]] = i;
    size_t k = 0;
    for (auto _ : state) {
        auto it = map.find(keys[k]);
        benchmark::DoNotOptimize(it == map.end() ? 0 : it->second);
        if (++k == kKeys) k = 0;
    }
}
BENCHMARK(BM_BaselineMapRead);

}  // namespace
