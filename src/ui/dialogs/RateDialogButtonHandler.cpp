/*
 * Carries out the two answers of the rate dialog. Both play the click first; then one stores the
 * counter and opens the store page, while the other destroys the dialog.
 */
#include "ui/dialogs/RateDialogButtonHandler.h"

#include "platform/runtime/Engine.h"
#include "shell/settings/PrefsConstants.h"
#include "ui/sound/SoundManager.h"

namespace Trellis {

TRELLIS_REGISTER(RateDialogButtonHandler)
void RateDialogButtonHandler::bind(engine::ClassBuilder<RateDialogButtonHandler>& b) {
    b.op("rateUsButtonClicked", &RateDialogButtonHandler::rateUsButtonClicked)
        .op("notNowButtonClicked", &RateDialogButtonHandler::notNowButtonClicked);
}

namespace {
// Without a sound manager the buttons still work, only silently.
void click() {
    if (SoundManager::Instance) SoundManager::Instance->playButtonClickSound();
}
}  // namespace

void RateDialogButtonHandler::rateUsButtonClicked() {
    click();
    // Written before the store page is opened over the application.
    engine::prefs().setInt(PrefsConstants::RATE_US_DIALOG_COUNT, -2);
    engine::app().openUrl("market://details?id=" + engine::app().identifier());
}

// The handler sits on the dialog's root, so its object is the dialog.
void RateDialogButtonHandler::notNowButtonClicked() {
    click();
    engine::world().destroy(gameObject());
}

}  // namespace Trellis
