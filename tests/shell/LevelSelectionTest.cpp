// Level selection on the project's own scene (three levels, as the gameplay scene holds): the
// pager's first level, locks and the video button, unlocking by rewarded videos, starting a level,
// the game modes; and the level-details asset's unlock keys.
#include <gtest/gtest.h>

#include <optional>

#include "platform/widgets/Button.h"
#include "platform/widgets/Image.h"
#include "platform/widgets/Text.h"
#include "shell/menus/LevelManager.h"
#include "shell/menus/LevelSelectionDetails.h"
#include "support/FakePorts.h"
#include "support/TestEngine.h"

using namespace engine;
using testing_support::TestEngine;
using Trellis::LevelManager;

namespace {

// The later layers' long-lived objects: analytics, the rewarded flow and the app-open manager.
struct LaterLayers {
    // All three fakes write to the same journal, so it keeps the order of calls across the ports.
    explicit LaterLayers(fakes::Journal& j) : analytics(j), rewarded(j), appOpen(j) {}
    fakes::FakeAnalytics analytics;
    fakes::FakeRewardedFlow rewarded;
    fakes::FakeAppOpenAds appOpen;
};

// Ends in a slash, so an object's name can be appended directly.
const std::string kPanel = "Canvas/LevelSelectionPanel/";

struct Selection : ::testing::Test {
    TestEngine t{defaultAssetRoot(), "selection"};
    HeadlessDriver& d = t.driver();
    fakes::Journal calls;
    // Declared after calls, so the fakes are destroyed before the journal they write to. Empty
    // unless a test asks for it, which lets the other tests run with no such layer present.
    std::optional<LaterLayers> later;

    void withLaterLayers() { later.emplace(calls); }
    fakes::Journal posted() const { return fakes::only(calls, "PostEvent"); }
    // Opening the scene is followed by one frame, after which the pager shows its first level.
    // Preferences and fakes that the start should see have to be set before this call.
    void open() {
        ASSERT_TRUE(t.engine().scenes().openNow("LevelSelection"));
        d.step();
        ASSERT_NE(LevelManager::Instance.get(), nullptr);
    }
    LevelManager& pager() { return *LevelManager::Instance; }
    GameObject* find(const std::string& path) { return t.engine().world().activeScene().findByPath(path); }
    // An absent object counts as inactive.
    bool active(const std::string& path) {
        GameObject* o = find(path);
        return o && o->activeInHierarchy();
    }
    // Goes through the button itself and requires press() to accept, so a test can't use a button
    // that refuses. The asserts leave only this helper; the calling test carries on.
    void press(const std::string& path) {
        GameObject* o = find(path);
        ASSERT_NE(o, nullptr) << path;
        ASSERT_TRUE(o->getComponent<Button>()->press()) << path;
    }
    // The path must exist and carry a Text, as neither is checked here.
    std::string text(const std::string& path) { return find(path)->getComponent<Text>()->text; }
    std::string caption() { return text(kPanel + "WatchVideoButton/Label"); }
    Preferences& prefs() { return t.engine().prefs(); }
    // The index of the last level offered, from a visit whose preferences are then forgotten.
    int lastLevel() {
        open();
        const int last = static_cast<int>(pager().levelsArray.size()) - 1;
        // A visit writes "SelectedLevel", "FreeMode" and "TotalLevels", which would otherwise leak
        // into the test that asked for the number.
        prefs().deleteAll();
        return last;
    }
};

TEST(PagerFirstLevel, HighestUnlockedElseAfterTheLastPlayedWrapping) {
    struct Case {
        int unlocked, levels, lastPlayed, shown;
    };
    // unlocked is the 0-based highest open level, so 9 of 10 means all are open. Then the level
    // after the last played is shown: 4 gives 5, and 9 gives 10, which wraps to 0. A last played
    // level outside the list gives 0 as well: for 40 a bare (40 + 1) % 10 would give 1.
    const Case cases[] = {
        {0, 10, 0, 0},     // fresh install
        {3, 10, 7, 3},     // some unlocked: the highest, whatever was played
        {8, 10, 2, 8},     // one short of all
        {9, 10, 4, 5},     // all unlocked: after the last played
        {9, 10, 9, 0},     // ... wrapping after the last level
        {9, 10, -1, 0},
        {12, 10, 0, 1},    // beyond the list counts as all unlocked
        {-3, 10, 0, 0},    // out of range below: the first level
        {9, 10, 40, 0},
        {0, 1, 0, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LevelManager::firstLevelToShow(c.unlocked, c.levels, c.lastPlayed), c.shown)
            << c.unlocked << " " << c.levels << " " << c.lastPlayed;
}

TEST_F(Selection, OpensOnTheFirstLevelOfEachSituation) {
    struct Case {
        int unlocked;    // -1: fresh install
        int lastPlayed;  // -1: key absent
        int shown;
    };
    // The shipped list's length: every level unlocked is "UnlockedLevelsCount" = last.
    open();
    const int levels = static_cast<int>(pager().levelsArray.size());
    const int last = levels - 1;
    // With at least three levels, an unlocked index of 1 is a partly open list and not yet the
    // all-unlocked case.
    ASSERT_GE(levels, 3);
    // Preferences carry over from one case to the next and -1 only skips the write, so the fresh
    // install has to come first.
    for (const Case c : {Case{-1, -1, 0}, Case{1, 0, 1}, Case{last, last, 0}, Case{last, 0, 1}}) {
        if (c.unlocked >= 0) prefs().setInt("UnlockedLevelsCount", c.unlocked);
        if (c.lastPlayed >= 0) prefs().setInt("LastPlayedLevel", c.lastPlayed);
        // Leftovers of an earlier visit: with 6 and 1 stored beforehand, the zeros expected below
        // can only come from the reset at the scene's start.
        prefs().setInt("SelectedLevel", 6);
        prefs().setInt("FreeMode", 1);
        open();
        EXPECT_EQ(pager().currentIndex, c.shown) << c.unlocked;
        EXPECT_EQ(text(kPanel + "LevelNumber"), "Level " + std::to_string(c.shown + 1));
        // Compared with the pager's own list, so the check holds whatever pictures the scene
        // ships.
        EXPECT_EQ(find(kPanel + "LevelPicture")->getComponent<Image>()->sprite, pager().levelsArray[c.shown]);
        EXPECT_TRUE(active(kPanel + "StartButton"));
        // Every visit starts from level 0 in level mode and recounts the levels.
        EXPECT_EQ(prefs().getInt("SelectedLevel", -1), 0);
        EXPECT_EQ(prefs().getInt("FreeMode", -1), 0);
        EXPECT_EQ(prefs().getInt("TotalLevels"), levels);
    }
    EXPECT_TRUE(t.errors.empty());
}

TEST_F(Selection, FreshInstallLocksEveryLevelButTheFirstAndOffersVideosForTheNext) {
    open();
    const int levels = static_cast<int>(pager().levelsArray.size());
    // Walks the whole list with the real button. Nothing is stored as unlocked, so level 0 is
    // open, level 1 is the one that videos can unlock, and from level 2 on there is only the lock.
    for (int i = 0; i < levels; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(pager().currentIndex, i);
        EXPECT_EQ(active(kPanel + "StartButton"), i == 0);
        EXPECT_EQ(active(kPanel + "LockImage"), i > 0);
        EXPECT_EQ(active(kPanel + "WatchVideoButton"), i == 1);
        EXPECT_EQ(active(kPanel + "PrevButton"), i > 0);
        EXPECT_EQ(active(kPanel + "NextButton"), i < levels - 1);
        EXPECT_EQ(text(kPanel + "LevelNumber"), "Level " + std::to_string(i + 1));
        // The last level hides NextButton, so the walk must not press it there.
        if (i < levels - 1) press(kPanel + "NextButton");
    }
    pager().next();  // past the end by name: stays on the last level
    EXPECT_EQ(pager().currentIndex, levels - 1);
    press(kPanel + "PrevButton");
    EXPECT_EQ(pager().currentIndex, levels - 2);
}

TEST_F(Selection, TheObjectiveFollowsTheShownLevel) {
    open();
    // The literals are the scene's own objectives for levels 0 and 1; editing that content means
    // editing them here.
    EXPECT_EQ(text(kPanel + "ObjectiveText"), "Walk to the school gate, return your book at the library, then go to the gym.");
    press(kPanel + "NextButton");
    EXPECT_EQ(text(kPanel + "ObjectiveText"), "The bus leaves in 15 seconds. Hurry to the bus stop!");
}

TEST_F(Selection, ThreeVideosUnlockTheNextLevelCountingDownOnTheButton) {
    withLaterLayers();
    open();
    press(kPanel + "NextButton");
    // Opening the scene makes calls of its own, such as releasing the app-open hold, and the next
    // check compares the whole journal.
    calls.clear();
    press(kPanel + "WatchVideoButton");
    EXPECT_EQ(calls, fakes::Journal{"ShowLevelUnlockRewarded()"});
    // The request alone changes nothing: only a completed video counts.
    EXPECT_EQ(caption(), "Watch 3 Videos To Unlock");

    // The number is the videos still to watch, 3 - 1 = 2 after the first; at one left the caption
    // drops it.
    const char* captions[] = {"Watch 2 Videos To Unlock", "Watch Video To Unlock"};
    for (const char* expected : captions) {
        // Reports a completed video directly. It applies to the level shown at that moment, here
        // level 1.
        pager().levelUnlockByVideo();
        EXPECT_EQ(caption(), expected);
        EXPECT_TRUE(active(kPanel + "WatchVideoButton"));
        EXPECT_EQ(prefs().getInt("UnlockedLevelsCount"), 0);
    }
    pager().levelUnlockByVideo();
    EXPECT_EQ(prefs().getInt("UnlockedLevelsCount"), 1);
    // The counter holds the videos left, not those watched: absent stands for 3, then 2, 1 and 0.
    // Reaching 0 is what raised the unlocked count from 0 to 1.
    EXPECT_EQ(prefs().getInt("AdCounter1", -1), 0);
    EXPECT_TRUE(active(kPanel + "StartButton"));
    EXPECT_FALSE(active(kPanel + "LockImage"));
    EXPECT_FALSE(active(kPanel + "WatchVideoButton"));
    // The shown level's 0-based index, after each watched video.
    EXPECT_EQ(posted(), fakes::Journal(3, "PostEvent(Watch_Video_Success, 1, Unlocked)"));

    // The level after it is now the one offered, with a count of its own.
    press(kPanel + "NextButton");
    // The counter's key carries the level index, so level 2 starts from three again although level
    // 1 has used up its own.
    EXPECT_TRUE(active(kPanel + "WatchVideoButton"));
    EXPECT_EQ(caption(), "Watch 3 Videos To Unlock");
}

TEST_F(Selection, WatchedVideosStayCountedAcrossVisits) {
    // Stored as videos left, so 2 means that one of the three has been watched.
    prefs().setInt("AdCounter1", 2);
    open();
    press(kPanel + "NextButton");
    EXPECT_EQ(caption(), "Watch 2 Videos To Unlock");
    // A new visit must read the stored value again. With 1 left, a single further video brings the
    // counter to 0 and unlocks the level.
    prefs().setInt("AdCounter1", 1);
    open();
    press(kPanel + "NextButton");
    EXPECT_EQ(caption(), "Watch Video To Unlock");
    pager().levelUnlockByVideo();
    EXPECT_EQ(prefs().getInt("UnlockedLevelsCount"), 1);
}

TEST_F(Selection, AVideoRewardWhileAnotherLevelIsShownUnlocksNothing) {
    // Analytics has to be present here, or the empty list of posted events at the end would prove
    // nothing.
    withLaterLayers();
    open();  // on level 0, unlocked; level 1 is the one videos unlock
    // Both sides of the one level that can count: 0 is already open and 2 is too far ahead.
    for (int shown : {0, 2}) {
        while (pager().currentIndex < shown) pager().next();
        while (pager().currentIndex > shown) pager().prev();
        pager().levelUnlockByVideo();
        EXPECT_EQ(prefs().getInt("UnlockedLevelsCount"), 0) << shown;
        // Not even a counter is written, so a misplaced reward can't shorten that level's wait
        // later.
        EXPECT_FALSE(prefs().hasKey("AdCounter" + std::to_string(shown))) << shown;
    }
    EXPECT_TRUE(posted().empty());
}

// No fakes are installed, so the ports have nobody behind them. The request is then dropped
// without an error and the count stays at three.
TEST_F(Selection, WithoutTheLaterLayersTheVideoButtonAndStartDoNoHarm) {
    open();
    press(kPanel + "NextButton");
    press(kPanel + "WatchVideoButton");
    EXPECT_EQ(caption(), "Watch 3 Videos To Unlock");
    EXPECT_TRUE(t.errors.empty());
}

TEST_F(Selection, StartingALevelStoresItAndGoesThroughLoadingToGamePlay) {
    const int last = lastLevel();
    withLaterLayers();
    // The last index as the unlocked count means everything is open. With level 0 last played, the
    // pager opens on level 1, and one press of NextButton leads to level 2.
    prefs().setInt("UnlockedLevelsCount", last);
    prefs().setInt("LastPlayedLevel", 0);
    open();  // every level unlocked: the one after the last played
    press(kPanel + "NextButton");
    EXPECT_EQ(pager().currentIndex, 2);
    press(kPanel + "StartButton");
    // The choice is stored during the press, while the scene changes only in the next frame.
    // "SceneToLoad" names the final target, and the Loading scene comes in between.
    EXPECT_EQ(prefs().getInt("SelectedLevel"), 2);
    EXPECT_EQ(prefs().getInt("LastPlayedLevel"), 2);
    EXPECT_EQ(prefs().getString("SceneToLoad"), "GamePlay");
    // Level index 2 is posted as 3, unlike the video event, which carries the 0-based index.
    EXPECT_EQ(posted(), fakes::Journal{"PostEvent(LevelSelect, 3, Select)"});  // 1-based
    d.step();
    EXPECT_EQ(t.engine().scenes().activeSceneName(), "Loading");
}

TEST_F(Selection, ALockedLevelIsNotStartedByName) {
    open();
    pager().next();
    // Called directly because StartButton is hidden on a locked level; the method has to check the
    // lock itself.
    pager().selectLevel();
    // The 0 was written by the visit, so the refused start has left it alone.
    EXPECT_EQ(prefs().getInt("SelectedLevel"), 0);
    EXPECT_FALSE(prefs().hasKey("LastPlayedLevel"));
    EXPECT_TRUE(t.logged("LevelManager: level 1 is locked; not started"));
    // Scene changes take effect in the next frame, so one has to pass before the scene is known to
    // have stayed.
    d.step();
    EXPECT_EQ(t.engine().scenes().activeSceneName(), "LevelSelection");
}

// The scene opens free mode once every level is done ("UnlockedLevelsCount" reaches the count).
TEST_F(Selection, FreeModeOpensOnceEveryLevelIsDoneAndShowsTheNoticeBefore) {
    struct Case {
        int unlocked;
        bool starts;
    };
    // The scene has three levels. A count of 2 means that the last one is open but not yet
    // completed, so free mode stays shut; 3 is reached only by completing it, and anything above
    // also opens.
    for (const Case c : {Case{0, false}, Case{2, false}, Case{3, true}, Case{9, true}}) {
        SCOPED_TRACE(c.unlocked);
        prefs().setInt("UnlockedLevelsCount", c.unlocked);
        // A marker value: if it is still "MainMenu" after the press, no load was requested.
        prefs().setString("SceneToLoad", "MainMenu");
        open();
        press(kPanel + "GameModeButton");
        EXPECT_TRUE(active("Canvas/GameModePanel"));
        EXPECT_FALSE(active("Canvas/LevelSelectionPanel"));
        press("Canvas/GameModePanel/FreeModeButton");
        EXPECT_EQ(active("Canvas/FreeModeNotice"), !c.starts);
        EXPECT_EQ(prefs().getInt("FreeMode"), c.starts ? 1 : 0);
        EXPECT_EQ(prefs().getString("SceneToLoad"), c.starts ? "GamePlay" : "MainMenu");
        // Free mode leaves the level index at the 0 set when the scene opened.
        EXPECT_EQ(prefs().getInt("SelectedLevel", -1), 0);
        if (!c.starts) {
            // The notice is closed first, and the game mode panel is still there behind it to lead
            // back to the levels.
            press("Canvas/FreeModeNotice/OkButton");
            EXPECT_FALSE(active("Canvas/FreeModeNotice"));
            press("Canvas/GameModePanel/LevelsButton");
            EXPECT_TRUE(active("Canvas/LevelSelectionPanel"));
            EXPECT_FALSE(active("Canvas/GameModePanel"));
        } else {
            d.step();
            EXPECT_EQ(t.engine().scenes().activeSceneName(), "Loading");
        }
    }
}

TEST_F(Selection, BackAndGarageLeaveThroughLoading) {
    struct Case {
        const char* button;
        const char* target;
    };
    for (const Case c : {Case{"BackButton", "MainMenu"}, Case{"GarageButton", "Garage"}}) {
        // The previous case ended in Loading, so the scene has to be opened again for each button.
        open();
        press(kPanel + c.button);
        EXPECT_EQ(prefs().getString("SceneToLoad"), c.target);
        d.step();
        EXPECT_EQ(t.engine().scenes().activeSceneName(), "Loading") << c.button;
    }
}

TEST_F(Selection, TheSceneStartClearsTheAppOpenHold) {
    // Must come before open(), since the call is made while the scene starts.
    withLaterLayers();
    open();
    // Filtered by name, so other calls made at the start don't matter, but a second release of the
    // hold would fail.
    EXPECT_EQ(fakes::only(calls, "setDontShowAppOpenNow"), fakes::Journal{"setDontShowAppOpenNow(false)"});
}

TEST(PagerWithoutLevels, IsLoggedAndShowsNoButtons) {
    // A bare world without the project's scene, so the pager has just the one button given to it
    // and an empty list.
    TestEngine t;
    GameObject* start = t.engine().world().createObject("Start");
    auto* pager = t.engine().world().createObject("Pager")->addComponent<LevelManager>();
    pager->StartBtn = start;
    t.driver().step();
    // With no levels there is no valid index, so neither paging nor a video reward may touch the
    // list.
    pager->next();
    pager->levelUnlockByVideo();
    EXPECT_FALSE(start->activeSelf());
    // A count of 0 is really stored; the fallback -1 would show up if the key were missing.
    EXPECT_EQ(t.engine().prefs().getInt("TotalLevels", -1), 0);
    EXPECT_TRUE(t.logged("LevelManager: levelsArray is empty; there is no level to show"));
}

// --- the level-details asset ---

TEST(LevelDetails, UnlockKeysNameTheSceneAndLevelNumber) {
    TestEngine t;
    LevelSelectionDetails details;
    // Each entry's own level number differs from its place in the list, so a key built from the
    // index would be noticed.
    details.levelsDetails = {{Scene_Name::Gameplay, 3, nullptr, ""}, {Scene_Name::Snow, 0, nullptr, ""},
                             {Scene_Name::Sea_2, 12, nullptr, ""}};
    // Scene name and number are joined without a separator: Sea_2 with level 12 gives "Sea_212".
    // These keys are in players' stored preferences, so renaming a scene value would lose its
    // unlocks.
    const char* keys[] = {"UnlockedLevelGameplay3", "UnlockedLevelSnow0", "UnlockedLevelSea_212"};
    for (int i = 0; i < 3; ++i) {
        EXPECT_FALSE(details.isUnlockedLevel(i));
        details.unlockLevel(i);
        EXPECT_EQ(t.engine().prefs().getInt(keys[i]), 1);
        EXPECT_TRUE(details.isUnlockedLevel(i));
    }
    t.engine().prefs().setInt("UnlockedLevelSnow0", 2);  // a flag counts only when it is 1
    EXPECT_FALSE(details.isUnlockedLevel(1));
    EXPECT_TRUE(t.errors.empty());
    // 3 is one past the last entry and -1 lies before the first. Each call logs one error, and the
    // query answers false.
    details.unlockLevel(3);
    EXPECT_FALSE(details.isUnlockedLevel(-1));
    EXPECT_EQ(t.errors.size(), 2u);
}

TEST(LevelDetails, NextAfterTheLastPlayedIsSelectedOnlyWhenUnlocked) {
    struct Case {
        int lastPlayed;  // -1: key absent
        std::vector<int> unlocked;
        int selected;    // returned and stored
    };
    // The candidate is the last played index + 1, wrapping at three entries: 2 gives 3, which
    // becomes 0. An absent key acts like -1 and gives 0. A locked candidate is not skipped in
    // favour of a later entry; the stored selection is returned instead.
    const Case cases[] = {
        {-1, {0}, 0},     // fresh: the first entry
        {0, {1}, 1},
        {0, {}, 2},       // not unlocked: "SelectedLevelDetail" stays as it was (2)
        {2, {0}, 0},      // after the last entry: the first
    };
    for (const Case& c : cases) {
        // A new engine per case, because unlock flags live in its preferences and would open
        // entries for the next case. It must exist before details is used, which reaches those
        // preferences without being handed them.
        TestEngine t;
        Preferences& p = t.engine().prefs();
        // Differs from every candidate in the cases, so a 2 afterwards means the selection was
        // kept.
        p.setInt("SelectedLevelDetail", 2);
        if (c.lastPlayed >= 0) p.setInt("LastPlayedLevel", c.lastPlayed);
        LevelSelectionDetails details;
        details.levelsDetails = {{Scene_Name::Gameplay, 0, nullptr, "a"}, {Scene_Name::Gameplay, 1, nullptr, "b"},
                                 {Scene_Name::Arabian_City, 0, nullptr, "c"}};
        for (int i : c.unlocked) details.unlockLevel(i);
        EXPECT_EQ(details.setLastToNextLevel(), c.selected) << c.lastPlayed;
        EXPECT_EQ(p.getInt("SelectedLevelDetail"), c.selected) << c.lastPlayed;
        ASSERT_NE(details.getCurrentLevelDetail(), nullptr);
        // Compares addresses: the result points into levelsDetails and is not a copy, so changing
        // the list can invalidate it.
        EXPECT_EQ(details.getCurrentLevelDetail(), &details.levelsDetails[c.selected]);
    }
}

}  // namespace
