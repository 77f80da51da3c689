/*
 * Routes a body's velocities and forces either to the physics world, while state_ points at its
 * simulated body, or to pending fields that hold the starting velocities until then. Enabling
 * joins the world and disabling leaves it. The motion calls test state_ alone and then use world_,
 * so state_ may be non-null only while world_ is set.
 */
#include "platform/physics/Rigidbody.h"

#include "platform/core/Context.h"

namespace engine {

TRELLIS_REGISTER(Rigidbody)
void Rigidbody::bind(ClassBuilder<Rigidbody>& b) {
    b.field("mass", &Rigidbody::mass)
        .field("isKinematic", &Rigidbody::isKinematic)
        .field("useGravity", &Rigidbody::useGravity)
        .field("drag", &Rigidbody::drag)
        .field("angularDrag", &Rigidbody::angularDrag)
        .field("freezeRotation", &Rigidbody::freezeRotation)
        .field("freezePositionX", &Rigidbody::freezePositionX)
        .field("freezePositionY", &Rigidbody::freezePositionY)
        .field("freezePositionZ", &Rigidbody::freezePositionZ)
        .field("freezeRotationX", &Rigidbody::freezeRotationX)
        .field("freezeRotationY", &Rigidbody::freezeRotationY)
        .field("freezeRotationZ", &Rigidbody::freezeRotationZ);
}

Rigidbody::~Rigidbody() {
    // Normally gone already (onDisable); this covers a component freed without its lifecycle.
    if (world_) world_->removeBody(*this, true);
}

void Rigidbody::onEnable() {
    // Kept so that removal goes to the world that was joined, without looking up the current
    // engine again.
    world_ = &physics();
    world_->addBody(*this);
}

void Rigidbody::onDisable() {
    if (world_) world_->removeBody(*this, false);
    // Cleared so the destructor doesn't remove the body a second time.
    world_ = nullptr;
}

Vec3 Rigidbody::velocity() const { return state_ ? world_->velocity(*state_) : pendingVelocity_; }

void Rigidbody::setVelocity(Vec3 v) {
    if (state_) world_->setVelocity(*state_, v);
    else pendingVelocity_ = v;
}

Vec3 Rigidbody::angularVelocity() const { return state_ ? world_->angularVelocity(*state_) : pendingAngular_; }

void Rigidbody::setAngularVelocity(Vec3 v) {
    if (state_) world_->setAngularVelocity(*state_, v);
    else pendingAngular_ = v;
}

void Rigidbody::addForce(Vec3 force, ForceMode mode) {
    if (isKinematic) return;
    if (state_) {
        world_->addForce(*state_, force, mode);
        return;
    }
    // An impulse becomes a velocity through the mass: 6 newton-seconds on 2 kg adds 3 m/s. The
    // mass test keeps zero out of the division.
    if (mode == ForceMode::Impulse && mass > 0) pendingVelocity_ = pendingVelocity_ + force * (1 / mass);
    else if (mode == ForceMode::VelocityChange) pendingVelocity_ = pendingVelocity_ + force;
}

}  // namespace engine
