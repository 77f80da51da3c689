/*
 * Enabling schedules a placement, and the placement moves the object, switches its agent on and
 * sets isFollowing. From then on update() turns the object toward the player, renews the agent's
 * destination and picks walking or standing. isFollowing is the gate between the two phases, and
 * no method here clears it.
 */
#include "characters/NavMeshFollowTarget.h"

#include "characters/ThirdPersonNavMeshFollow.h"
#include "levelplay/GameController.h"
#include "platform/core/Context.h"
#include "platform/core/GameObject.h"
#include "platform/core/Time.h"

TRELLIS_REGISTER(NavMeshFollowTarget)
void NavMeshFollowTarget::bind(engine::ClassBuilder<NavMeshFollowTarget>& b) {
    b.field("instantiateTransform", &NavMeshFollowTarget::instantiateTransform)
        .field("targetTransform", &NavMeshFollowTarget::targetTransform)
        .field("rotatingSpeed", &NavMeshFollowTarget::rotatingSpeed)
        .field("isFollowing", &NavMeshFollowTarget::isFollowing);
    // The casts choose between the two overloads. The one without an argument must stay registered
    // as "setTransform", the name the delayed overload passes to invoke().
    b.op("setTransform", static_cast<void (NavMeshFollowTarget::*)()>(&NavMeshFollowTarget::setTransform))
        .op("setTransformAfter", static_cast<void (NavMeshFollowTarget::*)(float)>(&NavMeshFollowTarget::setTransform))
        .op("startWalking", &NavMeshFollowTarget::startWalking)
        .op("stopWalking", &NavMeshFollowTarget::stopWalking);
}

void NavMeshFollowTarget::onEnable() { setTransform(0.5f); }

void NavMeshFollowTarget::setTransform() {
    // Without a spawn point the object stays where it is, but still starts following.
    if (instantiateTransform) {
        transform().setPosition(instantiateTransform->transform().position());
        transform().setRotation(instantiateTransform->transform().rotation());
    }
    // Switched on after the move, so that the agent starts from the spawn point and not from the
    // old place.
    if (auto* agent = gameObject()->getComponent<engine::NavMeshAgent>()) agent->setEnabled(true);
    isFollowing = true;
}

void NavMeshFollowTarget::startWalking() {
    if (auto* a = gameObject()->getComponent<engine::Animator>()) a->setFloat("Forward", 0.5f);
}

void NavMeshFollowTarget::stopWalking() {
    if (auto* a = gameObject()->getComponent<engine::Animator>()) a->setFloat("Forward", 0);
}

void NavMeshFollowTarget::update() {
    if (!isFollowing) return;
    GameController* controller = GameController::Instance.get();
    // The turn step is speed times frame time: 2 radians per second over 0.02 s gives 0.04
    // radians. Turning needs only the player and walking only the target, so either works without
    // the other.
    if (engine::GameObject* player = controller ? controller->getCurrentPlayer() : nullptr)
        turnToward(transform(), player->transform().position(), rotatingSpeed * static_cast<float>(engine::time().deltaTime));
    auto* agent = gameObject()->getComponent<engine::NavMeshAgent>();
    if (!agent || !targetTransform) return;
    // Set again each frame, so a target that moves is followed.
    agent->setDestination(targetTransform->transform().position());
    if (agent->remainingDistance() <= agent->stoppingDistance) stopWalking();
    else startWalking();
}
