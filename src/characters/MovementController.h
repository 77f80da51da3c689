#pragma once
// Switches a non-player character between standing, walking and running: "Forward" at 0 or at the
// fight tuning's walk or run value, the rigid body kinematic only while standing. Each frame the
// character's roll (the turn about its forward axis) is put back to 0; pitch and yaw stay.
#include "platform/animation/Animator.h"
#include "platform/core/Component.h"
#include "platform/core/Registry.h"
#include "platform/physics/Rigidbody.h"

class MovementController : public engine::Component {
    TRELLIS_CLASS(MovementController)
public:
    void start() override;
    void update() override;

    void startWalking();
    void startRunning();
    void stopWalking();

private:
    void move(float forward, bool kinematic);
    void take();

    engine::Ref<engine::Animator> animator_;
    engine::Ref<engine::Rigidbody> body_;
    bool taken_ = false;
};
