#pragma once
// A body moved by physics (dynamic) or by its transform (kinematic). Its colliders are those on
// its object and on children that have no Rigidbody of their own; without any it still falls, as
// a point mass. The body's origin is its object's origin (the centre of mass is not shifted to
// the shapes). Fields may be changed at any time; they take effect at the next physics step.
#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/core/Registry.h"

namespace engine {

class Rigidbody : public Component {
    TRELLIS_CLASS(Rigidbody)
public:
    float mass = 1;  // kilograms; a dynamic body with mass <= 0 is logged and weighs 1
    bool isKinematic = false;
    bool useGravity = true;
    float drag = 0;  // per second: velocity shrinks by drag * dt each step, as the usual engines do
    float angularDrag = 0.05f;
    bool freezeRotation = false;  // physics never turns the body
    // Per-axis freezes (world axes): physics never moves the body along, or turns it about, a
    // frozen axis; code may still place it there.
    bool freezePositionX = false, freezePositionY = false, freezePositionZ = false;
    bool freezeRotationX = false, freezeRotationY = false, freezeRotationZ = false;
    unsigned freezeMask() const {
        return (freezePositionX ? 1u : 0u) | (freezePositionY ? 2u : 0u) | (freezePositionZ ? 4u : 0u) |
               (freezeRotationX || freezeRotation ? 8u : 0u) | (freezeRotationY || freezeRotation ? 16u : 0u) |
               (freezeRotationZ || freezeRotation ? 32u : 0u);
    }

    Vec3 velocity() const;
    void setVelocity(Vec3 v);
    Vec3 angularVelocity() const;  // radians per second
    void setAngularVelocity(Vec3 v);
    // Ignored by kinematic bodies. Before the body is live, impulses and velocity changes go to
    // the velocity it starts with and forces are dropped.
    void addForce(Vec3 force, ForceMode mode = ForceMode::Force);

    void onEnable() final;
    void onDisable() final;
    ~Rigidbody() override;

private:
    friend class PhysicsWorld;
    PhysicsWorld* world_ = nullptr;
    PhysicsWorld::BodyState* state_ = nullptr;
    Vec3 pendingVelocity_;  // kept while the body is not in the world
    Vec3 pendingAngular_;
};

}  // namespace engine
