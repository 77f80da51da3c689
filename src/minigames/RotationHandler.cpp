/*
 * Two independent spinners share one helper that turns an object in its local frame, one paced by
 * physics steps and the other by frame time.
 */
#include "minigames/RotationHandler.h"

#include "platform/runtime/Engine.h"

namespace {
// About the object's own axes: the turn is applied after its rotation.
void turnLocally(engine::Transform& t, engine::Vec3 degrees) {
    t.setLocalRotation(t.localRotation() * engine::Quat::fromEuler(degrees));
}
}  // namespace

TRELLIS_REGISTER(RotationHandler)
void RotationHandler::bind(engine::ClassBuilder<RotationHandler>& b) {
    b.field("rotationAngle", &RotationHandler::rotationAngle).field("rotationSpeed", &RotationHandler::rotationSpeed);
}

// With the defaults this is 3 degrees about y per step, so the speed depends on the physics step
// rate.
void RotationHandler::fixedUpdate() { turnLocally(transform(), rotationAngle * rotationSpeed); }

namespace Trellis::Utilities {

static const ::engine::Registrar<RotationHandler> trellisRegistrarUtilitiesRotationHandler;
void RotationHandler::bind(engine::ClassBuilder<RotationHandler>& b) {
    b.field("rotationAxis", &RotationHandler::rotationAxis).field("speed", &RotationHandler::speed);
}

void RotationHandler::update() {
    // Scaling by the frame's time keeps the speed equal at any frame rate: 8 degrees per second is
    // 0.8 in a 0.1 s frame.
    turnLocally(transform(), rotationAxis * (speed * static_cast<float>(engine::time().deltaTime)));
}

}  // namespace Trellis::Utilities
