#pragma once
// Hiding and restoring the banners around a full-screen ad, provided by the long-lived banner
// manager: every banner of every source goes while the ad is up, and the current layout's come back
// when it closes (only when the ad's caller asked for them, for interstitials).
namespace ports {

class BannerVisibility {
public:
    virtual void HideAllBanners() = 0;
    virtual void ShowCurrentPresetBanners() = 0;

protected:
    ~BannerVisibility() = default;
};

}  // namespace ports
