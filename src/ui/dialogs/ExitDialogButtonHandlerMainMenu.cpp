/*
 * Handles an exit dialog fixed to quitting, with no scene value to consult. Yes clicks, sets the
 * time scale and requests the quit; No leaves the closing to the shared closeDialog().
 */
#include "ui/dialogs/ExitDialogButtonHandlerMainMenu.h"

#include "platform/runtime/Engine.h"
#include "shell/settings/GameSettings.h"
#include "ui/dialogs/ExitDialogButtonHandler.h"
#include "ui/sound/SoundManager.h"

namespace Trellis {

TRELLIS_REGISTER(ExitDialogButtonHandlerMainMenu)
void ExitDialogButtonHandlerMainMenu::bind(engine::ClassBuilder<ExitDialogButtonHandlerMainMenu>& b) {
    b.op("ExitNoPressed", &ExitDialogButtonHandlerMainMenu::ExitNoPressed)
        .op("ExitYesPressed", &ExitDialogButtonHandlerMainMenu::ExitYesPressed);
}

void ExitDialogButtonHandlerMainMenu::ExitNoPressed() { ExitDialogButtonHandler::closeDialog(*gameObject()); }

void ExitDialogButtonHandlerMainMenu::ExitYesPressed() {
    if (SoundManager::Instance) SoundManager::Instance->playButtonClickSound();
    // This is the paused scale, where closeDialog() sets the resumed one.
    engine::engine().setTimeScale(GameSettings::getPausedTimeScale());
    engine::log().info("Quitting Application");
    engine::app().quit();
}

}  // namespace Trellis
