#include "platform/core/Math.h"

namespace engine {

namespace {
constexpr float kDegToRad = 3.14159265358979323846f / 180.0f;
constexpr float kRadToDeg = 180.0f / 3.14159265358979323846f;
}  // namespace

Quat Quat::operator*(Quat o) const {
    return {w * o.x + x * o.w + y * o.z - z * o.y,
            w * o.y - x * o.z + y * o.w + z * o.x,
            w * o.z + x * o.y - y * o.x + z * o.w,
            w * o.w - x * o.x - y * o.y - z * o.z};
}

Vec3 Quat::rotate(Vec3 v) const {
    // v' = q v q^-1, written out.
    Vec3 u{x, y, z};
    auto cross = [](Vec3 a, Vec3 b) {
        return Vec3{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
    };
    Vec3 t = cross(u, v) * 2.0f;
    return v + t * w + cross(u, t);
}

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
    if (std::fabs(sinX) >= 1) ex = std::copysign(3.14159265358979323846f / 2, sinX);
    else ex = std::asin(sinX);
    float ey = std::atan2(2 * (w * y + x * z), 1 - 2 * (x * x + y * y));
    float ez = std::atan2(2 * (w * z + x * y), 1 - 2 * (x * x + z * z));
    auto norm = [](float deg) {
        deg = std::fmod(deg, 360.0f);
        if (deg < 0) deg += 360.0f;
        if (deg >= 359.9995f) deg = 0;
        return deg;
    };
    return {norm(ex * kRadToDeg), norm(ey * kRadToDeg), norm(ez * kRadToDeg)};
}

}  // namespace engine
