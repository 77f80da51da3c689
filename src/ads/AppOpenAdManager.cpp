/*
 * Keeps a first-network app-open ad at hand and shows it at start-up or on return to the
 * foreground, turning to the second network when it has none to show. awake subscribes to
 * app-state changes and starts a load that shows its ad on arrival. A loaded ad gets its expiry
 * time and event handlers before it is stored; closing it brings the banners back and loads the
 * next one without showing it.
 */
#include "ads/AppOpenAdManager.h"

#include "ads/AdsSettings.h"
#include "ads/PersistentAdsGroup.h"
#include "platform/adsdk/AdSdks.h"
#include "platform/runtime/Engine.h"
#include "ports/BannerVisibility.h"
#include "ports/Port.h"
#include "ports/SecondNetworkAppOpen.h"

namespace Trellis {

TRELLIS_REGISTER(AppOpenAdManager)
void AppOpenAdManager::bind(engine::ClassBuilder<AppOpenAdManager>& b) {
    b.op("ShowAppOpenAd", &AppOpenAdManager::ShowAppOpenAd)
        .op("LoadAppOpenAd", &AppOpenAdManager::LoadAppOpenAd)
        .op("setDontShowAppOpenNow", &AppOpenAdManager::setDontShowAppOpenNow);
}

namespace {

// Asking starts the second network's load when its ad isn't ready.
bool showSecondNetworkAppOpen() {
    auto* second = ports::get<ports::SecondNetworkAppOpen>();
    if (!second || !second->IsAppOpenReady()) return false;
    second->ShowAppOpen();
    return true;
}
}  // namespace

const std::string& AppOpenAdManager::AppOpenID() { return AdsSettings::getAdmobAppOpenId(); }

void AppOpenAdManager::awake() {
    // A second manager removes its whole ad group and returns before subscribing, providing the
    // port or loading, so the first one keeps serving.
    if (Instance && Instance.get() != this) {
        engine::world().destroy(adGroupOf(gameObject()));
        return;
    }
    engine::Ref<AppOpenAdManager> self = this;
    appStateToken_ = engine::firstNetwork().subscribeAppState([self](engine::AppState state) {
        if (AppOpenAdManager* manager = self.get()) manager->OnAppStateChanged(state);
    });
    Instance = this;
    // Like the facade, the unit keeps a provider already there (a test's stand-in).
    if (!ports::get<ports::AppOpenAds>()) ports::provide<ports::AppOpenAds>(this);
    // Keeping the group is done by the group itself before the first frame (PersistentAdsGroup).
    LoadAppOpenAd(true);
}

void AppOpenAdManager::onDestroy() {
    // A duplicate turned away in awake never subscribed, so its token is empty.
    if (appStateToken_) engine::firstNetwork().unsubscribeAppState(*appStateToken_);
    appStateToken_.reset();
    ports::withdraw<ports::AppOpenAds>(this);
    if (appOpenAd) appOpenAd->destroy();
    appOpenAd.reset();
}

// The expiry time is compared only when an ad is held. The limit is exclusive: at the exact expiry
// second the ad no longer counts.
bool AppOpenAdManager::IsAdAvailable() const {
    return appOpenAd && !isShowingAd && engine::clock().now().toSeconds() < _expireTime.toSeconds();
}

void AppOpenAdManager::LoadAppOpenAd(bool isToShowAd) {
    if (appOpenAd) {
        appOpenAd->destroy();
        appOpenAd.reset();
        // A destroyed ad raises no close: were it on screen, the flag would block every later show.
        isShowingAd = false;
    }
    // Read when the load finishes, not when it starts, so a later call made in the meantime
    // decides for the pending load too.
    isAppStarted = isToShowAd;
    engine::Ref<AppOpenAdManager> self = this;
    engine::firstNetwork().loadAppOpen(
        AppOpenID(), engine::AdRequest{},
        [self](std::shared_ptr<engine::AppOpenAd> ad, std::optional<engine::AdError> error) {
            AppOpenAdManager* manager = self.get();
            if (!manager) {
                // The ad arrived after the manager was gone; nobody will own it, so it is
                // destroyed here.
                if (ad) ad->destroy();
                return;
            }
            if (!ad || error) {
                // The settings' placeholder is the documented "no ads" setting, which the network
                // doesn't know: quiet, as a missing settings asset is. Any other id is a real failure.
                if (AppOpenID() != AdsSettings::admobAppOpenLabel)
                    engine::log().error("app open ad failed to load an ad with error : " +
                                        (error ? error->message : std::string("no ad")));
                return;
            }
            // The old ad was dropped before the request, so one found here came from an
            // overlapping load that finished first.
            if (manager->appOpenAd) manager->appOpenAd->destroy();
            manager->_expireTime = engine::DateTime::fromSeconds(engine::clock().now().toSeconds() + kExpirySeconds);
            // Must come before the move, which empties ad, and before the show below, so that the
            // opened event sets isShowingAd.
            manager->subscribe(*ad);
            manager->appOpenAd = std::move(ad);
            if (manager->isAppStarted && !manager->dontShowAppOpenNow) manager->ShowAppOpenAd();
        });
}

void AppOpenAdManager::ShowAppOpenAd() {
    if (!appOpenAd || !appOpenAd->canShowAd()) {
        showSecondNetworkAppOpen();
        // Passing false keeps the new ad from appearing by itself on arrival, perhaps over the
        // second network's.
        LoadAppOpenAd(false);
        return;
    }
    appOpenAd->show();
    if (auto* banners = ports::get<ports::BannerVisibility>()) banners->HideAllBanners();
}

void AppOpenAdManager::OnAppStateChanged(engine::AppState state) {
    if (state != engine::AppState::Foreground) return;
    // The expiry check is made here; ShowAppOpenAd itself asks only whether the ad can be shown.
    if (IsAdAvailable()) ShowAppOpenAd();
    else showSecondNetworkAppOpen();
}

void AppOpenAdManager::subscribe(engine::AppOpenAd& ad) {
    engine::Ref<AppOpenAdManager> self = this;
    ad.events.onAdFullScreenContentOpened = [self] {
        if (AppOpenAdManager* manager = self.get()) manager->isShowingAd = true;
    };
    ad.events.onAdFullScreenContentClosed = [self] {
        AppOpenAdManager* manager = self.get();
        if (!manager) return;
        // Cleared first, since IsAdAvailable refuses while it is set; the banners hidden by
        // ShowAppOpenAd then return.
        manager->isShowingAd = false;
        if (auto* banners = ports::get<ports::BannerVisibility>()) banners->ShowCurrentPresetBanners();
        manager->LoadAppOpenAd(false);
    };
    ad.events.onAdFullScreenContentFailed = [self](const engine::AdError& error) {
        AppOpenAdManager* manager = self.get();
        if (!manager) return;
        engine::log().error("App open ad failed to open full screen content with error : " + error.message);
        manager->LoadAppOpenAd(false);
    };
}

}  // namespace Trellis
