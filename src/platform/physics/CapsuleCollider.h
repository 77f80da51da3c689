#pragma once
// A capsule along one local axis (`direction` 0 x, 1 y, 2 z). `height` is its full length, caps
// included; a height below two radii makes it a sphere. The world scale of the axis scales the
// height, the larger of the other two the radius.
#include "platform/physics/Collider.h"

namespace engine {

class CapsuleCollider : public Collider {
    TRELLIS_CLASS(CapsuleCollider)
public:
    float radius = 0.5f;
    float height = 2;
    int direction = 1;

    bool describe(Vec3 scale, Shape& out, std::string& problem) const override;
};

}  // namespace engine
