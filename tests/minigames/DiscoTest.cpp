// The dance meter and the disco's clock, outcome and buttons, on a small fixture at 50 frames per
// second (0.02 s a frame).
#include <gtest/gtest.h>

#include <climits>

#include "minigames/DanceHandler.h"
#include "minigames/DiscoHandler.h"
#include "platform/runtime/Engine.h"
#include "platform/widgets/Image.h"
#include "platform/widgets/Text.h"
#include "support/FakePorts.h"
#include "support/TestEngine.h"

using namespace engine;
using testing_support::TestEngine;

// Counts the scene events bound to it.
class Counter : public engine::Component {
    TRELLIS_CLASS(Counter)
public:
    int count = 0;
    // The fixture scene's events call this through the name "Count" bound below, so a test can
    // read from `count` how often an event fired.
    void Count() { ++count; }
};
TRELLIS_REGISTER(Counter)
void Counter::bind(engine::ClassBuilder<Counter>& b) { b.op("Count", &Counter::Count); }

namespace {

std::filesystem::path fixtures() { return std::filesystem::path(TRELLIS_TEST_DIR) / "minigames" / "fixtures"; }

// GoogleTest builds a new fixture for each test, so engine and scene start afresh every time. The
// helpers reach the two handlers through their static Instance and the scene's objects by path.
struct Dance : ::testing::Test {
    TestEngine t{fixtures(), "dance"};
    // One step is 0.02 s, so the frame counts below read as time: 50 frames are a second, 5 are
    // 0.1 s.
    HeadlessDriver d{t.engine(), 50};
    Preferences& prefs = t.engine().prefs();

    void SetUp() override {
        ASSERT_TRUE(t.engine().scenes().openNow("Dance"));
        // One frame runs before the test body, so the tests see the scene after its components
        // have started.
        d.step();
    }
    GameObject* find(const std::string& path) { return t.engine().world().activeScene().findByPath(path); }
    DanceHandler& meter() { return *DanceHandler::Instance; }
    DiscoHandler& disco() { return *DiscoHandler::Instance; }
    float speed() { return find("Dancer")->getComponent<Animator>()->getFloat("Speed"); }
    float fill(const char* bar) { return find(std::string("Bars/") + bar)->getComponent<Image>()->fillAmount(); }
    void setFill(const char* bar, float f) { find(std::string("Bars/") + bar)->getComponent<Image>()->setFillAmount(f); }
    int finishes() { return find("Counter")->getComponent<Counter>()->count; }
    // Taps every `every` frames for `frames` frames.
    void tapFor(int frames, int every = 20) {
        for (int i = 0; i < frames; ++i) {
            // The count starts at 0 in each call, so the first frame of a call taps. With the
            // default 20 the taps fall on frames 0, 20, 40 and so on, 0.4 s apart, well inside the
            // second that one tap lasts. tapFor(1) in a loop therefore taps every frame.
            if (i % every == 0) meter().SpeedUp();
            d.step();
        }
    }
};

TEST_F(Dance, StartSetsTheMetersConstantsAndEmptiesTheProgressBar) {
    EXPECT_FLOAT_EQ(meter().animSpeed, 0.1f);
    EXPECT_FLOAT_EQ(meter().maxAnim, 2.5f);
    EXPECT_FLOAT_EQ(fill("Progress"), 0);
    EXPECT_FALSE(meter().isDancing);
}

// The frames add up as 1 + 4 + 45 = 50, exactly the second that a tap lasts. The speed gains 0.1 a
// frame, giving 0.1 after the first and 0.5 after the fifth.
TEST_F(Dance, ASingleTapDancesForASecondRisingPerFrameThenSlowsPerSecond) {
    meter().SpeedUp();
    d.step();
    EXPECT_NEAR(speed(), 0.1, 1e-5);
    d.step(4);
    EXPECT_NEAR(speed(), 0.5, 1e-5);
    // Past 2.5 the speed cycles back to 1: frames 1..50 of the second.
    d.step(45);
    EXPECT_FALSE(meter().isDancing);
    // The drop is measured from whatever speed the cycle ended on, so the check does not depend on
    // where the wrap left it.
    const float atRest = speed();
    d.step(50);  // a second idle: 0.1 slower
    EXPECT_NEAR(speed(), atRest - 0.1f, 1e-4);
}

TEST_F(Dance, ContinuousTappingFillsStaminaThenProgressAndWinsOnce) {
    // Five frames to pass 0.5, then stamina at 0.4 a second: full 2.5 s later.
    tapFor(5 + 125);
    EXPECT_FLOAT_EQ(fill("Stamina"), 1);
    // Progress grows by 0.09 a second, which is 0.0018 a frame, so a tolerance of 0.002 admits one
    // frame and no more.
    EXPECT_NEAR(fill("Progress"), 0, 0.002);  // a frame at most of progress yet
    tapFor(50);
    EXPECT_NEAR(fill("Progress"), 0.09, 0.002);
    // About 11.1 s of full stamina fills the bar; the win is seen in the next dancing frame.
    int frames = 0;
    // The limit of 1000 frames, 20 s, ends the loop if the win never comes.
    while (finishes() == 0 && frames < 1000) {
        tapFor(1);
        ++frames;
    }
    // The 50 frames tapped before the loop also ran on full stamina, so they are added back. The
    // sum should be 1 / 0.09, about 11.11 s.
    EXPECT_NEAR((frames + 50) * 0.02, 1 / 0.09, 0.05);
    EXPECT_TRUE(meter().isDanceFinished);
    EXPECT_EQ(speed(), 0);
    // Two more seconds of tapping would show a second finish event.
    tapFor(100);
    EXPECT_EQ(finishes(), 1);
}

TEST_F(Dance, AFullBarIsWonOnlyInADancingFrame) {
    // The bar is filled by hand with no tap, so the idle second must raise nothing. A single tap
    // then makes the next frame a dancing one, and the win is noticed there.
    setFill("Progress", 1);
    d.step(50);
    EXPECT_EQ(finishes(), 0);
    meter().SpeedUp();
    d.step();
    EXPECT_EQ(finishes(), 1);
}

TEST_F(Dance, TheMeterStandsStillWhileTheDancerIsInactive) {
    find("Dancer")->setActive(false);
    meter().SpeedUp();
    d.step(10);
    EXPECT_EQ(meter().speed, 0);
}

TEST_F(Dance, TheClockCountsDownShowsZeroAndFiresOnce) {
    disco().StartStopTimer(true);
    d.step();
    EXPECT_EQ(find("Clock")->getComponent<Text>()->text, "00:02");
    // The clock showed 2 whole seconds left, so 200 frames, 4 s, run well past zero and would
    // expose a repeated event.
    d.step(200);
    EXPECT_EQ(find("Clock")->getComponent<Text>()->text, "00:00");
    EXPECT_FALSE(disco().TimerOn);
    EXPECT_EQ(find("TimeCounter")->getComponent<Counter>()->count, 1);
}

TEST(DiscoClock, WholeSecondsTruncated) {
    // 75.9 s loses its fraction and splits into 1 minute and 15 seconds. Negative time reads as
    // zero, and minutes run on past 59 instead of turning into hours.
    EXPECT_EQ(DiscoHandler::clockText(75.9f), "01:15");
    EXPECT_EQ(DiscoHandler::clockText(0.99f), "00:00");
    EXPECT_EQ(DiscoHandler::clockText(-3), "00:00");
    EXPECT_EQ(DiscoHandler::clockText(3600), "60:00");
}

TEST_F(Dance, WinUnlocksBelowTheLastLevelPaysAndCompletesThroughTheLevelOutcome) {
    struct Case {
        int unlocked, unlockedAfter, cash, cashAfter;
    };
    // Unlocking adds one level but stops at 8, and a win pays 300. The last case has room for only
    // 1 more, so the cash must stop at INT_MAX instead of overflowing.
    for (const Case c : {Case{0, 1, 0, 300}, Case{7, 8, 100, 400}, Case{8, 8, 0, 300}, Case{3, 4, INT_MAX - 1, INT_MAX}}) {
        SCOPED_TRACE(c.unlocked);
        fakes::Journal calls;
        // The disco is never handed this fake; it only has to exist while Win runs. The journal is
        // declared first so that it outlives the fake writing to it.
        fakes::FakeLevelOutcome outcome{calls};
        prefs.setInt("LevelsUnlocked", c.unlocked);
        prefs.setInt("CashKey", c.cash);
        // The previous case left time stopped. Without this reset the last check of the loop could
        // pass on that old zero.
        t.engine().setTimeScale(1);
        disco().StartStopTimer(true);
        disco().Win();
        EXPECT_EQ(prefs.getInt("LevelsUnlocked", -1), c.unlockedAfter);
        EXPECT_EQ(prefs.getInt("CashKey", -1), c.cashAfter);
        EXPECT_EQ(calls, fakes::Journal{"LevelCompleted()"});
        EXPECT_FALSE(disco().TimerOn);
        EXPECT_EQ(t.engine().time().timeScale, 0);
    }
}

TEST_F(Dance, WithoutALevelControllerTheOutcomesStillStopTheClockAndTime) {
    prefs.setInt("CashKey", 5);
    disco().StartStopTimer(true);
    disco().Lose();
    EXPECT_FALSE(disco().TimerOn);
    EXPECT_EQ(t.engine().time().timeScale, 0);
    // The total of 305 covers both calls: Lose pays nothing, and Win adds its 300 to the 5 stored.
    disco().Win();
    EXPECT_EQ(prefs.getInt("CashKey", -1), 305);
}

TEST_F(Dance, DanceFinishWithoutEndSequenceWinsAtOnce) {
    fakes::Journal calls;
    fakes::FakeLevelOutcome outcome{calls};
    meter().DanceFinish();
    EXPECT_EQ(calls, fakes::Journal{"LevelCompleted()"});
}

TEST_F(Dance, NextStoresTheFollowingLevelOrWrapsAfterTheLast) {
    // Levels count from 0 to 9, so 8 leads to 9 and 9 wraps to 0.
    for (const auto& [stored, after] : {std::pair{8, 9}, std::pair{9, 0}, std::pair{0, 1}}) {
        prefs.setInt("CurrentLevel", stored);
        disco().NextBtnClick();
        EXPECT_EQ(prefs.getInt("CurrentLevel", -1), after) << stored;
    }
}

TEST_F(Dance, PauseStopsTimeAndTheButtonsThatLeaveGiveItBack) {
    GameObject* panel = t.engine().world().createObject("Pause");
    panel->setActive(false);
    disco().PausePanel = panel;
    disco().PauseBtnClick();
    EXPECT_EQ(t.engine().time().timeScale, 0);
    EXPECT_TRUE(panel->activeSelf());
    disco().ResumeBtnClick();
    EXPECT_EQ(t.engine().time().timeScale, 1);
    EXPECT_FALSE(panel->activeSelf());
    // Time is stopped again so that the home button has something to restore; after the resume the
    // scale would already be 1.
    disco().PauseBtnClick();
    disco().HomeBtnClick();
    EXPECT_EQ(t.engine().time().timeScale, 1);
}

}  // namespace
