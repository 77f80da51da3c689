#include "shell/flow/LoadingManager.h"

#include <algorithm>

#include "platform/runtime/Engine.h"
#include "ports/AdMoments.h"
#include "ports/Port.h"
#include "shell/settings/GameConstants.h"
#include "shell/settings/PrefsConstants.h"

namespace Trellis {

TRELLIS_REGISTER(LoadingManager)
void LoadingManager::bind(engine::ClassBuilder<LoadingManager>& b) {
    b.field("loadingScreen", &LoadingManager::loadingScreen)
        .field("slider", &LoadingManager::slider)
        .field("loadingPercentage", &LoadingManager::loadingPercentage)
        .field("showLoadingText", &LoadingManager::showLoadingText)
        .field("loadingText", &LoadingManager::loadingText);
    b.op("LoadScene", &LoadingManager::LoadScene);
}

void LoadingManager::start() {
    if (engine::scenes().activeSceneName() == PrefsConstants::START_UP_LOADING_SCENE_NAME()) {
        // The launch scene: the older flow's keys start from their first-run values, as after the
        // splash, and a launch always ends in the main menu.
        GameConstants::SetPrefs();
        writePref(PrefsConstants::AFTER_LOADING_SCENE_NAME, PrefsConstants::MAIN_MENU_SCENE_NAME());
    }
    startRoutine(loadRoutine(readPref(PrefsConstants::AFTER_LOADING_SCENE_NAME)));
}

void LoadingManager::LoadScene(std::string sceneName) { startRoutine(loadRoutine(std::move(sceneName))); }

void LoadingManager::hideProgressAndShowCaption() {
    if (slider) slider->gameObject()->setActive(false);
    if (showLoadingText && loadingText) loadingText->setActive(true);
}

engine::Routine LoadingManager::loadRoutine(std::string target) {
    co_await engine::WaitForSeconds{1.5};

    if (target == PrefsConstants::MAIN_MENU_SCENE_NAME()) {
        hideProgressAndShowCaption();
        // Without an ad facade the same waits apply.
        if (auto* ads = ports::get<ports::AdMoments>()) ads->showBackToHomeAd(false);
    } else if (target == PrefsConstants::LEVEL_SELECTION_SCENE_NAME()) {
        const int visits = readPref(PrefsConstants::LEVEL_SELECTION_COUNT);
        if (visits < 2) {
            // The first two trips show the progress bar and no ad.
            writePref(PrefsConstants::LEVEL_SELECTION_COUNT, visits + 1);
            co_await loadInBackground(target);
            co_return;
        }
        hideProgressAndShowCaption();
        if (auto* ads = ports::get<ports::AdMoments>()) ads->showLoadingAd(false);
    } else if (target == PrefsConstants::GAMEPLAY_SCENE_NAME()) {
        if (auto* ads = ports::get<ports::AdMoments>()) ads->showLoadingAd(false);
        hideProgressAndShowCaption();
    } else {
        co_await loadInBackground(target);
        co_return;
    }

    // Time for the facade to show or skip its interstitial.
    co_await engine::WaitForSeconds{2};
    engine::scenes().loadScene(target);
}

engine::Routine LoadingManager::loadInBackground(std::string target) {
    auto op = engine::scenes().loadSceneAsync(target);
    if (loadingScreen) loadingScreen->setActive(true);
    while (op && !op->isDone()) {
        if (slider) slider->setValue(std::clamp(op->progress(), 0.0f, 1.0f));
        co_await engine::NextFrame{};
    }
}

}  // namespace Trellis
