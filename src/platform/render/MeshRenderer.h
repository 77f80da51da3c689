#pragma once
// How an object looks in the window: a primitive shape (or a person or a vehicle made of a few of
// them) of a colour, centred at `center` in the object's local units. Headless it is data only.
//
// A zero `size` takes the extent of the object's collider, so a renderer added to a character or a
// car needs no numbers; objects with a collider and no renderer are drawn from the collider alone.
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Registry.h"

namespace engine {

enum class MeshShape { Box, Sphere, Capsule, Cylinder, Plane, Person, Vehicle };

class MeshRenderer : public Component {
    TRELLIS_CLASS(MeshRenderer)
public:
    MeshShape shape = MeshShape::Box;
    Color color{0.8f, 0.8f, 0.8f, 1};
    Vec3 size{0, 0, 0};  // full extent; zero: from the collider, else 1 m on each side
    Vec3 center;
    // A picture from the asset folder's pictures/ drawn on the shape instead of the plain colour
    // (tinted by it); empty: the colour alone.
    std::string picture;

    void SetEnabled(bool on) { setEnabled(on); }
};

}  // namespace engine

TRELLIS_ENUM(engine::MeshShape, "Box", "Sphere", "Capsule", "Cylinder", "Plane", "Person", "Vehicle")
