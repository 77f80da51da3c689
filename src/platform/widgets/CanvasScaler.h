#pragma once
// Scales a canvas with the screen: the canvas is laid out for `referenceResolution` and grows or
// shrinks by a factor blended, on a log scale, between the width ratio and the height ratio of
// the screen to that resolution. `matchWidthOrHeight` 0 follows the width, 1 the height; the
// blend on a log scale makes 0.5 the geometric mean, so neither side is favoured.
#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Registry.h"

namespace engine {

class CanvasScaler : public Component {
    TRELLIS_CLASS(CanvasScaler)
public:
    Vec2 referenceResolution{800, 600};
    float matchWidthOrHeight = 0;  // used clamped to 0..1

    // Screen pixels per canvas unit at the current screen size. A reference resolution that is
    // not positive and finite is logged once, naming the object, and gives 1.
    float scaleFactor() const;
    void SetMatchWidthOrHeight(float match) { matchWidthOrHeight = match; }

private:
    mutable bool reported_ = false;
};

}  // namespace engine
