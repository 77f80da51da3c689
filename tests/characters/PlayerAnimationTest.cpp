// The player's scripted scenes on a small room: placing the animation model, the steps, the end of
// a scene (completing the level or running its end event, once), and scene indexes out of range.
#include <gtest/gtest.h>

#include "characters/PlayerAnimationAndPositionHandler.h"
#include "levelplay/GameController.h"
#include "ui/sound/UIToggleHandler.h"
#include "support/TestEngine.h"

using namespace engine;
using testing_support::TestEngine;

namespace {

struct ClassScene : ::testing::Test {
    TestEngine t{std::filesystem::path(TRELLIS_TEST_DIR) / "characters" / "fixtures", "class"};
    HeadlessDriver& d = t.driver();

    void SetUp() override {
        t.engine().prefs().setInt("SelectedLevel", 0);
        ASSERT_TRUE(t.engine().scenes().openNow("ClassScene"));
        d.step();
        ASSERT_TRUE(t.errors.empty()) << t.errors.front();
    }
    GameObject* find(const std::string& path) { return t.engine().world().find(path); }
    PlayerAnimationAndPositionHandler& scenes() { return *PlayerAnimationAndPositionHandler::Instance; }
    // Found while inactive too: through the references that hold them.
    GameObject* player() { return GameController::Instance->getCurrentPlayer(); }
    GameObject* hud() { return UIToggleHandler::Instance->objectsToDisable[0].get(); }
    GameObject* ended() { return find("Room")->children().back(); }
    Animator& model() { return *scenes().animPlayer->getComponent<Animator>(); }
};

TEST_F(ClassScene, StartingASceneHidesPlayerAndInterfaceAndSeatsTheModelOnItsFirstStep) {
    scenes().startAnimation(0);
    // MainPlayer keeps the player on while placing; the scene start hides it all the same.
    EXPECT_FALSE(player()->activeSelf());
    EXPECT_FALSE(hud()->activeSelf());
    GameObject* placed = find("Model");
    ASSERT_TRUE(placed);
    EXPECT_EQ(placed->transform().position(), (Vec3{2, 0, 3}));
    EXPECT_NEAR(placed->transform().eulerAngles().y, 180, 1e-3f);
    EXPECT_TRUE(find("Room/Greeted"));
    EXPECT_EQ(model().getInteger("AnimInt"), 7);
    EXPECT_TRUE(model().getBool("isSitting"));
    EXPECT_FALSE(model().getBool("canExit"));  // from the seat's definer
    EXPECT_TRUE(scenes().isAnimStarted);
    EXPECT_EQ(scenes().currentAnimationTypeIndex, 1);
    EXPECT_EQ(scenes().currentAnimIndex, 0);
    d.step();
    // The seat's SittingIdle and the 0 before the step's value were never seen by the machine.
    EXPECT_EQ(model().currentStateName(), "SittingTalking");
}

TEST_F(ClassScene, StepsPlayInOrderAndTheLastCompletesTheLevelOnce) {
    scenes().startAnimation(0);
    d.step();
    scenes().playNextAnim();
    d.step();
    EXPECT_EQ(model().currentStateName(), "SittingClap");
    EXPECT_FALSE(model().getBool("isSitting"));
    EXPECT_FALSE(GameController::Instance->hasLevelEnded());
    scenes().playNextAnim();
    EXPECT_TRUE(GameController::Instance->hasLevelEnded());
    EXPECT_TRUE(find("Won"));
    EXPECT_FALSE(scenes().isAnimStarted);
    const int coins = t.engine().prefs().getInt("TotalCoins", 0);
    scenes().playNextAnim();  // a late event after the end ends nothing again
    EXPECT_EQ(t.engine().prefs().getInt("TotalCoins", 0), coins);
    EXPECT_FALSE(scenes().isAnimStarted);
}

TEST_F(ClassScene, ASceneThatDoesNotCompleteStopsTheModelAndRunsItsEndEventOnce) {
    scenes().startAnimation(1);
    EXPECT_EQ(find("Model")->transform().position(), (Vec3{-2, 0, 6}));
    EXPECT_EQ(scenes().getNextAnim(), 0);
    EXPECT_TRUE(find("Room/Ended"));
    EXPECT_EQ(model().getInteger("AnimInt"), 0);
    ended()->setActive(false);
    EXPECT_EQ(scenes().getNextAnim(), 0);
    EXPECT_FALSE(find("Room/Ended"));
    EXPECT_FALSE(GameController::Instance->hasLevelEnded());
}

TEST_F(ClassScene, IndexesTheListsDoNotHaveAreReportedAndChangeNothing) {
    scenes().startAnimation(2);
    scenes().setPlayerPosition(-1);
    EXPECT_TRUE(find("Player"));
    EXPECT_FALSE(find("Model"));
    EXPECT_FALSE(scenes().isAnimStarted);
    ASSERT_EQ(t.errors.size(), 2u);
    EXPECT_NE(t.errors[0].find("Scenes: playerAnimations has no scene 2"), std::string::npos) << t.errors[0];
    EXPECT_NE(t.errors[1].find("playerPositionHandler has no position -1"), std::string::npos) << t.errors[1];
}

}  // namespace
