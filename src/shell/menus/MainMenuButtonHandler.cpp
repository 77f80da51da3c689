/*
 * Answers the main menu's button presses by loading another scene through the loading scene or by
 * opening a page outside the game, with a click sound for each press. The handler holds no state,
 * so the presses don't depend on one another.
 */
#include "shell/menus/MainMenuButtonHandler.h"

#include "platform/runtime/Engine.h"
#include "shell/settings/PrefsConstants.h"
#include "shell/flow/ShellCalls.h"
#include "shell/settings/StoreLinks.h"

namespace Trellis {

// The operations are registered under text names; a renamed method needs its name here kept for
// whatever looks it up by that text.
TRELLIS_REGISTER(MainMenuButtonHandler)
void MainMenuButtonHandler::bind(engine::ClassBuilder<MainMenuButtonHandler>& b) {
    b.op("startLevelSelection", &MainMenuButtonHandler::startLevelSelection)
        .op("startGarage", &MainMenuButtonHandler::startGarage)
        .op("moreAppsButtonPressed", &MainMenuButtonHandler::moreAppsButtonPressed)
        .op("privacyPolicyButtonPressed", &MainMenuButtonHandler::privacyPolicyButtonPressed)
        .op("rateUsButtonPressed", &MainMenuButtonHandler::rateUsButtonPressed);
}

void MainMenuButtonHandler::startLevelSelection() {
    loadThroughLoadingScene(PrefsConstants::LEVEL_SELECTION_SCENE_NAME());
    playButtonClickSound();
}

void MainMenuButtonHandler::startGarage() {
    loadThroughLoadingScene(PrefsConstants::GARAGE_SCENE_NAME());
    playButtonClickSound();
}

// StoreLinks keeps separate shell and older pages; this menu takes the shell ones, here and for
// the privacy policy.
void MainMenuButtonHandler::moreAppsButtonPressed() {
    engine::app().openUrl(StoreLinks::get().shellDeveloperPage());
    playButtonClickSound();
}

void MainMenuButtonHandler::privacyPolicyButtonPressed() {
    engine::app().openUrl(StoreLinks::get().shellPrivacyPage());
    playButtonClickSound();
}

void MainMenuButtonHandler::rateUsButtonPressed() {
    playButtonClickSound();
    // The rating page is built from the running app's own identifier, so no app name is fixed
    // here.
    engine::app().openUrl(StoreLinks::marketRatePage(engine::app().identifier()));
}

}  // namespace Trellis
