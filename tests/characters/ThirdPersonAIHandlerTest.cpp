// The straight-line attacker on a bare floor: where it walks, runs and stops, the hits at their
// interval while in reach, and a target that is switched off.
#include <gtest/gtest.h>

#include "characters/PlayerFightController.h"
#include "characters/ThirdPersonAIHandler.h"
#include "platform/animation/Animator.h"
#include "platform/physics/Rigidbody.h"
#include "support/TestEngine.h"

using namespace engine;
using testing_support::TestEngine;

namespace {

std::filesystem::path fixtures() { return std::filesystem::path(TRELLIS_TEST_DIR) / "characters" / "fixtures"; }

// The player `distance` m ahead of the attacker (at the origin, facing +z).
struct Arena {
    TestEngine t{fixtures(), "attacker"};
    HeadlessDriver& d = t.driver();
    GameObject* player = nullptr;
    GameObject* bully = nullptr;
    ThirdPersonAIHandler* ai = nullptr;

    explicit Arena(float distance) {
        EXPECT_TRUE(t.engine().scenes().openNow("Empty"));
        World& w = t.engine().world();
        player = w.createObject("Player");
        player->transform().setPosition({0, 0, distance});
        player->addComponent<PlayerFightController>();
        bully = w.createObject("Bully");
        bully->setActive(false);
        auto* animator = bully->addComponent<Animator>();
        animator->setController(t.engine().resources().load<AnimatorController>("Attacker"));
        bully->addComponent<Rigidbody>()->isKinematic = true;
        ai = bully->addComponent<ThirdPersonAIHandler>();
        ai->Target = player;
        ai->stoppingDistance = 1.5f;
        ai->walkDistance = 3;
        ai->walkMovingSpeed = 2;
        ai->runMovingSpeed = 6;
        ai->isFight = true;
        ai->isfollowing = true;
        bully->setActive(true);
    }
    Animator& animator() { return *bully->getComponent<Animator>(); }
    int health() { return player->getComponent<PlayerFightController>()->playerHealth; }
    void runFor(double seconds) { d.stepUntil([] { return false; }, static_cast<std::uint64_t>(seconds * 60 + 0.5)); }
};

TEST(ThirdPersonAIHandler, WalksRunsOrStopsByDistanceExactlyAtEachLimit) {
    struct Case {
        float distance;
        float moved;     // metres in one frame
        bool attacking;  // its attack bool after the frame
        int health;
    };
    // Exactly at the stopping distance it stops (and strikes); exactly at the walk distance it runs.
    const Case cases[] = {
        {1.5f, 0, true, 85},
        {2.0f, 2.0f / 60, false, 100},
        {3.0f, 6.0f / 60, false, 100},
        {8.0f, 6.0f / 60, false, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.distance);
        Arena a{c.distance};
        a.d.step();
        EXPECT_NEAR(a.bully->transform().position().z, c.moved, 1e-4f);
        EXPECT_EQ(a.animator().getBool("EnemyFight"), c.attacking);
        EXPECT_EQ(a.health(), c.health);
        if (c.moved > 0) EXPECT_GT(a.animator().getFloat("Forward"), 0);
        else EXPECT_EQ(a.animator().getFloat("Forward"), 0);
        EXPECT_TRUE(a.t.errors.empty()) << a.t.errors.front();
    }
}

TEST(ThirdPersonAIHandler, InReachTakesHitPowerAtOnceAndAgainEveryIntervalAlsoWhileBeingHit) {
    Arena a{1};
    a.d.step();
    EXPECT_EQ(a.health(), 85);
    EXPECT_FALSE(a.ai->IsDecreaseHealth);
    a.runFor(1.9);
    EXPECT_EQ(a.health(), 85);
    // Being hit itself: no new attack, but the timed hits go on.
    a.animator().setBool("EnemyFight", false);
    a.animator().setBool("GetHitBool", true);
    a.runFor(0.2);
    EXPECT_EQ(a.health(), 70);
    EXPECT_FALSE(a.animator().getBool("EnemyFight"));
    a.runFor(2);
    EXPECT_EQ(a.health(), 55);
}

TEST(ThirdPersonAIHandler, NeitherApproachesNorHitsUntilFollowingNorWhenNotFighting) {
    Arena a{5};
    a.ai->isfollowing = false;
    a.bully->transform().setEulerAngles({0, 90, 0});
    a.runFor(1);
    EXPECT_EQ(a.bully->transform().position().z, 0);
    EXPECT_NEAR(a.bully->transform().eulerAngles().y, 0, 0.5f);  // it still turns to face the player
    a.ai->isfollowingenable();
    a.ai->isFight = false;
    a.runFor(2);
    EXPECT_GE(a.bully->transform().position().z, 5 - 1.5f - 0.11f);  // arrived, within one frame's run
    EXPECT_EQ(a.health(), 100);
    EXPECT_FALSE(a.animator().getBool("EnemyFight"));
}

TEST(ThirdPersonAIHandler, APlayerSwitchedOffOrGoneIsNeitherApproachedNorHit) {
    Arena a{1};
    a.player->setActive(false);
    a.runFor(3);
    EXPECT_EQ(a.health(), 100);
    a.player->setActive(true);
    a.d.step();
    EXPECT_EQ(a.health(), 85);
    a.t.engine().world().destroy(a.player);
    a.runFor(3);
    EXPECT_EQ(a.bully->transform().position().z, 0);
    EXPECT_TRUE(a.t.errors.empty()) << a.t.errors.front();
}

}  // namespace
