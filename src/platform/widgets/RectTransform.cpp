/*
 * Lays out a rectangle from its anchors, pivot and size delta. size() asks rectInParent(), which
 * asks the parent's size(), so a call climbs the chain up to the root. Nothing is cached, so a
 * changed field anywhere above shows in the next call.
 */
#include "platform/widgets/RectTransform.h"

#include "platform/core/GameObject.h"

namespace engine {

TRELLIS_REGISTER(RectTransform)
void RectTransform::bind(ClassBuilder<RectTransform>& b) {
    b.field("anchorMin", &RectTransform::anchorMin)
        .field("anchorMax", &RectTransform::anchorMax)
        .field("anchoredPosition", &RectTransform::anchoredPosition)
        .field("sizeDelta", &RectTransform::sizeDelta)
        .field("pivot", &RectTransform::pivot);
}

Rect RectTransform::rectIn(const Rect& parent) const {
    float minX = parent.x + anchorMin.x * parent.width, maxX = parent.x + anchorMax.x * parent.width;
    float minY = parent.y + anchorMin.y * parent.height, maxY = parent.y + anchorMax.y * parent.height;
    // Anchors 0 and 1 in a parent 200 wide with sizeDelta -20 give a width of 180.
    float width = maxX - minX + sizeDelta.x, height = maxY - minY + sizeDelta.y;
    // The pivot sits at the anchors' reference point (the anchors blended by the pivot) plus
    // anchoredPosition.
    float pivotX = minX + (maxX - minX) * pivot.x + anchoredPosition.x;
    float pivotY = minY + (maxY - minY) * pivot.y + anchoredPosition.y;
    // Steps back from the pivot to the lower-left corner: pivot 0 and width 180 with pivot
    // fraction 0.5 give x = -90.
    return {pivotX - pivot.x * width, pivotY - pivot.y * height, width, height};
}

Rect RectTransform::rectInParent() const {
    Rect parent;
    // Bounded by the depth of the hierarchy, which has no cycles.
    const GameObject* up = gameObject() ? gameObject()->parent() : nullptr;
    // A parent object without a RectTransform ends the climb, even if one further up has it.
    if (const RectTransform* p = up ? up->getComponent<RectTransform>() : nullptr) {
        Vec2 s = p->size();
        parent = {-p->pivot.x * s.x, -p->pivot.y * s.y, s.x, s.y};
    }
    return rectIn(parent);
}

Vec2 RectTransform::size() const {
    Rect r = rectInParent();
    return {r.width, r.height};
}

}  // namespace engine
