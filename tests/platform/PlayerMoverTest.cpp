// The player mover: the joystick moves it by game time and only while the joystick is on screen;
// walks follow the navigation mesh around walls to their end, and the kinematic body they carry
// sets off the trigger it walks into.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "platform/physics/BoxCollider.h"
#include "platform/widgets/Canvas.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/widgets/Joystick.h"
#include "platform/navigation/PlayerMover.h"
#include "platform/physics/Rigidbody.h"
#include "support/TestEngine.h"

using namespace engine;
using testing_support::platformFixtures;
using testing_support::TestEngine;

namespace {

struct TriggerCount : Component {
    int entered = 0;
    void onTriggerEnter(Collider&) override { ++entered; }
};

float flatDistance(Vec3 a, Vec3 b) { return std::hypot(a.x - b.x, a.z - b.z); }

// A 20 x 20 floor whose top is y = 0, a wall along z from -6 to 6 at x = 0 (walks around it at
// either end), an island out of reach, a hud canvas with the joystick, and the player.
struct Mover : ::testing::Test {
    TestEngine t{platformFixtures(), "mover"};
    World& w = t.engine().world();
    GameObject* hud = nullptr;
    GameObject* stickObject = nullptr;
    GameObject* player = nullptr;
    PlayerMover* mover = nullptr;

    GameObject* box(const char* name, Vec3 at, Vec3 size, bool trigger = false) {
        GameObject* o = w.createObject(name);
        o->setActive(false);
        o->transform().setPosition(at);
        auto* b = o->addComponent<BoxCollider>();
        b->size = size;
        b->isTrigger = trigger;
        o->setActive(true);
        return o;
    }

    void SetUp() override {
        box("Floor", {0, -0.5f, 0}, {20, 1, 20});
        box("Wall", {0, 1, 0}, {1, 2, 12});
        box("Island", {30, -0.5f, 30}, {4, 1, 4});
        ASSERT_TRUE(t.engine().navigation().build());

        hud = w.createObject("Hud");
        hud->addComponent<Canvas>();
        stickObject = w.createObject("Stick", hud);
        stickObject->addComponent<Joystick>();

        player = w.createObject("Player");
        player->setActive(false);
        player->transform().setPosition({-4, 0, 0});
        auto* body = player->addComponent<Rigidbody>();
        body->isKinematic = true;
        body->useGravity = false;
        auto* capsule = player->addComponent<CapsuleCollider>();
        capsule->radius = 0.4f;
        capsule->height = 1.8f;
        capsule->center = {0, 0.9f, 0};
        mover = player->addComponent<PlayerMover>();
        mover->speed = 2;
        player->setActive(true);
    }

    Vec3 at() const { return player->transform().position(); }
    void place(Vec3 p) { player->transform().setPosition(p); }
    void frames(int n) { t.driver().step(static_cast<std::uint64_t>(n)); }
    // Runs frames until the walk ends, calling `each` after every frame; false past the bound.
    bool walk(const std::function<void()>& each = {}) {
        for (int i = 0; i < 2000 && mover->isWalking(); ++i) {
            frames(1);
            if (each) each();
        }
        return !mover->isWalking();
    }
};

TEST_F(Mover, TheStickMovesByDirectionSpeedAndGameTimeFacingTheMove) {
    struct Case {
        Vec2 stick;
        double timeScale;
        Vec3 moved;  // after 60 frames (one second of real time) at speed 2
        float yaw;
    };
    const Case cases[] = {
        {{1, 0}, 1, {2, 0, 0}, 90},
        {{0, 1}, 1, {0, 0, 2}, 0},
        {{-1, 0}, 1, {-2, 0, 0}, -90},
        {{0, -0.5f}, 1, {0, 0, -1}, 180},
        {{1, 0}, 0.5, {1, 0, 0}, 90},  // game time, not real time
        {{3, 4}, 1, {1.2f, 0, 1.6f}, 36.87f},  // held beyond the rim: a stick is round
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "stick " << c.stick.x << "," << c.stick.y << " at scale " << c.timeScale);
        const Vec3 start{-5, 0, -8};
        place(start);
        player->transform().setEulerAngles({0, 45, 0});
        t.engine().setTimeScale(c.timeScale);
        t.engine().input().setStick(c.stick);
        frames(60);
        t.engine().input().releaseStick();
        const Vec3 p = at();
        EXPECT_NEAR(p.x - start.x, c.moved.x, 0.02f);
        EXPECT_NEAR(p.z - start.z, c.moved.z, 0.02f);
        EXPECT_NEAR(std::remainder(player->transform().eulerAngles().y - c.yaw, 360.0f), 0, 0.5f);
        // Released, it stays and keeps facing the way it went.
        frames(10);
        EXPECT_NEAR(flatDistance(at(), p), 0, 1e-5f);
    }
}

TEST_F(Mover, AStickNotOnScreenMovesNothing) {
    const std::pair<const char*, std::function<void(bool)>> hides[] = {
        {"joystick object inactive", [&](bool hide) { stickObject->setActive(!hide); }},
        {"joystick disabled", [&](bool hide) { stickObject->getComponent<Joystick>()->setEnabled(!hide); }},
        {"canvas disabled", [&](bool hide) { hud->getComponent<Canvas>()->setEnabled(!hide); }},
        {"mover disabled", [&](bool hide) { mover->setEnabled(!hide); }},
    };
    for (const auto& [what, hide] : hides) {
        SCOPED_TRACE(what);
        place({-5, 0, -8});
        t.engine().input().setStick({1, 0});
        hide(true);
        frames(30);
        EXPECT_NEAR(flatDistance(at(), {-5, 0, -8}), 0, 1e-5f);
        hide(false);
        frames(30);
        EXPECT_NEAR(at().x, -4, 0.02f);
        t.engine().input().releaseStick();
    }
}

TEST_F(Mover, TheStickStopsAtWallsOnTheMeshAndIsFreeWithoutOne) {
    place({-3, 0, 0});
    t.engine().input().setStick({1, 0});
    frames(240);  // 8 m of pushing against a wall 2.5 m away
    EXPECT_LT(at().x, -0.9f);
    EXPECT_GT(at().x, -1.5f);

    t.engine().navigation().clear();
    place({-3, 0, 0});
    frames(60);
    EXPECT_NEAR(at().x, -1, 0.02f);
}

TEST_F(Mover, AWalkGoesAroundTheWallToItsEnd) {
    ASSERT_TRUE(mover->walkTo({4, 0, 0}));
    EXPECT_GT(mover->pathCorners().size(), 2u) << "a straight line would cross the wall";
    const float planned = mover->remainingDistance();
    EXPECT_GT(planned, 14);  // around either end: at least 2 x hypot(4, 6)

    float travelled = 0;
    Vec3 last = at();
    ASSERT_TRUE(walk([&] {
        const Vec3 p = at();
        EXPECT_FALSE(std::abs(p.x) < 0.5f && std::abs(p.z) < 6) << "inside the wall at " << p.x << "," << p.z;
        travelled += flatDistance(p, last);
        last = p;
    }));
    EXPECT_TRUE(mover->hasArrived());
    EXPECT_LE(flatDistance(at(), {4, 0, 0}), mover->stoppingDistance + 0.05f);
    EXPECT_NEAR(travelled, planned - mover->stoppingDistance, 0.3f);
}

TEST_F(Mover, AWalkToAnObjectEndsAtTheEdgeOfItsTriggerWhichHearsThePlayer) {
    GameObject* zone = box("Zone", {4, 1, 0}, {2, 2, 2}, /*trigger=*/true);
    auto* heard = zone->addComponent<TriggerCount>();
    // A trigger that isn't the target is walked through.
    GameObject* passage = box("Passage", {-4, 1, 3}, {2, 2, 2}, /*trigger=*/true);
    auto* passed = passage->addComponent<TriggerCount>();
    ASSERT_TRUE(mover->walkTo({-4, 0, 6}));
    ASSERT_TRUE(walk());
    EXPECT_EQ(passed->entered, 1);
    EXPECT_FALSE(mover->arrivedInTrigger());
    EXPECT_LE(flatDistance(at(), {-4, 0, 6}), mover->stoppingDistance + 0.05f);

    ASSERT_TRUE(mover->walkToObject(zone));
    ASSERT_TRUE(walk());
    EXPECT_TRUE(mover->arrivedInTrigger());
    EXPECT_EQ(heard->entered, 1);
    // Stopped where the capsule (radius 0.4) meets the box (half size 1), not at its centre.
    const float d = flatDistance(at(), {4, 0, 0});
    EXPECT_GT(d, 1.1f);
    EXPECT_LT(d, 1.6f);  // plus at most a frame's step and the physics margin
}

TEST_F(Mover, WalksThatCantStartOrGoOnAreDropped) {
    // Unreachable, off the mesh, or no target at all: refused at once.
    EXPECT_FALSE(mover->walkTo({30, 0, 30}));
    EXPECT_FALSE(mover->walkTo({0, 0, 40}));
    EXPECT_FALSE(mover->walkToObject(nullptr));
    EXPECT_FALSE(mover->isWalking());

    // Already there: arrived without a frame.
    ASSERT_TRUE(mover->walkTo(at() + Vec3{0.1f, 0, 0}));
    EXPECT_FALSE(mover->isWalking());
    EXPECT_TRUE(mover->hasArrived());

    // The stick takes over.
    ASSERT_TRUE(mover->walkTo({-4, 0, 8}));
    frames(10);
    t.engine().input().setStick({0, -1});
    frames(1);
    t.engine().input().releaseStick();
    EXPECT_FALSE(mover->isWalking());
    EXPECT_FALSE(mover->hasArrived());

    // Disabled: it stands and forgets the walk; enabled again it doesn't resume.
    ASSERT_TRUE(mover->walkTo({-4, 0, 8}));
    frames(10);
    mover->setEnabled(false);
    const Vec3 stood = at();
    mover->setEnabled(true);
    frames(10);
    EXPECT_FALSE(mover->isWalking());
    EXPECT_NEAR(flatDistance(at(), stood), 0, 1e-5f);
    mover->setEnabled(false);
    EXPECT_FALSE(mover->walkTo({-4, 0, 8})) << "a disabled mover doesn't walk";
}

}  // namespace
