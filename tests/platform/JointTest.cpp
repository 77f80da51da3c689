// Joints: a body held to the world or to another body, breaking past its force, lost with its body,
// and the hinge that lets a door swing about its axis only.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/core/GameObject.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Joint.h"
#include "platform/physics/Rigidbody.h"
#include "support/TestEngine.h"

using namespace engine;
using testing_support::platformFixtures;
using testing_support::TestEngine;

namespace {

struct Joints : ::testing::Test {
    TestEngine t{platformFixtures(), "joints"};
    World& w = t.engine().world();
    PhysicsWorld& phys = t.engine().physics();

    // A 10 kg box with gravity at `position`, built inactive so its parts join with their fields.
    GameObject* weight(Vec3 position) {
        GameObject* o = w.createObject("Weight");
        o->setActive(false);
        o->transform().setPosition(position);
        o->addComponent<Rigidbody>()->mass = 10;
        o->addComponent<BoxCollider>()->size = {1, 1, 1};
        return o;
    }
    void steps(std::uint64_t n) {
        const std::uint64_t target = phys.stepCount() + n;
        ASSERT_TRUE(t.driver().stepUntil([&] { return phys.stepCount() >= target; }, n * 2 + 2));
    }
};

TEST_F(Joints, AFixedJointHoldsItsWeightUntilItsBreakForceIsLessThanTheWeight) {
    struct Case {
        float breakForce;
        bool holds;
    };
    // 10 kg weighs 98.1 N.
    for (const Case c : {Case{Joint::kUnbreakable, true}, Case{500, true}, Case{50, false}}) {
        SCOPED_TRACE(c.breakForce);
        GameObject* o = weight({0, 5, 0});
        auto* joint = o->addComponent<FixedJoint>();
        joint->breakForce = c.breakForce;
        o->setActive(true);
        steps(50);
        EXPECT_EQ(o->transform().position().y > 4.9f, c.holds) << o->transform().position().y;
        EXPECT_EQ(o->getComponent<FixedJoint>() != nullptr, c.holds);
        EXPECT_EQ(t.logged("Joint broke: Weight (FixedJoint)"), !c.holds);
        w.destroy(o);
        steps(1);
        t.lines.clear();
    }
    EXPECT_EQ(phys.jointCount(), 0u);
}

TEST_F(Joints, AJointToAnotherBodyFollowsItAndLetsGoWhenThatBodyGoes) {
    GameObject* hook = w.createObject("Hook");
    hook->transform().setPosition({0, 6, 0});
    hook->addComponent<Rigidbody>()->isKinematic = true;
    GameObject* o = weight({0, 5, 0});
    auto* joint = o->addComponent<FixedJoint>();
    joint->connectedBody = hook->getComponent<Rigidbody>();
    o->setActive(true);
    steps(10);
    EXPECT_TRUE(joint->isHolding());
    EXPECT_NEAR(o->transform().position().y, 5, 0.05);
    // The hook moves up: the weight comes with it.
    hook->transform().setPosition({0, 8, 0});
    steps(20);
    EXPECT_NEAR(o->transform().position().y, 7, 0.1);
    // The hook goes: the joint lets go and the weight falls; nothing dangles in Bullet.
    w.destroy(hook);
    steps(20);
    EXPECT_FALSE(joint->isHolding());
    EXPECT_LT(o->transform().position().y, 6.5f);
    EXPECT_TRUE(t.errors.empty());
}

TEST_F(Joints, AHingeLetsTheDoorSwingAboutItsAxisOnly) {
    GameObject* door = weight({0.5f, 1, 0});
    door->getComponent<Rigidbody>()->useGravity = false;
    auto* hinge = door->addComponent<HingeJoint>();
    hinge->anchor = {-0.5f, 0, 0};
    hinge->axis = {0, 1, 0};
    door->setActive(true);
    steps(2);
    // A push at the door's middle, across it.
    door->getComponent<Rigidbody>()->addForce({0, 0, 20}, ForceMode::Impulse);
    steps(20);
    const Vec3 p = door->transform().position();
    // It turned about the hinge at x = 0: still 0.5 m from it, at the same height.
    EXPECT_NEAR(std::hypot(p.x, p.z), 0.5, 0.05);
    EXPECT_NEAR(p.y, 1, 0.05);
    EXPECT_GT(p.z, 0.1f);
}

}  // namespace
