// The gameplay scene's pause panel and the result scene, on the project's scenes: pause and
// resume restore the time scale and the volume, the result screen follows the level's outcome,
// and the next level on the last level replays it.
#include <gtest/gtest.h>

#include "platform/audio/AudioListener.h"
#include "platform/widgets/Button.h"
#include "shell/menus/GameCompleteButtonHandler.h"
#include "shell/menus/GamePlayButtonHandler.h"
#include "support/TestEngine.h"

using namespace engine;
using testing_support::TestEngine;
using Trellis::GameCompleteButtonHandler;

namespace {

// Walks the pause panel and the result scene through the project's scenes and checks time scale,
// volume, sounds and stored keys after a press. Both screens leave the same way: the press stores
// SceneToLoad and restores play speed at once, and nextScene() steps a frame to find Loading open.
// The outcome shown by the result scene comes from a static status source, which a test sets
// before open() and TearDown() clears, because it would otherwise outlive the fixture.
struct Screens : ::testing::Test {
    TestEngine t{defaultAssetRoot(), "screens"};
    HeadlessDriver& d = t.driver();
    Preferences& prefs = t.engine().prefs();
    std::vector<std::string> sounds;

    void SetUp() override {
        AudioListener::subscribe([this](const SoundPlayed& s) { sounds.push_back(s.clip.name()); });
    }
    void TearDown() override { GameCompleteButtonHandler::levelCompleteStatusSource = nullptr; }
    void open(const std::string& scene) {
        ASSERT_TRUE(t.engine().scenes().openNow(scene));
        d.step();
    }
    GameObject* find(const std::string& path) { return t.engine().world().activeScene().findByPath(path); }
    bool active(const std::string& path) { return find(path) && find(path)->activeInHierarchy(); }
    void press(const std::string& path) {
        ASSERT_TRUE(find(path)) << path;
        ASSERT_TRUE(find(path)->getComponent<Button>()->press()) << path;
    }
    double timeScale() { return t.engine().time().timeScale; }
    // The scene opened at the end of the next frame.
    std::string nextScene() {
        d.step();
        return t.engine().scenes().activeSceneName();
    }
};

TEST_F(Screens, PauseSlowsAndSilencesTheGameAndResumeSetsBothBack) {
    open("GamePlay");
    // The objective screen is closed first, so that pausing starts from play speed.
    press("ObjectiveCanvas/ObjectiveScreen/OkButton");
    ASSERT_DOUBLE_EQ(timeScale(), 1);
    press("PauseCanvas/PauseButton");
    EXPECT_TRUE(active("PauseCanvas/PauseScreen"));
    // The f matters: the scale is read as a double holding a widened float, which is not equal to
    // the double 0.01.
    EXPECT_DOUBLE_EQ(timeScale(), 0.01f);
    EXPECT_FLOAT_EQ(AudioListener::volume(), 0);
    // The whole list is compared: opening the scene and both presses together make a single click.
    EXPECT_EQ(sounds, std::vector<std::string>{"ButtonClick"});
    press("PauseCanvas/PauseScreen/ResumeButton");
    EXPECT_FALSE(active("PauseCanvas/PauseScreen"));
    EXPECT_DOUBLE_EQ(timeScale(), 1);
    EXPECT_FLOAT_EQ(AudioListener::volume(), 1);
    EXPECT_TRUE(t.errors.empty()) << t.errors.front();
}

struct LeaveCase {
    const char* button;
    const char* target;
};

TEST_F(Screens, RestartAndHomeFromThePausePanelLeaveThroughLoadingAtPlaySpeed) {
    for (const LeaveCase& c : {LeaveCase{"RestartButton", "GamePlay"}, LeaveCase{"HomeButton", "MainMenu"}}) {
        SCOPED_TRACE(c.button);
        open("GamePlay");
        press("ObjectiveCanvas/ObjectiveScreen/OkButton");
        press("PauseCanvas/PauseButton");
        press(std::string("PauseCanvas/PauseScreen/") + c.button);
        EXPECT_EQ(prefs.getString("SceneToLoad"), c.target);
        // Needed before Loading opens, as its waits run in game time: 3.5 s of them would last 350
        // s at a scale of 0.01.
        EXPECT_DOUBLE_EQ(timeScale(), 1);
        EXPECT_FLOAT_EQ(AudioListener::volume(), 1);
        EXPECT_EQ(nextScene(), "Loading");
    }
}

TEST_F(Screens, AMissingPauseScreenIsLoggedAndThePauseStillHappens) {
    open("GamePlay");
    press("ObjectiveCanvas/ObjectiveScreen/OkButton");
    auto* handler = t.engine().world().findObjectOfType<Trellis::GamePlayButtonHandler>();
    ASSERT_NE(handler, nullptr);
    handler->pauseScreen = nullptr;
    handler->PauseBtnClicked();
    EXPECT_TRUE(t.logged("Pause Screen Missing!!!"));
    EXPECT_DOUBLE_EQ(timeScale(), 0.01f);
    handler->ResumeBtnClicked();
    EXPECT_DOUBLE_EQ(timeScale(), 1);
}

struct ResultCase {
    int status;
    const char* shown;
    const char* hidden;
    int rateCount;
    const char* jingle;
    bool error;
};

TEST_F(Screens, TheResultSceneShowsTheScreenOfTheOutcome) {
    // Status 0 is a win and 1 a loss; another value such as 7 shows the failed screen and logs an
    // error as well. From cleared preferences a win leaves the count at 1 and a loss at -1, while
    // 99 would mean that nothing was stored.
    const ResultCase cases[] = {
        {0, "Canvas/LevelCompleteScreen", "Canvas/LevelFailedScreen", 1, "SuccessJingle", false},
        {1, "Canvas/LevelFailedScreen", "Canvas/LevelCompleteScreen", -1, "FailureJingle", false},
        {7, "Canvas/LevelFailedScreen", "Canvas/LevelCompleteScreen", -1, "FailureJingle", true},
    };
    for (const ResultCase& c : cases) {
        SCOPED_TRACE(c.status);
        prefs.deleteAll();
        sounds.clear();
        t.errors.clear();
        // Set before open(), because the scene chooses its screen while starting. The status is
        // copied into the lambda, so it does not refer to the loop variable.
        GameCompleteButtonHandler::levelCompleteStatusSource = [s = c.status] { return s; };
        open("GameComplete");
        EXPECT_TRUE(active(c.shown));
        EXPECT_FALSE(active(c.hidden));
        EXPECT_EQ(prefs.getInt("RateUsDialogCount", 99), c.rateCount);
        EXPECT_EQ(sounds, std::vector<std::string>{c.jingle});
        EXPECT_EQ(!t.errors.empty(), c.error);
    }
}

struct NextCase {
    int totalLevels;  // -1: not stored
    int selected, expected;
};

// The result is selected + 1, limited to the last index and then to 0. With 3 levels, 5 gives
// min(6, 2) = 2 and -4 gives max(-3, 0) = 0; with 0 levels the last index is -1, so 0 wins.
TEST_F(Screens, NextLevelMovesOnButStaysOnTheLastLevel) {
    // -1: the default count, 11.
    const NextCase cases[] = {{10, 3, 4}, {10, 9, 9}, {-1, 10, 10}, {-1, 9, 10}, {3, 5, 2}, {3, -4, 0}, {1, 0, 0}, {0, 0, 0}};
    for (const NextCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "levels " << c.totalLevels << ", selected " << c.selected);
        prefs.deleteAll();
        if (c.totalLevels >= 0) prefs.setInt("TotalLevels", c.totalLevels);
        prefs.setInt("SelectedLevel", c.selected);
        open("GameComplete");
        t.engine().setTimeScale(0.01);
        press("Canvas/LevelCompleteScreen/NextButton");
        EXPECT_EQ(prefs.getInt("SelectedLevel", -100), c.expected);
        EXPECT_EQ(prefs.getString("SceneToLoad"), "GamePlay");
        EXPECT_DOUBLE_EQ(timeScale(), 1);
        EXPECT_EQ(nextScene(), "Loading");
    }
}

TEST_F(Screens, TwoWonLevelsOnTheResultSceneOpenTheRateUsDialog) {
    GameCompleteButtonHandler::levelCompleteStatusSource = [] { return 0; };
    for (int visit = 1; visit <= 2; ++visit) {
        open("GameComplete");
        // The count is carried over between the visits: the first win leaves it at 1, the second
        // opens the dialog and returns it to 0.
        EXPECT_EQ(t.engine().world().find("RateUsDialog/Panel/RateButton") != nullptr, visit == 2) << visit;
    }
    EXPECT_EQ(prefs.getInt("RateUsDialogCount", 99), 0);
}

TEST_F(Screens, HomeAndRestartFromTheResultSceneSetTheVolumeBack) {
    for (const LeaveCase& c : {LeaveCase{"RestartButton", "GamePlay"}, LeaveCase{"HomeButton", "MainMenu"}}) {
        SCOPED_TRACE(c.button);
        GameCompleteButtonHandler::levelCompleteStatusSource = [] { return 1; };
        open("GameComplete");
        // Silenced and slowed after the scene has started, so the restored values can only come
        // from the button.
        AudioListener::setVolume(0);
        t.engine().setTimeScale(0.01);
        press(std::string("Canvas/LevelFailedScreen/") + c.button);
        EXPECT_EQ(prefs.getString("SceneToLoad"), c.target);
        EXPECT_DOUBLE_EQ(timeScale(), 1);
        EXPECT_FLOAT_EQ(AudioListener::volume(), 1);
        EXPECT_EQ(nextScene(), "Loading");
    }
}

}  // namespace
