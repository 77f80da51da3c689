/*
 * Handles the two buttons of an exit dialog whose Yes quits the application. No hands the dialog's
 * own object to the shared closeDialog(), while Yes clicks, sets the paused time scale and asks
 * the application to quit.
 */
#include "ui/ExitDialogButtonHandlerMainMenu.h"

#include "platform/Engine.h"
#include "shell/GameSettings.h"
#include "ui/ExitDialogButtonHandler.h"
#include "ui/SoundManager.h"

namespace Trellis {

TRELLIS_REGISTER(ExitDialogButtonHandlerMainMenu)
void ExitDialogButtonHandlerMainMenu::bind(engine::ClassBuilder<ExitDialogButtonHandlerMainMenu>& b) {
    b.op("ExitNoPressed", &ExitDialogButtonHandlerMainMenu::ExitNoPressed)
        .op("ExitYesPressed", &ExitDialogButtonHandlerMainMenu::ExitYesPressed);
}

void ExitDialogButtonHandlerMainMenu::ExitNoPressed() { ExitDialogButtonHandler::closeDialog(*gameObject()); }

void ExitDialogButtonHandlerMainMenu::ExitYesPressed() {
    // Without a sound manager the click is skipped and the quit still goes ahead.
    if (SoundManager::Instance) SoundManager::Instance->playButtonClickSound();
    engine::engine().setTimeScale(GameSettings::getPausedTimeScale());
    engine::log().info("Quitting Application");
    engine::app().quit();
}

}  // namespace Trellis
