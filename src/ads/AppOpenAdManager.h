#pragma once
// The first network's app-open ad: shown once when the game starts and each time the player brings
// it back to the foreground. One ad is kept loaded and counts as stale four hours (local clock)
// after it loaded; with nothing valid the second network's app-open ad is shown when ready.
//
// - Launch: the load made when the manager is created shows its ad as soon as it arrives, whatever
//   the time, unless `dontShowAppOpenNow` is set. Later loads (after a close, a failed show or a
//   fallback) wait for the next foreground event.
// - A failed load is logged and not retried: only a show attempt loads again. So a failed launch
//   load, or an ad past its four hours, leaves the first network out for the rest of the run, and
//   foreground events use the second network.
// - While the ad is on screen the banners are hidden; when it closes the current layout's return.
//
// Lives on a child of the launch scenes' kept ad object; the first one is `Instance`.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/adsdk/FirstNetworkSdk.h"
#include "platform/core/Clock.h"
#include "platform/core/Component.h"
#include "platform/core/Registry.h"
#include "ports/AppOpenAds.h"

namespace Trellis {

class AppOpenAdManager : public engine::Component, public ports::AppOpenAds {
    TRELLIS_CLASS(AppOpenAdManager)
public:
    static inline engine::Ref<AppOpenAdManager> Instance;
    static constexpr std::int64_t kExpirySeconds = 4 * 60 * 60;

    std::shared_ptr<engine::AppOpenAd> appOpenAd;
    // Four hours after the current ad loaded; foreground events don't show it from then on.
    engine::DateTime _expireTime;
    bool isShowingAd = false;
    // The ad being loaded is shown as soon as it has loaded.
    bool isAppStarted = false;
    // Holds back an ad that loads with isAppStarted set; level selection clears it.
    bool dontShowAppOpenNow = false;

    static const std::string& AppOpenID();

    void awake() override;
    void onDestroy() override;

    void LoadAppOpenAd(bool isToShowAd);
    void ShowAppOpenAd();
    // An ad is held, none is on screen, and the local time is before _expireTime.
    bool IsAdAvailable() const;
    void OnAppStateChanged(engine::AppState state);
    void setDontShowAppOpenNow(bool value) override { dontShowAppOpenNow = value; }

private:
    void subscribe(engine::AppOpenAd& ad);
    std::optional<std::uint64_t> appStateToken_;
};

}  // namespace Trellis
