/*
 * Registers the sphere collider and turns its radius and world scale into a shape.
 */
#include "platform/physics/SphereCollider.h"

#include <algorithm>
#include <cmath>

namespace engine {

TRELLIS_REGISTER(SphereCollider)
void SphereCollider::bind(ClassBuilder<SphereCollider>& b) {
    b.inherit<Collider>();
    b.field("radius", &SphereCollider::radius);
}

bool SphereCollider::describe(Vec3 scale, Shape& out, std::string& problem) const {
    // NaN is not below 0, so it needs the isfinite test; a zero radius passes.
    if (!std::isfinite(radius) || radius < 0) {
        problem = "radius " + describeNumber(radius) + " is not a size (negative or not finite)";
        return false;
    }
    out.kind = Shape::Sphere;
    // Mirrored axes count by magnitude: radius 0.5 under scale (1, -3, 2) gives 1.5.
    out.radius = radius * std::max({std::fabs(scale.x), std::fabs(scale.y), std::fabs(scale.z)});
    return true;
}

}  // namespace engine
