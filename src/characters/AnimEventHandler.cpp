#include "characters/AnimEventHandler.h"

TRELLIS_REGISTER(AnimEventHandler)
void AnimEventHandler::bind(engine::ClassBuilder<AnimEventHandler>& b) {
    b.field("Events", &AnimEventHandler::Events);
    b.op("TriggerAnimEvent", &AnimEventHandler::TriggerAnimEvent);
}

void AnimEventHandler::TriggerAnimEvent(int index) {
    // A clip naming an entry the scene doesn't have runs nothing rather than reading past the list.
    if (index < 0 || index >= static_cast<int>(Events.size())) return;
    startRoutine(later(static_cast<std::size_t>(index)));
}

// The list is this component's, which outlives its routines.
engine::Routine AnimEventHandler::later(std::size_t index) {
    co_await engine::WaitForSeconds{Events[index].Time};
    Events[index].OnEvent.run();
}
