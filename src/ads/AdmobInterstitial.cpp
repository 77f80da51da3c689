/*
 * Runs two interstitial slots through the same private code, with Slot choosing the ad, the id and
 * the on-screen mark. start() copies the ids and sends both first loads; load() empties the slot,
 * and its callback either stores the new ad with its handlers attached or plans a retry. Show
 * calls mark the slot, and the ad's closed event clears the mark and loads again. Callbacks hold
 * an engine::Ref and check it, since an answer can arrive after the unit is destroyed.
 */
#include "ads/AdmobInterstitial.h"

#include "ads/AdsSettings.h"
#include "ads/PersistentAdsGroup.h"
#include "platform/adsdk/AdSdks.h"
#include "platform/runtime/Engine.h"
#include "ports/BannerVisibility.h"
#include "ports/Port.h"
#include "ports/PromotionInterstitial.h"

namespace Trellis {

namespace {
constexpr double kRetrySeconds = 5;  // game time
}

TRELLIS_REGISTER(AdmobInterstitial)
void AdmobInterstitial::bind(engine::ClassBuilder<AdmobInterstitial>& b) {
    // The retries are delayed calls by these names; the ids and ads are run-time state.
    b.op("requestAdInterstitial", &AdmobInterstitial::requestAdInterstitial)
        .op("requestSecondAdInterstitial", &AdmobInterstitial::requestSecondAdInterstitial)
        .op("ShowInsterstitial", &AdmobInterstitial::ShowInsterstitial)
        .op("ShowSecondInsterstitial", &AdmobInterstitial::ShowSecondInsterstitial);
}

void AdmobInterstitial::awake() {
    // A duplicate returns before it touches Instance or the port, so the first unit keeps serving.
    if (Instance && Instance.get() != this) {
        engine::world().destroy(adGroupOf(gameObject()));
        return;
    }
    Instance = this;
    // Like the facade, the unit keeps a provider already there (a test's stand-in).
    if (!ports::get<ports::FirstNetworkInterstitials>()) ports::provide<ports::FirstNetworkInterstitials>(this);
}

void AdmobInterstitial::start() {
    // A duplicate must neither keep its group across scenes nor send loads of its own.
    if (Instance.get() != this) return;
    engine::world().dontDestroyOnLoad(adGroupOf(gameObject()));
    // The ids must be in place before the requests below, as load() reads these members.
    interstitialAdId = AdsSettings::getAdmobInsterstitialId();
    secondInterstitialAdId = AdsSettings::getAdmobSecondInsterstitialId();
    requestAdInterstitial();
    requestSecondAdInterstitial();
}

void AdmobInterstitial::onDestroy() {
    ports::withdraw<ports::FirstNetworkInterstitials>(this);
    // The ads go with the unit: a late event must not reach a destroyed component.
    for (Slot s : {Slot::First, Slot::Second})
        if (auto& ad = held(s)) {
            ad->destroy();
            ad.reset();
        }
}

bool AdmobInterstitial::isInterstitialLoaded() { return loadedOrReplaced(Slot::First); }
bool AdmobInterstitial::isSecondInterstitialLoaded() { return loadedOrReplaced(Slot::Second); }

// An empty slot just answers false: its load or delayed retry is normally already pending, and
// asking repeatedly must not start more. A stale ad triggers one load, which empties the slot, so
// the next question finds nothing held.
bool AdmobInterstitial::loadedOrReplaced(Slot s) {
    if (showable(s)) return true;
    if (held(s) && !onScreen_[static_cast<int>(s)]) load(s);
    return false;
}

void AdmobInterstitial::ShowInsterstitial(bool showBannerAfterInterstitial) {
    // Reloading now would destroy the ad on screen and lose its close (and the banners after it).
    if (onScreen_[0]) return;
    if (!showable(Slot::First)) return requestAdInterstitial();
    isToShowBannersAfterInterstitial = showBannerAfterInterstitial;
    // Marked before show(), so a failure reported from inside that call clears the mark instead of
    // being overwritten by it.
    onScreen_[0] = true;
    interstitial->show();
}

void AdmobInterstitial::ShowSecondInsterstitial(bool showBannerAfterInterstitial) {
    if (onScreen_[1]) return;
    if (!showable(Slot::Second)) return requestSecondAdInterstitial();
    isToShowBannersAfterInterstitial = showBannerAfterInterstitial;
    onScreen_[1] = true;
    secondInterstitial->show();
    engine::log().info("Second inters");
}

void AdmobInterstitial::requestAdInterstitial() { load(Slot::First); }
void AdmobInterstitial::requestSecondAdInterstitial() { load(Slot::Second); }

void AdmobInterstitial::load(Slot s) {
    if (auto& ad = held(s)) {
        ad->destroy();
        ad.reset();
    }
    onScreen_[static_cast<int>(s)] = false;
    const std::string& id = s == Slot::First ? interstitialAdId : secondInterstitialAdId;
    engine::Ref<AdmobInterstitial> self = this;
    engine::firstNetwork().loadInterstitial(
        id, engine::AdRequest{},
        [self, s](std::shared_ptr<engine::InterstitialAd> ad, std::optional<engine::AdError> error) {
            AdmobInterstitial* unit = self.get();
            if (!unit) {
                if (ad) ad->destroy();
                return;
            }
            if (!ad || error) {
                // The names must match those registered in bind().
                unit->invoke(s == Slot::First ? "requestAdInterstitial" : "requestSecondAdInterstitial", kRetrySeconds);
                return;
            }
            // Two loads can overlap (a show request on an empty slot): the newer answer wins.
            if (auto& old = unit->held(s)) old->destroy();
            // Handlers are attached while `ad` still points to the ad; the move on the next line
            // leaves it null.
            unit->subscribe(s, *ad);
            unit->held(s) = std::move(ad);
        });
}

void AdmobInterstitial::subscribe(Slot s, engine::InterstitialAd& ad) {
    engine::Ref<AdmobInterstitial> self = this;
    ad.events.onAdFullScreenContentOpened = [] {
        if (auto* banners = ports::get<ports::BannerVisibility>()) banners->HideAllBanners();
    };
    ad.events.onAdFullScreenContentClosed = [self, s] {
        AdmobInterstitial* unit = self.get();
        if (!unit) return;
        unit->onScreen_[static_cast<int>(s)] = false;
        // Destroys the shown ad; its handlers (this one) are not called again.
        unit->load(s);
        if (unit->isToShowBannersAfterInterstitial)
            if (auto* banners = ports::get<ports::BannerVisibility>()) banners->ShowCurrentPresetBanners();
    };
    // The failed ad stays held. With the mark cleared, loadedOrReplaced() can replace it at the
    // next query; with the mark left set, the slot would keep refusing to show.
    ad.events.onAdFullScreenContentFailed = [self, s](const engine::AdError&) {
        if (AdmobInterstitial* unit = self.get()) unit->onScreen_[static_cast<int>(s)] = false;
        if (auto* promotion = ports::get<ports::PromotionInterstitial>()) promotion->showInterstitialCrossPromotion();
    };
}

}  // namespace Trellis
