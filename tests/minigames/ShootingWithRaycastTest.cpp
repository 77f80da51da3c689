// The ball-throwing prank in a small classroom: the first hit switches the throw button off for
// the teacher's reaction and shows the hints, a hit made while the teacher still reacts gets the
// player caught, the success event fires once, and each throw is judged on what its own ray met.
#include <gtest/gtest.h>

#include <cmath>

#include "levelplay/GameController.h"
#include "minigames/ShootingWithRaycast.h"
#include "platform/animation/Animator.h"
#include "platform/animation/ParticleSystem.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/GameObject.h"
#include "platform/navigation/PlayerMover.h"
#include "platform/widgets/Button.h"
#include "platform/widgets/Text.h"
#include "support/TestEngine.h"

using namespace engine;
using testing_support::TestEngine;

namespace {

std::filesystem::path fixtures() { return std::filesystem::path(TRELLIS_TEST_DIR) / "minigames" / "fixtures"; }

// Each test starts with a fresh engine and the scene opened at level 0. A throw goes through aim,
// the button handler and one frame; its verdict comes later, so tests follow it with runFor.
struct Prank : ::testing::Test {
    TestEngine t{fixtures(), "prank"};
    HeadlessDriver& d = t.driver();

    void open(int level) {
        // The level is stored before the scene opens, because the scene's start reads it. Numbers
        // begin at 0, so 4 is the fifth level.
        t.engine().prefs().setInt("SelectedLevel", level);
        ASSERT_TRUE(t.engine().scenes().openNow("Prank"));
        d.step();
        ASSERT_TRUE(t.errors.empty()) << t.errors.front();
    }
    void SetUp() override { open(0); }
    // Inactive objects too (the caught camera, the extras).
    GameObject* find(const std::string& path) {
        // Only the first slash splits the path: "Hud/Count" looks for the root "Hud" and then for
        // "Count" beneath it. Without a slash the whole path is the root's name. An unknown root
        // gives null.
        const std::size_t slash = path.find('/');
        const std::string root = path.substr(0, slash);
        for (GameObject* o : t.engine().world().activeScene().roots())
            if (o->name() == root) return slash == std::string::npos ? o : o->findChild(path.substr(slash + 1));
        return nullptr;
    }
    ShootingWithRaycast& prank() { return *find("Prank")->getComponent<ShootingWithRaycast>(); }
    std::string text(const std::string& path) { return find(path)->getComponent<Text>()->text; }
    bool buttonOn() { return find("Hud/ThrowButton")->getComponent<Button>()->interactable; }
    Animator& animatorOf(const std::string& path) { return *find(path)->getComponent<Animator>(); }
    // The emitted particle count serves as the tally of success events.
    int successes() { return find("Counter")->getComponent<ParticleSystem>()->emittedCount(); }
    // Rounding keeps a product such as 2.9 * 60 from losing a frame when it lands just under 174.
    void runFor(double seconds) { d.stepUntil([] { return false; }, static_cast<std::uint64_t>(std::lround(seconds * 60))); }
    void aim(const std::string& path) {
        Transform& spawn = find("Spawn")->transform();
        const Vec3 dir = find(path)->transform().position() - spawn.position();
        constexpr float kDeg = 57.29578f;
        // Pitch is negated because a positive turn about x points down, so a target as far up as
        // it is away needs -45 degrees. Yaw is 0 along +z and 45 degrees where x equals z.
        spawn.setEulerAngles({-std::atan2(dir.y, std::hypot(dir.x, dir.z)) * kDeg, std::atan2(dir.x, dir.z) * kDeg, 0});
    }
    void throwAt(const std::string& path) {
        // The throw takes its direction from the spawn point, so the turn must come before the
        // press.
        aim(path);
        prank().hitBallButtonClicked();
        d.step();
    }
};

TEST_F(Prank, TheFirstHitSwitchesTheButtonOffForTheReactionAndLaterHitsLeaveItOn) {
    EXPECT_EQ(text("Hud/Count"), "0 / 3");
    EXPECT_EQ(prank().classmates.size(), 2u);
    throwAt("Teacher");
    // With the frame inside throwAt this is about 0.82 s, just short of the verdict; the next 0.2
    // s carries it past.
    runFor(0.8);
    EXPECT_EQ(prank().hitsTarget, 0);  // judged 0.9 s after the throw
    runFor(0.2);
    EXPECT_EQ(prank().hitsTarget, 1);
    EXPECT_EQ(text("Hud/Count"), "1 / 3");
    EXPECT_FALSE(buttonOn());
    EXPECT_EQ(text("Hud/Hint"), "She turns round! Wait until she looks away.");
    EXPECT_TRUE(animatorOf("Teacher").getBool("Reacting"));
    EXPECT_TRUE(animatorOf("Kid1").getBool("Cheering"));
    EXPECT_TRUE(animatorOf("Kid2").getBool("Cheering"));
    EXPECT_FALSE(find("Hud/EyesClose")->activeSelf());
    EXPECT_FALSE(find("Teacher")->getComponent<AudioSource>()->enabled());
    // About 6 s after the throw the reaction is over, and what it changed is put back.
    runFor(5);
    EXPECT_TRUE(buttonOn());
    EXPECT_EQ(text("Hud/Hint"), "She is writing again. Throw!");
    EXPECT_FALSE(animatorOf("Teacher").getBool("Reacting"));
    EXPECT_TRUE(find("Hud/EyesClose")->activeSelf());
    EXPECT_TRUE(find("Teacher")->getComponent<AudioSource>()->enabled());

    throwAt("Teacher");
    runFor(1);
    EXPECT_EQ(prank().hitsTarget, 2);
    EXPECT_TRUE(buttonOn());  // only the first hit takes the button away
    EXPECT_FALSE(prank().isCaught);
}

TEST_F(Prank, AHitWhileTheTeacherStillReactsGetsThePlayerCaughtAndCaughtFailsTheLevel) {
    throwAt("Teacher");
    // The wait lets the first reaction finish, so the second hit does not count as being caught.
    runFor(6);
    throwAt("Teacher");
    // The second hit is judged within this second and sets her reacting again, while the button
    // stays on.
    runFor(1);
    ASSERT_TRUE(animatorOf("Teacher").getBool("Reacting"));
    throwAt("Teacher");  // she is still reacting to the second hit
    runFor(1);
    EXPECT_TRUE(prank().isCaught);
    EXPECT_EQ(prank().hitsTarget, 3);
    EXPECT_TRUE(find("Lost")->activeSelf());  // hitWhileTeacherFacing ran
    EXPECT_FALSE(find("Player")->getComponent<PlayerMover>()->enabled());
    EXPECT_TRUE(find("Player")->getComponent<Animator>()->enabled());
    EXPECT_EQ(animatorOf("Teacher").controller()->name(), "TeacherWalk");
    EXPECT_FALSE(animatorOf("Kid1").getBool("Cheering"));
    EXPECT_TRUE(find("OtherCam")->activeSelf());
    EXPECT_FALSE(find("MainCamera")->activeSelf());
    runFor(1);
    EXPECT_EQ(successes(), 0);  // three hits, but caught
    prank().caught();
    // The level fails 3 s after caught(), so the two checks stand at 2.9 and 3.1 s.
    runFor(2.9);
    EXPECT_FALSE(GameController::Instance->hasLevelEnded());
    runFor(0.2);
    EXPECT_TRUE(GameController::Instance->hasLevelEnded());
    EXPECT_EQ(GameController::levelCompleteStatus, LevelCompleteStatus::Fail);
}

TEST_F(Prank, ThreeHitsUncaughtFireTheSuccessEventOnce) {
    for (int i = 0; i < 3; ++i) {
        throwAt("Teacher");
        // Six seconds outlast each reaction, so none of the three hits meets a teacher who is
        // still reacting.
        runFor(6);
    }
    EXPECT_EQ(prank().hitsTarget, 3);
    // The extra second would show the event firing again while the win stands.
    runFor(1);
    EXPECT_EQ(successes(), 1);
    EXPECT_TRUE(prank().hasWon());
}

TEST_F(Prank, EachThrowIsJudgedOnWhatItsOwnRayMet) {
    struct Case {
        const char* first;
        const char* second;
        int hits;
    };
    // Two throws 0.1 s apart; the board has no body, the desk no teacher tag.
    for (const Case c : {Case{"Board", "Teacher", 1}, Case{"Teacher", "Desk", 1}, Case{"Desk", "Board", 0}}) {
        SCOPED_TRACE(std::string(c.first) + " then " + c.second);
        // Reopening the scene sets the hit count back to zero for each case.
        open(0);
        throwAt(c.first);
        // The second throw is made while the first still awaits its verdict. If both were judged
        // on the latest ray, Board then Teacher would count 2 and Teacher then Desk 0, where 1 is
        // right each time.
        runFor(0.1);
        throwAt(c.second);
        runFor(1.5);
        EXPECT_EQ(prank().hitsTarget, c.hits);
    }
}

TEST_F(Prank, AThrowAtNothingStillFiresTheThrowTriggerButLaunchesNoBall) {
    Transform& spawn = find("Spawn")->transform();
    // A negative pitch points up, so the ray meets nothing.
    spawn.setEulerAngles({-80, 0, 0});  // the ceiling is open
    prank().hitBallButtonClicked();
    d.step();
    EXPECT_TRUE(animatorOf("Player").getBool("Throw"));
    runFor(1);
    EXPECT_FALSE(find("Ball"));
}

TEST_F(Prank, TheFifthLevelShowsTheExtraObjectsAndRaisesThePlayersSecondLayer) {
    EXPECT_FALSE(find("Extras")->activeSelf());
    EXPECT_EQ(animatorOf("Player").layerWeight(1), 0);
    // The scene is opened a second time with another level, so the checks before and after differ
    // only in the stored number.
    open(4);
    EXPECT_TRUE(find("Extras")->activeSelf());
    EXPECT_EQ(animatorOf("Player").layerWeight(1), 1);
}

}  // namespace
