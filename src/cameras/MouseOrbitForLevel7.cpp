/*
 * Turns a camera in place from touch drags, with inertia. start() finds the tagged object and
 * takes its pose; without one, lateUpdate() does nothing. Each lateUpdate() adds the drag to the
 * velocities, adds those to the stored angles, rebuilds the rotation from them and then damps the
 * velocities.
 */
#include "cameras/MouseOrbitForLevel7.h"

#include <algorithm>

#include "platform/runtime/Engine.h"

TRELLIS_REGISTER(MouseOrbitForLevel7)
void MouseOrbitForLevel7::bind(engine::ClassBuilder<MouseOrbitForLevel7>& b) {
    b.field("levelTerget", &MouseOrbitForLevel7::levelTerget)
        .field("distance", &MouseOrbitForLevel7::distance)
        .field("xSpeed", &MouseOrbitForLevel7::xSpeed)
        .field("ySpeed", &MouseOrbitForLevel7::ySpeed)
        .field("yMinLimit", &MouseOrbitForLevel7::yMinLimit)
        .field("yMaxLimit", &MouseOrbitForLevel7::yMaxLimit)
        .field("smoothTime", &MouseOrbitForLevel7::smoothTime)
        .field("rotationXAxis", &MouseOrbitForLevel7::rotationXAxis)
        .field("rotationYAxis", &MouseOrbitForLevel7::rotationYAxis);
}

float MouseOrbitForLevel7::ClampAngle(float angle, float min, float max) {
    if (angle < -360) angle += 360;
    if (angle > 360) angle -= 360;
    return std::clamp(angle, min, max);
}

void MouseOrbitForLevel7::start() {
    target = levelTerget.empty() ? nullptr : engine::world().findWithTag(levelTerget);
    if (!target) return;
    transform().setPosition(target->transform().position());
    // This rotation holds until the first lateUpdate(), which sets it from rotationXAxis and
    // rotationYAxis.
    transform().setRotation(target->transform().rotation());
}

void MouseOrbitForLevel7::lateUpdate() {
    // Headless no interface element is ever "selected", so every touch turns the camera.
    if (!target) return;
    const engine::Input& in = engine::input();
    if (in.touchCount() > 0) {
        // distance scales the yaw only: with the default settings an axis value of 1 adds 0.8
        // degrees per frame to the yaw velocity and 0.4 to the pitch velocity.
        velocityX += xSpeed * in.pointerAxis().x * distance * 0.02f;
        velocityY += ySpeed * in.pointerAxis().y * 0.02f;
    }
    rotationYAxis += velocityX;
    rotationXAxis = ClampAngle(rotationXAxis - velocityY, yMinLimit, yMaxLimit);
    transform().setRotation(engine::Quat::fromEuler({rotationXAxis, rotationYAxis, 0}));
    // The share of speed lost this frame: 0.02 s at a smoothTime of 2 takes 4%. The clamp matters
    // on long frames, where 0.6 s would give 1.2 and reverse the turn.
    const float decay = std::clamp(static_cast<float>(engine::time().deltaTime) * smoothTime, 0.0f, 1.0f);
    velocityX -= velocityX * decay;
    velocityY -= velocityY * decay;
}
