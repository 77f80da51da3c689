/*
 * Finds the one settings object that holds the ad ids and registers its fields, getters and
 * setters by name. The first Instance() call in an engine loads the asset, or builds a default
 * object when that gives nothing, and later calls return the same object. assign() changes an id
 * on that object in memory and counts real changes, which changeCount() reports. The pointer, the
 * fallback and the count live together in one Holder per engine.
 */
#include "ads/AdsSettings.h"

#include "platform/runtime/Engine.h"

namespace Trellis {

void BannerSetting::bind(engine::RecordBuilder<BannerSetting>& b) {
    b.field("bannerSize", &BannerSetting::bannerSize).field("bannerPosition", &BannerSetting::bannerPosition);
}

// Same two field names as BannerSetting, but a separate record: a field added to one isn't added
// to the other.
void BannerPreLoadSetting::bind(engine::RecordBuilder<BannerPreLoadSetting>& b) {
    b.field("bannerSize", &BannerPreLoadSetting::bannerSize)
        .field("bannerPosition", &BannerPreLoadSetting::bannerPosition);
}

void BannerPresetsSettings::bind(engine::RecordBuilder<BannerPresetsSettings>& b) {
    b.field("ad_Preset", &BannerPresetsSettings::ad_Preset)
        .field("allBannerSettings", &BannerPresetsSettings::allBannerSettings);
}

TRELLIS_REGISTER(AdsSettings)
void AdsSettings::bind(engine::ClassBuilder<AdsSettings>& b) {
    // Field names are spelled AdMob while the getters and setters below say Admob, so one name
    // can't be derived from the other by just adding a prefix.
    b.field("AdMobBannerId", &AdsSettings::AdMobBannerId)
        .field("AppLovinMRECId", &AdsSettings::AppLovinMRECId)
        .field("AppLovinBannerId", &AdsSettings::AppLovinBannerId)
        .field("AppLovinSecondBannerId", &AdsSettings::AppLovinSecondBannerId)
        .field("AdMobInsterstitialId", &AdsSettings::AdMobInsterstitialId)
        .field("AppLovinInsterstitialId", &AdsSettings::AppLovinInsterstitialId)
        .field("AdMobSecondInsterstitialId", &AdsSettings::AdMobSecondInsterstitialId)
        .field("AdMobRewardedInsterstitialId", &AdsSettings::AdMobRewardedInsterstitialId)
        .field("AdMobRewardedId", &AdsSettings::AdMobRewardedId)
        .field("AppLovinRewardedId", &AdsSettings::AppLovinRewardedId)
        .field("AdMobAppOpenId", &AdsSettings::AdMobAppOpenId)
        .field("AppLovinAppOpenId", &AdsSettings::AppLovinAppOpenId)
        .field("AdMobAppId", &AdsSettings::AdMobAppId);
    // The getters and setters, for input scripts (`call "asset:Ads Settings" ...`).
    b.getter("getTrellisVersion", &AdsSettings::getTrellisVersion)
        .getter("getAdmobBannerId", &AdsSettings::getAdmobBannerId)
        .getter("getAppLovinMRECId", &AdsSettings::getAppLovinMRECId)
        .getter("getAppLovinBannerId", &AdsSettings::getAppLovinBannerId)
        .getter("getAppLovinSecondBannerId", &AdsSettings::getAppLovinSecondBannerId)
        .getter("getAdmobInsterstitialId", &AdsSettings::getAdmobInsterstitialId)
        .getter("getAppLovinInsterstitialId", &AdsSettings::getAppLovinInsterstitialId)
        .getter("getAdmobSecondInsterstitialId", &AdsSettings::getAdmobSecondInsterstitialId)
        .getter("getAdmobRewardedInsterstitialId", &AdsSettings::getAdmobRewardedInsterstitialId)
        .getter("getAdmobRewardedId", &AdsSettings::getAdmobRewardedId)
        .getter("getAppLovinRewardedId", &AdsSettings::getAppLovinRewardedId)
        .getter("getAdmobAppOpenId", &AdsSettings::getAdmobAppOpenId)
        .getter("getAppLovinAppOpenId", &AdsSettings::getAppLovinAppOpenId)
        .getter("getAdmobAppId", &AdsSettings::getAdmobAppId);
    // The app id and the version can be read by name above but have no setter in this list.
    b.op("SetAdmobBannerId", &AdsSettings::SetAdmobBannerId)
        .op("SetAppLovinMRECId", &AdsSettings::SetAppLovinMRECId)
        .op("SetAppLovinBannerId", &AdsSettings::SetAppLovinBannerId)
        .op("SetAppLovinSecondBannerId", &AdsSettings::SetAppLovinSecondBannerId)
        .op("SetAdmobInsterstitialId", &AdsSettings::SetAdmobInsterstitialId)
        .op("SetAppLovinInsterstitialId", &AdsSettings::SetAppLovinInsterstitialId)
        .op("SetAdmobSecondInsterstitialId", &AdsSettings::SetAdmobSecondInsterstitialId)
        .op("SetAdmobRewardedInsterstitialId", &AdsSettings::SetAdmobRewardedInsterstitialId)
        .op("SetAdmobRewardedId", &AdsSettings::SetAdmobRewardedId)
        .op("SetAppLovinRewardedId", &AdsSettings::SetAppLovinRewardedId)
        .op("SetAdmobAppOpenId", &AdsSettings::SetAdmobAppOpenId)
        .op("SetAppLovinAppOpenId", &AdsSettings::SetAppLovinAppOpenId)
        .op("DirtyEditor", &AdsSettings::DirtyEditor)
        .op("DefineSymbols", &AdsSettings::DefineSymbols)
        .op("RemoveSymbols", &AdsSettings::RemoveSymbols);
}

namespace {
// The loaded asset belongs to the engine's resources, so the lookup is kept per engine (each test
// has its own) and made once in a run.
struct Holder {
    // Not owned: points to the loaded asset or to `fallback`; null until the first lookup.
    AdsSettings* instance = nullptr;
    std::unique_ptr<AdsSettings> fallback;
    int changes = 0;
};
}  // namespace

AdsSettings& AdsSettings::Instance() {
    Holder& h = engine::perEngine<Holder>();
    if (h.instance) return *h.instance;
    // Missing or of another type: the placeholders, kept in memory only. A file that doesn't
    // parse or holds a wrong field is logged with its path by the resources before this.
    h.instance = engine::Context::current() ? engine::resources().load<AdsSettings>(adsSettingsAssetName) : nullptr;
    // Having no current engine context and getting no asset both end here. Storing the fallback as
    // the instance settles the choice: later calls return it and don't try the load again.
    if (!h.instance) {
        h.fallback = std::make_unique<AdsSettings>();
        h.instance = h.fallback.get();
    }
    return *h.instance;
}

// Reads the count without calling Instance(), so asking never loads the asset.
int AdsSettings::changeCount() { return engine::perEngine<Holder>().changes; }

// With "a" stored, assigning "b", "b" and "a" in turn raises the count by 2, as the repeated "b"
// returns early. An id changed after AdmobInterstitial::start() doesn't reach that unit, which
// loads with its own copies.
void AdsSettings::assign(std::string AdsSettings::*member, const std::string& id) {
    AdsSettings& one = Instance();
    if (one.*member == id) return;
    one.*member = id;
    ++engine::perEngine<Holder>().changes;
}

}  // namespace Trellis
