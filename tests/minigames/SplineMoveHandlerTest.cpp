// The path walker: a character on its path follower and its locomotion switch, walking authored
// paths (objects whose children are the points) at 50 frames per second.
#include <gtest/gtest.h>

#include "characters/MovementController.h"
#include "minigames/SplineMoveHandler.h"
#include "platform/animation/Animator.h"
#include "platform/physics/Rigidbody.h"
#include "platform/runtime/Engine.h"
#include "support/TestEngine.h"

using namespace engine;
using testing_support::TestEngine;

namespace {

// Walks a character along straight authored paths and checks its position, whether the follower
// still runs, the walk animation value and the body's kinematic flag. SetUp builds the walker
// inactive, so each test can set the handler's switches before activation puts them to use. When
// the follower reaches an end, its end list calls the handler's reachedTarget, and the tests look
// for that path's own end action and for the stop, restart or removal the switches ask for. At 10
// m/s path 0 takes 0.5 s and path 1 takes 0.3 s, and the run times are chosen around these.
struct PathWalk : ::testing::Test {
    TestEngine t{std::filesystem::path(TRELLIS_TEST_DIR) / "minigames" / "fixtures", "pathwalk"};
    HeadlessDriver d{t.engine(), 50};
    GameObject* ended = nullptr;  // shown by path 0's end event
    GameObject* walker = nullptr;
    SplineMoveHandler* handler = nullptr;
    SplineFollower* follower = nullptr;

    GameObject* path(const std::string& name, std::initializer_list<Vec3> points) {
        GameObject* p = t.engine().world().createObject(name);
        for (Vec3 at : points) t.engine().world().createObject("Point", p)->transform().setPosition(at);
        return p;
    }
    // A walker on two paths (5 m and 3 m long at 10 m/s); the caller sets its switches and activates it.
    void SetUp() override {
        ended = t.engine().world().createObject("Ended");
        ended->setActive(false);
        GameObject* a = path("PathA", {{0, 0, 0}, {0, 0, 5}});
        GameObject* b = path("PathB", {{5, 0, 0}, {5, 0, 3}});
        walker = t.engine().world().createObject("Walker");
        walker->setActive(false);
        walker->addComponent<Animator>()->setController(t.engine().resources().load<AnimatorController>("Walker"));
        auto* body = walker->addComponent<Rigidbody>();
        // Starts kinematic, so the change to non-kinematic while walking and back at the stop
        // shows up in the tests.
        body->isKinematic = true;
        body->useGravity = false;
        walker->addComponent<MovementController>();
        follower = walker->addComponent<SplineFollower>();
        follower->playOnStart = false;
        follower->speed = 10;
        handler = walker->addComponent<SplineMoveHandler>();
        SplineMoveDetails first{a, {}};
        // Only path 0 gets an end action, so the Ended object tells which path was finished.
        first.onEnd.actions.push_back({ended, gameObjectClass().op("SetActive"), true, "Ended.SetActive"});
        handler->splineMoveDetails = {first, {b, {}}};
        ActionList end;
        // The link from follower to handler: without this entry the handler would not hear that a
        // path has ended.
        end.actions.push_back({handler, classInfoOf<SplineMoveHandler>()->op("reachedTarget"), {}, "reachedTarget"});
        follower->onPathEnd = end;
    }
    float forward() { return walker->getComponent<Animator>()->getFloat("Forward"); }
    bool kinematic() { return walker->getComponent<Rigidbody>()->isKinematic; }
    // The condition never holds, so the frame limit alone ends the run. Adding 0.5 rounds to the
    // nearest frame: 0.6 s gives 30.5, cut to 30 frames.
    void runFor(double seconds) { d.stepUntil([] { return false; }, static_cast<std::uint64_t>(seconds * 50 + 0.5)); }
};

TEST_F(PathWalk, StartsPathZeroWalkingAndStopsAtItsEndWhenAskedTo) {
    handler->stopWalkingOnReach = true;
    walker->setActive(true);
    d.step();
    EXPECT_TRUE(follower->isRunning());
    EXPECT_EQ(forward(), 0.5f);
    EXPECT_FALSE(kinematic());
    // Path 0 needs 25 frames and this runs 30, so the walker must stay at the end once there.
    runFor(0.6);
    EXPECT_TRUE(ended->activeSelf());
    EXPECT_FALSE(follower->isRunning());
    EXPECT_NEAR(walker->transform().position().z, 5, 1e-4f);
    EXPECT_EQ(forward(), 0);
    EXPECT_TRUE(kinematic());
    EXPECT_TRUE(t.errors.empty()) << t.errors.front();
}

TEST_F(PathWalk, ALoopingWalkerRestartsPathZeroButStopsItsWalkAnimationWhenToldToStop) {
    handler->isLoop = true;
    handler->stopWalkingOnReach = true;
    walker->setActive(true);
    runFor(0.6);
    EXPECT_TRUE(ended->activeSelf());
    EXPECT_TRUE(follower->isRunning());  // on path 0 again
    // The restart comes at about 0.5 s, leaving 0.1 s or roughly 1 m of the second lap.
    EXPECT_LT(walker->transform().position().z, 1.5f);
    EXPECT_EQ(forward(), 0);  // the walk animation was stopped after the restart
}

TEST_F(PathWalk, ALoopingWalkerKeepsWalkingLapAfterLap) {
    handler->isLoop = true;
    walker->setActive(true);
    // Three laps of 0.5 s and a little of the fourth, so the restart has to work repeatedly.
    runFor(1.6);
    EXPECT_TRUE(follower->isRunning());
    EXPECT_EQ(forward(), 0.5f);
    EXPECT_EQ(handler->currentIndex, 0);
}

TEST_F(PathWalk, AnotherPathOnRequestAndTheFollowerRemovedAtItsEnd) {
    handler->startOnAwake = false;
    handler->isToDestroy = true;
    walker->setActive(true);
    d.step();
    EXPECT_FALSE(follower->isRunning());
    EXPECT_EQ(forward(), 0);
    handler->moveToPath(1);
    EXPECT_EQ(handler->currentIndex, 1);
    // No frame has run since the request: the walker is put on the first point at once.
    EXPECT_EQ(walker->transform().position(), (Vec3{5, 0, 0}));
    handler->moveToPath(2);  // not in the list: nothing changes
    EXPECT_EQ(handler->currentIndex, 1);
    // 20 frames, where path 1 needs 15.
    runFor(0.4);
    EXPECT_FALSE(ended->activeSelf());  // path 1's end has no event
    EXPECT_FALSE(walker->getComponent<SplineFollower>());
    // Index 0 is valid, so this error can only come from the removed follower.
    handler->moveToPath(0);
    ASSERT_EQ(t.errors.size(), 2u);
    EXPECT_NE(t.errors[0].find("Walker: splineMoveDetails has no path 2 (it has 2)"), std::string::npos) << t.errors[0];
    EXPECT_NE(t.errors[1].find("Walker: SplineMoveHandler has no path follower"), std::string::npos) << t.errors[1];
}

}  // namespace
