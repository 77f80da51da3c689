// The advertising settings asset: the placeholders when no asset is authored, the project's asset
// loaded once by name, setters that change only a different value, and bad assets: logged with
// their file and replaced by the placeholders, never a crash.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "ads/AdsSettings.h"
#include "support/TestEngine.h"

using namespace engine;
using testing_support::TestEngine;
using Trellis::AdsSettings;

namespace {

struct Slot {
    const char* getter;
    // Holds the getter and not its result, so each call reads the settings of the engine running
    // at that moment.
    std::function<const std::string&()> get;
    const char* placeholder;
};

const std::vector<Slot>& slots() {
    // Built once and shared by all the tests. That works across engines because the table stores
    // functions and literals, with no value read from an asset.
    static const std::vector<Slot> all = {
        {"getAdmobBannerId", &AdsSettings::getAdmobBannerId, "ADMOB_BANNER_ID"},
        {"getAppLovinMRECId", &AdsSettings::getAppLovinMRECId, "APPLOVIN_MREC_ID"},
        {"getAppLovinBannerId", &AdsSettings::getAppLovinBannerId, "APPLOVIN_BANNER_ID"},
        {"getAppLovinSecondBannerId", &AdsSettings::getAppLovinSecondBannerId, "APPLOVIN_BANNER_ID_2"},
        {"getAdmobInsterstitialId", &AdsSettings::getAdmobInsterstitialId, "ADMOB_INSTERSTITIAL_ID"},
        {"getAppLovinInsterstitialId", &AdsSettings::getAppLovinInsterstitialId, "APPLOVIN_INSTERSTITIAL_ID"},
        {"getAdmobSecondInsterstitialId", &AdsSettings::getAdmobSecondInsterstitialId, "ADMOB_INSTERSTITIAL_ID_2"},
        {"getAdmobRewardedInsterstitialId", &AdsSettings::getAdmobRewardedInsterstitialId,
         "ADMOB_REWARDED_INSTERSTITIAL_ID"},
        {"getAdmobRewardedId", &AdsSettings::getAdmobRewardedId, "ADMOB_REWARDED_ID"},
        {"getAppLovinRewardedId", &AdsSettings::getAppLovinRewardedId, "APPLOVIN_REWARDED_ID"},
        {"getAdmobAppOpenId", &AdsSettings::getAdmobAppOpenId, "ADMOB_APP_OPEN_ID"},
        {"getAppLovinAppOpenId", &AdsSettings::getAppLovinAppOpenId, "APPLOVIN_APP_OPEN_ID"},
        {"getAdmobAppId", &AdsSettings::getAdmobAppId, "ADMOB_APP_ID"},
    };
    return all;
}

void expectPlaceholders() {
    // The first getter called is also what brings the settings in, so a test that expects a load
    // error reads its error list after this function.
    for (const Slot& s : slots()) EXPECT_EQ(s.get(), s.placeholder) << s.getter;
}

// An asset folder holding only "Ads Settings.asset" with `text` (or nothing for an empty text).
struct Folder {
    std::filesystem::path dir;
    std::filesystem::path file;
    // Must be declared before the TestEngine that reads it: the engine is then destroyed first,
    // and the folder is removed after nothing uses it any more.
    explicit Folder(const std::string& label, const std::string& text) : dir(testing_support::makeTempDir(label)) {
        file = dir / "Trellis" / "Resources" / "Ads Settings.asset";
        std::filesystem::create_directories(file.parent_path());
        // The temporary stream closes at the end of this statement, so the text is on disk before
        // an engine looks for it. With an empty text the folders exist but the file does not.
        if (!text.empty()) std::ofstream(file) << text;
    }
    ~Folder() { std::filesystem::remove_all(dir); }
};

TEST(AdsSettingsAsset, WithoutAnAuthoredAssetEveryGetterReadsItsPlaceholderQuietly) {
    Folder none("ads-settings-none", "");
    TestEngine t{none.dir, "ads-settings-none"};
    expectPlaceholders();
    EXPECT_EQ(&AdsSettings::Instance(), &AdsSettings::Instance());
    EXPECT_TRUE(t.errors.empty());
}

TEST(AdsSettingsAsset, TheProjectsAssetIsLoadedByNameOnceAndSettersChangeOnlyADifferentValue) {
    TestEngine t{defaultAssetRoot(), "ads-settings-project"};
    AdsSettings& one = AdsSettings::Instance();
    // Instance is the very object the resource loader hands out under this name, not a copy of it,
    // so both ways reach the same values.
    EXPECT_EQ(&one, t.engine().resources().load<AdsSettings>("Ads Settings"));
    EXPECT_EQ(&AdsSettings::Instance(), &one);

    // Writes back the value the slot already holds, which must not count as a change.
    one.SetAdmobBannerId(AdsSettings::getAdmobBannerId());
    EXPECT_EQ(AdsSettings::changeCount(), 0);
    // Whatever object the setter is called on, it changes the single instance.
    AdsSettings elsewhere;
    // The object it is called on keeps its own label, as the check on its field shows, while the
    // new identifier lands in the shared instance. The count of 1 covers this call alone, since
    // the earlier setter changed nothing.
    elsewhere.SetAppLovinSecondBannerId("real-banner-2");
    EXPECT_EQ(AdsSettings::getAppLovinSecondBannerId(), "real-banner-2");
    EXPECT_EQ(elsewhere.AppLovinSecondBannerId, AdsSettings::appLovinSecondBannerLabel);
    EXPECT_EQ(AdsSettings::changeCount(), 1);
    EXPECT_TRUE(t.errors.empty());
}

TEST(AdsSettingsAsset, EachEngineLoadsItsOwn) {
    {
        // The scope ends the first engine with its changed instance. The second engine has to read
        // the asset anew and start its change count from 0.
        TestEngine t{defaultAssetRoot(), "ads-settings-first"};
        AdsSettings::Instance().SetAdmobRewardedId("changed in the first run");
    }
    TestEngine t{defaultAssetRoot(), "ads-settings-second"};
    EXPECT_EQ(AdsSettings::getAdmobRewardedId(), "ca-app-pub-3940256099942544/5224354917") << "the shipped id";
    EXPECT_EQ(AdsSettings::changeCount(), 0);
}

TEST(AdsSettingsAsset, TheVersionTextBreaksItsLineAfterTheVersion) {
    EXPECT_EQ(AdsSettings::getTrellisVersion(), "Version 7.1 \nLast Change Date: 05 September 2024");
}

struct BadCase {
    const char* name;
    const char* text;
    const char* reason;  // a fragment of the logged error, after the file's path
};

TEST(AdsSettingsAsset, ABrokenAssetIsLoggedWithItsFileAndThePlaceholdersServe) {
    const std::vector<BadCase> cases = {
        {"not JSON", "{ \"type\": \"AdsSettings\", \"AdMobBannerId\": ", ""},
        {"a slot that is no string", R"({"type": "AdsSettings", "AdMobBannerId": 5})", "AdMobBannerId"},
        {"a slot it doesn't have", R"({"type": "AdsSettings", "AdMobBanerId": "x"})", "AdMobBanerId"},
        {"no type", R"({"AdMobBannerId": "x"})", "\"type\""},
    };
    for (const BadCase& c : cases) {
        SCOPED_TRACE(c.name);
        Folder bad("ads-settings-bad", c.text);
        TestEngine t{bad.dir, "ads-settings-bad"};
        // Reads all thirteen getters, yet just one error is expected afterwards: a failed load is
        // remembered and is not tried and logged again by each getter.
        expectPlaceholders();
        ASSERT_EQ(t.errors.size(), 1u);
        // The path is looked for together with its colon, which pins the form "file: reason" and
        // not just a mention of the file.
        EXPECT_NE(t.errors[0].find(bad.file.string() + ": "), std::string::npos) << t.errors[0];
        EXPECT_NE(t.errors[0].find(c.reason), std::string::npos) << t.errors[0];
    }
}

// Differs from a broken asset: the file is valid, but its type isn't the one asked for, so the
// search finds no settings and carries on as if none had been authored.
TEST(AdsSettingsAsset, AnAssetOfAnotherTypeIsNoErrorAndThePlaceholdersServe) {
    Folder other("ads-settings-other", R"({"type": "GameSettings", "mainMenuSceneName": "MainMenu"})");
    TestEngine t{other.dir, "ads-settings-other"};
    expectPlaceholders();
    EXPECT_TRUE(t.errors.empty());
}

// An asset may fill in a single slot. The slots it leaves out keep the placeholders they were
// built with, and leaving them out is not an error.
TEST(AdsSettingsAsset, AnAuthoredIdentifierReachesItsGetterAndTheOthersKeepTheirPlaceholders) {
    Folder authored("ads-settings-authored", R"({"type": "AdsSettings", "AppLovinRewardedId": "lovin-rewarded-7"})");
    TestEngine t{authored.dir, "ads-settings-authored"};
    EXPECT_EQ(AdsSettings::getAppLovinRewardedId(), "lovin-rewarded-7");
    EXPECT_EQ(AdsSettings::getAdmobRewardedId(), "ADMOB_REWARDED_ID");
    EXPECT_TRUE(t.errors.empty());
}

// --- the banner records, as scenes will author them (by name or number) ---

class BannerLayoutsProbe : public engine::Asset {
    TRELLIS_CLASS(BannerLayoutsProbe)
public:
    // An asset is used here because the records have no file of their own. Placing them in lists
    // inside a probe sends them through the same loader that scenes and assets use.
    std::vector<Trellis::BannerPresetsSettings> presets;
    std::vector<Trellis::BannerPreLoadSetting> slots;
};
// Makes the class known under the name that the "type" entry of the test files gives.
TRELLIS_REGISTER(BannerLayoutsProbe)
void BannerLayoutsProbe::bind(engine::ClassBuilder<BannerLayoutsProbe>& b) {
    // The names given here are the keys in the JSON text. A key that isn't bound is refused, as
    // the settings test with the misspelt slot shows.
    b.field("presets", &BannerLayoutsProbe::presets).field("slots", &BannerLayoutsProbe::slots);
}

struct ProbeFolder {
    // The members are initialised in this order, since the file's path is built from the folder.
    // The constructor body then writes the text, with both already in place.
    std::filesystem::path dir = testing_support::makeTempDir("ads-banner-records");
    std::filesystem::path file = dir / "Layouts.asset";
    explicit ProbeFolder(const std::string& text) { std::ofstream(file) << text; }
    ~ProbeFolder() { std::filesystem::remove_all(dir); }
};

TEST(BannerRecords, LayoutsAndSlotsReadTheirEnumerationsByNameOrNumber) {
    using Trellis::AdmobBanner;
    // Names and numbers are mixed on purpose within one list. Numbers count from 0 in declaration
    // order, so position 6 is the seventh name, Center, and size 2 comes out as SmartBanner.
    ProbeFolder folder(R"({"type": "BannerLayoutsProbe",
        "presets": [{"ad_Preset": "Preset_1", "allBannerSettings": [
            {"bannerSize": "IABBoxBanner", "bannerPosition": "BottomCenter"},
            {"bannerSize": 2, "bannerPosition": 6}]},
            {"ad_Preset": 3, "allBannerSettings": []}],
        "slots": [{"bannerSize": "SmartBanner", "bannerPosition": "TopRight"}]})");
    TestEngine t{folder.dir, "ads-banner-records"};
    auto* probe = t.engine().resources().load<BannerLayoutsProbe>("Layouts");
    // The message shows the loader's own error, and the test for an empty list keeps front() from
    // being called when nothing was logged.
    ASSERT_NE(probe, nullptr) << (t.errors.empty() ? "" : t.errors.front());
    ASSERT_EQ(probe->presets.size(), 2u);
    EXPECT_EQ(probe->presets[0].ad_Preset, Trellis::Ads_Preset::Preset_1);
    ASSERT_EQ(probe->presets[0].allBannerSettings.size(), 2u);
    EXPECT_EQ(probe->presets[0].allBannerSettings[0].bannerSize, AdmobBanner::BannerSize::IABBoxBanner);
    EXPECT_EQ(probe->presets[0].allBannerSettings[0].bannerPosition, AdmobBanner::BannerPosition::BottomCenter);
    EXPECT_EQ(probe->presets[0].allBannerSettings[1].bannerSize, AdmobBanner::BannerSize::SmartBanner);
    EXPECT_EQ(probe->presets[0].allBannerSettings[1].bannerPosition, AdmobBanner::BannerPosition::Center);
    // The text gives no value for this field, nor for the slot's loadedBannerState further down,
    // so both checks read the defaults of the records.
    EXPECT_FALSE(probe->presets[0].allBannerSettings[1].isShowing);
    EXPECT_EQ(probe->presets[1].ad_Preset, Trellis::Ads_Preset::Preset_3);
    ASSERT_EQ(probe->slots.size(), 1u);
    EXPECT_EQ(probe->slots[0].bannerPosition, AdmobBanner::BannerPosition::TopRight);
    EXPECT_EQ(probe->slots[0].loadedBannerState, Trellis::LoadedBannerState::None);
}

TEST(BannerRecords, AnUnknownPositionIsLoggedWithTheFileAndTheKnownNames) {
    ProbeFolder folder(R"({"type": "BannerLayoutsProbe",
        "presets": [{"ad_Preset": "Default", "allBannerSettings": [{"bannerPosition": "Middle"}]}]})");
    TestEngine t{folder.dir, "ads-banner-records-bad"};
    // One bad name deep inside a nested list makes the whole load fail. The caller gets null and
    // not an asset with part of its records filled in.
    EXPECT_EQ(t.engine().resources().load<BannerLayoutsProbe>("Layouts"), nullptr);
    ASSERT_EQ(t.errors.size(), 1u);
    EXPECT_NE(t.errors[0].find(folder.file.string()), std::string::npos) << t.errors[0];
    EXPECT_NE(t.errors[0].find("unknown enumeration name 'Middle' (known: TopCenter, TopLeft, TopRight, BottomCenter, "
                               "BottomLeft, BottomRight, Center)"),
              std::string::npos)
        << t.errors[0];
}

}  // namespace
