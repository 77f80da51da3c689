/*
 * Drives an attacker frame by frame with plain position steps. update() turns it toward the
 * target, then either moves it closer or, within reach, stands and fights. Damage is paced by
 * IsDecreaseHealth: powerTimedController deals a hit and closes that gate, and a delayed
 * DrecreaseHelath opens it again. isFight and isfollowing are separate switches, and both must be
 * on before update() deals any damage.
 */
#include "characters/ThirdPersonAIHandler.h"

#include "characters/ThirdPersonNavMeshFollow.h"
#include "platform/core/Context.h"
#include "platform/core/GameObject.h"
#include "platform/core/Time.h"

TRELLIS_REGISTER(ThirdPersonAIHandler)
void ThirdPersonAIHandler::bind(engine::ClassBuilder<ThirdPersonAIHandler>& b) {
    b.field("Target", &ThirdPersonAIHandler::Target)
        .field("stoppingDistance", &ThirdPersonAIHandler::stoppingDistance)
        .field("rotatingSpeed", &ThirdPersonAIHandler::rotatingSpeed)
        .field("walkAnimationSpeed", &ThirdPersonAIHandler::walkAnimationSpeed)
        .field("walkMovingSpeed", &ThirdPersonAIHandler::walkMovingSpeed)
        .field("walkDistance", &ThirdPersonAIHandler::walkDistance)
        .field("runAnimationSpeed", &ThirdPersonAIHandler::runAnimationSpeed)
        .field("runMovingSpeed", &ThirdPersonAIHandler::runMovingSpeed)
        .field("timeToDecreasePower", &ThirdPersonAIHandler::timeToDecreasePower)
        .field("isFight", &ThirdPersonAIHandler::isFight)
        .field("enemyFightBool", &ThirdPersonAIHandler::enemyFightBool)
        .field("getHitBool", &ThirdPersonAIHandler::getHitBool)
        .field("hitPower", &ThirdPersonAIHandler::hitPower)
        .field("isfollowing", &ThirdPersonAIHandler::isfollowing)
        .field("IsDecreaseHealth", &ThirdPersonAIHandler::IsDecreaseHealth);
    b.op("isfollowingenable", &ThirdPersonAIHandler::isfollowingenable)
        .op("powerTimedController", &ThirdPersonAIHandler::powerTimedController)
        .op("DrecreaseHelath", &ThirdPersonAIHandler::DrecreaseHelath)
        .op("haltCharacter", &ThirdPersonAIHandler::haltCharacter);
}

void ThirdPersonAIHandler::start() {
    animator_ = gameObject()->getComponent<engine::Animator>();
    body_ = gameObject()->getComponent<engine::Rigidbody>();
    // May find nothing if the target is set later; powerTimedController then looks it up.
    if (Target) targetHealth_ = Target->getComponent<PlayerFightController>();
}

void ThirdPersonAIHandler::setAttack(bool on) {
    // An empty name means this character has no attack bool, and the animator is left alone.
    if (animator_ && !enemyFightBool.empty()) animator_->setBool(enemyFightBool, on);
}

void ThirdPersonAIHandler::update() {
    // Done before the target test, so the attack pose also ends when fighting is switched off and
    // the target is gone.
    if (!isFight) setAttack(false);
    engine::GameObject* target = Target.get();
    if (!target || !target->activeInHierarchy()) return;
    const double dt = engine::time().deltaTime;
    // Scaled by frame time so that turning doesn't depend on the frame rate: 3 radians per second
    // over a 0.02 s frame gives 0.06 radians.
    const float turn = rotatingSpeed * static_cast<float>(dt);
    engine::Transform& self = transform();
    const engine::Vec3 at = target->transform().position();
    turnToward(self, at, turn);
    // Until the approach is switched on it only turns to face the target, even if the target is
    // within reach.
    if (!isfollowing) return;

    const float distance = (at - self.position()).length();
    if (distance > stoppingDistance) {
        const bool walking = distance < walkDistance;
        if (walking && isFight) setAttack(false);
        if (animator_) dampFloat(*animator_, "Forward", walking ? walkAnimationSpeed : runAnimationSpeed, dt);
        const float step = (walking ? walkMovingSpeed : runMovingSpeed) * static_cast<float>(dt);
        // Moves along its own facing, not straight at the target, so it walks a curve until the
        // turning has caught up. At 5 metres per second a 0.02 s frame moves it 0.1 metres.
        self.setPosition(self.position() + self.forward() * step);
        return;
    }
    // Set directly and not damped as above, so the walk animation doesn't run on after the
    // character has stopped.
    if (animator_) animator_->setFloat("Forward", 0);
    // A second, stronger turn in the same frame keeps a standing fighter facing a target that
    // circles it: 0.3 radians on top of the 0.06 in the example above.
    turnToward(self, at, turn * 5);
    if (!isFight) return;
    // Being hit only holds back the raising of the attack bool; the timed damage below doesn't
    // depend on it.
    if (!animator_ || !animator_->getBool(getHitBool)) setAttack(true);
    if (IsDecreaseHealth) powerTimedController();
}

void ThirdPersonAIHandler::powerTimedController() {
    // Only a target that is there takes the hit; the rhythm is kept either way. A target given
    // after the start is looked up at its first hit.
    if (!targetHealth_ && Target) targetHealth_ = Target->getComponent<PlayerFightController>();
    if (engine::GameObject* target = Target.get(); target && target->activeInHierarchy() && targetHealth_)
        targetHealth_->updatePower(hitPower);
    // Closed before the delayed call is scheduled, so update() can't hit again on the next frame.
    // The gate is tested in update() and not here, so a direct call always tries to hit. The
    // string must match the name given in bind.
    IsDecreaseHealth = false;
    invoke("DrecreaseHelath", timeToDecreasePower);
}

void ThirdPersonAIHandler::haltCharacter() {
    if (body_) body_->isKinematic = true;
}
