/*
 * Drives a character that hunts on the navigation mesh: update() searches, chases or attacks,
 * depending on whether there is a target and how far away it is. A search that finds someone
 * stores the target and starts a routine, which raises the flags that let update() chase. Tuning
 * is taken from the level's FightHandler half a second after the start. update() gives the agent
 * its destination and the animator its walk and attack parameters, while the damage is dealt
 * separately by hitTarget(). The two free functions hold the turning and easing arithmetic.
 */
#include "characters/ThirdPersonNavMeshFollow.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "characters/EnemyHealthController.h"
#include "characters/FightHandler.h"
#include "characters/PlayerFightController.h"
#include "levelplay/GameController.h"
#include "platform/core/Context.h"
#include "platform/core/GameObject.h"
#include "platform/core/Time.h"
#include "platform/physics/Collider.h"
#include "shell/settings/TagsDefiner.h"

TRELLIS_REGISTER(ThirdPersonNavMeshFollow)
void ThirdPersonNavMeshFollow::bind(engine::ClassBuilder<ThirdPersonNavMeshFollow>& b) {
    b.field("isToFindTargets", &ThirdPersonNavMeshFollow::isToFindTargets)
        .field("isFollowing", &ThirdPersonNavMeshFollow::isFollowing)
        .field("isToFight", &ThirdPersonNavMeshFollow::isToFight)
        .field("isToCaptureOnly", &ThirdPersonNavMeshFollow::isToCaptureOnly)
        .field("targetTransform", &ThirdPersonNavMeshFollow::targetTransform)
        .field("rotatingSpeed", &ThirdPersonNavMeshFollow::rotatingSpeed)
        .field("walkAnimationSpeed", &ThirdPersonNavMeshFollow::walkAnimationSpeed)
        .field("hitPower", &ThirdPersonNavMeshFollow::hitPower)
        .field("catchingDistance", &ThirdPersonNavMeshFollow::catchingDistance)
        .field("enemyFightBool", &ThirdPersonNavMeshFollow::enemyFightBool)
        .field("currentDistance", &ThirdPersonNavMeshFollow::currentDistance)
        .field("isWaiting", &ThirdPersonNavMeshFollow::isWaiting);
    // hitTarget is overloaded, so each form is picked by a cast and gets its own name. setValues
    // and hitTarget are also the names handed to invoke().
    b.op("setValues", &ThirdPersonNavMeshFollow::setValues)
        .op("findTargets", &ThirdPersonNavMeshFollow::findTargets)
        .op("startFighting", &ThirdPersonNavMeshFollow::startFighting)
        .op("enableNavMeshAgent", &ThirdPersonNavMeshFollow::enableNavMeshAgent)
        .op("hitTarget", static_cast<void (ThirdPersonNavMeshFollow::*)()>(&ThirdPersonNavMeshFollow::hitTarget))
        .op("hitTargetAfter",
            static_cast<void (ThirdPersonNavMeshFollow::*)(float)>(&ThirdPersonNavMeshFollow::hitTarget))
        .op("setTarget", &ThirdPersonNavMeshFollow::setTarget)
        .op("stopHitting", &ThirdPersonNavMeshFollow::stopHitting);
}

void turnToward(engine::Transform& self, engine::Vec3 target, float maxRadians) {
    const engine::Vec3 to = target - self.position();
    // Directly above or below the target there is no heading to compute, so the old rotation
    // stays.
    if (to.x * to.x + to.z * to.z < 1e-12f) return;
    const engine::Vec3 fwd = self.forward();
    const float current = std::atan2(fwd.x, fwd.z);
    const float wanted = std::atan2(to.x, to.z);
    // The remainder takes the short way round: from 170° to -170° the plain difference is -340°,
    // which becomes +20°. With a speed of 2 rad/s and a frame of 0.02 s the clamp then lets 0.04
    // rad through, about 2.3°.
    float delta = std::remainder(wanted - current, 2 * std::numbers::pi_v<float>);
    delta = std::clamp(delta, -maxRadians, maxRadians);
    const float yaw = (current + delta) * 180 / std::numbers::pi_v<float>;
    self.setEulerAngles({0, yaw, 0});
}

void dampFloat(engine::Animator& animator, std::string_view name, float target, double dt) {
    const float now = animator.getFloat(name);
    // The share of the gap closed in this frame, capped at 1 so that a long frame lands on the
    // target instead of passing it. At a dt of 0.02 the share is 0.2: from 0 toward 0.5 the value
    // goes to 0.1, then to 0.18.
    const float k = std::min(1.0f, static_cast<float>(dt / 0.1));
    animator.setFloat(name, now + (target - now) * k);
}

void ThirdPersonNavMeshFollow::start() {
    agent_ = gameObject()->getComponent<engine::NavMeshAgent>();
    animator_ = gameObject()->getComponent<engine::Animator>();
    body_ = gameObject()->getComponent<engine::Rigidbody>();
    // Until this fires, the chaser runs on the values set in its own fields.
    invoke("setValues", 0.5);
}

void ThirdPersonNavMeshFollow::setValues() {
    if (FightHandler* tuning = FightHandler::Instance.get()) {
        rotatingSpeed = tuning->rotatingSpeed;
        walkAnimationSpeed = tuning->walkAnimationSpeed;
        hitPower = tuning->hitPower;
        catchingDistance = tuning->catchingDistance;
        enemyFightBool = tuning->enemyFightBool;
    }
    // Done with or without a FightHandler. The agent has to halt inside the reach, or update()
    // might never see the target as caught: a reach of 2.2 gives a stop at 1.7.
    if (agent_) agent_->stoppingDistance = catchingDistance - 0.5f;
}

void ThirdPersonNavMeshFollow::setAttack(bool on) {
    if (animator_ && !enemyFightBool.empty()) animator_->setBool(enemyFightBool, on);
}

void ThirdPersonNavMeshFollow::setForward(float value) {
    if (animator_) animator_->setFloat("Forward", value);
}

void ThirdPersonNavMeshFollow::update() {
    // stopHitting() also clears isFollowing, so after a target is lost the chase resumes through
    // the routine that findTargets() starts, not in this frame.
    if (isToFindTargets && !targetTransform) {
        stopHitting();
        findTargets();
        return;
    }
    if (!isFollowing) return;
    // Reached only with isToFindTargets off; a target found here is chased in this same frame.
    if (!targetTransform) {
        findTargets();
        if (!targetTransform) return;
    }
    const double dt = engine::time().deltaTime;
    engine::Transform& self = transform();
    const engine::Vec3 target = targetTransform->transform().position();
    turnToward(self, target, rotatingSpeed * static_cast<float>(dt));
    if (agent_ && agent_->isActiveAndEnabled()) agent_->setDestination(target);
    currentDistance = (target - self.position()).length();

    if (currentDistance <= catchingDistance) {
        if (isToCaptureOnly) {
            // One request stands for the whole stay in reach: the level fails 4 s after the first
            // frame there, and a request per frame would only pile up ignored level ends.
            GameController* controller = GameController::Instance.get();
            if (controller && !controller->hasLevelEnded() && !controller->isInvoking("levelFailed"))
                controller->levelFailed(kCaptureFailDelay);
        } else if (isToFight && !isWaiting) {
            // The attack flag stays up for a single frame: the next update() in reach finds
            // isWaiting set and takes the branch below, which lowers it. When the pause of 1 s is
            // over, the flag goes up again.
            setAttack(true);
            isWaiting = true;
            startRoutine(waitingRoutine(kAttackPause));
        } else {
            setAttack(false);
        }
        setForward(0);
        return;
    }
    setAttack(false);
    // stopHitting() makes the body kinematic; a chase that starts again has to undo that.
    if (body_) body_->isKinematic = false;
    if (animator_) dampFloat(*animator_, "Forward", walkAnimationSpeed, dt);
}

void ThirdPersonNavMeshFollow::findTargets() {
    const TagsDefiner* tags = TagsDefiner::Instance.get();
    if (!tags) return;
    const auto found = engine::physics().overlapSphere(transform().position(), kSearchRadius);
    engine::GameObject* friendFound = nullptr;
    bool playerFound = false;
    for (engine::Collider* c : found) {
        engine::GameObject* o = c->gameObject();
        if (!o || o == gameObject()) continue;
        // The tag only tells that the player is near. Whom to chase is asked of the GameController
        // afterwards, since the tagged object need not be the current vehicle.
        if (!tags->playerTag.empty() && o->compareTag(tags->playerTag)) playerFound = true;
        else if (!friendFound && !tags->friendTag.empty() && o->compareTag(tags->friendTag)) friendFound = o;
    }
    engine::GameObject* chosen = nullptr;
    if (playerFound && GameController::Instance) chosen = GameController::Instance->getCurrentPlayer();
    if (!chosen) chosen = friendFound;
    if (!chosen) return;
    targetTransform = chosen;
    setFollwing(*this, this, true, 0);
}

engine::Routine ThirdPersonNavMeshFollow::followAfter(engine::Ref<ThirdPersonNavMeshFollow> chaser, bool on,
                                                     float time) {
    if (time > 0) co_await engine::WaitForSeconds{time};
    else co_await engine::NextFrame{};
    if (!chaser) co_return;  // the chaser went while the wait ran
    chaser->isFollowing = on;
    chaser->isToFight = on;
    chaser->enableNavMeshAgent(true);
}

void ThirdPersonNavMeshFollow::setFollwing(engine::Component& host, engine::Ref<ThirdPersonNavMeshFollow> chaser,
                                           bool on, float time) {
    host.startRoutine(followAfter(chaser, on, time));
}

engine::Routine ThirdPersonNavMeshFollow::waitingRoutine(float wait) {
    co_await engine::WaitForSeconds{wait};
    isWaiting = false;
}

void ThirdPersonNavMeshFollow::enableNavMeshAgent(bool on) {
    if (agent_) agent_->setEnabled(on);
}

void ThirdPersonNavMeshFollow::hitTarget() {
    // A chaser switched off since its attack began (its character died, the fight ended) deals
    // nothing, and a target destroyed meanwhile takes nothing.
    if (!isActiveAndEnabled()) return;
    engine::GameObject* target = targetTransform.get();
    const TagsDefiner* tags = TagsDefiner::Instance.get();
    if (!target || target->isDestroying() || !tags) return;
    // The tag decides which component takes the damage; a target with neither tag loses nothing.
    if (target->compareTag(tags->playerTag)) {
        if (auto* player = target->getComponent<PlayerFightController>()) player->updatePower(hitPower);
    } else if (target->compareTag(tags->friendTag)) {
        if (auto* keeper = target->getComponent<EnemyHealthController>()) keeper->updatePower(hitPower);
    }
}

// Keeps the target and isWaiting: an attack pause already running ends by itself.
void ThirdPersonNavMeshFollow::stopHitting() {
    setAttack(false);
    isFollowing = false;
    isToFight = false;
    setForward(0);
    if (body_) body_->isKinematic = true;
}
