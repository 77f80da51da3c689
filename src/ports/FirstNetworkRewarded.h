#pragma once
// The first ad network's rewarded unit: a rewarded video and a rewarded interstitial, each loaded
// in the background. Each flag reads true from the moment its ad loads until it is shown. Showing
// prefers the video; the earned reward is reported through the ad facade's completion event.
namespace ports {

class FirstNetworkRewarded {
public:
    virtual bool isAdmobRewardedAdLoaded() = 0;
    virtual bool isAdmobRewardedInterstitialAdLoaded() = 0;
    // Shows the video when it is flagged loaded, else the rewarded interstitial when that is.
    virtual void ShowAdMobRewardedAd() = 0;

protected:
    ~FirstNetworkRewarded() = default;
};

}  // namespace ports
