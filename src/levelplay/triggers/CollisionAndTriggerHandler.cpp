/*
 * Runs scene-defined actions when an object with the right tag touches this one. Collisions and
 * triggers are handled by two independent halves, each with its own armed flag, delays and action
 * list. A contact that passes the flag and tag test clears the flag, runs the actions, then
 * requests the destructions and the re-arming. Both flags default to false, so a half stays idle
 * until its flag is set from the scene or by other code.
 */
#include "levelplay/triggers/CollisionAndTriggerHandler.h"

#include "platform/core/Context.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/physics/Collider.h"

namespace Trellis::Utilities {

TRELLIS_REGISTER(CollisionAndTriggerHandler)
void CollisionAndTriggerHandler::bind(engine::ClassBuilder<CollisionAndTriggerHandler>& b) {
    using C = CollisionAndTriggerHandler;
    b.field("comparingTag", &C::comparingTag)
        .field("isCollisionToBeCalled", &C::isCollisionToBeCalled)
        .field("isScriptedObjectDestroyAfterCollision", &C::isScriptedObjectDestroyAfterCollision)
        .field("scriptedObjectDestroyAfterColliderTime", &C::scriptedObjectDestroyAfterColliderTime)
        .field("isCollidedObjectDestroyAfterCollision", &C::isCollidedObjectDestroyAfterCollision)
        .field("collidedObjectDestroyAfterColliderTime", &C::collidedObjectDestroyAfterColliderTime)
        .field("isResetAfterCollision", &C::isResetAfterCollision)
        .field("resetAfterCollisionTime", &C::resetAfterCollisionTime)
        .field("collisionCallBack", &C::collisionCallBack)
        .field("isTriggerToBeCalled", &C::isTriggerToBeCalled)
        .field("isScriptedObjectDestroyAfterTrigger", &C::isScriptedObjectDestroyAfterTrigger)
        .field("scriptedObjectDestroyAfterTriggerTime", &C::scriptedObjectDestroyAfterTriggerTime)
        .field("isTriggeredObjectDestroyAfterTrigger", &C::isTriggeredObjectDestroyAfterTrigger)
        .field("triggeredObjectDestroyAfterTriggerTime", &C::triggeredObjectDestroyAfterTriggerTime)
        .field("isResetAfterTrigger", &C::isResetAfterTrigger)
        .field("resetAfterTriggerTime", &C::resetAfterTriggerTime)
        .field("triggerCallBack", &C::triggerCallBack);
}

void CollisionAndTriggerHandler::onTriggerEnter(engine::Collider& other) {
    engine::GameObject* o = other.gameObject();
    // The null test stands before the tag test, so a collider without an object is turned away
    // before its tag is read.
    if (!isTriggerToBeCalled || !o || !o->compareTag(comparingTag)) return;
    // Disarming comes before the actions, so a further entry raised while they run is already
    // refused.
    isTriggerToBeCalled = false;
    triggerCallBack.run();
    if (isTriggeredObjectDestroyAfterTrigger) engine::world().destroy(o, triggeredObjectDestroyAfterTriggerTime);
    if (isScriptedObjectDestroyAfterTrigger) engine::world().destroy(gameObject(), scriptedObjectDestroyAfterTriggerTime);
    // The routine gets the address of this half's flag only, so the collision half keeps its own
    // state.
    if (isResetAfterTrigger) startRoutine(rearm(&isTriggerToBeCalled, resetAfterTriggerTime));
}

void CollisionAndTriggerHandler::onCollisionEnter(const engine::Collision& collision) {
    engine::GameObject* o = collision.gameObject;
    if (!isCollisionToBeCalled || !o || !o->compareTag(comparingTag)) return;
    engine::log().info("Collision called");
    isCollisionToBeCalled = false;
    collisionCallBack.run();
    if (isCollidedObjectDestroyAfterCollision) engine::world().destroy(o, collidedObjectDestroyAfterColliderTime);
    if (isScriptedObjectDestroyAfterCollision) engine::world().destroy(gameObject(), scriptedObjectDestroyAfterColliderTime);
    // Re-arming is requested even when this object is also due to be destroyed, so it matters only
    // if the destroy delay is the longer one.
    if (isResetAfterCollision) startRoutine(rearm(&isCollisionToBeCalled, resetAfterCollisionTime));
}

// The flag is a field of this component, which outlives its routines.
engine::Routine CollisionAndTriggerHandler::rearm(bool* flag, float seconds) {
    // With a delay of 2, contacts in the next 2 s are refused. An object still inside at that
    // point has to enter again, because only entries are handled.
    co_await engine::WaitForSeconds{seconds};
    *flag = true;
}

}  // namespace Trellis::Utilities
