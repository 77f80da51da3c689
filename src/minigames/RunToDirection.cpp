/*
 * Turns the object toward its target once at start, then slides it there in a routine. Both end
 * points are read at start, so a target that moves later is not followed.
 */
#include "minigames/RunToDirection.h"

#include <algorithm>
#include <cmath>

#include "platform/runtime/Engine.h"

TRELLIS_REGISTER(RunToDirection)
void RunToDirection::bind(engine::ClassBuilder<RunToDirection>& b) {
    b.field("PositionToMove", &RunToDirection::PositionToMove).field("speed", &RunToDirection::speed);
}

void RunToDirection::start() {
    if (!PositionToMove) return;
    const engine::Vec3 from = transform().position(), to = PositionToMove->transform().position();
    const engine::Vec3 d = to - from;
    // At zero distance both angles would come out as 0 and wipe the object's rotation, so the turn
    // is skipped.
    if (std::hypot(d.x, d.z) > 1e-6f || std::fabs(d.y) > 1e-6f) {
        const float flat = std::hypot(d.x, d.z);
        constexpr float kRadToDeg = 57.29577951308232f;
        transform().setRotation(engine::Quat::fromEuler({std::atan2(-d.y, flat) * kRadToDeg, std::atan2(d.x, d.z) * kRadToDeg, 0}));
    }
    startRoutine(move(from, to));
}

engine::Routine RunToDirection::move(engine::Vec3 from, engine::Vec3 to) {
    double elapsed = 0;
    while (elapsed < speed) {
        co_await engine::NextFrame{};
        elapsed += engine::time().deltaTime;
        const float t = speed > 0 ? static_cast<float>(std::min(elapsed / speed, 1.0)) : 1.f;
        // Fast first, slow at the end: t = 0.5 is already 0.75 of the way.
        const float eased = 1 - (1 - t) * (1 - t);
        transform().setPosition(from + (to - from) * eased);
    }
    // A speed of 0 skips the loop and comes straight here.
    transform().setPosition(to);
}
