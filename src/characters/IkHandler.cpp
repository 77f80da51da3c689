/*
 * The setters only record which target set is wanted and whether hands or feet are pinned;
 * onAnimatorIK reads that state in each inverse-kinematics pass and writes the goals to the
 * animator. A change therefore shows at the next pass. Choosing a set also turns its pair of limbs
 * on, while the on/off setters keep the chosen index, so a pair can be released and later pinned
 * to the same set again.
 */
#include "characters/IkHandler.h"

#include "platform/core/GameObject.h"

void HandsTransforms::bind(engine::RecordBuilder<HandsTransforms>& b) {
    b.field("rightHand", &HandsTransforms::rightHand).field("leftHand", &HandsTransforms::leftHand);
}
void FootTransforms::bind(engine::RecordBuilder<FootTransforms>& b) {
    b.field("rightFoot", &FootTransforms::rightFoot).field("leftFoot", &FootTransforms::leftFoot);
}

TRELLIS_REGISTER(IkHandler)
void IkHandler::bind(engine::ClassBuilder<IkHandler>& b) {
    b.field("isApplyIkOnStart", &IkHandler::isApplyIkOnStart)
        .field("onStartIK", &IkHandler::onStartIK)
        .field("handsTransforms", &IkHandler::handsTransforms)
        .field("footTransforms", &IkHandler::footTransforms)
        .field("isHandsIk", &IkHandler::isHandsIk)
        .field("isFeetIk", &IkHandler::isFeetIk)
        .field("currentHandIndex", &IkHandler::currentHandIndex)
        .field("currentFeetIndex", &IkHandler::currentFeetIndex);
    b.op("setHandTransform", &IkHandler::setHandTransform)
        .op("setFeetTransform", &IkHandler::setFeetTransform)
        .op("setHandsIK", &IkHandler::setHandsIK)
        .op("setFeetIk", &IkHandler::setFeetIk);
}

void IkHandler::start() {
    if (isApplyIkOnStart) setHandTransform(onStartIK);
}

void IkHandler::setHandTransform(int index) {
    // The index is stored unchecked, because entry() tests the range in each pass. With three
    // sets, 0 to 2 pin the hands; 3 leaves them released although isHandsIk reads true.
    currentHandIndex = index;
    isHandsIk = true;
}

void IkHandler::setFeetTransform(int index) {
    currentFeetIndex = index;
    isFeetIk = true;
}

namespace {
// Both weights are written on every call, so a limb pinned in an earlier pass is let go once its
// switch or target is gone. Position and rotation come after the early return because they read
// the target.
void pin(engine::Animator& a, engine::AvatarIKGoal goal, const engine::GameObject* target, bool on) {
    const bool use = on && target;
    a.setIKPositionWeight(goal, use ? 1.0f : 0.0f);
    a.setIKRotationWeight(goal, use ? 1.0f : 0.0f);
    if (!use) return;
    a.setIKPosition(goal, target->transform().position());
    a.setIKRotation(goal, target->transform().rotation());
}
template <class T>
const T* entry(const std::vector<T>& list, int index) {
    // A set index outside the scene's list pins nothing rather than reading past it.
    return index >= 0 && index < static_cast<int>(list.size()) ? &list[static_cast<std::size_t>(index)] : nullptr;
}
}  // namespace

void IkHandler::onAnimatorIK(engine::Animator& animator, int /*layer*/) {
    using G = engine::AvatarIKGoal;
    // Each limb is judged by itself: a set with only rightHand filled pins the right hand and
    // releases the left. An index outside the list gives null for both.
    const HandsTransforms* hands = entry(handsTransforms, currentHandIndex);
    pin(animator, G::RightHand, hands ? hands->rightHand.get() : nullptr, isHandsIk);
    pin(animator, G::LeftHand, hands ? hands->leftHand.get() : nullptr, isHandsIk);
    const FootTransforms* feet = entry(footTransforms, currentFeetIndex);
    pin(animator, G::RightFoot, feet ? feet->rightFoot.get() : nullptr, isFeetIk);
    pin(animator, G::LeftFoot, feet ? feet->leftFoot.get() : nullptr, isFeetIk);
}
