#pragma once
// A sweeping yaw: the object turns `incrementValue` degrees a frame towards `rightAngle`, rests
// `stayTime` seconds of game time there, turns back to `leftAngle`, rests, and so on, until
// `isToWork` is found false. Surveillance cameras and other rotating props use it.
#include "platform/core/Component.h"
#include "platform/core/Registry.h"
#include "platform/core/Routine.h"

class CameraAngleMovement : public engine::Component {
    TRELLIS_CLASS(CameraAngleMovement)
public:
    float incrementValue = 1;
    int rightAngle = 50;
    int leftAngle = -50;
    float stayTime = 4;
    bool movingRight = false;
    bool isToWork = true;

    void start() override;
    void moveRightAngle();
    void moveLeftAngle();
    // The local yaw as a signed angle, -180 up to 180.
    float signedYaw() const;

private:
    engine::Routine sweep();
};
