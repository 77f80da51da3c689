/*
 * Points its object at the target, using the vector between their world positions.
 */
#include "cameras/CameraLookAtTarget.h"

#include "cameras/CameraMath.h"

TRELLIS_REGISTER(CameraLookAtTarget)
void CameraLookAtTarget::bind(engine::ClassBuilder<CameraLookAtTarget>& b) {
    b.field("target", &CameraLookAtTarget::target);
    b.op("SetTarget", &CameraLookAtTarget::SetTarget);
}

void CameraLookAtTarget::lateUpdate() {
    if (!target) return;
    const engine::Vec3 d = target->transform().position() - transform().position();
    // Nearly coinciding points give no direction; the present rotation is kept, where
    // lookRotation() would return identity.
    if (d.length() < 1e-6f) return;
    transform().setRotation(cameras::lookRotation(d));
}
