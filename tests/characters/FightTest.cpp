// Fights on a small arena: the player's knock-out, counted once, the opponent's death, hits that
// arrive after their target or their dealer went, and a chaser whose target's scene closed.
#include <gtest/gtest.h>

#include <cmath>

#include "characters/EnemyHealthController.h"
#include "characters/FightHandler.h"
#include "characters/NavMeshFollowTarget.h"
#include "characters/PlayerFightController.h"
#include "characters/RoundControl.h"
#include "characters/ThirdPersonNavMeshFollow.h"
#include "levelplay/GameController.h"
#include "platform/navigation/CrowdWalker.h"
#include "platform/navigation/NavMeshAgent.h"
#include "platform/physics/Rigidbody.h"
#include "platform/widgets/Slider.h"
#include "platform/widgets/Text.h"
#include "support/FakePorts.h"
#include "support/TestEngine.h"

using namespace engine;
using testing_support::TestEngine;

namespace {

std::filesystem::path fixtures() { return std::filesystem::path(TRELLIS_TEST_DIR) / "characters" / "fixtures"; }

struct Brawl : ::testing::Test {
    TestEngine t{fixtures(), "brawl"};
    HeadlessDriver& d = t.driver();
    fakes::Journal journal;
    fakes::FakeAnalytics analytics{journal};

    void SetUp() override {
        t.engine().prefs().setInt("SelectedLevel", 0);
        ASSERT_TRUE(t.engine().scenes().openNow("Brawl"));
        d.step();
        ASSERT_TRUE(t.errors.empty()) << t.errors.front();
    }
    GameObject* find(const std::string& path) { return t.engine().world().find(path); }
    PlayerFightController& player() { return *find("Player")->getComponent<PlayerFightController>(); }
    RoundControl& rounds() { return *RoundControl::Instance; }
    GameObject* opponent() { return rounds().InstantiatedEnemy.get(); }
    void runFor(double seconds) { d.stepUntil([] { return false; }, static_cast<std::uint64_t>(seconds * 60)); }
};

TEST_F(Brawl, SevenChaserHitsKnockThePlayerOutAndTheKnockOutCountsOnce) {
    rounds().Fighting();
    ASSERT_TRUE(opponent());
    for (int i = 0; i < 6; ++i) player().updatePower(15);
    EXPECT_EQ(player().playerHealth, 10);
    EXPECT_EQ(rounds().PlayerKilled, 0);
    player().updatePower(15);  // 10 -> -5
    EXPECT_EQ(player().playerHealth, -5);
    EXPECT_EQ(rounds().PlayerKilled, 1);
    d.step();  // the knock-out is handled in the next frame
    EXPECT_TRUE(player().haveHealth);
    // Hits still on their way (attack states entered just before) until the next round heals
    // the player: none may count as another knock-out, or one lost round would lose the fight.
    player().updatePower(15);
    d.step();
    player().updatePower(15);
    d.step();
    EXPECT_EQ(rounds().PlayerKilled, 1);
    EXPECT_EQ(fakes::only(journal, "PostEvent(Health_Finish"), (fakes::Journal{"PostEvent(Health_Finish, 1, Level)"}));
    EXPECT_FALSE(GameController::Instance->isInvoking("levelFailed"));
    EXPECT_TRUE(rounds().isInvoking("Fighting"));  // the next round, 2 s later
    runFor(2.1);
    EXPECT_EQ(player().playerHealth, 100);
    EXPECT_EQ(rounds().RoundNo->text, "Round 2");
    // A healed player is hit as before.
    player().updatePower(15);
    EXPECT_EQ(player().playerHealth, 85);
}

TEST_F(Brawl, TenPlayerHitsKillTheOpponentWhoseBarFallsByEachHitsPower) {
    rounds().Fighting();
    GameObject* foe = opponent();
    ASSERT_TRUE(foe);
    auto& keeper = *foe->getComponent<EnemyHealthController>();
    keeper.healthSlider->setValue(80);  // a scene may start bar and health apart
    for (int i = 0; i < 9; ++i) keeper.updatePower(10);
    EXPECT_EQ(keeper.opponentHealth, 10);
    EXPECT_FLOAT_EQ(keeper.healthSlider->value(), 0);  // clamped at the slider's minimum
    EXPECT_TRUE(keeper.haveHealth);
    keeper.updatePower(10);
    EXPECT_FALSE(keeper.haveHealth);
    d.step();
    EXPECT_FALSE(keeper.isAlive);
    EXPECT_EQ(rounds().EnemyKilled, 1);
    EXPECT_EQ(rounds().PlayerWins->text, "1");
    // Dead: further hits are ignored and count nothing.
    keeper.updatePower(10);
    d.step();
    EXPECT_EQ(keeper.opponentHealth, 0);
    EXPECT_EQ(rounds().EnemyKilled, 1);
    EXPECT_FALSE(foe->getComponent<ThirdPersonNavMeshFollow>()->enabled());
}

TEST_F(Brawl, HitsArrivingAfterTheirTargetOrTheirDealerWentTakeNothing) {
    rounds().Fighting();
    GameObject* foe = opponent();
    ASSERT_TRUE(foe);
    auto* chaser = foe->getComponent<ThirdPersonNavMeshFollow>();
    chaser->setTarget(find("Player"));
    // The opponent's attack state was entered, then it died before the hit landed.
    chaser->hitTarget(0.3f);
    foe->getComponent<EnemyHealthController>()->updatePower(100);
    runFor(0.5);
    EXPECT_EQ(player().playerHealth, 100);

    // The player's attack lands 0.3 s after its state, on an opponent destroyed meanwhile.
    player().enemyObject = foe;
    player().attack(0.3f);
    t.engine().world().destroy(foe);
    runFor(0.5);
    EXPECT_FALSE(player().enemyObject);
    EXPECT_TRUE(t.errors.empty()) << t.errors.front();
}

TEST_F(Brawl, TheChaserStopsShortOfItsReachAndAttacksAtMostOncePerSecond) {
    rounds().Fighting();
    GameObject* foe = opponent();
    ASSERT_TRUE(foe);
    auto* chaser = foe->getComponent<ThirdPersonNavMeshFollow>();
    runFor(0.6);  // the tuning is taken 0.5 s after the start
    EXPECT_FLOAT_EQ(chaser->catchingDistance, 2.2f);
    EXPECT_FLOAT_EQ(foe->getComponent<NavMeshAgent>()->stoppingDistance, 1.7f);
    EXPECT_EQ(chaser->hitPower, 15);
    EXPECT_EQ(chaser->targetTransform.get(), find("Player"));
    // Standing between the agent's stop and the reach, it hits 0.3 s after each attack start.
    runFor(5);
    EXPECT_LE(chaser->currentDistance, 2.2f);
    const int hits = (100 - player().playerHealth) / 15;
    EXPECT_GE(hits, 3);
    EXPECT_LE(hits, 5);
}

TEST_F(Brawl, AChaserWhoseTargetWentWithItsSceneStandsAndSearches) {
    rounds().Fighting();
    GameObject* foe = opponent();
    ASSERT_TRUE(foe);
    runFor(1);
    auto* chaser = foe->getComponent<ThirdPersonNavMeshFollow>();
    ASSERT_TRUE(chaser->isFollowing);
    foe->setParent(nullptr);
    t.engine().world().dontDestroyOnLoad(foe);
    ASSERT_TRUE(t.engine().scenes().openNow("Empty"));
    d.step();
    d.step();
    EXPECT_FALSE(chaser->targetTransform);
    EXPECT_FALSE(chaser->isFollowing);
    EXPECT_TRUE(foe->getComponent<Rigidbody>()->isKinematic);
    chaser->hitTarget();
    EXPECT_TRUE(t.errors.empty()) << t.errors.front();
}

}  // namespace

namespace {

TEST_F(Brawl, AHitPasserByLeavesItsRouteAndTurnsOnThePlayerWithinFiveMetres) {
    GameObject* walkerObject = find("Arena/Passerby");
    auto* walker = walkerObject->getComponent<CrowdWalker>();
    runFor(1);
    ASSERT_TRUE(walker->isWalking);
    const float walked = walkerObject->transform().position().z;
    EXPECT_LT(walked, -3.5f);  // on its way south
    walkerObject->getComponent<EnemyHealthController>()->updatePower(10);
    EXPECT_FALSE(walker->isWalking);
    EXPECT_FALSE(walker->enabled());
    d.step();
    auto* chaser = walkerObject->getComponent<ThirdPersonNavMeshFollow>();
    EXPECT_EQ(chaser->targetTransform.get(), find("Player"));
    EXPECT_TRUE(chaser->isFollowing);
    EXPECT_TRUE(chaser->isToFight);
}

}  // namespace

namespace {

TEST_F(Brawl, AFollowerIsPlacedHalfASecondAfterEnablingWalksToItsPointAndStands) {
    GameObject* teacher = t.engine().world().activeScene().findByPath("Arena/Teacher");
    auto* follower = teacher->getComponent<NavMeshFollowTarget>();
    teacher->setActive(true);
    runFor(0.4);
    EXPECT_FALSE(follower->isFollowing);
    EXPECT_FLOAT_EQ(teacher->transform().position().x, 20);  // still where the scene put it
    runFor(0.2);
    EXPECT_TRUE(follower->isFollowing);
    runFor(0.2);
    EXPECT_FLOAT_EQ(teacher->getComponent<Animator>()->getFloat("Forward"), 0.5f);
    runFor(8);
    const Vec3 at = teacher->transform().position();
    EXPECT_NEAR(std::hypot(at.x + 10, at.z + 10), 1, 0.2);  // stopped at its stopping distance
    EXPECT_FLOAT_EQ(teacher->getComponent<Animator>()->getFloat("Forward"), 0);
}

}  // namespace
