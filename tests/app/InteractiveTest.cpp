// The interactive prompt fed from a string: numbers press the buttons of the last dump, bad lines
// are refused with the prompt again, failures don't end the run, quit and end of input do; before
// each dump the clock runs on until the screen settles.
#include <fstream>
#include <limits>
#include <sstream>

#include <gtest/gtest.h>

#include "app/Interactive.h"
#include "app/Session.h"
#include "platform/widgets/Button.h"
#include "platform/widgets/Canvas.h"
#include "platform/core/Sequence.h"
#include "platform/device/Screen.h"
#include "platform/widgets/Text.h"
#include "support/TestEngine.h"

using namespace app;
using engine::GameObject;
using testing_support::TestEngine;

// Counts the clicks of the button on its own object.
class PressCounter : public engine::Component {
    TRELLIS_CLASS(PressCounter)
public:
    int presses = 0;
    void Press() { ++presses; }
};
TRELLIS_REGISTER(PressCounter)
void PressCounter::bind(engine::ClassBuilder<PressCounter>& b) { b.op("Press", &PressCounter::Press); }

// Asks the application to quit once half a second of game time has passed, as an exit dialog would.
class LateQuitter : public engine::Component {
    TRELLIS_CLASS(LateQuitter)
public:
    void update() override {
        if (engine::time().time >= 0.5) engine::app().quit();
    }
};
TRELLIS_REGISTER(LateQuitter)
void LateQuitter::bind(engine::ClassBuilder<LateQuitter>&) {}

// Logs the screen size the engine has when its scene starts.
class ScreenReporter : public engine::Component {
    TRELLIS_CLASS(ScreenReporter)
public:
    void start() override {
        engine::log().info("screen " + std::to_string(engine::Screen::width()) + "x" +
                           std::to_string(engine::Screen::height()));
    }
};
TRELLIS_REGISTER(ScreenReporter)
void ScreenReporter::bind(engine::ClassBuilder<ScreenReporter>&) {}

// Writes the real time into its Text every frame until `until` seconds of real time: a count-up.
class Ticker : public engine::Component {
    TRELLIS_CLASS(Ticker)
public:
    double until = std::numeric_limits<double>::infinity();
    void update() override {
        if (engine::time().unscaledTime < until)
            gameObject()->getComponent<engine::Text>()->text = std::to_string(engine::time().frameCount);
    }
};
TRELLIS_REGISTER(Ticker)
void Ticker::bind(engine::ClassBuilder<Ticker>&) {}

// Plays a sequence the player only watches for `seconds` of game time from its start, the screen
// still all along (a pause between two chat lines, drawn out).
class Watched : public engine::Component {
    TRELLIS_CLASS(Watched)
public:
    double seconds = 0;
    void start() override { startRoutine(play()); }
    engine::Routine play() {
        const engine::PlayingSequence watched;
        co_await engine::WaitForSeconds{seconds};
    }
};
TRELLIS_REGISTER(Watched)
void Watched::bind(engine::ClassBuilder<Watched>&) {}

namespace {

// The quiet a screen needs to count as settled, in frames of the 60 fps headless clock.
constexpr std::uint64_t kQuiet = 15;
static_assert(kQuiet == static_cast<std::uint64_t>(kSettleQuietSeconds * 60));

std::size_t count(const std::string& text, std::string_view fragment) {
    std::size_t n = 0;
    for (std::size_t at = text.find(fragment); at != std::string::npos; at = text.find(fragment, at + 1)) ++n;
    return n;
}

// A canvas "Menu" with buttons A, B and C, each counting its own presses.
struct MenuScreen {
    TestEngine t{testing_support::platformFixtures(), "prompt"};
    std::ostringstream out;
    Transcript transcript{out, /*quiet=*/false};
    GameObject* menu = nullptr;
    std::vector<PressCounter*> counters;

    MenuScreen() {
        transcript.attach(t.engine());
        EXPECT_TRUE(t.engine().scenes().openNow("Other"));
        engine::World& w = t.engine().world();
        menu = w.createObject("Menu");
        menu->addComponent<engine::Canvas>();
        for (const char* name : {"A", "B", "C"}) {
            GameObject* o = w.createObject(name, menu);
            auto* counter = o->addComponent<PressCounter>();
            auto* button = o->addComponent<engine::Button>();
            engine::SceneAction click;
            click.target = counter;
            click.op = engine::classInfoOf<PressCounter>()->op("Press");
            button->onClick.actions.push_back(click);
            counters.push_back(counter);
        }
    }

    Outcome type(const std::string& input, std::uint64_t frameLimit = 100'000) {
        std::istringstream in(input);
        ScriptRunner r(t.engine(), [this] { t.driver().step(); }, transcript, frameLimit);
        return runInteractive(r, in, out);
    }
    std::vector<int> presses() const {
        std::vector<int> n;
        for (const PressCounter* c : counters) n.push_back(c->presses);
        return n;
    }
    bool wrote(std::string_view fragment) const { return out.str().find(fragment) != std::string::npos; }
};

struct Prompt : ::testing::Test, MenuScreen {};

TEST_F(Prompt, ANumberPressesThatButtonOfTheLastDump) {
    EXPECT_EQ(type("2\n3\n2\n"), Outcome::Quit) << out.str();
    EXPECT_EQ(presses(), (std::vector<int>{0, 2, 1}));
    EXPECT_TRUE(wrote("press: Menu/B (button 2)\n")) << out.str();
    EXPECT_TRUE(wrote("      C: button 3\n")) << out.str();
}

TEST_F(Prompt, NumbersFollowTheDumpAfterTheScreenChanged) {
    // With A hidden, the next dump numbers B as 1 and C as 2: "1" now means B.
    EXPECT_EQ(type("call Menu/A GameObject.SetActive false\n1\n2\n3\n"), Outcome::Quit) << out.str();
    EXPECT_EQ(presses(), (std::vector<int>{0, 1, 1}));
    EXPECT_TRUE(wrote("error: there is no button 3 on the last screen (it has 1..2)")) << out.str();
}

TEST_F(Prompt, ARefusedPressIsAFailureAndThePromptComesAgain) {
    menu->findChild("A")->getComponent<engine::Button>()->interactable = false;
    EXPECT_EQ(type("1\n2\n"), Outcome::Failed) << out.str();
    EXPECT_EQ(presses(), (std::vector<int>{0, 1, 0}));
    EXPECT_TRUE(wrote("FAILED input:1: press Menu/A (button 1) refused: the button is not interactable")) << out.str();
}

struct BadLine {
    const char* line;
    const char* error;
};

TEST_F(Prompt, BadLinesAreRefusedAndTheSessionGoesOn) {
    const BadLine cases[] = {
        {"jump", "error: unknown command 'jump'; type help for the list of commands"},
        {"wait", "error: wait: missing SECONDS (usage: wait SECONDS)"},
        {"wait soon", "error: wait: SECONDS must be a number, found 'soon'"},
        {"expect", "error: expect needs one of: scene"},
        {"press \"Menu/A", "error: press: quoted text is not closed"},
        {"\"press\"", "error: a line must start with a command"},
        {"0", "error: there is no button 0 on the last screen (it has 1..3)"},
        {"4", "error: there is no button 4 on the last screen (it has 1..3)"},
        {"99999999999999999999999", "error: there is no button 99999999999999999999999"},
        {"help fly", "error: no command starts with 'fly'"},
        {"set-pref K \"a\xFF\"", "error: the line is not valid UTF-8: byte 0xFF at column 14"},
        {"timescale 1e20", "error: timescale: X must be within 0..100, found 1e+20"},
        {"frames 18446744073709551615", "error: frames: N must be a whole number from 0 to 1000000000000"},
    };
    for (const auto& c : cases) {
        out.str("");
        const std::uint64_t before = t.driver().frames();
        // Each bad line is followed by one that works: the prompt still reads and runs commands.
        EXPECT_EQ(type(std::string(c.line) + "\nframes 1\n"), Outcome::Quit) << c.line << "\n" << out.str();
        EXPECT_TRUE(wrote(c.error)) << c.line << "\n" << out.str();
        // The settle before the first dump, then the one frame; the screen stays settled after it.
        EXPECT_EQ(t.driver().frames(), before + kQuiet + 1) << c.line;
        EXPECT_EQ(count(out.str(), kPrompt), 3u) << c.line;
        EXPECT_FALSE(wrote("FAILED")) << c.line;
    }
    EXPECT_EQ(presses(), (std::vector<int>{0, 0, 0}));
    EXPECT_FALSE(t.engine().prefs().hasKey("K"));
    EXPECT_EQ(t.engine().time().timeScale, 1);
}

TEST_F(Prompt, BlankLinesAndCommentsDoNothing) {
    EXPECT_EQ(type("\n   \n# a note to self\n"), Outcome::Quit);
    EXPECT_EQ(count(out.str(), "screen: Other"), 1u) << "only the dump at the start";
    EXPECT_EQ(count(out.str(), kPrompt), 4u);
    EXPECT_EQ(t.driver().frames(), kQuiet) << "only the settle before the first dump";
}

TEST_F(Prompt, EveryStepIsFollowedByADumpEvenAFailedOne) {
    EXPECT_EQ(type("frames 2\nexpect scene Elsewhere\nset-pref Coins 5\n"), Outcome::Failed) << out.str();
    EXPECT_EQ(count(out.str(), "screen: Other\n"), 4u) << out.str();
    EXPECT_TRUE(wrote("FAILED input:2: expected scene Elsewhere, found scene Other")) << out.str();
    EXPECT_TRUE(wrote("pref: Coins = 5")) << "the line after a failure still ran";
}

TEST_F(Prompt, EndOfInputEndsTheRunCleanly) {
    // The last line has no line break: it still runs before the end.
    EXPECT_EQ(type("frames 3"), Outcome::Quit);
    EXPECT_EQ(t.driver().frames(), kQuiet + 3);
    EXPECT_TRUE(out.str().ends_with(std::string(kPrompt) + "\n[f    18 | game    0.30 | real    0.30] end of input: "
                                                            "the run ends\n"))
        << out.str();
    out.str("");
    EXPECT_EQ(type(""), Outcome::Quit);
    EXPECT_EQ(count(out.str(), kPrompt), 1u);
}

TEST_F(Prompt, QuitEndsTheRunAndTheRestIsNotRead) {
    EXPECT_EQ(type("quit\n1\nframes 5\n"), Outcome::Quit);
    EXPECT_EQ(t.driver().frames(), kQuiet);
    EXPECT_EQ(presses(), (std::vector<int>{0, 0, 0}));
    EXPECT_TRUE(wrote("quit: the application quits"));
    EXPECT_EQ(count(out.str(), kPrompt), 1u);
}

TEST_F(Prompt, TheGameQuittingEndsTheRun) {
    t.engine().world().createObject("Exit")->addComponent<LateQuitter>();
    EXPECT_EQ(type("wait 5\nframes 100\n"), Outcome::Quit);
    EXPECT_EQ(t.driver().frames(), 30u);
    EXPECT_TRUE(wrote("the application quit; the run ends")) << out.str();
}

TEST_F(Prompt, TheFrameCapFailsWaitsButNotThePrompt) {
    EXPECT_EQ(type("frames 10\nframes 1\n1\n", /*frameLimit=*/kQuiet + 10), Outcome::Failed) << out.str();
    EXPECT_TRUE(wrote("FAILED input:2: the run reached its frame limit of 25 frames")) << out.str();
    EXPECT_EQ(count(out.str(), "FAILED"), 1u) << "settling stops at the cap without failing";
    EXPECT_EQ(presses(), (std::vector<int>{1, 0, 0}));
}

TEST(Settle, TheClockRunsOnUntilTheScreenSettlesWithinItsBound) {
    struct Case {
        const char* name;
        std::function<void(MenuScreen&)> set;
        std::uint64_t frames;  // run before the first dump
    };
    auto ticker = [](MenuScreen& p, double until) {
        GameObject* o = p.t.engine().world().createObject("Count", p.menu);
        o->addComponent<engine::Text>();
        o->addComponent<Ticker>()->until = until;
    };
    auto watched = [](MenuScreen& p, double seconds) {
        p.t.engine().world().createObject("Sequence")->addComponent<Watched>()->seconds = seconds;
    };
    auto noButtons = [](MenuScreen& p) {
        for (const char* name : {"A", "B", "C"})
            p.menu->findChild(name)->getComponent<engine::Button>()->interactable = false;
    };
    const Case cases[] = {
        {"a still screen: the quiet only", [](MenuScreen&) {}, kQuiet},
        // The text changes up to frame 59 (real time 59/60 < 1), then the quiet follows.
        {"a count-up of a second", [&](MenuScreen& p) { ticker(p, 1.0); }, 59 + kQuiet},
        {"a count that never ends: 6 s of real time", [&](MenuScreen& p) { ticker(p, 1e9); }, 360},
        {"nothing to press: 6 s of real time", noButtons, 360},
        // Started in frame 1, over at frame 481; the screen has been still since frame 1.
        {"a still sequence of 8 s: played through, past the usual 6", [&](MenuScreen& p) { watched(p, 8); }, 481},
        {"a sequence that never ends: 60 s of real time", [&](MenuScreen& p) { watched(p, 1e9); }, 3600},
        {"at time scale 100: 6 s of game time, in 4 frames",
         [&](MenuScreen& p) {
             ticker(p, 1e9);
             p.t.engine().setTimeScale(100);
         },
         4},
    };
    for (const auto& c : cases) {
        MenuScreen p;
        c.set(p);
        EXPECT_EQ(p.type(""), Outcome::Quit) << c.name;
        EXPECT_EQ(p.t.driver().frames(), c.frames) << c.name << "\n" << p.out.str();
        EXPECT_EQ(count(p.out.str(), "screen: Other"), 1u) << c.name;
        EXPECT_FALSE(p.wrote("FAILED")) << c.name;
    }
}

TEST_F(Prompt, ASettledScreenRunsNoFramesAfterACommandThatChangesNothing) {
    EXPECT_EQ(type("expect scene Other\n2\nnote hello\n"), Outcome::Quit) << out.str();
    EXPECT_EQ(t.driver().frames(), kQuiet);
    EXPECT_EQ(count(out.str(), "screen: Other"), 4u);
}

TEST_F(Prompt, TheGameQuittingWhileTheClockRunsOnEndsTheRun) {
    for (const char* name : {"A", "B", "C"}) menu->findChild(name)->getComponent<engine::Button>()->interactable = false;
    t.engine().world().createObject("Exit")->addComponent<LateQuitter>();
    EXPECT_EQ(type("frames 1\n"), Outcome::Quit);
    EXPECT_EQ(t.driver().frames(), 30u);
    EXPECT_TRUE(wrote("the application quit; the run ends")) << out.str();
    EXPECT_EQ(count(out.str(), kPrompt), 0u) << "no prompt: the game ended before the first dump";
}

TEST_F(Prompt, HelpListsTheCommandsOrThoseStartingWithAWord) {
    EXPECT_EQ(type("help\n"), Outcome::Quit);
    for (const Command& c : commands()) EXPECT_TRUE(wrote("  " + std::string(c.usage) + " ")) << c.usage;
    EXPECT_TRUE(wrote("  N ")) << out.str();
    out.str("");
    EXPECT_EQ(type("help expect\n"), Outcome::Quit);
    EXPECT_TRUE(wrote("expect scene NAME"));
    EXPECT_TRUE(wrote("expect log FRAGMENT"));
    EXPECT_FALSE(wrote("wait SECONDS"));
    EXPECT_EQ(t.driver().frames(), 2 * kQuiet) << "the settle before the first dump of each run only";
}

// --- the whole program ---

struct InteractiveRun : ::testing::Test {
    std::filesystem::path dir = testing_support::makeTempDir("interactive");
    void TearDown() override { std::filesystem::remove_all(dir); }
    struct Ran {
        int code;
        std::string out, err;
    };
    Ran run(Options o, const std::string& input) {
        o.interactive = true;
        o.dataDir = dir / "data";
        // Offline: no promotion interstitial over the launch, whatever this machine's network.
        if (o.network.empty()) o.network = "none";
        std::ostringstream out, err;
        std::istringstream in(input);
        int code = app::run(o, out, err, in);
        return {code, out.str(), err.str()};
    }
};

TEST_F(InteractiveRun, ThePromptPlaysTheLaunchFlowAndEndsWithTheSummary) {
    struct Case {
        const char* input;
        int code;
        const char* result;
    };
    const Case cases[] = {
        {"wait-scene MainMenu\nquit\n", kExitPassed, "summary: passed, 0 expectations met, ended in MainMenu\n"},
        {"wait-scene MainMenu\nexpect scene MainMenu\n", kExitPassed, "summary: passed, 1 expectation met"},
        // The first dump comes once the main menu has settled: the launch scene is behind.
        {"expect scene StartupLoading\n", kExitFailed, "summary: FAILED, 0 expectations met, ended in MainMenu"},
    };
    for (const auto& c : cases) {
        Options o;
        o.scene = "StartupLoading";  // past the age gate
        o.quiet = true;  // the dumps are written all the same
        Ran r = run(o, c.input);
        EXPECT_EQ(r.code, c.code) << c.input << r.out << r.err;
        EXPECT_NE(r.out.find(c.result), std::string::npos) << c.input << r.out;
        EXPECT_NE(r.out.find("screen: MainMenu\n"), std::string::npos) << r.out;
        EXPECT_EQ(r.out.find("scene: StartupLoading -> MainMenu"), std::string::npos) << "quiet hides events";
    }
}

TEST_F(InteractiveRun, EachScreenIsShownOnceItSettledSoButtonNumbersAloneGetAround) {
    // A fresh install: the welcome bonus is up on the first dump; claimed, the coin count-up runs
    // to its end; Play goes through the loading scene to level selection.
    Options past;
    past.scene = "StartupLoading";  // past the age gate
    Ran r = run(past, "6\n1\n");
    EXPECT_EQ(r.code, kExitPassed) << r.out << r.err;
    const std::string& o = r.out;
    const std::size_t first = o.find("screen: MainMenu\n"), prompt = o.find(kPrompt);
    ASSERT_NE(first, std::string::npos) << o;
    EXPECT_LT(first, prompt) << o;
    const std::string firstDump = o.substr(first, prompt - first);
    EXPECT_NE(firstDump.find("WelcomeBonusDialog\n"), std::string::npos) << firstDump;
    EXPECT_NE(firstDump.find("ClaimButton: button 6\n"), std::string::npos) << firstDump;

    const std::size_t claimed = o.find("press: Canvas/WelcomeBonusDialog/ClaimButton (button 6)");
    const std::size_t counted = o.find("CoinsText: text \"500\"\n      LevelSelectionButton", claimed);
    EXPECT_NE(counted, std::string::npos) << "the count-up ended before the dump, with no change line left\n" << o;
    const std::size_t played = o.find("press: Canvas/LevelSelectionButton (button 1)", counted);
    const std::size_t selection = o.find("screen: LevelSelection\n", played);
    EXPECT_NE(selection, std::string::npos) << o;
    EXPECT_NE(o.find("scene: Loading -> LevelSelection", played), std::string::npos) << o;
    // Nobody sees the screens that pass by.
    EXPECT_EQ(o.find("screen: StartupLoading"), std::string::npos) << o;
    EXPECT_EQ(o.find("screen: Loading"), std::string::npos) << o;
    EXPECT_EQ(count(o, "screen: "), 3u) << o;
}

TEST_F(InteractiveRun, AFreshInstallOpensOnTheAgeScreenAndItsSubmitLeadsToTheMainMenu) {
    // The slider is set with a call; the submit is button 1 of the age screen's dump.
    Ran r = run({}, "call AgeCanvas/AgeScreen/AgeSlider Slider.SetValue 12\n1\n");
    EXPECT_EQ(r.code, kExitPassed) << r.out << r.err;
    const std::string& o = r.out;
    const std::size_t first = o.find("screen: AgeGate\n"), prompt = o.find(kPrompt);
    ASSERT_LT(first, prompt) << o;
    const std::string firstDump = o.substr(first, prompt - first);
    EXPECT_NE(firstDump.find("AgeSlider: slider 0 of 0..100\n"), std::string::npos) << firstDump;
    EXPECT_NE(firstDump.find("SubmitButton: button 1\n"), std::string::npos) << firstDump;
    EXPECT_NE(o.find("AgeText: text \"12\"", prompt), std::string::npos) << o;
    EXPECT_NE(o.find("screen: MainMenu\n", o.find("press: AgeCanvas/AgeScreen/SubmitButton (button 1)")),
              std::string::npos) << o;
}

TEST_F(InteractiveRun, TheScreenSizeReachesTheEngine) {
    std::filesystem::create_directories(dir / "assets" / "scenes");
    std::ofstream(dir / "assets" / "scenes" / "Probe.json")
        << R"({ "objects": [ { "name": "Probe", "components": [ { "type": "ScreenReporter" } ] } ] })";
    const std::pair<engine::ScreenSize, const char*> cases[] = {{engine::Screen::kDefault, "log: screen 2400x1080"},
                                                                {{1280, 720}, "log: screen 1280x720"},
                                                                {{1080, 2400}, "log: screen 1080x2400"}};
    for (const auto& [size, line] : cases) {
        Options o;
        o.assets = dir / "assets";
        o.scene = "Probe";
        o.screen = size;
        Ran r = run(o, "frames 1\n");
        EXPECT_EQ(r.code, kExitPassed) << r.out << r.err;
        EXPECT_NE(r.out.find(line), std::string::npos) << r.out;
    }
}

}  // namespace

TEST_F(InteractiveRun, AChatPlaysToItsAnswersWithoutAWaitBetweenItsLines) {
    // Between two lines the screen is still for a second and more; the prompt plays on through
    // the conversation and comes back with the answers to choose from.
    Options o;
    o.scene = "StartupLoading";
    o.quiet = true;
    Ran r = run(o,
                "wait-scene MainMenu\nset-pref UnlockedLevelsCount 6\nset-pref SelectedLevel 6\nload GamePlay\n"
                "wait-scene GamePlay\npress ObjectiveCanvas/ObjectiveScreen/OkButton\n"
                "expect text ChatStoryLevel/ChatCanvas/SecondBubble/Line \"I saved you a seat in the cafeteria. Coming?\"\n"
                "expect active ChatStoryLevel/ChatCanvas/Answers\n");
    EXPECT_EQ(r.code, kExitPassed) << r.out << r.err;
    EXPECT_NE(r.out.find("summary: passed, 2 expectations met"), std::string::npos) << r.out;
}
