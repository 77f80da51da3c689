/*
 * Runs the second network's ads by turning SDK events into loads, retries and updates of a banner
 * table. awake fills the table, offers the manager through two ports and starts the SDK; the
 * remaining set-up waits for the initialised event, which hooks up the handlers before requesting
 * the first ads. Banner events find their row by ad-unit id, and the selection methods then read
 * that row's flags. Full-screen ads have no row: the SDK is asked for their readiness, and their
 * retry counts live in the manager.
 */
#include "ads/AppLovinManager.h"

#include <algorithm>
#include <cmath>

#include "ads/AdsHandler.h"
#include "ads/BannerVisibilityManager.h"
#include "platform/adsdk/AdSdks.h"
#include "platform/runtime/Engine.h"
#include "ports/Port.h"

namespace Trellis {

TRELLIS_REGISTER(AppLovinManager)
void AppLovinManager::bind(engine::ClassBuilder<AppLovinManager>& b) {
    // The loads are the targets of the delayed retries; the rest for scene controls and scripts.
    b.op("LoadInterstitial", &AppLovinManager::LoadInterstitial)
        .op("LoadRewardedAd", &AppLovinManager::LoadRewardedAd)
        .op("LoadAppOpen", &AppLovinManager::LoadAppOpen)
        .op("ShowInterstitial", &AppLovinManager::ShowInterstitial)
        .op("ShowRewarded", &AppLovinManager::ShowRewarded)
        .op("ShowAppOpenAd", &AppLovinManager::ShowAppOpenAd)
        .op("HideAllBannersMREC", &AppLovinManager::HideAllBannersMREC);
}

namespace {
using Size = AdmobBanner::BannerSize;
using Position = AdmobBanner::BannerPosition;

engine::SecondNetworkSdk& sdk() { return engine::secondNetwork(); }

bool isBoxSlot(const BannerPreLoadSetting& slot) { return slot.bannerSize == Size::IABBoxBanner; }
}  // namespace

// --- the status table ---

bool AppLovinManager::AdStatus::isAvailableFor(const BannerPreLoadSetting& slot) const {
    // Both size and position must match the slot the unit was last created for. As isLoaded is
    // never cleared, a unit that loaded once matches its new slot as soon as it is created for it.
    return currentSetting.bannerPosition == slot.bannerPosition && currentSetting.bannerSize == slot.bannerSize &&
           isLoaded && !isLoadingFailed;
}

// The flag is set on request, without waiting for an SDK event. GetNonReadyAd and
// HideAllBannersMREC rely on it, so show and hide units through ShowAd and HideAd, not by calling
// the SDK directly.
void AppLovinManager::AdStatus::ShowAd() {
    if (isBox()) sdk().showMRec(adUnitId);
    else sdk().showBanner(adUnitId);
    isShowing = true;
}

void AppLovinManager::AdStatus::HideAd() {
    if (isBox()) sdk().hideMRec(adUnitId);
    else sdk().hideBanner(adUnitId);
    isShowing = false;
}

std::string AppLovinManager::GetAdUnitId(Ad_Type_Name name) {
    switch (name) {
        case Ad_Type_Name::Banner_1: return AdsSettings::getAppLovinBannerId();
        case Ad_Type_Name::Banner_2: return AdsSettings::getAppLovinSecondBannerId();
        case Ad_Type_Name::MREC: return AdsSettings::getAppLovinMRECId();
    }
    return {};
}

// The full-screen methods call this on each request, so a changed setting takes effect at the next
// call, whereas the banner ids are copied into the table once, in awake.
std::string AppLovinManager::GetAdUnitId(Ads_Type type) {
    switch (type) {
        case Ads_Type::App_Open: return AdsSettings::getAppLovinAppOpenId();
        case Ads_Type::Interstitial: return AdsSettings::getAppLovinInsterstitialId();
        case Ads_Type::Rewarded: return AdsSettings::getAppLovinRewardedId();
    }
    return {};
}

engine::AdViewPosition AppLovinManager::GetAdviewPostion(Position position) {
    switch (position) {
        case Position::TopLeft: return engine::AdViewPosition::TopLeft;
        case Position::TopRight: return engine::AdViewPosition::TopRight;
        case Position::BottomCenter: return engine::AdViewPosition::BottomCenter;
        case Position::BottomLeft: return engine::AdViewPosition::BottomLeft;
        case Position::BottomRight: return engine::AdViewPosition::BottomRight;
        default: return engine::AdViewPosition::TopCenter;
    }
}

// --- creation and initialisation ---

void AppLovinManager::awake() {
    // Clearing first keeps the table at three rows if awake runs again. Order matters:
    // GetNonReadyAd scans from the front, so Banner_1 is handed out before Banner_2.
    adStatusList.clear();
    for (Ad_Type_Name name : {Ad_Type_Name::Banner_1, Ad_Type_Name::Banner_2, Ad_Type_Name::MREC}) {
        AdStatus status;
        status.adTypeName = name;
        status.adUnitId = GetAdUnitId(name);
        adStatusList.push_back(std::move(status));
    }
    // The last one created serves; there is no duplicate check.
    Instance = this;
    ports::provide<ports::SecondNetworkAds>(this);
    ports::provide<ports::SecondNetworkAppOpen>(this);

    sdk().setHasUserConsent(true);
    sdk().setDoNotSell(false);
    sdk().setExtraParameter("pisw", "true");
    // The SDK outlives any manager: its handlers reach this one only while it lives.
    engine::Ref<AppLovinManager> self = this;
    // Set before initializeSdk, so that the event can't arrive while nothing handles it.
    sdk().callbacks.onSdkInitialized = [self](const engine::SdkConfiguration&) {
        if (auto* m = self.get()) m->onSdkInitialized();
    };
    sdk().initializeSdk();
}

// Only the ports are undone here. The handlers stay in the SDK, where their Ref yields null once
// this manager is gone.
void AppLovinManager::onDestroy() {
    ports::withdraw<ports::SecondNetworkAds>(this);
    ports::withdraw<ports::SecondNetworkAppOpen>(this);
}

// Subscribing comes before loading, so that even a quick failure reaches the retry handlers and a
// banner's loaded event can't pass unheard, which would leave its row unavailable.
void AppLovinManager::onSdkInitialized() {
    subscribeViews();
    subscribeFullScreen();
    LoadAppOpen();
    LoadInterstitial();
    LoadRewardedAd();
    createStartingBanners();
}

void AppLovinManager::subscribeViews() {
    engine::Ref<AppLovinManager> self = this;
    auto loaded = [self](const std::string& id, const engine::MaxAdInfo&) {
        auto* m = self.get();
        AdStatus* status = m ? m->GetAdStatusByAdUnitId(id) : nullptr;
        if (!status) return;
        // A load restores the full allowance: after three failures and a load, five more reloads
        // are possible.
        status->attemptsToLoad = 0;
        status->isLoaded = true;
        status->isLoadingFailed = false;
    };
    auto failed = [self](const std::string& id, const engine::MaxErrorInfo&) {
        if (auto* m = self.get()) m->onViewLoadFailed(id);
    };
    sdk().callbacks.banner.onAdLoaded = loaded;
    sdk().callbacks.banner.onAdLoadFailed = failed;
    sdk().callbacks.mrec.onAdLoaded = loaded;
    sdk().callbacks.mrec.onAdLoadFailed = failed;
}

// Failures 1 to 5 mark the unit and reload it through the call that fits its kind; the sixth
// raises the count to 6 and returns. isLoadingFailed is then still true from the earlier failures,
// so the unit stays unavailable until a load or createBanner clears it.
void AppLovinManager::onViewLoadFailed(const std::string& adUnitId) {
    AdStatus* status = GetAdStatusByAdUnitId(adUnitId);
    if (!status) return;
    // Five reloads per creation; after that the unit waits to be created again for a slot.
    if (++status->attemptsToLoad > 5) return;
    status->isLoadingFailed = true;
    if (status->isBox()) sdk().loadMRec(status->adUnitId);
    else sdk().loadBanner(status->adUnitId);
}

namespace {
// 2, 4, 8, 16, 32, 64, 64, ... seconds.
double backOff(int failures) { return std::pow(2.0, std::min(6, failures)); }
}  // namespace

void AppLovinManager::subscribeFullScreen() {
    engine::Ref<AppLovinManager> self = this;
    auto& cb = sdk().callbacks;

    cb.appOpen.onAdDisplayed = [self](const std::string&, const engine::MaxAdInfo&) {
        if (auto* m = self.get()) m->isAppOpenShowing = true;
    };
    cb.appOpen.onAdHidden = [self](const std::string&, const engine::MaxAdInfo&) {
        if (auto* m = self.get()) {
            m->LoadAppOpen();
            m->isAppOpenShowing = false;
        }
    };

    // Retries count game time: at the pause value 0.01 a 2 s wait lasts 200 s of real time.
    cb.interstitial.onAdLoaded = [self](const std::string&, const engine::MaxAdInfo&) {
        if (auto* m = self.get()) m->retryAttempt = 0;
    };
    cb.interstitial.onAdLoadFailed = [self](const std::string&, const engine::MaxErrorInfo&) {
        // The count is raised before backOff sees it, so the first failure waits 2^1 = 2 s, not 1
        // s. The load is named by a string, which must match the name given in bind.
        if (auto* m = self.get()) m->invoke("LoadInterstitial", backOff(++m->retryAttempt));
    };
    cb.interstitial.onAdHidden = [self](const std::string&, const engine::MaxAdInfo&) {
        if (auto* m = self.get()) m->LoadInterstitial();
    };
    cb.interstitial.onAdDisplayFailed = [self](const std::string&, const engine::MaxErrorInfo&,
                                               const engine::MaxAdInfo&) {
        if (auto* m = self.get()) m->LoadInterstitial();
    };

    cb.rewarded.onAdLoaded = [self](const std::string&, const engine::MaxAdInfo&) {
        if (auto* m = self.get()) m->rewardedRetryAttempt = 0;
    };
    cb.rewarded.onAdLoadFailed = [self](const std::string&, const engine::MaxErrorInfo&) {
        if (auto* m = self.get()) m->invoke("LoadRewardedAd", backOff(++m->rewardedRetryAttempt));
    };
    cb.rewarded.onAdHidden = [self](const std::string&, const engine::MaxAdInfo&) {
        if (auto* m = self.get()) m->LoadRewardedAd();
    };
    cb.rewarded.onAdDisplayFailed = [self](const std::string&, const engine::MaxErrorInfo&,
                                           const engine::MaxAdInfo&) {
        if (auto* m = self.get()) m->LoadRewardedAd();
    };
    // The reward is the facade's event whoever listens; the next ad loads when this one closes.
    cb.rewarded.onAdReceivedReward = [](const std::string&, const engine::MaxReward&, const engine::MaxAdInfo&) {
        AdsHandler::rewardedVideoCompletionEvent().Invoke();
    };
}

void AppLovinManager::createStartingBanners() {
    // Banner_1 to the first strip slot, Banner_2 to the second, the MREC to the first box slot.
    auto* banners = BannerVisibilityManager::Instance.get();
    if (!banners) return;
    // createBanner marks its unit as created, and passing false makes later slots skip such units.
    // Slots strip, box, strip thus get Banner_1, MREC, Banner_2; a third strip slot gets null and
    // no unit.
    for (const BannerPreLoadSetting& slot : banners->allBannersSetting)
        if (AdStatus* status = GetNonReadyAd(slot, false)) createBanner(slot, status->adTypeName);
}

// --- full-screen ads ---

bool AppLovinManager::IsInterstitialReady() { return sdk().isInterstitialReady(GetAdUnitId(Ads_Type::Interstitial)); }
void AppLovinManager::ShowInterstitial() { sdk().showInterstitial(GetAdUnitId(Ads_Type::Interstitial)); }
bool AppLovinManager::IsRewardedReady() { return sdk().isRewardedAdReady(GetAdUnitId(Ads_Type::Rewarded)); }
void AppLovinManager::ShowRewarded() { sdk().showRewardedAd(GetAdUnitId(Ads_Type::Rewarded)); }

// The answer dates from before the load, so the call that starts one still returns false. While no
// ad is ready, each call requests a load again.
bool AppLovinManager::IsAppOpenReady() {
    const bool ready = sdk().isAppOpenAdReady(GetAdUnitId(Ads_Type::App_Open));
    if (!ready) LoadAppOpen();
    return ready;
}

// The flag follows the displayed and hidden events and keeps a return to the foreground from
// requesting a second ad over the one on screen.
void AppLovinManager::ShowAppOpenAd() {
    if (!isAppOpenShowing) sdk().showAppOpenAd(GetAdUnitId(Ads_Type::App_Open));
}

void AppLovinManager::LoadInterstitial() { sdk().loadInterstitial(GetAdUnitId(Ads_Type::Interstitial)); }
void AppLovinManager::LoadRewardedAd() { sdk().loadRewardedAd(GetAdUnitId(Ads_Type::Rewarded)); }
void AppLovinManager::LoadAppOpen() { sdk().loadAppOpenAd(GetAdUnitId(Ads_Type::App_Open)); }

// --- banner units ---

bool AppLovinManager::IsAdAvailable(const BannerPreLoadSetting& slot) {
    auto available = [&](Ad_Type_Name name) {
        const AdStatus* s = GetAdStatusByType(name);
        return s && s->isAvailableFor(slot);
    };
    if (isBoxSlot(slot)) return available(Ad_Type_Name::MREC);
    return available(Ad_Type_Name::Banner_1) || available(Ad_Type_Name::Banner_2);
}

AppLovinManager::AdStatus* AppLovinManager::GetReadyAd(const BannerPreLoadSetting& slot) {
    if (isBoxSlot(slot)) return GetAdStatusByType(Ad_Type_Name::MREC);
    for (Ad_Type_Name name : {Ad_Type_Name::Banner_1, Ad_Type_Name::Banner_2})
        if (AdStatus* s = GetAdStatusByType(name); s && s->isAvailableFor(slot)) return s;
    return nullptr;
}

AppLovinManager::AdStatus* AppLovinManager::GetNonReadyAd(const BannerPreLoadSetting& slot, bool isToCheckCreated) {
    // A unit on screen is passed over because creating it again would take it from its present
    // slot; one already available for this slot needs no new creation.
    for (AdStatus& s : adStatusList) {
        if (s.isBox() != isBoxSlot(slot)) continue;
        if (s.isShowing || s.isAvailableFor(slot)) continue;
        if (!isToCheckCreated && s.isCreated) continue;
        return &s;
    }
    return nullptr;
}

// The caller must pair slot and unit: the slot's size chooses the SDK call but the row supplies
// the id, so a box slot needs MREC and a strip slot one of the other two.
void AppLovinManager::createBanner(const BannerPreLoadSetting& slot, Ad_Type_Name ad_Type_Name) {
    AdStatus* status = GetAdStatusByType(ad_Type_Name);
    if (!status) return;
    // Only size and position are copied; assigning the whole slot would also share its bannerView
    // and keep that view alive from here.
    status->currentSetting = BannerPreLoadSetting{};
    status->currentSetting.bannerSize = slot.bannerSize;
    status->currentSetting.bannerPosition = slot.bannerPosition;
    status->isLoadingFailed = false;
    status->isCreated = true;
    status->attemptsToLoad = 0;  // isLoaded keeps its value
    const engine::AdViewPosition at = GetAdviewPostion(slot.bannerPosition);
    if (isBoxSlot(slot)) {
        sdk().createMRec(status->adUnitId, at);
        return;
    }
    sdk().createBanner(status->adUnitId, at);
    // A smart banner gets an opaque black background and no set width; the other strip sizes are
    // fixed at a width of 320.
    if (slot.bannerSize == Size::SmartBanner) sdk().setBannerBackgroundColor(status->adUnitId, engine::Color{0, 0, 0, 1});
    else sdk().setBannerWidth(status->adUnitId, 320);
}

void AppLovinManager::HideAllBannersMREC() {
    for (AdStatus& s : adStatusList)
        if (s.isShowing) s.HideAd();
}

// The pointer leads into adStatusList, so it must not be kept across a change to the vector, such
// as awake's refill.
AppLovinManager::AdStatus* AppLovinManager::GetAdStatusByType(Ad_Type_Name ad_Type_Name) {
    for (AdStatus& s : adStatusList)
        if (s.adTypeName == ad_Type_Name) return &s;
    return nullptr;
}

// The units need distinct ids: if two are equal, the first row receives the events of both.
AppLovinManager::AdStatus* AppLovinManager::GetAdStatusByAdUnitId(const std::string& adUnitId) {
    for (AdStatus& s : adStatusList)
        if (s.adUnitId == adUnitId) return &s;
    return nullptr;
}

}  // namespace Trellis
