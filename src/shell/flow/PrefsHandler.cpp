/*
 * Exposes three shortcuts as named operations: wiping the preference store, finishing the level
 * through the LevelOutcome port, and overwriting the wallet.
 */
#include "shell/flow/PrefsHandler.h"

#include "platform/runtime/Engine.h"
#include "ports/LevelOutcome.h"
#include "ports/Port.h"
#include "shell/progress/Wallet.h"
#include "shell/settings/PrefsConstants.h"

TRELLIS_REGISTER(PrefsHandler)
void PrefsHandler::bind(engine::ClassBuilder<PrefsHandler>& b) {
    // Scene controls reach these operations by string, so a renamed string has to change in the
    // scenes too.
    b.op("deleteAllPrefs", &PrefsHandler::deleteAllPrefs)
        .op("levelComplete", &PrefsHandler::levelComplete)
        .op("coinsGift", &PrefsHandler::coinsGift);
}

void PrefsHandler::deleteAllPrefs() { engine::prefs().deleteAll(); }

void PrefsHandler::levelComplete() {
    // The level controller lives in a layer above this one.
    if (auto* outcome = ports::get<ports::LevelOutcome>()) outcome->LevelCompleted();
    else engine::log().info("PrefsHandler: no level controller in this scene");
}

void PrefsHandler::coinsGift() { Trellis::Wallet::set(100000); }
