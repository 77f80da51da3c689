// Start-up: the whole `trellis` process, headless, from launch to the first frame of the main
// menu and its exit -- `trellis --quiet --data-dir <fresh dir> --script bench/startup.script`
// (a first launch: the age gate answered, wait-scene MainMenu, then quit) -- spawned with posix_spawn and reaped with wait4 for its wall
// time and peak resident set (ru_maxrss). Baseline: /bin/true spawned the same way in the same
// run. Targets: <= 15 ms wall and <= 15 MiB peak RSS.
//
// Linux carries the address space's high-water mark across exec, so a spawned child's ru_maxrss
// is never below this process's own peak at the spawn. This program therefore links nothing but
// Google Benchmark, and the /bin/true figure shows the floor under the trellis figure.
//
// TRELLIS_EXECUTABLE in the environment overrides the built-in path of the executable.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;

constexpr int kRuns = 20;
constexpr unsigned kTimeoutSeconds = 10;  // a run that hangs is killed and reported

volatile pid_t watched = 0;
void killWatched(int) {
    if (watched > 0) ::kill(watched, SIGKILL);
}

struct Run {
    double seconds = 0;
    double maxRssMiB = 0;
    std::string failure;  // empty when it exited with status 0
};

// Spawns argv with stdin and stdout on /dev/null and stderr into `errorFile`, waits for it.
Run spawnAndWait(const std::vector<std::string>& argv, const fs::path& errorFile) {
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&files, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&files, 2, errorFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    std::vector<char*> args;
    for (auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);

    Run run;
    ::alarm(kTimeoutSeconds);
    const auto begin = std::chrono::steady_clock::now();
    pid_t pid = 0;
    int rc = ::posix_spawn(&pid, args[0], &files, nullptr, args.data(), environ);
    int status = 0;
    rusage usage{};
    if (rc == 0) {
        watched = pid;
        while (::wait4(pid, &status, 0, &usage) < 0 && errno == EINTR) {
        }
    }
    const auto end = std::chrono::steady_clock::now();
    ::alarm(0);
    watched = 0;
    posix_spawn_file_actions_destroy(&files);

    if (rc != 0) {
        run.failure = "cannot spawn " + argv[0] + ": " + std::strerror(rc);
        return run;
    }
    run.seconds = std::chrono::duration<double>(end - begin).count();
    run.maxRssMiB = static_cast<double>(usage.ru_maxrss) / 1024.0;  // ru_maxrss is in KiB
    if (WIFSIGNALED(status)) {
        run.failure = WTERMSIG(status) == SIGKILL ? "killed after " + std::to_string(kTimeoutSeconds) + " s"
                                                  : "died of signal " + std::to_string(WTERMSIG(status));
    } else if (WEXITSTATUS(status) != 0) {
        run.failure = "exited with status " + std::to_string(WEXITSTATUS(status));
    }
    if (!run.failure.empty()) {
        std::ifstream err(errorFile);
        std::string line;
        if (std::getline(err, line)) run.failure += ": " + line;
    }
    return run;
}

fs::path makeTempDir() {
    std::string pattern = (fs::temp_directory_path() / "trellis-startup-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) return {};
    return pattern;
}

// Times kRuns spawns of the command `makeArgv(dataDir)` gives, each with a fresh data folder,
// after one untimed warm-up that also checks the command works.
template <class MakeArgv>
void measure(benchmark::State& state, MakeArgv makeArgv) {
    struct sigaction sa{};
    sa.sa_handler = killWatched;
    sa.sa_flags = SA_RESTART;
    ::sigaction(SIGALRM, &sa, nullptr);

    const fs::path scratch = makeTempDir();
    if (scratch.empty()) return state.SkipWithError("cannot make a temporary folder");
    const fs::path errors = scratch / "stderr.txt";
    auto once = [&]() {
        const fs::path data = scratch / "data";
        fs::create_directories(data);
        Run r = spawnAndWait(makeArgv(data.string()), errors);
        std::error_code ec;
        fs::remove_all(data, ec);
        return r;
    };

    if (Run warm = once(); !warm.failure.empty()) {
        fs::remove_all(scratch);
        return state.SkipWithError(warm.failure.c_str());
    }
    std::vector<double> times;
    double peakRss = 0;
    std::string failure;
    for (auto _ : state) {
        Run r = once();
        if (!r.failure.empty() && failure.empty()) failure = r.failure;
        times.push_back(r.seconds);
        peakRss = std::max(peakRss, r.maxRssMiB);
        state.SetIterationTime(r.seconds);
    }
    std::error_code ec;
    fs::remove_all(scratch, ec);
    if (!failure.empty()) return state.SkipWithError(failure.c_str());
    std::sort(times.begin(), times.end());
    state.counters["median_ms"] = times[times.size() / 2] * 1e3;
    state.counters["min_ms"] = times.front() * 1e3;
    state.counters["max_ms"] = times.back() * 1e3;
    state.counters["peak_rss_MiB"] = peakRss;
}

void BM_Bare_SpawnTrue(benchmark::State& state) {
    measure(state, [](const std::string&) { return std::vector<std::string>{"/bin/true"}; });
}
BENCHMARK(BM_Bare_SpawnTrue)->Iterations(kRuns)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_Trellis_StartToMainMenu(benchmark::State& state) {
    const char* env = std::getenv("TRELLIS_EXECUTABLE");
    const std::string exe = env && *env ? env : TRELLIS_EXECUTABLE;
    if (::access(exe.c_str(), X_OK) != 0) {
        const std::string why = "trellis not built (no executable at " + exe + ")";
        return state.SkipWithError(why.c_str());
    }
    const std::string script = std::string(TRELLIS_BENCH_DIR) + "/startup.script";
    measure(state, [&](const std::string& dataDir) {
        return std::vector<std::string>{exe, "--quiet", "--data-dir", dataDir, "--script", script};
    });
}
BENCHMARK(BM_Trellis_StartToMainMenu)->Iterations(kRuns)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
