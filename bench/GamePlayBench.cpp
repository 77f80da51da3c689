// The shipped gameplay scene, level 0, played headless.
//
//   Frame/N: one whole frame (HeadlessDriver::step, 60 frames a second of real time, time scale 1)
//   of level 0 in play -- objective accepted, the player standing at the start with the
//   navigation line showing towards the school gate -- with N extra background characters. They
//   are spawned as the scene's CharacterSpawner spawns its own: its character templates
//   (charactersArray: StudentBoy, StudentGirl, Teacher, in turn) instantiated under its clone
//   root, the Rigidbody made kinematic (the templates carry a capsule), the Animator given the
//   controller's state machine and an "Anim" value (1..16 in turn, so each sits in its own
//   state). They stand on a 20 x 10 grid, 1.2 m by 1.5 m apart, in an open corner of the level
//   floor. The level's own five characters are there in every run. Baseline in the same run:
//   N = 0, the same frame without the extra characters, so the ratio is what 200 characters cost
//   on top of the level. Target: <= 300 us per frame at N = 200.
//
//   Where the time goes, measured inside the timed frames: a probe component, the last of every
//   phase list, stamps the end of the fixedUpdate phase, the fixed-step hook stamps the end of the
//   physics step, and the probe stamps the end of the update and lateUpdate phases. Counters, in
//   us per frame: physics_us (PhysicsWorld::step, 50 steps a second over 60 frames), fixed_us
//   (starts and the fixedUpdate phase), update_us (the update phase, the navigation line's
//   update among them), late_us (routines and the lateUpdate phase), end_us (end of frame).
//   nav_us is the navigation line's path recomputation (once per second of game time) spread
//   over all frames: the update phase of the frames that recomputed, less that of the others,
//   times the recomputations, over the frames; recompute_us is that difference per recomputation. BM_Diag_NavLineRecompute times
//   the same recomputation on its own (the line's update with its once-a-second timer run out).
//
//   Level0ToComplete: headless simulation speed of level 0 from the scene's load to the result
//   scene: open GamePlay with SelectedLevel 0, accept the objective, walk the player to the
//   three targets with PlayerMover::walkToObject (each walk ends when the target's trigger has
//   run), and step until GameComplete has opened and run its first frame. Counters: game_s and
//   real_s (simulated game and real seconds of the run), frames, wall_ms (the run, load
//   included), load_ms (the scene's load, its navigation mesh build -- navbuild_ms -- and its
//   first frame), game_x and real_x (simulated seconds per wall second), play_game_x (game
//   seconds per wall second of the frames after the load). Baseline in the same run: BM_Bare_EmptyFrames, as many
//   frames of an engine with nothing loaded. Target: game_x >= 1000.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <string>

#include "BenchEngine.h"
#include "PlayLevel.h"
#include "characters/CharacterSpawner.h"
#include "levelplay/GameController.h"
#include "levelplay/MapLiveNavigationSystem.h"
#include "levelplay/triggers/TargetTrigger.h"
#include "platform/animation/Animator.h"
#include "platform/widgets/Button.h"
#include "platform/navigation/PlayerMover.h"
#include "platform/physics/Rigidbody.h"

namespace {

using Clock = std::chrono::steady_clock;

double since(Clock::time_point from, Clock::time_point to) { return std::chrono::duration<double>(to - from).count(); }

// Opens GamePlay on level 0 and accepts the objective. False with `why` set when it can't.
bool playLevel0(bench::BenchEngine& e, std::string& why) {
    CharacterSpawner::seedRandom(1);
    if (!bench::openLevel(e, 0, why)) return false;
    if (!e.engine().navigation().hasMesh()) return why = "GamePlay has no navigation mesh", false;
    if (!GameController::Instance) return why = "no GameController", false;
    return true;
}

// The scene's CharacterSpawner, for `count` more characters on a grid.
bool spawnCharacters(CharacterSpawner* spawner, int count, std::string& why) {
    if (!spawner || spawner->charactersArray.empty() || !spawner->parent || !spawner->generalAnimator)
        return why = "the scene has no spawner with templates, clone root and animator controller", false;
    CharacterSpawner& s = *spawner;
    for (int i = 0; i < count; ++i) {
        const engine::Ref<engine::GameObject>& chosen = s.charactersArray[static_cast<std::size_t>(i) % s.charactersArray.size()];
        if (!chosen) return why = "a character template is missing", false;
        const engine::Vec3 at{-28.0f + 1.2f * static_cast<float>(i % 20), 0, -28.0f + 1.5f * static_cast<float>(i / 20)};
        engine::GameObject* character =
            engine::world().instantiate(*chosen, at, engine::Quat::fromEuler({0, 0, 0}), s.parent.get());
        auto* body = character->getComponent<engine::Rigidbody>();
        engine::Animator* animator = character->getComponentInChildren<engine::Animator>(true);
        if (!body || !animator) return why = "a template lacks its Rigidbody or Animator", false;
        body->isKinematic = true;
        animator->setController(s.generalAnimator);
        animator->setInteger("Anim", 1 + i % 16);
    }
    return true;
}

// The last of every phase list: stamps the ends of the phases of the frame being timed.
class FrameProbe : public engine::Component {
public:
    MapLiveNavigationSystem* nav = nullptr;
    Clock::time_point mark;  // the end of the last stamped stretch
    double fixedS = 0, physicsS = 0, updateS = 0, lateS = 0;
    bool recomputed = false;
    float lastElapsed = 0;

    void begin(Clock::time_point t) {
        mark = t;
        recomputed = false;
    }
    void stamp(double& into) {
        Clock::time_point now = Clock::now();
        into += since(mark, now);
        mark = now;
    }
    void fixedUpdate() override { stamp(fixedS); }
    void afterPhysicsStep() { stamp(physicsS); }
    void update() override {
        stamp(updateS);
        if (nav->elapsed < lastElapsed) recomputed = true;  // its timer ran out: a new path
        lastElapsed = nav->elapsed;
    }
    void lateUpdate() override { stamp(lateS); }
};

void BM_GamePlay_Frame(benchmark::State& state) {
    bench::BenchEngine e;
    bench::ErrorCount errors(e.engine().log());
    std::string why;
    if (!playLevel0(e, why)) return state.SkipWithError(why.c_str());
    GameController& gc = *GameController::Instance;
    const int extra = static_cast<int>(state.range(0));
    CharacterSpawner* spawner = e.world().findObjectOfType<CharacterSpawner>();
    const std::size_t before = spawner && spawner->parent ? spawner->parent->children().size() : 0;
    if (!spawnCharacters(spawner, extra, why)) return state.SkipWithError(why.c_str());
    e.driver().step(300);  // five seconds: the opening events are over, everything is live
    MapLiveNavigationSystem* nav = gc.navigationSystem.get();
    if (!nav || !nav->lr || !nav->lr->enabled() || nav->isInRange) return state.SkipWithError("the navigation line is not showing");

    auto* probe = e.world().createObject("Frame probe")->addComponent<FrameProbe>();
    probe->nav = nav;
    probe->lastElapsed = nav->elapsed;
    e.engine().setFixedStepHook([probe](double) { probe->afterPhysicsStep(); });
    e.driver().step();  // the probe goes live
    probe->fixedS = probe->physicsS = probe->updateS = probe->lateS = 0;

    // The recomputation is told apart by the update phase alone: whole frames also differ by
    // their number of physics steps (five in six frames have one), which a once-a-second event
    // always meets at the same place of that cycle.
    double totalS = 0, recomputeUpdatesS = 0, otherUpdatesS = 0, endS = 0;
    std::int64_t recomputes = 0;
    for (auto _ : state) {
        const Clock::time_point t0 = Clock::now();
        const double updateBefore = probe->updateS;
        probe->begin(t0);
        e.driver().step();
        const Clock::time_point t1 = Clock::now();
        endS += since(probe->mark, t1);
        totalS += since(t0, t1);
        const double update = probe->updateS - updateBefore;
        if (probe->recomputed) {
            ++recomputes;
            recomputeUpdatesS += update;
        } else {
            otherUpdatesS += update;
        }
    }
    e.engine().setFixedStepHook(nullptr);
    if (errors.count) return state.SkipWithError("the engine logged errors");
    if (!nav->lr->enabled()) return state.SkipWithError("the navigation line went off during the run");

    const double frames = static_cast<double>(state.iterations());
    const double us = 1e6 / frames;
    const double recomputeExtraS =
        recomputes > 0 && recomputes < state.iterations()
            ? recomputeUpdatesS / static_cast<double>(recomputes) - otherUpdatesS / (frames - static_cast<double>(recomputes))
            : 0;
    state.counters["frame_us"] = totalS * us;
    state.counters["physics_us"] = probe->physicsS * us;
    state.counters["fixed_us"] = probe->fixedS * us;
    state.counters["update_us"] = probe->updateS * us;
    state.counters["late_us"] = probe->lateS * us;
    state.counters["end_us"] = endS * us;
    state.counters["nav_us"] = recomputeExtraS * static_cast<double>(recomputes) * us;
    state.counters["recompute_us"] = recomputeExtraS * 1e6;
    state.counters["recomputes"] = static_cast<double>(recomputes);
    state.counters["characters"] = static_cast<double>(spawner->parent->children().size());
    state.counters["spawned"] = static_cast<double>(spawner->parent->children().size() - before);
    state.counters["bodies"] = static_cast<double>(e.engine().physics().bodyCount());
    state.counters["updates_live"] = static_cast<double>(e.world().liveCount(engine::kUpdate));
}
// 3 000 frames (50 s of game time) a run, within the level's 10-minute timer.
BENCHMARK(BM_GamePlay_Frame)->Arg(0)->Arg(200)->Iterations(3000)->Unit(benchmark::kMicrosecond);

// The navigation line's path recomputation alone, in the same scene (200 extra characters).
void BM_Diag_NavLineRecompute(benchmark::State& state) {
    bench::BenchEngine e;
    std::string why;
    if (!playLevel0(e, why)) return state.SkipWithError(why.c_str());
    GameController& gc = *GameController::Instance;
    if (!spawnCharacters(e.world().findObjectOfType<CharacterSpawner>(), 200, why)) return state.SkipWithError(why.c_str());
    e.driver().step(300);
    MapLiveNavigationSystem* nav = gc.navigationSystem.get();
    if (!nav || !nav->lr || !nav->lr->enabled()) return state.SkipWithError("the navigation line is not showing");
    for (auto _ : state) {
        nav->elapsed = 2;  // past its once-a-second timer: this update computes a path
        nav->update();
        benchmark::DoNotOptimize(nav->corners.data());
    }
    if (nav->corners.size() < 2) return state.SkipWithError("no path");
    state.counters["corners"] = static_cast<double>(nav->corners.size());
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Diag_NavLineRecompute)->Unit(benchmark::kMicrosecond);

// --- simulation speed ---

std::uint64_t gLevelFrames = 0;  // frames of the last level run, for the baseline

struct LevelRun {
    double gameS = 0, realS = 0, wallS = 0, loadS = 0, navBuildS = 0;
    std::uint64_t frames = 0;
    std::string error;
};

LevelRun runLevel0() {
    LevelRun run;
    bench::BenchEngine e;
    bench::ErrorCount errors(e.engine().log());
    const Clock::time_point t0 = Clock::now();
    if (!playLevel0(e, run.error)) return run;
    run.loadS = since(t0, Clock::now());  // includes the first frame
    run.navBuildS = e.engine().navigation().lastBuildMilliseconds() / 1e3;
    GameController& gc = *GameController::Instance;
    engine::HeadlessDriver& d = e.driver();
    engine::GameObject* player = e.world().find("Player");
    auto* mover = player ? player->getComponent<engine::PlayerMover>() : nullptr;
    if (!mover) return run.error = "no PlayerMover on Player", run;
    d.step();
    for (const char* path : {"Level0/SchoolGate", "Level0/Library", "Level0/Gym"}) {
        engine::GameObject* target = e.world().find(path);
        auto* trigger = target ? target->getComponent<TargetTrigger>() : nullptr;
        if (!trigger) return run.error = std::string("no TargetTrigger at ") + path, run;
        if (!mover->walkToObject(target)) return run.error = std::string("no walk to ") + path, run;
        if (!d.stepUntil([&] { return trigger->reached; }, 60 * 60)) return run.error = std::string("never reached ") + path, run;
    }
    if (!gc.hasLevelEnded()) return run.error = "the level did not end at the gym", run;
    auto& scenes = e.engine().scenes();
    if (!d.stepUntil([&] { return scenes.activeSceneName() == "GameComplete"; }, 600))
        return run.error = "GameComplete did not open", run;
    d.step();  // its first frame
    run.wallS = since(t0, Clock::now());
    run.frames = d.frames();
    run.gameS = e.engine().time().time;
    run.realS = e.engine().time().unscaledTime;
    if (GameController::levelCompleteStatus != LevelCompleteStatus::Successful) run.error = "the level was not won";
    if (errors.count) run.error = "the engine logged errors";
    return run;
}

void BM_GamePlay_Level0ToComplete(benchmark::State& state) {
    LevelRun total;
    for (auto _ : state) {
        LevelRun run = runLevel0();
        if (!run.error.empty()) return state.SkipWithError(run.error.c_str());
        state.SetIterationTime(run.wallS);
        total.gameS += run.gameS;
        total.realS += run.realS;
        total.wallS += run.wallS;
        total.loadS += run.loadS;
        total.navBuildS += run.navBuildS;
        total.frames = run.frames;
    }
    gLevelFrames = total.frames;
    const double n = static_cast<double>(state.iterations());
    state.counters["game_s"] = total.gameS / n;
    state.counters["real_s"] = total.realS / n;
    state.counters["frames"] = static_cast<double>(total.frames);
    state.counters["wall_ms"] = total.wallS / n * 1e3;
    state.counters["load_ms"] = total.loadS / n * 1e3;
    state.counters["navbuild_ms"] = total.navBuildS / n * 1e3;
    state.counters["game_x"] = total.gameS / total.wallS;
    state.counters["real_x"] = total.realS / total.wallS;
    // The same with the load left out: the frames of play alone.
    state.counters["play_game_x"] = total.gameS / (total.wallS - total.loadS);
}
BENCHMARK(BM_GamePlay_Level0ToComplete)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_Bare_EmptyFrames(benchmark::State& state) {
    if (gLevelFrames == 0) {  // run on its own: count the level's frames first
        LevelRun run = runLevel0();
        if (!run.error.empty()) return state.SkipWithError(run.error.c_str());
        gLevelFrames = run.frames;
    }
    double wallS = 0;
    for (auto _ : state) {
        bench::BenchEngine e;
        const Clock::time_point t0 = Clock::now();
        e.driver().step(gLevelFrames);
        const double s = since(t0, Clock::now());
        state.SetIterationTime(s);
        wallS += s;
    }
    const double n = static_cast<double>(state.iterations());
    const double simulated = static_cast<double>(gLevelFrames) / 60.0;
    state.counters["frames"] = static_cast<double>(gLevelFrames);
    state.counters["wall_ms"] = wallS / n * 1e3;
    state.counters["game_x"] = simulated * n / wallS;
    state.counters["real_x"] = simulated * n / wallS;
}
BENCHMARK(BM_Bare_EmptyFrames)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
