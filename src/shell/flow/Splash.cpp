/*
 * Holds a start-up screen for a set time; start() sets the keys before run() begins waiting, so
 * the main menu opens with them in place.
 */
#include "shell/flow/Splash.h"

#include "platform/runtime/Engine.h"
#include "shell/settings/GameConstants.h"

TRELLIS_REGISTER(Splash)
void Splash::bind(engine::ClassBuilder<Splash>& b) { b.field("Time", &Splash::Time); }

void Splash::start() {
    GameConstants::SetPrefs();
    startRoutine(run());
}

engine::Routine Splash::run() {
    co_await engine::WaitForSeconds{Time};
    engine::scenes().loadScene(GameConstants::MainMenu);
}
