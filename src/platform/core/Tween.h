#pragma once
// Tweens: a value carried from its start to its end over a duration, with an ease, on game time
// (stretching while paused) or real time (not). A tween is a routine: start it on the component
// that owns what it moves, so it ends with it. Each frame it applies the eased progress 0..1; the
// last frame applies exactly 1.
//
//     startRoutine(engine::tween(0.5, engine::Ease::OutQuad, engine::TimeBase::Real,
//                                [this](float k) { image->color.a = 1 - k; }));
//     startRoutine(engine::moveTo(gameObject(), {0, 3, 0}, 2));
#include <functional>

#include "platform/core/Math.h"
#include "platform/core/Object.h"
#include "platform/core/Routine.h"

namespace engine {

class GameObject;

enum class Ease { Linear, InQuad, OutQuad, InOutQuad };
enum class TimeBase { Game, Real };

// The eased value of progress t (clamped to 0..1).
float ease(Ease e, float t);

// `apply` gets the eased progress every frame, 1 at the end. A duration <= 0 applies 1 at once.
Routine tween(double seconds, Ease e, TimeBase base, std::function<void(float)> apply);

// Position, rotation (Euler angles, component by component) and local scale of an object, from
// where it is when the tween starts. The object is held weakly: one destroyed meanwhile ends it.
Routine moveTo(Ref<GameObject> object, Vec3 position, double seconds, Ease e = Ease::Linear,
               TimeBase base = TimeBase::Game);
Routine rotateTo(Ref<GameObject> object, Vec3 eulerAngles, double seconds, Ease e = Ease::Linear,
                 TimeBase base = TimeBase::Game);
Routine scaleTo(Ref<GameObject> object, Vec3 scale, double seconds, Ease e = Ease::Linear,
                TimeBase base = TimeBase::Game);

}  // namespace engine
