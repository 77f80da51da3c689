/*
 * Glides a camera to one of a list of presets, easing out as it nears it. CameraLerp() checks the
 * index, resets the timer and stop flags and takes the first step; update() then repeats glide()
 * each frame while IsActive holds. glide() clears IsActive on arrival or when the preset is empty.
 * The next and previous calls go through CameraLerp() as well, so they restart the glide in the
 * same way.
 */
#include "cameras/CorneaCameraLerping.h"

#include "cameras/CameraMath.h"
#include "platform/camera/Camera.h"
#include "platform/runtime/Engine.h"

TRELLIS_REGISTER(CorneaCameraLerping)
void CorneaCameraLerping::bind(engine::ClassBuilder<CorneaCameraLerping>& b) {
    b.field("CameraPositions", &CorneaCameraLerping::CameraPositions)
        .field("lerpTime", &CorneaCameraLerping::lerpTime)
        .field("QuatLerpTime", &CorneaCameraLerping::QuatLerpTime)
        .field("LerpRotation", &CorneaCameraLerping::LerpRotation)
        .field("CurrentIndex", &CorneaCameraLerping::CurrentIndex)
        .field("IsActive", &CorneaCameraLerping::IsActive);
    b.op("CameraLerp", &CorneaCameraLerping::CameraLerp)
        .op("CameraLerpNext", &CorneaCameraLerping::CameraLerpNext)
        .op("CameraLerpPrev", &CorneaCameraLerping::CameraLerpPrev)
        .getter("GetCurrentIndex", &CorneaCameraLerping::GetCurrentIndex);
}

void CorneaCameraLerping::start() {
    if (!gameObject()->getComponent<engine::Camera>())
        engine::log().error("Cornea - Camera Lerping should only be added to a camera");
}

void CorneaCameraLerping::CameraLerp(int StateIndex) {
    if (StateIndex < 0 || StateIndex >= static_cast<int>(CameraPositions.size())) {
        engine::log().error("Camera Lerping can't go to stated index. It is out of bounds!");
        return;
    }
    // The timer must restart with the flags: left at lerpTime by the last glide, it would give a
    // fraction of 1 and a jump to the new preset.
    currentLerpTime = 0;
    CurrentIndex = StateIndex;
    IsActive = true;
    ShouldStopLerp = false;
    ShouldStopQuatLerp = false;
    glide();
}

void CorneaCameraLerping::CameraLerpNext() {
    // There is no wrapping round: with four presets, asking for the next one at index 3 is an
    // error and the camera stays.
    if (CurrentIndex + 1 >= static_cast<int>(CameraPositions.size())) {
        engine::log().error("Camera Lerping can't go next. Index is out of bounds!");
        return;
    }
    CameraLerp(CurrentIndex + 1);
}

void CorneaCameraLerping::CameraLerpPrev() {
    if (CurrentIndex <= 0) {
        engine::log().error("Camera Lerping can't go previous. Index is out of bounds!");
        return;
    }
    CameraLerp(CurrentIndex - 1);
}

void CorneaCameraLerping::update() {
    if (IsActive) glide();
}

void CorneaCameraLerping::glide() {
    // Relies on CurrentIndex being within the list, which CameraLerp() checks before it calls
    // this.
    const engine::Ref<engine::GameObject>& preset = CameraPositions[static_cast<std::size_t>(CurrentIndex)];
    if (!preset) {
        IsActive = false;
        return;
    }
    engine::Transform& self = transform();
    const engine::Transform& to = preset->transform();
    // The cap makes perc end at 1. Each step blends from the current position, not the starting
    // one: with a lerpTime of 0.2 and frames of 0.05 s, perc is 0.25, 0.5, 0.75 and 1, and a
    // distance of 8 shrinks to 6, 3, 0.75 and 0.
    currentLerpTime = std::min(currentLerpTime + static_cast<float>(engine::time().deltaTime), lerpTime);
    // A time of 0 or less arrives at once.
    perc = lerpTime > 0 ? currentLerpTime / lerpTime : 1;
    // The timer stops at lerpTime, so a longer QuatLerpTime never brings this to 1: with 0.2 and
    // 0.4 it stays at 0.5 and halves the remaining angle each frame. A shorter one takes it above
    // 1, which slerp() clamps.
    QuatPerc = QuatLerpTime > 0 ? currentLerpTime / QuatLerpTime : 1;
    if (!ShouldStopLerp) self.setPosition(cameras::lerp(self.position(), to.position(), perc));
    if (LerpRotation && !ShouldStopQuatLerp) self.setRotation(cameras::slerp(self.rotation(), to.rotation(), QuatPerc));
    // Closer than 0.1 units counts as arrived, and the position is no longer written. With
    // LerpRotation the glide stays active until the angle is below 0.1 degrees too.
    if ((self.position() - to.position()).length() < 0.1f) {
        ShouldStopLerp = true;
        if (!LerpRotation) IsActive = false;
        else if (cameras::angle(self.rotation(), to.rotation()) < 0.1f) {
            ShouldStopQuatLerp = true;
            IsActive = false;
        }
    }
}
