/*
 * Switches between the level and game-mode panels and leads out of the selection scene to
 * gameplay, the menu or the garage. Entering the scene clears the earlier selection and free mode,
 * so what gameplay later reads comes from choices made on this visit. Both game starts go through
 * the loading scene; the free one first checks progress and sets a stored flag that tells the
 * modes apart.
 */
#include "shell/menus/SelectionScreensManager.h"

#include "platform/runtime/Engine.h"
#include "ports/AppOpenAds.h"
#include "ports/Port.h"
#include "shell/flow/SceneObjects.h"
#include "shell/settings/PrefsConstants.h"
#include "shell/flow/ShellCalls.h"
#include "shell/progress/LevelProgress.h"
#include "shell/settings/PrefsConstants.h"

namespace Trellis {

TRELLIS_REGISTER(SelectionScreensManager)
void SelectionScreensManager::bind(engine::ClassBuilder<SelectionScreensManager>& b) {
    b.field("levelToUnlockForFreeMode", &SelectionScreensManager::levelToUnlockForFreeMode)
        .field("noticeScreen", &SelectionScreensManager::noticeScreen)
        .field("levelSelectionPanel", &SelectionScreensManager::levelSelectionPanel)
        .field("gameModePanel", &SelectionScreensManager::gameModePanel);
    b.op("startGamePlay", &SelectionScreensManager::startGamePlay)
        .op("backToMainMenu", &SelectionScreensManager::backToMainMenu)
        .op("backToGarage", &SelectionScreensManager::backToGarage)
        .op("startFreeMode", &SelectionScreensManager::startFreeMode)
        .op("showLevelSelectionPanel", &SelectionScreensManager::showLevelSelectionPanel)
        .op("showGameModePanel", &SelectionScreensManager::showGameModePanel)
        .op("NoticeOkButton", &SelectionScreensManager::NoticeOkButton);
}

// The reset runs once per visit, before a button can start a game. Without it, a free-mode flag
// stored on an earlier visit would carry over into a normal start.
void SelectionScreensManager::start() {
    LevelProgress::resetSelection();
    writePref(PrefsConstants::FREE_MODE, 0);
    // The app-open manager holds a loaded ad back while this flag is set; this scene clears it.
    if (auto* appOpen = ports::get<ports::AppOpenAds>()) appOpen->setDontShowAppOpenNow(false);
}

// Leaves FREE_MODE alone and so relies on the 0 that start() wrote.
void SelectionScreensManager::startGamePlay() {
    playButtonClickSound();
    loadThroughLoadingScene(PrefsConstants::GAMEPLAY_SCENE_NAME());
}

void SelectionScreensManager::backToMainMenu() {
    loadThroughLoadingScene(PrefsConstants::MAIN_MENU_SCENE_NAME());
    playButtonClickSound();
}

void SelectionScreensManager::backToGarage() {
    loadThroughLoadingScene(PrefsConstants::GARAGE_SCENE_NAME());
    playButtonClickSound();
}

void SelectionScreensManager::startFreeMode() {
    playButtonClickSound();
    // With the default threshold of 5, a count of 4 shows the notice and stays in the scene, while
    // 5 goes on to load gameplay.
    if (LevelProgress::unlockedCount() < levelToUnlockForFreeMode) {
        setActive(noticeScreen, true);
        return;
    }
    // Stored before the load is requested, because the preference is how the choice reaches the
    // next scene.
    writePref(PrefsConstants::FREE_MODE, 1);
    loadThroughLoadingScene(PrefsConstants::GAMEPLAY_SCENE_NAME());
}

// This and showGameModePanel are mirror images: each sets both panels, so exactly one is left on
// whatever was showing before.
void SelectionScreensManager::showLevelSelectionPanel() {
    playButtonClickSound();
    setActive(gameModePanel, false);
    setActive(levelSelectionPanel, true);
}

void SelectionScreensManager::showGameModePanel() {
    playButtonClickSound();
    setActive(gameModePanel, true);
    setActive(levelSelectionPanel, false);
}

// Hides just the notice; the panel beneath it was never switched off by startFreeMode.
void SelectionScreensManager::NoticeOkButton() {
    playButtonClickSound();
    setActive(noticeScreen, false);
}

}  // namespace Trellis
