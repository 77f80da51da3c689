/*
 * Blinks a camera by switching its cullingMask between nothing and everything. fluctuateCar()
 * blanks it and schedules fluctuate(), which alternates the mask through isShowing and cancels its
 * own repetition when fluctuateTime runs down.
 */
#include "cameras/FluctuateCamera.h"

#include "platform/runtime/Engine.h"

TRELLIS_REGISTER(FluctuateCamera)
void FluctuateCamera::bind(engine::ClassBuilder<FluctuateCamera>& b) {
    b.field("rccCamera", &FluctuateCamera::rccCamera)
        .field("isShowing", &FluctuateCamera::isShowing)
        .field("fluctuateTime", &FluctuateCamera::fluctuateTime);
    b.op("fluctuateCar", &FluctuateCamera::fluctuateCar).op("fluctuate", &FluctuateCamera::fluctuate);
}

void FluctuateCamera::fluctuateCar() {
    isShowing = false;
    // Without this a flicker still running would go on beside the new one, doubling the steps.
    cancelInvoke("fluctuate");
    if (rccCamera) rccCamera->cullingMask = 0;
    invokeRepeating("fluctuate", 0.2f, 0.2f);
}

void FluctuateCamera::fluctuate() {
    engine::log().info("Fluctuating");
    if (!isShowing) {
        engine::log().info("on");
        // The value is tested before it is lowered: from 4, the "on" steps see 4, 3, 2 and 1, and
        // the fourth stops the repetition and refills the count.
        if (fluctuateTime-- <= 1) {
            cancelInvoke("fluctuate");
            fluctuateTime = 4;
        }
        if (rccCamera) rccCamera->cullingMask = engine::Camera::kEverything;
    } else if (rccCamera) {
        rccCamera->cullingMask = 0;
    }
    isShowing = !isShowing;
}
