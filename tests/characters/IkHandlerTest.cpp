// Hands pinned by the IK handler in the animation's IK pass, and released.
#include <gtest/gtest.h>

#include "characters/IkHandler.h"
#include "platform/animation/HumanoidRig.h"
#include "support/TestEngine.h"

using namespace engine;
using testing_support::TestEngine;

TEST(IkHandler, PinsTheHandsFromTheStartAndReleasesThem) {
    TestEngine t{std::filesystem::path(TRELLIS_TEST_DIR) / "characters" / "fixtures", "ik"};
    ASSERT_TRUE(t.engine().scenes().openNow("IkPose"));
    t.driver().step();
    t.driver().step();
    GameObject* body = t.engine().world().find("Body");
    auto* ik = body->getComponent<IkHandler>();
    auto* rig = body->getComponent<HumanoidRig>();
    auto* animator = body->getComponent<Animator>();
    EXPECT_TRUE(ik->isHandsIk);
    EXPECT_EQ(animator->ikGoal(AvatarIKGoal::RightHand).positionWeight, 1);
    EXPECT_EQ(rig->rightHandError(), 0);                 // in reach: on its grip
    EXPECT_NEAR(rig->leftHandError(), 3 - 0.58f, 1e-3f);  // out of reach: stretched toward it
    EXPECT_EQ(animator->ikGoal(AvatarIKGoal::RightFoot).positionWeight, 0);
    ik->setHandsIK(false);
    t.driver().step();
    EXPECT_EQ(animator->ikGoal(AvatarIKGoal::LeftHand).positionWeight, 0);
    EXPECT_EQ(rig->leftHandError(), 0);
    EXPECT_TRUE(t.errors.empty()) << t.errors.front();
}
