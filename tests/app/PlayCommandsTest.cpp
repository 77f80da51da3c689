// The commands that play a level: the stick, walks along the navigation mesh, and the screen dump
// (by command and after scene changes), on a small level built in code.
#include <sstream>

#include <gtest/gtest.h>

#include "app/ScreenDump.h"
#include "app/Script.h"
#include "app/ScriptRunner.h"
#include "app/Transcript.h"
#include "platform/physics/BoxCollider.h"
#include "platform/widgets/Button.h"
#include "platform/widgets/Canvas.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/widgets/Image.h"
#include "platform/widgets/Joystick.h"
#include "platform/navigation/PlayerMover.h"
#include "platform/physics/Rigidbody.h"
#include "platform/widgets/Slider.h"
#include "platform/widgets/Text.h"
#include "platform/widgets/Toggle.h"
#include "support/SmallStack.h"
#include "support/TestEngine.h"

using namespace app;
using engine::GameObject;
using engine::Vec3;
using testing_support::TestEngine;

namespace {

// Counts entries, not frames spent inside, so a player that walks into the gate and stays there
// leaves the count at 1.
struct ZoneCounter : engine::Component {
    int entered = 0;
    void onTriggerEnter(engine::Collider&) override { ++entered; }
};

// Notes the physics step during which the player first counts as arrived.
struct ArrivalProbe : engine::Component {
    // Not owned, and dereferenced without a check on each update until arrival is noted, so it has
    // to be set before the next frame runs.
    engine::PlayerMover* mover = nullptr;
    // Zero stands for "not arrived yet". Once a step is stored the test in update() is false for
    // good, so later frames can't overwrite the first arrival.
    std::uint64_t arrivedAtStep = 0;
    void update() override {
        if (!arrivedAtStep && mover->hasArrived()) arrivedAtStep = engine::physics().stepCount();
    }
};

// Does something to the player after a number of frames (a game taking control away).
struct Spoiler : engine::Component {
    // The countdown reaches zero on the tenth update and then goes negative, so the action runs
    // once. Set act before that update: calling an empty std::function throws.
    int frames = 10;
    std::function<void()> act;
    void update() override {
        if (--frames == 0) act();
    }
};

// A 40 x 40 floor (top at y = 0) with a wall across it and an island out of reach; the player at
// (0, 0, -10) with speed 5; the gate trigger beyond the wall; a hud canvas with the joystick.
struct Play : ::testing::Test {
    // The order of these members matters: transcript is built on out, and w is bound to the world
    // of t's engine, so both t and out have to be declared before them.
    TestEngine t{testing_support::platformFixtures(), "play"};
    std::ostringstream out;
    Transcript transcript{out, /*quiet=*/false};
    engine::World& w = t.engine().world();
    GameObject* player = nullptr;
    engine::PlayerMover* mover = nullptr;
    GameObject* gate = nullptr;
    GameObject* hud = nullptr;

    // Builds the box while its object is inactive, so that the collider goes live with its final
    // position, size and trigger flag instead of its defaults.
    GameObject* box(const char* name, Vec3 at, Vec3 size, bool trigger = false) {
        GameObject* o = w.createObject(name);
        o->setActive(false);
        o->transform().setPosition(at);
        auto* b = o->addComponent<engine::BoxCollider>();
        b->size = size;
        b->isTrigger = trigger;
        o->setActive(true);
        return o;
    }

    // The scene is opened first because the objects go into its world. The mesh is built once the
    // floor, wall and island stand, and before the player exists, so the player's own capsule is
    // not there when it is built.
    void SetUp() override {
        transcript.attach(t.engine());
        ASSERT_TRUE(t.engine().scenes().openNow("Other"));
        box("Floor", {0, -0.5f, 0}, {40, 1, 40});
        // Covers x -10..10 and z -0.5..0.5. The straight line from the player at z = -10 to the
        // gate at z = 10 is blocked, while the floor, which reaches x = -20 and 20, leaves ten
        // units free at either end.
        box("Wall", {0, 1, 0}, {20, 2, 1});
        // Covers x 58..62 while the floor ends at x = 20, so no walkable ground joins the two.
        box("Island", {60, -0.5f, 0}, {4, 1, 4});
        gate = box("Gate", {0, 0, 10}, {2, 2, 2}, /*trigger=*/true);
        gate->addComponent<ZoneCounter>();
        // Has no collider, so a walk here has no trigger to end in and must be judged by distance.
        // It lies on the player's side of the wall.
        w.createObject("Spot")->transform().setPosition({-15, 0, -15});
        ASSERT_TRUE(t.engine().navigation().build());

        hud = w.createObject("Hud");
        hud->addComponent<engine::Canvas>();
        w.createObject("Stick", hud)->addComponent<engine::Joystick>();

        player = w.createObject("Player");
        player->setActive(false);
        player->transform().setPosition({0, 0, -10});
        auto* body = player->addComponent<engine::Rigidbody>();
        body->isKinematic = true;
        body->useGravity = false;
        auto* capsule = player->addComponent<engine::CapsuleCollider>();
        capsule->radius = 0.4f;
        // With a height of 1.8 the centre at 0.9 puts the bottom of the capsule at the object's
        // own position, so a player at y = 0 stands on the floor.
        capsule->center = {0, 0.9f, 0};
        capsule->height = 1.8f;
        mover = player->addComponent<engine::PlayerMover>();
        player->setActive(true);
    }

    // Runs the text as a script named play.script, the name that failure messages carry with the
    // line number. Text that doesn't parse is reported as a test failure besides returning Failed,
    // so a test that expects Failed can't pass through a typo. Each call has a new runner, but the
    // engine and the output carry over from the call before.
    Outcome run(std::string_view text, bool screens = false) {
        auto parsed = parseScript(text, "play.script");
        if (auto* e = std::get_if<ScriptError>(&parsed)) {
            ADD_FAILURE() << e->message();
            return Outcome::Failed;
        }
        ScriptRunner r(t.engine(), [this] { t.driver().step(); }, transcript, 100'000);
        r.setScreenDumps(screens);
        return r.run(std::get<Script>(parsed));
    }
    // Searches everything written since the test began or out was last cleared, so a line from an
    // earlier run also matches.
    bool wrote(std::string_view fragment) const { return out.str().find(fragment) != std::string::npos; }
    Vec3 at() const { return player->transform().position(); }
};

struct StickCase {
    const char* script;
    std::uint64_t frames;
    // Offset from the start at (0, 0, -10), not a position.
    Vec3 moved;
};

TEST_F(Play, TheStickIsHeldForGameSecondsThenReleased) {
    // At 60 frames a second and speed 5, half a second is 30 frames and 2.5 units. At time scale
    // 0.5 the same half second of game time takes 60 frames but covers the same 2.5 units. Zero
    // seconds runs no frame at all.
    const StickCase cases[] = {
        {"stick 1 0 0.5", 30, {2.5f, 0, 0}},
        {"stick 0 -1 1", 60, {0, 0, -5}},
        {"timescale 0.5\nstick -1 0 0.5", 60, {-2.5f, 0, 0}},  // game seconds
        {"stick 0.5 0 0", 0, {0, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        // The engine is shared by the cases, and the third one leaves the time scale at 0.5. Scale
        // and position are put back so that each case is measured from the same start.
        t.engine().setTimeScale(1);
        player->transform().setPosition({0, 0, -10});
        const std::uint64_t before = t.driver().frames();
        ASSERT_EQ(run(c.script), Outcome::Completed) << out.str();
        EXPECT_EQ(t.driver().frames() - before, c.frames);
        EXPECT_NEAR(at().x, c.moved.x, 0.02f);
        EXPECT_NEAR(at().z, -10 + c.moved.z, 0.02f);
        EXPECT_EQ(t.engine().input().stick(), engine::Vec2{}) << "released at the end";
    }
    EXPECT_TRUE(wrote("stick: held at 1 0 for 0.5 s")) << out.str();
    EXPECT_TRUE(wrote("stick: released; Player moved from (0.00, ")) << out.str();
}

TEST_F(Play, TheStickFailsAtTimeScaleZeroAndSaysWhenThereIsNoPlayer) {
    // At time scale 0 game time stands still, so a hold measured in game seconds could never end;
    // the command has to fail instead of waiting.
    EXPECT_EQ(run("timescale 0\nstick 1 0 1"), Outcome::Failed);
    EXPECT_TRUE(wrote("FAILED play.script:2: stick 1 0 for 1 s: the time scale is 0")) << out.str();
    // The failed script left the scale at 0, which would make the next stick command fail for the
    // same reason.
    t.engine().setTimeScale(1);
    // A disabled mover doesn't count as a live player. The stick is input and needs no player, so
    // the command still completes and just has no movement to report.
    mover->setEnabled(false);
    EXPECT_EQ(run("stick 1 0 0.1"), Outcome::Completed);
    EXPECT_TRUE(wrote("stick: released; there is no player (no live PlayerMover)")) << out.str();
}

TEST_F(Play, ADragTouchesForGameSecondsThenLifts) {
    EXPECT_EQ(run("drag 3 -2 0.5"), Outcome::Completed) << out.str();
    EXPECT_EQ(t.engine().input().touchCount(), 0) << "lifted at the end";
    EXPECT_EQ(t.engine().input().pointerAxis(), engine::Vec2{});
    EXPECT_TRUE(wrote("drag: touching, 3 -2 a frame for 0.5 s")) << out.str();
    EXPECT_TRUE(wrote("drag: released")) << out.str();
    EXPECT_EQ(run("timescale 0\ndrag 1 0 1"), Outcome::Failed);
    EXPECT_TRUE(wrote("drag 1 0 a frame for 1 s: the time scale is 0")) << out.str();
}

// The window's recordings hold the mouse's motion and a finger across commands: the last move
// holds until its end, and the mouse stopping doesn't lift a finger.
TEST_F(Play, HeldMouseAndFingerMotionLastsUntilItsEnd) {
    struct Case {
        const char* script;
        // The input state expected after the script's last command, with nothing reset in between.
        engine::Vec2 axis;
        int touches;
        const char* line;
    };
    const Case cases[] = {
        {"mouse-move 1 -0.5\nframes 3", {1, -0.5f}, 0, "mouse: moving, 1 -0.5 a frame"},
        {"mouse-move 1 0\nframes 1\nmouse-move 0 2\nframes 1\nmouse-still", {}, 0, "mouse: still"},
        {"drag-move 2 0.5\nframes 2", {2, 0.5f}, 1, "drag: touching, 2 0.5 a frame"},
        {"drag-move 2 0.5\nmouse-still\nframes 1", {2, 0.5f}, 1, "mouse: still"},
        {"drag-move 2 0.5\nframes 1\ndrag-release", {}, 0, "drag: released"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        // Two cases expect the line "mouse: still", so without clearing the output the later one
        // could pass on the earlier one's text.
        out.str("");
        ASSERT_EQ(run(c.script), Outcome::Completed) << out.str();
        EXPECT_EQ(t.engine().input().pointerAxis(), c.axis);
        EXPECT_EQ(t.engine().input().touchCount(), c.touches);
        EXPECT_TRUE(wrote(c.line)) << out.str();
        // The third and fourth cases end with the finger still down, and the next case has to
        // start without it. The mouse motion left by the first case needs no reset, as the second
        // begins with a move of its own.
        t.engine().input().releaseTouch();
    }
}

// The window's recordings hold the stick across commands: moved while held, released once.
TEST_F(Play, AHeldStickStaysHeldAcrossCommandsUntilReleased) {
    player->transform().setPosition({0, 0, -10});
    // Each hold lasts 30 frames, half a second at speed 5: 2.5 units along x, then 2.5 along z,
    // from -10 to -7.5.
    ASSERT_EQ(run("stick-hold 1 0\nframes 30\nstick-hold 0 1\nframes 30\nstick-release"), Outcome::Completed)
        << out.str();
    EXPECT_NEAR(at().x, 2.5f, 0.02f);
    EXPECT_NEAR(at().z, -7.5f, 0.02f);
    EXPECT_EQ(t.engine().input().stick(), engine::Vec2{});
    EXPECT_TRUE(wrote("stick: held at 1 0\n")) << out.str();
    EXPECT_TRUE(wrote("stick: held at 0 1\n")) << out.str();
    // The reported move starts where the first stick-hold began, so changing direction with a
    // second hold doesn't restart the measurement.
    EXPECT_TRUE(wrote("stick: released; Player moved from (0.00, 0.00, -10.00) to (2.50, ")) << out.str();
    EXPECT_EQ(run("stick-release"), Outcome::Failed);
    EXPECT_TRUE(wrote("stick-release: the stick isn't held (stick-hold holds it)")) << out.str();
}

TEST_F(Play, AWalkArrivesInTheTargetsTriggerAfterItFired) {
    ASSERT_EQ(run("walk-to Gate"), Outcome::Completed) << out.str();
    EXPECT_EQ(gate->getComponent<ZoneCounter>()->entered, 1);
    // The far face of the wall is at z = 0.5.
    EXPECT_GT(at().z, 0.5f) << "went around the wall";
    EXPECT_TRUE(wrote("walk-to: Player walks to Gate, ")) << out.str();
    EXPECT_TRUE(wrote("walk-to: Player arrived at Gate")) << out.str();
}

TEST_F(Play, AWalkToAPlaceEndsOnlyOncePhysicsHasSeenThePlayerThere) {
    auto* probe = player->addComponent<ArrivalProbe>();
    probe->mover = mover;
    ASSERT_EQ(run("walk-to Spot"), Outcome::Completed) << out.str();
    EXPECT_LE(std::hypot(at().x + 15, at().z + 15), mover->stoppingDistance + 0.01f);
    // If the probe never saw an arrival its step would still be 0, and the comparison below would
    // mean nothing.
    ASSERT_NE(probe->arrivedAtStep, 0u);
    // Exactly one more physics step runs after the one at which the mover first reports arrival;
    // ending the walk earlier would let the next command run before physics had caught up.
    EXPECT_EQ(t.engine().physics().stepCount(), probe->arrivedAtStep + 1);
}

struct RefusedWalk {
    const char* name;
    const char* script;
    // Applied after the set-up and before the script; left empty where the script alone is enough
    // to fail.
    std::function<void(Play&)> spoil;
    const char* reason;
};

TEST_F(Play, WalksThatCantBeMadeFailTheRunSayingWhy) {
    // The gate is 20 units off even in a straight line, so a limit of 1 s at speed 5 runs out
    // after about 5. The two spoilers act on their tenth update, about a sixth of a second in,
    // when the player has covered less than one unit and is still walking.
    const RefusedWalk cases[] = {
        {"no target", "walk-to Nowhere", {}, "FAILED play.script:1: walk-to Nowhere refused: no object at that path"},
        {"no player", "walk-to Gate", [](Play& p) { p.player->setActive(false); },
         "walk-to Gate refused: there is no player (no live PlayerMover)"},
        {"no mesh", "walk-to Gate", [](Play& p) { p.t.engine().navigation().clear(); },
         "walk-to Gate refused: the scene Other has no navigation mesh"},
        {"no path", "walk-to Island", {}, "walk-to Island refused: no path on the navigation mesh from (0.00, "},
        {"paused", "timescale 0\nwalk-to Gate", {}, "play.script:2: walk-to Gate refused: the time scale is 0"},
        {"too slow", "walk-to Gate 1", {}, "walk-to Gate: Player didn't arrive within 1 s of game time; "},
        {"switched off", "walk-to Gate",
         [](Play& p) {
             auto* s = p.w.createObject("Spoiler")->addComponent<Spoiler>();
             s->act = [&p] { p.mover->setEnabled(false); };
         },
         "walk-to Gate: the walk was broken off"},
        {"object gone", "walk-to Gate",
         [](Play& p) {
             auto* s = p.w.createObject("Spoiler")->addComponent<Spoiler>();
             s->act = [&p] { p.w.destroy(p.player); };
         },
         "walk-to Gate: Player's PlayerMover went away before it arrived"},
    };
    // A googletest fixture is abstract until TestBody is defined. The empty body lets the loop
    // create a whole new level for each case, since a destroyed player or a cleared mesh can't be
    // carried into the next one.
    struct Fresh : Play {
        void TestBody() override {}
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Fresh fresh;
        // The framework calls SetUp for the running test's own fixture, not for one created by
        // hand.
        fresh.SetUp();
        // One case destroys the player during the run, which would leave the raw mover pointer
        // dangling. The reference is taken beforehand and tested before use, so a mover that is
        // gone counts as not walking.
        const engine::Ref<engine::PlayerMover> walker = fresh.mover;
        if (c.spoil) c.spoil(fresh);
        EXPECT_EQ(fresh.run(c.script), Outcome::Failed);
        EXPECT_TRUE(fresh.wrote(c.reason)) << fresh.out.str();
        EXPECT_FALSE(walker && walker->isWalking()) << "a failed walk leaves the player standing";
    }
}

// --- the screen dump ---

TEST_F(Play, TheDumpShowsWhatIsOnScreenIndentedInSceneOrder) {
    auto make = [&](const char* name, GameObject* parent) { return w.createObject(name, parent); };
    GameObject* dialog = make("Dialog", nullptr);
    dialog->addComponent<engine::Canvas>()->sortingOrder = 5;
    GameObject* panel = make("Panel", dialog);
    panel->addComponent<engine::Image>()->setFillAmount(0.25f);
    // The quotes and the line break must come out escaped, so that one object stays on one line of
    // the dump.
    make("Title", panel)->addComponent<engine::Text>()->text = "Say \"hi\"\nthere";
    GameObject* ok = make("Ok", panel);
    ok->addComponent<engine::Button>();
    make("Label", ok)->addComponent<engine::Text>()->text = "OK";
    // Still takes number 2 in the dump: a button that can't be pressed is marked, not skipped in
    // the numbering.
    make("Skip", panel)->addComponent<engine::Button>()->interactable = false;
    make("Sound", panel)->addComponent<engine::Toggle>()->setIsOn(true);
    auto* volume = make("Volume", panel)->addComponent<engine::Slider>();
    // The range is widened before the value is set, so that 2.5 is set against 0..10.
    volume->maxValue = 10;
    volume->setValue(2.5f);
    make("Gone", panel)->addComponent<engine::Text>()->text = "inactive";
    panel->findChild("Gone")->setActive(false);
    make("Muted", panel)->addComponent<engine::Text>()->setEnabled(false);
    make("Empty", panel);  // no widget, nothing below: left out
    GameObject* hidden = make("Hidden", nullptr);
    hidden->addComponent<engine::Canvas>()->setEnabled(false);
    // Must not appear, as its canvas is disabled. Hidden itself is still listed, by its bare name,
    // because Inner below it shows something.
    make("Secret", hidden)->addComponent<engine::Button>();
    GameObject* inner = make("Inner", hidden);  // an enabled canvas inside a disabled one shows
    inner->addComponent<engine::Canvas>();
    make("Shown", inner)->addComponent<engine::Text>()->text = "inner";
    // Has no canvas of its own or above it, yet its text is expected in the dump.
    GameObject* kept = make("Console", nullptr);
    make("Line", kept)->addComponent<engine::Text>()->text = "kept";
    w.dontDestroyOnLoad(kept);
    t.engine().input().setStick({1, 0});

    const std::vector<std::string> expected = {
        "Hud: canvas",
        "  Stick: joystick held 1 0",
        "Dialog: canvas order 5",
        "  Panel: image fill 0.25",
        "    Title: text \"Say \\\"hi\\\"\\nthere\"",
        "    Ok: button 1",
        "      Label: text \"OK\"",
        "    Skip: button 2 (not interactable)",
        "    Sound: toggle on",
        "    Volume: slider 2.5 of 0..10",
        "Hidden",
        "  Inner: canvas",
        "    Shown: text \"inner\"",
        "Console",
        "  Line: text \"kept\"",
    };
    // Compares the whole list, so an extra line fails too: the floor, the walls, the player and
    // the other objects without widgets must all stay out.
    EXPECT_EQ(screenLines(w), expected);

    ASSERT_EQ(run("screen"), Outcome::Completed);
    // The command puts the lines under its time stamp, each indented by four more spaces than
    // screenLines gives it.
    EXPECT_TRUE(wrote("] screen: Other\n    Hud: canvas\n      Stick: joystick held 1 0\n    Dialog: canvas order 5\n"))
        << out.str();
}

TEST_F(Play, AnEmptyScreenSaysSo) {
    // The joystick sits under this canvas, so switching it off leaves nothing in the level to
    // show.
    hud->getComponent<engine::Canvas>()->setEnabled(false);
    EXPECT_TRUE(screenLines(w).empty());
    ASSERT_EQ(run("screen"), Outcome::Completed);
    EXPECT_TRUE(wrote("] screen: Other, nothing on screen\n")) << out.str();
}

TEST_F(Play, TreesDeeperThanTheStackAndCrowdedObjectsAreDumped) {
    testing_support::onSmallStack([&] {
        // Far deeper than a dump that recursed per level could go: only the path to what shows.
        GameObject* at = w.createObject("Deep");
        GameObject* shownParent = nullptr;
        for (int level = 1; level < 50000; ++level) {
            at = w.createObject("N", at);
            // The text hangs below the third N, so the dump must print Deep and three N lines
            // above it, and nothing of the remaining levels down to 49999.
            if (level == 3) shownParent = at;
        }
        w.createObject("Shown", shownParent)->addComponent<engine::Text>()->text = "deep";
        // One object with many widgets: each is looked at once.
        GameObject* crowd = w.createObject("Crowd");
        std::string crowdLine = "Crowd: ";
        for (int i = 0; i < 10000; ++i) {
            crowd->addComponent<engine::Text>()->text = std::to_string(i);
            // All the widgets of one object share a line, separated by commas; the first has none
            // before it.
            crowdLine += (i ? ", text \"" : "text \"") + std::to_string(i) + "\"";
        }
        const std::vector<std::string> expected = {
            "Hud: canvas", "  Stick: joystick", "Deep", "  N", "    N", "      N", "        Shown: text \"deep\"", crowdLine,
        };
        EXPECT_EQ(screenLines(w), expected);
    });
}

TEST(ScreenDumps, EachSceneIsDumpedAfterItsFirstFrameOrAtTheEnd) {
    TestEngine t{engine::defaultAssetRoot(), "dumps"};
    std::ostringstream out;
    Transcript transcript(out, false);
    transcript.attach(t.engine());
    ASSERT_TRUE(t.engine().scenes().openNow("MainMenu"));
    ScriptRunner r(t.engine(), [&] { t.driver().step(); }, transcript, 10'000);
    r.setScreenDumps(true);
    // The first two frames let the main menu be dumped after frame 1. GameComplete opens in frame
    // 3 and is dumped after frame 4, the first of the three that follow. After the return to
    // MainMenu the note runs no frame, which leaves that dump to the end of the run.
    const char* script =
        "frames 2\nload GameComplete\nwait-scene GameComplete\nframes 3\nload MainMenu\nwait-scene MainMenu\n"
        "note last";
    ASSERT_EQ(r.run(std::get<Script>(parseScript(script, "dumps.script"))), Outcome::Completed) << out.str();
    const std::string s = out.str();
    const auto launch = s.find("screen: MainMenu\n"), opened = s.find("scene: MainMenu -> GameComplete");
    const auto result = s.find("screen: GameComplete\n");
    const auto back = s.find("scene: GameComplete -> MainMenu"), backDump = s.find("screen: MainMenu\n", back);
    const auto last = s.find("note: last");
    // npos is the largest value of its type, so a missing text would satisfy a check that it comes
    // later. These two are asserted before the order is compared; a missing return to MainMenu
    // also leaves backDump at npos.
    ASSERT_NE(result, std::string::npos) << s;
    ASSERT_NE(backDump, std::string::npos) << s;
    EXPECT_NE(s.find("[f     1 | game    0.02 | real    0.02] screen: MainMenu\n"), std::string::npos) << s;
    EXPECT_LT(launch, opened);
    EXPECT_LT(opened, result);
    EXPECT_LT(result, back);
    // One frame after GameComplete opened: its start has filled in the caption.
    EXPECT_NE(s.find("[f     4 | game    0.07 | real    0.07] screen: GameComplete\n"), std::string::npos) << s;
    EXPECT_NE(s.find("Result: text \"Level Complete\"", result), std::string::npos) << s;
    // wait-scene MainMenu ran no frame after the change and no command runs one: the end dumps it.
    EXPECT_GT(backDump, last);
    // The line break in the searched text ends the scene name, so a longer name that starts the
    // same way isn't counted.
    auto count = [&](const std::string& dump) {
        int n = 0;
        for (auto at = s.find(dump); at != std::string::npos; at = s.find(dump, at + 1)) ++n;
        return n;
    };
    EXPECT_EQ(count("screen: MainMenu\n"), 2) << "once per visit";
    EXPECT_EQ(count("screen: GameComplete\n"), 1) << "once per visit";
}

}  // namespace
