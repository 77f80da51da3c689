// The scheduler: what pending waits cost while none is due, and what one resume costs.
//
//   Idle: N routines each awaiting WaitForSeconds{1e6}; one Scheduler::tick(), and one whole
//   frame, with none due. Baseline: the same with no routine at all (the /0 runs). Target: a
//   tick with 100 000 pending waits <= 1 us.
//   Resume: N routines looping `co_await NextFrame{}` (one tick resumes all N), and N routines
//   looping WaitForSeconds{1} started a frame apart in 60 groups (each 60 fps frame resumes N/60
//   from the game-time queue). Items are resumes, so 1e9 / items_per_second is ns per resume.
//   Baselines: N bare coroutines resumed from a vector, and from a std::priority_queue of due
//   times -- the naive scheduler. Target: <= 100 ns per resume.
//
//   BM_Diag_WheelResume is a peer, not a baseline: the same timed pattern on a bucketed queue (a
//   timing wheel), to show what a different queue for game-time waits would cost.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <queue>
#include <utility>
#include <vector>

#include "BareObjects.h"
#include "BenchEngine.h"

namespace {

// Spread over components, as a game would have them (stopping many routines of one component
// is quadratic today: see README.md).
constexpr int kRoutinesPerComponent = 100;
constexpr int kFramesPerSecond = 60;

long long resumes = 0;

class Sleeper : public engine::Component {
public:
    engine::Routine sleep(double seconds) {
        co_await engine::WaitForSeconds{seconds};
        ++resumes;
    }
    engine::Routine everyFrame() {
        for (;;) {
            co_await engine::NextFrame{};
            ++resumes;
        }
    }
    engine::Routine everySecond(double firstDelay) {
        co_await engine::WaitForSeconds{firstDelay};
        for (;;) {
            ++resumes;
            co_await engine::WaitForSeconds{1.0};
        }
    }
};

// Starts `count` routines made by `make(component, index)` on count / 100 components.
template <class Make>
void startRoutines(bench::BenchEngine& e, long count, Make make) {
    Sleeper* owner = nullptr;
    for (long i = 0; i < count; ++i) {
        if (i % kRoutinesPerComponent == 0)
            owner = e.world().createObject("Sleeper " + std::to_string(i))->addComponent<Sleeper>();
        owner->startRoutine(make(*owner, i));
    }
}

// --- idle ---

void BM_Scheduler_TickIdle(benchmark::State& state) {
    bench::BenchEngine e;
    const long n = state.range(0);
    startRoutines(e, n, [](Sleeper& s, long) { return s.sleep(1e6); });
    resumes = 0;
    e.driver().step();
    if (e.scheduler().pendingTimed() != static_cast<std::size_t>(n)) return state.SkipWithError("waits not pending");
    for (auto _ : state) e.scheduler().tick();
    if (resumes != 0) state.SkipWithError("a wait came due");
    state.counters["pending"] = static_cast<double>(n);
}
BENCHMARK(BM_Scheduler_TickIdle)->Arg(0)->Arg(100'000);

void BM_Engine_FrameIdle(benchmark::State& state) {
    bench::BenchEngine e;
    const long n = state.range(0);
    startRoutines(e, n, [](Sleeper& s, long) { return s.sleep(1e6); });
    resumes = 0;
    for (auto _ : state) e.driver().step();
    if (resumes != 0) state.SkipWithError("a wait came due");
    state.counters["pending"] = static_cast<double>(n);
}
BENCHMARK(BM_Engine_FrameIdle)->Arg(0)->Arg(100'000);

// --- resume: next frame ---

void BM_Bare_CoroutineResume(benchmark::State& state) {
    const long n = state.range(0);
    long long count = 0;
    std::vector<bench::BareCoroutine> routines;
    routines.reserve(n);
    for (long i = 0; i < n; ++i) {
        routines.push_back(bench::bareCountingLoop(&count));
        routines.back().handle.resume();  // to its first suspension, as a started routine is
    }
    count = 0;
    for (auto _ : state)
        for (auto& r : routines) r.handle.resume();
    if (count != static_cast<long long>(state.iterations()) * n) state.SkipWithError("a coroutine was not resumed");
    state.SetItemsProcessed(count);
}
BENCHMARK(BM_Bare_CoroutineResume)->Arg(10'000)->Arg(100'000);

void BM_Scheduler_NextFrameResume(benchmark::State& state) {
    bench::BenchEngine e;
    const long n = state.range(0);
    startRoutines(e, n, [](Sleeper& s, long) { return s.everyFrame(); });
    resumes = 0;
    for (auto _ : state) e.scheduler().tick();
    if (resumes != static_cast<long long>(state.iterations()) * n) state.SkipWithError("a routine was not resumed");
    state.SetItemsProcessed(resumes);
    resumes = 0;
}
BENCHMARK(BM_Scheduler_NextFrameResume)->Arg(10'000)->Arg(100'000);

// --- resume: game-time waits ---

// The naive timed scheduler: a min-heap of (due, coroutine), drained up to now each frame.
void BM_Bare_HeapResume(benchmark::State& state) {
    const long n = state.range(0);
    long long count = 0;
    std::vector<bench::BareCoroutine> routines;
    using Due = std::pair<double, bench::BareCoroutine::Handle>;
    auto later = [](const Due& a, const Due& b) { return a.first > b.first; };
    std::priority_queue<Due, std::vector<Due>, decltype(later)> queue(later);
    routines.reserve(n);
    for (long i = 0; i < n; ++i) {
        routines.push_back(bench::bareCountingLoop(&count));
        routines.back().handle.resume();
        queue.push({static_cast<double>(i % kFramesPerSecond + 1) / kFramesPerSecond, routines.back().handle});
    }
    count = 0;
    long long frame = 0;
    for (auto _ : state) {
        const double now = static_cast<double>(++frame) / kFramesPerSecond;
        while (!queue.empty() && queue.top().first <= now + 1e-7) {
            Due d = queue.top();
            queue.pop();
            d.second.resume();
            queue.push({d.first + 1.0, d.second});
        }
    }
    state.SetItemsProcessed(count);
    state.counters["resumes_per_frame"] = static_cast<double>(count) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_Bare_HeapResume)->Arg(1'000)->Arg(10'000)->Arg(100'000);

void BM_Scheduler_TimedResume(benchmark::State& state) {
    bench::BenchEngine e;
    const long n = state.range(0);
    startRoutines(e, n, [](Sleeper& s, long i) {
        return s.everySecond(static_cast<double>(i % kFramesPerSecond + 1) / kFramesPerSecond);
    });
    resumes = 0;
    for (auto _ : state) e.driver().step();
    state.SetItemsProcessed(resumes);
    state.counters["resumes_per_frame"] = static_cast<double>(resumes) / static_cast<double>(state.iterations());
    resumes = 0;
}
BENCHMARK(BM_Scheduler_TimedResume)->Arg(1'000)->Arg(10'000)->Arg(100'000);

// A timing wheel: buckets of 1/64 s over a 64 s horizon, filled in O(1); a tick takes the due
// entries of the buckets it passes and sorts just those by (due, order of scheduling), the
// engine's order. (A real one also needs an overflow queue beyond the horizon; none is due here.)
class Wheel {
public:
    struct Entry {
        double due;
        std::uint32_t index, seq;
    };
    void push(Entry e) { buckets_[bucketOf(e.due) % kBuckets].push_back(e); }
    template <class Fn>
    void drain(double now, Fn resume) {
        const long long last = bucketOf(now + 1e-7);
        batch_.clear();
        for (long long b = cursor_; b <= last; ++b) {
            auto& bucket = buckets_[b % kBuckets];
            std::size_t kept = 0;
            for (const Entry& e : bucket) {
                if (e.due <= now + 1e-7) batch_.push_back(e);
                else bucket[kept++] = e;
            }
            bucket.resize(kept);
        }
        cursor_ = last;
        std::sort(batch_.begin(), batch_.end(),
                  [](const Entry& a, const Entry& b) { return a.due != b.due ? a.due < b.due : a.seq < b.seq; });
        for (const Entry& e : batch_) resume(e);
    }

private:
    static constexpr int kPerSecond = 64, kBuckets = 64 * 64;
    static long long bucketOf(double due) { return static_cast<long long>(std::floor(due * kPerSecond)); }
    std::vector<std::vector<Entry>> buckets_ = std::vector<std::vector<Entry>>(kBuckets);
    std::vector<Entry> batch_;
    long long cursor_ = 0;
};

void BM_Diag_WheelResume(benchmark::State& state) {
    const long n = state.range(0);
    long long count = 0;
    std::vector<bench::BareCoroutine> routines;
    routines.reserve(n);
    Wheel wheel;
    std::uint32_t seq = 0;
    for (long i = 0; i < n; ++i) {
        routines.push_back(bench::bareCountingLoop(&count));
        routines.back().handle.resume();
        wheel.push({static_cast<double>(i % kFramesPerSecond + 1) / kFramesPerSecond, static_cast<std::uint32_t>(i), seq++});
    }
    count = 0;
    long long frame = 0;
    for (auto _ : state) {
        const double now = static_cast<double>(++frame) / kFramesPerSecond;
        wheel.drain(now, [&](Wheel::Entry e) {
            routines[e.index].handle.resume();
            wheel.push({e.due + 1.0, e.index, seq++});
        });
    }
    state.SetItemsProcessed(count);
    state.counters["resumes_per_frame"] = static_cast<double>(count) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_Diag_WheelResume)->Arg(1'000)->Arg(10'000)->Arg(100'000);

}  // namespace
