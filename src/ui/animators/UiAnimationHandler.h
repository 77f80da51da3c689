#pragma once
// Slides a dialog in each time its object is enabled, when the dialog animation switch is on:
// the panel jumps `animationDistance` away in the chosen direction and moves back to where it was
// authored over `animationDuration`, in real time while the game is paused.
#include <random>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/widgets/RectTransform.h"
#include "platform/core/Registry.h"

namespace Trellis::Utilities {

enum class AnimationStyle {
    Random = 0,
    FromLeft = 1,
    FromRight = 2,
    FromTop = 3,
    FromBottom = 4,
    FromTopLeft = 5,
    FromTopRight = 6,
    FromBottomLeft = 7,
    FromBottomRight = 8,
};

// The start of a slide of `style` (not Random) ending at `at`.
engine::Vec2 slideStart(AnimationStyle style, engine::Vec2 at, float distance);

class UiAnimationHandler : public engine::Component {
    TRELLIS_CLASS(UiAnimationHandler)
public:
    AnimationStyle animationStyle = AnimationStyle::Random;
    float animationDuration = 0.2f;  // replaced at creation by the settings' value
    int animationDistance = 300;     // replaced at creation by the settings' value
    engine::Ref<engine::RectTransform> rectTransform;
    engine::Vec2 requiredPosition;  // the end of every slide: the anchored position at creation

    void awake() override;
    void onEnable() override;
    void onDisable() override;

private:
    AnimationStyle pickStyle();
    std::minstd_rand random_{std::random_device{}()};
    engine::RoutineHandle slide_;
};

}  // namespace Trellis::Utilities

TRELLIS_ENUM(Trellis::Utilities::AnimationStyle, "Random", "FromLeft", "FromRight", "FromTop", "FromBottom",
             "FromTopLeft", "FromTopRight", "FromBottomLeft", "FromBottomRight")
