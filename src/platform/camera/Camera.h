#pragma once
// A camera: what a view renders from. Headless it is its object's pose and what it would draw
// (`cullingMask`, a bit per layer; 0 draws nothing, -1 everything). The main camera is the first
// live camera on an object tagged "MainCamera".
#include "platform/core/Component.h"
#include "platform/core/Registry.h"

namespace engine {

class Camera : public Component {
    TRELLIS_CLASS(Camera)
public:
    static constexpr int kEverything = -1;
    int cullingMask = kEverything;
    float fieldOfView = 60;

    // Null when no live camera is tagged "MainCamera".
    static Camera* main();

    void SetCullingMask(int mask) { cullingMask = mask; }
};

}  // namespace engine
