#pragma once
// A third-person camera rig: it orbits `follow` at `offset` turned by the rig's own heading
// (`yaw`, which look input turns) and aims at `lookAt`. Headless it is the camera object's pose.
#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Registry.h"

namespace engine {

class FreeLookCamera : public Component {
    TRELLIS_CLASS(FreeLookCamera)
public:
    Ref<GameObject> follow;
    Ref<GameObject> lookAt;  // none: the camera looks along its heading
    Vec3 offset{0, 2, -5};   // from `follow`, in the frame turned by `yaw`
    float yaw = 0;           // heading of the rig in degrees about the up axis
    // 0: lateUpdate puts the camera exactly on its place every frame. Above 0: it closes on its
    // place exponentially in game time, this many seconds per e-fold (so a pause slows it too);
    // the aim at `lookAt` is always exact.
    float smoothTime = 0;

    // Jumps to the target at once: the heading becomes the follow target's yaw, the camera goes
    // to follow + offset and looks at lookAt. Without a follow target nothing moves.
    void snapToTarget();
    // Where the rig wants the camera now: follow + offset turned by yaw (without a follow target,
    // where the camera is).
    Vec3 desiredPosition() const;

    void lateUpdate() override;

    void SnapToTarget() { snapToTarget(); }
    void SetYaw(float degrees) { yaw = degrees; }

private:
    void aim();
};

}  // namespace engine
