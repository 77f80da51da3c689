/*
 * Registers a joint with the physics world while it is enabled. Enabling alone holds nothing: the
 * world makes the Bullet constraint in a step once both bodies are in it, and drops it when either
 * leaves.
 */
#include "platform/physics/Joint.h"

#include "platform/core/Context.h"
#include "platform/physics/Rigidbody.h"

namespace engine {

void Joint::bind(ClassBuilder<Joint>& b) {
    b.field("connectedBody", &Joint::connectedBody)
        .field("anchor", &Joint::anchor)
        .field("breakForce", &Joint::breakForce)
        .field("breakTorque", &Joint::breakTorque);
    b.getter("isBroken", &Joint::isBroken).getter("isHolding", &Joint::isHolding);
}

TRELLIS_REGISTER(FixedJoint)
void FixedJoint::bind(ClassBuilder<FixedJoint>& b) { b.inherit<Joint>(); }

TRELLIS_REGISTER(HingeJoint)
void HingeJoint::bind(ClassBuilder<HingeJoint>& b) {
    b.inherit<Joint>();
    b.field("axis", &HingeJoint::axis);
}

Joint::~Joint() {
    // Normally gone already (onDisable); this covers a component freed without its lifecycle.
    if (world_) world_->removeJoint(*this);
}

void Joint::onEnable() {
    // `world_` stays null then, so the later onDisable and destructor skip the removal.
    if (broken_) return;  // a broken joint holds nothing again
    world_ = &physics();
    world_->addJoint(*this);
}

void Joint::onDisable() {
    if (world_) world_->removeJoint(*this);
    world_ = nullptr;
}

// False also for a registered joint still waiting for a body.
bool Joint::isHolding() const { return state_ && world_->isHolding(*state_); }

}  // namespace engine
