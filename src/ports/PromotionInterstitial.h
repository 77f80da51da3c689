#pragma once
// The cross-promotion interstitial controller: a full-screen offer of one of the maker's other
// games, the last resort of the ad facade when no network has an ad ready. It restores the
// current banner layout itself when it closes.
namespace ports {

class PromotionInterstitial {
public:
    virtual void showInterstitialCrossPromotion() = 0;
    // The same after `delay` seconds of real time.
    virtual void showInterstitialPromoDelayed(float delay) = 0;

protected:
    ~PromotionInterstitial() = default;
};

}  // namespace ports
