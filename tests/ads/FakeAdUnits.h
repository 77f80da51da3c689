#pragma once
// Test stand-ins for the ad units the facade consults, each providing its port while it lives and
// recording what it is asked to show in the test's journal ("first.ShowInsterstitial(false)").
// Readiness is set by the test; a show uses the ad up, as a real unit's does. A rewarded show
// raises the facade's completion event when `watchToEnd` is set (the player earned the reward).
#include <string>

#include "ads/AdsHandler.h"
#include "ports/BannerVisibility.h"
#include "ports/FirstNetworkInterstitials.h"
#include "ports/FirstNetworkRewarded.h"
#include "ports/PromotionInterstitial.h"
#include "ports/SecondNetworkAds.h"
#include "ports/SecondNetworkAppOpen.h"
#include "support/FakePorts.h"

namespace fakes {

inline void earnReward() { Trellis::AdsHandler::rewardedVideoCompletionEvent().Invoke(); }

class FakeFirstInterstitials final : public Provided<ports::FirstNetworkInterstitials> {
public:
    using Provided::Provided;
    bool first = false;
    bool second = false;
    bool isInterstitialLoaded() override { return first; }
    bool isSecondInterstitialLoaded() override { return second; }
    void ShowInsterstitial(bool b) override {
        first = false;
        record(std::string("first.ShowInsterstitial(") + text(b) + ")");
    }
    void ShowSecondInsterstitial(bool b) override {
        second = false;
        record(std::string("first.ShowSecondInsterstitial(") + text(b) + ")");
    }
};

class FakeFirstRewarded final : public Provided<ports::FirstNetworkRewarded> {
public:
    using Provided::Provided;
    bool video = false;
    bool rewardedInterstitial = false;
    bool watchToEnd = false;
    bool isAdmobRewardedAdLoaded() override { return video; }
    bool isAdmobRewardedInterstitialAdLoaded() override { return rewardedInterstitial; }
    void ShowAdMobRewardedAd() override {
        // The unit prefers the video, as the real one does.
        if (video) {
            video = false;
            record("first.ShowAdMobRewardedAd(video)");
        } else if (rewardedInterstitial) {
            rewardedInterstitial = false;
            record("first.ShowAdMobRewardedAd(rewardedInterstitial)");
        } else {
            record("first.ShowAdMobRewardedAd(nothing)");
            return;
        }
        if (watchToEnd) earnReward();
    }
};

class FakeSecondNetwork final : public Provided<ports::SecondNetworkAds> {
public:
    using Provided::Provided;
    bool interstitial = false;
    bool rewarded = false;
    bool watchToEnd = false;
    bool IsInterstitialReady() override { return interstitial; }
    void ShowInterstitial() override {
        interstitial = false;
        record("second.ShowInterstitial()");
    }
    bool IsRewardedReady() override { return rewarded; }
    void ShowRewarded() override {
        rewarded = false;
        record("second.ShowRewarded()");
        if (watchToEnd) earnReward();
    }
};

class FakePromotion final : public Provided<ports::PromotionInterstitial> {
public:
    using Provided::Provided;
    void showInterstitialCrossPromotion() override { record("promotion.showInterstitialCrossPromotion()"); }
    void showInterstitialPromoDelayed(float delay) override {
        record("promotion.showInterstitialPromoDelayed(" + std::to_string(delay) + ")");
    }
};

class FakeBanners final : public Provided<ports::BannerVisibility> {
public:
    using Provided::Provided;
    void HideAllBanners() override { record("banners.HideAllBanners()"); }
    void ShowCurrentPresetBanners() override { record("banners.ShowCurrentPresetBanners()"); }
};

class FakeSecondAppOpen final : public Provided<ports::SecondNetworkAppOpen> {
public:
    using Provided::Provided;
    bool ready = false;
    bool IsAppOpenReady() override {
        record("second.IsAppOpenReady()");
        return ready;
    }
    void ShowAppOpen() override { record("second.ShowAppOpen()"); }
};

}  // namespace fakes
