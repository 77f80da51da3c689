#pragma once
// The first ad network's two interstitial slots, provided by its interstitial unit. The ad facade
// asks a slot whether it holds a loaded ad that can be shown before asking it to show, so the
// unit's own fallback (a show with nothing showable starts a load) is never reached from there.
namespace ports {

class FirstNetworkInterstitials {
public:
    virtual bool isInterstitialLoaded() = 0;
    virtual bool isSecondInterstitialLoaded() = 0;
    // The flag says whether the banners of the current layout come back when the ad closes.
    virtual void ShowInsterstitial(bool showBannerAfterInterstitial) = 0;
    virtual void ShowSecondInsterstitial(bool showBannerAfterInterstitial) = 0;

protected:
    ~FirstNetworkInterstitials() = default;
};

}  // namespace ports
