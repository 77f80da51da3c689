// Chasers, guards and walkers, headless.
//
//   Fight_Frame/N: one whole frame of the shipped fight level (level 3) after the first round
//   has begun, with N = 1 the opponent chasing and the player striking every 0.3 s (attack
//   trigger), or N = 0 the same frame with the opponent idle (its chaser and agent switched off)
//   and no strikes: the baseline of the same run. 400 frames a run, within the first round.
//
//   School_Frame/N: a 100 x 100 m yard with a player walking a circle (moved each frame), 20
//   guards chasing it (ThirdPersonNavMeshFollow on crowd agents) and 200 walkers walking
//   two-point routes (CrowdWalker on crowd agents), all avoiding each other in Detour's crowd,
//   each with a kinematic body and a capsule; N = 1 all of them moving, N = 0 the same objects
//   standing (no chase, no routes). Target: <= 1 ms per frame at N = 1.
//
//   Chasers_PerChaser/N: N chasers (10, 100, 1000) on crowd agents chasing the walking player:
//   the frame's time over N (per_chaser_us) against the same N standing (idle_per_chaser_us),
//   to show that a chaser's path and agent cost stays flat as the crowd grows.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <string>

#include "BenchEngine.h"
#include "PlayLevel.h"
#include "characters/FightHandler.h"
#include "characters/PlayerFightController.h"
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
}
BENCHMARK(BM_Fight_Frame)->Arg(0)->Arg(1)->Iterations(400)->Unit(benchmark::kMicrosecond);

// A yard with a walking player; characters placed on a grid around the middle.
struct Yard {
    bench::BenchEngine e;
    engine::GameObject* player = nullptr;
    double angle = 0;

    Yard() {
        engine::World& w = e.world();
        engine::GameObject* floor = w.createObject("Floor");
        floor->setActive(false);
        floor->transform().setPosition({0, -0.5f, 0});
        floor->addComponent<engine::BoxCollider>()->size = {100, 1, 100};
        floor->setActive(true);
        engine::GameObject* tuning = w.createObject("Tuning");
        tuning->addComponent<FightHandler>();
        player = w.createObject("Player");
        player->setTag("Player");
        player->setActive(false);
        auto* body = player->addComponent<engine::Rigidbody>();
        body->isKinematic = true;
        body->useGravity = false;
        player->addComponent<engine::CapsuleCollider>();
        player->setActive(true);
        e.engine().navigation().build();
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
    void chaser(engine::Vec3 at, bool chasing) {
        engine::GameObject* o = character("Chaser", at, 3);
        auto* c = o->addComponent<ThirdPersonNavMeshFollow>();
        c->isToFindTargets = false;
        c->isFollowing = chasing;
        c->targetTransform = player;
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
    // The player walks a circle of 6 m around the middle, 2 m/s.
    void movePlayer() {
        angle += 2.0 / 6.0 / 60.0;
        player->transform().setPosition({6 * static_cast<float>(std::cos(angle)), 0, 6 * static_cast<float>(std::sin(angle))});
    }
    double timedFrame() {
        movePlayer();
        const Clock::time_point t0 = Clock::now();
        e.driver().step();
        return since(t0, Clock::now());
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

void BM_Chasers_PerChaser(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    auto run = [n](bool chasing, int frames) {
        Yard y;
        const int columns = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(n))));
        for (int i = 0; i < n; ++i) y.chaser(Yard::grid(i, columns, 1.4f, {-22, 0, -22}), chasing);
        for (int i = 0; i < 60; ++i) y.timedFrame();
        double total = 0;
        for (int i = 0; i < frames; ++i) total += y.timedFrame();
        return total / frames;
    };
    double busy = 0, idle = 0;
    for (auto _ : state) {
        busy = run(true, 300);
        idle = run(false, 300);
    }
    state.counters["per_chaser_us"] = busy * 1e6 / n;
    state.counters["idle_per_chaser_us"] = idle * 1e6 / n;
    state.counters["frame_us"] = busy * 1e6;
}
BENCHMARK(BM_Chasers_PerChaser)->Arg(10)->Arg(100)->Arg(1000)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
