// The loading scene's flow and the start-up scenes, on the project's own scenes.
#include <gtest/gtest.h>

#include "platform/widgets/Button.h"
#include <optional>

#include "platform/widgets/Slider.h"
#include "platform/widgets/Text.h"
#include "shell/settings/GameConstants.h"
#include "shell/settings/PrefsConstants.h"
#include "support/FakePorts.h"
#include "support/TestEngine.h"

using namespace engine;
using testing_support::TestEngine;

namespace {

using Trellis::PrefsConstants;

struct Flow : ::testing::Test {
    TestEngine t{defaultAssetRoot(), "flow"};
    SceneManager& sm = t.engine().scenes();
    HeadlessDriver& d = t.driver();
    fakes::Journal calls;
    std::optional<fakes::FakeAdMoments> ads;  // the ad facade of a later layer, when a test wants one

    void withAds() { ads.emplace(calls); }
    // Through the loading scene, as every shell screen does.
    void travel(const std::string& target) {
        t.engine().prefs().setString(PrefsConstants::AFTER_LOADING_SCENE_NAME, target);
        sm.loadScene(PrefsConstants::LOADING_SCENE_NAME());
        d.step();
        ASSERT_EQ(sm.activeSceneName(), "Loading");
        // The scene left behind may have paused the game (a level's objective screen) in its last
        // frame; the loading scene's waits are checked at play speed.
        t.engine().setTimeScale(1);
    }
    bool progressBarVisible() { return t.engine().world().find("LoadingCanvas/ProgressBar") != nullptr; }
    bool captionVisible() { return t.engine().world().find("LoadingCanvas/LoadingText") != nullptr; }
    // Frames until the open scene is `name` (bounded), or -1.
    int framesUntil(const std::string& name, int limit = 2000) {
        for (int i = 0; i < limit; ++i) {
            if (sm.activeSceneName() == name) return i;
            d.step();
        }
        return -1;
    }
};

TEST_F(Flow, LaunchAlwaysEndsInTheMainMenuWhateverWasStored) {
    t.engine().prefs().setString("SceneToLoad", "GamePlay");
    ASSERT_TRUE(sm.openNow("StartupLoading"));
    EXPECT_GE(framesUntil("MainMenu"), 0);
    EXPECT_EQ(t.engine().prefs().getString("SceneToLoad"), "MainMenu");
}

// The older flow's keys start from their first-run values whichever launch scene the build uses,
// so after a fresh launch through the start-up loading scene the simple menu opens its first level.
TEST_F(Flow, LaunchThroughTheStartupLoadingSceneInitialisesTheOlderKeysOnce) {
    Preferences& p = t.engine().prefs();
    ASSERT_TRUE(sm.openNow("StartupLoading"));
    d.step();
    EXPECT_TRUE(p.hasKey("FirstTime"));
    EXPECT_EQ(p.getInt("LevelsUnlocked", -1), 1);
    EXPECT_EQ(p.getInt("Music", -1), 1);
    ASSERT_GE(framesUntil("MainMenu"), 0);

    ASSERT_TRUE(sm.openNow("SchoolSceneMenu"));
    d.step();
    World& w = t.engine().world();
    ASSERT_TRUE(w.find("Canvas/PlayButton")->getComponent<Button>()->press());
    EXPECT_TRUE(w.find("Canvas/LevelPanel/Level1")->getComponent<Button>()->interactable);
    EXPECT_FALSE(w.find("Canvas/LevelPanel/Level2")->getComponent<Button>()->interactable);

    // A later launch leaves what the player changed since.
    p.setInt("Music", 0);
    p.setInt("LevelsUnlocked", 3);
    ASSERT_TRUE(sm.openNow("StartupLoading"));
    d.step();
    EXPECT_EQ(p.getInt("Music", -1), 0);
    EXPECT_EQ(p.getInt("LevelsUnlocked", -1), 3);
}

TEST_F(Flow, MainMenuWithoutAnAdFacadeTakesOneAndAHalfPlusTwoSeconds) {
    ASSERT_TRUE(sm.openNow("LevelSelection"));
    travel("MainMenu");
    double start = t.engine().time().time;
    ASSERT_GE(framesUntil("MainMenu"), 0);
    // Opened at the end of the frame in which 3.5 s of game time were reached.
    EXPECT_NEAR(t.engine().time().time - start, 3.5, 1.0 / 60 + 1e-9);
    EXPECT_TRUE(t.errors.empty());
}

TEST_F(Flow, LevelSelectionShowsTheBarTwiceThenTheCaptionAndAnAd) {
    withAds();
    ASSERT_TRUE(sm.openNow("MainMenu"));
    for (int trip = 1; trip <= 3; ++trip) {
        travel("LevelSelection");
        d.advanceGame(1.5);
        d.step();
        if (trip <= 2) {
            EXPECT_TRUE(progressBarVisible()) << trip;
            EXPECT_TRUE(t.engine().world().find("LoadingCanvas/LoadingScreen")) << trip;
            EXPECT_TRUE(calls.empty()) << trip;
        } else {
            EXPECT_FALSE(progressBarVisible());
            EXPECT_TRUE(captionVisible());
            EXPECT_EQ(calls, (fakes::Journal{"showLoadingAd(false)"}));
        }
        ASSERT_GE(framesUntil("LevelSelection"), 0);
        EXPECT_EQ(t.engine().prefs().getInt("LevelSelectionCount"), std::min(trip, 2));
        sm.loadScene("MainMenu");
        d.step();
    }
}

TEST_F(Flow, TheProgressBarFollowsTheBackgroundLoad) {
    ASSERT_TRUE(sm.openNow("MainMenu"));
    travel("Garage");
    Ref<Slider> bar(t.engine().world().find("LoadingCanvas/ProgressBar")->getComponent<Slider>());
    d.advanceGame(1.5);
    std::vector<float> values;
    for (int i = 0; i < 20 && sm.activeSceneName() == "Loading"; ++i) {
        d.step();
        if (bar) values.push_back(bar->value());
    }
    EXPECT_EQ(sm.activeSceneName(), "Garage");
    ASSERT_GE(values.size(), 3u);
    EXPECT_TRUE(std::is_sorted(values.begin(), values.end()));
    EXPECT_GT(values.back(), values.front());
}

struct TargetCase {
    const char* target;
    std::vector<std::string> ads;  // with the facade present
    bool bar;                      // progress bar still shown after the first wait
};

TEST_F(Flow, EachTargetTakesItsBranch) {
    withAds();
    t.engine().prefs().setInt("LevelSelectionCount", 2);
    const TargetCase cases[] = {
        {"MainMenu", {"showBackToHomeAd(false)"}, false},
        {"GamePlay", {"showLoadingAd(false)"}, false},
        {"LevelSelection", {"showLoadingAd(false)"}, false},
        {"Garage", {}, true},
        {"GameComplete", {}, true},
    };
    ASSERT_TRUE(sm.openNow("SchoolSceneMenu"));
    for (const auto& c : cases) {
        calls.clear();
        travel(c.target);
        d.advanceGame(1.5);
        d.step();
        EXPECT_EQ(calls, c.ads) << c.target;
        if (sm.activeSceneName() == "Loading") {
            EXPECT_EQ(progressBarVisible(), c.bar) << c.target;
        }
        EXPECT_GE(framesUntil(c.target), 0) << c.target;
    }
}

TEST_F(Flow, ATargetThatNamesNoSceneIsLoggedAndTheLoadingSceneStays) {
    ASSERT_TRUE(sm.openNow("MainMenu"));
    travel("NoSuchScene");
    d.advanceGame(5);
    EXPECT_EQ(sm.activeSceneName(), "Loading");
    ASSERT_FALSE(t.errors.empty());
    EXPECT_NE(t.errors.front().find("NoSuchScene"), std::string::npos);
}

TEST_F(Flow, SplashInitialisesTheOlderKeysWaitsItsTimeAndOpensTheMainMenu) {
    ASSERT_TRUE(sm.openNow("Splash"));
    d.step();
    EXPECT_EQ(t.engine().prefs().getInt("LevelsUnlocked"), 1);
    d.advanceGame(1.9);
    EXPECT_EQ(sm.activeSceneName(), "Splash");
    EXPECT_GE(framesUntil("MainMenu", 20), 0);
}

TEST_F(Flow, SceneNamesAreCaseSensitive) {
    ASSERT_TRUE(sm.openNow("Gameplay"));
    EXPECT_EQ(t.engine().world().find("Canvas/Title")->getComponent<Text>()->text, "Gameplay (older flow)");
    ASSERT_TRUE(sm.openNow("GamePlay"));
    EXPECT_EQ(t.engine().world().find("Canvas/Title")->getComponent<Text>()->text, "Game Play");
}

}  // namespace
