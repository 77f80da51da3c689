#pragma once
// What each ad moment came to, for a run's summary: the facade reports every moment it was asked
// for and whether one of the networks had an ad ready to show then. Observation only: the facade
// decides nothing by it, and with nobody listening it costs one empty loop.
#include <functional>
#include <string_view>

namespace Trellis {

struct AdMomentTally {
    // "level complete", "level failed", "back to home", "loading", "interstitial", "pause", "rewarded"
    using Hook = std::function<void(std::string_view moment, bool filled)>;
    // The current engine's listeners; each engine starts with none.
    static void subscribe(Hook hook);
    static void record(std::string_view moment, bool filled);
};

}  // namespace Trellis
