/*
 * Moves a panel in a straight line, whether or not the game is paused. Each pass of MoveAnchor()
 * adds getElapsedTime() to its elapsed time, places the panel for that share of the duration and
 * waits. The step and the wait both depend on paused(), so a change to one needs the matching
 * change to the other.
 */
#include "ui/animators/EffectControl.h"

#include <algorithm>

#include "platform/runtime/Engine.h"

namespace {
bool paused() { return engine::time().timeScale < EffectControl::kPausedBelowScale; }
}  // namespace

double EffectControl::getElapsedTime() { return paused() ? kPausedStep : engine::time().deltaTime; }

engine::Routine EffectControl::MoveAnchor(engine::Ref<engine::RectTransform> rect, engine::Vec2 to, float duration) {
    if (!rect) co_return;
    if (duration <= 0) {
        // Elapsed / duration has no meaning; a negative one would never run the loop and leave
        // the panel where it started.
        rect->anchoredPosition = to;
        co_return;
    }
    const engine::Vec2 from = rect->anchoredPosition;
    double elapsed = 0;
    while (elapsed <= duration) {
        elapsed += getElapsedTime();
        // The last step can overshoot, so t is capped. With a duration of 0.05 and paused steps of
        // 0.02, t runs 0.4, 0.8, 1.
        const double t = std::clamp(elapsed / duration, 0.0, 1.0);
        if (!rect) co_return;
        rect->anchoredPosition = t >= 1 ? to
                                        : engine::Vec2{static_cast<float>(from.x + (to.x - from.x) * t),
                                                       static_cast<float>(from.y + (to.y - from.y) * t)};
        if (paused()) co_await engine::WaitForSecondsRealtime{kPausedStep};
        else co_await engine::NextFrame{};
    }
}
