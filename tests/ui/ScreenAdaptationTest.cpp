// Canvas adaptation to the screen, the marker check, the on-screen console, level sectors and the
// child lister, on small fixture scenes.
#include <gtest/gtest.h>

#include <fstream>

#include "platform/widgets/CanvasScaler.h"
#include "platform/device/Screen.h"
#include "support/TestEngine.h"
#include "ui/screen/CanvasResolutionEditor.h"
#include "ui/screen/ConsoleLogHandler.h"
#include "ui/screen/HelperFunctions.h"
#include "ui/screen/PerformanceHandler.h"
#include "ui/screen/ScreenResolutionHandler.h"
#include "ui/UiFixtures.h"

using namespace engine;
using testing_support::TestEngine;

namespace {

// Runs small fixture scenes on a headless engine, steps frames or advances game time, and reads
// the outcome back from components and collected log lines. The base fixture owns the engine and
// finds objects by path; the console and sector fixtures derive from it and open their own scene
// in SetUp, so their tests begin with the component already found. Opening a scene also steps one
// frame, so the tests look at objects after their first frame. Cases that depend on the screen
// size or on a file present at start-up build an engine of their own.
struct Ui : ::testing::Test {
    TestEngine t{ui_fixtures::root(), "ui-screen"};
    HeadlessDriver& d = t.driver();

    // A failed ASSERT ends only this helper; the test that called it goes on.
    void open(const char* scene) {
        ASSERT_TRUE(t.engine().scenes().openNow(scene)) << scene;
        d.step();
    }
    GameObject* at(const std::string& path) { return t.engine().world().activeScene().findByPath(path); }
    // Counts lines, not occurrences: a line holding the fragment twice adds one.
    std::size_t count(const std::string& fragment) const {
        std::size_t n = 0;
        for (auto& l : t.lines) n += l.find(fragment) != std::string::npos;
        return n;
    }
};

// --- canvas adaptation ---

struct MatchCase {
    int width, height;
    float marked;  // the match of a marked canvas afterwards; the authored value is 0.3
};

TEST_F(Ui, MarkedCanvasesMatchTheHeightOnWideScreensAndKeepTheirValueOnNarrowOnes) {
    // Width over height picks the match: above 2 gives 1, above 1.7 and up to 2 gives 0.8, the
    // rest keep the authored 0.3. So 1920 / 1080 = 1.78 falls in the middle band and 1080 / 2400 =
    // 0.45 below both limits.
    const MatchCase cases[] = {
        {2400, 1080, 1.0f},   // 2.22
        {1920, 1080, 0.8f},   // 1.78
        {1600, 1200, 0.3f},   // 1.33: as authored
        {2160, 1080, 0.8f},   // exactly 2 is not above 2
        {1700, 1000, 0.3f},   // exactly 1.7 is not above 1.7
        {1080, 2400, 0.3f},   // portrait
    };
    for (const MatchCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        // Each case gets a new engine, and the size is set before the scene opens so that its
        // first frame already sees it.
        TestEngine e{ui_fixtures::root(), "ui-match"};
        ASSERT_TRUE(Screen::setSize(c.width, c.height));
        ASSERT_TRUE(e.engine().scenes().openNow("Adapt"));
        e.driver().step();
        auto match = [&](const char* path) {
            return e.engine().world().activeScene().findByPath(path)->getComponent<CanvasScaler>()->matchWidthOrHeight;
        };
        EXPECT_FLOAT_EQ(match("Marked"), c.marked);
        EXPECT_FLOAT_EQ(match("Canvas(Landscape)"), c.marked);
        EXPECT_FLOAT_EQ(match("Canvas(Portrait)"), c.marked);  // inactive, adapted all the same
        EXPECT_FLOAT_EQ(match("Unmarked"), 0.3f);
        EXPECT_FLOAT_EQ(match("ScalerOnly"), 0.3f);  // a scaler on no canvas
    }
}

TEST_F(Ui, TheDefaultScreenIsALandscapePhone) {
    open("Adapt");
    // A match of 1 means the default width is more than twice the height.
    EXPECT_FLOAT_EQ(at("Marked")->getComponent<CanvasScaler>()->matchWidthOrHeight, 1.0f);
}

// --- marker check ---

TEST_F(Ui, TheMarkerCheckReportsTheSceneAndEveryUnmarkedCanvasAfterOneSecond) {
    open("MarkerCheckA");
    // The frame stepped by open is not enough: the report waits for the second of game time.
    EXPECT_FALSE(t.logged("Newly Loaded Scene"));
    d.advanceGame(1.0);
    // The first report names MainMenu although MarkerCheckA is open, so this name is not that of
    // the opened scene. After a scene change the real name is reported.
    EXPECT_TRUE(t.logged("<color=green>Newly Loaded Scene is : MainMenu</color>"));
    EXPECT_EQ(count("<color=yellow>Canvas Resolution Marker Not Found on </color> <color=red>UnmarkedA</color>"), 1u);
    // Case matters here: the reported UnmarkedA contains markedA, not MarkedA.
    EXPECT_FALSE(t.logged("MarkedA"));
}

TEST_F(Ui, ALaterSceneBringingItsOwnCheckLosesItAndTheFirstKeepsReporting) {
    open("MarkerCheckA");
    d.advanceGame(1.0);
    // Held as a Ref, so that the test can ask after the load whether the object still lives.
    Ref<GameObject> first = t.engine().world().find("Check");
    // Drops the first scene's report, so the counts below cover the second scene alone.
    t.lines.clear();
    t.engine().scenes().loadScene("MarkerCheckB");
    d.step();  // the new scene opens at the end of this frame
    d.step();  // its first frame: the second check starts and destroys its object
    EXPECT_TRUE(first);
    EXPECT_EQ(t.engine().world().find("CheckB"), nullptr);
    // Reported once, at the change, by the first check alone; the landscape canvas counts as marked.
    EXPECT_EQ(count("Newly Loaded Scene is : MarkerCheckB"), 1u);
    EXPECT_EQ(count("Marker Not Found on </color> <color=red>HiddenB</color>"), 1u);
    EXPECT_FALSE(t.logged("<color=red>Canvas(Landscape)"));
    EXPECT_EQ(first->getComponent<CanvasResolutionEditor>()->sceneName, "MarkerCheckB");
    // Two more seconds in the same scene add no report: it follows a scene change, not a repeating
    // timer.
    d.advanceGame(2.0);
    EXPECT_EQ(count("Newly Loaded Scene"), 1u);
}

// Here neither check was running before the other. The single report shows that the surplus one is
// gone before its second is up.
TEST_F(Ui, TwoChecksStartingTogetherLeaveExactlyOne) {
    open("MarkerCheckTwice");
    d.step();
    EXPECT_EQ(t.engine().world().findObjectsOfType<CanvasResolutionEditor>().size(), 1u);
    d.advanceGame(1.0);
    EXPECT_EQ(count("Newly Loaded Scene"), 1u);
}

TEST_F(Ui, WithoutShowLogsTheCheckSaysNothing) {
    open("MarkerCheckQuiet");
    // Well past the one second after which a report would come, so the silence is due to the
    // switch and not to the timing.
    d.advanceGame(1.5);
    EXPECT_FALSE(t.logged("Newly Loaded Scene"));
    EXPECT_FALSE(t.logged("Marker Not Found"));
}

// --- on-screen console ---

struct Console : Ui {
    Trellis::ConsoleLogHandler* console = nullptr;
    // A reference to the widget's own text, so clearing it here empties the real box. Valid only
    // once SetUp has found the console and its text box.
    std::string& box() { return console->textBox->text; }
    void SetUp() override {
        open("Console");
        console = at("DevCanvas/Console")->getComponent<Trellis::ConsoleLogHandler>();
        ASSERT_TRUE(console && console->textBox);
        // Lines logged while the scene opened may already be in the box, and the tests compare its
        // whole text.
        box().clear();
    }
};

TEST_F(Console, PlainLinesAndErrorsAreMirroredAndErrorsAreRed) {
    t.engine().log().info("hello");
    t.engine().log().error("broken");
    EXPECT_EQ(box(), "hello\n<color=red>broken</color>\n");
    console->clearTextArea();
    EXPECT_EQ(box(), "");
}

// A store moved aside while the engine starts is told on the console that opens later.
TEST(ConsoleAtStartUp, ShowsThatTheDamagedPreferenceStoreWasMovedAside) {
    const auto dir = testing_support::makeTempDir("ui-console-startup");
    const auto store = dir / "preferences.db";
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // engine reads it.
    std::ofstream(store) << "not a preference store";
    {
        EngineSettings s;
        s.assetRoot = ui_fixtures::root();
        s.app.dataDirOverride = dir;
        s.preferencesFile = store;
        Engine e(s);
        ASSERT_TRUE(e.scenes().openNow("Console"));
        HeadlessDriver(e).step();
        GameObject* object = e.world().activeScene().findByPath("DevCanvas/Console");
        ASSERT_TRUE(object);
        auto* console = object->getComponent<Trellis::ConsoleLogHandler>();
        ASSERT_TRUE(console && console->textBox);
        EXPECT_NE(console->textBox->text.find("moved it to " + store.string() + ".corrupt-1"), std::string::npos)
            << console->textBox->text;
    }
    // The engine ended with the block above, so its directory is removed only after it has shut
    // down.
    std::filesystem::remove_all(dir);
}

// The expected text is the whole box after one message "m" with the trace "at f()".
struct KindCase {
    Trellis::ConsoleLogHandler::LogType type;
    bool printLog, printStackTrace;
    const char* expected;
};

TEST_F(Console, EachKindOfMessageAppendsItsLineAndTraceByTheSwitches) {
    using T = Trellis::ConsoleLogHandler::LogType;
    // Log and Error append their line, then the trace if that switch is on; with printLog off they
    // append nothing, not even the trace. Assert and Exception append the trace alone, and a
    // Warning leaves no text.
    const KindCase cases[] = {
        {T::Log, true, false, "m\n"},
        {T::Log, true, true, "m\nat f()\n"},
        {T::Error, true, true, "<color=red>m</color>\nat f()\n"},
        {T::Warning, true, true, ""},
        {T::Assert, true, false, ""},
        {T::Assert, true, true, "at f()\n"},
        {T::Exception, true, true, "at f()\n"},
        {T::Log, false, true, ""},
        {T::Error, false, true, ""},
    };
    for (const KindCase& c : cases) {
        SCOPED_TRACE(std::to_string(static_cast<int>(c.type)) + " log " + std::to_string(c.printLog) + " trace " +
                     std::to_string(c.printStackTrace));
        box().clear();
        console->toggleLogStatus(c.printLog);
        console->toggleStackTrace(c.printStackTrace);
        // Called directly rather than through the engine's log, so each kind can be given a trace.
        console->handleLog("m", "at f()", c.type);
        EXPECT_EQ(box(), c.expected);
    }
}

TEST_F(Console, PastTenThousandCharactersTheBoxKeepsTheLastEightThousand) {
    // 9999 characters and the line break: 10000 is not yet too long.
    t.engine().log().info(std::string(9999, 'a'));
    EXPECT_EQ(box().size(), 10000u);
    t.engine().log().info("");  // one more line break: 10001
    // An ASSERT, because substr throws when its start lies beyond the end of a shorter text.
    ASSERT_EQ(box().size(), 8000u);
    // Of 9999 letters and two line breaks the last 8000 characters are 7998 letters and both
    // breaks.
    EXPECT_EQ(box().substr(0, 7998), std::string(7998, 'a'));
    EXPECT_EQ(box().substr(7998), "\n\n");
}

TEST_F(Console, TrimmingCountsCharactersNotBytes) {
    const std::string e = "\xc3\xa9";  // é, two bytes
    std::string line;
    for (int i = 0; i < 10000; ++i) line += e;
    t.engine().log().info(line);  // 10001 characters
    // 8000 characters stay: 7999 of two bytes each and the one-byte line break, 15999 bytes in
    // all.
    ASSERT_EQ(box().size(), 7999u * 2 + 1);
    EXPECT_EQ(box().substr(0, 2), e);  // no character cut in half
    EXPECT_EQ(box().back(), '\n');
}

TEST_F(Console, ADisabledConsoleHearsNothing) {
    console->setEnabled(false);
    t.engine().log().info("while off");
    // Enabling again does not deliver what was logged meanwhile; the box holds only the later
    // line.
    console->setEnabled(true);
    t.engine().log().info("back");
    EXPECT_EQ(box(), "back\n");
}

TEST_F(Ui, AConsoleWithoutATextBoxSaysSoOnceAndIgnoresMessages) {
    GameObject* o = t.engine().world().createObject("Lonely");
    o->addComponent<Trellis::ConsoleLogHandler>();
    // Reported as soon as the component is added, before any frame is stepped.
    EXPECT_EQ(count("no textBox"), 1u);
    t.engine().log().info("anything");
    EXPECT_EQ(count("no textBox"), 1u);
}

// --- level sectors ---

struct Sectors : Ui {
    PerformanceHandler* p = nullptr;
    void SetUp() override {
        open("Sectors");
        p = PerformanceHandler::Instance.get();
        ASSERT_TRUE(p);
    }
    // Reads the three sectors that have an object. The handler counts four; the one at index 3 has
    // none.
    std::vector<bool> on() {
        std::vector<bool> out;
        for (int i = 0; i < 3; ++i) out.push_back(at("Sector" + std::to_string(i))->activeSelf());
        return out;
    }
};

TEST_F(Sectors, EnteringAndLeavingSwitchSectorsAndAllCanBeSwitchedTogether) {
    // Without an index the last entered sector is left, and that is 0 at the start. The scene
    // opens with sectors 0 and 2 on, so only 2 remains.
    p->exitSector();  // nothing entered yet: sector 0
    EXPECT_EQ(on(), (std::vector<bool>{false, false, true}));
    p->enteredInSector(1);
    EXPECT_EQ(p->lastEnteredSector, 1);
    EXPECT_EQ(on(), (std::vector<bool>{false, true, true}));
    // Leaving sector 2 by its index does not change the last entered one, so the next call without
    // an index still switches off sector 1.
    p->exitSector(2);
    p->exitSector();
    EXPECT_EQ(on(), (std::vector<bool>{false, false, false}));
    p->sectorsSetActive(true);
    EXPECT_EQ(on(), (std::vector<bool>{true, true, true}));
    p->sectorsSetActive(false);
    EXPECT_EQ(on(), (std::vector<bool>{false, false, false}));
}

TEST_F(Sectors, SectorsThatDontExistAreLoggedAndChangeNothing) {
    // One index below the range, one inside it whose sector has no object, and one just past the
    // end.
    for (int index : {-1, 3, 4}) {
        t.errors.clear();
        p->enteredInSector(index);
        p->exitSector(index);
        // One error from entering and one from leaving.
        EXPECT_EQ(t.errors.size(), 2u) << index;
    }
    // A failed entry is not remembered, not even for index 3, which is within the range. Otherwise
    // a later exit without an index would aim at a sector that cannot be switched.
    EXPECT_EQ(p->lastEnteredSector, 0);
    EXPECT_EQ(on(), (std::vector<bool>{true, false, true}));
    EXPECT_TRUE(t.logged("sector 3 has no sectorObject"));
    EXPECT_TRUE(t.logged("sector 4 is not one of the 4 sectors"));
}

// --- child lister ---

TEST_F(Ui, TheChildListerFillsFromTheStartAndLeavesTheRestEmpty) {
    open("Sectors");
    World& w = t.engine().world();
    GameObject* parent = w.createObject("Parent");
    GameObject* a = w.createObject("A", parent);
    GameObject* b = w.createObject("B", parent);
    GameObject* c = w.createObject("C", parent);
    // Must not turn up in the lists below: only direct children are taken.
    GameObject* grandchild = w.createObject("G", a);
    (void)grandchild;
    b->setActive(false);
    using Trellis::Utilities::HelperFunctions;
    EXPECT_EQ(HelperFunctions::getChilds(parent, true), (std::vector<GameObject*>{a, b, c}));
    // The result keeps one slot per child, three here. Skipping the inactive B moves C up and
    // leaves null at the end, so callers must expect null entries.
    EXPECT_EQ(HelperFunctions::getChilds(parent, false), (std::vector<GameObject*>{a, c, nullptr}));
    // Active itself counts, not active in the hierarchy.
    parent->setActive(false);
    EXPECT_EQ(HelperFunctions::getChilds(parent, false), (std::vector<GameObject*>{a, c, nullptr}));
    // No children and no parent both give an empty list, not one with null slots.
    EXPECT_TRUE(HelperFunctions::getChilds(c, false).empty());
    EXPECT_TRUE(HelperFunctions::getChilds(nullptr, true).empty());
}

}  // namespace
