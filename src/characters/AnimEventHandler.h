#pragma once
// Turns animation events into delayed scene events: the clip's event TriggerAnimEvent(index)
// waits entry index's `Time` (game seconds), then runs its `OnEvent`. Several may run at once.
#include <vector>

#include "platform/core/Component.h"
#include "levelplay/TimedEvent.h"
#include "platform/core/Registry.h"

class AnimEventHandler : public engine::Component {
    TRELLIS_CLASS(AnimEventHandler)
public:
    std::vector<TimedEvent> Events;

    void TriggerAnimEvent(int index);

private:
    engine::Routine later(std::size_t index);
};
