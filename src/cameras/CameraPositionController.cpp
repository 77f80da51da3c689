/*
 * Hands the picture over between the main camera and an objective camera. awake() publishes the
 * controller through Instance and the port, and start() picks up the objective camera's
 * CameraLookAtTarget, so views asked for before start() get a pose but no look-at setting.
 * setCameraPosition() shows a view and turnOffCamera() gives the picture back to the main camera.
 */
#include "cameras/CameraPositionController.h"

#include "levelplay/GameController.h"
#include "platform/runtime/Engine.h"
#include "ports/Port.h"

void CameraTransformsWithType::bind(engine::RecordBuilder<CameraTransformsWithType>& b) {
    b.field("camTransform", &CameraTransformsWithType::camTransform)
        .field("isLookAtTarget", &CameraTransformsWithType::isLookAtTarget)
        .field("target", &CameraTransformsWithType::target);
}

TRELLIS_REGISTER(CameraPositionController)
void CameraPositionController::bind(engine::ClassBuilder<CameraPositionController>& b) {
    b.field("objectiveCam", &CameraPositionController::objectiveCam)
        .field("transformsWithTypes", &CameraPositionController::transformsWithTypes);
    b.op("setCameraPosition", &CameraPositionController::setCameraPosition)
        .op("setLookAtTargetCam", &CameraPositionController::setLookAtTargetCam)
        .op("setTarget", &CameraPositionController::setTarget)
        .op("turnOffCamera", &CameraPositionController::turnOffCamera);
}

void CameraPositionController::awake() {
    Instance = this;
    ports::provide<ports::ObjectiveCamera>(this);
}

void CameraPositionController::onDestroy() { ports::withdraw<ports::ObjectiveCamera>(this); }

void CameraPositionController::start() {
    if (objectiveCam) cameraLookAtTarget = objectiveCam->getComponent<CameraLookAtTarget>();
}

void CameraPositionController::setMainCamera(bool on) {
    // Does nothing when there is no game controller or it has no main camera, so the objective
    // camera can be used without either.
    if (GameController::Instance && GameController::Instance->MainCamera) GameController::Instance->MainCamera->setActive(on);
}

void CameraPositionController::setCameraPosition(int index) {
    if (!objectiveCam) return;
    // Valid indices run from 0 to size - 1: with three views, 3 is refused. Returning here leaves
    // both cameras as they were.
    if (index < 0 || index >= static_cast<int>(transformsWithTypes.size())) {
        engine::log().error("CameraPositionController on '" + gameObject()->path() + "': there is no view " +
                            std::to_string(index) + " (" + std::to_string(transformsWithTypes.size()) + " authored)");
        return;
    }
    const CameraTransformsWithType& view = transformsWithTypes[static_cast<std::size_t>(index)];
    // A view without a camTransform still goes ahead: the objective camera is shown from wherever
    // it stands.
    if (view.camTransform) {
        objectiveCam->transform().setPosition(view.camTransform->transform().position());
        objectiveCam->transform().setRotation(view.camTransform->transform().rotation());
    }
    if (cameraLookAtTarget) {
        // A view that doesn't look at a target must switch the component off, or its lateUpdate()
        // would overwrite the rotation just copied. The old target stays stored in that case.
        if (view.isLookAtTarget) cameraLookAtTarget->target = view.target;
        cameraLookAtTarget->setEnabled(view.isLookAtTarget);
    }
    objectiveCam->setActive(true);
    setMainCamera(false);
}

void CameraPositionController::setLookAtTargetCam(engine::GameObject* watchTransform) {
    // Only moves the objective camera and turns its look-at on; it activates neither camera. The
    // target is whatever setTarget() or an earlier view left, and with none the copied rotation
    // stays.
    if (!objectiveCam || !watchTransform) return;
    objectiveCam->transform().setPosition(watchTransform->transform().position());
    objectiveCam->transform().setRotation(watchTransform->transform().rotation());
    if (cameraLookAtTarget) cameraLookAtTarget->setEnabled(true);
}

void CameraPositionController::setTarget(engine::GameObject* target) {
    if (cameraLookAtTarget) cameraLookAtTarget->target = target;
}

void CameraPositionController::turnOffCamera() {
    if (objectiveCam) objectiveCam->setActive(false);
    // Runs even without an objective camera, so the main camera comes back in either case.
    setMainCamera(true);
}
