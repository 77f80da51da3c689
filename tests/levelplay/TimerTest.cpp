// The level clock and the fight countdown, on objects made in the test.
#include <gtest/gtest.h>

#include "levelplay/CountDown.h"
#include "levelplay/GameController.h"
#include "levelplay/Timer.h"
#include "platform/widgets/Text.h"
#include "ports/LevelOutcome.h"
#include "ports/Port.h"
#include "support/TestEngine.h"

using namespace engine;
using testing_support::TestEngine;

namespace {

struct FormatCase {
    double seconds;
    bool withHours;
    const char* shown;
};

TEST(TimerFormat, MinutesAndSecondsOrHoursToo) {
    // 3700 s is 1 h 1 min 40 s: 61 minutes wrap to 1 when hours are left out. For the same reason
    // 3600 reads like 0. Negative times are shown as zero and never with a minus sign.
    const FormatCase cases[] = {
        {90, false, "01:30"},
        {3700, false, "01:40"},  // hours dropped, minutes wrap at 60
        {3700, true, "01:01:40"},
        {59, false, "00:59"},
        {3600, false, "00:00"},
        {0, false, "00:00"},
        {-1, false, "00:00"},  // the tick that ends a level of time 0
        {-1, true, "00:00:00"},
    };
    for (const FormatCase& c : cases)
        EXPECT_EQ(Timer::format(c.seconds, c.withHours), c.shown) << c.seconds << (c.withHours ? " with hours" : "");
}

struct Clock : ::testing::Test {
    TestEngine t{engine::defaultAssetRoot(), "timer"};
    HeadlessDriver& d = t.driver();
    GameController* controller = nullptr;
    Timer* timer = nullptr;
    Text* text = nullptr;
    GameObject* hurry = nullptr;

    void SetUp() override {
        World& w = t.engine().world();
        // The level's end is checked on this controller, so it is created before the timer can run
        // out.
        controller = w.createObject("Controller")->addComponent<GameController>();
        GameObject* canvas = w.createObject("Canvas");
        text = w.createObject("TimerText", canvas)->addComponent<Text>();
        hurry = w.createObject("HurryText", canvas);
        timer = w.createObject("Timer")->addComponent<Timer>();
        timer->TimerText = text;
        timer->HurryText = hurry;
        d.step();  // start: the warning hidden, its grace period running
    }
    // Runs exactly `ticks` more ticks of one second of game time.
    void ticks(int n) {
        // The goal is a clock value and not a number of frames, so the run stops on the very frame
        // of the last tick, wherever in the second that falls.
        float target = timer->CurrentTime - static_cast<float>(n) * timer->Interval;
        // At about 60 frames a tick, 70 each plus 10 leaves slack, and a clock that has stopped
        // cannot keep the loop running for ever.
        d.stepUntil([&] { return timer->CurrentTime <= target; }, static_cast<std::uint64_t>(n) * 70 + 10);
    }
};

TEST_F(Clock, NinetySecondsRunDownThroughTheHurryWindowToAFailedLevel) {
    timer->StartTimer(90);
    EXPECT_EQ(text->text, "01:30");
    // (ticks so far, text, warning shown)
    const std::tuple<int, const char*, bool> steps[] = {
        {79, "00:11", false}, {80, "00:10", true}, {88, "00:02", true}, {89, "00:01", false},
    };
    int done = 0;
    for (auto [at, shown, warning] : steps) {
        // The table counts ticks from the start, so only the difference is run: 79, 1, 8 and 1,
        // with one last tick below to make 90.
        ticks(at - done);
        done = at;
        EXPECT_EQ(text->text, shown);
        EXPECT_EQ(hurry->activeSelf(), warning) << shown;
        EXPECT_FALSE(controller->hasLevelEnded());
    }
    EXPECT_TRUE(t.logged("Hide Hurry"));
    ticks(1);
    EXPECT_EQ(text->text, "00:00");
    EXPECT_TRUE(controller->hasLevelEnded());
    EXPECT_EQ(GameController::levelCompleteStatus, LevelCompleteStatus::Fail);
    EXPECT_TRUE(t.logged("Time's Up . . . . .. . . . .  ."));
    EXPECT_FALSE(timer->isInvoking("UpdateTimer"));  // the ticks stop at zero
}

TEST_F(Clock, ASecondStartReplacesTheScheduleInsteadOfDoublingIt) {
    timer->StartTimer(100);
    // The second start falls half way through a tick, so the two schedules would tick at different
    // moments: the first at 1.0 s, the second at 1.5 s.
    d.advanceGame(0.5);
    timer->StartTimer(100);
    d.advanceGame(0.9);  // 1.4 s after the first start: the first schedule would have ticked
    EXPECT_FLOAT_EQ(timer->CurrentTime, 100);
    // Now 10.1 s after the second start: ten ticks, 100 - 10 = 90. Two schedules together would
    // have taken off about twice that.
    d.advanceGame(9.2);
    EXPECT_FLOAT_EQ(timer->CurrentTime, 90);
}

TEST_F(Clock, ALevelTimeOfZeroFailsAtTheFirstTick) {
    timer->StartTimer(0);
    // The level must not fail when the timer starts, only at the first tick a second later. After
    // 0.95 s, up to six frames of 1/60 s carry the clock past it.
    d.advanceGame(0.95);
    EXPECT_FALSE(controller->hasLevelEnded());
    // Stepped frame by frame: once failed, game time crawls at 0.01 and the result scene follows.
    EXPECT_TRUE(d.stepUntil([&] { return controller->hasLevelEnded(); }, 6));
    // The clock now stands below zero, but the text stops at zero.
    EXPECT_EQ(text->text, "00:00");
}

TEST_F(Clock, PauseKeepsTheTimeAndResumeTicksOnFromIt) {
    timer->StartTimer(30);
    ticks(2);
    timer->PauseTimer();
    // Five seconds in which a clock still running would have lost five ticks.
    d.advanceGame(5);
    EXPECT_FLOAT_EQ(timer->CurrentTime, 28);
    timer->ResumeTimer();
    timer->ResumeTimer();  // already running: no second schedule
    // Enough for three ticks, 28 - 3 = 25. A second schedule from the repeated resume would have
    // brought it to 22.
    d.advanceGame(3.01);
    EXPECT_FLOAT_EQ(timer->CurrentTime, 25);
}

TEST_F(Clock, AMissingTextIsLoggedEveryTickAndTheClockRunsOn) {
    timer->TimerText = nullptr;
    timer->StartTimer(20);
    ticks(3);
    int missing = 0;
    // Each comparison adds 0 or 1. The exact count of three means one message per tick and none
    // from the start itself.
    for (auto& e : t.errors) missing += e == "Timer Text Missing!!!";
    EXPECT_EQ(missing, 3);
    // The time is still formatted when there is no text to show it: 20 - 3 = 17.
    EXPECT_EQ(timer->formatedTime, "00:17");
}

TEST_F(Clock, ANonPositiveIntervalIsRefusedInsteadOfTickingEveryFrameForEver) {
    timer->Interval = 0;
    timer->StartTimer(3);
    EXPECT_TRUE(t.logged("Interval 0"));
    d.advanceGame(2.95);
    // The level of 3 s ends between 2.95 s and 3.05 s, so after the refusal the clock ticks once a
    // second.
    EXPECT_TRUE(d.stepUntil([&] { return controller->hasLevelEnded(); }, 6));
}

// The timer ends the level through the outcome port: whoever provides it, no controller needed.
struct RecordedOutcome : ports::LevelOutcome {
    // A count and not a flag, so that failing the level twice would be noticed.
    int failed = 0;
    void LevelCompleted() override {}
    void levelFailed() override { ++failed; }
};

TEST(TimerOutcome, TimeUpFailsTheLevelOfWhoeverProvidesTheOutcomeAndIsOnlyLoggedWithoutOne) {
    TestEngine t{engine::defaultAssetRoot(), "timer-outcome"};
    RecordedOutcome outcome;
    // The port is given a pointer to a local object, which must be withdrawn before that object
    // goes out of scope.
    ports::provide<ports::LevelOutcome>(&outcome);
    Timer* timer = t.engine().world().createObject("Timer")->addComponent<Timer>();
    t.driver().step();
    timer->StartTimer(1);
    t.driver().advanceGame(1.05);
    EXPECT_EQ(outcome.failed, 1);

    ports::withdraw<ports::LevelOutcome>(&outcome);
    // With nobody providing the outcome the clock still runs down and stops its ticks; the count
    // stays at 1 because the recorder is no longer called.
    timer->StartTimer(1);
    t.driver().advanceGame(1.05);
    EXPECT_EQ(outcome.failed, 1);
    EXPECT_FALSE(timer->isInvoking("UpdateTimer"));
}

// --- the fight countdown ---

struct Countdown : ::testing::Test {
    TestEngine t{engine::defaultAssetRoot(), "countdown"};
    HeadlessDriver& d = t.driver();
    CountDown* cd = nullptr;
    Text* numbers = nullptr;
    GameObject* finished = nullptr;

    void SetUp() override {
        World& w = t.engine().world();
        w.createObject("Controller")->addComponent<GameController>();
        numbers = w.createObject("Numbers")->addComponent<Text>();
        // Hidden at first, so that the start of the countdown has to show the numbers itself.
        numbers->gameObject()->setActive(false);
        finished = w.createObject("Finished");
        finished->setActive(false);
        cd = w.createObject("CountDown")->addComponent<CountDown>();
        cd->CountDownTxt = numbers;
        GameplayEvent e;
        // The finish event enables Finished, and its active flag is how the tests learn that the
        // countdown has ended.
        e.ObjectsToEnable = {finished};
        cd->OnFinish = {e};
        d.step();
    }
};

TEST_F(Countdown, ThreeTwoOneOneSecondApartThenTheFinishEvents) {
    cd->Count = 3;
    const double start = t.engine().time().time;
    cd->StartCountDown();
    EXPECT_TRUE(numbers->gameObject()->activeSelf());
    // The first number is written within the call that starts the countdown, so it is entered here
    // at time 0; the loop then records only changes.
    std::vector<std::pair<std::string, double>> seen{{numbers->text, 0}};
    // The condition runs on every frame, so it also serves as the recorder: it notes each new text
    // with the time passed and stops once the finish event has run. Three seconds are 180 frames,
    // well below the limit of 400.
    d.stepUntil([&] {
        if (numbers->text != seen.back().first) seen.emplace_back(numbers->text, t.engine().time().time - start);
        return finished->activeSelf();
    }, 400);
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0].first, "3");
    EXPECT_EQ(seen[1].first, "2");
    EXPECT_NEAR(seen[1].second, 1, 1.0 / 60 + 1e-9);
    EXPECT_EQ(seen[2].first, "1");
    EXPECT_NEAR(seen[2].second, 2, 1.0 / 60 + 1e-9);
    // The events begin one second after "1" (an event of time 0 runs a frame later).
    EXPECT_NEAR(t.engine().time().time - start, 3, 2.0 / 60 + 1e-9);
    // No zero is ever shown; the last number stays in the text when the events run.
    EXPECT_EQ(numbers->text, "1");
}

TEST_F(Countdown, ANegativeCountFinishesAtOnceInsteadOfCountingAway) {
    // A count below zero is treated as already run out, so three frames are enough to reach the
    // finish events.
    cd->Count = -2;
    cd->StartCountDown();
    d.step(3);
    EXPECT_TRUE(finished->activeSelf());
}

TEST_F(Countdown, TheRoundCounterRunsItsActionsAtZeroAndARefreshStopsIt) {
    GameObject* counterObject = t.engine().world().createObject("Counter");
    cd->Counter = counterObject->addComponent<Text>();
    GameObject* roundOver = t.engine().world().createObject("RoundOver");
    roundOver->setActive(false);
    SceneAction show;
    show.target = Ref<Object>(roundOver);
    show.op = gameObjectClass().op("SetActive");
    show.argument = true;
    cd->RoundFinish.actions = {show};

    cd->timeLeft = 2;
    cd->StartRound();
    // The round counter too shows its first value at once, before any second has passed.
    EXPECT_EQ(cd->Counter->text, "2");
    d.advanceGame(2.01);
    EXPECT_TRUE(roundOver->activeSelf());

    // Hidden again, so that the second round can be judged by the same marker.
    roundOver->setActive(false);
    cd->timeLeft = 2;
    cd->StartRound();
    cd->CounterRefresh();
    // A refresh puts the time back to 60 and hides the counter, whatever was left of the round.
    EXPECT_EQ(cd->timeLeft, 60);
    EXPECT_FALSE(counterObject->activeSelf());
    // Longer than the two seconds the second round had, so a counter that was only hidden and not
    // stopped would have run its actions.
    d.advanceGame(3);
    EXPECT_FALSE(roundOver->activeSelf());
}

}  // namespace
