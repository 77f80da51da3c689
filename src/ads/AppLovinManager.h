#pragma once
// The second ad network's manager: initialises its SDK, keeps one interstitial, one rewarded video
// and one app-open ad loaded, and keeps a status table of its three banner units (two strips and a
// medium rectangle) so the banner manager can show them where a first-network banner failed.
//
// Retries:
//   interstitial and rewarded: each failure waits 2^min(6, failures) s of *game* time before the
//     next load (2, 4, ..., 64, 64 ...), forever; a load resets the count. Closed or failed to
//     show: loaded again at once.
//   banners and MREC: reloaded at once after a failure, at most five times per creation; then the
//     unit stays given up until the banner manager creates it again for a slot.
//   app-open: failures aren't retried; the next readiness question that finds it not ready loads.
// Nothing loads before the SDK reports itself initialised, so until then nothing is ready.
#include <string>
#include <vector>

#include "ads/AdsSettings.h"
#include "platform/adsdk/SecondNetworkSdk.h"
#include "platform/core/Component.h"
#include "platform/core/Registry.h"
#include "ports/SecondNetworkAds.h"
#include "ports/SecondNetworkAppOpen.h"

namespace Trellis {

class AppLovinManager : public engine::Component,
                        public ports::SecondNetworkAds,
                        public ports::SecondNetworkAppOpen {
    TRELLIS_CLASS(AppLovinManager)
public:
    enum class Ad_Type_Name { Banner_1 = 0, Banner_2 = 1, MREC = 2 };
    enum class Ads_Type { App_Open = 0, Interstitial = 1, Rewarded = 2 };

    // One banner unit's bookkeeping.
    class AdStatus {
    public:
        Ad_Type_Name adTypeName = Ad_Type_Name::Banner_1;
        std::string adUnitId;           // fixed when the manager is created
        bool isLoaded = false;          // loaded at least once this run; never cleared
        bool isShowing = false;
        bool isLoadingFailed = false;   // the last load failed
        bool isCreated = false;
        BannerPreLoadSetting currentSetting;  // only its size and position are used
        int attemptsToLoad = 0;         // failures since the last load or creation

        bool isBox() const { return adTypeName == Ad_Type_Name::MREC; }
        // Created for the slot's size and position, loaded, and the last load didn't fail.
        bool isAvailableFor(const BannerPreLoadSetting& slot) const;
        void ShowAd();
        void HideAd();
    };

    static inline engine::Ref<AppLovinManager> Instance;  // the last one created

    std::vector<AdStatus> adStatusList;  // Banner_1, Banner_2, MREC
    bool isAppOpenShowing = false;
    int retryAttempt = 0;          // consecutive interstitial failures
    int rewardedRetryAttempt = 0;  // consecutive rewarded failures

    static std::string GetAdUnitId(Ad_Type_Name name);
    static std::string GetAdUnitId(Ads_Type type);
    // The second network has no middle position: `Center` (and anything unknown) is top centre.
    static engine::AdViewPosition GetAdviewPostion(AdmobBanner::BannerPosition position);
    static engine::AdViewPosition GetBannerPostion(AdmobBanner::BannerPosition position) {
        return GetAdviewPostion(position);
    }

    void awake() override;
    void onDestroy() override;

    // --- full-screen ads ---
    bool IsInterstitialReady() override;
    void ShowInterstitial() override;
    bool IsRewardedReady() override;
    void ShowRewarded() override;
    // Not ready: also starts a load.
    bool IsAppOpenReady() override;
    void ShowAppOpenAd();
    // The app-open manager's fallback on return to the foreground.
    void ShowAppOpen() override { ShowAppOpenAd(); }
    void LoadInterstitial();
    void LoadRewardedAd();
    void LoadAppOpen();

    // --- banner units ---
    bool IsAdAvailable(const BannerPreLoadSetting& bannerPreLoadSetting);
    // Box slot: the MREC status whatever its state (check IsAdAvailable first); strip slot: the
    // first strip unit available for it, or null.
    AdStatus* GetReadyAd(const BannerPreLoadSetting& bannerPreLoadSetting);
    // The first unit of the slot's kind that is neither on screen nor available for the slot and,
    // unless `isToCheckCreated`, not yet created.
    AdStatus* GetNonReadyAd(const BannerPreLoadSetting& bannerPreLoadSetting, bool isToCheckCreated);
    void createBanner(const BannerPreLoadSetting& bannerPreloadSetting, Ad_Type_Name ad_Type_Name);
    void HideAllBannersMREC();
    AdStatus* GetAdStatusByType(Ad_Type_Name ad_Type_Name);
    AdStatus* GetAdStatusByAdUnitId(const std::string& adUnitId);

private:
    void onSdkInitialized();
    void subscribeViews();
    void subscribeFullScreen();
    void createStartingBanners();
    void onViewLoadFailed(const std::string& adUnitId);
};

}  // namespace Trellis

TRELLIS_ENUM(Trellis::AppLovinManager::Ad_Type_Name, "Banner_1", "Banner_2", "MREC")
TRELLIS_ENUM(Trellis::AppLovinManager::Ads_Type, "App_Open", "Interstitial", "Rewarded")
