#pragma once
// A vehicle camera's flicker: dark at once, then on and off every 0.2 s of game time, ending on
// after its fourth "on" (1.4 s). Started again mid-way it goes dark again with one repeating step;
// the "on" moments left are not refilled.
#include "platform/camera/Camera.h"
#include "platform/core/Component.h"
#include "platform/core/Registry.h"

class FluctuateCamera : public engine::Component {
    TRELLIS_CLASS(FluctuateCamera)
public:
    engine::Ref<engine::Camera> rccCamera;
    bool isShowing = true;
    int fluctuateTime = 4;

    void fluctuateCar();
    // One step of the flicker (a repeating delayed call).
    void fluctuate();
};
