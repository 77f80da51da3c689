#pragma once
// A timed list of scene actions started before the first frame: each entry waits its time (game
// seconds, adding up along the list), optionally covers the screen with a black-out and waits 2 s
// more, then runs its actions.
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Registry.h"

struct ObjectsWithTime {
    float time = 0;
    bool isToShowBlackOut = false;
    engine::ActionList unityEvent;
    static void bind(engine::RecordBuilder<ObjectsWithTime>& b);
};

class TimedObjectHandler : public engine::Component {
    TRELLIS_CLASS(TimedObjectHandler)
public:
    std::vector<ObjectsWithTime> objectsWithTime;

    void start() override;

private:
    engine::Routine run();
};
