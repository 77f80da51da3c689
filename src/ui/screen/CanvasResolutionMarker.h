#pragma once
// Marks a canvas for adaptation to wide screens (ScreenResolutionHandler). Canvases named
// "Canvas(Portrait)" or "Canvas(Landscape)" count as marked without it.
#include "platform/core/Component.h"
#include "platform/core/Registry.h"

namespace engine {
class GameObject;
}

class CanvasResolutionMarker : public engine::Component {
    TRELLIS_CLASS(CanvasResolutionMarker)
public:
    // The marker component, or one of the two names.
    static bool isMarked(const engine::GameObject& canvasObject);
};
