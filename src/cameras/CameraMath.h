#pragma once
// The rotation arithmetic the camera controllers need beyond the engine's: facing a point,
// blending rotations, the angle between two.
#include <algorithm>
#include <cmath>

#include "platform/core/Math.h"

namespace cameras {

inline constexpr float kPi = 3.14159265358979323846f;
inline constexpr float kRadToDeg = 180.0f / kPi;

// The rotation that looks along `d` (pitch and yaw, no roll); identity for a zero vector.
inline engine::Quat lookRotation(engine::Vec3 d) {
    const float flat = std::sqrt(d.x * d.x + d.z * d.z);
    if (d.length() < 1e-6f) return {};
    return engine::Quat::fromEuler({std::atan2(-d.y, flat) * kRadToDeg, std::atan2(d.x, d.z) * kRadToDeg, 0});
}

inline float dot(engine::Quat a, engine::Quat b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }

// Degrees between two rotations.
inline float angle(engine::Quat a, engine::Quat b) {
    const float d = std::min(std::fabs(dot(a, b)), 1.0f);
    return d > 1.0f - 1e-6f ? 0.0f : 2.0f * std::acos(d) * kRadToDeg;
}

// Spherical blend from a to b by t (clamped to 0..1), the short way round.
inline engine::Quat slerp(engine::Quat a, engine::Quat b, float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    float d = dot(a, b);
    if (d < 0) {
        b = {-b.x, -b.y, -b.z, -b.w};
        d = -d;
    }
    float wa = 1 - t, wb = t;
    if (d < 0.9995f) {
        const float theta = std::acos(d);
        const float s = std::sin(theta);
        wa = std::sin((1 - t) * theta) / s;
        wb = std::sin(t * theta) / s;
    }
    engine::Quat q{a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb, a.w * wa + b.w * wb};
    const float n = std::sqrt(dot(q, q));
    return {q.x / n, q.y / n, q.z / n, q.w / n};
}

inline engine::Vec3 lerp(engine::Vec3 a, engine::Vec3 b, float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    return a + (b - a) * t;
}

}  // namespace cameras
