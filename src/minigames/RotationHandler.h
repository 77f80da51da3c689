#pragma once
// Spinners. RotationHandler turns its object about its own axes by rotationAngle × rotationSpeed
// degrees every physics step; the shell's variant by rotationAxis × speed degrees a second.
#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Registry.h"

class RotationHandler : public engine::Component {
    TRELLIS_CLASS(RotationHandler)
public:
    engine::Vec3 rotationAngle{0, 1, 0};
    float rotationSpeed = 3;
    void fixedUpdate() override;
};

namespace Trellis::Utilities {

class RotationHandler : public engine::Component {
public:
    // Its own class name: the game's spinner already has the plain one.
    static constexpr std::string_view kClassName = "Trellis.Utilities.RotationHandler";
    static void bind(::engine::ClassBuilder<RotationHandler>& b);
    const ::engine::ClassInfo* classInfo() const override { return ::engine::classInfoOf<RotationHandler>(); }

    engine::Vec3 rotationAxis{0, 1, 0};
    float speed = 8;  // degrees per second
    void update() override;
};

}  // namespace Trellis::Utilities
