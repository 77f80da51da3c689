// Update dispatch: 10 000 live components, each with a trivial update() (it counts), dispatched
// by the engine -- the update phase alone and a whole frame with nothing else live -- against
// the baseline, a bare loop of virtual calls over as many heap objects
// (std::vector<std::unique_ptr<Base>>). Items are objects updated, so 1e9 / items_per_second is
// nanoseconds per object. Target: the engine within 2x the bare loop.
//
// Diagnostics explain the gap (BM_Diag_*): the bare loop over bigger objects (136 bytes is a
// component with one field); a plain virtual-call loop over the engine's own components, which
// keeps their size and placement and drops only the engine's dispatch; and the engine's dispatch
// over components of a class that allocates its instances back to back from an arena.
#include <benchmark/benchmark.h>

#include <cstddef>
#include <new>
#include <vector>

#include "BareObjects.h"
#include "BenchEngine.h"

namespace {

constexpr int kObjects = 10'000;

class Counter : public engine::Component {
public:
    long long count = 0;
    void update() override { ++count; }
};

// The same component, its instances placed back to back in a static arena (released as a whole:
// every instance is gone when the next benchmark run resets it).
class ArenaCounter : public Counter {
public:
    static void* operator new(std::size_t bytes) {
        bytes = (bytes + 15) & ~std::size_t{15};
        if (used + bytes > sizeof(arena)) throw std::bad_alloc();
        void* p = arena + used;
        used += bytes;
        return p;
    }
    static void operator delete(void*) {}
    static void reset() { used = 0; }

private:
    alignas(64) static inline unsigned char arena[kObjects * 160];
    static inline std::size_t used = 0;
};

// One object per component, as a scene of 10 000 scripted objects would have.
template <class C = Counter>
std::vector<Counter*> populate(bench::BenchEngine& e) {
    std::vector<Counter*> counters;
    counters.reserve(kObjects);
    for (int i = 0; i < kObjects; ++i)
        counters.push_back(e.world().createObject("Counter " + std::to_string(i))->addComponent<C>());
    e.driver().step();  // the first frame starts them; from here on they are in the update list
    return counters;
}

// Every component was called exactly once per frame: the dispatch did what is timed.
void check(benchmark::State& state, const std::vector<Counter*>& counters, long long expected) {
    for (Counter* c : counters)
        if (c->count != expected) return state.SkipWithError("a component was not updated once per pass");
}

// A bare loop of virtual calls over heap objects made by `make`, back to back.
template <class Make>
void virtualLoop(benchmark::State& state, Make make) {
    std::vector<std::unique_ptr<bench::BareBase>> objects;
    objects.reserve(kObjects);
    for (int i = 0; i < kObjects; ++i) objects.push_back(make());
    for (auto _ : state) {
        for (auto& o : objects) o->update();
        benchmark::ClobberMemory();
    }
    for (auto& o : objects)
        if (o->count() != static_cast<long long>(state.iterations()))
            return state.SkipWithError("an object was not updated once per pass");
    state.SetItemsProcessed(state.iterations() * kObjects);
}

void BM_Bare_VirtualLoop(benchmark::State& state) { virtualLoop(state, [] { return bench::makeBareCounter(); }); }
BENCHMARK(BM_Bare_VirtualLoop);

// Diagnostic: objects of 64 and 136 bytes, the counter last, allocated back to back.
void BM_Diag_VirtualLoopSized(benchmark::State& state) {
    const auto bytes = static_cast<std::size_t>(state.range(0));
    virtualLoop(state, [bytes] { return bench::makePaddedCounter(bytes); });
}
BENCHMARK(BM_Diag_VirtualLoopSized)->Arg(64)->Arg(136);

// Diagnostic: the engine's components where the engine put them, called by a plain loop.
void BM_Diag_VirtualLoopOverEngineComponents(benchmark::State& state) {
    bench::BenchEngine e;
    auto counters = populate(e);
    std::vector<engine::Component*> components(counters.begin(), counters.end());
    benchmark::DoNotOptimize(components.data());
    for (auto _ : state) {
        for (engine::Component* c : components) c->update();
        benchmark::ClobberMemory();
    }
    check(state, counters, 1 + static_cast<long long>(state.iterations()));
    state.SetItemsProcessed(state.iterations() * kObjects);
    state.counters["object_bytes"] = static_cast<double>(sizeof(Counter));
}
BENCHMARK(BM_Diag_VirtualLoopOverEngineComponents);

void BM_Engine_RunPhaseUpdate(benchmark::State& state) {
    bench::BenchEngine e;
    auto counters = populate(e);
    if (e.world().liveCount(engine::kUpdate) != kObjects) return state.SkipWithError("update list is not 10 000 long");
    for (auto _ : state) {
        e.world().runPhase(engine::kUpdate);
        benchmark::ClobberMemory();
    }
    check(state, counters, 1 + static_cast<long long>(state.iterations()));
    state.SetItemsProcessed(state.iterations() * kObjects);
}
BENCHMARK(BM_Engine_RunPhaseUpdate);

// Diagnostic: the engine's dispatch over components placed back to back.
void BM_Diag_RunPhaseUpdateArenaComponents(benchmark::State& state) {
    ArenaCounter::reset();
    bench::BenchEngine e;
    auto counters = populate<ArenaCounter>(e);
    for (auto _ : state) {
        e.world().runPhase(engine::kUpdate);
        benchmark::ClobberMemory();
    }
    check(state, counters, 1 + static_cast<long long>(state.iterations()));
    state.SetItemsProcessed(state.iterations() * kObjects);
}
BENCHMARK(BM_Diag_RunPhaseUpdateArenaComponents);

void BM_Engine_Frame(benchmark::State& state) {
    bench::BenchEngine e;
    auto counters = populate(e);
    for (auto _ : state) {
        e.driver().step();
        benchmark::ClobberMemory();
    }
    check(state, counters, 1 + static_cast<long long>(state.iterations()));
    state.SetItemsProcessed(state.iterations() * kObjects);
}
BENCHMARK(BM_Engine_Frame);

}  // namespace
