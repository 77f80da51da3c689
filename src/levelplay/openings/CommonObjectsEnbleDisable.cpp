/*
 * Runs the level controller's start-of-play steps in a fixed order, as one operation that scene
 * events can call. It keeps no state between calls: the controller is looked up afresh each time,
 * and without one the call logs an error and changes nothing.
 */
#include "levelplay/openings/CommonObjectsEnbleDisable.h"

#include "levelplay/GameController.h"
#include "platform/core/Context.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"

TRELLIS_REGISTER(CommonObjectsEnbleDisable)
void CommonObjectsEnbleDisable::bind(engine::ClassBuilder<CommonObjectsEnbleDisable>& b) {
    b.field("enableObjects", &CommonObjectsEnbleDisable::enableObjects)
        .field("disbaleObjects", &CommonObjectsEnbleDisable::disbaleObjects);
    b.op("startLevelPlay", &CommonObjectsEnbleDisable::startLevelPlay);
}

void CommonObjectsEnbleDisable::startLevelPlay() {
    GameController* controller = GameController::Instance.get();
    if (!controller) {
        engine::log().error("CommonObjectsEnbleDisable on '" + gameObject()->path() +
                            "': there is no level controller; play is not started");
        return;
    }
    controller->initVehicles();
    controller->initLevel();
    // The null test comes first, so a controller without a current level skips the help and still
    // shows the objective.
    if (const LevelInfo* level = controller->getCurrentLevel(); level && level->isHaveMapTargets)
        controller->showCurrentHelp();
    controller->showObjective();
}
