/*
 * Poses four two-bone limbs in world space, once per late update. For each limb lateUpdate() turns
 * the Animator's goal and weight into a target, has solveTwoBone() place the joints, and stores
 * them with the remaining error in limbs_. The accessors only read that array, so they show the
 * last solve.
 */
#include "platform/animation/HumanoidRig.h"

#include <algorithm>
#include <cmath>

#include "platform/core/GameObject.h"

namespace engine {

namespace {
float dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
// Vectors too short to have a usable direction give the fallback instead of a division by nearly
// zero.
Vec3 normalized(Vec3 v, Vec3 fallback) {
    const float l = v.length();
    return l > 1e-6f ? v * (1 / l) : fallback;
}
}  // namespace

TwoBoneSolution solveTwoBone(Vec3 root, float upper, float lower, Vec3 target, Vec3 pole) {
    TwoBoneSolution s;
    upper = std::max(upper, 0.0f);
    lower = std::max(lower, 0.0f);
    const Vec3 toTarget = target - root;
    const float distance = toTarget.length();
    const Vec3 axis = normalized(toTarget, {0, -1, 0});
    // The bend direction: the pole's part square to the root-target axis.
    Vec3 bend = pole - root;
    bend = bend - axis * dot(bend, axis);
    // When the pole lies on the axis no bend direction is left, so one of two fixed directions is
    // taken, chosen to be well away from parallel to the axis.
    bend = normalized(bend, std::fabs(axis.y) < 0.9f ? Vec3{0, 1, 0} : Vec3{0, 0, 1});
    const float reach = upper + lower;
    // A target at or beyond full stretch, or on the root itself, gives a straight limb; the 1e-5
    // below absorbs rounding at exactly full stretch.
    if (distance >= reach || distance < 1e-6f) {
        s.middle = root + axis * upper;
        s.end = root + axis * reach;
        s.reached = distance <= reach + 1e-5f && distance >= 1e-6f;
        return s;
    }
    // Law of cosines: the angle at the root between the axis and the upper bone.
    const float cosRoot = std::clamp((upper * upper + distance * distance - lower * lower) / (2 * upper * distance), -1.0f, 1.0f);
    // With bones 0.3 and 0.28 and a target 0.4 away, the cosine is 0.1716 / 0.24 = 0.715 and the
    // sine about 0.699, so the middle joint sits 0.21 along the axis and 0.21 out along the bend.
    const float sinRoot = std::sqrt(std::max(0.0f, 1 - cosRoot * cosRoot));
    s.middle = root + axis * (upper * cosRoot) + bend * (upper * sinRoot);
    s.end = target;
    s.reached = true;
    return s;
}

TRELLIS_REGISTER(HumanoidRig)
void HumanoidRig::bind(ClassBuilder<HumanoidRig>& b) {
    b.field("leftShoulder", &HumanoidRig::leftShoulder)
        .field("rightShoulder", &HumanoidRig::rightShoulder)
        .field("leftHip", &HumanoidRig::leftHip)
        .field("rightHip", &HumanoidRig::rightHip)
        .field("upperArm", &HumanoidRig::upperArm)
        .field("foreArm", &HumanoidRig::foreArm)
        .field("thigh", &HumanoidRig::thigh)
        .field("shin", &HumanoidRig::shin);
    b.getter("rightHandError", &HumanoidRig::rightHandError).getter("leftHandError", &HumanoidRig::leftHandError);
}

float HumanoidRig::goalError(AvatarIKGoal goal) const { return limbs_[index(goal)].error; }

void HumanoidRig::lateUpdate() {
    const Animator* animator = gameObject()->getComponent<Animator>();
    const Transform& t = transform();
    struct Def {
        AvatarIKGoal goal;
        Vec3 root;
        float upper, lower;
        Vec3 pole;  // in the object's frame, from the root
    };
    const Def defs[4] = {
        {AvatarIKGoal::LeftFoot, leftHip, thigh, shin, {0, 0, 1}},
        {AvatarIKGoal::RightFoot, rightHip, thigh, shin, {0, 0, 1}},
        {AvatarIKGoal::LeftHand, leftShoulder, upperArm, foreArm, {0, 0, -1}},
        {AvatarIKGoal::RightHand, rightShoulder, upperArm, foreArm, {0, 0, -1}},
    };
    for (const Def& d : defs) {
        Limb& limb = limbs_[index(d.goal)];
        const Vec3 root = t.transformPoint(d.root);
        const Vec3 pole = t.transformPoint(d.root + d.pole);
        const Vec3 rest = t.transformPoint(d.root + Vec3{0, -(d.upper + d.lower), 0});
        const IKGoal* g = animator ? &animator->ikGoal(d.goal) : nullptr;
        const float w = g ? g->positionWeight : 0;
        // No Animator or no weight leaves the limb hanging at rest, a weight of 1 or more uses the
        // goal itself, and values between blend linearly.
        const Vec3 target = !g || w <= 0 ? rest : w >= 1 ? g->position : rest + (g->position - rest) * w;
        const TwoBoneSolution s = solveTwoBone(root, d.upper, d.lower, target, pole);
        limb.middle = s.middle;
        limb.end = s.end;
        // Measured to the goal and not to the blended target: at weight 0.5, a reachable goal 0.4
        // from rest leaves an error of 0.2.
        limb.error = g && w > 0 ? (s.end - g->position).length() : 0;
    }
}

}  // namespace engine
