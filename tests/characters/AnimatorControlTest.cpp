// Small components that drive a character's animator: the random variant of a sub-state machine,
// parameters by index from scene events, and the locomotion switch that keeps a character upright.
#include <gtest/gtest.h>

#include <set>

#include "characters/FightHandler.h"
#include "characters/MovementController.h"
#include "characters/MyAnimatorController.h"
#include "characters/PlayerFightController.h"
#include "characters/RandomBehaviour.h"
#include "platform/physics/Rigidbody.h"
#include "shell/settings/TagsDefiner.h"
#include "support/TestEngine.h"

using namespace engine;
using testing_support::TestEngine;

namespace {

// Each test opens the bare scene Empty and builds what it needs in code. The order matters: take
// an inactive object from character(), add the components and fill in their fields, then activate
// it and step the driver, so that no component starts on half-set fields.
struct Rig : ::testing::Test {
    TestEngine t{std::filesystem::path(TRELLIS_TEST_DIR) / "characters" / "fixtures", "animctl"};
    HeadlessDriver& d = t.driver();

    // A fatal failure here makes gtest skip the test body, so no test runs on a scene that did not
    // open.
    void SetUp() override { ASSERT_TRUE(t.engine().scenes().openNow("Empty")); }
    // An inactive object with an animator on `controller`; the caller adds the rest and activates it.
    GameObject* character(const std::string& controller, const std::string& tag = "Untagged") {
        GameObject* o = t.engine().world().createObject("Kid");
        o->setTag(tag);
        o->setActive(false);
        o->addComponent<Animator>()->setController(t.engine().resources().load<AnimatorController>(controller));
        return o;
    }
};

// With even draws, the chance that 60 entries miss one of the three values is about 3 × (2/3)^60,
// or 1 in 10 billion, so comparing whole sets does not make the test flaky.
TEST_F(Rig, RandomVariantIsDrawnFromOneToRangeAtEachEntryOfTheMachine) {
    GameObject* kid = character("Variants");
    auto* random = kid->addComponent<RandomBehaviour>();
    random->stateMachine = "Cheer";
    random->parameter = "Variant";
    random->range = 3;
    kid->setActive(true);
    auto* animator = kid->getComponent<Animator>();
    std::set<int> drawn;
    std::set<std::string> played;
    for (int entry = 0; entry < 60; ++entry) {
        animator->setTrigger("Go");
        d.step();  // Idle -> Cheer/Start: the draw
        EXPECT_EQ(animator->currentStateName(), "Cheer/Start");
        drawn.insert(animator->getInteger("Variant"));
        d.step();  // Cheer/Start -> the variant: a move inside, no new draw
        played.insert(std::string(animator->currentStateName()));
        EXPECT_EQ(animator->getInteger("Variant"), random->lastDrawn());
        // Eight frames must be enough for the variant to finish and reach Idle; otherwise the next
        // "Go" would not find the animator there and the Cheer/Start check of the next entry would
        // fail.
        for (int i = 0; i < 8; ++i) d.step();  // back to Idle
    }
    EXPECT_EQ(drawn, (std::set<int>{1, 2, 3}));
    EXPECT_EQ(played, (std::set<std::string>{"Cheer/Clap", "Cheer/Wave", "Cheer/Jump"}));
}

// Both passes run the same steps and differ only in the object's tag, which is compared with the
// playerTag set on TagsDefiner.
TEST_F(Rig, LeavingTheMachineClearsAPendingAttackOnThePlayerOnly) {
    GameObject* tags = t.engine().world().createObject("Tags");
    tags->addComponent<TagsDefiner>()->playerTag = "Player";
    for (const char* tag : {"Player", "Student"}) {
        SCOPED_TRACE(tag);
        GameObject* kid = character("Variants", tag);
        kid->addComponent<PlayerFightController>();
        auto* random = kid->addComponent<RandomBehaviour>();
        random->stateMachine = "Cheer";
        random->parameter = "Variant";
        // A range of 1 leaves 1 as the only possible draw, so both passes play the same variant.
        random->range = 1;
        kid->setActive(true);
        auto* animator = kid->getComponent<Animator>();
        animator->setTrigger("Go");
        d.step();
        d.step();
        // Two frames after "Go" the animator is inside a Cheer variant, so the trigger is still
        // waiting when the machine is left.
        animator->setTrigger("Attack");
        for (int i = 0; i < 8; ++i) d.step();
        EXPECT_EQ(animator->currentStateName(), "Idle");
        // getBool on a trigger tells whether it is still pending: false for Player, whose trigger
        // was cleared on leaving, and true for Student.
        EXPECT_EQ(animator->getBool("Attack"), std::string(tag) != "Player");
    }
}

// Two controllers share one animator, each with its own list: "Attack" is index 1 for the first
// and index 0 for the second.
TEST_F(Rig, ParametersByIndexFlipBoolsAndFireTriggersAndRefuseIndexesOutOfRange) {
    GameObject* kid = character("Variants");
    auto* game = kid->addComponent<MyAnimatorController>();
    game->triggerList = {"Go", "Attack"};
    auto* shell = kid->addComponent<Trellis::Utilities::MyAnimatorController>();
    shell->triggerParameters = {"Attack"};
    kid->setActive(true);
    d.step();
    auto* animator = kid->getComponent<Animator>();
    game->transitTriggerAnimation(1);
    EXPECT_TRUE(animator->getBool("Attack"));
    shell->ResetTrigger(0);
    EXPECT_FALSE(animator->getBool("Attack"));
    shell->setTrigger(0);
    EXPECT_TRUE(animator->getBool("Attack"));
    // Index 2 is one past the end of a list of two, and index 0 is already too high for the empty
    // bool list. Exactly two errors also proves that the valid calls before logged none.
    game->transitTriggerAnimation(2);
    shell->toggleBoolean(0);
    ASSERT_EQ(t.errors.size(), 2u);
    EXPECT_NE(t.errors[0].find("Kid: triggerList has no entry 2 (it has 2)"), std::string::npos) << t.errors[0];
    EXPECT_NE(t.errors[1].find("Kid: booleanParameters has no entry 0 (it has 0)"), std::string::npos) << t.errors[1];
}

TEST_F(Rig, BoolsByIndexToggleTurnOnAndOff) {
    GameObject* kid = character("Attacker");
    auto* game = kid->addComponent<MyAnimatorController>();
    game->parametersList = {{"EnemyFight"}, {"GetHitBool"}};
    auto* shell = kid->addComponent<Trellis::Utilities::MyAnimatorController>();
    shell->booleanParameters = {"GetHitBool"};
    kid->setActive(true);
    d.step();
    auto* animator = kid->getComponent<Animator>();
    game->transitAnimations(0);
    EXPECT_TRUE(animator->getBool("EnemyFight"));
    game->transitAnimations(0);
    EXPECT_FALSE(animator->getBool("EnemyFight"));
    shell->turnOnBoolean(0);
    // The repeated call separates setting from flipping: a toggle would leave the bool false here.
    shell->turnOnBoolean(0);
    EXPECT_TRUE(animator->getBool("GetHitBool"));
    shell->toggleBoolean(0);
    EXPECT_FALSE(animator->getBool("GetHitBool"));
    // The bool is already false, so turning it off again must not flip it back on.
    shell->turnOffBoolean(0);
    EXPECT_FALSE(animator->getBool("GetHitBool"));
    EXPECT_TRUE(t.errors.empty()) << t.errors.front();
}

TEST_F(Rig, LocomotionTakesTheTuningsValuesAndKeepsPitchButNeverRolls) {
    GameObject* tuning = t.engine().world().createObject("Tuning");
    tuning->addComponent<FightHandler>()->walkAnimationSpeed = 0.3f;
    GameObject* kid = character("Attacker");
    auto* body = kid->addComponent<Rigidbody>();
    // Starting kinematic makes the release by startWalking() visible; stopWalking() must then
    // restore it.
    body->isKinematic = true;
    body->useGravity = false;
    auto* movement = kid->addComponent<MovementController>();
    kid->setActive(true);
    auto* animator = kid->getComponent<Animator>();
    // No frame has run yet, so the walking speed has to be found without relying on an earlier
    // update.
    movement->startWalking();  // before its first frame
    EXPECT_FLOAT_EQ(animator->getFloat("Forward"), 0.3f);
    EXPECT_FALSE(body->isKinematic);
    movement->startRunning();
    EXPECT_FLOAT_EQ(animator->getFloat("Forward"), FightHandler::kRunAnimationSpeed);
    movement->stopWalking();
    EXPECT_EQ(animator->getFloat("Forward"), 0);
    EXPECT_TRUE(body->isKinematic);
    // The body is kinematic again after stopWalking(), so physics does not turn it: the 35 degrees
    // of roll have to be removed by the component within one frame, while pitch 20 and yaw 90
    // stay. The tolerance covers rounding in the angle conversion.
    kid->transform().setEulerAngles({20, 90, 35});
    d.step();
    const Vec3 e = kid->transform().eulerAngles();
    EXPECT_NEAR(e.x, 20, 1e-3f);
    EXPECT_NEAR(e.y, 90, 1e-3f);
    EXPECT_NEAR(e.z, 0, 1e-3f);
}

}  // namespace
