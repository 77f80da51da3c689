#pragma once
// Switches between the level's main camera and an objective camera placed at preset views; a
// preset may keep the objective camera looking at a target. The player's animations ask for the
// views by index through the objective-camera port. Each new controller is Instance and provides it.
#include <vector>

#include "cameras/CameraLookAtTarget.h"
#include "platform/core/Component.h"
#include "platform/core/Registry.h"
#include "ports/ObjectiveCamera.h"

struct CameraTransformsWithType {
    engine::Ref<engine::GameObject> camTransform;  // its position and rotation are the view
    bool isLookAtTarget = false;
    engine::Ref<engine::GameObject> target;
    static void bind(engine::RecordBuilder<CameraTransformsWithType>& b);
};

class CameraPositionController : public engine::Component, public ports::ObjectiveCamera {
    TRELLIS_CLASS(CameraPositionController)
public:
    static inline engine::Ref<CameraPositionController> Instance;

    engine::Ref<engine::GameObject> objectiveCam;  // carries a camera and a CameraLookAtTarget
    std::vector<CameraTransformsWithType> transformsWithTypes;
    engine::Ref<CameraLookAtTarget> cameraLookAtTarget;  // of objectiveCam, taken before the first frame

    void awake() override;
    void onDestroy() override;
    void start() override;

    void setCameraPosition(int index) override;
    void setLookAtTargetCam(engine::GameObject* watchTransform);
    void setTarget(engine::GameObject* target);
    void turnOffCamera() override;

private:
    void setMainCamera(bool on);
};
