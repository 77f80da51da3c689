#pragma once
// An interface rectangle placed relative to its parent's rectangle, the way anchored layouts
// work: the anchors are fractions of the parent's rectangle, the pivot a fraction of this one,
// and anchoredPosition moves the pivot away from the anchors' reference point.
#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Registry.h"

namespace engine {

struct Rect {
    float x = 0, y = 0;  // lower-left corner
    float width = 0, height = 0;
    constexpr bool operator==(const Rect&) const = default;
};

class RectTransform : public Component {
    TRELLIS_CLASS(RectTransform)
public:
    Vec2 anchorMin{0.5f, 0.5f};
    Vec2 anchorMax{0.5f, 0.5f};
    Vec2 anchoredPosition;
    Vec2 sizeDelta{100, 100};  // size beyond the anchors' span; the size itself when anchors meet
    Vec2 pivot{0.5f, 0.5f};

    // This rectangle inside a parent rectangle given in the same coordinates.
    Rect rectIn(const Rect& parent) const;
    // In the parent's own coordinates, whose origin is the parent's pivot. The parent's rectangle
    // comes from the RectTransform of the parent object; with none (a root canvas) the parent is
    // a point at the origin, so a root's size is its sizeDelta.
    Rect rectInParent() const;
    // Width and height as laid out in the parent.
    Vec2 size() const;
};

}  // namespace engine
