#pragma once
// The first network's two interstitial units, independent of each other: each keeps one ad loaded
// in the background, reloads after it has been shown, and shows on request from the ad facade.
//
//   slot: empty -> loading -> loaded -> on screen -> (closed) loading ...
//
// A load that fails is asked again after 5 s of game time (a named delayed call, so it stretches
// at the pause time scale), without limit. While an ad is on screen every banner is hidden; when it
// closes the current layout's banners come back only if the request said so. An ad that fails to
// open hands the moment to the promotion interstitial. A held ad that expired or failed to open is
// replaced the next time the slot is asked whether it is loaded (or asked to show).
//
// Lives on a child of the launch scenes' kept ad object; the first one is `Instance`, a later one
// (the launch scene opened again) destroys its parent object, group and all.
#include <memory>
#include <string>

#include "platform/adsdk/FirstNetworkSdk.h"
#include "platform/core/Component.h"
#include "platform/core/Registry.h"
#include "ports/FirstNetworkInterstitials.h"

namespace Trellis {

class AdmobInterstitial : public engine::Component, public ports::FirstNetworkInterstitials {
    TRELLIS_CLASS(AdmobInterstitial)
public:
    static inline engine::Ref<AdmobInterstitial> Instance;

    // Copied from "Ads Settings" when the component starts.
    std::string interstitialAdId;
    std::string secondInterstitialAdId;
    std::shared_ptr<engine::InterstitialAd> interstitial;
    std::shared_ptr<engine::InterstitialAd> secondInterstitial;
    // The banner flag of the interstitial now on screen (both slots share it).
    bool isToShowBannersAfterInterstitial = false;

    void awake() override;
    void start() override;
    void onDestroy() override;

    bool isInterstitialLoaded() override;
    bool isSecondInterstitialLoaded() override;
    // Shows the slot's ad when it can be shown; otherwise starts loading that slot and shows nothing
    // (nothing at all while the slot's ad is on screen).
    void ShowInsterstitial(bool showBannerAfterInterstitial) override;
    void ShowSecondInsterstitial(bool showBannerAfterInterstitial) override;
    // (Re)load one slot; also the targets of the delayed retries.
    void requestAdInterstitial();
    void requestSecondAdInterstitial();

private:
    enum class Slot { First, Second };
    std::shared_ptr<engine::InterstitialAd>& held(Slot s) { return s == Slot::First ? interstitial : secondInterstitial; }
    void load(Slot s);
    void subscribe(Slot s, engine::InterstitialAd& ad);
    bool showable(Slot s) { return held(s) && held(s)->canShowAd(); }
    // A held ad that can no longer be shown and is not on screen (it expired, or failed to open)
    // is replaced when the slot is asked about: the facade never asks such a slot to show, so it
    // would otherwise stay empty for the run.
    bool loadedOrReplaced(Slot s);
    bool onScreen_[2] = {false, false};
};

}  // namespace Trellis
