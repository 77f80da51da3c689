#pragma once
// Joints hold a body to another (connectedBody) or, without one, to the world: FixedJoint keeps
// the two as they were when the joint took hold, HingeJoint lets them turn about one axis through
// the anchor. A joint is part of the world while it is live and both bodies are; it takes hold
// (again) at the first physics step at which they are, from the poses they have then.
//
// A joint breaks when the physics step needs more than breakForce newtons (or breakTorque
// newton-metres) to hold it: Bullet's breaking impulse, the smaller of the two times the step.
// A broken joint is released at once, writes "Joint broke: OBJECT (CLASS)" to the log, and its
// component is destroyed at the end of the frame, as the usual engines do.

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Registry.h"
#include "platform/physics/PhysicsWorld.h"

namespace engine {

class Rigidbody;

class Joint : public Component {
    TRELLIS_CLASS(Joint)  // abstract: its fields are taken over by each kind
public:
    Ref<Rigidbody> connectedBody;  // null: the world
    Vec3 anchor;                   // in the object's local space
    // Newtons and newton-metres; the default (1e30) never breaks. Infinity has no form in a scene file.
    static constexpr float kUnbreakable = 1e30f;
    float breakForce = kUnbreakable;
    float breakTorque = kUnbreakable;

    enum class Kind { Fixed, Hinge };
    virtual Kind kind() const = 0;
    virtual Vec3 hingeAxis() const { return {}; }

    bool isBroken() const { return broken_; }
    // True while Bullet holds the bodies with it.
    bool isHolding() const;

    void onEnable() final;
    void onDisable() final;
    ~Joint() override;

private:
    friend class PhysicsWorld;
    PhysicsWorld* world_ = nullptr;
    PhysicsWorld::JointState* state_ = nullptr;
    bool broken_ = false;
};

class FixedJoint : public Joint {
    TRELLIS_CLASS(FixedJoint)
public:
    Kind kind() const override { return Kind::Fixed; }
};

class HingeJoint : public Joint {
    TRELLIS_CLASS(HingeJoint)
public:
    Vec3 axis{1, 0, 0};  // in the object's local space
    Kind kind() const override { return Kind::Hinge; }
    Vec3 hingeAxis() const override { return axis; }
};

}  // namespace engine
