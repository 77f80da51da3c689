#pragma once
// The second ad network's full-screen units, provided by its manager: readiness and show of the
// interstitial and of the rewarded video. A reward earned is reported through the ad facade's
// completion event.
namespace ports {

class SecondNetworkAds {
public:
    virtual bool IsInterstitialReady() = 0;
    virtual void ShowInterstitial() = 0;
    virtual bool IsRewardedReady() = 0;
    virtual void ShowRewarded() = 0;

protected:
    ~SecondNetworkAds() = default;
};

}  // namespace ports
