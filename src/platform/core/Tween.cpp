/*
 * Carries a value over a duration by waking once a frame. The loop in tween adds up frame time on
 * the chosen clock, eases the fraction done and hands it to apply. The object movers share
 * tweenVec, which reads the starting vector once and then awaits tween with a setter for that
 * object.
 */
#include "platform/core/Tween.h"

#include <algorithm>

#include "platform/core/Context.h"
#include "platform/core/GameObject.h"
#include "platform/core/Time.h"

namespace engine {

float ease(Ease e, float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    switch (e) {
        case Ease::Linear: return t;
        case Ease::InQuad: return t * t;
        case Ease::OutQuad: return t * (2 - t);
        // The halves meet at 0.5: 0.25 gives 0.125, 0.5 gives 0.5, 0.75 gives 0.875.
        case Ease::InOutQuad: return t < 0.5f ? 2 * t * t : -1 + (4 - 2 * t) * t;
    }
    return t;
}

Routine tween(double seconds, Ease e, TimeBase base, std::function<void(float)> apply) {
    double elapsed = 0;
    while (elapsed < seconds) {
        co_await NextFrame{};
        elapsed += base == TimeBase::Real ? time().unscaledDeltaTime : time().deltaTime;
        // The cap makes an overshooting last frame land on 1: over 0.5 s with 0.2 s frames,
        // progress is 0.4, 0.8, 1.
        apply(ease(e, static_cast<float>(std::min(1.0, elapsed / seconds))));
    }
    // The loop never ran for a zero, negative or NaN duration, so the end value is applied here.
    if (!(seconds > 0)) apply(1);
}

namespace {
Vec3 lerp(Vec3 a, Vec3 b, float k) { return a + (b - a) * k; }

template <class Get, class Set>
Routine tweenVec(Ref<GameObject> object, Vec3 to, double seconds, Ease e, TimeBase base, Get get, Set set) {
    if (!object) co_return;
    const Vec3 from = get(*object);
    co_await tween(seconds, e, base, [object, from, to, set](float k) {
        if (object) set(*object, lerp(from, to, k));
    });
}
}  // namespace

Routine moveTo(Ref<GameObject> object, Vec3 position, double seconds, Ease e, TimeBase base) {
    return tweenVec(
        object, position, seconds, e, base, [](GameObject& o) { return o.transform().position(); },
        [](GameObject& o, Vec3 v) { o.transform().setPosition(v); });
}

Routine rotateTo(Ref<GameObject> object, Vec3 eulerAngles, double seconds, Ease e, TimeBase base) {
    return tweenVec(
        object, eulerAngles, seconds, e, base, [](GameObject& o) { return o.transform().eulerAngles(); },
        [](GameObject& o, Vec3 v) { o.transform().setEulerAngles(v); });
}

Routine scaleTo(Ref<GameObject> object, Vec3 scale, double seconds, Ease e, TimeBase base) {
    return tweenVec(
        object, scale, seconds, e, base, [](GameObject& o) { return o.transform().localScale(); },
        [](GameObject& o, Vec3 v) { o.transform().setLocalScale(v); });
}

}  // namespace engine
