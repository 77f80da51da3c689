/*
 * Runs an exit dialog whose Yes depends on exitDialogScene: it either quits the application or
 * loads the main menu through the loading scene. start() picks the question from the same value,
 * so SetExitDialogScene() must come before start() for the text to match. closeDialog() is static
 * and takes the dialog's object, so handlers of other classes can share it.
 */
#include "ui/dialogs/ExitDialogButtonHandler.h"

#include <string>

#include "platform/runtime/Engine.h"
#include "shell/flow/GameBackHandler.h"
#include "shell/flow/ShellCalls.h"
#include "shell/settings/GameSettings.h"
#include "shell/settings/PrefsConstants.h"
#include "ui/sound/SoundManager.h"

namespace Trellis {

TRELLIS_REGISTER(ExitDialogButtonHandler)
void ExitDialogButtonHandler::bind(engine::ClassBuilder<ExitDialogButtonHandler>& b) {
    b.field("mainText", &ExitDialogButtonHandler::mainText).field("exitDialogScene", &ExitDialogButtonHandler::exitDialogScene);
    b.op("ExitNoPressed", &ExitDialogButtonHandler::ExitNoPressed)
        .op("ExitYesPressed", &ExitDialogButtonHandler::ExitYesPressed)
        .op("SetExitDialogScene", &ExitDialogButtonHandler::SetExitDialogScene);
}

namespace {
void click() {
    if (SoundManager::Instance) SoundManager::Instance->playButtonClickSound();
}
}  // namespace

void ExitDialogButtonHandler::start() {
    if (!mainText) return;
    mainText->SetText(exitDialogScene == ExitDialogScene::MainMenu ? "Are You Sure You Want To Exit?"
                                                                   : "Are You Sure You Want To Move To Main Menu?");
}

void ExitDialogButtonHandler::SetExitDialogScene(int scene) {
    // Checked before the cast, so a call can't store a number the enum doesn't name: 7 is logged
    // and stored as 1.
    if (scene != 0 && scene != 1) {
        engine::log().error("ExitDialogButtonHandler: exit dialog scene " + std::to_string(scene) +
                            " is neither MainMenu (0) nor OtherScene (1); taken as OtherScene");
        scene = 1;
    }
    exitDialogScene = static_cast<ExitDialogScene>(scene);
}

void ExitDialogButtonHandler::closeDialog(engine::GameObject& dialog) {
    // The time scale belongs to the engine, not to the dialog, so it is set back explicitly.
    engine::engine().setTimeScale(GameSettings::getResumedTimeScale());
    engine::world().destroy(&dialog);
    click();
    // There may be no back-key handler. When there is one, both fields are cleared together, so it
    // doesn't go on pointing at the destroyed dialog.
    if (GameBackHandler* back = GameBackHandler::Instance.get()) {
        back->isDialogOpen = false;
        back->exitDialog = nullptr;
    }
}

void ExitDialogButtonHandler::ExitNoPressed() { closeDialog(*gameObject()); }

void ExitDialogButtonHandler::ExitYesPressed() {
    click();
    if (exitDialogScene == ExitDialogScene::MainMenu) {
        engine::log().info("Quitting Application");
        engine::app().quit();
        // Without this return the main menu would be loaded as well after the quit request.
        return;
    }
    engine::engine().setTimeScale(GameSettings::getResumedTimeScale());
    loadThroughLoadingScene(PrefsConstants::MAIN_MENU_SCENE_NAME());
}

}  // namespace Trellis
