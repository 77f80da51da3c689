// The autoplay's plans and its runner: plan files that don't parse name the file and line; a plan
// step that never completes stops the run with the level and the step; a level without a plan is
// reported, not skipped. The whole game played by the shipped plans is the e2e test e2e.autoplay.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <variant>

#include <gtest/gtest.h>

#include "RunnerFixture.h"
#include "app/Autoplay.h"
#include "platform/widgets/Text.h"

using namespace app;
namespace fs = std::filesystem;

// Switches `shown` on once a second of game time has passed, as a level shows its next screen.
class ShowLater : public engine::Component {
    TRELLIS_CLASS(ShowLater)
public:
    engine::Ref<engine::GameObject> shown;
    void update() override {
        if (shown && engine::time().time >= 1) shown->setActive(true);
    }
};
TRELLIS_REGISTER(ShowLater)
void ShowLater::bind(engine::ClassBuilder<ShowLater>&) {}

// Writes its text when it starts: what a screen sets up before a player can act on it.
class LabelOnStart : public engine::Component {
    TRELLIS_CLASS(LabelOnStart)
public:
    void start() override { gameObject()->getComponent<engine::Text>()->text = "started"; }
};
TRELLIS_REGISTER(LabelOnStart)
void LabelOnStart::bind(engine::ClassBuilder<LabelOnStart>&) {}

namespace {

// wait-until on a screen that shows after a second of game time.
struct WaitUntil : testing_support::RunnerFixture {
    WaitUntil() : RunnerFixture("wait-until", 100'000) {}
    void SetUp() override {
        RunnerFixture::SetUp();
        engine::GameObject* popup = make("Popup");
        popup->addComponent<engine::Text>();
        popup->addComponent<LabelOnStart>();
        popup->setActive(false);
        make("Shower")->addComponent<ShowLater>()->shown = popup;
    }
};

TEST_F(WaitUntil, EndsTheFrameAfterItCameTrueSoWhatShowedHasStarted) {
    EXPECT_EQ(run("wait-until active Popup\nexpect text Popup started\n"), Outcome::Completed) << out.str();
    const double at = t.engine().time().time;
    EXPECT_GE(at, 1.0);
    EXPECT_LT(at, 1.05);
    EXPECT_TRUE(wrote("wait-until: active Popup (after 1.0")) << out.str();
    // Already true: no frame runs.
    const std::uint64_t frames = t.engine().time().frameCount;
    EXPECT_EQ(run("wait-until 0.1 active Popup\n"), Outcome::Completed);
    EXPECT_EQ(t.engine().time().frameCount, frames);
}

TEST_F(WaitUntil, GivesUpInGameTimeOrInRealTimeWhenTheClockStands) {
    EXPECT_EQ(run("wait-until 0.5 active Popup\n"), Outcome::Failed);
    EXPECT_TRUE(wrote("FAILED test.script:1: wait-until active Popup: not met within 0.5 s of game time (expected "
                      "Popup active, found inactive)"))
        << out.str();
    EXPECT_NEAR(t.engine().time().time, 0.5, 0.02);

    // At time scale 0 game time stands still: 100 times the bound in real time ends it.
    const double real0 = t.engine().time().unscaledTime;
    EXPECT_EQ(run("timescale 0\nwait-until 0.5 text Popup started\n"), Outcome::Failed);
    EXPECT_NEAR(t.engine().time().unscaledTime - real0, 50, 0.02);
    EXPECT_TRUE(wrote("FAILED test.script:2: wait-until text Popup started: not met within 0.5 s")) << out.str();
}

TEST_F(WaitUntil, FollowLineNeedsALevel) {
    EXPECT_EQ(run("follow-line 5\n"), Outcome::Failed);
    EXPECT_TRUE(wrote("FAILED test.script:1: follow-line: there is no level controller in the open scene")) << out.str();
}

LevelPlan planOf(std::string_view text, int level) {
    auto parsed = parseLevelPlan(text, "level" + std::to_string(level) + ".plan", level);
    if (auto* e = std::get_if<ScriptError>(&parsed)) ADD_FAILURE() << e->message();
    return std::get<LevelPlan>(std::move(parsed));
}

Script scriptOf(std::string_view text, const std::string& file) {
    auto parsed = parseScript(text, file);
    if (auto* e = std::get_if<ScriptError>(&parsed)) ADD_FAILURE() << e->message();
    return std::get<Script>(std::move(parsed));
}

TEST(AutoplayPlan, PartsAndBadLinesAreNamedByFileAndLine) {
    struct Case {
        const char* text;
        int line;
        const char* reason;
    } cases[] = {
        {"[menu]\npress\n[level]\nwait 1\n", 2, "press: missing PATH"},
        {"wait 1\n[levle]\nwait 2\n", 2, "unknown part '[levle]' (a plan has a [menu] and a [level] part)"},
        {"[level]\nwait 1\n[menu]\n  hop\n", 4, "unknown command 'hop'"},
        {"[menu]\nwait 1\n", 2, "the plan has no [level] part"},
        {"[level]\nwait-until 5 pref\n", 2, "wait-until: pref: missing KEY"},
    };
    for (const Case& c : cases) {
        auto parsed = parseLevelPlan(c.text, "level3.plan", 3);
        const auto* e = std::get_if<ScriptError>(&parsed);
        ASSERT_TRUE(e) << c.text;
        EXPECT_EQ(e->file, "level3.plan");
        EXPECT_EQ(e->line, c.line) << c.text;
        EXPECT_NE(e->reason.find(c.reason), std::string::npos) << c.text << "\n  got: " << e->message();
    }
    // Line numbers stay those of the file in each part; a file without parts is all level.
    LevelPlan plan = planOf("# a garage visit first\n[menu]\nwait 1\n\n[level]\nwait 2\nwait 3\n", 3);
    ASSERT_EQ(plan.menu.steps.size(), 1u);
    EXPECT_EQ(plan.menu.steps[0].line, 3);
    ASSERT_EQ(plan.play.steps.size(), 2u);
    EXPECT_EQ(plan.play.steps[1].line, 7);
    EXPECT_EQ(planOf("wait 1\n", 0).play.steps.size(), 1u);
}

struct PlanFolder : ::testing::Test {
    fs::path dir = fs::temp_directory_path() / ("trellis-plans-" + std::to_string(::getpid()));
    void SetUp() override {
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    void write(const char* name, std::string_view text) { std::ofstream(dir / name) << text; }
    ScriptError errorOf() {
        auto loaded = loadPlans(dir);
        const auto* e = std::get_if<ScriptError>(&loaded);
        if (!e) {
            ADD_FAILURE() << "the plans loaded";
            return {};
        }
        return *e;
    }
};

TEST_F(PlanFolder, ReadsTheStartAndTheLevelsInOrder) {
    write("start.plan", "network wifi\n");
    write("level0.plan", "[level]\nwait 1\n");
    write("level1.plan", "wait 2\n");
    write("notes.txt", "not a plan\n");
    auto loaded = loadPlans(dir);
    ASSERT_TRUE(std::holds_alternative<AutoplayPlans>(loaded)) << std::get<ScriptError>(loaded).message();
    const AutoplayPlans& plans = std::get<AutoplayPlans>(loaded);
    EXPECT_EQ(plans.start.steps.size(), 1u);
    ASSERT_EQ(plans.levels.size(), 2u);
    EXPECT_EQ(plans.find(1)->file, (dir / "level1.plan").string());
    EXPECT_EQ(plans.find(2), nullptr);
}

TEST_F(PlanFolder, BadFoldersAndFilesAreNamed) {
    EXPECT_NE(errorOf().reason.find("missing: it plays the age gate"), std::string::npos);
    EXPECT_EQ(errorOf().file, (dir / "start.plan").string());

    write("start.plan", "network wifi\nnetwork cable\n");
    ScriptError e = errorOf();
    EXPECT_EQ(e.file, (dir / "start.plan").string());
    EXPECT_EQ(e.line, 2);

    write("start.plan", "network wifi\n");
    write("level0.plan", "wait 1\n");
    write("level2.plan", "wait 1\n");
    e = errorOf();
    EXPECT_EQ(e.file, (dir / "level2.plan").string());
    EXPECT_NE(e.reason.find("there is no plan for level 1 before it (level1.plan)"), std::string::npos) << e.reason;

    fs::remove(dir / "level2.plan");
    write("level01.plan", "wait 1\n");
    e = errorOf();
    EXPECT_EQ(e.file, (dir / "level01.plan").string());
    EXPECT_NE(e.reason.find("not a plan name"), std::string::npos);

    EXPECT_NE(loadPlans(dir / "none").index(), 0u);
}

// The real game from its main menu, with plans written here.
struct AutoplayRun : testing_support::RunnerFixture {
    AutoplayRun() : RunnerFixture("autoplay", 200'000) {}
    Outcome autoplay(const AutoplayPlans& plans) {
        ScriptRunner r(t.engine(), [this] { t.driver().step(); }, transcript, 200'000);
        return runAutoplay(r, plans);
    }
};

TEST_F(AutoplayRun, AStepThatNeverCompletesStopsTheRunNamingTheLevelAndTheStep) {
    AutoplayPlans plans;
    plans.start = scriptOf("", "start.plan");
    plans.levels.push_back(planOf("[level]\nwait-until 3 active ResultCanvas/GameCompleteDialog\n", 0));
    EXPECT_EQ(autoplay(plans), Outcome::Failed);
    EXPECT_TRUE(wrote("FAILED level0.plan:2: wait-until active ResultCanvas/GameCompleteDialog: not met within 3 s "
                      "of game time (expected ResultCanvas/GameCompleteDialog active, found inactive)"))
        << out.str();
    EXPECT_TRUE(wrote("autoplay: level 0 not won after game ")) << out.str();
    EXPECT_TRUE(wrote(" in it; the bot waited for: level0.plan:2: wait-until active")) << out.str();
    // The objective screen holds the clock at the pause value, so game time crawls: the wait still
    // ends, bounded by real time at 100 times its game-time bound, long before the frame limit.
    EXPECT_LT(t.engine().time().time, 30);
    EXPECT_LT(t.engine().time().frameCount, 200'000u);
    EXPECT_TRUE(wrote("autoplay: 0 of 11 levels won")) << out.str();
}

TEST_F(AutoplayRun, AFailedStartAndALevelWithoutAPlanAreReported) {
    AutoplayPlans plans;
    plans.start = scriptOf("wait-until 2 scene Garage\n", "start.plan");
    EXPECT_EQ(autoplay(plans), Outcome::Failed);
    EXPECT_TRUE(wrote("autoplay: the start (start.plan) failed: start.plan:1: wait-until scene Garage: not met "
                      "within 2 s of game time (expected scene Garage, found scene MainMenu)"))
        << out.str();

    // Level 0 won by its walks; the game has more levels than plans.
    plans.start = scriptOf("", "start.plan");
    plans.levels.push_back(planOf("[level]\npress ObjectiveCanvas/ObjectiveScreen/OkButton\nwalk-to Level0/SchoolGate\n"
                                  "walk-to Level0/Library\nwalk-to Level0/Gym\n",
                                  0));
    EXPECT_EQ(autoplay(plans), Outcome::Failed);
    EXPECT_TRUE(wrote("autoplay: level  0 won,  game ")) << out.str();
    EXPECT_TRUE(wrote("autoplay: level 1 not played: there is no plan for it")) << out.str();
    EXPECT_TRUE(wrote("autoplay: 1 of 11 levels won")) << out.str();
}

}  // namespace
