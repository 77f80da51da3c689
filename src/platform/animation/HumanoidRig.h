#pragma once
// A simple humanoid rig for inverse kinematics, headless: four two-bone limbs (upper arm and
// forearm from each shoulder, thigh and shin from each hip), their roots fixed in the object's
// frame. Each late update the rig solves every limb whose Animator goal has a position weight:
// the limb's end goes to the goal (blended with its rest pose by the weight), the middle joint
// bends toward the limb's pole (elbows back, knees forward); a goal out of reach gets the limb
// stretched straight toward it. With no weight a limb hangs at rest.
//
// Two-bone IK is solved analytically (law of cosines in the plane of root, target and pole),
// which is exact for two bones and costs a few square roots.
#include "platform/animation/Animator.h"
#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Registry.h"

namespace engine {

struct TwoBoneSolution {
    Vec3 middle;
    Vec3 end;
    bool reached = false;  // the target is within the limb's reach
};
// `root` the fixed joint, bone lengths `upper` and `lower`, the middle joint bent toward `pole`.
TwoBoneSolution solveTwoBone(Vec3 root, float upper, float lower, Vec3 target, Vec3 pole);

class HumanoidRig : public Component {
    TRELLIS_CLASS(HumanoidRig)
public:
    // In the object's frame (x right, y up, z forward), metres.
    Vec3 leftShoulder{-0.2f, 1.45f, 0};
    Vec3 rightShoulder{0.2f, 1.45f, 0};
    Vec3 leftHip{-0.1f, 0.9f, 0};
    Vec3 rightHip{0.1f, 0.9f, 0};
    float upperArm = 0.3f, foreArm = 0.28f;
    float thigh = 0.45f, shin = 0.43f;

    void lateUpdate() override;

    // World positions of the limb's end and middle joint after the last solve.
    Vec3 end(AvatarIKGoal goal) const { return limbs_[index(goal)].end; }
    Vec3 middle(AvatarIKGoal goal) const { return limbs_[index(goal)].middle; }
    // How far the end is from its goal (0 when pinned and in reach); 0 without weight.
    float goalError(AvatarIKGoal goal) const;
    float rightHandError() const { return goalError(AvatarIKGoal::RightHand); }
    float leftHandError() const { return goalError(AvatarIKGoal::LeftHand); }

private:
    static std::size_t index(AvatarIKGoal g) { return static_cast<std::size_t>(g) & 3u; }
    struct Limb {
        Vec3 middle, end;
        float error = 0;
    };
    Limb limbs_[4];
};

}  // namespace engine
