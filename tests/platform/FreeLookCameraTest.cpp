// The free-look camera rig: snapping to its target, aiming, and following exactly or smoothly.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/camera/FreeLookCamera.h"
#include "support/TestEngine.h"

using namespace engine;
using testing_support::TestEngine;

namespace {

// Scales by one over the length, so the vector must not be zero. The aim checks meet this: the
// camera sits 5 units behind the head and 1 above it, a difference of length sqrt(26).
Vec3 normalized(Vec3 v) { return v * (1.0f / v.length()); }

void expectNear(Vec3 a, Vec3 b, const char* what, float tolerance = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, tolerance) << what;
    EXPECT_NEAR(a.y, b.y, tolerance) << what;
    EXPECT_NEAR(a.z, b.z, tolerance) << what;
}

struct FreeLook : ::testing::Test {
    TestEngine t;
    World& w = t.engine().world();
    GameObject* player = w.createObject("Player");
    GameObject* head = w.createObject("Head", player);
    FreeLookCamera* rig = w.createObject("MainCamera")->addComponent<FreeLookCamera>();

    // At yaw 90 the player faces +x, so the offset {0, 2, -5} turns to {-5, 2, 0} and the camera
    // belongs at {5, 2, 5}. The head is straight above the player, at {10, 1, 5}, and turning the
    // player doesn't move it.
    void SetUp() override {
        player->transform().setPosition({10, 0, 5});
        player->transform().setEulerAngles({0, 90, 0});
        head->transform().setLocalPosition({0, 1, 0});
        rig->follow = player;
        rig->lookAt = head;
        rig->offset = {0, 2, -5};
    }
    Vec3 camera() const { return rig->transform().position(); }
};

TEST_F(FreeLook, SnapTakesTheTargetsHeadingAndAimsAtTheLookTarget) {
    struct Case {
        const char* what;
        float playerYaw;
        Vec3 expectedPosition;  // behind the player at the offset, turned by its heading
    };
    // Worked for 180: the offset's z of -5 turns to +5, and added to the player's {10, 0, 5} it
    // gives {10, 2, 10}.
    const Case cases[] = {
        {"facing +z", 0, {10, 2, 0}},
        {"facing +x", 90, {5, 2, 5}},
        {"facing -z", 180, {10, 2, 10}},
    };
    for (const Case& c : cases) {
        player->transform().setEulerAngles({0, c.playerYaw, 0});
        rig->snapToTarget();
        EXPECT_NEAR(rig->yaw, c.playerYaw, 1e-3) << c.what;
        expectNear(camera(), c.expectedPosition, c.what);
        expectNear(rig->transform().forward(), normalized(head->transform().position() - camera()), c.what);
    }
}

TEST_F(FreeLook, WithoutALookTargetOrOnTopOfItTheCameraFacesItsHeadingLevel) {
    rig->lookAt = nullptr;
    rig->snapToTarget();
    expectNear(rig->transform().forward(), {1, 0, 0}, "no look target");
    rig->lookAt = player;
    // With no offset the camera lands on its own look target. The direction between them has no
    // length, so the heading has to decide the aim.
    rig->offset = {};
    rig->snapToTarget();
    expectNear(camera(), {10, 0, 5}, "no offset: on the target");
    expectNear(rig->transform().forward(), {1, 0, 0}, "standing on the look target");

    // Neither a snap nor a frame's late update may move the camera now, or log an error over the
    // null target.
    rig->follow = nullptr;
    rig->transform().setPosition({1, 1, 1});
    rig->snapToTarget();
    t.driver().step();
    expectNear(camera(), {1, 1, 1}, "no follow target: nothing moves");
    EXPECT_TRUE(t.errors.empty());
}

TEST_F(FreeLook, LateUpdateFollowsExactlyOrClosesInGameTime) {
    rig->snapToTarget();
    // The heading is still 90 from SetUp, so the camera's place is 5 units behind along x: 20 - 5
    // = 15.
    player->transform().setPosition({20, 0, 5});
    const Vec3 place{15, 2, 5};
    t.driver().step();
    expectNear(camera(), place, "exact: on its place after one frame");

    rig->smoothTime = 0.1f;
    player->transform().setPosition({30, 0, 5});
    const Vec3 next{25, 2, 5};
    // The share closed is about 0.154, which takes x from 15 to about 16.54.
    t.driver().step();
    // One 1/60 s frame closes 1 - e^(-1/6) of the 10 units.
    expectNear(camera(), place + (next - place) * static_cast<float>(1 - std::exp(-1.0 / 6)), "smooth: one frame");
    expectNear(rig->transform().forward(), normalized(head->transform().position() - camera()), "aim stays exact");

    t.engine().setTimeScale(0);
    Vec3 before = camera();
    t.driver().step(30);
    expectNear(camera(), before, "no game time, no movement");
    t.engine().setTimeScale(1);
    // Two seconds are twenty times the smoothing time, so what is left of the gap is far below the
    // tolerance.
    t.driver().step(120);
    expectNear(camera(), next, "settles on its place", 1e-3f);
}

}  // namespace
