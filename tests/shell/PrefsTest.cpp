// Saved progress: the older key set's first run, the developer panel, composite keys, settings.
#include <fstream>

#include <gtest/gtest.h>

#include "shell/settings/GameConstants.h"
#include "shell/settings/GameSettings.h"
#include "shell/settings/PrefsConstants.h"
#include "shell/flow/PrefsHandler.h"
#include "support/FakePorts.h"
#include "support/TestEngine.h"

using namespace engine;
using testing_support::TestEngine;
using Trellis::GameSettings;
using Trellis::PrefsConstants;

namespace {

// Checks saved progress and settings, with a new headless engine in the tests that touch either,
// so stored values start out absent. SetPrefs() leaves FirstTime behind, and a second call then
// changes nothing until the preferences are deleted. The settings tests create their engine before
// the first GameSettings getter, because the single instance takes its values from the asset root
// that engine was given. Scene names differ: PrefsConstants copies them out of the settings once
// and keeps them.
TEST(OlderKeys, FirstRunSetsThemOnceAndNeverAgain) {
    TestEngine t;
    Preferences& p = t.engine().prefs();
    GameConstants::SetPrefs();
    EXPECT_EQ(p.getInt("CurrentLevel", -1), 0);
    EXPECT_EQ(p.getInt("LevelsUnlocked"), 1);
    EXPECT_EQ(p.getInt("CashKey", -1), 0);
    EXPECT_EQ(p.getInt("Sound"), 1);
    EXPECT_EQ(p.getInt("Music"), 1);
    EXPECT_TRUE(p.hasKey("FirstTime"));
    p.setInt("LevelsUnlocked", 4);
    p.setInt("CashKey", 250);
    p.setInt("Music", 0);
    GameConstants::SetPrefs();
    EXPECT_EQ(p.getInt("LevelsUnlocked"), 4);
    EXPECT_EQ(p.getInt("CashKey"), 250);
    EXPECT_EQ(p.getInt("Music"), 0);
}

TEST(DeveloperPanel, DeleteAllThenRestartIsAFreshInstall) {
    TestEngine t;
    GameObject* panel = t.engine().world().createObject("Panel");
    auto* h = panel->addComponent<PrefsHandler>();
    GameConstants::SetPrefs();
    Preferences& p = t.engine().prefs();
    p.setInt("TotalCoins", 77);
    p.setInt("UnlockedLevelsCount", 3);
    h->deleteAllPrefs();
    // FirstTime has to go with the rest, or the SetPrefs() below would skip its work and
    // LevelsUnlocked would stay absent.
    EXPECT_FALSE(p.hasKey("FirstTime"));
    EXPECT_EQ(p.getInt("UnlockedLevelsCount", 0), 0);
    GameConstants::SetPrefs();  // the next start's first-run initialisation
    EXPECT_EQ(p.getInt("LevelsUnlocked"), 1);
}

TEST(DeveloperPanel, CoinsGiftSetsExactlyOneHundredThousand) {
    TestEngine t;
    auto* h = t.engine().world().createObject("Panel")->addComponent<PrefsHandler>();
    // The gift sets the balance and adds nothing: 5 becomes 100000, and 250000 is lowered to it.
    for (int before : {0, 5, 250000}) {
        t.engine().prefs().setInt("TotalCoins", before);
        h->coinsGift();
        EXPECT_EQ(t.engine().prefs().getInt("TotalCoins"), 100000) << before;
    }
    h->levelComplete();  // no level controller here: skipped, not a crash
    EXPECT_TRUE(t.errors.empty());
}

TEST(DeveloperPanel, LevelCompleteEndsTheLevelOfTheLevelController) {
    TestEngine t;
    fakes::Journal calls;
    // Nothing hands this fake to the handler, so constructing it must be enough for
    // levelComplete() to reach it. It is declared after the journal it writes to and so is
    // destroyed first.
    fakes::FakeLevelOutcome level{calls};
    t.engine().world().createObject("Panel")->addComponent<PrefsHandler>()->levelComplete();
    EXPECT_EQ(calls, fakes::Journal{"LevelCompleted()"});
}

// The index is appended as plain digits, 3 as "3" and 10 as "10". Saved values are found by these
// exact strings, so another format would leave them unread.
TEST(CompositeKeys, DecimalIndexWithoutLeadingZeros) {
    EXPECT_EQ(PrefsConstants::key(PrefsConstants::UNLOCKED_VEHICLE, 10), "UnlockedVehicle10");
    EXPECT_EQ(PrefsConstants::key(PrefsConstants::STARTING_ANIM, 3), "StartingAnim3");
    EXPECT_EQ(PrefsConstants::key(PrefsConstants::AD_COUNTER, 0), "AdCounter0");
}

TEST(Settings, AuthoredAssetIsUsedAndItsSoundsResolve) {
    TestEngine t;
    GameSettings& s = GameSettings::Instance();
    EXPECT_EQ(&s, &GameSettings::Instance());
    EXPECT_EQ(GameSettings::getGamePlaySceneName(), "GamePlay");
    EXPECT_FLOAT_EQ(GameSettings::getPausedTimeScale(), 0.01f);
    ASSERT_NE(GameSettings::getButtonClickSound(), nullptr);
    EXPECT_EQ(GameSettings::getButtonClickSound()->name(), "ButtonClick");
}

TEST(Settings, WithoutTheAssetEveryGetterGivesItsDefault) {
    auto empty = testing_support::makeTempDir("no-assets");
    {
        TestEngine t(empty, "no-settings");
        GameSettings& s = GameSettings::Instance();
        EXPECT_EQ(&s, &GameSettings::Instance());
        EXPECT_EQ(GameSettings::getMainMenuSceneName(), "MainMenu");
        EXPECT_EQ(GameSettings::getLoadingSceneName(), "Loading");
        EXPECT_EQ(GameSettings::getLevelSelectionSceneName(), "LevelSelection");
        EXPECT_EQ(GameSettings::getGarageSceneName(), "Garage");
        EXPECT_EQ(GameSettings::getGamePlaySceneName(), "GamePlay");
        EXPECT_EQ(GameSettings::getStartupLoadingSceneName(), "StartupLoading");
        EXPECT_EQ(GameSettings::getGameCompleteSceneName(), "GameComplete");
        EXPECT_FLOAT_EQ(GameSettings::getPausedTimeScale(), 0.01f);
        EXPECT_FLOAT_EQ(GameSettings::getResumedTimeScale(), 1.0f);
        // The one default here that is null, so code that plays the click has to allow for it.
        EXPECT_EQ(GameSettings::getButtonClickSound(), nullptr);
        EXPECT_FALSE(GameSettings::getIsTestBuild());
        EXPECT_EQ(GameSettings::getUiAnimationDistance(), 300);
        EXPECT_FLOAT_EQ(GameSettings::getUIAnimationDuration(), 0.2f);
    }
    // Only after the inner block has ended the engine that was given this directory as its asset
    // root.
    std::filesystem::remove_all(empty);
}

TEST(Settings, AnAuthoredTimeScaleOutsideZeroToAHundredFallsBackToItsDefault) {
    struct Case {
        const char* fields;
        float paused, resumed;
        const char* error;  // the logged error, or none
    };
    // Both bounds belong to the range: 0 and 100 are accepted, 100.5 is not. The two fields are
    // judged separately, so the last case replaces 100.5 by 0.01 and still keeps the authored 3.
    const Case cases[] = {
        {R"("pausedTimeScale": 0.05, "resumedTimeScale": 2)", 0.05f, 2.0f, nullptr},
        {R"("pausedTimeScale": 0, "resumedTimeScale": 100)", 0.0f, 100.0f, nullptr},
        {R"("pausedTimeScale": 1e20)", 0.01f, 1.0f,
         "Game Settings: pausedTimeScale 1e+20 is not a time scale within 0..100; the default 0.01 is used"},
        {R"("resumedTimeScale": -1)", 0.01f, 1.0f,
         "Game Settings: resumedTimeScale -1 is not a time scale within 0..100; the default 1 is used"},
        {R"("pausedTimeScale": 100.5, "resumedTimeScale": 3)", 0.01f, 3.0f, "pausedTimeScale 100.5"},
    };
    for (const auto& c : cases) {
        auto root = testing_support::makeTempDir("settings");
        std::filesystem::create_directories(root / "Trellis" / "Resources");
        // The stream is a temporary, so the file is flushed and closed at the end of the
        // statement, before the engine reads it.
        std::ofstream(root / "Trellis" / "Resources" / "Game Settings.asset")
            << R"({ "type": "GameSettings", )" << c.fields << " }";
        {
            TestEngine t(root, "settings");
            EXPECT_FLOAT_EQ(GameSettings::getPausedTimeScale(), c.paused) << c.fields;
            EXPECT_FLOAT_EQ(GameSettings::getResumedTimeScale(), c.resumed) << c.fields;
            if (c.error) {
                ASSERT_EQ(t.errors.size(), 1u) << c.fields;
                EXPECT_NE(t.errors[0].find(c.error), std::string::npos) << t.errors[0];
            } else {
                // front() is evaluated only if the expectation fails, when the list has an entry.
                EXPECT_TRUE(t.errors.empty()) << c.fields << ": " << t.errors.front();
            }
        }
        std::filesystem::remove_all(root);
    }
}

TEST(Settings, SettersChangeTheSingleInstanceOnlyWhenTheValueDiffers) {
    TestEngine t;
    GameSettings other;  // a setter on any object works on the single instance
    // The count is static and may have been raised by earlier tests in the process, so only
    // differences are compared.
    int before = GameSettings::changeCount();
    other.SetPausedTimeScale(0.01f);
    EXPECT_EQ(GameSettings::changeCount(), before);
    other.SetPausedTimeScale(0.05f);
    EXPECT_EQ(GameSettings::changeCount(), before + 1);
    EXPECT_FLOAT_EQ(GameSettings::getPausedTimeScale(), 0.05f);
    // The object the setter was called on keeps its own field; only the single instance changed.
    EXPECT_FLOAT_EQ(other.pausedTimeScale, 0.01f);
}

TEST(Settings, SceneNamesAreCopiedOnceForTheRun) {
    TestEngine t;
    std::string before = PrefsConstants::MAIN_MENU_SCENE_NAME();
    GameSettings::Instance().SetMainMenuSceneName("ElsewhereMenu");
    EXPECT_EQ(PrefsConstants::MAIN_MENU_SCENE_NAME(), before);
}

TEST(Settings, ShowAnimationIsSetOnlyByTheValueOne) {
    TestEngine t;
    EXPECT_FALSE(GameSettings::getIsShowUiAnimation());
    // Non-zero is not enough: 2 and -1 read as off. The list's element type is deduced from the
    // first pair, which therefore has to name it.
    for (auto [value, expected] : {std::pair{1, true}, {0, false}, {2, false}, {-1, false}}) {
        t.engine().prefs().setInt("SHOW_UI_ANIMATION_TRELLIS", value);
        EXPECT_EQ(GameSettings::showUIAnimation(), expected) << value;
    }
    GameSettings::Instance().SetIsShowUiAnimation(true);
    EXPECT_EQ(t.engine().prefs().getInt("SHOW_UI_ANIMATION_TRELLIS"), 1);
}

TEST(Settings, ShowAnimationIsWrittenOnlyWhenItChanges) {
    TestEngine t;
    std::vector<int> writes;
    t.engine().prefs().subscribe([&](const Preferences::Change& c) {
        if (c.key == "SHOW_UI_ANIMATION_TRELLIS") writes.push_back(c.intValue);
    });
    GameSettings other;  // like the other setters, on the single instance whatever object
    const int before = GameSettings::changeCount();
    other.SetIsShowUiAnimation(false);  // absent reads off: nothing to change
    other.SetIsShowUiAnimation(true);
    other.SetIsShowUiAnimation(true);
    other.SetIsShowUiAnimation(false);
    // Four calls give two writes: switching on stores 1, switching off stores 0, and the calls
    // that match the current state store nothing.
    EXPECT_EQ(writes, (std::vector<int>{1, 0}));
    EXPECT_EQ(GameSettings::changeCount(), before + 2);
    // A stored value other than 1 already reads off: switching off leaves it as it is.
    t.engine().prefs().setInt("SHOW_UI_ANIMATION_TRELLIS", 2);
    // Storing the 2 was itself reported to the subscriber and must not count as a write by the
    // setter.
    writes.clear();
    other.SetIsShowUiAnimation(false);
    EXPECT_TRUE(writes.empty());
}

}  // namespace
