#pragma once
// The second ad network's SDK (AppLovin MAX): privacy flags, an extra parameter, initialisation,
// interstitial, rewarded and app-open ads by ad-unit id, banners and MRECs, the age flag.
//
// Events are per kind and carry the ad-unit id; they run on the main thread, delivered by the frame
// loop after the call that caused them has returned. Subscribing is assigning a handler.
#include <functional>
#include <string>

#include "platform/core/Math.h"

namespace engine {

enum class AdViewPosition { TopLeft, TopCenter, TopRight, BottomLeft, BottomCenter, BottomRight };
const char* toString(AdViewPosition position);  // "top left", "top centre", ...

struct MaxAdInfo {
    std::string adUnitId;
    std::string networkName;
};

struct MaxErrorInfo {
    int code = 0;
    std::string message;
};

struct MaxReward {
    std::string label;
    int amount = 0;
};

struct SdkConfiguration {
    bool isSuccessfullyInitialized = true;
};

struct FullScreenAdCallbacks {
    std::function<void(const std::string& adUnitId, const MaxAdInfo&)> onAdLoaded;
    std::function<void(const std::string& adUnitId, const MaxErrorInfo&)> onAdLoadFailed;
    std::function<void(const std::string& adUnitId, const MaxAdInfo&)> onAdDisplayed;
    std::function<void(const std::string& adUnitId, const MaxAdInfo&)> onAdHidden;
    std::function<void(const std::string& adUnitId, const MaxErrorInfo&, const MaxAdInfo&)> onAdDisplayFailed;
};

struct RewardedAdCallbacks : FullScreenAdCallbacks {
    std::function<void(const std::string& adUnitId, const MaxReward&, const MaxAdInfo&)> onAdReceivedReward;
};

struct AdViewCallbacks {
    std::function<void(const std::string& adUnitId, const MaxAdInfo&)> onAdLoaded;
    std::function<void(const std::string& adUnitId, const MaxErrorInfo&)> onAdLoadFailed;
};

struct SecondNetworkCallbacks {
    std::function<void(const SdkConfiguration&)> onSdkInitialized;
    FullScreenAdCallbacks interstitial;
    RewardedAdCallbacks rewarded;
    FullScreenAdCallbacks appOpen;
    AdViewCallbacks banner;
    AdViewCallbacks mrec;
};

class SecondNetworkSdk {
public:
    virtual ~SecondNetworkSdk() = default;

    // --- privacy and targeting, carried by every later request ---
    virtual void setHasUserConsent(bool value) = 0;
    virtual void setDoNotSell(bool value) = 0;
    virtual void setExtraParameter(const std::string& key, const std::string& value) = 0;
    virtual void setIsAgeRestrictedUser(bool value) = 0;

    // Starts the SDK; `callbacks.onSdkInitialized` hears when it has. Nothing loads before that.
    virtual void initializeSdk() = 0;

    // --- full-screen ads by ad-unit id ---
    virtual void loadInterstitial(const std::string& adUnitId) = 0;
    virtual bool isInterstitialReady(const std::string& adUnitId) const = 0;
    virtual void showInterstitial(const std::string& adUnitId) = 0;
    virtual void loadRewardedAd(const std::string& adUnitId) = 0;
    virtual bool isRewardedAdReady(const std::string& adUnitId) const = 0;
    virtual void showRewardedAd(const std::string& adUnitId) = 0;
    virtual void loadAppOpenAd(const std::string& adUnitId) = 0;
    virtual bool isAppOpenAdReady(const std::string& adUnitId) const = 0;
    virtual void showAppOpenAd(const std::string& adUnitId) = 0;

    // --- banners (320 x 50) and MRECs (300 x 250); creating one starts its loading, hidden ---
    virtual void createBanner(const std::string& adUnitId, AdViewPosition position) = 0;
    virtual void loadBanner(const std::string& adUnitId) = 0;
    virtual void showBanner(const std::string& adUnitId) = 0;
    virtual void hideBanner(const std::string& adUnitId) = 0;
    virtual void setBannerWidth(const std::string& adUnitId, float width) = 0;
    virtual void setBannerBackgroundColor(const std::string& adUnitId, Color color) = 0;
    virtual void createMRec(const std::string& adUnitId, AdViewPosition position) = 0;
    virtual void loadMRec(const std::string& adUnitId) = 0;
    virtual void showMRec(const std::string& adUnitId) = 0;
    virtual void hideMRec(const std::string& adUnitId) = 0;

    SecondNetworkCallbacks callbacks;
};

}  // namespace engine
