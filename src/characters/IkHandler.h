#pragma once
// Pins a character's hands and feet to target points in its animation's inverse-kinematics pass:
// pinned limbs get goal weights of 1 at their targets' positions and rotations, released ones 0.
#include <vector>

#include "platform/animation/Animator.h"
#include "platform/core/Component.h"
#include "platform/core/Registry.h"

struct HandsTransforms {
    engine::Ref<engine::GameObject> rightHand;
    engine::Ref<engine::GameObject> leftHand;
    static void bind(engine::RecordBuilder<HandsTransforms>& b);
};
struct FootTransforms {
    engine::Ref<engine::GameObject> rightFoot;
    engine::Ref<engine::GameObject> leftFoot;
    static void bind(engine::RecordBuilder<FootTransforms>& b);
};

class IkHandler : public engine::Component, public engine::AnimatorIKListener {
    TRELLIS_CLASS(IkHandler)
public:
    bool isApplyIkOnStart = false;
    int onStartIK = 0;
    std::vector<HandsTransforms> handsTransforms;
    std::vector<FootTransforms> footTransforms;
    bool isHandsIk = false;
    bool isFeetIk = false;
    int currentHandIndex = 0;
    int currentFeetIndex = 0;

    void start() override;
    void onAnimatorIK(engine::Animator& animator, int layer) override;

    void setHandTransform(int index);
    void setFeetTransform(int index);
    void setHandsIK(bool on) { isHandsIk = on; }
    void setFeetIk(bool on) { isFeetIk = on; }
};
