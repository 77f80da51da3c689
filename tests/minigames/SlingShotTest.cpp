// The slingshot on a small range: shots used only when the ray meets something, the hit counter
// at shot time and the breaks 0.5 s later, the level completed 5 s after the last break, failure at
// a press with no shots left, and one target counted once however quickly it is shot twice.
#include <gtest/gtest.h>

#include <cmath>

#include "levelplay/GameController.h"
#include "minigames/SlingShotHandler.h"
#include "platform/animation/ParticleSystem.h"
#include "platform/core/GameObject.h"
#include "platform/widgets/Text.h"
#include "support/TestEngine.h"

using namespace engine;
using testing_support::TestEngine;

namespace {

std::filesystem::path fixtures() { return std::filesystem::path(TRELLIS_TEST_DIR) / "minigames" / "fixtures"; }

struct Range : ::testing::Test {
    TestEngine t{fixtures(), "range"};
    HeadlessDriver& d = t.driver();

    void SetUp() override {
        t.engine().prefs().setInt("SelectedLevel", 0);
        ASSERT_TRUE(t.engine().scenes().openNow("Range"));
        d.step();
        ASSERT_TRUE(t.errors.empty()) << t.errors.front();
    }
    // Inactive objects too (the particles, the sound object).
    GameObject* find(const std::string& path) {
        const std::size_t slash = path.find('/');
        const std::string root = path.substr(0, slash);
        for (GameObject* o : t.engine().world().activeScene().roots())
            if (o->name() == root) return slash == std::string::npos ? o : o->findChild(path.substr(slash + 1));
        return nullptr;
    }
    SlingShotHandler& sling() { return *find("Sling")->getComponent<SlingShotHandler>(); }
    std::string text(const std::string& path) { return find(path)->getComponent<Text>()->text; }
    void runFor(double seconds) { d.stepUntil([] { return false; }, static_cast<std::uint64_t>(std::lround(seconds * 60))); }
    // Turns the spawn point towards a point (the yard's targets stand 10 m ahead).
    void aim(Vec3 at) {
        Transform& spawn = find("Yard/Spawn")->transform();
        const Vec3 dir = at - spawn.position();
        const float flat = std::hypot(dir.x, dir.z);
        constexpr float kDeg = 57.29578f;
        spawn.setEulerAngles({-std::atan2(dir.y, flat) * kDeg, std::atan2(dir.x, dir.z) * kDeg, 0});
    }
    void shootAt(const std::string& path) {
        aim(find(path)->transform().position());
        sling().hitBallButtonClicked();
        d.step();
    }
    bool ended() { return GameController::Instance->hasLevelEnded(); }
};

TEST_F(Range, TheStartShowsNoHitsAndNoShotsUsed) {
    EXPECT_EQ(text("Hud/Hits"), "0 / 3");
    EXPECT_EQ(text("Hud/Shots"), "0 / 7");
    EXPECT_FALSE(find("Yard/Crash")->activeSelf());
}

TEST_F(Range, AShotAtNothingUsesNoShotAndLaunchesNoBall) {
    aim({0, 50, 1});  // the sky
    sling().hitBallButtonClicked();
    d.step();
    runFor(1);
    EXPECT_EQ(sling().currentBallsCount, 0);
    EXPECT_EQ(text("Hud/Shots"), "0 / 7");
    EXPECT_FALSE(find("Ball"));
}

TEST_F(Range, SevenMissesAreNotFailedUntilTheEighthPress) {
    for (int i = 0; i < 7; ++i) {
        shootAt("Yard/WallSpot");
        runFor(0.2);
    }
    EXPECT_EQ(text("Hud/Shots"), "7 / 7");
    EXPECT_EQ(text("Hud/Hits"), "0 / 3");
    EXPECT_FALSE(ended());
    shootAt("Yard/WallSpot");
    EXPECT_TRUE(ended());
    EXPECT_EQ(GameController::levelCompleteStatus, LevelCompleteStatus::Fail);
    EXPECT_EQ(text("Hud/Shots"), "7 / 7");
}

TEST_F(Range, HitsCountAtTheShotBreaksHalfASecondLaterAndTheThirdBreakCompletesFiveSecondsOn) {
    shootAt("Yard/GlassLeft");
    EXPECT_EQ(text("Hud/Hits"), "1 / 3");
    EXPECT_EQ(sling().hitsTarget, 0);
    runFor(0.4);
    EXPECT_TRUE(find("Yard/GlassLeft"));
    runFor(0.2);
    EXPECT_FALSE(find("Yard/GlassLeft"));
    EXPECT_EQ(sling().hitsTarget, 1);
    auto* glass = find("Yard/Glass")->getComponent<ParticleSystem>();
    EXPECT_TRUE(glass->isPlaying());
    EXPECT_NEAR(glass->transform().position().x, -4, 1e-4);
    EXPECT_TRUE(find("Yard/Crash")->activeSelf());
    runFor(1.1);
    EXPECT_FALSE(find("Yard/Crash")->activeSelf());

    // A crate has a body but no target tag: a shot used, nothing counted.
    shootAt("Yard/Crate");
    runFor(0.6);
    EXPECT_TRUE(find("Yard/Crate"));
    EXPECT_EQ(text("Hud/Hits"), "1 / 3");

    shootAt("Yard/GlassMiddle");
    shootAt("Yard/GlassRight");
    EXPECT_EQ(text("Hud/Hits"), "3 / 3");
    EXPECT_EQ(text("Hud/Shots"), "4 / 7");
    runFor(0.6);
    EXPECT_EQ(sling().hitsTarget, 3);
    EXPECT_TRUE(find("Yard/Cheer")->activeSelf());
    runFor(4.8);
    EXPECT_FALSE(ended());
    runFor(0.3);
    EXPECT_TRUE(ended());
    EXPECT_EQ(GameController::levelCompleteStatus, LevelCompleteStatus::Successful);
}

TEST_F(Range, TwoQuickShotsAtOneTargetCountOneBreakAndAPressAfterTheWinFailsNothing) {
    shootAt("Yard/GlassLeft");
    shootAt("Yard/GlassLeft");
    EXPECT_EQ(text("Hud/Hits"), "1 / 3");
    EXPECT_EQ(text("Hud/Shots"), "2 / 7");
    runFor(0.6);
    EXPECT_EQ(sling().hitsTarget, 1);
    // Shots in quick succession at two targets each break their own.
    shootAt("Yard/GlassMiddle");
    shootAt("Yard/GlassRight");
    runFor(0.6);
    EXPECT_FALSE(find("Yard/GlassMiddle"));
    EXPECT_FALSE(find("Yard/GlassRight"));
    EXPECT_EQ(sling().hitsTarget, 3);
    EXPECT_TRUE(sling().hasWon());
    // The player keeps pressing while the completion waits, past the shots left: no failure.
    for (int i = 0; i < 5; ++i) shootAt("Yard/WallSpot");
    EXPECT_EQ(text("Hud/Shots"), "4 / 7");
    runFor(5);
    EXPECT_TRUE(ended());
    EXPECT_EQ(GameController::levelCompleteStatus, LevelCompleteStatus::Successful);
}

TEST_F(Range, TheBallIsLaunchedAlongTheAimHalfASecondAfterTheShotAndGoesAfterItsLifetime) {
    shootAt("Yard/GlassRight");
    runFor(0.45);
    EXPECT_FALSE(find("Ball"));
    runFor(0.1);
    GameObject* ball = find("Ball");
    ASSERT_TRUE(ball);
    runFor(0.5);
    const Vec3 p = ball->transform().position();
    EXPECT_GT(p.z, 0.1f);
    EXPECT_NEAR(p.x / p.z, 0.4, 0.02);  // towards (4, 1, 10)
    runFor(3.6);
    EXPECT_FALSE(find("Ball"));
}

TEST_F(Range, TheAimingRaySeesPastAStoneInFlight) {
    std::string error;
    GameObject* stone = t.engine().loader().prototype("Stone", &error);
    ASSERT_TRUE(stone) << error;
    sling().ball = stone;  // solid, unlike the fixture's ball
    shootAt("Yard/GlassMiddle");
    runFor(0.7);  // the stone left 0.2 s ago along the line to the pane behind
    ASSERT_TRUE(find("Stone"));
    shootAt("Yard/GlassFar");
    EXPECT_EQ(text("Hud/Hits"), "2 / 3");
}

TEST_F(Range, TheKeyboardsKThrowsToo) {
    aim(find("Yard/GlassLeft")->transform().position());
    t.engine().input().pressKey('k');
    d.step();
    EXPECT_EQ(text("Hud/Hits"), "1 / 3");
}

TEST(RangeData, ANegativeShotCountIsLoggedAndReadsAsNoShots) {
    TestEngine t{fixtures(), "range-bad"};
    t.engine().prefs().setInt("SelectedLevel", 0);
    ASSERT_TRUE(t.engine().scenes().openNow("Range"));
    t.engine().world().find("Sling")->getComponent<SlingShotHandler>()->totalBallsCount = -2;
    t.driver().step();
    EXPECT_TRUE(t.logged("SlingShotHandler: totalBallsCount -2 is negative; the slingshot has no shots"));
    EXPECT_EQ(t.engine().world().find("Hud/Shots")->getComponent<Text>()->text, "0 / 0");
}

}  // namespace
