// The aiming games, headless.
//
//   Slingshot_Shot/N: the shipped slingshot level (level 6) in play. A run is 200 shots, each at a
//   fresh pane (a copy of the level's first pane, placed outside the timed stretch), 40 frames
//   apart: the frame of the shot (the aiming ray, the counters), the frame 0.5 s later that
//   shatters the pane (its destruction, the shards' particle system started, the sound object
//   shown) and launches the stone, and the frames between, with the stones in flight. N = 1 shoots;
//   N = 0 runs the same frames with no shot: the idle frame of the same scene, the baseline.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>

#include "BenchEngine.h"
#include "PlayLevel.h"
#include "minigames/SlingShotHandler.h"
#include "platform/core/GameObject.h"
#include "platform/widgets/Button.h"

namespace {

using Clock = std::chrono::steady_clock;
double since(Clock::time_point from, Clock::time_point to) { return std::chrono::duration<double>(to - from).count(); }

constexpr int kFramesPerShot = 40;
constexpr int kShatterFrame = 30;  // 0.5 s at 60 frames a second

void BM_Slingshot_Shot(benchmark::State& state) {
    const bool shooting = state.range(0) == 1;
    bench::BenchEngine e;
    bench::ErrorCount errors{e.engine().log()};
    if (std::string why; !bench::openLevel(e, 8, why)) return state.SkipWithError(why.c_str());
    e.driver().step();
    engine::GameObject* slingObject = e.world().find("Level8/Slingshot");
    engine::GameObject* pane = e.world().find("Level8/Greenhouse/Panes/Pane1");
    engine::GameObject* spawn = e.world().find("Level8/Spawn");
    auto* sling = slingObject ? slingObject->getComponent<SlingShotHandler>() : nullptr;
    if (!sling || !pane || !spawn) return state.SkipWithError("the slingshot level is not as expected");
    // Never won nor out of shots within a run: the counts are reset before every shot.
    sling->targetCount = 1 << 30;
    // A prototype of the pane, kept inactive: each shot gets a fresh copy where the first stood.
    const engine::Vec3 at = pane->transform().position();
    const engine::Quat turn = pane->transform().rotation();
    engine::GameObject* proto = e.world().instantiate(*pane, at, turn);
    proto->setActive(false);
    e.world().destroy(pane);
    const engine::Vec3 d = at - spawn->transform().position();
    constexpr float kDeg = 57.29578f;
    spawn->transform().setEulerAngles({-std::atan2(d.y, std::hypot(d.x, d.z)) * kDeg, std::atan2(d.x, d.z) * kDeg, 0});
    for (int i = 0; i < 30; ++i) e.driver().step();

    double shotFrame = 0, shatterFrame = 0, otherFrames = 0;
    std::int64_t broken = 0;
    for (auto _ : state) {
        state.PauseTiming();
        engine::GameObject* target = e.world().instantiate(*proto, at, turn);
        target->setActive(true);
        sling->currentBallsCount = 0;
        state.ResumeTiming();
        if (shooting) sling->hitBallButtonClicked();
        for (int f = 0; f < kFramesPerShot; ++f) {
            const Clock::time_point t0 = Clock::now();
            e.driver().step();
            const double dt = since(t0, Clock::now());
            if (f == 0) shotFrame += dt;
            else if (f == kShatterFrame) shatterFrame += dt;
            else otherFrames += dt;
        }
        state.PauseTiming();
        if (!shooting) e.world().destroy(target);
        e.driver().step();
        state.ResumeTiming();
    }
    broken = sling->hitsTarget;
    if (errors.count) return state.SkipWithError("the engine logged errors");
    const double n = static_cast<double>(state.iterations());
    state.counters["shot_frame_us"] = shotFrame * 1e6 / n;
    state.counters["shatter_frame_us"] = shatterFrame * 1e6 / n;
    state.counters["other_frame_us"] = otherFrames * 1e6 / (n * (kFramesPerShot - 2));
    state.counters["shot_us"] = (shotFrame + shatterFrame + otherFrames) * 1e6 / n;
    state.counters["panes_broken"] = static_cast<double>(broken);
}
BENCHMARK(BM_Slingshot_Shot)->Arg(0)->Arg(1)->Iterations(200)->Unit(benchmark::kMicrosecond);

}  // namespace
