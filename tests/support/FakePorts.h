#pragma once
// Test providers of the ports: each records the calls it receives, as text, in a journal that the
// fakes of one test share, so the order of calls across ports shows. A fake provides its port from
// construction to destruction, like a long-lived object kept across scene loads; declare fakes
// after the TestEngine, so they withdraw while their engine is still there.
//
//     TestEngine t;
//     fakes::Journal calls;
//     fakes::FakeAdMoments ads{calls};
//     ...
//     EXPECT_EQ(calls, (fakes::Journal{"showGameFailAd(true)"}));
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Asset.h"
#include "ports/AdMoments.h"
#include "ports/Analytics.h"
#include "ports/AppOpenAds.h"
#include "ports/BannerPresets.h"
#include "ports/BlackScreen.h"
#include "ports/FightHealthBar.h"
#include "ports/InterfaceToggles.h"
#include "ports/LevelOutcome.h"
#include "ports/Port.h"
#include "ports/RateUsCounter.h"
#include "ports/RewardedFlow.h"
#include "ports/Sounds.h"

namespace fakes {

using Journal = std::vector<std::string>;

// The entries of `journal` that start with `prefix` ("PostEvent", "show"), in order.
inline Journal only(const Journal& journal, std::string_view prefix) {
    Journal out;
    for (const std::string& entry : journal)
        if (entry.starts_with(prefix)) out.push_back(entry);
    return out;
}

inline const char* text(bool b) { return b ? "true" : "false"; }

inline std::string presetName(ports::Ads_Preset preset) {
    switch (preset) {
        case ports::Ads_Preset::Default: return "Default";
        case ports::Ads_Preset::Preset_1: return "Preset_1";
        case ports::Ads_Preset::Preset_2: return "Preset_2";
        case ports::Ads_Preset::Preset_3: return "Preset_3";
    }
    return "Ads_Preset(" + std::to_string(static_cast<int>(preset)) + ")";
}

// Provides Port for as long as it lives; the journal is shared by the fakes of a test.
template <class Port>
class Provided : public Port {
public:
    explicit Provided(Journal& journal) : journal_(journal) { ports::provide<Port>(this); }
    ~Provided() { ports::withdraw<Port>(this); }
    Provided(const Provided&) = delete;
    Provided& operator=(const Provided&) = delete;

protected:
    void record(std::string entry) { journal_.push_back(std::move(entry)); }

private:
    Journal& journal_;
};

class FakeAdMoments final : public Provided<ports::AdMoments> {
public:
    using Provided::Provided;
    void showGameCompleteAd(bool b) override { record(std::string("showGameCompleteAd(") + text(b) + ")"); }
    void showGameFailAd(bool b) override { record(std::string("showGameFailAd(") + text(b) + ")"); }
    void showBackToHomeAd(bool b) override { record(std::string("showBackToHomeAd(") + text(b) + ")"); }
    void showLoadingAd(bool b) override { record(std::string("showLoadingAd(") + text(b) + ")"); }
    void showGamePauseAd(bool b) override { record(std::string("showGamePauseAd(") + text(b) + ")"); }
    void showRewardedVideoAd() override { record("showRewardedVideoAd()"); }
};

class FakeBannerPresets final : public Provided<ports::BannerPresets> {
public:
    using Provided::Provided;
    void showBannerByPreset(ports::Ads_Preset preset) override { record("showBannerByPreset(" + presetName(preset) + ")"); }
};

// Records the one primitive every PostEvent form ends in: "PostEvent(event, value, parameter)".
class FakeAnalytics final : public Provided<ports::Analytics> {
public:
    using Provided::Provided;

protected:
    void PostEventMain(std::string_view gameEvent, std::string_view value, std::string_view eventParameter) override {
        record("PostEvent(" + std::string(gameEvent) + ", " + std::string(value) + ", " + std::string(eventParameter) + ")");
    }
};

class FakeRewardedFlow final : public Provided<ports::RewardedFlow> {
public:
    using Provided::Provided;
    void ShowLevelUnlockRewarded() override { record("ShowLevelUnlockRewarded()"); }
    void AddCoinsOnVideoReward(int coins) override { record("AddCoinsOnVideoReward(" + std::to_string(coins) + ")"); }
};

class FakeAppOpenAds final : public Provided<ports::AppOpenAds> {
public:
    using Provided::Provided;
    void setDontShowAppOpenNow(bool b) override { record(std::string("setDontShowAppOpenNow(") + text(b) + ")"); }
};

class FakeSounds final : public Provided<ports::Sounds> {
public:
    using Provided::Provided;
    void playButtonClickSound() override { record("playButtonClickSound()"); }
    void PlayClip(const engine::AudioClip& clip) override { record("PlayClip(" + clip.name() + ")"); }
    void playSuccessfulEventSound() override { record("playSuccessfulEventSound()"); }
    void playUnSuccessfulEventSound() override { record("playUnSuccessfulEventSound()"); }
};

class FakeInterfaceToggles final : public Provided<ports::InterfaceToggles> {
public:
    using Provided::Provided;
    void EnableGameCanvas() override { record("EnableGameCanvas()"); }
    void DisableGameCanvas() override { record("DisableGameCanvas()"); }
    void enableJoyStick() override { record("enableJoyStick()"); }
    void DisableJoyStick() override { record("DisableJoyStick()"); }
};

class FakeBlackScreen final : public Provided<ports::BlackScreen> {
public:
    using Provided::Provided;
    void disableBlackScreenImage() override { record("disableBlackScreenImage()"); }
};

class FakeRateUsCounter final : public Provided<ports::RateUsCounter> {
public:
    using Provided::Provided;
    void addRateUsCount() override { record("addRateUsCount()"); }
    void subtractRateUsCount() override { record("subtractRateUsCount()"); }
};

class FakeFightHealthBar final : public Provided<ports::FightHealthBar> {
public:
    using Provided::Provided;
    void HealthBar() override { record("HealthBar()"); }
};

class FakeLevelOutcome final : public Provided<ports::LevelOutcome> {
public:
    using Provided::Provided;
    void LevelCompleted() override { record("LevelCompleted()"); }
    void levelFailed() override { record("levelFailed()"); }
};

// The ad, banner and analytics layers at once, as the long-lived objects of a start-up scene.
struct AdsAndAnalytics {
    explicit AdsAndAnalytics(Journal& journal) : ads(journal), banners(journal), analytics(journal) {}
    FakeAdMoments ads;
    FakeBannerPresets banners;
    FakeAnalytics analytics;
};

}  // namespace fakes
