/*
 * Runs the listed scene actions one after another in a single coroutine.
 */
#include "levelplay/TimedObjectHandler.h"

#include "levelplay/openings/BlackOutFadeInOut.h"

void ObjectsWithTime::bind(engine::RecordBuilder<ObjectsWithTime>& b) {
    b.field("time", &ObjectsWithTime::time)
        .field("isToShowBlackOut", &ObjectsWithTime::isToShowBlackOut)
        .field("unityEvent", &ObjectsWithTime::unityEvent);
}

TRELLIS_REGISTER(TimedObjectHandler)
void TimedObjectHandler::bind(engine::ClassBuilder<TimedObjectHandler>& b) {
    b.field("objectsWithTime", &TimedObjectHandler::objectsWithTime);
}

void TimedObjectHandler::start() { startRoutine(run()); }

engine::Routine TimedObjectHandler::run() {
    for (std::size_t i = 0; i < objectsWithTime.size(); ++i) {
        // Times 3 and 4, with a black-out on the first entry, run the actions at 3 + 2 = 5 s and 5
        // + 4 = 9 s.
        co_await engine::WaitForSeconds{objectsWithTime[i].time};
        if (objectsWithTime[i].isToShowBlackOut) {
            if (BlackOutFadeInOut* fade = BlackOutFadeInOut::Instance.get()) fade->fadeIn();
            // Waited even when there is no fade object, so the timing stays the same.
            co_await engine::WaitForSeconds{2};
        }
        objectsWithTime[i].unityEvent.run();
    }
}
