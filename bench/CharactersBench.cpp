// Chasers, guards and walkers, headless.
//
//   Fight_Frame/N: one whole frame of the shipped fight level (level 3) after the first round
//   has begun, with the level's crowd (twelve spectators round the ring, each cheering a random
//   variant), with N = 1 the opponent chasing and the player striking every 0.3 s (attack
//   trigger), or N = 0 the same frame with the opponent idle (its chaser and agent switched off)
//   and no strikes: the baseline of the same run. 400 frames a run, within the first round.
//
//   School_Frame/N: a 100 x 100 m yard with a player walking a circle (moved each frame), 20
//   guards chasing it (ThirdPersonNavMeshFollow on crowd agents) and 200 walkers walking
//   two-point routes (CrowdWalker on crowd agents), all avoiding each other in Detour's crowd,
//   each with a kinematic body and a capsule; N = 1 all of them moving, N = 0 the same objects
//   standing (no chase, no routes). Target: <= 1 ms per frame at N = 1.
//
//   Chasers_PerChaser/N: N chasers (10, 100, 1000) on crowd agents, ten to a target, the targets
//   spread over a yard that grows with N (one 24 m square per group, so 240 x 240 m at 1000), as
//   a level with that many chasers would have them: the frame's time over N (per_chaser_us)
//   against the same N standing (idle_per_chaser_us), to show that a chaser's path and agent cost
//   stays flat as the crowd grows.
//
//   Diag_Chasers_OnePlayer/N: the earlier layout, every chaser after one player on a 100 x 100 m
//   yard: the pack around the player grows with N, and with it each agent's neighbour and
//   avoidance work. Not a target; it shows what density, not the number of chasers, costs.
#include <benchmark/benchmark.h>

#include <chrono>
#include <ctime>
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "BenchEngine.h"
#include "PlayLevel.h"
#include "characters/FightHandler.h"
#include "characters/PlayerFightController.h"
#include "characters/RandomBehaviour.h"
#include "characters/RoundControl.h"
#include "characters/ThirdPersonNavMeshFollow.h"
#include "platform/animation/Animator.h"
#include "platform/navigation/CrowdWalker.h"
#include "platform/navigation/NavMeshAgent.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/widgets/Button.h"

namespace {

using Clock = std::chrono::steady_clock;
double since(Clock::time_point from, Clock::time_point to) { return std::chrono::duration<double>(to - from).count(); }

// Seconds of CPU time this thread has used. The yard's frames are timed on it as well as on the
// wall clock: a frame is the main thread's work alone, and on a shared machine the wall clock also
// counts other programs' turns on the core, which grow with a longer run (1000 chasers).
double threadCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

void BM_Fight_Frame(benchmark::State& state) {
    const bool live = state.range(0) == 1;
    bench::BenchEngine e;
    bench::ErrorCount errors{e.engine().log()};
    if (std::string why; !bench::openLevel(e, 3, why)) return state.SkipWithError(why.c_str());
    e.driver().step();
    RoundControl* rounds = RoundControl::Instance.get();
    if (!rounds || !rounds->InstantiatedEnemy) return state.SkipWithError("the first round did not begin");
    engine::GameObject* foe = rounds->InstantiatedEnemy.get();
    if (!live) {
        foe->getComponent<ThirdPersonNavMeshFollow>()->setEnabled(false);
        foe->getComponent<engine::NavMeshAgent>()->setEnabled(false);
    }
    PlayerFightController* player = PlayerFightController::Instance.get();
    const std::size_t crowd = e.world().findObjectsOfType<RandomBehaviour>().size();
    if (crowd == 0) return state.SkipWithError("the level's crowd is missing");
    for (int i = 0; i < 30; ++i) e.driver().step();
    double total = 0;
    std::int64_t frame = 0;
    for (auto _ : state) {
        if (live && frame % 18 == 0 && player) player->attackBtnClicked();
        ++frame;
        const Clock::time_point t0 = Clock::now();
        e.driver().step();
        total += since(t0, Clock::now());
    }
    if (errors.count) return state.SkipWithError("the engine logged errors");
    state.counters["frame_us"] = total * 1e6 / static_cast<double>(state.iterations());
    state.counters["player_health"] = player ? player->playerHealth : 0;
    state.counters["crowd"] = static_cast<double>(crowd);
}
BENCHMARK(BM_Fight_Frame)->Arg(0)->Arg(1)->Iterations(400)->Unit(benchmark::kMicrosecond);

// A yard with walking targets (the first is the player); characters placed on grids.
struct Yard {
    struct Walk {
        engine::GameObject* who;
        engine::Vec3 centre;
        double angle;
    };
    bench::BenchEngine e;
    engine::GameObject* player = nullptr;
    std::vector<Walk> walks;

    explicit Yard(float side = 100) {
        engine::World& w = e.world();
        engine::GameObject* floor = w.createObject("Floor");
        floor->setActive(false);
        floor->transform().setPosition({0, -0.5f, 0});
        floor->addComponent<engine::BoxCollider>()->size = {side, 1, side};
        floor->setActive(true);
        engine::GameObject* tuning = w.createObject("Tuning");
        tuning->addComponent<FightHandler>();
        player = target({0, 0, 0}, 0);
        player->setTag("Player");
        e.engine().navigation().build();
    }
    // A kinematic capsule that walks a circle of 6 m round `centre` at 2 m/s, from `phase`.
    engine::GameObject* target(engine::Vec3 centre, double phase) {
        engine::GameObject* o = e.world().createObject("Target");
        o->setActive(false);
        auto* body = o->addComponent<engine::Rigidbody>();
        body->isKinematic = true;
        body->useGravity = false;
        o->addComponent<engine::CapsuleCollider>();
        o->setActive(true);
        walks.push_back({o, centre, phase});
        return o;
    }
    // A character with a kinematic body, a capsule and an agent of the crowd.
    engine::GameObject* character(const std::string& name, engine::Vec3 at, float speed) {
        engine::GameObject* o = e.world().createObject(name);
        o->setActive(false);
        o->transform().setPosition(at);
        auto* body = o->addComponent<engine::Rigidbody>();
        body->isKinematic = true;
        body->useGravity = false;
        auto* capsule = o->addComponent<engine::CapsuleCollider>();
        capsule->radius = 0.3f;
        capsule->height = 1.7f;
        capsule->center = {0, 0.85f, 0};
        auto* agent = o->addComponent<engine::NavMeshAgent>();
        agent->speed = speed;
        agent->avoidOthers = true;
        agent->radius = 0.35f;
        return o;
    }
    void chaser(engine::Vec3 at, bool chasing, engine::GameObject* after = nullptr) {
        engine::GameObject* o = character("Chaser", at, 3);
        auto* c = o->addComponent<ThirdPersonNavMeshFollow>();
        c->isToFindTargets = false;
        c->isFollowing = chasing;
        c->targetTransform = after ? after : player;
        o->setActive(true);
    }
    void walker(engine::Vec3 at, bool walking) {
        engine::GameObject* o = character("Walker", at, 1.5f);
        auto* w = o->addComponent<engine::CrowdWalker>();
        w->waypoints = {at, at + engine::Vec3{0, 0, at.x > 0 ? -12.0f : 12.0f}};
        w->isWalking = walking;
        o->setActive(true);
    }
    static engine::Vec3 grid(int i, int columns, float spacing, engine::Vec3 origin) {
        return origin + engine::Vec3{spacing * static_cast<float>(i % columns), 0, spacing * static_cast<float>(i / columns)};
    }
    void moveTargets() {
        for (Walk& w : walks) {
            w.angle += 2.0 / 6.0 / 60.0;
            w.who->transform().setPosition(w.centre + engine::Vec3{6 * static_cast<float>(std::cos(w.angle)), 0,
                                                                   6 * static_cast<float>(std::sin(w.angle))});
        }
    }
    double cpu = 0;  // CPU seconds of the frames timed so far
    double timedFrame() {
        moveTargets();
        const double c0 = threadCpuSeconds();
        const Clock::time_point t0 = Clock::now();
        e.driver().step();
        const double wall = since(t0, Clock::now());
        cpu += threadCpuSeconds() - c0;
        return wall;
    }
};

void BM_School_Frame(benchmark::State& state) {
    const bool live = state.range(0) == 1;
    Yard y;
    bench::ErrorCount errors{y.e.engine().log()};
    for (int i = 0; i < 20; ++i) y.chaser(Yard::grid(i, 10, 3, {-14, 0, 20}), live);
    for (int i = 0; i < 200; ++i) y.walker(Yard::grid(i, 20, 2.2f, {-22, 0, -30}), live);
    for (int i = 0; i < 60; ++i) y.timedFrame();
    double total = 0;
    for (auto _ : state) total += y.timedFrame();
    if (errors.count) return state.SkipWithError("the engine logged errors");
    state.counters["frame_us"] = total * 1e6 / static_cast<double>(state.iterations());
    state.counters["crowd_agents"] = y.e.engine().navigation().crowdAgentCount();
}
BENCHMARK(BM_School_Frame)->Arg(0)->Arg(1)->Iterations(600)->Unit(benchmark::kMicrosecond);

// The mean wall and CPU time of `frames` frames after 60 to settle; `place` fills the yard.
struct Mean {
    double wall = 0, cpu = 0;
};
template <class Place>
Mean meanFrame(float side, int frames, Place place) {
    Yard y{side};
    place(y);
    for (int i = 0; i < 60; ++i) y.timedFrame();
    y.cpu = 0;
    double total = 0;
    for (int i = 0; i < frames; ++i) total += y.timedFrame();
    return {total / frames, y.cpu / frames};
}

void perChaserCounters(benchmark::State& state, int n, Mean busy, Mean idle) {
    state.counters["per_chaser_us"] = busy.wall * 1e6 / n;
    state.counters["idle_per_chaser_us"] = idle.wall * 1e6 / n;
    state.counters["per_chaser_cpu_us"] = busy.cpu * 1e6 / n;
    state.counters["idle_per_chaser_cpu_us"] = idle.cpu * 1e6 / n;
    state.counters["frame_us"] = busy.wall * 1e6;
}

void BM_Chasers_PerChaser(benchmark::State& state) {
    constexpr int kPerTarget = 10;
    constexpr float kCell = 24;  // metres of yard per group
    const int n = static_cast<int>(state.range(0));
    const int groups = (n + kPerTarget - 1) / kPerTarget;
    const int columns = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(groups))));
    const float side = std::max(100.0f, kCell * static_cast<float>(columns));
    auto place = [&](bool chasing) {
        return [=](Yard& y) {
            for (int g = 0; g < groups; ++g) {
                const engine::Vec3 centre{kCell * (static_cast<float>(g % columns) - 0.5f * static_cast<float>(columns - 1)), 0,
                                          kCell * (static_cast<float>(g / columns) - 0.5f * static_cast<float>(columns - 1))};
                engine::GameObject* target = g == 0 ? y.player : y.target(centre, g * 0.7);
                if (g == 0) y.walks.front().centre = centre;
                for (int k = 0; k < kPerTarget && g * kPerTarget + k < n; ++k)
                    y.chaser(Yard::grid(k, 5, 1.4f, centre + engine::Vec3{-2.8f, 0, -9}), chasing, target);
            }
        };
    };
    Mean busy, idle;
    for (auto _ : state) {
        busy = meanFrame(side, 300, place(true));
        idle = meanFrame(side, 300, place(false));
    }
    perChaserCounters(state, n, busy, idle);
    state.counters["targets"] = groups;
    state.counters["yard_m"] = side;
}
BENCHMARK(BM_Chasers_PerChaser)->Arg(10)->Arg(100)->Arg(1000)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_Diag_Chasers_OnePlayer(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const int columns = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(n))));
    auto place = [=](bool chasing) {
        return [=](Yard& y) {
            for (int i = 0; i < n; ++i) y.chaser(Yard::grid(i, columns, 1.4f, {-22, 0, -22}), chasing);
        };
    };
    Mean busy, idle;
    for (auto _ : state) {
        busy = meanFrame(100, 300, place(true));
        idle = meanFrame(100, 300, place(false));
    }
    perChaserCounters(state, n, busy, idle);
}
BENCHMARK(BM_Diag_Chasers_OnePlayer)->Arg(10)->Arg(100)->Arg(1000)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
