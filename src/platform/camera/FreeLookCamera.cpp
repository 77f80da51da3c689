/*
 * Places the camera in lateUpdate() or snapToTarget(), both using desiredPosition() for the spot
 * and aim() for the rotation. The position is set first, because aim() measures the direction from
 * where the camera now stands. Without a follow target both leave the camera alone, even if lookAt
 * is set.
 */
#include "platform/camera/FreeLookCamera.h"

#include <cmath>

#include "platform/core/Context.h"

namespace engine {

TRELLIS_REGISTER(FreeLookCamera)
void FreeLookCamera::bind(ClassBuilder<FreeLookCamera>& b) {
    b.field("follow", &FreeLookCamera::follow)
        .field("lookAt", &FreeLookCamera::lookAt)
        .field("offset", &FreeLookCamera::offset)
        .field("yaw", &FreeLookCamera::yaw)
        .field("smoothTime", &FreeLookCamera::smoothTime);
    b.op("SnapToTarget", &FreeLookCamera::SnapToTarget).op("SetYaw", &FreeLookCamera::SetYaw);
}

namespace {
constexpr float kRadToDeg = 180.0f / 3.14159265358979323846f;
}  // namespace

Vec3 FreeLookCamera::desiredPosition() const {
    if (!follow) return transform().position();
    // At yaw 90 forward turns from +z to +x, so offset (0, 2, -5) puts the camera at (-5, 2, 0)
    // from the target.
    return follow->transform().position() + Quat::fromEuler({0, yaw, 0}).rotate(offset);
}

void FreeLookCamera::aim() {
    Vec3 from = transform().position();
    Vec3 d = lookAt ? lookAt->transform().position() - from : Vec3{};
    float flat = std::sqrt(d.x * d.x + d.z * d.z);
    // Standing on the look target leaves no direction to look in: face the heading, level.
    if (!lookAt || d.length() < 1e-6f) {
        transform().setRotation(Quat::fromEuler({0, yaw, 0}));
        return;
    }
    // Positive pitch about x turns the forward axis down.
    transform().setRotation(Quat::fromEuler({std::atan2(-d.y, flat) * kRadToDeg, std::atan2(d.x, d.z) * kRadToDeg, 0}));
}

void FreeLookCamera::snapToTarget() {
    if (!follow) return;
    // Set first, since desiredPosition() turns the offset by it.
    yaw = follow->transform().eulerAngles().y;
    transform().setPosition(desiredPosition());
    aim();
}

void FreeLookCamera::lateUpdate() {
    if (!follow) return;
    Vec3 target = desiredPosition();
    if (smoothTime > 0) {
        Vec3 at = transform().position();
        // With deltaTime equal to smoothTime k is about 0.63. The exponential makes two
        // half-length frames close as much of the gap to a still target as one whole frame.
        float k = 1.0f - static_cast<float>(std::exp(-engine::time().deltaTime / smoothTime));
        transform().setPosition(at + (target - at) * k);
    } else {
        transform().setPosition(target);
    }
    aim();
}

}  // namespace engine
