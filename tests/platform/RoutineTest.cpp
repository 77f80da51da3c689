// Routines and named delayed calls on the deterministic clock.
#include <gtest/gtest.h>

#include "platform/core/Registry.h"
#include "support/TestEngine.h"

using namespace engine;
using testing_support::TestEngine;

namespace {

// The routines note in one list what ran and at which time or frame, so a test can check the order
// and the moment of resuming with a single comparison.
class Waiter : public Component {
    TRELLIS_CLASS(Waiter)
public:
    std::vector<std::string> events;
    int ticks = 0;
    void Tick() { ++ticks; }
    void Other() { events.push_back("other"); }

    Routine gameWait(double s) {
        co_await WaitForSeconds{s};
        events.push_back("game@" + std::to_string(engine::time().unscaledTime));
    }
    Routine realWait(double s) {
        co_await WaitForSecondsRealtime{s};
        events.push_back("real@" + std::to_string(engine::time().unscaledTime));
    }
    // Started before the first frame with n = 3, it resumes on frames 1, 2 and 3 and notes
    // "frames@3".
    Routine frames(int n) {
        for (int i = 0; i < n; ++i) co_await NextFrame{};
        events.push_back("frames@" + std::to_string(engine::time().frameCount));
    }
    Routine child() {
        events.push_back("child-begin");
        co_await NextFrame{};
        co_await NextFrame{};
        events.push_back("child-end");
    }
    Routine parent() {
        events.push_back("parent-begin");
        // The child runs at once up to its own first wait. The parent goes on in the same frame in
        // which the child ends.
        co_await child();
        events.push_back("parent-end@" + std::to_string(engine::time().frameCount));
    }
    Routine instantChild() {
        events.push_back("instant");
        // Without this statement the function wouldn't be a coroutine at all. It ends without
        // having waited.
        co_return;
    }
    Routine parentOfInstant() {
        co_await instantChild();
        events.push_back("after-instant");
    }
    bool flag = false;
    Routine untilFlag() {
        // The condition reads the member through this, so it sees a change made between two
        // frames.
        co_await WaitUntil{[this] { return flag; }};
        events.push_back("flag@" + std::to_string(engine::time().frameCount));
    }
    Routine stopsItself() {
        events.push_back("before");
        // The stop comes while this very body is running. The code carries on to the next co_await
        // and must not be resumed from there.
        stopAllRoutines();
        co_await NextFrame{};
        events.push_back("never");
    }
    Routine throws() {
        // Waiting first makes the exception come out of a later frame's resume and not out of
        // startRoutine().
        co_await NextFrame{};
        throw std::runtime_error("boom");
    }
};
TRELLIS_REGISTER(Waiter)
void Waiter::bind(ClassBuilder<Waiter>& b) {
    // invoke() and its relatives find a method by this text, so the names must match those used in
    // the tests.
    b.op("Tick", &Waiter::Tick);
    b.op("Other", &Waiter::Other);
}

// The order of the members matters: the object is made in the engine's world and the component on
// the object. Both are plain pointers that mustn't be used once the world has destroyed the
// object.
struct Routines : ::testing::Test {
    TestEngine t;
    GameObject* obj = t.engine().world().createObject("W");
    Waiter* w = obj->addComponent<Waiter>();
};

TEST_F(Routines, GameWaitsStretchAtPauseScaleWhileRealWaitsDoNot) {
    t.engine().setTimeScale(0.01);
    w->startRoutine(w->gameWait(0.04));  // 4 s of real time at 0.01
    w->startRoutine(w->realWait(4));
    // 239 frames of 1/60 s are about 3.983 s, just short of the 4 s that both waits need.
    t.driver().step(239);
    EXPECT_TRUE(w->events.empty());
    t.driver().step();  // frame 240: exactly 4 s of real time
    EXPECT_EQ(w->events, (std::vector<std::string>{"game@4.000000", "real@4.000000"}));
}

TEST_F(Routines, OneAndAHalfSecondsAtSixtyFramesEndOnFrameNinety) {
    w->startRoutine(w->gameWait(1.5));
    // 1.5 s times 60 is 90 frames. Rounding in the summed time must not push the end to frame 91.
    t.driver().step(89);
    EXPECT_TRUE(w->events.empty());
    t.driver().step();
    EXPECT_EQ(w->events, (std::vector<std::string>{"game@1.500000"}));
}

TEST_F(Routines, NextFrameCountsFramesAndAZeroWaitIsOneFrame) {
    w->startRoutine(w->frames(3));
    w->startRoutine(w->gameWait(0));
    t.driver().step();
    // The zero wait ends after one frame, 1/60 s, and not inside startRoutine().
    EXPECT_EQ(w->events, (std::vector<std::string>{"game@0.016667"}));
    t.driver().step(2);
    EXPECT_EQ(w->events.back(), "frames@3");
}

TEST_F(Routines, AwaitingARoutineRunsItAndResumesTheParentWhenItEnds) {
    w->startRoutine(w->parent());
    // No frame has run yet: startRoutine() itself carries the parent into the child and up to the
    // child's first wait.
    EXPECT_EQ(w->events, (std::vector<std::string>{"parent-begin", "child-begin"}));
    t.driver().step(2);
    EXPECT_EQ(w->events, (std::vector<std::string>{"parent-begin", "child-begin", "child-end", "parent-end@2"}));
    w->events.clear();
    w->startRoutine(w->parentOfInstant());
    // No step in between, so awaiting a child that ends at once costs no frame.
    EXPECT_EQ(w->events, (std::vector<std::string>{"instant", "after-instant"}));
}

TEST_F(Routines, WaitUntilResumesOnTheFirstFrameItHolds) {
    w->startRoutine(w->untilFlag());
    t.driver().step(5);
    // Set after frame 5, so the first check that can see it is the one in frame 6.
    w->flag = true;
    t.driver().step();
    EXPECT_EQ(w->events, (std::vector<std::string>{"flag@6"}));
}

TEST_F(Routines, StopByHandleAllAtOnceAndFromInside) {
    RoutineHandle a = w->startRoutine(w->gameWait(1));
    w->startRoutine(w->realWait(1));
    w->stopRoutine(a);
    EXPECT_FALSE(t.engine().scheduler().isRunning(a));
    t.driver().advanceReal(1.1);
    // More than a second has passed for both, so the one entry is from the real-time wait that
    // wasn't stopped.
    EXPECT_EQ(w->events.size(), 1u);
    w->events.clear();
    w->startRoutine(w->gameWait(1));
    w->startRoutine(w->parent());
    w->stopAllRoutines();
    EXPECT_EQ(t.engine().scheduler().runningCount(), 0u) << "stopping a parent stops the child it waits for";
    w->events.clear();
    w->startRoutine(w->stopsItself());
    t.driver().step(2);
    EXPECT_EQ(w->events, (std::vector<std::string>{"before"}));
}

TEST_F(Routines, DeactivationStopsRoutinesAndInactiveObjectsRefuseNewOnes) {
    w->startRoutine(w->frames(2));
    obj->setActive(false);
    EXPECT_EQ(t.engine().scheduler().runningCount(), 0u);
    // The handle of a refused routine converts to false.
    EXPECT_FALSE(w->startRoutine(w->frames(1)));
    EXPECT_TRUE(t.logged("is inactive"));
}

TEST_F(Routines, AnErrorInsideARoutineIsLoggedAndEndsOnlyThatRoutine) {
    w->startRoutine(w->throws());
    // The other routine fails on frame 1; this one has to be resumed both in that frame and in the
    // next.
    w->startRoutine(w->frames(2));
    t.driver().step(2);
    EXPECT_TRUE(t.logged("boom"));
    EXPECT_EQ(w->events.back(), "frames@2");
}

TEST_F(Routines, DelayedCallsOnceRepeatingAndCancelledByName) {
    w->invoke("Other", 1.0);
    w->invokeRepeating("Tick", 0.5, 0.25);
    EXPECT_TRUE(w->isInvoking("Tick"));
    // A call due at exactly the time reached still runs: "Other" at 1.0 and the third "Tick" are
    // both counted.
    t.driver().advanceReal(1.0);
    EXPECT_EQ(w->events, (std::vector<std::string>{"other"}));
    EXPECT_FALSE(w->isInvoking("Other"));
    EXPECT_EQ(w->ticks, 3);  // 0.5, 0.75, 1.0
    w->cancelInvoke("Tick");
    EXPECT_FALSE(w->isInvoking("Tick"));
    t.driver().advanceReal(1.0);
    // Without the cancel, calls at 1.25, 1.5, 1.75 and 2.0 would have brought this to 7.
    EXPECT_EQ(w->ticks, 3);
}

TEST_F(Routines, DelayedCallsRunInGameTimeAndUnknownNamesAreLogged) {
    t.engine().setTimeScale(0.01);
    w->invoke("Tick", 0.02);
    // 0.02 s of game time at scale 0.01 take 2 s of real time: nothing has run at 1.9, and the
    // call has run by 2.1.
    t.driver().advanceReal(1.9);
    EXPECT_EQ(w->ticks, 0);
    t.driver().advanceReal(0.2);
    EXPECT_EQ(w->ticks, 1);
    w->invoke("NoSuchOperation", 0);
    // Checked without a step in between, so a wrong name is reported by invoke() itself and not
    // when the call falls due.
    EXPECT_TRUE(t.logged("NoSuchOperation"));
}

TEST_F(Routines, DestroyingTheComponentCancelsItsRoutinesAndDelayedCalls) {
    w->startRoutine(w->gameWait(0.1));
    w->invokeRepeating("Tick", 0.1, 0.1);
    t.engine().world().destroy(obj);
    t.driver().step();
    EXPECT_EQ(t.engine().scheduler().runningCount(), 0u);
    t.driver().advanceReal(1);  // the stale queue entries surface and are dropped
    // Getting here is the test: a queue entry that still reached the destroyed component would
    // break the run before this line.
    SUCCEED();
}

}  // namespace
