// Level progress: the unlock rule of a completed level, the video unlock, selecting a level within
// the levels there are; and the shipped content, where level selection must offer exactly the
// levels the gameplay scene holds.
#include <gtest/gtest.h>

#include <climits>

#include "levelplay/GameController.h"
#include "platform/widgets/Button.h"
#include "platform/widgets/Text.h"
#include "shell/menus/GameCompleteButtonHandler.h"
#include "shell/menus/GamePlayButtonHandler.h"
#include "shell/menus/LevelManager.h"
#include "shell/menus/ObjectiveOnLevelSelection.h"
#include "shell/menus/SelectionScreensManager.h"
#include "shell/progress/LevelProgress.h"
#include "support/TestEngine.h"

using namespace engine;
using testing_support::TestEngine;
using Trellis::LevelProgress;

namespace {

struct CompletionCase {
    int completed, unlocked, total;
    int after;
};

TEST(LevelCompletion, UnlocksTheNextOnlyFromTheHighestUnlockedAndNeverPastTheTotal) {
    const CompletionCase cases[] = {
        {0, 0, 3, 1},                          // the first level of a fresh install
        {1, 1, 3, 2},                          // the highest unlocked
        {2, 2, 3, 3},                          // the last level raises the count to the total
        {2, 3, 3, 3},                          // ...and replaying it leaves it there
        {3, 3, 3, 3},                          // a count at the total never passes it
        {0, 2, 3, 2},                          // replaying an earlier level
        {2, 1, 3, 1},                          // a level beyond the highest unlocked (a stale store)
        {5, 5, 3, 5},                          // a count already past the total is left alone
        {0, 0, 0, 0},                          // no levels
        {INT_MAX, INT_MAX, INT_MAX, INT_MAX},  // no wrap at the top of the range
    };
    for (const CompletionCase& c : cases)
        EXPECT_EQ(LevelProgress::unlockedAfterCompleting(c.completed, c.unlocked, c.total), c.after)
            << "completed " << c.completed << ", unlocked " << c.unlocked << ", total " << c.total;
}

TEST(LevelCompletion, StoresTheUnlockAndPaysTheRewardThroughTheWallet) {
    TestEngine t;
    Preferences& p = t.engine().prefs();
    p.setInt("TotalLevels", 3);
    p.setInt("SelectedLevel", 2);
    p.setInt("UnlockedLevelsCount", 2);
    p.setInt("TotalCoins", INT_MAX - 5);
    EXPECT_TRUE(LevelProgress::levelCompleted(1000));
    EXPECT_EQ(p.getInt("UnlockedLevelsCount"), 3);
    EXPECT_EQ(p.getInt("TotalCoins"), INT_MAX);  // saturated, not wrapped
    EXPECT_FALSE(LevelProgress::levelCompleted(1000));
    EXPECT_EQ(p.getInt("UnlockedLevelsCount"), 3);
    // A negative reward is refused by the wallet; the unlock rule still holds.
    p.setInt("UnlockedLevelsCount", 2);
    EXPECT_TRUE(LevelProgress::levelCompleted(-1000));
    EXPECT_EQ(p.getInt("TotalCoins"), INT_MAX);
    EXPECT_EQ(t.errors.size(), 1u);
}

constexpr int kAbsent = INT_MIN;

struct VideoCase {
    const char* what;
    int level, unlocked, stored;  // stored: "AdCounter" + level, or kAbsent
    bool counted, unlocks;
    int left;
};

TEST(VideoUnlock, OnlyTheLevelRightAfterTheHighestUnlockedCountsVideos) {
    const VideoCase cases[] = {
        {"first video of three", 1, 0, kAbsent, true, false, 2},
        {"the last video", 1, 0, 1, true, true, 0},
        {"a count hand-edited below zero still unlocks", 1, 0, -4, true, true, -5},
        {"a level further ahead", 2, 0, kAbsent, false, false, 3},
        {"a level already unlocked", 0, 0, kAbsent, false, false, 3},
        {"past the level count", 3, 2, kAbsent, false, false, 3},
        {"a count at the top of the range", 0, INT_MAX, kAbsent, false, false, 3},
    };
    for (const VideoCase& c : cases) {
        SCOPED_TRACE(c.what);
        TestEngine t;
        Preferences& p = t.engine().prefs();
        p.setInt("TotalLevels", 3);
        p.setInt("UnlockedLevelsCount", c.unlocked);
        const std::string counter = "AdCounter" + std::to_string(c.level);
        if (c.stored != kAbsent) p.setInt(counter, c.stored);
        const LevelProgress::VideoReward r = LevelProgress::videoWatched(c.level, 3);
        EXPECT_EQ(r.counted, c.counted);
        EXPECT_EQ(r.unlocked, c.unlocks);
        EXPECT_EQ(LevelProgress::videosLeft(c.level, 3), c.left);
        EXPECT_EQ(p.getInt("UnlockedLevelsCount"), c.unlocks ? c.level : c.unlocked);
        EXPECT_EQ(p.hasKey(counter), c.counted || c.stored != kAbsent);
    }
}

TEST(LevelSelect, ALevelOutsideTheLevelsThereAreIsRefused) {
    TestEngine t;
    Preferences& p = t.engine().prefs();
    p.setInt("TotalLevels", 3);
    p.setInt("SelectedLevel", 1);
    for (int level : {3, 9, -1}) {
        EXPECT_FALSE(LevelProgress::selectLevel(level)) << level;
        EXPECT_EQ(p.getInt("SelectedLevel"), 1) << level;
    }
    EXPECT_EQ(t.errors.size(), 3u);
    EXPECT_TRUE(t.logged("LevelProgress: level 3 is outside the 3 levels; not selected"));
    EXPECT_TRUE(LevelProgress::selectLevel(2));
    EXPECT_EQ(p.getInt("SelectedLevel"), 2);
}

// With "TotalLevels" absent (a gameplay scene opened without a visit of level selection) every
// reader takes the key's one default: the in-level buttons, the result screen and the completion
// rule agree on the count.
TEST(LevelSelect, EveryReaderOfTheLevelCountTakesTheSameDefault) {
    TestEngine t;
    World& w = t.engine().world();
    auto* inLevel = w.createObject("InLevel")->addComponent<Trellis::GamePlayButtonHandler>();
    auto* result = w.createObject("Result")->addComponent<Trellis::GameCompleteButtonHandler>();
    t.driver().step();
    const int total = LevelProgress::totalLevels();
    EXPECT_EQ(inLevel->totalLevels, total);
    EXPECT_EQ(result->totalLevels, total);
    t.engine().prefs().setInt("UnlockedLevelsCount", total - 1);
    t.engine().prefs().setInt("SelectedLevel", total - 1);
    LevelProgress::levelCompleted(0);
    EXPECT_EQ(LevelProgress::unlockedCount(), total);
    EXPECT_EQ(LevelProgress::selectNextLevel(result->totalLevels), total - 1);
}

// --- the shipped content ---

struct Content : ::testing::Test {
    TestEngine t{defaultAssetRoot(), "content"};
    HeadlessDriver& d = t.driver();

    template <class T>
    T& only(const std::string& scene) {
        EXPECT_TRUE(t.engine().scenes().openNow(scene));
        T* found = t.engine().world().findObjectOfType<T>();
        EXPECT_NE(found, nullptr) << scene;
        return *found;
    }
};

TEST_F(Content, LevelSelectionOffersExactlyTheLevelsOfTheGameplayScene) {
    const std::size_t pictures = only<Trellis::LevelManager>("LevelSelection").levelsArray.size();
    const std::vector<std::string> objectives = only<ObjectiveOnLevelSelection>("LevelSelection").levelObjectives;
    const int freeModeAt = only<Trellis::SelectionScreensManager>("LevelSelection").levelToUnlockForFreeMode;
    const GameController& gc = only<GameController>("GamePlay");
    ASSERT_FALSE(gc.levelInfo.empty());
    EXPECT_EQ(pictures, gc.levelInfo.size()) << "level pictures of LevelSelection vs levels of GamePlay";
    ASSERT_EQ(objectives.size(), gc.levelInfo.size()) << "objectives of LevelSelection vs levels of GamePlay";
    for (std::size_t i = 0; i < objectives.size(); ++i)
        EXPECT_EQ(objectives[i], gc.levelInfo[i].objectiveInfo.objectiveText) << "level " << i;
    // Free mode must be reachable: "UnlockedLevelsCount" never passes the level count.
    EXPECT_LE(freeModeAt, static_cast<int>(gc.levelInfo.size()));
}

// The notice of a locked free mode names what it waits for: the scene's count, and "all" only
// while that is every level (it once said "all 3" with ten levels offered).
TEST_F(Content, TheFreeModeNoticeNamesTheLevelsFreeModeWaitsFor) {
    const int freeModeAt = only<Trellis::SelectionScreensManager>("LevelSelection").levelToUnlockForFreeMode;
    const engine::GameObject* notice = t.engine().world().activeScene().findByPath("Canvas/FreeModeNotice/NoticeText");
    ASSERT_NE(notice, nullptr);
    const std::string text = notice->getComponent<engine::Text>()->text;
    EXPECT_NE(text.find(" " + std::to_string(freeModeAt) + " levels"), std::string::npos) << text;
    const GameController& gc = only<GameController>("GamePlay");
    if (text.find("all ") != std::string::npos) {
        EXPECT_EQ(freeModeAt, static_cast<int>(gc.levelInfo.size())) << text;
    }
}

// Each level the pager offers is the level the gameplay scene then plays, none replaced by another.
TEST_F(Content, EveryOfferedLevelIsTheOneThatIsPlayed) {
    t.engine().prefs().setInt("UnlockedLevelsCount", INT_MAX);  // everything open
    ASSERT_TRUE(t.engine().scenes().openNow("LevelSelection"));
    d.step();
    const int offered = static_cast<int>(Trellis::LevelManager::Instance->levelsArray.size());
    for (int level = 0; level < offered; ++level) {
        SCOPED_TRACE(level);
        ASSERT_TRUE(t.engine().scenes().openNow("LevelSelection"));
        t.engine().setTimeScale(1);  // the level left behind was paused by its objective screen
        d.step();
        Trellis::LevelManager& pager = *Trellis::LevelManager::Instance;
        while (pager.currentIndex < level) pager.next();
        while (pager.currentIndex > level) pager.prev();
        ASSERT_EQ(pager.currentIndex, level);
        ASSERT_TRUE(t.engine().world().find("Canvas/LevelSelectionPanel/StartButton")->getComponent<Button>()->press());
        ASSERT_TRUE(d.stepUntil([&] { return t.engine().scenes().activeSceneName() == "GamePlay"; }, 60 * 10));
        d.step();
        ASSERT_TRUE(GameController::Instance);
        EXPECT_EQ(GameController::Instance->currentLevelNo, level);
    }
    EXPECT_TRUE(t.errors.empty()) << t.errors.front();
}

}  // namespace
