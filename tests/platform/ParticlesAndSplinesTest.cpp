// The particle-system model's counts over time, and the spline follower's path, speed and end.
#include <gtest/gtest.h>

#include "platform/animation/ParticleSystem.h"
#include "platform/animation/SplineFollower.h"
#include "platform/widgets/Text.h"
#include "support/TestEngine.h"

using namespace engine;
using testing_support::platformFixtures;
using testing_support::TestEngine;

namespace {

void runFrames(TestEngine& t, int n) { t.driver().stepUntil([] { return false; }, static_cast<std::uint64_t>(n)); }

TEST(ParticleSystem, EmitsItsRateForItsDurationThenStopsAndTheParticlesDieOut) {
    TestEngine t{platformFixtures(), "particles"};
    GameObject* o = t.engine().world().createObject("Sparks");
    o->setActive(false);
    auto* p = o->addComponent<ParticleSystem>();
    p->duration = 1;
    p->rateOverTime = 30;
    p->burst = 5;
    p->lifetime = 0.5f;
    o->setActive(true);  // plays on enable: the burst at once
    EXPECT_TRUE(p->isPlaying());
    EXPECT_EQ(p->emittedCount(), 5);
    runFrames(t, 60);  // one second: the whole duration
    EXPECT_EQ(p->emittedCount(), 35);
    EXPECT_FALSE(p->isPlaying());
    EXPECT_NEAR(p->particleCount(), 15, 1);  // the last half second's
    runFrames(t, 31);
    EXPECT_EQ(p->particleCount(), 0);
    // Looping goes on; a stop ends the emission; the cap holds.
    p->loop = true;
    p->maxParticles = 20;
    p->play();
    runFrames(t, 180);
    EXPECT_TRUE(p->isPlaying());
    EXPECT_LE(p->particleCount(), 20);
    p->stop();
    runFrames(t, 60);
    EXPECT_EQ(p->particleCount(), 0);
}

TEST(SplineFollower, PassesThroughItsPointsAtItsSpeedAndRunsItsEndOnce) {
    TestEngine t{platformFixtures(), "spline"};
    GameObject* o = t.engine().world().createObject("Bus");
    GameObject* flag = t.engine().world().createObject("Arrived");
    flag->setActive(false);
    auto* f = o->addComponent<SplineFollower>();
    f->playOnStart = false;
    f->speed = 5;
    f->assignPath({{0, 0, 0}, {0, 0, 10}, {0, 0, 20}});  // straight: the curve is the line
    SceneAction arrive;
    arrive.target = flag;
    arrive.op = gameObjectClass().op("SetActive");
    arrive.argument = true;
    f->onPathEnd.actions.push_back(arrive);
    f->startFollowing();
    EXPECT_TRUE(f->isRunning());
    runFrames(t, 120);  // 2 s at 5 m/s
    EXPECT_NEAR(o->transform().position().z, 10, 0.1f);
    EXPECT_NEAR(o->transform().position().x, 0, 1e-4f);
    runFrames(t, 130);
    EXPECT_FALSE(f->isRunning());
    EXPECT_FLOAT_EQ(o->transform().position().z, 20);
    EXPECT_TRUE(flag->activeSelf());
    // A curve passes through its control points.
    EXPECT_EQ(catmullRom({0, 0, 0}, {1, 0, 0}, {2, 1, 0}, {3, 1, 0}, 0), (Vec3{1, 0, 0}));
    EXPECT_EQ(catmullRom({0, 0, 0}, {1, 0, 0}, {2, 1, 0}, {3, 1, 0}, 1), (Vec3{2, 1, 0}));
}

}  // namespace
