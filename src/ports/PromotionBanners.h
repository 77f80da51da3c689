#pragma once
// The cross-promotion's banner units as the banner manager reaches them: the box promotion that
// stands in for a box slot no network fills, the custom banners hidden with every banner, and
// whether the promotion interstitial is on screen (no banners then). Positions are the banner
// position enumeration's values (TopCenter 0 ... Center 6).
namespace ports {

class PromotionBoxBanner {
public:
    virtual void showBoxBannerCrossPromotion(int position) = 0;
    virtual void HideCrossPromotion() = 0;
    virtual bool isShowingPromoObject() const = 0;

protected:
    ~PromotionBoxBanner() = default;
};

class PromotionCustomBanners {
public:
    virtual void HideCrossPromotion() = 0;

protected:
    ~PromotionCustomBanners() = default;
};

class PromotionInterstitialState {
public:
    virtual bool isShowingInterstitialCrossPromotion() const = 0;

protected:
    ~PromotionInterstitialState() = default;
};

}  // namespace ports
