/*
 * Works out whether an object or widget counts as on screen by climbing the parents to the nearest
 * canvas. The widget overload tests its own enabled flag, then hands its object to the other
 * overload.
 */
#include "platform/widgets/Canvas.h"

#include "platform/core/GameObject.h"

namespace engine {

TRELLIS_REGISTER(Canvas)
void Canvas::bind(ClassBuilder<Canvas>& b) {
    b.field("sortingOrder", &Canvas::sortingOrder);
    b.op("SetEnabled", &Canvas::SetEnabled);
}

Canvas* canvasOf(const GameObject& object) {
    for (const GameObject* o = &object; o; o = o->parent())
        if (auto* c = o->getComponent<Canvas>()) return c;
    return nullptr;
}

bool isShownOnScreen(const GameObject& object) {
    if (!object.activeInHierarchy()) return false;
    // Only the nearest canvas is asked, so an enabled canvas nested under a disabled one still
    // shows its widgets.
    const Canvas* canvas = canvasOf(object);
    return !canvas || canvas->enabled();
}

bool isShownOnScreen(const Component& widget) {
    return widget.enabled() && widget.gameObject() && isShownOnScreen(*widget.gameObject());
}

}  // namespace engine
