// Two-bone inverse kinematics and the humanoid rig: limbs reach goals within reach exactly with
// their bone lengths kept, bend toward their pole, stretch toward goals out of reach, blend by
// weight and hang at rest without one.
#include <gtest/gtest.h>

#include "platform/animation/Animator.h"
#include "platform/animation/HumanoidRig.h"
#include "platform/physics/Collider.h"
#include "support/TestEngine.h"

using namespace engine;
using testing_support::platformFixtures;
using testing_support::TestEngine;

namespace {

float dist(Vec3 a, Vec3 b) { return (a - b).length(); }

TEST(TwoBoneIK, ReachesKeepsItsBonesBendsToThePoleAndStretchesWhenTooFar) {
    struct Case {
        Vec3 target;
        bool reached;
    };
    const Vec3 root{0, 1.5f, 0};
    const Vec3 pole{0, 1.5f, -1};  // bend backwards
    for (const Case c : {Case{{0.3f, 1.2f, 0.2f}, true}, Case{{0, 1.0f, 0}, true}, Case{{0, 1.5f, 0.55f}, true},
                         Case{{0, 0, 2}, false}}) {
        SCOPED_TRACE(describeVec(c.target));
        const TwoBoneSolution s = solveTwoBone(root, 0.3f, 0.28f, c.target, pole);
        EXPECT_EQ(s.reached, c.reached);
        EXPECT_NEAR(dist(root, s.middle), 0.3f, 1e-4f);
        EXPECT_NEAR(dist(s.middle, s.end), 0.28f, 1e-4f);
        if (c.reached) {
            EXPECT_NEAR(dist(s.end, c.target), 0, 1e-4f);
            EXPECT_LE(s.middle.z, std::max(root.z, c.target.z) + 1e-4f);  // toward the pole's side
        } else {
            // Straight toward the goal: the end lies on the line from the root to the target.
            const Vec3 dir = (c.target - root) * (1 / dist(c.target, root));
            EXPECT_NEAR(dist(s.end, root + dir * 0.58f), 0, 1e-4f);
        }
    }
}

TEST(HumanoidRig, PinnedHandsMeetTheirGoalsBlendByWeightAndHangWithout) {
    TestEngine t{platformFixtures(), "ik"};
    GameObject* o = t.engine().world().createObject("Body");
    auto* animator = o->addComponent<Animator>();
    auto* rig = o->addComponent<HumanoidRig>();
    const Vec3 grip{0.12f, 1.25f, 0.35f};
    animator->setIKPosition(AvatarIKGoal::RightHand, grip);
    animator->setIKPositionWeight(AvatarIKGoal::RightHand, 1);
    t.driver().step();
    EXPECT_NEAR(dist(rig->end(AvatarIKGoal::RightHand), grip), 0, 1e-5f);
    EXPECT_EQ(rig->rightHandError(), 0);
    // The left hand has no weight: it hangs straight below its shoulder.
    EXPECT_NEAR(dist(rig->end(AvatarIKGoal::LeftHand), {-0.2f, 1.45f - 0.58f, 0}), 0, 1e-5f);
    // Half a weight: half way between the rest pose and the goal.
    animator->setIKPositionWeight(AvatarIKGoal::RightHand, 0.5f);
    t.driver().step();
    const Vec3 rest{0.2f, 0.87f, 0};
    EXPECT_NEAR(dist(rig->end(AvatarIKGoal::RightHand), rest + (grip - rest) * 0.5f), 0, 1e-4f);
    // Out of reach: stretched toward it, and the error says how far it fell short.
    animator->setIKPosition(AvatarIKGoal::RightHand, {0.2f, 1.45f, 2});
    animator->setIKPositionWeight(AvatarIKGoal::RightHand, 7);  // clamped to 1
    EXPECT_EQ(animator->ikGoal(AvatarIKGoal::RightHand).positionWeight, 1);
    t.driver().step();
    EXPECT_NEAR(rig->rightHandError(), 2 - 0.58f, 1e-4f);
    // The rig turns with its object.
    o->transform().setEulerAngles({0, 180, 0});
    animator->setIKPositionWeight(AvatarIKGoal::RightHand, 0);
    t.driver().step();
    EXPECT_NEAR(dist(rig->end(AvatarIKGoal::RightHand), {-0.2f, 0.87f, 0}), 0, 1e-4f);
}

}  // namespace
