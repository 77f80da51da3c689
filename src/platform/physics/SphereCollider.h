#pragma once
// A sphere. Under a non-uniform world scale the radius follows the largest axis, so the sphere
// stays round and encloses what it scaled.
#include "platform/physics/Collider.h"

namespace engine {

class SphereCollider : public Collider {
    TRELLIS_CLASS(SphereCollider)
public:
    float radius = 0.5f;

    bool describe(Vec3 scale, Shape& out, std::string& problem) const override;
};

}  // namespace engine
