/*
 * Handles the two buttons of an exit dialog whose Yes leads to the main menu. Yes resumes the time
 * scale, asks for the menu through the loading scene and then clicks; No passes the dialog's own
 * object to the shared closeDialog().
 */
#include "ui/dialogs/ExitDialogButtonHandlerGamePlay.h"

#include "platform/runtime/Engine.h"
#include "shell/flow/ShellCalls.h"
#include "shell/settings/GameSettings.h"
#include "shell/settings/PrefsConstants.h"
#include "ui/dialogs/ExitDialogButtonHandler.h"
#include "ui/sound/SoundManager.h"

namespace Trellis {

TRELLIS_REGISTER(ExitDialogButtonHandlerGamePlay)
void ExitDialogButtonHandlerGamePlay::bind(engine::ClassBuilder<ExitDialogButtonHandlerGamePlay>& b) {
    b.op("ExitNoPressed", &ExitDialogButtonHandlerGamePlay::ExitNoPressed)
        .op("ExitYesPressed", &ExitDialogButtonHandlerGamePlay::ExitYesPressed);
}

void ExitDialogButtonHandlerGamePlay::ExitNoPressed() { ExitDialogButtonHandler::closeDialog(*gameObject()); }

void ExitDialogButtonHandlerGamePlay::ExitYesPressed() {
    // Yes doesn't go through closeDialog(), so it sets the time scale back itself.
    engine::engine().setTimeScale(GameSettings::getResumedTimeScale());
    loadThroughLoadingScene(PrefsConstants::MAIN_MENU_SCENE_NAME());
    if (SoundManager::Instance) SoundManager::Instance->playButtonClickSound();
}

}  // namespace Trellis
