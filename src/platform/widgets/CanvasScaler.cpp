/*
 * Turns the screen size and the reference resolution into one scale factor, computed afresh on
 * each call so that a resize or a changed field shows at once.
 */
#include "platform/widgets/CanvasScaler.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Context.h"
#include "platform/device/Screen.h"

namespace engine {

TRELLIS_REGISTER(CanvasScaler)
void CanvasScaler::bind(ClassBuilder<CanvasScaler>& b) {
    b.field("referenceResolution", &CanvasScaler::referenceResolution)
        .field("matchWidthOrHeight", &CanvasScaler::matchWidthOrHeight);
    b.op("SetMatchWidthOrHeight", &CanvasScaler::SetMatchWidthOrHeight);
}

float CanvasScaler::scaleFactor() const {
    const Vec2 ref = referenceResolution;
    auto usable = [](float side) { return std::isfinite(side) && side > 0; };
    if (!usable(ref.x) || !usable(ref.y)) {
        // Without a current Context nothing is logged and reported_ stays false, so a later call
        // can still report the bad size.
        if (!reported_ && Context::current()) {
            reported_ = true;
            log().error("CanvasScaler on '" + (gameObject() ? gameObject()->path() : std::string("?")) +
                        "': referenceResolution (" + std::to_string(ref.x) + ", " + std::to_string(ref.y) +
                        ") is not a positive size; the canvas is not scaled");
        }
        return 1;
    }
    // std::clamp would let NaN through into the result, so a match that isn't finite follows the
    // width instead.
    const float match = std::isfinite(matchWidthOrHeight) ? std::clamp(matchWidthOrHeight, 0.0f, 1.0f) : 0.0f;
    const float logWidth = std::log2(static_cast<float>(Screen::width()) / ref.x);
    const float logHeight = std::log2(static_cast<float>(Screen::height()) / ref.y);
    // A 1600x600 screen against 800x600 has logs 1 and 0, so match 0 gives 2, match 1 gives 1 and
    // match 0.5 gives about 1.41.
    return std::exp2(logWidth + (logHeight - logWidth) * match);
}

}  // namespace engine
