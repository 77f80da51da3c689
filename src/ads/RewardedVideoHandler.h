#pragma once
// The rewarded-video flow: an offer of a reward for watching a video in one call. It makes the
// reward the single listener of the facade's completion event, then asks the facade's rewarded
// chain. The listener stays after it has run and is replaced only by the next request, so a
// rewarded ad the facade shows at a later interstitial moment pays it again (level progress
// counts a level video only for the level after the highest unlocked one).
#include "platform/core/Component.h"
#include "platform/core/Registry.h"
#include "ports/RewardedFlow.h"

namespace Trellis {

class RewardedVideoHandler : public engine::Component, public ports::RewardedFlow {
    TRELLIS_CLASS(RewardedVideoHandler)
public:
    // The handler of the open scene; a later one replaces an earlier one, and when it goes the
    // newest one still alive takes over again.
    static inline engine::Ref<RewardedVideoHandler> Instance;

    void awake() override;
    void onDestroy() override;

    // `coinsCount` coins through the wallet and the success sound, for a video watched to the end.
    // A negative offer is refused with a logged error and asks for no video.
    void AddCoinsOnVideoReward(int coinsCount) override;
    // One more watched video for the level selection's shown level, if a level pager exists then.
    void ShowLevelUnlockRewarded() override;
    void removePreviousListeners();
};

}  // namespace Trellis
