/*
 * Hands its event list to the current game controller when a scene action calls InvokeGameEvent;
 * without a controller nothing happens.
 */
#include "levelplay/TimedGameplayEvents.h"

TRELLIS_REGISTER(TimedGameplayEvents)
void TimedGameplayEvents::bind(engine::ClassBuilder<TimedGameplayEvents>& b) {
    b.field("gameplayEvents", &TimedGameplayEvents::gameplayEvents);
    b.op("InvokeGameEvent", &TimedGameplayEvents::InvokeGameEvent);
}

void TimedGameplayEvents::InvokeGameEvent() {
    if (GameController::Instance) GameController::Instance->InvokeGameEvent(gameplayEvents);
}
