// The disco scene, headless, after its start sequence (the clock running, the dance button up).
//
//   Frame/0: one whole frame (HeadlessDriver::step, 60 frames a second) with nobody tapping: the
//   dancer idles, the stamina bar drains, the clock counts down. The baseline, in the same run.
//   Frame/1: the same frame with the dance button pressed before it (DanceHandler::SpeedUp: a
//   routine stopped and a new one started each frame), so the meter climbs, fills its bars and
//   sets the dancer's "Speed". The progress bar is emptied every 300 frames outside the timed
//   stretch, and the clock put back, so the dance is never won and the clock never runs out.
//   Counter frame_us: microseconds per frame. No target: the figure is what the dance costs on
//   top of the scene.
#include <benchmark/benchmark.h>

#include <string>

#include "BenchEngine.h"
#include "minigames/DanceHandler.h"
#include "minigames/DiscoHandler.h"
#include "platform/widgets/Image.h"

namespace {

void BM_Disco_Frame(benchmark::State& state) {
    const bool dancing = state.range(0) == 1;
    bench::BenchEngine e;
    if (!e.engine().scenes().openNow("Disco")) return state.SkipWithError("the Disco scene did not open");
    e.driver().step(4 * 60);  // past the 3 s start sequence
    DanceHandler* dance = DanceHandler::Instance.get();
    DiscoHandler* disco = DiscoHandler::Instance.get();
    if (!dance || !disco || !disco->TimerOn) return state.SkipWithError("the disco's dance did not start");
    std::int64_t frames = 0;
    for (auto _ : state) {
        if (++frames % 300 == 0) {
            state.PauseTiming();
            if (dance->ProgressBar) dance->ProgressBar->setFillAmount(0);
            disco->currentTime = disco->TotalTime;
            state.ResumeTiming();
        }
        if (dancing) dance->SpeedUp();
        e.driver().step();
    }
    if (dance->isDanceFinished) state.SkipWithError("the dance was won during the run");
    state.counters["frame_us"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * 1e-6, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_Disco_Frame)->Arg(0)->Arg(1)->Iterations(3000);

}  // namespace
