#pragma once
// A trigger volume at a level target: the first time the player (the object tagged with
// TagsDefiner's playerTag, or a child of it) enters, its actions run; later entries do nothing.
#include "platform/physics/Collider.h"
#include "platform/core/Component.h"
#include "platform/core/Registry.h"

class TargetTrigger : public engine::Component {
    TRELLIS_CLASS(TargetTrigger)
public:
    engine::ActionList onReached;
    bool reached = false;

    void onTriggerEnter(engine::Collider& other) override;
    // Lets the trigger fire again (a scene action when a level reuses a target).
    void ResetTrigger() { reached = false; }
};
