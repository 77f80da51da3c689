#pragma once
// Interface motion helpers. Slides keep full speed while the game is paused: below a time scale
// of 0.5 they step 0.02 s per 0.02 s of real time instead of following game time.
#include "platform/core/Math.h"
#include "platform/widgets/RectTransform.h"
#include "platform/core/Routine.h"

class EffectControl {
public:
    // Moves rect's anchored position (x and y) linearly from where it is to `to` over `duration`
    // seconds. The caller runs the routine (startRoutine or co_await). A duration of zero or less
    // places it at `to` at once; a rect that goes away ends the routine.
    static engine::Routine MoveAnchor(engine::Ref<engine::RectTransform> rect, engine::Vec2 to, float duration);
    // The step MoveAnchor adds to its elapsed time: 0.02 while paused, else the frame's game time.
    static double getElapsedTime();

    static constexpr double kPausedStep = 0.02;
    static constexpr double kPausedBelowScale = 0.5;
};
