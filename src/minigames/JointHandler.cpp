/*
 * Polls the part's joints in each physics step until none of those found at start still holds,
 * then detaches the part for good. start() must run first, because fixedUpdate() compares against
 * the two flags it records.
 */
#include "minigames/JointHandler.h"

#include "platform/core/Context.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Joint.h"

TRELLIS_REGISTER(JointHandler)
void JointHandler::bind(engine::ClassBuilder<JointHandler>& b) {
    b.field("looseColliderSize", &JointHandler::looseColliderSize).field("isSeparated", &JointHandler::isSeparated);
    b.getter("hadFixedJoint", &JointHandler::hadFixedJoint).getter("hadHingeJoint", &JointHandler::hadHingeJoint);
}

namespace {
// A broken joint stays on the object until the end of its frame: it counts as gone already.
template <class J>
bool holds(const engine::GameObject& o) {
    const J* joint = o.getComponent<J>();
    return joint && !joint->isBroken();
}
}  // namespace

void JointHandler::start() {
    hadFixed_ = gameObject()->getComponent<engine::FixedJoint>() != nullptr;
    hadHinge_ = gameObject()->getComponent<engine::HingeJoint>() != nullptr;
}

// Only the joint kinds present at start are checked, so a hinge added to a part that had none does
// not hold it.
void JointHandler::fixedUpdate() {
    if (isSeparated) return;
    const engine::GameObject& o = *gameObject();
    if ((hadFixed_ && holds<engine::FixedJoint>(o)) || (hadHinge_ && holds<engine::HingeJoint>(o))) return;
    separate();
}

// The flag is set first and stops fixedUpdate() from adding a second collider in the next step.
void JointHandler::separate() {
    isSeparated = true;
    gameObject()->setParent(nullptr, true);
    auto* box = gameObject()->addComponent<engine::BoxCollider>();
    box->size = looseColliderSize;
    engine::log().info("Door Seperated");
}
