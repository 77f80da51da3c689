// The pieces openings are made of: the camera tour (level gate, per-frame progress, skip, typed
// captions), the start-of-play shortcut, animation sequences, the joystick's pictures, the
// collision relay, and the developer aids.
#include <gtest/gtest.h>

#include "levelplay/openings/AnimationSequenceDefiner.h"
#include "levelplay/openings/BlackOutFadeInOut.h"
#include "levelplay/triggers/CollisionAndTriggerHandler.h"
#include "levelplay/openings/CommonObjectsEnbleDisable.h"
#include "levelplay/GameController.h"
#include "levelplay/openings/JoystickVisibilityHandler.h"
#include "levelplay/MapLiveNavigationSystem.h"
#include "levelplay/openings/SceneAnimation.h"
#include "levelplay/openings/StartingAnimHandler.h"
#include "levelplay/openings/TimeScalePractice.h"
#include "platform/animation/Animator.h"
#include "platform/core/Sequence.h"
#include "platform/device/Input.h"
#include "platform/physics/Collider.h"
#include "platform/widgets/Button.h"
#include "platform/widgets/Image.h"
#include "platform/widgets/Joystick.h"
#include "platform/widgets/Text.h"
#include "shell/animators/Typer.h"
#include "support/TestEngine.h"

using namespace engine;
using testing_support::TestEngine;
using Trellis::Typer;
using Trellis::Utilities::CollisionAndTriggerHandler;

namespace {

std::filesystem::path fixtures() { return std::filesystem::path(TRELLIS_TEST_DIR) / "levelplay" / "fixtures"; }

// An open scene of objects made by the test.
struct Stage : ::testing::Test {
    TestEngine t{fixtures(), "opening"};
    HeadlessDriver& d = t.driver();
    World& w = t.engine().world();

    // Tests that loop over cases call this again, so that each case builds its objects in a
    // freshly opened scene.
    void SetUp() override { ASSERT_TRUE(t.engine().scenes().openNow("Stage")); }
    GameObject* make(const std::string& name, GameObject* parent = nullptr) { return w.createObject(name, parent); }
    // The condition is never true, so the frame limit alone ends the run after exactly n frames.
    void frames(std::uint64_t n) { d.stepUntil([] { return false; }, n); }
    // Converts at 60 frames a second. Adding 0.5 before the cast rounds to the nearest frame, so
    // 1.05 s gives 63 even if the product falls a hair short.
    void seconds(double s) { frames(static_cast<std::uint64_t>(s * 60 + 0.5)); }
};

// --- the camera tour ---

struct Tour : Stage {
    GameObject* main = nullptr;
    GameObject* camera = nullptr;
    GameObject* ended = nullptr;
    StartingAnimHandler* tour = nullptr;

    // A tour for level 0 with one stop from (0, 0, 0) to (10, 0, 0) at `speed` per frame; the
    // handler's object starts inactive so its fields are set before it starts.
    void build(float speed, float afterMove = 3, float toNext = 0) {
        // The controller must exist before the tour starts. Its camera is assigned after the
        // component is added but before the first frame runs.
        auto* controller = make("Controller")->addComponent<GameController>();
        main = make("Main");
        controller->MainCamera = main;
        ended = make("Ended");
        ended->setActive(false);
        GameObject* root = make("Tour");
        root->setActive(false);
        camera = make("Camera", root);
        // Off at first, so that finding it on later proves the tour switched it on.
        camera->setActive(false);
        GameObject* from = make("From", root);
        GameObject* to = make("To", root);
        to->transform().setPosition({10, 0, 0});
        tour = root->addComponent<StartingAnimHandler>();
        tour->animationCamera = camera;
        // The last two values are waits in seconds. They run alongside the move and don't follow
        // it: with 1 and 1 the routine is over within 2.1 s, although a move at 0.01 alone takes
        // 100 frames, about 1.7 s.
        tour->cameraProps.push_back({"", from, to, speed, afterMove, toNext});
        // The only action at the end of the opening switches on Ended, so that object's active
        // flag tells the tests whether the opening has finished.
        SceneAction end;
        end.target = ended;
        end.op = gameObjectClass().op("SetActive");
        end.argument = true;
        tour->eventAfterIndexs.actions.push_back(end);
    }
    void begin() {
        tour->gameObject()->setActive(true);
        d.step();  // the tour's start
    }
};

TEST_F(Tour, AnotherLevelLeavesTheMainCameraOnAndTheTourIdle) {
    // The tour built below belongs to level 0, so selecting level 1 is what keeps it idle. The
    // preference has to be set before the tour starts.
    t.engine().prefs().setInt("SelectedLevel", 1);
    build(0.01f);
    begin();
    // Long enough for a running tour to give itself away: the move would take 100 frames and the
    // waits 3 s, both less than these 300 frames.
    seconds(5);
    EXPECT_TRUE(main->activeSelf());
    EXPECT_FALSE(camera->activeSelf());
    EXPECT_FALSE(tour->isMoveCam);
    EXPECT_FALSE(ended->activeSelf());
}

TEST_F(Tour, AMoveProgressesPerFrameAtItsSpeedOrTheDefault) {
    struct Case {
        float speed;
        int frames;
    };
    // Speed is the share of the path covered per frame, so a move takes 1 / speed frames: 0.02
    // needs 50 and 0.5 needs 2. A speed of 0 takes 100 frames, which makes the default 0.01.
    for (const Case c : {Case{0, 100}, Case{0.02f, 50}, Case{0.5f, 2}}) {
        SCOPED_TRACE(c.speed);
        Stage::SetUp();
        build(c.speed);
        begin();  // the first frame's update has moved the camera once
        EXPECT_FALSE(main->activeSelf());
        EXPECT_TRUE(camera->activeSelf());
        // One move was made in begin, so this stops one short of arrival: for 50 frames, 1 + 48 =
        // 49. The smallest case gives 2 - 2 = 0, so the unsigned cast never sees a negative
        // number.
        frames(static_cast<std::uint64_t>(c.frames - 2));
        EXPECT_TRUE(tour->isMoveCam) << "one frame before arriving";
        frames(1);
        EXPECT_FALSE(tour->isMoveCam);
        // Arriving also clears the speed, so nothing of this move carries over to another.
        EXPECT_EQ(tour->speedOfCam, 0);
        EXPECT_NEAR(camera->transform().position().x, 10, 1e-4);
    }
}

TEST_F(Tour, SkippingEndsTheOpeningAtOnceAndLaterBlackOutsAreIgnored) {
    GameObject* black = make("Black");
    auto* image = make("Screen", black)->addComponent<Image>();
    black->addComponent<BlackOutFadeInOut>()->blackScreenImage = image;
    build(0.01f);
    begin();
    seconds(2.5);  // the black-out's own clearing at start is over
    // The screen must be clear beforehand, or the last check could not tell an ignored black-out
    // from one still fading.
    ASSERT_FALSE(image->enabled());
    // Only 2.5 s of the 3 s wait have passed, so the opening could not have ended by itself and
    // Ended can only come from the skip.
    tour->skipButtonPressed();
    EXPECT_TRUE(tour->isSkip);
    EXPECT_TRUE(ended->activeSelf()) << "the scene actions ran in the same call";
    tour->blackOutScreen();
    // Gives a black-out that was wrongly accepted one frame in which to show itself.
    d.step();
    EXPECT_FALSE(image->enabled());
}

TEST_F(Tour, CaptionsAreTypedByTheTypewriterOrShownAtOnceWithoutOne) {
    build(0.01f);
    GameObject* box = make("Box", tour->gameObject());
    // The box starts hidden, so showing a caption has to open it as well as fill it.
    box->setActive(false);
    GameObject* line = make("Line", box);
    auto* text = line->addComponent<Text>();
    tour->dialogeBox = box;
    tour->textBox = text;
    tour->dialogeText = {"Hello", "Bye"};
    tour->typer = line->addComponent<Typer>();
    begin();

    tour->showDialoge(0);
    EXPECT_TRUE(box->activeSelf());
    // The first letter appears within the call and each further one after a wait. Five letters
    // therefore need four waits of three frames, 12 in all: two waits give "Hel", two more
    // "Hello".
    EXPECT_EQ(text->text, "H");
    frames(6);  // a wait of 0.04 s lasts three frames at 60 fps
    EXPECT_EQ(text->text, "Hel");
    frames(6);
    EXPECT_EQ(text->text, "Hello");

    // With no typewriter the whole caption has to be there when the call returns, so no frame is
    // run before the check.
    tour->typer = nullptr;
    tour->showDialoge(1);
    EXPECT_EQ(text->text, "Bye");
    tour->showDialoge(2);  // no such line: nothing changes
    tour->showDialoge(-1);
    EXPECT_EQ(text->text, "Bye");
}

TEST_F(Tour, TheFirstViewingIsWatchedAndASkippableOneIsNot) {
    // Both cases build the same tour and differ only in whether the skip button's object is
    // active.
    for (const bool skippable : {false, true}) {
        SCOPED_TRACE(skippable);
        Stage::SetUp();
        build(0.01f, 1, 1);
        GameObject* skip = make("Skip");
        skip->setActive(skippable);
        // Set before the tour starts, because the count of playing sequences is checked right
        // after its first frame.
        GameController::Instance->SkipBtn = skip;
        begin();
        // An opening that cannot be skipped counts as a playing sequence; with an active skip
        // button it is not counted.
        EXPECT_EQ(PlayingSequence::playing(), skippable ? 0 : 1);
        seconds(2.1);  // the tour's routine is over
        EXPECT_TRUE(ended->activeSelf());
        // The count has to come back to 0 at the end in both cases. A sequence left counted would
        // look as if it were still playing.
        EXPECT_EQ(PlayingSequence::playing(), 0);
    }
}

// --- the start-of-play shortcut ---

struct Shortcut : ::testing::Test {
    TestEngine t{fixtures(), "shortcut"};
    // The lookup has to reach inactive objects too: the tests ask for Objective and L0 while they
    // are switched off.
    GameObject* find(const std::string& path) { return t.engine().world().activeScene().findByPath(path); }
    // The level is stored before the scene opens, so the scene's first frame already runs with the
    // chosen level.
    void open(int level) {
        t.engine().prefs().setInt("SelectedLevel", level);
        ASSERT_TRUE(t.engine().scenes().openNow("Levels"));
        t.driver().step();
    }
};

TEST_F(Shortcut, ItPreparesTheLevelAndShowsTheObjectiveWhileTheOpeningPlaysOn) {
    open(1);  // level 1 has an opening
    // These two states are the starting point: without them the checks after the call could pass
    // although the shortcut did nothing.
    ASSERT_TRUE(find("L1/Opening")->activeInHierarchy());
    ASSERT_FALSE(find("Objective")->activeInHierarchy());
    GameObject* holder = t.engine().world().createObject("Holder");
    // The call comes straight after the component is added, with no frame in between, so it must
    // not rely on the component having started.
    holder->addComponent<CommonObjectsEnbleDisable>()->startLevelPlay();
    EXPECT_TRUE(find("Objective")->activeInHierarchy());
    // Showing the objective slows game time to a hundredth instead of stopping it.
    EXPECT_FLOAT_EQ(t.engine().time().timeScale, 0.01f);
    EXPECT_TRUE(find("Player")->activeInHierarchy()) << "the vehicle placed";
    EXPECT_TRUE(find("L1/Opening")->activeInHierarchy()) << "the cut-scene goes on";
    EXPECT_FALSE(find("L0")->activeInHierarchy());
    // The stored flag carries the level's number in its key. It still reads as the default 0,
    // because the shortcut must not mark an opening as seen while it is playing.
    EXPECT_EQ(t.engine().prefs().getInt("StartingAnim1", 0), 0) << "the opening has not ended";
}

TEST_F(Shortcut, ALevelWithTargetsGetsItsNavigationLineAndNoControllerIsReported) {
    open(0);
    auto* nav = find("Player/Nav")->getComponent<MapLiveNavigationSystem>();
    ASSERT_NE(nav, nullptr);
    GameObject* holder = t.engine().world().createObject("Holder");
    auto* shortcut = holder->addComponent<CommonObjectsEnbleDisable>();
    shortcut->startLevelPlay();
    EXPECT_TRUE(nav->istoShowHelp);
    // The first target of the chosen level becomes the end of the line.
    EXPECT_EQ(nav->target.get(), find("L0/A"));

    // The controller is destroyed and a frame run, so that the second call on the same shortcut
    // finds none. It must then log the problem and return.
    t.engine().world().destroy(GameController::Instance->gameObject());
    t.driver().step();
    shortcut->startLevelPlay();
    EXPECT_TRUE(t.logged("CommonObjectsEnbleDisable on 'Holder': there is no level controller"));
}

// --- animation sequences ---

struct Sequence : Stage {
    Animator* animator = nullptr;
    AnimationSequenceDefiner* sequence = nullptr;

    void build(bool playOnAwake) {
        GameObject* o = make("Actor");
        // The actor stays inactive until the steps and the play-on-awake flag are filled in;
        // starting earlier would use an empty list.
        o->setActive(false);
        animator = o->addComponent<Animator>();
        animator->setController(t.engine().resources().load<AnimatorController>("Sequence"));
        sequence = o->addComponent<AnimationSequenceDefiner>();
        sequence->isPlayOnAwake = playOnAwake;
        // The two flags are true in the first step and false in the second, so the tests can see
        // that each step writes them again and inherits nothing from the one before.
        sequence->animationTypes = {{true, true, AnimationType::SittingTalking, {}},
                                    {false, false, AnimationType::Yelling, {}}};
        o->setActive(true);
        d.step();
    }
};

TEST_F(Sequence, StartPlaysTheStepAtTheIndexAndNextStepsReturnTheirTypesThenZero) {
    build(true);
    EXPECT_TRUE(sequence->isAnimStarted);
    EXPECT_EQ(animator->getInteger("AnimInt"), static_cast<int>(AnimationType::SittingTalking));
    EXPECT_TRUE(animator->getBool("isSitting"));
    EXPECT_TRUE(animator->getBool("canExit"));
    // The index names the step to play next, so it has already moved to 1 once step 0 is playing.
    EXPECT_EQ(sequence->currentAnimationTypeIndex, 1);

    // Fetching a step sets the two flags on the animator and advances the index, but only returns
    // the type. Writing the number is left to the caller, so it still holds the first step's type
    // below.
    EXPECT_EQ(sequence->getNextAnim(), static_cast<int>(AnimationType::Yelling));
    EXPECT_FALSE(animator->getBool("isSitting"));
    EXPECT_FALSE(animator->getBool("canExit"));
    EXPECT_EQ(animator->getInteger("AnimInt"), static_cast<int>(AnimationType::SittingTalking))
        << "getNextAnim leaves the int to its caller";
    EXPECT_TRUE(sequence->isAnimStarted);

    // Both steps are used up, so the result is 0 and the sequence counts as stopped. Calling again
    // changes nothing.
    EXPECT_EQ(sequence->getNextAnim(), 0);
    EXPECT_FALSE(sequence->isAnimStarted);
    EXPECT_EQ(sequence->getNextAnim(), 0) << "and stays at the end";
}

TEST_F(Sequence, PlayNextPutsTheNextTypeIntoTheIntAndAStartPastTheEndIsRefused) {
    build(false);
    EXPECT_FALSE(sequence->isAnimStarted);
    EXPECT_EQ(animator->getInteger("AnimInt"), 0);
    // Playing next works without a start, and takes step 0 first because the index has not moved.
    sequence->playNextAnim();
    EXPECT_EQ(animator->getInteger("AnimInt"), static_cast<int>(AnimationType::SittingTalking));
    sequence->playNextAnim();
    // The third call finds no step: getting 0 and writing it clears the animator's number.
    sequence->playNextAnim();
    EXPECT_EQ(animator->getInteger("AnimInt"), 0);
    // The index is now 2 with two steps authored, so there is nothing to start. The refusal is
    // logged and leaves both the number and the started flag alone.
    sequence->startAnimation();
    EXPECT_TRUE(t.logged("AnimationSequenceDefiner on 'Actor': no step 2 to start (2 authored)"));
    EXPECT_EQ(animator->getInteger("AnimInt"), 0);
    EXPECT_FALSE(sequence->isAnimStarted);
}

// --- the joystick's pictures ---

TEST_F(Stage, HidingTheJoystickSwitchesOffItsShownPicturesAndKeepsTheStickWorking) {
    GameObject* stick = make("Stick");
    auto* joystick = stick->addComponent<Joystick>();
    auto* base = make("Base", stick)->addComponent<Image>();
    GameObject* spare = make("Spare", stick);
    auto* spareImage = spare->addComponent<Image>();
    spare->setActive(false);
    auto* handler = make("Handler")->addComponent<JoystickVisibilityHandler>();
    handler->joystick = stick;
    // No frame has been run yet, so the shared instance is already set when the component is
    // added.
    EXPECT_EQ(JoystickVisibilityHandler::Instance.get(), handler);

    // The stick is pushed before hiding, so the direction read afterwards shows that the joystick
    // still takes input while its pictures are off.
    t.engine().input().setStick({0, 1});
    handler->hideJoystick();
    EXPECT_FALSE(base->enabled());
    // Only pictures on active objects are switched off; the spare one keeps its enabled flag
    // although it lies under the same stick.
    EXPECT_TRUE(spareImage->enabled()) << "an inactive part is left as it is";
    EXPECT_FLOAT_EQ(joystick->direction().y, 1);
    handler->showJoystick();
    EXPECT_TRUE(base->enabled());
}

// --- the collision relay ---

TEST_F(Stage, TheCollisionRelayFiresOnceForItsTagAndRearmsAfterItsDelay) {
    GameObject* cone = make("Cone");
    GameObject* hit = make("Hit");
    hit->setActive(false);
    auto* relay = cone->addComponent<CollisionAndTriggerHandler>();
    relay->comparingTag = "Player";
    // This flag arms the relay. A matching hit clears it, and the reset option sets it again after
    // the delay.
    relay->isCollisionToBeCalled = true;
    relay->isResetAfterCollision = true;
    relay->resetAfterCollisionTime = 1;
    SceneAction show;
    show.target = hit;
    show.op = gameObjectClass().op("SetActive");
    show.argument = true;
    relay->collisionCallBack.actions.push_back(show);
    GameObject* car = make("Car");
    car->setTag("Player");
    GameObject* wall = make("Wall");
    d.step();

    // Calls the relay directly, without physics. The marker is hidden before every bump, so the
    // result tells whether this very call ran the actions and not an earlier one.
    auto bump = [&](GameObject* by) {
        hit->setActive(false);
        Collision c;
        c.gameObject = by;
        relay->onCollisionEnter(c);
        return hit->activeSelf();
    };
    EXPECT_FALSE(bump(wall)) << "another tag";
    // A hit with the wrong tag must not use up the relay's one shot.
    EXPECT_TRUE(relay->isCollisionToBeCalled);
    EXPECT_TRUE(bump(car));
    EXPECT_TRUE(t.logged("Collision called"));
    EXPECT_FALSE(bump(car)) << "disarmed";
    // 63 frames, just past the 60 of the one-second delay.
    seconds(1.05);
    EXPECT_TRUE(relay->isCollisionToBeCalled);
    EXPECT_TRUE(bump(car));
    EXPECT_FALSE(relay->isTriggerToBeCalled) << "the trigger half is its own";
}

// --- developer aids ---

TEST_F(Stage, TheTimeScaleKeysQuadrupleAndReset) {
    make("Aid")->addComponent<TimeScalePractice>();
    d.step();
    // Presses a key, runs the frame that reads it and returns the resulting time scale.
    auto press = [&](char key) {
        t.engine().input().pressKey(key);
        d.step();
        return t.engine().time().timeScale;
    };
    EXPECT_DOUBLE_EQ(press('U'), 4);
    EXPECT_DOUBLE_EQ(press('u'), 16);
    EXPECT_DOUBLE_EQ(press('U'), 64);
    // The next step would be 4 × 64 = 256. It is dropped as a whole: the scale stays at 64 and is
    // not raised to the limit.
    EXPECT_DOUBLE_EQ(press('U'), 64) << "past the engine's limit the scale stays";
    EXPECT_DOUBLE_EQ(press('I'), 1);
}

TEST_F(Stage, ThePreviewPanelHasAButtonPerAnimationAndOneThatReloadsTheScene) {
    GameObject* actor = make("Actor");
    auto* animator = actor->addComponent<Animator>();
    animator->setController(t.engine().resources().load<AnimatorController>("Sequence"));
    GameObject* panel = make("Panel");
    // The list is filled in before the first frame, since the buttons are made from it.
    panel->addComponent<SceneAnimation>()->m_animationList = {"Talking"};
    d.step();
    d.step();
    ASSERT_NE(panel->findChild("ResetScene"), nullptr);
    EXPECT_EQ(panel->findChild("ResetScene")->findChild("Label")->getComponent<Text>()->text, "Reset Scene : R");
    ASSERT_NE(panel->findChild("Talking"), nullptr);
    // Each button's object is named after its animation, so the name finds the button and also the
    // state expected on layer 0.
    EXPECT_TRUE(panel->findChild("Talking")->getComponent<Button>()->press());
    d.step();
    EXPECT_EQ(animator->currentStateName(0), "Talking");

    t.engine().input().pressKey('R');
    d.step();
    d.step();
    // Panel was made by the test and is not in the scene's file, so its absence proves that the
    // scene was really reloaded.
    EXPECT_EQ(w.find("Panel"), nullptr) << "the scene was opened afresh from its file";
}

}  // namespace
