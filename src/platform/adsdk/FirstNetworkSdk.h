#pragma once
// The first ad network's SDK (AdMob): initialisation, the global request configuration, banner
// views, and interstitial, rewarded, rewarded-interstitial and app-open ads with their events.
//
// Every answer and event is a callback on the main thread, delivered by the frame loop after the
// call that caused it has returned (never inside it). Ad objects are single-use: one show each.
// Handlers are plain function members: subscribing is assigning one (a null handler hears nothing).
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace engine {

// --- plain records ---

enum class MaxAdContentRating { G, PG, T, MA };
const char* toString(MaxAdContentRating rating);

// The settings every later request carries; unset values are the network's own defaults.
struct RequestConfiguration {
    std::optional<MaxAdContentRating> maxAdContentRating;
    std::optional<bool> tagForChildDirectedTreatment;
    std::optional<bool> tagForUnderAgeOfConsent;
    // "rating PG, child-directed true, under-age-of-consent true", or "no settings".
    std::string describe() const;
    bool operator==(const RequestConfiguration&) const = default;
};

// A plain request: no extras (age settings travel in the global configuration).
struct AdRequest {};

// A load or show failure: the network's code and message.
struct AdError {
    int code = 0;
    std::string message;
};

struct AdValue {
    std::int64_t valueMicros = 0;
    std::string currencyCode;
};

struct Reward {
    std::string type;
    double amount = 0;
};

struct InitializationStatus {};

enum class AdSize { Banner, FullBanner, SmartBanner, MediumRectangle };
// Width and height in density-independent pixels; a smart banner is as wide as the screen (width 0).
int widthOf(AdSize size);
int heightOf(AdSize size);
const char* toString(AdSize size);  // "320x50", "468x60", "smart", "300x250"

enum class AdPosition { Top, TopLeft, TopRight, Bottom, BottomLeft, BottomRight, Center };
const char* toString(AdPosition position);  // "top", "top left", ..., "centre"

enum class AppState { Foreground, Background };

// --- ad objects ---

struct FullScreenContentEvents {
    std::function<void(const AdValue&)> onAdPaid;
    std::function<void()> onAdImpressionRecorded;
    std::function<void()> onAdClicked;
    std::function<void()> onAdFullScreenContentOpened;
    std::function<void()> onAdFullScreenContentClosed;
    std::function<void(const AdError&)> onAdFullScreenContentFailed;
};

class FullScreenAd {
public:
    virtual ~FullScreenAd() = default;
    // Loaded, not yet shown, not expired, not destroyed.
    virtual bool canShowAd() const = 0;
    // Releases the ad; it raises no further events.
    virtual void destroy() = 0;
    FullScreenContentEvents events;
};

class InterstitialAd : public FullScreenAd {
public:
    virtual void show() = 0;
};

class AppOpenAd : public FullScreenAd {
public:
    virtual void show() = 0;
};

// Rewarded kinds: `onUserEarnedReward` runs when the player has watched the ad to its end.
class RewardedAd : public FullScreenAd {
public:
    virtual void show(std::function<void(const Reward&)> onUserEarnedReward) = 0;
};

class RewardedInterstitialAd : public FullScreenAd {
public:
    virtual void show(std::function<void(const Reward&)> onUserEarnedReward) = 0;
};

// A banner view: created at a size and position, loads with a request, shows and hides.
class BannerView {
public:
    virtual ~BannerView() = default;
    virtual void loadAd(const AdRequest& request) = 0;
    virtual void show() = 0;
    virtual void hide() = 0;
    virtual void setPosition(AdPosition position) = 0;
    virtual void destroy() = 0;
    std::function<void()> onBannerAdLoaded;
    std::function<void(const AdError&)> onBannerAdLoadFailed;
};

// --- the SDK ---

template <class Ad>
using AdLoadCallback = std::function<void(std::shared_ptr<Ad> ad, std::optional<AdError> error)>;

class FirstNetworkSdk {
public:
    virtual ~FirstNetworkSdk() = default;

    // Starts the SDK; `onComplete` runs once it has started (at once, on the main thread, when it
    // already has). Every call is answered.
    virtual void initialize(std::function<void(const InitializationStatus&)> onComplete) = 0;
    virtual void setRaiseAdEventsOnMainThread(bool value) = 0;
    virtual void setRequestConfiguration(const RequestConfiguration& configuration) = 0;

    virtual std::shared_ptr<BannerView> createBannerView(const std::string& adUnitId, AdSize size,
                                                         AdPosition position) = 0;

    // Each answers with an ad or an error, never both.
    virtual void loadInterstitial(const std::string& adUnitId, const AdRequest& request,
                                  AdLoadCallback<InterstitialAd> onLoaded) = 0;
    virtual void loadRewarded(const std::string& adUnitId, const AdRequest& request,
                              AdLoadCallback<RewardedAd> onLoaded) = 0;
    virtual void loadRewardedInterstitial(const std::string& adUnitId, const AdRequest& request,
                                          AdLoadCallback<RewardedInterstitialAd> onLoaded) = 0;
    virtual void loadAppOpen(const std::string& adUnitId, const AdRequest& request,
                             AdLoadCallback<AppOpenAd> onLoaded) = 0;

    // The app-state notifier: the application moving to the foreground or the background.
    virtual std::uint64_t subscribeAppState(std::function<void(AppState)> onAppStateChanged) = 0;
    virtual void unsubscribeAppState(std::uint64_t token) = 0;
};

}  // namespace engine
