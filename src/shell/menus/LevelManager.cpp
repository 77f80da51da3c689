/*
 * Pages through the levels one at a time and starts the one shown. currentIndex is the 0-based
 * level on screen, and showSelectedLevel redraws everything from it and from the unlocked
 * progress, so code that changes either must call it afterwards. start() picks the first index,
 * next and prev move it, and selectLevel records the choice before leaving for gameplay. A locked
 * level can be opened by rewarded videos: watchVideoBtnClicked only asks for one, while
 * levelUnlockByVideo counts it and redraws.
 */
#include "shell/menus/LevelManager.h"

#include <algorithm>

#include "platform/runtime/Engine.h"
#include "ports/Analytics.h"
#include "ports/Port.h"
#include "ports/RewardedFlow.h"
#include "shell/flow/SceneObjects.h"
#include "shell/menus/ObjectiveOnLevelSelection.h"
#include "shell/menus/SelectionScreensManager.h"
#include "shell/settings/PrefsConstants.h"
#include "shell/flow/ShellCalls.h"
#include "shell/menus/ObjectiveOnLevelSelection.h"
#include "shell/menus/SelectionScreensManager.h"
#include "shell/progress/LevelProgress.h"
#include "shell/settings/PrefsConstants.h"

namespace Trellis {

TRELLIS_REGISTER(LevelManager)
void LevelManager::bind(engine::ClassBuilder<LevelManager>& b) {
    b.field("StartBtn", &LevelManager::StartBtn)
        .field("levelImage", &LevelManager::levelImage)
        .field("lockImage", &LevelManager::lockImage)
        .field("lvlNo", &LevelManager::lvlNo)
        .field("NextBtn", &LevelManager::NextBtn)
        .field("PrevBtn", &LevelManager::PrevBtn)
        .field("watchVideoBtn", &LevelManager::watchVideoBtn)
        .field("videosCountToUnlockLevel", &LevelManager::videosCountToUnlockLevel)
        .field("levelsArray", &LevelManager::levelsArray)
        .field("currentIndex", &LevelManager::currentIndex);
    b.op("next", &LevelManager::next)
        .op("prev", &LevelManager::prev)
        .op("selectLevel", &LevelManager::selectLevel)
        .op("watchVideoBtnClicked", &LevelManager::watchVideoBtnClicked)
        .op("levelUnlockByVideo", &LevelManager::levelUnlockByVideo);
}

int LevelManager::UnlockedLevelsCount() { return LevelProgress::unlockedCount(); }

int LevelManager::RemainigAdVideos() const { return LevelProgress::videosLeft(currentIndex, videosCountToUnlockLevel); }

// Shows the newest unlocked level until the last is open, then the one after the last played,
// wrapping to the start. With 10 levels, unlocked 4 gives 4; unlocked 9 with last played 3 gives
// 4, and with last played 9 gives 0.
int LevelManager::firstLevelToShow(int unlocked, int levelCount, int lastPlayed) {
    if (levelCount <= 0) return 0;
    // Stored values out of range (an older build with more levels, a hand-edited store) are
    // brought inside the list rather than indexing past it.
    if (unlocked < levelCount - 1) return std::max(unlocked, 0);
    // The conditional covers the whole "or" test, so an index on either side of the list becomes
    // 0.
    const int after = lastPlayed + 1;
    return after >= levelCount || after < 0 ? 0 : after;
}

void LevelManager::start() {
    // Stored before the empty check, so the total follows the list even when there is nothing to
    // show. The menu handlers read it in their awake().
    LevelProgress::setTotalLevels(levelCount());
    if (levelsArray.empty()) {
        engine::log().error("LevelManager: levelsArray is empty; there is no level to show");
        setActive(StartBtn, false);
        setActive(NextBtn, false);
        setActive(PrevBtn, false);
        setActive(watchVideoBtn, false);
        return;
    }
    currentIndex = firstLevelToShow(UnlockedLevelsCount(), levelCount(),
                                    readPref(PrefsConstants::LAST_PLAYED_LEVEL));
    refreshPagingButtons();
    showSelectedLevel();
}

void LevelManager::refreshPagingButtons() {
    setActive(NextBtn, currentIndex + 1 < levelCount());
    setActive(PrevBtn, currentIndex > 0);
}

void LevelManager::showSelectedLevel() {
    // An empty list would hand std::clamp the bounds 0 and -1, which it does not allow.
    if (levelsArray.empty()) return;
    currentIndex = std::clamp(currentIndex, 0, levelCount() - 1);
    refreshPagingButtons();
    const int unlocked = UnlockedLevelsCount();
    // Despite its name, the count works here as the highest playable index: at 0 the first level
    // can already be started.
    if (currentIndex <= unlocked) {
        setActive(StartBtn, true);
        setActive(lockImage, false);
        setActive(watchVideoBtn, false);
    } else {
        setActive(StartBtn, false);
        setActive(lockImage, true);
        // Videos are offered only for the first locked level. With unlocked at 4, index 5 gets the
        // button and index 6 shows just the lock.
        const bool nextToUnlock = currentIndex == unlocked + 1;
        setActive(watchVideoBtn, nextToUnlock);
        if (nextToUnlock) updateAdText();
    }
    if (levelImage) levelImage->sprite = levelsArray[static_cast<std::size_t>(currentIndex)];
    if (lvlNo) lvlNo->SetText("Level " + std::to_string(currentIndex + 1));
    // The objective of the shown level, when the scene has objective texts.
    if (ObjectiveOnLevelSelection* objectives = ObjectiveOnLevelSelection::Instance.get())
        objectives->Textindex(currentIndex);
}

// Called only while the video button is on offer. The button and its caption are both optional,
// and either one missing leaves the text alone.
void LevelManager::updateAdText() {
    if (!watchVideoBtn) return;
    engine::Text* caption = watchVideoBtn->getComponentInChildren<engine::Text>(true);
    if (!caption) return;
    const int remaining = RemainigAdVideos();
    // Three videos left reads "Watch 3 Videos To Unlock"; one or fewer drops the number.
    caption->SetText(remaining > 1 ? "Watch " + std::to_string(remaining) + " Videos To Unlock" : "Watch Video To Unlock");
}

void LevelManager::next() {
    // The hidden button keeps the index in range; a call by name must not step past it either.
    if (currentIndex + 1 >= levelCount()) return;
    ++currentIndex;
    showSelectedLevel();
}

void LevelManager::prev() {
    if (currentIndex <= 0) return;
    --currentIndex;
    showSelectedLevel();
}

// Checks the lock again because this is also a named operation, which can run without the start
// button being visible.
void LevelManager::selectLevel() {
    if (currentIndex > UnlockedLevelsCount()) {
        engine::log().error("LevelManager: level " + std::to_string(currentIndex) + " is locked; not started");
        return;
    }
    // A refused selection ends here, before the last played level is written, the click sounds or
    // a scene opens.
    if (!LevelProgress::selectLevel(currentIndex)) return;
    // Read back by start() to choose the level to show once all are unlocked.
    writePref(PrefsConstants::LAST_PLAYED_LEVEL, currentIndex);
    playButtonClickSound();
    // The screens manager takes over the move to gameplay when the scene has one; otherwise the
    // loading scene is opened directly.
    if (SelectionScreensManager* screens = SelectionScreensManager::Instance.get()) screens->startGamePlay();
    else loadThroughLoadingScene(PrefsConstants::GAMEPLAY_SCENE_NAME());
    if (auto* analytics = ports::get<ports::Analytics>())
        analytics->PostEvent(ports::GameEvent::LevelSelect, currentIndex + 1, ports::EventParameter::Select);
}

// Nothing is unlocked at this point, and without a provider for the port the press does nothing.
void LevelManager::watchVideoBtnClicked() {
    if (auto* rewarded = ports::get<ports::RewardedFlow>()) rewarded->ShowLevelUnlockRewarded();
}

void LevelManager::levelUnlockByVideo() {
    // videoWatched both records the video and tells whether it counted for the level shown, so
    // call it once per reward.
    if (!LevelProgress::videoWatched(currentIndex, videosCountToUnlockLevel).counted) {
        engine::log().info("LevelManager: a video reward while level " + std::to_string(currentIndex) +
                           " is shown unlocks nothing");
        return;
    }
    // Redraws from the new progress: either the caption shows fewer videos left, or the lock gives
    // way to the start button.
    showSelectedLevel();
    // The 0-based index here, unlike the level events.
    if (auto* analytics = ports::get<ports::Analytics>())
        analytics->PostEvent(ports::GameEvent::Watch_Video_Success, currentIndex, ports::EventParameter::Unlocked);
}

}  // namespace Trellis
