#pragma once
// Adapts the marked canvases of the scene to wide screens once, before its first frame: a screen
// wider than 2:1 matches the canvas height fully, one wider than 1.7:1 mostly (0.8); narrower
// screens keep the authored match.
#include <optional>

#include "platform/core/Component.h"
#include "platform/core/Registry.h"

class ScreenResolutionHandler : public engine::Component {
    TRELLIS_CLASS(ScreenResolutionHandler)
public:
    void start() override { adaptMarkedCanvases(); }
    // Every canvas scaler on a marked canvas object, active or not.
    static void adaptMarkedCanvases();

    // The match a screen of this size calls for, or nothing to keep the authored one. Shared with
    // the age gate, which applies the same thresholds to every canvas.
    static std::optional<float> matchFor(int width, int height);
};
