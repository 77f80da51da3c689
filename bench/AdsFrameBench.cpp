// What the ad system costs a gameplay frame.
//
//   Frame/1: one whole frame (HeadlessDriver::step, 60 frames a second, time scale 1) of level 0
//   in play -- objective accepted, the navigation line showing -- with the ad system live: the
//   launch went through StartupLoading, so the kept ad object (facade, rewarded flow, both
//   networks' units, the app-open manager, the banner manager with its three preloaded views, the
//   second network's manager) is there, the simulated networks answer on the main-thread queue,
//   and the scene's banner layout (Default, a strip at the top) is up. The shipped ids fill.
//   Baseline in the same run, Frame/0: the same frame with GamePlay opened directly, so no ad
//   object exists and every ad moment is skipped. Frame/2: as Frame/1, and the facade is asked
//   for an interstitial once a second (CallAds: the 0.5 s real-time routine, the chain's judgement,
//   a show, the simulated network's open and close, the unit's reload), so the decisions
//   themselves are inside the timed frames. Target: no measurable difference (within the noise of
//   the runs, a few per cent). The launch also keeps the promotion object; Frame/1 and Frame/2
//   destroy it once in the main menu so they measure the ad system alone, and Frame/3 keeps both
//   (ads and promotion: lists, cache, internet check, icon), reported without a target.
//
//   Counters: frame_us (wall time per frame), ad_objects (live components of the kept ad object),
//   requests (ad requests the networks were asked during the timed frames).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <string>

#include "BenchEngine.h"
#include "PlayLevel.h"
#include "ads/AdsHandler.h"
#include "levelplay/GameController.h"
#include "platform/sims/AdSimulation.h"
#include "platform/widgets/Button.h"

namespace {

using Clock = std::chrono::steady_clock;

bool openLevel0(bench::BenchEngine& e, bool withAds, bool withPromotion, std::string& why) {
    engine::SceneManager& sm = e.engine().scenes();
    if (withAds) {
        if (!sm.openNow("StartupLoading")) return why = "StartupLoading did not open", false;
        if (!e.driver().stepUntil([&] { return sm.activeSceneName() == "MainMenu"; }, 60 * 10))
            return why = "the launch never reached the main menu", false;
        if (!Trellis::AdsHandler::Instance) return why = "no ad object after the launch", false;
        if (!withPromotion)
            if (engine::GameObject* promotion = e.world().find("Promotion")) e.world().destroy(promotion);
    }
    if (!bench::openLevel(e, 0, why)) return false;
    if (!GameController::Instance) return why = "no GameController", false;
    return true;
}

void BM_AdsFrame(benchmark::State& state) {
    bench::BenchEngine e;
    const bool withAds = state.range(0) != 0;
    std::string why;
    if (!openLevel0(e, withAds, state.range(0) == 3, why)) return state.SkipWithError(why.c_str());
    e.driver().step(600);  // ten seconds: the launch's app-open ad has come and gone, loads answered
    if (withAds && !Trellis::AdsHandler::Instance) return state.SkipWithError("the ad object went away");
    const bool askEverySecond = state.range(0) == 2;
    const std::size_t requestsBefore = engine::adSimulation().requests().size();
    double totalS = 0;
    std::int64_t frame = 0;
    for (auto _ : state) {
        const Clock::time_point t0 = Clock::now();
        if (askEverySecond && frame++ % 60 == 0) Trellis::AdsHandler::Instance->CallAds();
        e.driver().step();
        totalS += std::chrono::duration<double>(Clock::now() - t0).count();
    }
    state.counters["frame_us"] = totalS * 1e6 / static_cast<double>(state.iterations());
    state.counters["requests"] = static_cast<double>(engine::adSimulation().requests().size() - requestsBefore);
    engine::GameObject* group = withAds ? Trellis::AdsHandler::Instance->gameObject() : nullptr;
    std::size_t components = 0;
    if (group) {
        components += group->components().size();
        for (engine::GameObject* child : group->children()) components += child->components().size();
    }
    state.counters["ad_objects"] = static_cast<double>(components);
}
// 20 000 frames (333 s of game time) a run, within the level's 10-minute timer: a frame is a few
// microseconds, and shorter runs are all noise.
BENCHMARK(BM_AdsFrame)->Arg(0)->Arg(1)->Arg(2)->Arg(3)->Iterations(20000)->Unit(benchmark::kMicrosecond);

}  // namespace
