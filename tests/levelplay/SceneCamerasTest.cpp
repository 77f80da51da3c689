// The views the shipped gameplay scene hands from camera to camera: the driving level's opening
// tour and back, the party's arrival seen by its objective camera, the school's capture camera,
// the looks store's camera.
#include <gtest/gtest.h>

#include "levelplay/triggers/TargetTrigger.h"
#include "platform/camera/Camera.h"
#include "platform/navigation/PlayerMover.h"
#include "platform/widgets/Button.h"
#include "support/TestEngine.h"

using namespace engine;
using testing_support::TestEngine;

namespace {

struct SceneCameras : ::testing::Test {
    TestEngine t{defaultAssetRoot(), "scene-cameras"};
    HeadlessDriver& d = t.driver();

    void play(int level) {
        t.engine().prefs().setInt("UnlockedLevelsCount", level);
        t.engine().prefs().setInt("SelectedLevel", level);
        ASSERT_TRUE(t.engine().scenes().openNow("GamePlay"));
        d.step();
    }
    GameObject* find(const std::string& path) { return t.engine().world().find(path); }
    void press(const std::string& path) { ASSERT_TRUE(find(path)->getComponent<Button>()->press()) << path; }
    std::string current() {
        Camera* c = Camera::current();
        return c ? c->gameObject()->path() : "(none)";
    }
};

TEST_F(SceneCameras, TheDrivingLevelsTourIsSeenThroughTheTourCameraThenTheMainCamera) {
    play(5);
    d.step(2);  // the controller switches the opening on, which starts the tour
    ASSERT_EQ(current(), "Level5/OpeningTour/TourCamera");
    // The tour moves its camera: the view moves with it.
    const Vec3 before = find("Level5/OpeningTour/TourCamera")->transform().position();
    d.step(30);
    EXPECT_NE(find("Level5/OpeningTour/TourCamera")->transform().position(), before);
    EXPECT_EQ(current(), "Level5/OpeningTour/TourCamera");
    GameObject* tour = t.engine().world().activeScene().findByPath("Level5/OpeningTour");
    ASSERT_TRUE(d.stepUntil([&] { return !tour->activeInHierarchy(); }, 60 * 20));
    EXPECT_EQ(current(), "MainCamera");
}

TEST_F(SceneCameras, ThePartysArrivalIsSeenThroughItsObjectiveCamera) {
    play(7);
    EXPECT_EQ(current(), "MainCamera");  // the look-around camera, live as well, is older
    press("ObjectiveCanvas/ObjectiveScreen/OkButton");
    GameObject* door = find("PartyLevel/DiscoDoor");
    ASSERT_TRUE(find("Player")->getComponent<PlayerMover>()->walkToObject(door));
    ASSERT_TRUE(d.stepUntil([&] { return door->getComponent<TargetTrigger>()->reached; }, 60 * 60));
    d.step();
    EXPECT_EQ(current(), "PartyLevel/ObjectiveCam");
}

TEST_F(SceneCameras, StepsIntoTheSecurityCamerasViewAreSeenThroughTheCaptureCamera) {
    play(4);
    press("ObjectiveCanvas/ObjectiveScreen/OkButton");
    EXPECT_EQ(current(), "MainCamera");
    ASSERT_TRUE(find("Player")->getComponent<PlayerMover>()->walkToObject(find("Level4/CameraView")));
    ASSERT_TRUE(d.stepUntil([&] { return current() != "MainCamera"; }, 60 * 60));
    EXPECT_EQ(current(), "Player/CapturingCam");
}

TEST_F(SceneCameras, TheLooksStoreIsSeenThroughItsCameraUntilItCloses) {
    play(0);
    press("ObjectiveCanvas/ObjectiveScreen/OkButton");
    EXPECT_EQ(current(), "MainCamera");
    press("GameCanvas/LooksButton");
    EXPECT_EQ(current(), "LooksStore/StoreCamera");
    press("LooksStore/StoreCanvas/StoreItems/CloseButton");
    EXPECT_EQ(current(), "MainCamera");
}

}  // namespace
