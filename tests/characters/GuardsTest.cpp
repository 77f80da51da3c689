// The school guards' violation meter: filling, draining, its bounds, the guard it sends, and the
// next guard sent when one is knocked out near the player.
#include <gtest/gtest.h>

#include <climits>

#include "characters/EnemyHealthController.h"
#include "characters/SchoolGuardsHandler.h"
#include "characters/ThirdPersonNavMeshFollow.h"
#include "platform/physics/Rigidbody.h"
#include "platform/widgets/Slider.h"
#include "support/TestEngine.h"

using namespace engine;
using testing_support::TestEngine;

namespace {

std::filesystem::path fixtures() { return std::filesystem::path(TRELLIS_TEST_DIR) / "characters" / "fixtures"; }

struct Guards : ::testing::Test {
    TestEngine t{fixtures(), "guards"};
    HeadlessDriver& d = t.driver();

    void SetUp() override {
        ASSERT_TRUE(t.engine().scenes().openNow("Guards"));
        d.step();
        ASSERT_TRUE(t.errors.empty()) << t.errors.front();
    }
    SchoolGuardsHandler& guards() { return *SchoolGuardsHandler::Instance; }
    GameObject* find(const std::string& path) { return t.engine().world().find(path); }
    ThirdPersonNavMeshFollow* chaser(const std::string& path) { return find(path)->getComponent<ThirdPersonNavMeshFollow>(); }
    void runFor(double seconds) { d.stepUntil([] { return false; }, static_cast<std::uint64_t>(seconds * 60)); }
};

TEST_F(Guards, TwoRuleBreaksFillTheMeterToItsTopAndSendTheNearestGuard) {
    ASSERT_EQ(guards().guardsList.size(), 2u);
    guards().violationMade(Violation_Type::Rule_Break);
    EXPECT_EQ(guards().meter(), 60);
    EXPECT_TRUE(guards().isDecreasing);
    runFor(0.5);
    guards().violationMade(Violation_Type::Rule_Break);
    EXPECT_EQ(guards().meter(), 100);
    EXPECT_FLOAT_EQ(guards().violatoinSlider->value(), 100);
    EXPECT_TRUE(guards().assignedGuard);
    EXPECT_FALSE(guards().isDecreasing);
    d.step();
    EXPECT_TRUE(chaser("Yard/Near")->isFollowing);
    EXPECT_EQ(chaser("Yard/Near")->targetTransform.get(), find("Player"));
    EXPECT_FALSE(find("Yard/Near")->getComponent<Rigidbody>()->isKinematic);
    EXPECT_FALSE(chaser("Yard/Far")->isFollowing);
    runFor(3);
    EXPECT_EQ(guards().meter(), 100);  // no drain once a guard is sent
}

TEST_F(Guards, TheMeterDrainsToZeroAndStaysWithinItsBoundsWhateverThePoints) {
    guards().violationMade(Violation_Type::Hit_Violation);  // 10 points
    runFor(4.99);
    EXPECT_EQ(guards().meter(), 2);
    runFor(0.05);
    EXPECT_EQ(guards().meter(), 0);
    EXPECT_FALSE(guards().isDecreasing);

    struct Case {
        int points;
        int meter;
    };
    // Scene data: a huge number neither wraps nor goes past 100; a negative one never below 0.
    for (const Case c : {Case{INT_MAX, 100}, Case{-500, 0}, Case{INT_MIN, 0}}) {
        SCOPED_TRACE(c.points);
        guards().guardDied(nullptr);  // back to 0, no guard sent
        guards().violationTypeDetails = {{Violation_Type::Rule_Break, 30}, {Violation_Type::Hit_Violation, c.points}};
        guards().violationMade(Violation_Type::Rule_Break);
        guards().violationMade(Violation_Type::Hit_Violation);
        EXPECT_EQ(guards().meter(), c.meter);
    }
    // A drain step larger than what is left ends at 0, not below.
    guards().guardDied(nullptr);
    guards().decreasePoints = 7;
    guards().violationTypeDetails = {{Violation_Type::Rule_Break, 10}};
    guards().violationMade(Violation_Type::Rule_Break);
    runFor(2.05);
    EXPECT_EQ(guards().meter(), 0);
    EXPECT_GE(guards().violatoinSlider->value(), 0);
    // A kind without points adds nothing but still starts the drain.
    guards().violationMade(Violation_Type::Hit_Guard);
    EXPECT_EQ(guards().meter(), 0);
}

TEST_F(Guards, KnockingOutAGuardSendsTheNextOnlyWithin25Metres) {
    struct Case {
        float farZ;
        bool sent;
    };
    for (const Case c : {Case{25, true}, Case{25.1f, false}}) {
        SCOPED_TRACE(c.farZ);
        TestEngine e{fixtures(), "guards-kill"};
        ASSERT_TRUE(e.engine().scenes().openNow("Guards"));
        e.driver().step();
        SchoolGuardsHandler& g = *SchoolGuardsHandler::Instance;
        GameObject* far = e.engine().world().find("Yard/Far");
        far->transform().setPosition({0, 0, c.farZ});
        g.violationMade(Violation_Type::Rule_Break);
        e.driver().step();
        // The near guard is knocked out in one blow.
        e.engine().world().find("Yard/Near")->getComponent<EnemyHealthController>()->updatePower(100);
        e.driver().step();
        ASSERT_EQ(g.guardsList.size(), 1u);
        EXPECT_EQ(g.assignedGuard, c.sent);
        EXPECT_EQ(g.meter(), c.sent ? 40 : 0);  // Hit_Guard on a meter just reset
        e.driver().step();
        EXPECT_EQ(far->getComponent<ThirdPersonNavMeshFollow>()->isFollowing, c.sent);
    }
}

}  // namespace

namespace {

TEST_F(Guards, TheFriendsBarShowsOnceTheFriendIsHurtAndOnlyPlayerOrFriendIsHit) {
    GameObject* pal = t.engine().world().activeScene().findByPath("Pal");
    GameObject* bar = t.engine().world().activeScene().findByPath("PalBar");
    d.step();
    EXPECT_FALSE(bar->activeSelf());
    // A chaser hitting the friend: the friend's keeper takes it, the friend doesn't start chasing.
    auto* near = chaser("Yard/Near");
    near->setTarget(pal);
    near->hitTarget();
    d.step();
    EXPECT_TRUE(bar->activeSelf());
    EXPECT_FLOAT_EQ(bar->getComponent<Slider>()->value(), 90);
    EXPECT_EQ(pal->getComponent<EnemyHealthController>()->opponentHealth, 90);
    // A target that is neither the player nor a friend takes nothing.
    near->setTarget(find("Yard/Far"));
    near->hitTarget();
    EXPECT_EQ(find("Yard/Far")->getComponent<EnemyHealthController>()->opponentHealth, 100);
    // The bar stays shown; without any friend in the scene the handler does nothing.
    pal->setActive(false);
    d.step();
    EXPECT_TRUE(bar->activeSelf());
    EXPECT_TRUE(t.errors.empty()) << t.errors.front();
}

}  // namespace
