/*
 * Checks `size` and turns it into the half extents the physics world builds its box from; a
 * refused size leaves the collider out of physics until its fields are fixed.
 */
#include "platform/physics/BoxCollider.h"

#include <cmath>

namespace engine {

TRELLIS_REGISTER(BoxCollider)
void BoxCollider::bind(ClassBuilder<BoxCollider>& b) {
    b.inherit<Collider>();
    b.field("size", &BoxCollider::size);
}

bool BoxCollider::describe(Vec3 scale, Shape& out, std::string& problem) const {
    if (!std::isfinite(size.x) || !std::isfinite(size.y) || !std::isfinite(size.z)) {
        problem = "size " + describeVec(size) + " is not finite";
        return false;
    }
    if (size.x < 0 || size.y < 0 || size.z < 0) {
        problem = "size " + describeVec(size) + " has a negative component";
        return false;
    }
    out.kind = Shape::Box;
    // fabs keeps a mirrored object's box valid: size 2 at scale -3 gives 3.
    out.halfExtents = {std::fabs(size.x * scale.x) / 2, std::fabs(size.y * scale.y) / 2, std::fabs(size.z * scale.z) / 2};
    return true;
}

}  // namespace engine
