#pragma once
// The first network's rewarded unit: a rewarded video and a rewarded interstitial, each kept loaded
// in the background. Each flag reads true from the moment its ad loads until it is shown. Showing
// prefers the video: a video flagged loaded but no longer showable (expired) blocks the rewarded
// interstitial for that request, as the facade chose this unit by the flag.
//
// The first loads come 2 s of game time after the start; a failed load is asked again after 5 s of
// game time, without limit. A reward earned raises AdsHandler::rewardedVideoCompletionEvent and
// loads the next ad of that kind at once; an ad closed early or failing to open loads the next one
// too, so the unit can serve a later request.
//
// Lives on a child of the launch scenes' kept ad object; a duplicate destroys its parent object.
#include <memory>

#include "platform/adsdk/FirstNetworkSdk.h"
#include "platform/core/Component.h"
#include "platform/core/Registry.h"
#include "ports/FirstNetworkRewarded.h"

namespace Trellis {

class AdmobRewarded : public engine::Component, public ports::FirstNetworkRewarded {
    TRELLIS_CLASS(AdmobRewarded)
public:
    static inline engine::Ref<AdmobRewarded> Instance;

    std::shared_ptr<engine::RewardedAd> admobRewardedAd;
    std::shared_ptr<engine::RewardedInterstitialAd> admobRewardedInterstitialAd;
    bool isAdmobRewardedAdLoaded_ = false;
    bool isAdmobRewardedInterstitialAdLoaded_ = false;

    // Read from "Ads Settings" at each load.
    static const std::string& rewardedAdUnit();
    static const std::string& rewardedInterstitialUnit();

    void awake() override;
    void start() override;
    void onDestroy() override;

    bool isAdmobRewardedAdLoaded() override { return isAdmobRewardedAdLoaded_; }
    bool isAdmobRewardedInterstitialAdLoaded() override { return isAdmobRewardedInterstitialAdLoaded_; }
    bool IsAnyOfBothAdmobRewardedLoadded() const { return isAdmobRewardedAdLoaded_ || isAdmobRewardedInterstitialAdLoaded_; }
    void ShowAdMobRewardedAd() override;
    // (Re)load one kind; also the targets of the delayed retries.
    void LoadAdMobRewardedAd();
    void LoadRewardedInterstitialAd();

private:
    // Both kinds, one way: Ad is RewardedAd or RewardedInterstitialAd.
    template <class Ad>
    void load(std::shared_ptr<Ad>& held, bool& loaded, const std::string& id, const char* retry);
    template <class Ad>
    void show(std::shared_ptr<Ad>& held, bool& loaded, void (AdmobRewarded::*reload)());
};

}  // namespace Trellis
