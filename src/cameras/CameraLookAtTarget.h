#pragma once
// Turns its object to face `target` every frame (after the others have moved).
#include "platform/core/Component.h"
#include "platform/core/Registry.h"

class CameraLookAtTarget : public engine::Component {
    TRELLIS_CLASS(CameraLookAtTarget)
public:
    engine::Ref<engine::GameObject> target;

    void lateUpdate() override;
    void SetTarget(engine::GameObject* t) { target = t; }
};
