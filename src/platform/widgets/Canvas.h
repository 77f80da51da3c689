#pragma once
// The root of a piece of interface. Headless nothing is drawn; a canvas only decides whether the
// widgets below it count as on screen, which is what the screen dump and input scripts read.
#include "platform/core/Component.h"
#include "platform/core/Registry.h"

namespace engine {

class Canvas : public Component {
    TRELLIS_CLASS(Canvas)
public:
    // Higher orders are drawn over lower ones; kept for the screen dump's ordering.
    int sortingOrder = 0;
    void SetEnabled(bool on) { setEnabled(on); }
};

// The canvas that draws `object`: the nearest Canvas on the object or its parents, or null.
Canvas* canvasOf(const GameObject& object);

// An object's widgets are on screen when the object is active in the hierarchy and its nearest
// canvas is enabled. An object under no canvas at all counts as on screen (the fallback that
// keeps scenes written without a Canvas readable by the screen dump).
bool isShownOnScreen(const GameObject& object);
// The same, and the widget component itself is enabled.
bool isShownOnScreen(const Component& widget);

}  // namespace engine
