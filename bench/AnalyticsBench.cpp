// Analytics: what a post costs the main thread, and draining a queue into Cloud Firestore.
//
// BM_PostEvent: FlurryEventsHandler::PostEvent on the main thread, one call timed at a time (p50,
// p99, max); each call takes the day's name and appends the counter step durably to the outbox (a
// record stored into its memory-mapped journal, no system call; the outbox's thread moves it into
// SQLite).
// Baseline: a plain call of a function that does nothing the optimiser can drop (BM_Bare_Call).
//
// BM_Drain: 10 000 posts queued in the outbox, drained into the Firestore emulator by the engine's
// frames on the wall clock: posts per second, and the longest frame while it drains. Unbatched:
// the same client sending one post per commit (1 000 posts; the rate is what compares). Baseline
// for the frame: the same engine's frames with nothing queued (BM_Drain_IdleFrames).
// The emulator comes from $TRELLIS_BENCH_EMULATOR (run-all.sh starts one); without it these runs
// say so and are skipped.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <thread>
#include <vector>

#include "BenchEngine.h"
#include "analytics/FlurryEventsHandler.h"
#include "platform/store/FirestoreStore.h"
#include "platform/store/Outbox.h"

namespace {

using Clock = std::chrono::steady_clock;

// The calling thread's preemptions and page faults so far: what a tail figure can't tell apart.
struct ThreadCounts {
    long preempted = 0, faults = 0;
    static ThreadCounts now() {
        rusage u{};
        getrusage(RUSAGE_THREAD, &u);
        return {u.ru_nivcsw, u.ru_minflt + u.ru_majflt};
    }
};

void countThread(benchmark::State& state, const ThreadCounts& before) {
    const ThreadCounts after = ThreadCounts::now();
    state.counters["preempted"] = static_cast<double>(after.preempted - before.preempted);
    state.counters["faults"] = static_cast<double>(after.faults - before.faults);
}

double percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, static_cast<std::size_t>(p * static_cast<double>(v.size())))];
}

FlurryEventsHandler& addFacade(bench::BenchEngine& b) {
    engine::GameObject* o = b.world().createObject("FlurryEventsHandler");
    o->addComponent<FlurryEventsHandler>();
    b.driver().step(3);
    return *FlurryEventsHandler::Instance;
}

void postEvents(benchmark::State& state, bool store) {
    bench::BenchEngine b;
    if (!store) FlurryEventsHandler::useBackend([] { return std::unique_ptr<store::DocumentStore>(); });
    FlurryEventsHandler& facade = addFacade(b);
    facade.PostEvent(ports::GameEvent::LevelSelect, 1, ports::EventParameter::Select);  // opens the outbox
    std::vector<double> us;
    us.reserve(static_cast<std::size_t>(state.max_iterations));
    int i = 0;
    const ThreadCounts before = ThreadCounts::now();
    for (auto _ : state) {
        const auto start = Clock::now();
        facade.PostEvent(ports::GameEvent::LevelComplete, i++ % 30 + 1, ports::EventParameter::Level);
        us.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
        // The store drains as the game's frames would, outside the timed call.
        if (i % 100 == 0) {
            state.PauseTiming();
            b.driver().step();
            state.ResumeTiming();
        }
    }
    countThread(state, before);
    state.counters["p50_us"] = percentile(us, 0.5);
    state.counters["p99_us"] = percentile(us, 0.99);
    state.counters["max_us"] = percentile(us, 1.0);
    // The first post after each frame, as nearly every post of a game is (caches as a frame left
    // them), and the others.
    std::vector<double> first, rest;
    for (std::size_t k = 0; k < us.size(); ++k) (k % 100 == 0 && k > 0 ? first : rest).push_back(us[k]);
    state.counters["after_frame_p50_us"] = percentile(first, 0.5);
    state.counters["after_frame_p99_us"] = percentile(first, 0.99);
    state.counters["others_p99_us"] = percentile(rest, 0.99);
}

void BM_PostEvent(benchmark::State& state) { postEvents(state, true); }
BENCHMARK(BM_PostEvent)->Iterations(20000);

// diag: the same posts with no store to drain into (they only queue): the facade and the outbox
// without the store's commits running beside them.
void BM_Diag_PostEventNoStore(benchmark::State& state) { postEvents(state, false); }
BENCHMARK(BM_Diag_PostEventNoStore)->Iterations(20000);

// diag: the outbox's append alone (no facade, no store): where a post's time goes.
void BM_Diag_OutboxAppend(benchmark::State& state) {
    bench::BenchEngine b;
    store::Outbox outbox(b.engine().app().dataFolder() / "diag-outbox.db", b.engine().log());
    const store::Write w = store::Write::merge({"LevelComplete", "07-Mar-25"}, store::Fields::object()).increment({"Level", "7"});
    std::vector<double> us;
    us.reserve(static_cast<std::size_t>(state.max_iterations));
    int i = 0;
    const ThreadCounts before = ThreadCounts::now();
    for (auto _ : state) {
        std::vector<store::Write> writes{w};
        const auto start = Clock::now();
        outbox.append(std::move(writes), "LevelComplete");
        us.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
        if (++i % 100 == 0) {
            state.PauseTiming();
            outbox.removeThrough(outbox.entries().back()->seq);
            outbox.poll();
            state.ResumeTiming();
        }
    }
    countThread(state, before);
    state.counters["p50_us"] = percentile(us, 0.5);
    state.counters["p99_us"] = percentile(us, 0.99);
    state.counters["max_us"] = percentile(us, 1.0);
}
BENCHMARK(BM_Diag_OutboxAppend)->Iterations(20000);

__attribute__((noinline)) void plainFunction(int& sink, int value) {
    sink += value;
    benchmark::ClobberMemory();
}

void BM_Bare_Call(benchmark::State& state) {
    int sink = 0;
    std::vector<double> us;
    for (auto _ : state) {
        const auto start = Clock::now();
        plainFunction(sink, 1);
        us.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
    }
    benchmark::DoNotOptimize(sink);
    state.counters["p50_us"] = percentile(us, 0.5);
    state.counters["p99_us"] = percentile(us, 0.99);
    state.counters["max_us"] = percentile(us, 1.0);
}
BENCHMARK(BM_Bare_Call)->Iterations(20000);

// Drains `posts` queued posts (or none: frames only) and reports the rate and the frames.
void drain(benchmark::State& state, int posts, bool batched) {
    const char* host = std::getenv("TRELLIS_BENCH_EMULATOR");
    if (!host || !*host) {
        state.SkipWithError("no Firestore emulator (TRELLIS_BENCH_EMULATOR unset; run-all.sh starts one when gcloud can)");
        return;
    }
    for (auto _ : state) {
        bench::BenchEngine b;
        store::FirestoreSettings settings;
        settings.projectId = "demo-bench-" + std::to_string(::getpid()) + (batched ? "-b" : "-u");
        settings.emulatorHost = host;
        // The facade's own client, driven the way its update drives it (once a frame, after the
        // engine has delivered the HTTP answers).
        store::StoreClient::Options options;
        if (!batched) options.maxWritesPerCommit = 2;  // room for one post and its receipt
        store::StoreClient client(b.engine().app().dataFolder() / FlurryEventsHandler::kOutboxFile, b.engine().log(),
                                  options);
        // Queued as the facade queues a post: one counter step each.
        for (int i = 0; i < posts; ++i)
            client.enqueue(store::CounterStep{"LevelComplete", "07-Mar-25", "Level", std::to_string(i % 30 + 1)},
                           "LevelComplete");
        client.attach(std::make_unique<store::FirestoreStore>(settings, b.engine().http(), b.engine().log()));
        // The first request of a process loads the HTTP library (a few ms, once per run of the
        // game); it is paid before the timed frames so they show the drain alone.
        {
            bool answered = false;
            auto warm = b.engine().http().get("http://" + std::string(host) + "/", [&](const engine::HttpResponse&) { answered = true; });
            for (int i = 0; i < 5000 && !answered; ++i) {
                b.engine().http().deliver();
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        }
        const auto begin = Clock::now();
        double longest = 0;
        std::vector<double> frames;
        // What each frame held, read outside its timed stretch: whether it took a commit's answer,
        // and whether the main thread lost its processor (preempted) or waited (blocked) in it.
        struct Held {
            double us, stepUs;  // the whole frame, and the client's step in it
            bool answer;
            long preempted, blocked;
        };
        std::vector<Held> held;
        int frameCount = 0;
        // Frames at most 1 000 a second, as a game paces them (the wait between frames is not
        // part of a frame); bounded by 120 s of wall time, far beyond a healthy drain.
        while (true) {
            std::this_thread::sleep_until(begin + std::chrono::microseconds(1000LL * frameCount));
            const double now = std::chrono::duration<double>(Clock::now() - begin).count();
            const std::size_t queued = client.outbox().entries().size();
            rusage before{};
            getrusage(RUSAGE_THREAD, &before);
            const auto start = Clock::now();
            b.engine().frame(now);
            const auto stepStart = Clock::now();
            client.step(now);
            const auto end = Clock::now();
            const double us = std::chrono::duration<double, std::micro>(end - start).count();
            rusage after{};
            getrusage(RUSAGE_THREAD, &after);
            held.push_back({us, std::chrono::duration<double, std::micro>(end - stepStart).count(),
                            client.outbox().entries().size() != queued, after.ru_nivcsw - before.ru_nivcsw,
                            after.ru_nvcsw - before.ru_nvcsw});
            longest = std::max(longest, us);
            frames.push_back(us);
            ++frameCount;
            const bool done = posts == 0 ? frameCount >= 3000 : client.outbox().entries().empty() && !client.sending();
            if (done || now > 120) break;
        }
        const double seconds = std::chrono::duration<double>(Clock::now() - begin).count();
        state.SetIterationTime(seconds);
        if (posts > 0) state.counters["posts_per_s"] = posts / seconds;
        state.counters["posts"] = posts;
        state.counters["longest_frame_us"] = longest;
        state.counters["p99_frame_us"] = percentile(frames, 0.99);
        state.counters["frames"] = frameCount;
        // The ten longest frames: how many took an answer, lost the processor, or waited.
        std::sort(held.begin(), held.end(), [](const Held& a, const Held& c) { return a.us > c.us; });
        held.resize(std::min<std::size_t>(held.size(), 10));
        int answers = 0, preempted = 0, blocked = 0;
        for (const Held& h : held) {
            answers += h.answer;
            preempted += h.preempted > 0;
            blocked += h.blocked > 0;
        }
        state.counters["top10_answers"] = answers;
        state.counters["top10_preempted"] = preempted;
        state.counters["top10_blocked"] = blocked;
        if (!held.empty()) state.counters["longest_step_us"] = held[0].stepUs;
        if (held.size() > 1) state.counters["second_frame_us"] = held[1].us;
        if (posts > 0 && !client.outbox().entries().empty())
            state.SkipWithError("the queue did not drain in 120 s");
    }
}

void BM_Drain_Batched(benchmark::State& state) { drain(state, 10000, true); }
void BM_Drain_OnePerCommit(benchmark::State& state) { drain(state, 1000, false); }
void BM_Drain_IdleFrames(benchmark::State& state) { drain(state, 0, true); }
BENCHMARK(BM_Drain_Batched)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Drain_OnePerCommit)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Drain_IdleFrames)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// diag: what encoding a batch costs: FirestoreStore::commit of 500 writes (250 posts and their
// receipts) into the request body on the calling thread. The drain no longer pays it in a frame
// (StoreClient makes and encodes its commits on the HTTP worker); the figure says what moved.
void BM_Diag_EncodeCommit(benchmark::State& state) {
    bench::BenchEngine b;
    store::FirestoreSettings settings;
    settings.projectId = "demo-bench";
    settings.emulatorHost = "127.0.0.1:9";  // nothing listens: only the encoding is measured
    store::FirestoreStore db(settings, b.engine().http(), b.engine().log());
    std::vector<store::Write> writes;
    for (int i = 0; i < 250; ++i) {
        writes.push_back(store::Write::merge({"LevelComplete", "07-Mar-25"}, store::Fields::object())
                             .increment({"Level", std::to_string(i % 30 + 1)}));
        writes.push_back(store::Write::set({"Outbox Receipts", "0123456789abcdef0123456789abcdef-" + std::to_string(i)},
                                           store::Fields::object())
                             .require(store::Precondition::missing()));
    }
    for (auto _ : state) {
        db.commit(writes, [](const store::Status&) {});
        state.PauseTiming();
        b.engine().http().cancelAll();
        b.engine().http().deliver();
        db.poll();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_Diag_EncodeCommit)->Unit(benchmark::kMicrosecond);

}  // namespace
