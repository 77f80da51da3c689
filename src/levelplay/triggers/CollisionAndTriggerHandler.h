#pragma once
// A relay armed once: the first collision (or trigger entry) by an object with `comparingTag`
// disarms it and runs its actions, optionally destroys either side after a delay, and re-arms
// after a game-time delay when asked. Without re-arming it fires once in the scene's life.
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Registry.h"

namespace Trellis::Utilities {

class CollisionAndTriggerHandler : public engine::Component {
    TRELLIS_CLASS(CollisionAndTriggerHandler)
public:
    std::string comparingTag;
    bool isCollisionToBeCalled = false;
    bool isScriptedObjectDestroyAfterCollision = false;
    float scriptedObjectDestroyAfterColliderTime = 0;
    bool isCollidedObjectDestroyAfterCollision = false;
    float collidedObjectDestroyAfterColliderTime = 0;
    bool isResetAfterCollision = false;
    float resetAfterCollisionTime = 0;
    engine::ActionList collisionCallBack;
    bool isTriggerToBeCalled = false;
    bool isScriptedObjectDestroyAfterTrigger = false;
    float scriptedObjectDestroyAfterTriggerTime = 0;
    bool isTriggeredObjectDestroyAfterTrigger = false;
    float triggeredObjectDestroyAfterTriggerTime = 0;
    bool isResetAfterTrigger = false;
    float resetAfterTriggerTime = 0;
    engine::ActionList triggerCallBack;

    void onTriggerEnter(engine::Collider& other) override;
    void onCollisionEnter(const engine::Collision& collision) override;

private:
    engine::Routine rearm(bool* flag, float seconds);
};

}  // namespace Trellis::Utilities
