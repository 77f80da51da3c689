/*
 * Converts between Euler angles in degrees and unit quaternions, so authored rotations can be read
 * and written back.
 */
#include "platform/core/Math.h"

namespace engine {

namespace {
constexpr float kDegToRad = 3.14159265358979323846f / 180.0f;
constexpr float kRadToDeg = 180.0f / 3.14159265358979323846f;
}  // namespace

// The axis must have length 1, or the result is not a unit quaternion.
static Quat axisAngle(Vec3 axis, float radians) {
    float s = std::sin(radians / 2);
    return {axis.x * s, axis.y * s, axis.z * s, std::cos(radians / 2)};
}

Quat Quat::fromEuler(Vec3 d) {
    Quat qy = axisAngle({0, 1, 0}, d.y * kDegToRad);
    Quat qx = axisAngle({1, 0, 0}, d.x * kDegToRad);
    Quat qz = axisAngle({0, 0, 1}, d.z * kDegToRad);
    return qy * qx * qz;
}

Vec3 Quat::toEuler() const {
    // Inverse of fromEuler (Y * X * Z). Angles are normalised to [0, 360).
    float sinX = 2 * (w * x - y * z);
    float ex;
    // Rounding can push sinX just past 1, where asin gives NaN, so the angle is held at 90 or -90
    // degrees.
    if (std::fabs(sinX) >= 1) ex = std::copysign(3.14159265358979323846f / 2, sinX);
    else ex = std::asin(sinX);
    float ey = std::atan2(2 * (w * y + x * z), 1 - 2 * (x * x + y * y));
    float ez = std::atan2(2 * (w * z + x * y), 1 - 2 * (x * x + z * z));
    auto norm = [](float deg) {
        deg = std::fmod(deg, 360.0f);
        if (deg < 0) deg += 360.0f;
        // -0.0001 has become 359.9999 here and is returned as 0.
        if (deg >= 359.9995f) deg = 0;
        return deg;
    };
    return {norm(ex * kRadToDeg), norm(ey * kRadToDeg), norm(ez * kRadToDeg)};
}

}  // namespace engine
