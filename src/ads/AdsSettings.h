#pragma once
// The advertising settings: the ad-unit identifiers of both networks, one slot per network and
// ad type, authored as the asset "Ads Settings" and read by every ad component through the static
// getters. Beside it, the records and enumerations that describe banner slots and layouts.
//
// A missing asset, or one of another type, is no error: an in-memory instance with the
// placeholders below is used (every request then fails at the network like any load failure).
// An asset that can't be read is logged with its file by the resources, then the same happens.
#include <memory>
#include <string>
#include <vector>

#include "ads/AdmobBanner.h"
#include "platform/core/Asset.h"
#include "platform/core/Registry.h"
#include "ports/BannerPresets.h"

namespace Trellis {

// One enumeration for the banner layouts: the port's, which the callers of the banner manager use.
using Ads_Preset = ports::Ads_Preset;

// The state of a preloaded first-network banner slot.
enum class LoadedBannerState { None = 0, AdmobFailed = 1, AdmobLoaded = 2 };

// One banner of a layout.
struct BannerSetting {
    AdmobBanner::BannerSize bannerSize = AdmobBanner::BannerSize::Banner;
    AdmobBanner::BannerPosition bannerPosition = AdmobBanner::BannerPosition::TopCenter;
    bool isShowing = false;  // run time only
    static void bind(engine::RecordBuilder<BannerSetting>& b);
};

// One preloaded banner slot of the first network, identified by (size, position).
struct BannerPreLoadSetting {
    AdmobBanner::BannerSize bannerSize = AdmobBanner::BannerSize::Banner;
    AdmobBanner::BannerPosition bannerPosition = AdmobBanner::BannerPosition::TopCenter;
    // The network's banner view made for the slot by the banner manager (run time only); opaque
    // here, so the settings don't depend on the network's interface.
    std::shared_ptr<void> bannerView;
    LoadedBannerState loadedBannerState = LoadedBannerState::None;  // run time only
    static void bind(engine::RecordBuilder<BannerPreLoadSetting>& b);
};

// One named layout: its banners, shown in array order.
struct BannerPresetsSettings {
    Ads_Preset ad_Preset = Ads_Preset::Default;
    std::vector<BannerSetting> allBannerSettings;
    static void bind(engine::RecordBuilder<BannerPresetsSettings>& b);
};

class AdsSettings : public engine::Asset {
    TRELLIS_CLASS(AdsSettings)
public:
    // Used when the asset is created in the authoring tools.
    static constexpr const char* adsSettingsAssetName = "Ads Settings";
    static constexpr const char* adsSettingsPath = "Trellis/Resources";
    static constexpr const char* adsSettingsAssetExtension = ".asset";
    // Each slot's placeholder, which is also its default.
    static constexpr const char* adMobBannerLabel = "ADMOB_BANNER_ID";
    static constexpr const char* appLovinMRECLabel = "APPLOVIN_MREC_ID";
    static constexpr const char* appLovinBannerLabel = "APPLOVIN_BANNER_ID";
    static constexpr const char* appLovinSecondBannerLabel = "APPLOVIN_BANNER_ID_2";
    static constexpr const char* admobInsterstitialLabel = "ADMOB_INSTERSTITIAL_ID";
    static constexpr const char* appLovinInsterstitialLabel = "APPLOVIN_INSTERSTITIAL_ID";
    static constexpr const char* admobSecondInsterstitialLabel = "ADMOB_INSTERSTITIAL_ID_2";
    static constexpr const char* admobRewardedInsterstitialLabel = "ADMOB_REWARDED_INSTERSTITIAL_ID";
    static constexpr const char* admobRewardedLabel = "ADMOB_REWARDED_ID";
    static constexpr const char* appLovinRewardedLabel = "APPLOVIN_REWARDED_ID";
    static constexpr const char* admobAppOpenLabel = "ADMOB_APP_OPEN_ID";
    static constexpr const char* appLovinAppOpenLabel = "APPLOVIN_APP_OPEN_ID";
    static constexpr const char* admobAppIdLabel = "ADMOB_APP_ID";
    static constexpr const char* trellisVersionName = "Version 7.1 \nLast Change Date: 05 September 2024";

    // --- the asset's slots, in declaration order ---
    std::string AdMobBannerId = adMobBannerLabel;
    std::string AppLovinMRECId = appLovinMRECLabel;
    std::string AppLovinBannerId = appLovinBannerLabel;
    std::string AppLovinSecondBannerId = appLovinSecondBannerLabel;
    std::string AdMobInsterstitialId = admobInsterstitialLabel;
    std::string AppLovinInsterstitialId = appLovinInsterstitialLabel;
    std::string AdMobSecondInsterstitialId = admobSecondInsterstitialLabel;
    std::string AdMobRewardedInsterstitialId = admobRewardedInsterstitialLabel;
    std::string AdMobRewardedId = admobRewardedLabel;
    std::string AppLovinRewardedId = appLovinRewardedLabel;
    std::string AdMobAppOpenId = admobAppOpenLabel;
    std::string AppLovinAppOpenId = appLovinAppOpenLabel;
    std::string AdMobAppId = admobAppIdLabel;  // handed to the network at build time; no run-time reader

    static std::string getTrellisVersion() { return trellisVersionName; }

    // --- static getters; setters work on the single instance whatever object they're called on ---
    static const std::string& getAdmobBannerId() { return Instance().AdMobBannerId; }
    static const std::string& getAppLovinMRECId() { return Instance().AppLovinMRECId; }
    static const std::string& getAppLovinBannerId() { return Instance().AppLovinBannerId; }
    static const std::string& getAppLovinSecondBannerId() { return Instance().AppLovinSecondBannerId; }
    static const std::string& getAdmobInsterstitialId() { return Instance().AdMobInsterstitialId; }
    static const std::string& getAppLovinInsterstitialId() { return Instance().AppLovinInsterstitialId; }
    static const std::string& getAdmobSecondInsterstitialId() { return Instance().AdMobSecondInsterstitialId; }
    static const std::string& getAdmobRewardedInsterstitialId() { return Instance().AdMobRewardedInsterstitialId; }
    static const std::string& getAdmobRewardedId() { return Instance().AdMobRewardedId; }
    static const std::string& getAppLovinRewardedId() { return Instance().AppLovinRewardedId; }
    static const std::string& getAdmobAppOpenId() { return Instance().AdMobAppOpenId; }
    static const std::string& getAppLovinAppOpenId() { return Instance().AppLovinAppOpenId; }
    static const std::string& getAdmobAppId() { return Instance().AdMobAppId; }

    void SetAdmobBannerId(const std::string& id) { assign(&AdsSettings::AdMobBannerId, id); }
    void SetAppLovinMRECId(const std::string& id) { assign(&AdsSettings::AppLovinMRECId, id); }
    void SetAppLovinBannerId(const std::string& id) { assign(&AdsSettings::AppLovinBannerId, id); }
    void SetAppLovinSecondBannerId(const std::string& id) { assign(&AdsSettings::AppLovinSecondBannerId, id); }
    void SetAdmobInsterstitialId(const std::string& id) { assign(&AdsSettings::AdMobInsterstitialId, id); }
    void SetAppLovinInsterstitialId(const std::string& id) { assign(&AdsSettings::AppLovinInsterstitialId, id); }
    void SetAdmobSecondInsterstitialId(const std::string& id) { assign(&AdsSettings::AdMobSecondInsterstitialId, id); }
    void SetAdmobRewardedInsterstitialId(const std::string& id) { assign(&AdsSettings::AdMobRewardedInsterstitialId, id); }
    void SetAdmobRewardedId(const std::string& id) { assign(&AdsSettings::AdMobRewardedId, id); }
    void SetAppLovinRewardedId(const std::string& id) { assign(&AdsSettings::AppLovinRewardedId, id); }
    void SetAdmobAppOpenId(const std::string& id) { assign(&AdsSettings::AdMobAppOpenId, id); }
    void SetAppLovinAppOpenId(const std::string& id) { assign(&AdsSettings::AppLovinAppOpenId, id); }

    // Authoring-tool operations; nothing at run time.
    void DirtyEditor() {}
    void DefineSymbols() {}
    void RemoveSymbols() {}

    // The single instance of the current engine, loaded on first use. Public for the setters'
    // callers (tools, tests).
    static AdsSettings& Instance();
    // How many times a setter actually changed a value (one with the stored value doesn't).
    static int changeCount();

private:
    void assign(std::string AdsSettings::*member, const std::string& id);
};

}  // namespace Trellis

TRELLIS_ENUM(Trellis::LoadedBannerState, "None", "AdmobFailed", "AdmobLoaded")
TRELLIS_ENUM(ports::Ads_Preset, "Default", "Preset_1", "Preset_2", "Preset_3")
