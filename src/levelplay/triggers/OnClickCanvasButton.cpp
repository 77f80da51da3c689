/*
 * Turns a click into a scale pulse and runs the actions at its peak, not at the moment of the
 * click. OnPointerClick starts pulse, which awaits scaleOver once for each direction. The running
 * flag spans both halves and is what turns further clicks away.
 */
#include "levelplay/triggers/OnClickCanvasButton.h"

#include <algorithm>

#include "platform/core/Context.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Tween.h"

namespace Trellis::Utilities {

TRELLIS_REGISTER(OnClickCanvasButton)
void OnClickCanvasButton::bind(engine::ClassBuilder<OnClickCanvasButton>& b) {
    b.field("onClick", &OnClickCanvasButton::onClick)
        .field("scaleZoom", &OnClickCanvasButton::scaleZoom)
        .field("timeZoomOut", &OnClickCanvasButton::timeZoomOut)
        .field("timeZoomIn", &OnClickCanvasButton::timeZoomIn)
        .field("running", &OnClickCanvasButton::running);
    b.op("OnPointerClick", &OnClickCanvasButton::OnPointerClick);
}

void OnClickCanvasButton::onEnable() {
    // A pulse cut short would leave the flag set and the scale part way, so both are restored each
    // time the component is enabled.
    running = false;
    transform().setLocalScale({1, 1, 1});
}

void OnClickCanvasButton::OnPointerClick() {
    engine::log().info("on pointer click");
    if (running || !isActiveAndEnabled()) return;
    startRoutine(pulse());
}

engine::Routine OnClickCanvasButton::scaleOver(engine::Vec3 from, engine::Vec3 to, float seconds) {
    // Real time: the pulse also plays while the game is paused at 0.01.
    transform().setLocalScale(from);
    co_await engine::scaleTo(gameObject(), to, seconds, engine::Ease::Linear, engine::TimeBase::Real);
}

engine::Routine OnClickCanvasButton::pulse() {
    engine::log().info("Button Click");
    running = true;
    // At the default times the actions run about 0.05 s after the click, and the next click is
    // accepted after about 0.15 s.
    co_await scaleOver({1, 1, 1}, scaleZoom, timeZoomOut);
    onClick.run();
    co_await scaleOver(scaleZoom, {1, 1, 1}, timeZoomIn);
    running = false;
}

}  // namespace Trellis::Utilities
