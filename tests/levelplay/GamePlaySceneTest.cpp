// The shipped gameplay scene, played headless: level 0 walked target by target, level 1 lost to
// its timer, level 2's opening animation and skip button.
#include <gtest/gtest.h>

#include "levelplay/GameController.h"
#include "levelplay/MapLiveNavigationSystem.h"
#include "levelplay/triggers/TargetTrigger.h"
#include "platform/camera/FreeLookCamera.h"
#include "platform/widgets/Button.h"
#include "platform/navigation/PlayerMover.h"
#include "platform/widgets/Text.h"
#include "support/TestEngine.h"

using namespace engine;
using testing_support::TestEngine;

namespace {

// One engine with the shipped scenes; a test may run several one after the other.
struct Session {
    TestEngine t{defaultAssetRoot(), "gameplay"};
    HeadlessDriver& d = t.driver();

    void play(int level) {
        t.engine().prefs().setInt("SelectedLevel", level);
        ASSERT_TRUE(t.engine().scenes().openNow("GamePlay"));
        ASSERT_TRUE(t.engine().navigation().hasMesh());
        d.step();
        ASSERT_TRUE(t.errors.empty()) << t.errors.front();
    }
    GameObject* find(const std::string& path) { return t.engine().world().find(path); }
    bool active(const std::string& path) {
        GameObject* o = t.engine().world().activeScene().findByPath(path);
        return o && o->activeInHierarchy();
    }
    void press(const std::string& path) { ASSERT_TRUE(find(path)->getComponent<Button>()->press()) << path; }
    std::string text(const std::string& path) { return find(path)->getComponent<Text>()->text; }
    // Walks the player along the mesh until the target's trigger has run (at most a minute).
    void walkTo(const std::string& targetPath, const std::string& player = "Player") {
        GameObject* target = find(targetPath);
        PlayerMover* mover = find(player)->getComponent<PlayerMover>();
        ASSERT_TRUE(mover) << player << " has no PlayerMover";
        ASSERT_TRUE(mover->walkToObject(target)) << targetPath;
        TargetTrigger* trigger = target->getComponent<TargetTrigger>();
        ASSERT_TRUE(d.stepUntil([&] { return trigger->reached; }, 60 * 60)) << targetPath;
    }
    bool stepUntilScene(const std::string& name, std::uint64_t frames) {
        bool reached = d.stepUntil([&] { return t.engine().scenes().activeSceneName() == name; }, frames);
        d.step();  // the new scene's first frame
        return reached;
    }
};

struct GamePlay : ::testing::Test, Session {};

TEST_F(GamePlay, LevelZeroIsWonByWalkingTheLineToItsThreeTargets) {
    t.engine().prefs().setInt("UnlockedLevelsCount", 0);
    play(0);
    GameController& gc = *GameController::Instance;
    EXPECT_TRUE(active("ObjectiveCanvas/ObjectiveScreen"));
    EXPECT_EQ(text("ObjectiveCanvas/ObjectiveScreen/ObjectiveText"),
              "Walk to the school gate, return your book at the library, then go to the gym.");
    EXPECT_FALSE(active("Level1"));
    EXPECT_GT(find("Students Instantiate Clones")->children().size(), 0u);
    press("ObjectiveCanvas/ObjectiveScreen/OkButton");
    EXPECT_DOUBLE_EQ(t.engine().time().timeScale, 1.0);

    MapLiveNavigationSystem& nav = *gc.navigationSystem;
    d.step();
    EXPECT_TRUE(nav.lr->enabled());
    walkTo("Level0/SchoolGate");
    EXPECT_EQ(gc.currentMapTargetIndex, 1);
    EXPECT_EQ(nav.target.get(), find("Level0/Library"));

    walkTo("Level0/Library");  // hides the line until the library's events show it again
    EXPECT_EQ(gc.currentMapTargetIndex, 2);
    EXPECT_FALSE(nav.istoShowHelp);
    d.advanceGame(1.05);
    EXPECT_TRUE(active("GameCanvas/BookReturned"));
    d.advanceGame(2.05);
    EXPECT_TRUE(nav.istoShowHelp);
    EXPECT_EQ(nav.target.get(), find("Level0/Gym"));

    walkTo("Level0/Gym");
    EXPECT_TRUE(gc.hasLevelEnded());
    EXPECT_TRUE(active("ResultCanvas/GameCompleteDialog"));
    EXPECT_EQ(t.engine().prefs().getInt("UnlockedLevelsCount", 0), 1);
    EXPECT_EQ(t.engine().prefs().getInt("TotalCoins", 0), 1000);
    ASSERT_TRUE(stepUntilScene("GameComplete", 241));
    EXPECT_EQ(text("Canvas/Result"), "Level Complete");
    EXPECT_TRUE(t.errors.empty()) << t.errors.front();
}

// Whichever vehicle the garage stored, level 0 is played with it: it alone is on, the camera and
// the navigation line follow it, the stick drives it and it reaches the three targets.
TEST_F(GamePlay, EveryVehicleOfTheGarageDrivesLevelZeroToItsEnd) {
    const char* vehicles[] = {"Player", "Car", "SportsCar", "Truck"};
    for (int chosen = 0; chosen < 4; ++chosen) {
        SCOPED_TRACE(vehicles[chosen]);
        Session run;  // an engine of its own per vehicle
        run.t.engine().prefs().setInt("SelectedVehicle", chosen);
        run.play(0);
        GameController& gc = *GameController::Instance;
        GameObject* vehicle = run.find(vehicles[chosen]);
        for (const char* other : vehicles) EXPECT_EQ(run.active(other), vehicle == run.find(other)) << other;
        EXPECT_EQ(gc.getCurrentPlayer(), vehicle);
        EXPECT_EQ(vehicle->transform().position(), run.find("Level0/PlayerStart")->transform().position());
        EXPECT_EQ(run.find("MainCamera")->getComponent<FreeLookCamera>()->follow.get(), vehicle);

        ASSERT_TRUE(gc.navigationSystem);
        MapLiveNavigationSystem& nav = *gc.navigationSystem;
        EXPECT_EQ(nav.gameObject()->parent(), vehicle);
        EXPECT_EQ(nav.player.get(), vehicle);
        run.press("ObjectiveCanvas/ObjectiveScreen/OkButton");
        run.d.step();
        ASSERT_TRUE(nav.lr);
        EXPECT_TRUE(nav.lr->enabled());
        EXPECT_GE(nav.lr->positionCount(), 2);

        const Vec3 before = vehicle->transform().position();
        run.t.engine().input().setStick({0, 1});
        run.d.advanceGame(0.5);
        run.t.engine().input().releaseStick();
        EXPECT_GT(vehicle->transform().position().z, before.z + 1);

        run.walkTo("Level0/SchoolGate", vehicles[chosen]);
        run.walkTo("Level0/Library", vehicles[chosen]);
        run.d.advanceGame(3.1);  // the library's events show the line again
        EXPECT_TRUE(nav.istoShowHelp);
        run.walkTo("Level0/Gym", vehicles[chosen]);
        EXPECT_TRUE(gc.hasLevelEnded());
        EXPECT_EQ(GameController::levelCompleteStatus, LevelCompleteStatus::Successful);
        EXPECT_TRUE(run.t.errors.empty()) << run.t.errors.front();
    }
}

TEST_F(GamePlay, LevelOneIsLostWhenThePlayerDoesNotHurry) {
    play(1);
    EXPECT_EQ(text("GameCanvas/TimerText"), "00:15");
    press("ObjectiveCanvas/ObjectiveScreen/OkButton");
    d.advanceGame(5.05);
    EXPECT_TRUE(active("GameCanvas/HurryText"));
    GameController& gc = *GameController::Instance;
    d.stepUntil([&] { return gc.hasLevelEnded(); }, 11 * 60);
    EXPECT_NEAR(t.engine().time().time, 15, 0.1);  // the objective screen held the clock almost still
    EXPECT_TRUE(active("ResultCanvas/GameFailedDialog"));
    ASSERT_TRUE(stepUntilScene("GameComplete", 241));
    EXPECT_EQ(text("Canvas/Result"), "Level Failed");
}

TEST_F(GamePlay, LevelOneIsWonByHurryingToTheBusStop) {
    play(1);
    press("ObjectiveCanvas/ObjectiveScreen/OkButton");
    walkTo("Level1/BusStop");
    EXPECT_TRUE(GameController::Instance->hasLevelEnded());
    EXPECT_EQ(GameController::levelCompleteStatus, LevelCompleteStatus::Successful);
}

TEST_F(GamePlay, LevelTwoOpensWithItsAnimationAndOffersTheSkipButtonTheSecondTime) {
    play(2);
    EXPECT_TRUE(active("Level2/OpeningAnimation"));
    EXPECT_FALSE(active("OverlayCanvas/SkipButton"));
    EXPECT_FALSE(active("Player"));
    d.advanceGame(5.02);  // the animation's end signal starts play
    EXPECT_FALSE(active("Level2/OpeningAnimation"));
    EXPECT_TRUE(active("Player"));
    EXPECT_TRUE(active("ObjectiveCanvas/ObjectiveScreen"));
    EXPECT_EQ(t.engine().prefs().getInt("StartingAnim2", 0), 1);
    // While the opening ran every level was on; the walkable ground is now level 2's alone.
    engine::Vec3 hit;
    EXPECT_TRUE(t.engine().navigation().samplePosition({200, 0, 0}, 2, hit));
    EXPECT_FALSE(t.engine().navigation().samplePosition({0, 0, 0}, 2, hit));

    // Seen once: the next visit may skip it.
    ASSERT_TRUE(t.engine().scenes().openNow("GamePlay"));
    d.step();
    EXPECT_TRUE(active("OverlayCanvas/SkipButton"));
    press("OverlayCanvas/SkipButton");
    EXPECT_FALSE(active("Level2/OpeningAnimation"));
    EXPECT_FALSE(active("OverlayCanvas/SkipButton"));
    EXPECT_TRUE(active("Player"));
}

}  // namespace
