// Each script command's effect on a headless engine with the project's assets, and the transcript.
#include <sstream>

#include <gtest/gtest.h>

#include "platform/widgets/Toggle.h"

#include "app/Script.h"
#include "app/ScriptRunner.h"
#include "app/Session.h"
#include "app/Transcript.h"
#include "platform/widgets/Button.h"
#include "platform/widgets/Canvas.h"
#include "platform/widgets/Slider.h"
#include "platform/widgets/Text.h"
#include "RunnerFixture.h"
#include "support/TestEngine.h"

using namespace app;
using engine::GameObject;
using testing_support::TestEngine;

// Small components that make a command's effect visible.
class ClickCounter : public engine::Component {
    TRELLIS_CLASS(ClickCounter)
public:
    // Changed by Click and Add alike, so a test that uses both reads their sum.
    int clicks = 0;
    // Lets a test see which object an operation received, by comparing it with the object found at
    // the path the script gave.
    engine::Ref<GameObject> followed;
    void Click() { ++clicks; }
    // The int parameter is what makes the parser check the range: 3000000000 is above 2147483647
    // and is refused before anything runs.
    void Add(int n) { clicks += n; }
    // Scripts can't write a pointer. They give a path as text, which is resolved to an object
    // before the call; a path with no object gets the call refused.
    void Follow(GameObject* o) { followed = o; }
    void Open(std::string address) { engine::app().openUrl(address); }
};
TRELLIS_REGISTER(ClickCounter)
void ClickCounter::bind(engine::ClassBuilder<ClickCounter>& b) {
    // These strings are the names that scripts write after the dot in COMPONENT.OPERATION, and
    // makeButton looks up "Click" by the same name. Renaming one here means changing the scripts
    // below as well.
    b.op("Click", &ClickCounter::Click)
        .op("Add", &ClickCounter::Add)
        .op("Follow", &ClickCounter::Follow)
        .op("Open", &ClickCounter::Open);
}

class BackCounter : public engine::Component {
    TRELLIS_CLASS(BackCounter)
public:
    // Counts frames in which the key was down, not presses, so a key held for two frames would
    // show as 2.
    int framesDown = 0;
    void update() override { framesDown += engine::input().backKeyDown() ? 1 : 0; }
};
TRELLIS_REGISTER(BackCounter)
void BackCounter::bind(engine::ClassBuilder<BackCounter>&) {}

// Quits the application once a second of game time has passed, as an exit dialog would.
class Quitter : public engine::Component {
    TRELLIS_CLASS(Quitter)
public:
    void update() override {
        // Reads game time, so a smaller time scale delays the quit. At scale 1 and 60 frames a
        // second the condition first holds on frame 60.
        if (engine::time().time >= 1) engine::app().quit();
    }
};
TRELLIS_REGISTER(Quitter)
void Quitter::bind(engine::ClassBuilder<Quitter>&) {}

namespace {

// The fixture for these tests. Its limit of 100,000 frames is far above what the scripts here
// need, so a wait that doesn't end becomes a failed run rather than a hang; the test of the limit
// itself passes a smaller one.
struct Runner : testing_support::RunnerFixture {
    Runner() : RunnerFixture("app", 100'000) {}
    std::uint64_t frames() { return t.driver().frames(); }
    // "Panel/Go": a button whose click counts on "Panel".
    ClickCounter* makeButton() {
        GameObject* panel = make("Panel");
        auto* counter = panel->addComponent<ClickCounter>();
        auto* button = make("Go", panel)->addComponent<engine::Button>();
        engine::SceneAction click;
        // The action points at the counter on the panel, not at the button's own object, so a
        // counted click proves that the press went through the button's action list.
        click.target = counter;
        // Found by the name registered in ClickCounter::bind, the same operation that a script's
        // call command would reach.
        click.op = engine::classInfoOf<ClickCounter>()->op("Click");
        click.description = "Panel ClickCounter.Click";
        button->onClick.actions.push_back(click);
        return counter;
    }
};

struct WaitCase {
    const char* script;
    std::uint64_t frames;
    // Seconds of game time after the run. A frame adds 1/60 s times the time scale, so `frames`
    // and this value must agree: 60 frames at scale 0.5 give 0.5.
    double gameTime;
};

// Separates the three ways of waiting. With timescale 0.5, "wait 1" needs 120 frames to gather one
// second of game time, while "wait-real 1" takes 60 frames and gathers 0.5. At 0.01, "wait 0.05"
// takes 0.05 * 60 / 0.01 = 300 frames.
TEST_F(Runner, WaitsRunFramesForGameTimeRealTimeOrACount) {
    const WaitCase cases[] = {
        {"wait 1", 60, 1.0},
        {"wait 0", 0, 0.0},
        {"timescale 0.5\nwait 1", 120, 1.0},
        {"timescale 0.01\nwait 0.05", 300, 0.05},  // the pause value stretches game time
        {"timescale 0.5\nwait-real 1", 60, 0.5},
        {"wait-real 0.25", 15, 0.25},
        {"frames 7", 7, 7.0 / 60},
    };
    for (const auto& c : cases) {
        // A new engine per case, because the frame count, the game time and a changed time scale
        // would otherwise carry over into the next case.
        TestEngine fresh{engine::defaultAssetRoot(), "wait"};
        ScriptRunner r(fresh.engine(), [&] { fresh.driver().step(); }, transcript, 100'000);
        ASSERT_EQ(r.run(std::get<Script>(parseScript(c.script, "w.script"))), Outcome::Completed) << c.script;
        EXPECT_EQ(fresh.driver().frames(), c.frames) << c.script;
        // A tolerance is needed because the time is a sum of many steps such as 1/60, which binary
        // floating point can't hold exactly.
        EXPECT_NEAR(fresh.engine().time().time, c.gameTime, 1e-6) << c.script;
    }
}

TEST_F(Runner, WaitingForGameTimeAtTimeScaleZeroFailsAtOnce) {
    EXPECT_EQ(run("timescale 0\nwait 1"), Outcome::Failed);
    EXPECT_EQ(frames(), 0u);
    EXPECT_TRUE(wrote("FAILED test.script:2: wait 1: the time scale is 0")) << out.str();
}

TEST_F(Runner, TheFrameLimitStopsARunawayWait) {
    // "wait 10" would need 600 frames at scale 1; the limit of 100 passed here cuts it short, and
    // the failure names the step that was running.
    EXPECT_EQ(run("note start\nwait 10", 100), Outcome::Failed);
    EXPECT_EQ(frames(), 100u);
    EXPECT_TRUE(wrote("FAILED test.script:2: the run reached its frame limit of 100 frames")) << out.str();
}

TEST_F(Runner, WaitSceneReturnsOnceTheSceneIsOpen) {
    EXPECT_EQ(run("load GamePlay\nwait-scene GamePlay\nexpect scene GamePlay"), Outcome::Completed) << out.str();
    // load only asks for the scene. The change happens in the next frame, so wait-scene has to run
    // one frame before it finds GamePlay open.
    EXPECT_EQ(frames(), 1u);
    EXPECT_EQ(run("wait-scene GamePlay"), Outcome::Completed);  // already open: no frame
    EXPECT_EQ(frames(), 1u);
}

TEST_F(Runner, WaitSceneGivesUpAfterItsRealTimeBound) {
    t.engine().setTimeScale(0.01);  // the bound is real time, so a paused game doesn't stretch it
    EXPECT_EQ(run("wait-scene GamePlay 0.5"), Outcome::Failed);
    // 0.5 s of real time at 60 frames a second is 30 frames. Were the bound in game time, scale
    // 0.01 would stretch it to 3000.
    EXPECT_EQ(frames(), 30u);
    EXPECT_TRUE(wrote("FAILED test.script:1: scene GamePlay not reached within 0.5 s of real time; the open scene is "
                      "MainMenu"))
        << out.str();
}

// A scene's name is checked when the step runs, not when the text is parsed: `run` reports a parse
// error as a test failure, and none is expected here. Without the check, a misspelled name would
// use up the whole wait before failing.
TEST_F(Runner, ScenesThatDontExistAreRefusedWithoutRunningFrames) {
    EXPECT_EQ(run("wait-scene Nowhere"), Outcome::Failed);
    EXPECT_TRUE(wrote("wait-scene Nowhere: there is no scene of that name"));
    EXPECT_EQ(run("load Nowhere"), Outcome::Failed);
    EXPECT_TRUE(wrote("load Nowhere refused: there is no scene of that name"));
    EXPECT_EQ(frames(), 0u);
}

TEST_F(Runner, PressRunsTheButtonsActions) {
    ClickCounter* counter = makeButton();
    EXPECT_EQ(run("press Panel/Go\npress Panel/Go"), Outcome::Completed) << out.str();
    EXPECT_EQ(counter->clicks, 2);
    EXPECT_TRUE(wrote("press: Panel/Go"));
}

TEST_F(Runner, PressFlipsAToggleAndIsRefusedWhenItCantBeTapped) {
    GameObject* panel = make("Panel");
    auto* toggle = make("Help", panel)->addComponent<engine::Toggle>();
    // The toggle starts off, so three presses take it on, off and on again. The odd number leaves
    // it on, which lets the refused press below show that it changed nothing.
    EXPECT_EQ(run("press Panel/Help\npress Panel/Help\npress Panel/Help"), Outcome::Completed) << out.str();
    EXPECT_TRUE(toggle->isOn());
    EXPECT_TRUE(wrote("press: Panel/Help (toggle on)"));
    EXPECT_TRUE(wrote("press: Panel/Help (toggle off)"));
    toggle->interactable = false;
    // Empties the transcript so that `wrote` searches the lines of the next run alone; the tables
    // below do the same before each case.
    out.str("");
    EXPECT_EQ(run("press Panel/Help"), Outcome::Failed);
    EXPECT_TRUE(toggle->isOn());
    EXPECT_TRUE(wrote("press Panel/Help refused: the toggle is not interactable")) << out.str();
}

struct RefusedPress {
    const char* name;
    // Makes the one change that should get the press refused. Left empty where the path alone is
    // the reason, so it must be tested before the call: calling an empty std::function throws.
    std::function<void(GameObject& panel, engine::Button& button)> spoil;
    const char* path;
    const char* reason;
};

// Each row starts from a button that would work and breaks one condition, so the reason in the
// transcript can come from that condition alone. A refused press must also leave the click count
// at 0.
TEST_F(Runner, PressIsRefusedUnlessTheButtonCanBePressed) {
    const RefusedPress cases[] = {
        {"missing", {}, "Panel/Stop", "no object at that path"},
        {"no button", {}, "Panel", "the object has no Button or Toggle"},
        {"inactive parent", [](GameObject& p, engine::Button&) { p.setActive(false); }, "Panel/Go",
         "the button is inactive"},
        {"disabled", [](GameObject&, engine::Button& b) { b.setEnabled(false); }, "Panel/Go",
         "its Button component is disabled"},
        {"not interactable", [](GameObject&, engine::Button& b) { b.interactable = false; }, "Panel/Go",
         "the button is not interactable"},
        {"canvas disabled", [](GameObject& p, engine::Button&) { p.addComponent<engine::Canvas>()->setEnabled(false); },
         "Panel/Go", "the button's canvas is disabled"},
    };
    for (const auto& c : cases) {
        ClickCounter* counter = makeButton();
        GameObject* panel = counter->gameObject();
        // The button is found before spoil runs, since the arguments are evaluated first; a change
        // such as deactivating the panel can't affect this lookup.
        if (c.spoil) c.spoil(*panel, *panel->findChild("Go")->getComponent<engine::Button>());
        out.str("");
        EXPECT_EQ(run(std::string("press ") + c.path), Outcome::Failed) << c.name;
        EXPECT_EQ(counter->clicks, 0) << c.name;
        EXPECT_TRUE(wrote(std::string("FAILED test.script:1: press ") + c.path + " refused: " + c.reason))
            << c.name << "\n" << out.str();
        // The next case builds another Panel with the same child, so this one has to go first, and
        // a frame is run after the destroy. With the old panel still in the world, Panel/Go could
        // lead to the button already spoiled.
        t.engine().world().destroy(panel);
        t.driver().step();
    }
}

TEST_F(Runner, CallRunsRegisteredOperationsWithTheirArguments) {
    GameObject* panel = make("Panel");
    auto* counter = panel->addComponent<ClickCounter>();
    auto* slider = make("Bar", panel)->addComponent<engine::Slider>();
    // The expect lines are part of the test: Canvas is switched off and then Canvas/Title is
    // checked, so inactive must take the parents into account and not just the object's own flag.
    // Canvas is switched on again before the lookup that follows the run.
    const char* script = R"(call Canvas/Title Text.SetText "Hello there"
expect text Canvas/Title "Hello there"
call Panel ClickCounter.Click
call Panel/Bar Slider.SetValue 0.25
call Panel ClickCounter.Follow "Canvas/Title"
call Canvas GameObject.SetActive false
expect inactive Canvas/Title
call Canvas GameObject.SetActive true
expect active Canvas/Title
)";
    EXPECT_EQ(run(script), Outcome::Completed) << out.str();
    EXPECT_EQ(counter->clicks, 1);
    EXPECT_FLOAT_EQ(slider->value(), 0.25f);
    // The script gave the quoted text "Canvas/Title"; the operation must have received the object
    // at that path.
    EXPECT_EQ(counter->followed.get(), t.engine().world().find("Canvas/Title"));
    EXPECT_TRUE(wrote("call: Canvas/Title Text.SetText \"Hello there\""));
    EXPECT_TRUE(wrote("call: Canvas GameObject.SetActive false"));
}

TEST_F(Runner, IntegerArgumentsAreCheckedWhenTheScriptIsParsed) {
    auto* counter = make("Panel")->addComponent<ClickCounter>();
    // Parsing alone, with no run. The second line is one too many digits for an int, so the whole
    // script is refused and its good first line yields no step.
    auto parsed = parseScript("call Panel ClickCounter.Add 4\ncall Panel ClickCounter.Add 3000000000", "i.script");
    ASSERT_TRUE(std::holds_alternative<ScriptError>(parsed));
    EXPECT_EQ(std::get<ScriptError>(parsed).message(),
              "i.script:2: call: ClickCounter.Add: 3000000000 is out of the integer range "
              "(usage: call PATH COMPONENT.OPERATION [ARG])");
    EXPECT_EQ(run("call Panel ClickCounter.Add -4\ncall Panel ClickCounter.Add 7"), Outcome::Completed) << out.str();
    // -4 + 7 = 3. The 4 from the refused script isn't in the sum.
    EXPECT_EQ(counter->clicks, 3);
}

TEST_F(Runner, CallIsRefusedWhenTheTargetIsMissing) {
    const std::pair<const char*, const char*> cases[] = {
        {"call Nowhere GameObject.SetActive true", "refused: no object at Nowhere"},
        {"call Canvas ClickCounter.Click", "refused: Canvas has no ClickCounter component"},
        {"call Canvas2 ClickCounter.Follow Nowhere/Else", "refused: no object at 'Nowhere/Else'"},
    };
    // Has the component on purpose, so that the third case gets past the component check and fails
    // on its argument, the path with no object.
    make("Canvas2")->addComponent<ClickCounter>();
    for (const auto& [script, reason] : cases) {
        out.str("");
        EXPECT_EQ(run(script), Outcome::Failed) << script;
        EXPECT_TRUE(wrote(reason)) << script << "\n" << out.str();
    }
}

TEST_F(Runner, BackIsDownForExactlyOneFrame) {
    auto* counter = make("Listener")->addComponent<BackCounter>();
    EXPECT_EQ(run("back\nframes 3\nback\nback\nframes 2"), Outcome::Completed);
    // The first press is seen in one of the three frames after it and is gone in the next. The two
    // presses that follow have no frame between them, so they fall into the same frame: 1 + 1 = 2.
    EXPECT_EQ(counter->framesDown, 2);
}

struct PrefCase {
    const char* script;
    bool passes;
    // Searched for only in cases that should fail; it stays empty in the others.
    const char* found;  // in the failure line
};

// The type is part of the value: 5 and "5" differ in both directions, and the failure line shows
// the quotes so that a reader can tell them apart. A missing preference isn't equal to 0 either.
TEST_F(Runner, PreferenceCommandsWriteAndCheckTypedValues) {
    const PrefCase cases[] = {
        {"set-pref Coins 5\nexpect pref Coins 5", true, ""},
        {"set-pref Coins \"5\"\nexpect pref Coins 5", false, "expected pref Coins = 5, found \"5\""},
        {"set-pref Coins 5\nexpect pref Coins \"5\"", false, "expected pref Coins = \"5\", found 5"},
        {"set-pref Name Ada\nexpect pref Name \"Ada\"", true, ""},
        {"set-pref Name \"Ada\"\ndelete-pref Name\nexpect no-pref Name", true, ""},
        {"set-pref A 1\nset-pref B \"b\"\ndelete-prefs\nexpect no-pref A\nexpect no-pref B", true, ""},
        {"expect pref Missing 0", false, "expected pref Missing = 0, found no value"},
        {"set-pref Low -2147483648\nexpect pref Low -2147483648", true, ""},
        {"set-pref Left 3\nexpect no-pref Left", false, "expected no pref Left, found Left = 3"},
    };
    for (const auto& c : cases) {
        // Preferences live in the engine and outlast a run, so a Coins left by one case could
        // satisfy or break the next.
        t.engine().prefs().deleteAll();
        out.str("");
        EXPECT_EQ(run(c.script), c.passes ? Outcome::Completed : Outcome::Failed) << c.script << "\n" << out.str();
        if (!c.passes) {
            EXPECT_TRUE(wrote(c.found)) << c.script << "\n" << out.str();
        }
    }
    run("set-pref Coins 7\nset-pref Name \"Ada\"");
    // Reads through the engine's own store rather than expect pref, so an error shared by the
    // script's writing and checking commands can't hide.
    EXPECT_EQ(t.engine().prefs().getInt("Coins"), 7);
    EXPECT_EQ(t.engine().prefs().getString("Name"), "Ada");
}

// The pref line appears without a script, because the attached transcript reports changes to the
// store as they happen. Each place that prints a value has to replace the bad byte, in the pref
// line as well as in both kinds of failure line.
TEST_F(Runner, TextsThatAreNotUtf8FromTheGameOrTheStoreAreShownNotThrown) {
    // Scripts can't carry broken UTF-8 (refused when parsed); the game and the store can.
    t.engine().prefs().setString("Name", "Ad\xFF");
    EXPECT_TRUE(wrote("pref: Name = \"Ad\xEF\xBF\xBD\"")) << out.str();  // U+FFFD in its place
    EXPECT_EQ(run("expect pref Name \"Ada\""), Outcome::Failed);
    EXPECT_TRUE(wrote("expected pref Name = \"Ada\", found \"Ad\xEF\xBF\xBD\"")) << out.str();
    EXPECT_EQ(run("expect no-pref Name"), Outcome::Failed);
    EXPECT_TRUE(wrote("expected no pref Name, found Name = \"Ad\xEF\xBF\xBD\"")) << out.str();
}

// A missing object fails "inactive" too. Otherwise a misspelled path would pass as an object that
// is switched off.
TEST_F(Runner, ActiveExpectationsFailForAMissingObject) {
    const std::pair<const char*, const char*> cases[] = {
        {"expect active Canvas/Nope", "expected Canvas/Nope active, found no object at that path"},
        {"expect inactive Canvas/Nope", "expected Canvas/Nope inactive, found no object at that path"},
        {"expect inactive Canvas/Title", "expected Canvas/Title inactive, found active"},
    };
    for (const auto& [script, line] : cases) {
        out.str("");
        EXPECT_EQ(run(script), Outcome::Failed) << script;
        EXPECT_TRUE(wrote(line)) << out.str();
    }
}

TEST_F(Runner, ExpectTextReportsWhatItFound) {
    EXPECT_EQ(run("expect text Canvas/Title \"Game Play\""), Outcome::Failed);
    EXPECT_TRUE(wrote("FAILED test.script:1: expected text \"Game Play\" at Canvas/Title, found \"Main Menu\""))
        << out.str();
    // Canvas has no Text of its own, and the text on its child Title doesn't count for it.
    EXPECT_EQ(run("expect text Canvas \"Main Menu\""), Outcome::Failed);
    EXPECT_TRUE(wrote("found no Text on Canvas"));
}

TEST_F(Runner, ExpectLogSearchesEveryLineSoFar) {
    t.engine().log().error("<color=red>boom</color> in level 3");
    t.engine().log().info("second line");
    // Both lines were logged before this run began and are still found. The fragment is matched
    // against the raw line, colour tag included.
    EXPECT_EQ(run("expect log \"<color=red>boom\"\nexpect log second"), Outcome::Completed) << out.str();
    EXPECT_EQ(run("expect log \"never said\""), Outcome::Failed);
    EXPECT_TRUE(wrote("expected a log line containing \"never said\", found none among 2 log lines")) << out.str();
}

// 2024 is a leap year, so one second after 23:59:59 on 29 February is midnight on 1 March. The
// scale of 0.01 proves the link to real time: by game time the clock would have moved just 0.01 s.
TEST_F(Runner, DateSetsTheLocalClockWhichThenRunsWithRealTime) {
    EXPECT_EQ(run("date 2024-02-29 23:59:59\ntimescale 0.01\nwait-real 1"), Outcome::Completed);
    EXPECT_EQ(t.engine().clock().now().toString(), "2024-03-01 00:00:00");
    EXPECT_TRUE(wrote("date: the local clock reads 2024-02-29 23:59:59"));
}

TEST_F(Runner, QuitEndsTheRunCleanlyAndSkipsTheRest) {
    // The second line would fail if it ran, so the Quit outcome and the absence of FAILED show
    // that the rest was skipped.
    EXPECT_EQ(run("quit\nexpect scene Nowhere"), Outcome::Quit);
    EXPECT_TRUE(t.engine().app().quitRequested());
    EXPECT_FALSE(wrote("FAILED"));
}

TEST_F(Runner, AQuitFromTheGameEndsAWait) {
    make("Exit")->addComponent<Quitter>();
    EXPECT_EQ(run("wait 5\nexpect scene Nowhere"), Outcome::Quit);
    // The full wait would take 300 frames; the quit requested at one second of game time ends it
    // after 60.
    EXPECT_EQ(frames(), 60u);
    EXPECT_TRUE(wrote("the application quit; the run ends"));
}

TEST_F(Runner, AFailureStopsTheScriptAndNamesFileLineExpectedAndFound) {
    EXPECT_EQ(run("expect scene MainMenu\n\nexpect scene LevelSelection\nset-pref After 1"), Outcome::Failed);
    EXPECT_TRUE(wrote("FAILED test.script:3: expected scene LevelSelection, found scene MainMenu")) << out.str();
    EXPECT_FALSE(t.engine().prefs().hasKey("After"));
    // The first expectation held and the second didn't. `run` copies the count out of its runner
    // even when the script fails.
    EXPECT_EQ(expectationsMet, 1);
}

// At scale 0.5, 30 frames are 0.50 s of real time and 0.25 s of game time. Frame 31 gives 31/60 =
// 0.517 and 31/120 = 0.258, printed as 0.52 and 0.26. The load is written at frame 30 and the
// change of scene one frame later.
TEST_F(Runner, TranscriptLinesCarryFrameGameAndRealTime) {
    t.engine().setTimeScale(0.5);
    run("frames 30\nload GamePlay\nframes 1\nset-pref Seen \"yes\"\nnote done");
    EXPECT_TRUE(wrote("[f    30 | game    0.25 | real    0.50] load requested: GamePlay (direct)\n")) << out.str();
    EXPECT_TRUE(wrote("[f    31 | game    0.26 | real    0.52] scene: MainMenu -> GamePlay\n"));
    EXPECT_TRUE(wrote("] pref: Seen = \"yes\"\n"));
    EXPECT_TRUE(wrote("] note: done\n"));
    // MainMenu is in the list because SetUp attaches the transcript before it opens that scene.
    EXPECT_EQ(transcript.scenes(), (std::vector<std::string>{"MainMenu", "GamePlay"}));
}

// The two addresses differ in scheme. The https one is written as opened; the file one must not
// be, and shows up as an error in the log instead.
TEST_F(Runner, OpenedAddressesAreWrittenAndRefusedOnesLogged) {
    make("Links")->addComponent<ClickCounter>();
    run("call Links ClickCounter.Open \"https://example.com/app?id=1\"\ncall Links ClickCounter.Open \"file:///etc\"");
    EXPECT_TRUE(wrote("] open address: https://example.com/app?id=1\n")) << out.str();
    EXPECT_FALSE(wrote("open address: file:"));
    EXPECT_TRUE(wrote("] log error: openUrl: refused")) << out.str();
}

TEST_F(Runner, LogLinesAreMarkedAndKeptOnOneLine) {
    t.engine().log().info("<color=green>saved</color>");
    t.engine().log().error("two\nlines");
    EXPECT_TRUE(wrote("] log: <color=green>saved</color>\n")) << out.str();
    // The line break inside the message is written as a backslash and an n, so one log message
    // stays one transcript line.
    EXPECT_TRUE(wrote("] log error: two\\nlines\n")) << out.str();
}

TEST_F(Runner, AQuietTranscriptKeepsFailuresAndErrorsOnly) {
    std::ostringstream quietOut;
    Transcript quiet(quietOut, /*quiet=*/true);
    // A second transcript on the same engine, beside the fixture's own. The script's output is
    // checked in quietOut, so what the other one writes to `out` doesn't matter.
    quiet.attach(t.engine());
    ScriptRunner r(t.engine(), [this] { t.driver().step(); }, quiet, 1000);
    auto script = std::get<Script>(parseScript(
        "note hidden\nset-pref K 1\nexpect scene MainMenu\ncall Canvas/Title Text.SetText \"x\"\nexpect scene GamePlay",
        "q.script"));
    t.engine().log().info("hidden info");
    t.engine().log().error("shown error");
    EXPECT_EQ(r.run(script), Outcome::Failed);
    std::string s = quietOut.str();
    // Covers two sources at once, the note in the script and the info line logged by the engine,
    // since both contain this word.
    EXPECT_EQ(s.find("hidden"), std::string::npos) << s;
    EXPECT_EQ(s.find("pref:"), std::string::npos) << s;
    EXPECT_EQ(s.find("expect ok"), std::string::npos) << s;
    EXPECT_NE(s.find("log error: shown error"), std::string::npos) << s;
    EXPECT_NE(s.find("FAILED q.script:5: expected scene GamePlay"), std::string::npos) << s;
}

// Doesn't use the Runner fixture, because that one opens MainMenu and the demo starts at AgeGate.
// The demo ends with a quit from within the game, so Completed would mean that the exit wasn't
// reached.
TEST(Demo, IsThePlayersJourneyFromLaunchToQuit) {
    TestEngine t{engine::defaultAssetRoot(), "demo"};
    std::ostringstream out;
    Transcript transcript(out, false);
    // Must come before openNow, or AgeGate would be missing from the front of the list of scenes
    // compared below.
    transcript.attach(t.engine());
    ASSERT_TRUE(t.engine().scenes().openNow("AgeGate"));
    ScriptRunner r(t.engine(), [&] { t.driver().step(); }, transcript, kDefaultFrameLimit);
    EXPECT_EQ(r.run(std::get<Script>(parseScript(demoScript(), kDemoScriptName))), Outcome::Quit) << out.str();
    std::vector<std::string> expected = {"AgeGate",  "StartupLoading", "MainMenu", "Loading",        "LevelSelection",
                                         "Loading",  "GamePlay",       "GameComplete", "Loading",    "GamePlay",
                                         "Loading",  "MainMenu",       "Loading",  "LevelSelection", "Loading",
                                         "MainMenu", "Loading",        "Garage",   "Loading",        "MainMenu"};
    // Compares the whole sequence, with each pass through Loading as its own entry, so a skipped,
    // repeated or swapped scene fails.
    EXPECT_EQ(transcript.scenes(), expected);
    // Every screen of the journey, as the transcript shows it.
    const std::string s = out.str();
    // Fragments that end in a line break also pin the end of the line, so a longer name that
    // starts the same way doesn't match.
    for (const char* shown : {"AgeSlider: slider 0 of 0..100", "full-screen ad: first app-open", "WelcomeBonusDialog\n", "screen: LevelSelection\n", "OkButton: button ",
                              "GameCompleteDialog\n", "LevelCompleteScreen\n", "PauseScreen\n", "screen: Garage\n",
                              "Question: text \"Are You Sure You Want To Exit?\"", "log: Quitting Application"})
        EXPECT_NE(s.find(shown), std::string::npos) << shown;
    // errors.front() is evaluated when the check fails, that is, when the list has an entry, so it
    // isn't called on an empty list.
    EXPECT_TRUE(t.errors.empty()) << t.errors.front();
}

}  // namespace
