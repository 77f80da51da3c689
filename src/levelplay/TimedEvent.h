#pragma once
// A delay and a scene event: wait `Time` seconds of game time, then run `OnEvent`.
#include "platform/core/Registry.h"

struct TimedEvent {
    float Time = 0;
    engine::ActionList OnEvent;
    static void bind(engine::RecordBuilder<TimedEvent>& b) {
        b.field("Time", &TimedEvent::Time).field("OnEvent", &TimedEvent::OnEvent);
    }
};
