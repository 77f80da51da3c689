#pragma once
// A touch-driven look-around camera: it sits on the object tagged `levelTerget` and turns in place
// as a finger drags, with the turn slowing down after the finger lifts. Pitch stays within
// yMinLimit..yMaxLimit.
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Registry.h"

class MouseOrbitForLevel7 : public engine::Component {
    TRELLIS_CLASS(MouseOrbitForLevel7)
public:
    std::string levelTerget;
    engine::Ref<engine::GameObject> target;
    float distance = 2;
    float xSpeed = 20;
    float ySpeed = 20;
    float yMinLimit = -90;
    float yMaxLimit = 90;
    float smoothTime = 2;
    float rotationXAxis = 0;  // pitch, degrees
    float rotationYAxis = 0;  // yaw, degrees
    float velocityX = 0;
    float velocityY = 0;

    void start() override;
    void lateUpdate() override;

    // Brings the angle within -360..360 by one turn, then clamps it to min..max.
    static float ClampAngle(float angle, float min, float max);
};
