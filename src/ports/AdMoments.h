#pragma once
// The ad facade's moments. Game code names the moment and, for a full-screen ad, whether the
// banners of the current screen come back when it closes; the facade picks the ad (or none) and
// tells the caller nothing, so the caller goes on with its own flow either way.
namespace ports {

class AdMoments {
public:
    virtual void showGameCompleteAd(bool showBannerAfterInsterstitial) = 0;  // level completed: false
    virtual void showGameFailAd(bool showBannerAfterInsterstitial) = 0;      // level failed: true
    virtual void showBackToHomeAd(bool showBannerAfterInsterstitial) = 0;    // loading to the main menu: false
    virtual void showLoadingAd(bool showBannerAfterInsterstitial) = 0;       // loading to play or level selection: false
    virtual void showGamePauseAd(bool showBannerAfterInsterstitial) = 0;     // pause button: true
    // Only after the rewarded flow has registered what the reward is.
    virtual void showRewardedVideoAd() = 0;

protected:
    ~AdMoments() = default;
};

}  // namespace ports
