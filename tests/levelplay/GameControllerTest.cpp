// The level controller on small fixture scenes: progression, the end of a level, opening
// animations, targets, timed events, and the ports it provides and uses.
#include <gtest/gtest.h>

#include "levelplay/GameController.h"
#include "levelplay/MapLiveNavigationSystem.h"
#include "levelplay/Timer.h"
#include "platform/widgets/Button.h"
#include "platform/widgets/Text.h"
#include "ports/BackgroundCharacters.h"
#include "ports/LevelObjects.h"
#include "ports/LevelOutcome.h"
#include "ports/Port.h"
#include "support/TestEngine.h"

using namespace engine;
using testing_support::TestEngine;

namespace {

std::filesystem::path fixtures() { return std::filesystem::path(TRELLIS_TEST_DIR) / "levelplay" / "fixtures"; }

struct Controller : ::testing::Test {
    TestEngine t{fixtures(), "levelplay"};
    Preferences& prefs = t.engine().prefs();
    HeadlessDriver& d = t.driver();

    // Opens a fixture scene and runs its first frame (the controller's start).
    GameController& open(const std::string& scene) {
        EXPECT_TRUE(t.engine().scenes().openNow(scene));
        d.step();
        EXPECT_TRUE(GameController::Instance);
        return *GameController::Instance;
    }
    GameObject* find(const std::string& path) { return t.engine().world().activeScene().findByPath(path); }
    bool active(const std::string& path) {
        GameObject* o = find(path);
        return o && o->activeInHierarchy();
    }
};

// --- progression at the end of a level ---

struct UnlockCase {
    int unlocked, selected, total;  // total < 0: "TotalLevels" absent (its default, 11)
    int unlockedAfter;
};

TEST_F(Controller, CompletingUnlocksOnlyFromTheHighestUnlockedLevelAndNeverPastTheLevelCount) {
    const UnlockCase cases[] = {
        {0, 0, -1, 1},   // first level on a fresh install
        {3, 3, 10, 4},   // the highest unlocked one
        {3, 1, 10, 3},   // replaying an earlier level
        {9, 9, 10, 10},  // the last level raises the count to TotalLevels
        {10, 9, 10, 10}, // ...and a further completion leaves it there
        {8, 8, -1, 9},   // default TotalLevels 11
        {10, 10, -1, 11}, // the last of the default count
        {11, 11, -1, 11}, // beyond the default count: unchanged
    };
    for (const UnlockCase& c : cases) {
        SCOPED_TRACE("unlocked " + std::to_string(c.unlocked) + " selected " + std::to_string(c.selected));
        TestEngine e{fixtures(), "unlock"};
        Preferences& p = e.engine().prefs();
        p.setInt("UnlockedLevelsCount", c.unlocked);
        p.setInt("SelectedLevel", c.selected);
        if (c.total >= 0) p.setInt("TotalLevels", c.total);
        p.setInt("TotalCoins", 250);
        ASSERT_TRUE(e.engine().scenes().openNow("Levels"));
        e.driver().step();
        GameController::Instance->LevelCompleted();
        EXPECT_EQ(p.getInt("UnlockedLevelsCount", -1), c.unlockedAfter);
        EXPECT_EQ(p.getInt("TotalCoins", -1), 1250);
    }
}

TEST_F(Controller, SuccessPausesShowsTheDialogAndOpensTheResultSceneFourRealSecondsLater) {
    GameController& gc = open("Levels");
    gc.objectiveOkClickListener();
    gc.LevelCompleted();
    EXPECT_DOUBLE_EQ(t.engine().time().timeScale, 0.01f);
    EXPECT_TRUE(active("Complete"));
    EXPECT_FALSE(active("Failed"));
    EXPECT_EQ(GameController::levelCompleteStatus, LevelCompleteStatus::Successful);

    d.step(239);
    EXPECT_EQ(t.engine().scenes().activeSceneName(), "Levels");
    d.step();
    EXPECT_EQ(t.engine().scenes().activeSceneName(), "GameComplete");
    d.step();
    EXPECT_EQ(find("Result")->getComponent<Text>()->text, "Level Complete");
}

TEST_F(Controller, FailureChangesNoProgressAndShowsTheFailureInTheResultScene) {
    prefs.setInt("UnlockedLevelsCount", 0);
    GameController& gc = open("Levels");
    gc.levelFailed();
    EXPECT_DOUBLE_EQ(t.engine().time().timeScale, 0.01f);
    EXPECT_TRUE(active("Failed"));
    EXPECT_EQ(prefs.getInt("UnlockedLevelsCount", -1), 0);
    EXPECT_FALSE(prefs.hasKey("TotalCoins"));
    d.advanceReal(4);
    EXPECT_EQ(t.engine().scenes().activeSceneName(), "GameComplete");
    d.step();
    EXPECT_EQ(find("Result")->getComponent<Text>()->text, "Level Failed");
}

TEST_F(Controller, ALevelEndsOnceSoALateSecondEndNeitherPaysAgainNorChangesTheResult) {
    GameController& gc = open("Levels");
    gc.LevelCompleted();
    gc.LevelCompleted();
    gc.levelFailed();
    EXPECT_EQ(prefs.getInt("TotalCoins", 0), 1000);
    EXPECT_EQ(GameController::levelCompleteStatus, LevelCompleteStatus::Successful);
    EXPECT_FALSE(active("Failed"));
}

TEST_F(Controller, TheDelayedFormsEndTheLevelAfterTheirGameTime) {
    GameController& gc = open("Levels");
    gc.objectiveOkClickListener();  // time at 1
    const OpInfo* after = classInfoOf<GameController>()->op("levelFailedAfter");
    ASSERT_NE(after, nullptr);
    after->call(gc, ArgValue{1.5f});
    d.advanceGame(1.45);
    EXPECT_FALSE(gc.hasLevelEnded());
    d.advanceGame(0.06);
    EXPECT_TRUE(gc.hasLevelEnded());
    EXPECT_EQ(GameController::levelCompleteStatus, LevelCompleteStatus::Fail);
}

// --- start of play ---

TEST_F(Controller, PlayStartsInTheFirstFrameWithoutAnOpeningAnimation) {
    GameController& gc = open("Levels");
    EXPECT_EQ(gc.currentLevelNo, 0);
    EXPECT_TRUE(active("Player"));
    EXPECT_TRUE(active("PlayerCamera"));
    EXPECT_TRUE(active("L0"));
    EXPECT_FALSE(active("L1"));
    EXPECT_FALSE(active("L2"));
    EXPECT_TRUE(active("Extras/On"));
    EXPECT_FALSE(active("Extras/Off"));
    EXPECT_EQ(prefs.getInt("StartingAnim0", 0), 1);
    // The vehicle is placed on the level's pose, the level timer started with its minutes.
    EXPECT_EQ(find("Player")->transform().position(), (Vec3{1, 0, 2}));
    EXPECT_FLOAT_EQ(Timer::Instance->CurrentTime, 120);
    // The objective screen is up at the paused time scale until accepted.
    EXPECT_TRUE(active("Objective"));
    EXPECT_EQ(find("Objective/Text")->getComponent<Text>()->text, "Go");
    EXPECT_DOUBLE_EQ(t.engine().time().timeScale, 0.01f);
    gc.objectiveOkClickListener();
    EXPECT_FALSE(active("Objective"));
    EXPECT_TRUE(active("L0/Accepted"));
    EXPECT_DOUBLE_EQ(t.engine().time().timeScale, 1.0);
}

TEST_F(Controller, TheSkipButtonIsOfferedFromTheSecondViewingOfAnOpeningAnimation) {
    for (int viewing = 1; viewing <= 2; ++viewing) {
        SCOPED_TRACE("viewing " + std::to_string(viewing));
        TestEngine e{fixtures(), "skip"};
        if (viewing == 2) e.engine().prefs().setInt("StartingAnim1", 1);
        e.engine().prefs().setInt("SelectedLevel", 1);
        ASSERT_TRUE(e.engine().scenes().openNow("Levels"));
        e.driver().step();
        Scene& s = e.engine().world().activeScene();
        EXPECT_TRUE(s.findByPath("L1/Opening")->activeInHierarchy());
        EXPECT_FALSE(s.findByPath("Player")->activeInHierarchy());  // hidden while it plays
        EXPECT_EQ(s.findByPath("Skip")->activeInHierarchy(), viewing == 2);
        if (viewing == 1) {
            // The first viewing ends by itself (its end calls EndStartingAnim) and is then marked seen.
            GameController::Instance->EndStartingAnim();
        } else {
            ASSERT_TRUE(s.findByPath("Skip")->getComponent<Button>()->press());
        }
        EXPECT_FALSE(s.findByPath("L1/Opening")->activeInHierarchy());
        EXPECT_FALSE(s.findByPath("Skip")->activeInHierarchy());
        EXPECT_TRUE(s.findByPath("Player")->activeInHierarchy());
        EXPECT_TRUE(s.findByPath("L1/Script")->activeInHierarchy());
        EXPECT_EQ(e.engine().prefs().getInt("StartingAnim1", 0), 1);
    }
}

TEST_F(Controller, ASelectedLevelBeyondTheSceneIsClampedWithALoggedError) {
    const std::pair<int, int> cases[] = {{7, 2}, {-3, 0}};
    for (auto [stored, played] : cases) {
        TestEngine e{fixtures(), "clamp"};
        e.engine().prefs().setInt("SelectedLevel", stored);
        ASSERT_TRUE(e.engine().scenes().openNow("Levels"));
        e.driver().step();
        EXPECT_EQ(GameController::Instance->currentLevelNo, played);
        EXPECT_TRUE(e.logged("SelectedLevel " + std::to_string(stored) + " is outside the 3 levels"));
    }
}

TEST_F(Controller, FreeModeUsesItsOwnTreeWithTheLevelRootsOff) {
    prefs.setInt("FreeMode", 1);
    open("Levels");
    EXPECT_TRUE(active("Free"));
    EXPECT_FALSE(active("L0"));
    EXPECT_EQ(find("Player")->transform().position(), (Vec3{0, 0, 50}));
}

// --- targets ---

TEST_F(Controller, ReachingTargetsMovesTheLineOnHidesItOnAFlaggedTargetAndAtTheLast) {
    GameController& gc = open("Levels");
    MapLiveNavigationSystem& nav = *gc.navigationSystem;
    EXPECT_TRUE(nav.istoShowHelp);
    EXPECT_EQ(nav.target.get(), find("L0/A"));

    gc.reachedCurrentTarget();  // A hides the line on reach; B waits for showCurrentHelp
    EXPECT_FALSE(nav.istoShowHelp);
    EXPECT_EQ(gc.currentMapTargetIndex, 1);
    EXPECT_EQ(nav.target.get(), find("L0/A"));
    gc.showCurrentHelp();
    EXPECT_TRUE(nav.istoShowHelp);
    EXPECT_EQ(nav.target.get(), find("L0/B"));

    gc.reachedCurrentTarget();
    EXPECT_TRUE(nav.istoShowHelp);
    EXPECT_EQ(nav.target.get(), find("L0/C"));
    EXPECT_EQ(gc.currentMapTargetIndex, 2);

    gc.reachedCurrentTarget();  // the last: hidden, index stays
    EXPECT_FALSE(nav.istoShowHelp);
    EXPECT_EQ(gc.currentMapTargetIndex, 2);
}

// --- cut-scenes ---

TEST_F(Controller, TheTimelineAndThePlayerHandControlToEachOther) {
    GameController& gc = open("Levels");
    gc.objectiveOkClickListener();
    World& w = t.engine().world();
    GameObject* cutScene = w.createObject("CutScene");
    TimelinePlayer* director = cutScene->addComponent<TimelinePlayer>();
    director->duration = 10;
    director->play();
    gc.director = director;
    GameObject* brain = w.createObject("Brain");
    brain->setTag("Brain");
    d.advanceGame(3);

    gc.PauseTimeLine();  // the player takes over
    EXPECT_EQ(director->state(), TimelineState::Paused);
    EXPECT_FALSE(brain->activeSelf());
    EXPECT_TRUE(active("Player"));
    EXPECT_FLOAT_EQ(Timer::Instance->CurrentTime, 120);  // the level time, started again
    EXPECT_TRUE(gc.navigationSystem->istoShowHelp);

    gc.ResumeTimeLine();  // and hands back
    EXPECT_EQ(director->state(), TimelineState::Playing);
    EXPECT_TRUE(brain->activeSelf());
    EXPECT_FALSE(active("Player"));
    EXPECT_FALSE(active("PlayerCamera"));
}

// --- timed events ---

TEST_F(Controller, TimedEventsWaitCumulativelyInGameTime) {
    GameController& gc = open("Levels");
    gc.objectiveOkClickListener();
    GameObject* a = t.engine().world().createObject("A");
    GameObject* b = t.engine().world().createObject("B");
    a->setActive(false);
    std::vector<GameplayEvent> events(2);
    events[0].Time = 1;
    events[0].ObjectsToEnable = {a};
    events[1].Time = 2;
    events[1].ObjectsToEnable = {b};
    events[1].ObjectsToDisable = {a};
    b->setActive(false);
    gc.InvokeGameEvent(events);

    const double start = t.engine().time().time;
    auto at = [&](GameObject* o) {
        d.stepUntil([&] { return o->activeSelf(); }, 1000);
        return t.engine().time().time - start;
    };
    EXPECT_NEAR(at(a), 1.0, 1.0 / 60 + 1e-9);
    EXPECT_NEAR(at(b), 3.0, 1.0 / 60 + 1e-9);  // 1 + 2, not 2
    EXPECT_FALSE(a->activeSelf());
}

// --- ports ---

TEST_F(Controller, ItEndsTheLevelForWhoeverAsksThroughTheOutcomePortUntilItsSceneCloses) {
    GameController& gc = open("Levels");
    ports::LevelOutcome* outcome = ports::get<ports::LevelOutcome>();
    ASSERT_EQ(outcome, static_cast<ports::LevelOutcome*>(&gc));
    outcome->levelFailed();
    EXPECT_EQ(GameController::levelCompleteStatus, LevelCompleteStatus::Fail);
    // The result scene has no controller: nobody may reach the one that went with its scene.
    d.advanceReal(4);
    ASSERT_EQ(t.engine().scenes().activeSceneName(), "GameComplete");
    EXPECT_EQ(ports::get<ports::LevelOutcome>(), nullptr);
}

TEST_F(Controller, ItOffersItsTouchPadAndDiscoThroughTheLevelObjectsPortWhileItLives) {
    GameController& gc = open("Levels");
    ports::LevelObjects* objects = ports::get<ports::LevelObjects>();
    ASSERT_EQ(objects, static_cast<ports::LevelObjects*>(&gc));
    EXPECT_EQ(objects->touchPadObject(), gc.touchPad.get());
    EXPECT_EQ(objects->discoObject(), gc.Disco.get());
    gc.touchPad = find("Complete");
    EXPECT_EQ(objects->touchPadObject(), find("Complete"));
    t.engine().world().destroy(gc.gameObject());
    d.step();
    EXPECT_EQ(ports::get<ports::LevelObjects>(), nullptr);
}

TEST_F(Controller, WithoutACharacterSpawnerTheLevelIsPreparedWithNoCrowd) {
    GameController& gc = open("Levels");  // its level has a tagged spawn tree, its scene no spawner
    EXPECT_EQ(ports::get<ports::BackgroundCharacters>(), nullptr);
    EXPECT_EQ(t.engine().world().find("Students Instantiate Clones"), nullptr);
    gc.DisableParentClone();
    EXPECT_TRUE(active("L0"));
    EXPECT_TRUE(t.errors.empty()) << t.errors.front();
}

}  // namespace
