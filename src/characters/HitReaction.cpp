/*
 * Both physics callbacks filter on the player's tag and meet in react(), whose flag tells a bump
 * from a trigger. There the player's half and the object's half run one after the other under
 * their own switches, so either can be off or lack a rigid body without stopping the other.
 * Nothing is kept between contacts: each push is worked out from the fields at the moment of
 * contact.
 */
#include "characters/HitReaction.h"

#include "platform/core/Context.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"

TRELLIS_REGISTER(HitReaction)
void HitReaction::bind(engine::ClassBuilder<HitReaction>& b) {
    b.field("PlayerTag", &HitReaction::PlayerTag)
        .field("PlayerShowReaction", &HitReaction::PlayerShowReaction)
        .field("playerHitForce", &HitReaction::playerHitForce)
        .field("playerHitDirection", &HitReaction::playerHitDirection)
        .field("playerHitTorque", &HitReaction::playerHitTorque)
        .field("playerHitTorqueDirection", &HitReaction::playerHitTorqueDirection)
        .field("ObjectShowReaction", &HitReaction::ObjectShowReaction)
        .field("objectHitForce", &HitReaction::objectHitForce)
        .field("objectHitDirection", &HitReaction::objectHitDirection);
}

void HitReaction::onCollisionEnter(const engine::Collision& collision) {
    // The log line and the tag test both read the other object, so a collision without one ends
    // here.
    if (!collision.gameObject) return;
    engine::log().info("player is collided" + collision.gameObject->name());
    if (collision.gameObject->compareTag(PlayerTag)) react(*collision.gameObject, true);
}

void HitReaction::onTriggerEnter(engine::Collider& other) {
    engine::GameObject* o = other.gameObject();
    if (!o) return;
    engine::log().info("player is triggered" + o->name());
    if (o->compareTag(PlayerTag)) react(*o, false);
}

void HitReaction::react(engine::GameObject& player, bool bumped) {
    if (PlayerShowReaction) {
        if (auto* body = player.getComponent<engine::Rigidbody>()) {
            engine::log().info("Applying Force to player");
            // The direction isn't normalised, so its length multiplies the force: the defaults
            // (10, 10, 10) and 30 give a push of (300, 300, 300).
            const engine::Vec3 push = playerHitDirection * static_cast<float>(playerHitForce);
            if (bumped) {
                body->addForce(push, engine::ForceMode::Impulse);
                // An angular impulse: the spin's change of angular velocity for a unit inertia.
                const engine::Vec3 spin = playerHitTorqueDirection * static_cast<float>(playerHitTorque);
                // The spin is added to the present rotation rather than replacing it: direction
                // (0, 1, 0) with torque 10 adds 10 about y. With the default zero direction the
                // angular velocity isn't written at all, whatever the torque.
                if (spin.x != 0 || spin.y != 0 || spin.z != 0) body->setAngularVelocity(body->angularVelocity() + spin);
            } else {
                body->addForce(push, engine::ForceMode::Force);
            }
        } else {
            engine::log().error("Rigid Body Not Found In Player");
        }
    }
    // This half doesn't look at `bumped`: the object gets the same push from a collision as from a
    // trigger.
    if (ObjectShowReaction) {
        engine::log().info("collided object name is : " + gameObject()->name());
        if (auto* body = gameObject()->getComponent<engine::Rigidbody>())
            body->addForce(objectHitDirection * static_cast<float>(objectHitForce), engine::ForceMode::Acceleration);
        else
            engine::log().error("Rigid Body Not Found In Object");
    }
}
