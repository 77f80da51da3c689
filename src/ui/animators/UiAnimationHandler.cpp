/*
 * Slides a panel into place when its object is enabled. awake() records the authored position as
 * the end point, then onEnable() moves the panel to slideStart() and runs
 * EffectControl::MoveAnchor() back to that point. onEnable() offsets from the current position, so
 * onDisable() has to finish a slide that was cut short.
 */
#include "ui/animators/UiAnimationHandler.h"

#include "platform/runtime/Engine.h"
#include "shell/settings/GameSettings.h"
#include "ui/animators/EffectControl.h"

namespace Trellis::Utilities {

TRELLIS_REGISTER(UiAnimationHandler)
void UiAnimationHandler::bind(engine::ClassBuilder<UiAnimationHandler>& b) {
    b.field("animationStyle", &UiAnimationHandler::animationStyle);
}

engine::Vec2 slideStart(AnimationStyle style, engine::Vec2 at, float d) {
    // Larger y is higher: with d = 300, a panel at (0, 0) coming from the top starts at (0, 300).
    switch (style) {
        case AnimationStyle::FromLeft: return {at.x - d, at.y};
        case AnimationStyle::FromRight: return {at.x + d, at.y};
        case AnimationStyle::FromTop: return {at.x, at.y + d};
        case AnimationStyle::FromBottom: return {at.x, at.y - d};
        // Diagonals shift both axes by the full d, so the path is about 1.41 times as long in the
        // same duration.
        case AnimationStyle::FromTopLeft: return {at.x - d, at.y + d};
        case AnimationStyle::FromTopRight: return {at.x + d, at.y + d};
        case AnimationStyle::FromBottomLeft: return {at.x - d, at.y - d};
        case AnimationStyle::FromBottomRight: return {at.x + d, at.y - d};
        // Random has no direction of its own; pickStyle() replaces it before the call.
        case AnimationStyle::Random: break;
    }
    return at;
}

void UiAnimationHandler::awake() {
    rectTransform = gameObject()->getComponent<engine::RectTransform>();
    if (!rectTransform)
        engine::log().error("UiAnimationHandler on '" + gameObject()->path() +
                            "': no RectTransform on the object; the panel shows without sliding");
    else requiredPosition = rectTransform->anchoredPosition;
    // Read once here, so later changes to these two settings don't reach this panel, while the
    // on/off switch is read at each enable.
    animationDuration = GameSettings::getUIAnimationDuration();
    animationDistance = GameSettings::getUiAnimationDistance();
}

AnimationStyle UiAnimationHandler::pickStyle() {
    if (animationStyle != AnimationStyle::Random) return animationStyle;
    // Both bounds are inclusive and match FromLeft (1) to FromBottomRight (8). 0 is Random itself,
    // and a new direction needs a higher upper bound.
    std::uniform_int_distribution<int> any(1, 8);
    return static_cast<AnimationStyle>(any(random_));
}

void UiAnimationHandler::onEnable() {
    if (!rectTransform || !GameSettings::showUIAnimation()) return;
    rectTransform->anchoredPosition =
        slideStart(pickStyle(), rectTransform->anchoredPosition, static_cast<float>(animationDistance));
    slide_ = startRoutine(EffectControl::MoveAnchor(rectTransform, requiredPosition, animationDuration));
}

void UiAnimationHandler::onDisable() {
    // A dialog closed mid-slide would otherwise reopen off its place (for good, when the switch
    // is off by then); the slide itself stops with the object.
    if (rectTransform && engine::engine().scheduler().isRunning(slide_)) rectTransform->anchoredPosition = requiredPosition;
}

}  // namespace Trellis::Utilities
