// What the level controller and the fight countdown ask of the layers above, and when: the black
// screen, banners, interface toggles, analytics and the ad facade, each through its port.
#include <gtest/gtest.h>

#include "levelplay/CountDown.h"
#include "levelplay/GameController.h"
#include "support/FakePorts.h"
#include "support/TestEngine.h"

using namespace engine;
using testing_support::TestEngine;

namespace {

// Records what the level code asks of its ports as a journal of call texts and compares the whole
// journal, so a missing, extra or misplaced call fails. Most tests open a level scene with the
// fakes in place, clear the journal of the start-up calls, trigger one thing and read what was
// added. Others end a level with no port provided, look the controller up as a port itself, or
// build a fight countdown by hand and time it by the game clock.
std::filesystem::path fixtures() { return std::filesystem::path(TRELLIS_TEST_DIR) / "levelplay" / "fixtures"; }

// The later layers as long-lived objects; declared after the engine so they withdraw before it goes.
struct Layers {
    // The fakes share one journal, which is what preserves the order of calls between different
    // ports.
    explicit Layers(fakes::Journal& j) : adsAndAnalytics(j), toggles(j), blackScreen(j) {}
    fakes::AdsAndAnalytics adsAndAnalytics;
    fakes::FakeInterfaceToggles toggles;
    fakes::FakeBlackScreen blackScreen;
};

struct LevelCalls : ::testing::Test {
    TestEngine t{fixtures(), "level-calls"};
    // Declared ahead of layers so that it is destroyed after the fakes that write to it.
    fakes::Journal calls;
    Layers layers{calls};

    GameController& open(int selectedLevel) {
        t.engine().prefs().setInt("SelectedLevel", selectedLevel);
        EXPECT_TRUE(t.engine().scenes().openNow("Levels"));
        t.driver().step();
        EXPECT_TRUE(GameController::Instance);
        return *GameController::Instance;
    }
};

TEST_F(LevelCalls, PlayStartsWithTheBlackScreenLiftedTheObjectiveBannersAndTheControlsOn) {
    GameController& gc = open(0);  // no opening animation: play starts in the first frame
    // Nothing was cleared before this, so the list holds everything asked since the fixture was
    // built, scene loading included.
    EXPECT_EQ(calls, (fakes::Journal{"disableBlackScreenImage()", "showBannerByPreset(Preset_1)", "EnableGameCanvas()",
                                     "enableJoyStick()"}));
    calls.clear();
    gc.objectiveOkClickListener();
    EXPECT_EQ(calls, fakes::Journal{"showBannerByPreset(Default)"});
}

TEST_F(LevelCalls, ACutSceneTakesTheControlsAwayAndGivesThemBack) {
    GameController& gc = open(0);
    gc.objectiveOkClickListener();
    calls.clear();
    // It is the timeline that resumes here, not play: the cut scene runs and the controls go.
    // PauseTimeLine() is the way back to play.
    gc.ResumeTimeLine();
    EXPECT_EQ(calls, (fakes::Journal{"DisableGameCanvas()", "DisableJoyStick()"}));
    calls.clear();
    gc.PauseTimeLine();
    EXPECT_EQ(calls, (fakes::Journal{"EnableGameCanvas()", "enableJoyStick()"}));
}

TEST_F(LevelCalls, WhileTheDiscoIsOnTheJoystickIsHiddenEveryFrame) {
    GameController& gc = open(0);
    GameObject* disco = t.engine().world().createObject("Disco");
    disco->setActive(false);
    gc.Disco = disco;
    calls.clear();
    t.driver().step(3);
    EXPECT_TRUE(calls.empty());
    disco->setActive(true);
    t.driver().step(3);
    // The parentheses pick the count constructor: three equal entries, one for each frame stepped
    // with the object active.
    EXPECT_EQ(calls, fakes::Journal(3, "DisableJoyStick()"));
}

struct EndCase {
    bool won;
    // Counted from zero, while the posted event counts from one: selected level 0 is posted as 1.
    int selectedLevel;
    fakes::Journal expected;  // in this order
};

TEST(LevelEnd, PostsTheLevelNumberAndAsksForTheAdOfTheOutcomeOnce) {
    const EndCase cases[] = {
        {true, 0, {"PostEvent(LevelComplete, 1, Level)", "showGameCompleteAd(false)"}},
        {true, 2, {"PostEvent(LevelComplete, 3, Level)", "showGameCompleteAd(false)"}},
        {false, 0, {"PostEvent(LevelFail, 1, Level)", "showGameFailAd(true)"}},
        {false, 1, {"PostEvent(LevelFail, 2, Level)", "showGameFailAd(true)"}},
    };
    for (const EndCase& c : cases) {
        SCOPED_TRACE(std::string(c.won ? "won" : "lost") + " level " + std::to_string(c.selectedLevel));
        // Each case needs an engine and a level of its own, because a level that has ended ignores
        // further ends.
        TestEngine t{fixtures(), "level-end"};
        fakes::Journal calls;
        Layers layers{calls};
        t.engine().prefs().setInt("SelectedLevel", c.selectedLevel);
        ASSERT_TRUE(t.engine().scenes().openNow("Levels"));
        t.driver().step();
        GameController& gc = *GameController::Instance;
        calls.clear();
        c.won ? gc.LevelCompleted() : gc.levelFailed();
        EXPECT_EQ(calls, c.expected);
        // A late second end is ignored: no second event, no second ad.
        gc.LevelCompleted();
        gc.levelFailed();
        EXPECT_EQ(calls, c.expected);
    }
}

TEST_F(LevelCalls, WithoutTheLayersAboveTheLevelStillEnds) {
    TestEngine bare{fixtures(), "level-bare"};  // current now: no port has a provider
    ASSERT_EQ(ports::get<ports::AdMoments>(), nullptr);
    ASSERT_TRUE(bare.engine().scenes().openNow("Levels"));
    bare.driver().step();
    GameController::Instance->levelFailed();
    // Waits in real seconds, not game seconds, for the result to lead on to the next scene.
    bare.driver().advanceReal(4);
    EXPECT_EQ(bare.engine().scenes().activeSceneName(), "GameComplete");
    EXPECT_TRUE(calls.empty());  // the outer engine's fakes heard nothing
}

TEST_F(LevelCalls, TheControllerIsTheLevelOutcomeOfItsEngineWhileItLives) {
    GameController& gc = open(0);
    EXPECT_EQ(ports::get<ports::LevelOutcome>(), &gc);
    ports::get<ports::LevelOutcome>()->levelFailed();
    EXPECT_TRUE(gc.hasLevelEnded());
    t.engine().world().destroy(gc.gameObject());
    // Gives the destruction a frame to take effect; after it the port must have no provider left,
    // not a pointer to the dead controller.
    t.driver().step();
    EXPECT_EQ(ports::get<ports::LevelOutcome>(), nullptr);
}

// --- the fight countdown ---

TEST_F(LevelCalls, TheCountdownStartsTheHealthBarsOneSecondAfterItsFinishEvents) {
    // This port is not among the shared layers, so the fake is made here, writing to the same
    // journal.
    fakes::FakeFightHealthBar health{calls};
    World& w = t.engine().world();
    w.createObject("Controller")->addComponent<GameController>();
    GameObject* finished = w.createObject("Finished");
    // Starts inactive so that its activation marks the moment the finish events ran.
    finished->setActive(false);
    auto* countdown = w.createObject("CountDown")->addComponent<CountDown>();
    GameplayEvent e;
    e.ObjectsToEnable = {finished};
    countdown->OnFinish = {e};
    countdown->Count = 1;
    // No scene is opened in this test; the frame lets the objects built by hand start, and
    // whatever they ask for is cleared before the countdown begins.
    t.driver().step();
    calls.clear();
    countdown->StartCountDown();
    ASSERT_TRUE(t.driver().stepUntil([&] { return finished->activeSelf(); }, 200));
    EXPECT_TRUE(calls.empty());
    const double finishedAt = t.engine().time().time;
    ASSERT_TRUE(t.driver().stepUntil([&] { return !calls.empty(); }, 200));
    // Time is only seen at frame ends, so the second may show up to one frame late, about 1.017;
    // the tiny extra term covers rounding.
    EXPECT_NEAR(t.engine().time().time - finishedAt, 1, 1.0 / 60 + 1e-9);
    EXPECT_EQ(calls, fakes::Journal{"HealthBar()"});
}

}  // namespace
