#pragma once
// A box: `size` is its full extent along the object's local axes, scaled by the world scale.
#include "platform/physics/Collider.h"

namespace engine {

class BoxCollider : public Collider {
    TRELLIS_CLASS(BoxCollider)
public:
    Vec3 size{1, 1, 1};

    bool describe(Vec3 scale, Shape& out, std::string& problem) const override;
};

}  // namespace engine
