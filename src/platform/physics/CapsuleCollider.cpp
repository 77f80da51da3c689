/*
 * Checks the capsule's fields, then scales them into a shape along one axis; a bad field leaves
 * `out` untouched.
 */
#include "platform/physics/CapsuleCollider.h"

#include <algorithm>
#include <cmath>

namespace engine {

TRELLIS_REGISTER(CapsuleCollider)
void CapsuleCollider::bind(ClassBuilder<CapsuleCollider>& b) {
    b.inherit<Collider>();
    b.field("radius", &CapsuleCollider::radius)
        .field("height", &CapsuleCollider::height)
        .field("direction", &CapsuleCollider::direction);
}

bool CapsuleCollider::describe(Vec3 scale, Shape& out, std::string& problem) const {
    if (!std::isfinite(radius) || radius < 0) {
        problem = "radius " + describeNumber(radius) + " is not a size (negative or not finite)";
        return false;
    }
    if (!std::isfinite(height) || height < 0) {
        problem = "height " + describeNumber(height) + " is not a size (negative or not finite)";
        return false;
    }
    // Must come before the scaling below, which indexes `s` with `direction`.
    if (direction < 0 || direction > 2) {
        problem = "direction " + std::to_string(direction) + " is not an axis (0 x, 1 y, 2 z)";
        return false;
    }
    const float s[3] = {std::fabs(scale.x), std::fabs(scale.y), std::fabs(scale.z)};
    out.kind = Shape::Capsule;
    out.axis = direction;
    // The modulo picks the two axes across the capsule: direction 1 with scale (2, 3, -4) takes z
    // and x, so radius 0.5 becomes 2 and height 2 becomes 6.
    out.radius = radius * std::max(s[(direction + 1) % 3], s[(direction + 2) % 3]);
    out.height = height * s[direction];
    return true;
}

}  // namespace engine
