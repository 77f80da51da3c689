#include "ads/AdsHandler.h"

#include <vector>

#include "ads/AdMomentTally.h"

#include "platform/runtime/Engine.h"
#include "ports/FirstNetworkInterstitials.h"
#include "ports/FirstNetworkRewarded.h"
#include "ports/Port.h"
#include "ports/PromotionInterstitial.h"
#include "ports/SecondNetworkAds.h"

namespace Trellis {

TRELLIS_REGISTER(AdsHandler)
void AdsHandler::bind(engine::ClassBuilder<AdsHandler>& b) {
    // Scene controls and scripts name the moments; the flag is run-time state.
    b.op("showGameCompleteAd", &AdsHandler::showGameCompleteAd)
        .op("showGameFailAd", &AdsHandler::showGameFailAd)
        .op("showBackToHomeAd", &AdsHandler::showBackToHomeAd)
        .op("showLoadingAd", &AdsHandler::showLoadingAd)
        .op("showGamePauseAd", &AdsHandler::showGamePauseAd)
        .op("showRewardedVideoAd", &AdsHandler::showRewardedVideoAd)
        .op("showInterstitialCrossPromotion", &AdsHandler::showInterstitialCrossPromotion)
        .op("CallAds", &AdsHandler::CallAds);
}

void CompletionEvent::Invoke() const {
    // A listener may replace the listeners (a reward that opens another offer): run the ones
    // registered when the event was raised, each once.
    const std::vector<std::function<void()>> now = listeners_;
    for (const auto& listener : now)
        if (listener) listener();
}

CompletionEvent& AdsHandler::rewardedVideoCompletionEvent() { return engine::perEngine<CompletionEvent>(); }

void AdsHandler::awake() {
    if (Instance) {
        engine::log().error("Already Instance defined");
        return;
    }
    Instance = this;
    // The facade keeps the first: a provider already there (a test's stand-in) stays.
    if (!ports::get<ports::AdMoments>()) ports::provide<ports::AdMoments>(this);
}

void AdsHandler::onDestroy() {
    // A destroyed facade counts as absent; the next one created takes its place.
    ports::withdraw<ports::AdMoments>(this);
}

namespace {
struct TallyHooks {
    std::vector<AdMomentTally::Hook> hooks;
};
}  // namespace

void AdMomentTally::subscribe(Hook hook) { engine::perEngine<TallyHooks>().hooks.push_back(std::move(hook)); }

void AdMomentTally::record(std::string_view moment, bool filled) {
    for (const Hook& h : engine::perEngine<TallyHooks>().hooks) h(moment, filled);
}

void AdsHandler::showGameCompleteAd(bool b) { requestInterstitial(b, "level complete"); }
void AdsHandler::showGameFailAd(bool b) { requestInterstitial(b, "level failed"); }
void AdsHandler::showBackToHomeAd(bool b) { requestInterstitial(b, "back to home"); }
void AdsHandler::showLoadingAd(bool b) { requestInterstitial(b, "loading"); }

void AdsHandler::requestInterstitial(bool showBannerAfterInsterstitial, const char* moment) {
    isToShowBannerAfterInterstitial = showBannerAfterInsterstitial;
    startRoutine(interstitialAfterWait(moment));
}

void AdsHandler::CallAds() { startRoutine(interstitialAfterWait("interstitial")); }

engine::Routine AdsHandler::interstitialAfterWait(const char* moment) {
    // Real time: when a level has just ended the game runs at 0.01, and 0.5 s would become 50.
    co_await engine::WaitForSecondsRealtime{0.5};
    // Judged now, not at the request, so an ad that finished loading meanwhile counts.
    AdMomentTally::record(moment, showFirstReadyInterstitial());
}

bool AdsHandler::showFirstReadyInterstitial() {
    auto* interstitials = ports::get<ports::FirstNetworkInterstitials>();
    auto* second = ports::get<ports::SecondNetworkAds>();
    auto* rewarded = ports::get<ports::FirstNetworkRewarded>();
    if (interstitials && interstitials->isInterstitialLoaded()) {
        interstitials->ShowInsterstitial(isToShowBannerAfterInterstitial);
    } else if (second && second->IsInterstitialReady()) {
        second->ShowInterstitial();
    } else if (interstitials && interstitials->isSecondInterstitialLoaded()) {
        interstitials->ShowSecondInsterstitial(isToShowBannerAfterInterstitial);
    } else if (rewarded && (rewarded->isAdmobRewardedAdLoaded() || rewarded->isAdmobRewardedInterstitialAdLoaded())) {
        // A reward earned here raises the completion event like any rewarded ad.
        rewarded->ShowAdMobRewardedAd();
    } else {
        if (auto* promotion = ports::get<ports::PromotionInterstitial>()) promotion->showInterstitialCrossPromotion();
        return false;
    }
    return true;
}

void AdsHandler::showGamePauseAd(bool showBannerAfterInsterstitial) {
    isToShowBannerAfterInterstitial = showBannerAfterInsterstitial;
    auto* second = ports::get<ports::SecondNetworkAds>();
    const bool ready = second && second->IsInterstitialReady();
    if (ready) second->ShowInterstitial();
    else if (auto* promotion = ports::get<ports::PromotionInterstitial>()) promotion->showInterstitialCrossPromotion();
    AdMomentTally::record("pause", ready);
}

void AdsHandler::showRewardedVideoAd() {
    auto* rewarded = ports::get<ports::FirstNetworkRewarded>();
    auto* second = ports::get<ports::SecondNetworkAds>();
    bool ready = true;
    if (rewarded && rewarded->isAdmobRewardedAdLoaded()) rewarded->ShowAdMobRewardedAd();
    else if (second && second->IsRewardedReady()) second->ShowRewarded();
    else if (rewarded && rewarded->isAdmobRewardedInterstitialAdLoaded()) rewarded->ShowAdMobRewardedAd();
    else ready = false;  // no ad, no event, and the rewarded flow's listener stays for a later reward
    AdMomentTally::record("rewarded", ready);
}

void AdsHandler::showInterstitialCrossPromotion(float delay) {
    auto* promotion = ports::get<ports::PromotionInterstitial>();
    if (!promotion) return;
    if (delay > 0) promotion->showInterstitialPromoDelayed(delay);
    else promotion->showInterstitialCrossPromotion();
}

}  // namespace Trellis
