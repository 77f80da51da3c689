// The camera controllers, on objects made in the test, at 50 frames per second (0.02 s a frame).
#include <gtest/gtest.h>

#include "cameras/CameraAngleMovement.h"
#include "cameras/CameraLookAtTarget.h"
#include "cameras/CameraMath.h"
#include "cameras/CameraPositionController.h"
#include "cameras/CorneaCameraLerping.h"
#include "cameras/FluctuateCamera.h"
#include "cameras/MouseOrbitForLevel7.h"
#include "cameras/PlayerInstantiateOnCamera.h"
#include "levelplay/GameController.h"
#include "platform/camera/Camera.h"
#include "platform/runtime/Engine.h"
#include "ports/Port.h"
#include "support/TestEngine.h"

using namespace engine;
using testing_support::TestEngine;

namespace {

// An engine with the platform fixtures and a driver that advances it one frame at a time, so the
// tests count frames instead of waiting. The driver is built from t's engine, so t must stay
// declared first.
struct Cameras : ::testing::Test {
    TestEngine t{testing_support::platformFixtures(), "cameras"};
    HeadlessDriver d{t.engine(), 50};
    // The world owns the object; tests hold plain pointers that are good until it is destroyed.
    GameObject* make(const std::string& name, GameObject* parent = nullptr) {
        GameObject* o = t.engine().world().createObject(name);
        if (parent) o->setParent(parent);
        return o;
    }
    // Brings the angle into -180..180, so a turn to the left reads as negative: 310 becomes -50.
    // Without this a limit of -50 couldn't be compared directly.
    float yaw(GameObject* o) {
        const float y = o->transform().localEulerAngles().y;
        return y < 180 ? y : y - 360;
    }
};

TEST_F(Cameras, SweepTurnsADegreeAFrameRestsAtEachEndAndTakesLimitsModulo360) {
    struct Case {
        int right, left;
        float turnsAt;
    };
    // 400 is one full turn more than 40, so the sweep must turn back at 40. The last case gives
    // the left limit an extra turn and checks that the right one is unaffected.
    for (const Case c : {Case{50, -50, 50}, Case{400, -50, 40}, Case{30, -400, 30}}) {
        SCOPED_TRACE(c.right);
        GameObject* o = make("Sweeper");
        auto* sweep = o->addComponent<CameraAngleMovement>();
        sweep->rightAngle = c.right;
        sweep->leftAngle = c.left;
        sweep->movingRight = true;
        int frames = 0;
        // movingRight goes false when the right limit is reached. The cap of 1000 frames ends the
        // loop if that never happens.
        while (sweep->movingRight && frames < 1000) {
            d.step();
            ++frames;
        }
        EXPECT_NEAR(yaw(o), c.turnsAt, 1e-3);
        // It rests there for stayTime (4 s = 200 frames) and a frame, then turns back.
        d.step(200);
        EXPECT_NEAR(yaw(o), c.turnsAt, 1e-3);
        // Two more frames cover the extra frame of rest and the first one back. At a degree a
        // frame, a single frame of turning already clears the half degree asked for below.
        d.step(2);
        EXPECT_LT(yaw(o), c.turnsAt - 0.5f);
        // The old sweeper is removed, and a frame passes, before the next case makes its own.
        t.engine().world().destroy(o);
        d.step();
    }
}

TEST_F(Cameras, SweepStopsForGoodWhenItIsNotToWork) {
    GameObject* o = make("Still");
    auto* sweep = o->addComponent<CameraAngleMovement>();
    // Set before the first frame, so the sweep never gets to move. Left working, it would turn by
    // about a degree in each of the ten frames.
    sweep->isToWork = false;
    d.step(10);
    EXPECT_NEAR(yaw(o), 0, 1e-4);
}

TEST_F(Cameras, LookAtFacesItsTarget) {
    GameObject* cam = make("Cam");
    GameObject* target = make("Target");
    // Straight along x from the camera, so facing it means a forward vector of (1, 0, 0).
    target->transform().setPosition({10, 0, 0});
    cam->addComponent<CameraLookAtTarget>()->target = target;
    d.step();
    const Vec3 f = cam->transform().forward();
    EXPECT_NEAR(f.x, 1, 1e-4);
    EXPECT_NEAR(f.z, 0, 1e-4);
}

// Two presets ten units apart along x, the second turned by 90 degrees. The camera's x therefore
// shows directly how far a glide has come: 1 is a tenth of the way.
struct Glide : Cameras {
    GameObject* cam = make("Cam");
    GameObject* a = make("A");
    GameObject* b = make("B");
    CorneaCameraLerping* lerp = nullptr;
    void SetUp() override {
        cam->addComponent<Camera>();
        a->transform().setPosition({0, 0, 0});
        b->transform().setPosition({10, 0, 0});
        b->transform().setEulerAngles({0, 90, 0});
        lerp = cam->addComponent<CorneaCameraLerping>();
        lerp->CameraPositions = {a, b};
        // One frame lets the new component start up before a test calls it.
        d.step();
    }
};

TEST_F(Glide, EasesOutAndLandsOnThePresetAfterItsTime) {
    lerp->lerpTime = 0.2f;
    lerp->QuatLerpTime = 0.2f;
    lerp->CameraLerp(1);
    EXPECT_TRUE(lerp->IsActive);
    // The first step is taken at once: a tenth of the way (one frame of the 0.2 s).
    EXPECT_NEAR(cam->transform().position().x, 1, 1e-4);
    d.step();
    // The share grows with the time elapsed, 0.04 of 0.2 s, and is taken from the remaining 9
    // units: 1 + 1.8 = 2.8. Taking it from the full distance would give 3.
    EXPECT_NEAR(cam->transform().position().x, 1 + 9 * 0.2f, 1e-4);  // a fifth of what was left
    EXPECT_TRUE(lerp->IsActive);
    // It stops within a tenth of a unit and a tenth of a degree, at the latest after lerpTime.
    int frames = 1;
    // Counting starts at 1 for the frame stepped above. Ten frames make up the 0.2 s, so a glide
    // still active after that has overrun its time.
    while (lerp->IsActive && frames < 10) {
        d.step();
        ++frames;
    }
    EXPECT_FALSE(lerp->IsActive);
    EXPECT_NEAR(cam->transform().position().x, 10, 0.1);
    EXPECT_LT(cameras::angle(cam->transform().rotation(), b->transform().rotation()), 0.1f);
    EXPECT_EQ(lerp->GetCurrentIndex(), 1.0f);
}

TEST_F(Glide, WithoutRotationItEndsAsSoonAsItIsWithinATenth) {
    // The second preset is turned by 90 degrees, so a glide that still waited for the angle to
    // match would not end by closeness alone.
    lerp->LerpRotation = false;
    lerp->lerpTime = 0.1f;
    lerp->CameraLerp(1);
    // lerpTime is 5 frames long; 20 leaves room and still stops the loop if the glide never ends.
    for (int i = 0; i < 20 && lerp->IsActive; ++i) d.step();
    EXPECT_FALSE(lerp->IsActive);
    EXPECT_LT((cam->transform().position() - b->transform().position()).length(), 0.1f);
    EXPECT_NEAR(yaw(cam), 0, 1e-3);  // never turned
}

TEST_F(Glide, IndexesOutsideThePresetsAreRefusedWithTheirMessagesAndChangeNothing) {
    // Nothing has been chosen yet and the index is at the first preset, so there is no earlier
    // one.
    lerp->CameraLerpPrev();
    EXPECT_TRUE(t.logged("Camera Lerping can't go previous. Index is out of bounds!"));
    // Moves to the last of the two presets and lets the glide finish, so that going on to the next
    // has nowhere to go.
    lerp->CameraLerp(1);
    d.step(30);
    lerp->CameraLerpNext();
    EXPECT_TRUE(t.logged("Camera Lerping can't go next. Index is out of bounds!"));
    lerp->CameraLerp(5);
    EXPECT_TRUE(t.logged("Camera Lerping can't go to stated index. It is out of bounds!"));
    // A refused index must not be stored, or later steps to the next or previous preset would
    // count from a place that doesn't exist.
    EXPECT_EQ(lerp->CurrentIndex, 1);
    EXPECT_NEAR(cam->transform().position().x, 10, 0.1);
    EXPECT_FALSE(lerp->IsActive);
}

TEST_F(Cameras, GlideOnAnObjectWithoutACameraSaysSo) {
    make("NoCam")->addComponent<CorneaCameraLerping>();
    d.step();
    EXPECT_TRUE(t.logged("Cornea - Camera Lerping should only be added to a camera"));
}

// The culling mask at every 0.2 s step: dark (0) or everything (-1).
struct Flicker : Cameras {
    // Members are initialised in order after the Cameras base, which is why make can already be
    // used here.
    Camera* camera = make("CarCam")->addComponent<Camera>();
    FluctuateCamera* flicker = make("Flicker")->addComponent<FluctuateCamera>();
    void SetUp() override { flicker->rccCamera = camera; }
    // Reads the mask once every 10 frames, which is 0.2 s at 50 frames per second. Each entry is
    // the state after a step, so the change made by fluctuateCar itself has to be checked
    // separately.
    std::vector<int> masks(int steps) {
        std::vector<int> out;
        for (int i = 0; i < steps; ++i) {
            d.step(10);
            out.push_back(camera->cullingMask);
        }
        return out;
    }
};

TEST_F(Flicker, DarkAtOnceThenFourOnMomentsEndingOnAfterOnePointFourSeconds) {
    flicker->fluctuateCar();
    EXPECT_EQ(camera->cullingMask, 0);
    // On at 0.2, 0.6, 1.0 and 1.4 s, dark in between. The last two entries, up to 1.8 s, show that
    // it stays on.
    EXPECT_EQ(masks(9), (std::vector<int>{-1, 0, -1, 0, -1, 0, -1, -1, -1}));
    EXPECT_EQ(flicker->fluctuateTime, 4);
    // The repeating call has to be cancelled at the end, or the mask would go on changing.
    EXPECT_FALSE(flicker->isInvoking("fluctuate"));
}

TEST_F(Flicker, StartedAgainMidWayGoesDarkWithOneStepAndOnlyTheOnMomentsLeft) {
    flicker->fluctuateCar();
    masks(3);  // on, off, on: two "on" moments used
    flicker->fluctuateCar();
    EXPECT_EQ(camera->cullingMask, 0);
    // Two of the four "on" moments remain, so it comes on at 0.2 and 0.6 s and stays on. If the
    // first repeating call were still running beside the new one, the mask would change twice in
    // each step.
    EXPECT_EQ(masks(5), (std::vector<int>{-1, 0, -1, -1, -1}));
}

TEST(OrbitClamp, WrapsOneTurnThenClamps) {
    struct Case {
        float angle, min, max, out;
    };
    // At most one turn is added or taken away before clamping: -400 becomes -40 and 400 becomes
    // 40. -720 becomes -360, not 0, so a second turn isn't removed.
    for (const Case c : {Case{-400, -90, 90, -40}, Case{400, -90, 90, 40}, Case{100, -90, 90, 90},
                         Case{-720, -360, 360, -360}, Case{10, -90, 90, 10}})
        EXPECT_FLOAT_EQ(MouseOrbitForLevel7::ClampAngle(c.angle, c.min, c.max), c.out) << c.angle;
}

TEST_F(Cameras, OrbitSitsOnItsTargetAndItsPitchNeverLeavesTheLimits) {
    GameObject* spot = make("Spot");
    spot->setTag("LookSpot");
    spot->transform().setPosition({3, 1, 2});
    GameObject* cam = make("Orbit");
    auto* orbit = cam->addComponent<MouseOrbitForLevel7>();
    // Holds a tag, not an object name: the target is found through the tag set on Spot.
    orbit->levelTerget = "LookSpot";
    d.step();
    EXPECT_EQ(cam->transform().position(), (Vec3{3, 1, 2}));
    // The vertical part is large on purpose, to push the pitch hard against its limit. A negative
    // y raises the pitch, so the upper limit of 90 is the one reached.
    t.engine().input().setTouch({5, -50});
    for (int i = 0; i < 200; ++i) {
        d.step();
        // Checked after each frame, because a pitch that overshot and came back would look right
        // at the end.
        ASSERT_GE(orbit->rotationXAxis, -90);
        ASSERT_LE(orbit->rotationXAxis, 90);
    }
    EXPECT_FLOAT_EQ(orbit->rotationXAxis, 90);
    EXPECT_GT(orbit->rotationYAxis, 0);
    // Lifted, the turn slows down and stops.
    t.engine().input().releaseTouch();
    // Ten seconds is long enough for the leftover turn to die away; the next ten frames then show
    // that it has stopped.
    d.step(500);
    const float yawNow = orbit->rotationYAxis;
    d.step(10);
    EXPECT_NEAR(orbit->rotationYAxis, yawNow, 1e-3);
    EXPECT_EQ(cam->transform().position(), (Vec3{3, 1, 2}));
}

TEST_F(Cameras, OrbitWithoutATaggedObjectDoesNothing) {
    GameObject* cam = make("Orbit");
    auto* orbit = cam->addComponent<MouseOrbitForLevel7>();
    orbit->levelTerget = "Nobody";
    // A touch is held down so that input alone would turn the camera; with no target found, it
    // must be ignored.
    t.engine().input().setTouch({5, 5});
    d.step(10);
    EXPECT_EQ(orbit->rotationYAxis, 0);
}

// A level with a game controller and a main camera. The controller stays inactive while a test
// fills it in, and the test switches it on afterwards, so that it starts with its fields already
// set.
struct Level : Cameras {
    GameObject* controllerObject = make("GameController");
    GameController* gc = nullptr;
    GameObject* mainCam = make("MainCamera");
    void SetUp() override {
        controllerObject->setActive(false);
        gc = controllerObject->addComponent<GameController>();
        gc->MainCamera = mainCam;
    }
};

TEST_F(Level, PresetViewsMoveTheObjectiveCameraAndSwitchFromTheMainCameraAndBack) {
    GameObject* objective = make("ObjectiveCam");
    auto* look = objective->addComponent<CameraLookAtTarget>();
    objective->setActive(false);
    GameObject* view0 = make("View0");
    view0->transform().setPosition({1, 2, 3});
    GameObject* view1 = make("View1");
    GameObject* star = make("Star");
    auto* positions = make("Positions")->addComponent<CameraPositionController>();
    positions->objectiveCam = objective;
    // Each entry holds a view, whether the camera should look at something, and what to look at.
    // The first has no target and the second follows the star.
    positions->transformsWithTypes = {{view0, false, nullptr}, {view1, true, star}};
    controllerObject->setActive(true);
    d.step();
    positions->setCameraPosition(0);
    EXPECT_TRUE(objective->activeSelf());
    EXPECT_FALSE(mainCam->activeSelf());
    EXPECT_EQ(objective->transform().position(), (Vec3{1, 2, 3}));
    // The first view keeps its own direction, so the look-at component must be off, or it would
    // turn the camera away again.
    EXPECT_FALSE(look->enabled());
    positions->setCameraPosition(1);
    EXPECT_TRUE(look->enabled());
    EXPECT_EQ(look->target.get(), star);
    // With two views, 2 is the first index past the end. It is refused with a message.
    positions->setCameraPosition(2);
    EXPECT_TRUE(t.logged("there is no view 2 (2 authored)"));
    positions->turnOffCamera();
    EXPECT_FALSE(objective->activeSelf());
    EXPECT_TRUE(mainCam->activeSelf());
    // The player's animations reach the views through the port.
    ports::ObjectiveCamera* port = ports::get<ports::ObjectiveCamera>();
    ASSERT_EQ(port, static_cast<ports::ObjectiveCamera*>(positions));
    port->setCameraPosition(0);
    EXPECT_TRUE(objective->activeSelf());
    // The port must forget a destroyed controller; otherwise callers would be handed a pointer to
    // an object that is gone.
    t.engine().world().destroy(positions->gameObject());
    d.step();
    EXPECT_EQ(ports::get<ports::ObjectiveCamera>(), nullptr);
}

TEST_F(Level, TheChosenVehicleIsCopiedInFrontOfTheCameraAndHidden) {
    GameObject* car = make("Car");
    GameObject* bike = make("Bike");
    gc->vehicleArray = {car, bike};
    // Stored before the controller is switched on. Index 1 picks the bike, the second in the list.
    t.engine().prefs().setInt("SelectedVehicle", 1);
    GameObject* stage = make("Stage");
    stage->setTag("ShowStage");
    GameObject* mark = make("Mark");
    mark->transform().setPosition({0, 0, 4});
    auto* show = make("Show")->addComponent<PlayerInstantiateOnCamera>();
    show->playerTarget = mark;
    show->parentTag = "ShowStage";
    controllerObject->setActive(true);
    d.step();
    show->playerClone();
    ASSERT_TRUE(show->playerCopy);
    // The copy hangs under the object found by tag but stands where the mark is, so parent and
    // position come from two different objects.
    EXPECT_EQ(show->playerCopy->parent(), stage);
    EXPECT_EQ(show->playerCopy->transform().position(), (Vec3{0, 0, 4}));
    // Just the chosen original is hidden, since its copy takes its place on screen; the car stays
    // as it was.
    EXPECT_FALSE(bike->activeSelf());
    EXPECT_TRUE(car->activeSelf());
}

TEST_F(Level, AStoredVehicleOutsideTheListOrAMissingParentCopiesNothing) {
    gc->vehicleArray = {make("Car")};
    // With one vehicle, 0 is the sole valid index. A stored number can outlive the list it was
    // chosen from, so it has to be checked before use.
    t.engine().prefs().setInt("SelectedVehicle", 3);
    auto* show = make("Show")->addComponent<PlayerInstantiateOnCamera>();
    show->playerTarget = make("Mark");
    show->parentTag = "Nowhere";
    controllerObject->setActive(true);
    d.step();
    // Logged once the controller is running, before a copy is asked for.
    EXPECT_TRUE(t.logged("SelectedVehicle 3 is not one of the 1 vehicles"));
    // Both faults are present here, the index and the missing parent; the call must return without
    // a copy.
    show->playerClone();
    EXPECT_FALSE(show->playerCopy);
}

}  // namespace
