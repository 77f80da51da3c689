#pragma once
// A camera that glides to preset positions: each frame it covers the fraction (time so far /
// lerpTime) of what is left, so it eases out and lands on the preset after lerpTime seconds; the
// rotation follows over QuatLerpTime. Idle until asked, idle again on arrival.
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Registry.h"

class CorneaCameraLerping : public engine::Component {
    TRELLIS_CLASS(CorneaCameraLerping)
public:
    std::vector<engine::Ref<engine::GameObject>> CameraPositions;
    float lerpTime = 0.2f;
    float QuatLerpTime = 0.2f;
    bool LerpRotation = true;

    float currentLerpTime = 0;
    int CurrentIndex = 0;
    bool IsActive = false;
    float perc = 0;
    float QuatPerc = 0;
    bool ShouldStopLerp = false;
    bool ShouldStopQuatLerp = false;

    void start() override;
    void update() override;

    void CameraLerp(int StateIndex);
    void CameraLerpNext();
    void CameraLerpPrev();
    float GetCurrentIndex() const { return static_cast<float>(CurrentIndex); }

private:
    void glide();
};
