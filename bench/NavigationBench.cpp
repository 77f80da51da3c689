// Navigation on a level-like mesh: a 100 x 100 m floor cut by a dozen 3 m walls, built from
// static boxes as a scene would be.
//
//   PathQuery: NavMesh::calculatePath between 64 fixed pairs of points spread over the floor
//   (most paths go round several walls). Baselines in the same run: the nearest-polygon query
//   alone (NavMesh::samplePosition, the first step of every path query), and a straight-line
//   distance (what a caller without a mesh would do). Items are queries: 1e9 / items_per_second
//   is ns per query.
//   Build: NavMesh::build() of the whole level (gather the boxes, Recast, Detour), in ms, by cell
//   size (the first argument, in cm; the default is 30) and floor side (the second, in m: the
//   40 m level is the same layout scaled down, with three dozen boxes: a dozen walls and two
//   dozen crates). The cost goes with floor area / cell size squared.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "BenchEngine.h"
#include "platform/physics/BoxCollider.h"
#include "platform/navigation/NavMesh.h"

namespace {

using engine::Vec3;

void box(engine::World& w, Vec3 position, Vec3 size) {
    engine::GameObject* o = w.createObject("Box");
    o->setActive(false);
    o->transform().setPosition(position);
    o->addComponent<engine::BoxCollider>()->size = size;
    o->setActive(true);
}

// Walls 7 m apart (at side 100), each 60 % of the floor long and open at alternate ends: paths
// across the level slalom. With `crates`, two dozen 1 m crates stand between the walls.
int buildLevel(engine::World& w, float side = 100, bool crates = false) {
    const float k = side / 100;
    box(w, {0, -0.5f, 0}, {side, 1, side});
    int boxes = 1;
    for (int i = 0; i < 12; ++i) {
        float x = (-38.5f + 7.0f * i) * k;
        float z = (i % 2 ? 20.0f : -20.0f) * k;
        box(w, {x, 1.5f, z}, {1, 3, 60 * k});
        ++boxes;
        if (!crates) continue;
        for (float cz : {-10.0f, 10.0f}) {
            box(w, {x + 3.5f * k, 0.5f, cz * k}, {1, 1, 1});
            ++boxes;
        }
    }
    return boxes;
}

struct Query {
    Vec3 from, to;
};

std::vector<Query> queries() {
    // A fixed linear congruential sequence: the same 64 pairs every run.
    std::uint32_t seed = 12345;
    auto next = [&] {
        seed = seed * 1664525u + 1013904223u;
        return -45.0f + 90.0f * static_cast<float>(seed >> 8) / static_cast<float>(1u << 24);
    };
    std::vector<Query> out;
    for (int i = 0; i < 64; ++i) {
        Vec3 a{next(), 0, next()}, b{next(), 0, next()};
        out.push_back({a, b});
    }
    return out;
}

struct Level {
    bench::BenchEngine e;
    std::vector<Query> pairs = queries();
    Level() {
        buildLevel(e.world());
        e.engine().navigation().build();
    }
    engine::NavMesh& nav() { return e.engine().navigation(); }
};

void BM_Nav_PathQuery(benchmark::State& state) {
    Level level;
    if (!level.nav().hasMesh()) return state.SkipWithError("no mesh");
    std::vector<Vec3> corners;
    corners.reserve(256);
    std::size_t i = 0, found = 0, cornerCount = 0;
    for (auto _ : state) {
        const Query& q = level.pairs[i++ % level.pairs.size()];
        bool ok = level.nav().calculatePath(q.from, q.to, corners);
        found += ok;
        cornerCount += corners.size();
        benchmark::DoNotOptimize(corners.data());
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["found"] = benchmark::Counter(double(found) / double(state.iterations()));
    state.counters["corners"] = benchmark::Counter(double(cornerCount) / double(state.iterations()));
    state.counters["polygons"] = level.nav().polygonCount();
}
BENCHMARK(BM_Nav_PathQuery);

void BM_Bare_NearestPolygon(benchmark::State& state) {
    Level level;
    std::size_t i = 0;
    Vec3 hit;
    for (auto _ : state) {
        const Query& q = level.pairs[i++ % level.pairs.size()];
        benchmark::DoNotOptimize(level.nav().samplePosition(q.to, 2, hit));
        benchmark::DoNotOptimize(hit);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Bare_NearestPolygon);

void BM_Bare_StraightLine(benchmark::State& state) {
    std::vector<Query> pairs = queries();
    std::size_t i = 0;
    for (auto _ : state) {
        const Query& q = pairs[i++ % pairs.size()];
        benchmark::DoNotOptimize((q.to - q.from).length());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Bare_StraightLine);

void BM_Nav_Build(benchmark::State& state) {
    bench::BenchEngine e;
    const float side = static_cast<float>(state.range(1));
    const int boxes = buildLevel(e.world(), side, side < 100);
    engine::NavMesh& nav = e.engine().navigation();
    engine::NavMeshSettings settings;
    settings.cellSize = static_cast<float>(state.range(0)) / 100;
    nav.setSettings(settings);
    for (auto _ : state) {
        bool ok = nav.build();
        if (!ok || !nav.hasMesh()) return state.SkipWithError("build failed");
    }
    state.counters["polygons"] = nav.polygonCount();
    state.counters["boxes"] = boxes;
}
BENCHMARK(BM_Nav_Build)
    ->Unit(benchmark::kMillisecond)
    ->Args({30, 40})
    ->Args({25, 100})
    ->Args({30, 100})
    ->Args({40, 100})
    ->Args({50, 100});

}  // namespace
