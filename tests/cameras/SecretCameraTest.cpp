// The surveillance-camera situation on a small scene: a player with the secret action's bool, two
// sweeping cameras with fields of view, the alarm, the alert view, the context button's handler and
// the capturing guard. 50 frames per second: one physics step a frame.
#include <gtest/gtest.h>

#include "cameras/CameraAngleMovement.h"
#include "cameras/SecretCameraHandler.h"
#include "characters/SchoolGuardsHandler.h"
#include "platform/animation/Animator.h"
#include "platform/render/Light.h"
#include "platform/runtime/Engine.h"
#include "support/TestEngine.h"
#include "ui/sound/UIToggleHandler.h"

using namespace engine;
using testing_support::TestEngine;

namespace {

std::filesystem::path fixtures() { return std::filesystem::path(TRELLIS_TEST_DIR) / "cameras" / "fixtures"; }

struct SecretCamera : ::testing::Test {
    TestEngine t{fixtures(), "secretcam"};
    HeadlessDriver d{t.engine(), 50};
    SecretCameraHandler* handler = nullptr;

    void SetUp() override {
        ASSERT_TRUE(t.engine().scenes().openNow("SecretCamera"));
        d.step();
        handler = SecretCameraHandler::Instance.get();
        ASSERT_NE(handler, nullptr);
        ASSERT_TRUE(t.errors.empty()) << t.errors.front();
    }
    // The scene's switched-off objects sit under Props, where a search from an active root finds them.
    GameObject* find(const std::string& path) {
        if (GameObject* o = t.engine().world().find(path)) return o;
        return t.engine().world().find("Props")->findChild(path);
    }
    bool active(const std::string& path) { return find(path)->activeInHierarchy(); }
    Animator& animator() { return *find("Player")->getComponent<Animator>(); }
    // Puts the player in camera `name`'s field (or far from both) and lets physics see it.
    void standAt(const std::string& camera) {
        const Vec3 at = camera.empty() ? Vec3{0, 0, -20} : find("Cameras/" + camera)->transform().position();
        find("Player")->transform().setPosition(at);
        d.step(2);
    }
    void runFor(double seconds) { d.step(static_cast<std::uint64_t>(seconds * 50 + 0.5)); }
    Color lamp(const std::string& camera) { return find("Cameras/" + camera + "/Lamp")->getComponent<Light>()->color; }
    bool sweeping(const std::string& camera) {
        return find("Cameras/" + camera)->getComponent<CameraAngleMovement>()->isToWork;
    }
};

TEST_F(SecretCamera, AFieldEnteredWithoutTheActionDoesNothingAndTheActionInsideItCatchesAtTheNextStep) {
    standAt("CamA");
    runFor(1);
    EXPECT_FALSE(handler->isCaught);
    EXPECT_FALSE(handler->isFunctionCalled);

    handler->AttachBooltrue();
    EXPECT_TRUE(animator().getBool("Touch"));
    EXPECT_FALSE(UIToggleHandler::UIStatus);
    d.step();
    EXPECT_TRUE(handler->isCaught);
    EXPECT_TRUE(active("AlertSound"));
    EXPECT_TRUE(active("AlarmLight"));
    EXPECT_TRUE(animator().getBool("Crying"));
    EXPECT_EQ(lamp("CamA"), (Color{1, 0, 0, 1}));
    EXPECT_EQ(lamp("CamB"), (Color{0, 1, 0, 1}));
    EXPECT_FALSE(sweeping("CamA"));
    EXPECT_FALSE(sweeping("CamB"));  // every camera under the parent stops, not only the one that saw
    // The camera that saw loses its animator 0.1 s later.
    ASSERT_NE(find("Cameras/CamA")->getComponent<Animator>(), nullptr);
    runFor(0.12);
    EXPECT_EQ(find("Cameras/CamA")->getComponent<Animator>(), nullptr);

    // At the end of the action the capturing guard is sent; the interface and the button stay away.
    EXPECT_FALSE(active("CapturingGuard"));
    runFor(2);
    EXPECT_FALSE(animator().getBool("Touch"));
    EXPECT_TRUE(active("CapturingGuard"));
    EXPECT_FALSE(UIToggleHandler::UIStatus);
    EXPECT_FALSE(active("Reward"));
}

TEST_F(SecretCamera, ASecondFieldAfterTheCatchChangesNothing) {
    standAt("CamA");
    handler->AttachBooltrue();
    d.step();
    ASSERT_TRUE(handler->isCaught);
    // The alarm switched off by the scene must not come back from another camera's field.
    find("AlertSound")->setActive(false);
    standAt("CamB");
    handler->AttachBooltrue();
    d.step(3);
    EXPECT_FALSE(active("AlertSound"));
    EXPECT_EQ(lamp("CamB"), (Color{0, 1, 0, 1}));
}

TEST_F(SecretCamera, NotCaughtTheEndOfTheActionGivesTheInterfaceBackAndReportsTheButton) {
    standAt("");
    find("ContextButton")->setActive(true);
    handler->AttachBooltrue();
    EXPECT_FALSE(active("ContextButton"));  // the context button goes while acting
    runFor(1.9);
    EXPECT_TRUE(animator().getBool("Touch"));
    EXPECT_FALSE(active("Reward"));
    runFor(0.2);
    EXPECT_FALSE(animator().getBool("Touch"));
    EXPECT_TRUE(UIToggleHandler::UIStatus);
    EXPECT_TRUE(active("Reward"));
    EXPECT_FALSE(handler->isCaught);
    EXPECT_TRUE(sweeping("CamA"));
    EXPECT_FALSE(active("CapturingGuard"));
}

TEST_F(SecretCamera, TheActionAndTheAlertViewLastGameTimeAndStretchWhilePaused) {
    standAt("");
    t.engine().setTimeScale(0.01f);
    handler->AttachBooltrue();
    handler->setAlertCamera();
    EXPECT_TRUE(active("AlertCam"));
    EXPECT_FALSE(active("AlertTrigger"));
    runFor(10);  // real seconds: 0.1 s of game time
    EXPECT_TRUE(animator().getBool("Touch"));
    EXPECT_TRUE(active("AlertCam"));
    t.engine().setTimeScale(1);
    runFor(2);
    EXPECT_FALSE(animator().getBool("Touch"));
    EXPECT_TRUE(active("AlertCam"));
    runFor(3);
    EXPECT_FALSE(active("AlertCam"));
    EXPECT_TRUE(UIToggleHandler::UIStatus);
    EXPECT_FALSE(active("AlertTrigger"));  // used once
}

}  // namespace
