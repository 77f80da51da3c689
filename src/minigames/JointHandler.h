#pragma once
// A jointed part (a door) that comes loose: it records at start which joints it has (a fixed
// joint, a hinge joint) and, once every one of them is gone (broken or removed), it is separated
// (once): taken out of its parent where it stands, given a collider of its own for its free fall
// (a box of `looseColliderSize`, the convex shape a door needs) and "Door Seperated" is logged.
// A part that had no joint at all comes loose in its first physics step.
#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Registry.h"

class JointHandler : public engine::Component {
    TRELLIS_CLASS(JointHandler)
public:
    engine::Vec3 looseColliderSize{1, 2, 0.1f};  // local size of the collider it gets when loose
    bool isSeparated = false;

    void start() override;
    void fixedUpdate() override;

    bool hadFixedJoint() const { return hadFixed_; }
    bool hadHingeJoint() const { return hadHinge_; }

private:
    void separate();

    bool hadFixed_ = false;
    bool hadHinge_ = false;
};
