#pragma once
// Level glue driven by physics contacts: a tag-list trigger that, on entry, on every physics step
// inside and on exit, runs details (an optional delay, objects switched on and off, scene
// actions, its own destruction) once per equal entry of its tag list. It has no arming: stay
// details run again on every step while a tagged collider is inside.
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Registry.h"

namespace Trellis::Utilities {

struct TriggerDetails {
    bool isDelay = false;
    bool isToDestroyOnTrigger = false;
    bool isToEnableObjects = false;
    bool isToDisableObjects = false;
    float delay = 0;        // seconds of game time
    float destroyTime = 0;  // seconds
    std::vector<engine::Ref<engine::GameObject>> objectsToEnable;
    std::vector<engine::Ref<engine::GameObject>> objectsToDisable;
    engine::ActionList triggerEvent;
    static void bind(engine::RecordBuilder<TriggerDetails>& b);
};

class TriggerHandler : public engine::Component {
    TRELLIS_CLASS(TriggerHandler)
public:
    std::vector<std::string> comparingTag;
    bool isTriggerEnter = false;
    bool isTriggerStay = false;
    bool isTriggerExit = false;
    TriggerDetails triggerEnterDetails;
    TriggerDetails triggerStayDetails;
    TriggerDetails triggerExitDetails;

    void onTriggerEnter(engine::Collider& other) override;
    void onTriggerStay(engine::Collider& other) override;
    void onTriggerExit(engine::Collider& other) override;

private:
    void handle(engine::Collider& other, const TriggerDetails& details);
    void apply(const TriggerDetails& details);
    engine::Routine detailsRoutine(const TriggerDetails* details);
};

}  // namespace Trellis::Utilities
