/*
 * Binds the fight tuning values by name for the scene. The component runs no logic beyond
 * publishing itself as Instance, through which other components read them.
 */
#include "characters/FightHandler.h"

TRELLIS_REGISTER(FightHandler)
void FightHandler::bind(engine::ClassBuilder<FightHandler>& b) {
    b.field("rotatingSpeed", &FightHandler::rotatingSpeed)
        .field("walkAnimationSpeed", &FightHandler::walkAnimationSpeed)
        .field("runAnimationSpeed", &FightHandler::runAnimationSpeed)
        .field("hitPower", &FightHandler::hitPower)
        .field("catchingDistance", &FightHandler::catchingDistance)
        .field("enemyFightBool", &FightHandler::enemyFightBool)
        .field("deathTrigger", &FightHandler::deathTrigger)
        .field("getHitTrigger", &FightHandler::getHitTrigger);
}
