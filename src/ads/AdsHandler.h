#pragma once
// The ad facade: the one object game code asks for a full-screen ad at a fixed moment of play.
// The caller names the moment (and, for an interstitial, whether the banners come back after it);
// the facade shows the first ready ad, trying the networks' units and last the cross-promotion
// interstitial in a fixed order, and tells the caller nothing. It keeps no counters, gaps or
// frequency rules: every request shows the first ready ad.
//
// The units it consults are optional long-lived objects reached through their ports; an absent
// unit counts as one with no ad ready. Orders:
//
//   interstitial chain (level completed / failed, back to home, loading, CallAds): wait 0.5 s of
//     real time (a level has just ended at time scale 0.01), then, judged at that moment:
//     first network's first interstitial, second network's interstitial, first network's second
//     interstitial, first network's rewarded unit (video or rewarded interstitial), promotion.
//   pause chain, at once: second network's interstitial, else promotion. Never the first network.
//   rewarded chain, at once: first network's rewarded video, second network's rewarded video,
//     first network's rewarded interstitial, else nothing.
//
// Rewarded ads of either network report an earned reward through rewardedVideoCompletionEvent,
// whose listener the rewarded flow sets; the facade never clears it.
#include <cstddef>
#include <functional>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Registry.h"
#include "platform/core/Routine.h"
#include "ports/AdMoments.h"

namespace Trellis {

// A parameterless event. Listeners run in the order they were added; one added or removed while
// the event runs takes effect from the next time it is raised.
class CompletionEvent {
public:
    void AddListener(std::function<void()> listener) { listeners_.push_back(std::move(listener)); }
    void RemoveAllListeners() { listeners_.clear(); }
    void Invoke() const;
    std::size_t listenerCount() const { return listeners_.size(); }

private:
    std::vector<std::function<void()>> listeners_;
};

class AdsHandler : public engine::Component, public ports::AdMoments {
    TRELLIS_CLASS(AdsHandler)
public:
    // The first live facade; a later one logs "Already Instance defined" and is never reached.
    static inline engine::Ref<AdsHandler> Instance;
    // Raised once each time a rewarded ad of either network grants its reward. One per engine,
    // made on first use, so a test's listeners never reach the next test.
    static CompletionEvent& rewardedVideoCompletionEvent();

    // The banner flag of the latest interstitial request, handed to the first network's
    // interstitials when one is shown.
    bool isToShowBannerAfterInterstitial = false;

    void awake() override;
    void onDestroy() override;

    void showGameCompleteAd(bool showBannerAfterInsterstitial) override;
    void showGameFailAd(bool showBannerAfterInsterstitial) override;
    void showBackToHomeAd(bool showBannerAfterInsterstitial) override;
    void showLoadingAd(bool showBannerAfterInsterstitial) override;
    void showGamePauseAd(bool showBannerAfterInsterstitial) override;
    void showRewardedVideoAd() override;
    // The promotion interstitial after `delay` seconds when `delay` > 0, else at once; nothing
    // without a promotion controller.
    void showInterstitialCrossPromotion(float delay);
    // The interstitial chain, keeping the banner flag as it is.
    void CallAds();

private:
    // `moment` names the request in the run's tally (AdMomentTally.h).
    void requestInterstitial(bool showBannerAfterInsterstitial, const char* moment);
    // Each request runs its own routine: two requests within the wait show twice if two ads are ready.
    engine::Routine interstitialAfterWait(const char* moment);
    // Whether a network's ad was ready (the promotion doesn't count).
    bool showFirstReadyInterstitial();
};

}  // namespace Trellis
