#include "characters/MovementController.h"

#include <cmath>

#include "characters/FightHandler.h"
#include "platform/core/GameObject.h"

TRELLIS_REGISTER(MovementController)
void MovementController::bind(engine::ClassBuilder<MovementController>& b) {
    b.op("startWalking", &MovementController::startWalking)
        .op("startRunning", &MovementController::startRunning)
        .op("stopWalking", &MovementController::stopWalking);
}

// Callers may switch the character before its first frame (a path walker starting on its own
// start), so the references are taken at the first need too.
void MovementController::take() {
    if (taken_) return;
    taken_ = true;
    animator_ = gameObject()->getComponent<engine::Animator>();
    body_ = gameObject()->getComponent<engine::Rigidbody>();
}

void MovementController::start() { take(); }

void MovementController::move(float forward, bool kinematic) {
    take();
    if (animator_) animator_->setFloat("Forward", forward);
    if (body_) body_->isKinematic = kinematic;
}

// Without a tuning component in the scene the tuning's own defaults apply.
void MovementController::startWalking() {
    const FightHandler* tuning = FightHandler::Instance.get();
    move(tuning ? tuning->walkAnimationSpeed : FightHandler::kWalkAnimationSpeed, false);
}

void MovementController::startRunning() {
    const FightHandler* tuning = FightHandler::Instance.get();
    move(tuning ? tuning->runAnimationSpeed : FightHandler::kRunAnimationSpeed, false);
}

void MovementController::stopWalking() { move(0, true); }

void MovementController::update() {
    const engine::Vec3 e = transform().eulerAngles();
    if (std::abs(e.z) > 1e-4f) transform().setEulerAngles({e.x, e.y, 0});
}
