#include "ads/AdmobRewarded.h"

#include "ads/AdsHandler.h"
#include "ads/AdsSettings.h"
#include "ads/PersistentAdsGroup.h"
#include "platform/adsdk/AdSdks.h"
#include "platform/runtime/Engine.h"
#include "ports/Port.h"

namespace Trellis {

namespace {
constexpr double kFirstLoadSeconds = 2;  // game time after the start
constexpr double kRetrySeconds = 5;      // game time


// The SDK's load call for each kind.
void loadKind(const std::string& id, engine::AdLoadCallback<engine::RewardedAd> done) {
    engine::firstNetwork().loadRewarded(id, engine::AdRequest{}, std::move(done));
}
void loadKind(const std::string& id, engine::AdLoadCallback<engine::RewardedInterstitialAd> done) {
    engine::firstNetwork().loadRewardedInterstitial(id, engine::AdRequest{}, std::move(done));
}
}  // namespace

TRELLIS_REGISTER(AdmobRewarded)
void AdmobRewarded::bind(engine::ClassBuilder<AdmobRewarded>& b) {
    b.op("LoadAdMobRewardedAd", &AdmobRewarded::LoadAdMobRewardedAd)
        .op("LoadRewardedInterstitialAd", &AdmobRewarded::LoadRewardedInterstitialAd)
        .op("ShowAdMobRewardedAd", &AdmobRewarded::ShowAdMobRewardedAd);
}

const std::string& AdmobRewarded::rewardedAdUnit() { return AdsSettings::getAdmobRewardedId(); }
const std::string& AdmobRewarded::rewardedInterstitialUnit() { return AdsSettings::getAdmobRewardedInsterstitialId(); }

void AdmobRewarded::awake() {
    if (Instance && Instance.get() != this) {
        engine::world().destroy(adGroupOf(gameObject()));
        return;
    }
    Instance = this;
    // Like the facade, the unit keeps a provider already there (a test's stand-in).
    if (!ports::get<ports::FirstNetworkRewarded>()) ports::provide<ports::FirstNetworkRewarded>(this);
}

void AdmobRewarded::start() {
    if (Instance.get() != this) return;
    engine::world().dontDestroyOnLoad(adGroupOf(gameObject()));
    invoke("LoadAdMobRewardedAd", kFirstLoadSeconds);
    invoke("LoadRewardedInterstitialAd", kFirstLoadSeconds);
}

void AdmobRewarded::onDestroy() {
    ports::withdraw<ports::FirstNetworkRewarded>(this);
    if (admobRewardedAd) admobRewardedAd->destroy();
    if (admobRewardedInterstitialAd) admobRewardedInterstitialAd->destroy();
    admobRewardedAd.reset();
    admobRewardedInterstitialAd.reset();
}

void AdmobRewarded::LoadAdMobRewardedAd() {
    load(admobRewardedAd, isAdmobRewardedAdLoaded_, rewardedAdUnit(), "LoadAdMobRewardedAd");
}
void AdmobRewarded::LoadRewardedInterstitialAd() {
    load(admobRewardedInterstitialAd, isAdmobRewardedInterstitialAdLoaded_, rewardedInterstitialUnit(),
         "LoadRewardedInterstitialAd");
}

template <class Ad>
void AdmobRewarded::load(std::shared_ptr<Ad>& held, bool& loaded, const std::string& id, const char* retry) {
    if (held) {
        held->destroy();
        held.reset();
    }
    loaded = false;
    engine::Ref<AdmobRewarded> self = this;
    // `held` and `loaded` are members of this unit; they are reached only while `self` lives.
    loadKind(id, [self, &held, &loaded, retry](std::shared_ptr<Ad> ad, std::optional<engine::AdError> error) {
        AdmobRewarded* unit = self.get();
        if (!unit) {
            if (ad) ad->destroy();
            return;
        }
        if (!ad || error) {
            unit->invoke(retry, kRetrySeconds);
            return;
        }
        held = std::move(ad);
        loaded = true;
    });
}

template <class Ad>
void AdmobRewarded::show(std::shared_ptr<Ad>& held, bool& loaded, void (AdmobRewarded::*reload)()) {
    loaded = false;
    engine::Ref<AdmobRewarded> self = this;
    // Without a reward the next ad is loaded too: otherwise the unit would stay empty for the run.
    auto reloadLater = [self, reload] {
        if (AdmobRewarded* unit = self.get()) (unit->*reload)();
    };
    held->events.onAdFullScreenContentClosed = reloadLater;
    held->events.onAdFullScreenContentFailed = [reloadLater](const engine::AdError&) { reloadLater(); };
    held->show([self, reload](const engine::Reward&) {
        AdsHandler::rewardedVideoCompletionEvent().Invoke();
        // Destroys the shown ad, so its close event (and the reload above) doesn't follow.
        if (AdmobRewarded* unit = self.get()) (unit->*reload)();
    });
}

void AdmobRewarded::ShowAdMobRewardedAd() {
    if (isAdmobRewardedAdLoaded_) {
        // Flagged but expired: nothing this time, and the rewarded interstitial isn't tried; a new
        // video is loaded so that the flag doesn't block every later request.
        if (admobRewardedAd && admobRewardedAd->canShowAd())
            show(admobRewardedAd, isAdmobRewardedAdLoaded_, &AdmobRewarded::LoadAdMobRewardedAd);
        else
            LoadAdMobRewardedAd();
    } else if (isAdmobRewardedInterstitialAdLoaded_ && admobRewardedInterstitialAd &&
               admobRewardedInterstitialAd->canShowAd()) {
        show(admobRewardedInterstitialAd, isAdmobRewardedInterstitialAdLoaded_, &AdmobRewarded::LoadRewardedInterstitialAd);
    }
}

}  // namespace Trellis
