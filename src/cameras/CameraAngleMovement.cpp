/*
 * Swings an object's local yaw back and forth between two limits, with a rest at each end. start()
 * launches the sweep() routine, which steps once a frame with moveRightAngle() or moveLeftAngle(),
 * reads the result back through signedYaw() and flips movingRight on reaching a limit. A step is a
 * fixed number of degrees per frame, so the speed follows the frame rate.
 */
#include "cameras/CameraAngleMovement.h"

#include "platform/runtime/Engine.h"

TRELLIS_REGISTER(CameraAngleMovement)
void CameraAngleMovement::bind(engine::ClassBuilder<CameraAngleMovement>& b) {
    b.field("incrementValue", &CameraAngleMovement::incrementValue)
        .field("rightAngle", &CameraAngleMovement::rightAngle)
        .field("leftAngle", &CameraAngleMovement::leftAngle)
        .field("stayTime", &CameraAngleMovement::stayTime)
        .field("movingRight", &CameraAngleMovement::movingRight)
        .field("isToWork", &CameraAngleMovement::isToWork);
    b.op("moveRightAngle", &CameraAngleMovement::moveRightAngle).op("moveLeftAngle", &CameraAngleMovement::moveLeftAngle);
    b.getter("signedYaw", &CameraAngleMovement::signedYaw);
}

void CameraAngleMovement::start() { startRoutine(sweep()); }

void CameraAngleMovement::moveRightAngle() {
    engine::Vec3 e = transform().localEulerAngles();
    e.y += incrementValue;
    transform().setLocalEulerAngles(e);
}

void CameraAngleMovement::moveLeftAngle() {
    engine::Vec3 e = transform().localEulerAngles();
    e.y -= incrementValue;
    transform().setLocalEulerAngles(e);
}

float CameraAngleMovement::signedYaw() const {
    const float y = gameObject()->transform().localEulerAngles().y;
    // Makes the yaw comparable with a negative limit: 310 becomes -50, and 180 becomes -180.
    return y < 180 ? y : y - 360;
}

namespace {
// Yaw read back from a rotation carries float noise: 50 may come back as 49.99997.
constexpr float kYawSlack = 1e-3f;
}  // namespace

engine::Routine CameraAngleMovement::sweep() {
    // The flag is looked at once per step, so clearing it during a rest takes effect after that
    // rest. Setting it again later does not revive the routine, as only start() launches it.
    while (isToWork) {
        // The limits modulo 360 keep their sign (C++'s % does): 400 is 40, -50 stays -50.
        if (movingRight) {
            moveRightAngle();
            // With a limit of 50 the test is against 49.999, so a yaw of 49.99997 counts as
            // arrived. Without the slack the object would take one more step, to about 51.
            if (signedYaw() >= static_cast<float>(rightAngle % 360) - kYawSlack) {
                movingRight = false;
                co_await engine::WaitForSeconds{stayTime};
            }
        } else {
            moveLeftAngle();
            if (signedYaw() <= static_cast<float>(leftAngle % 360) + kYawSlack) {
                movingRight = true;
                co_await engine::WaitForSeconds{stayTime};
            }
        }
        co_await engine::NextFrame{};
    }
}
