/*
 * Takes hits for a character and carries out its death in two stages. updatePower lowers the
 * health and the bar, then either triggers the hit reaction or clears haveHealth. The next update
 * finds haveHealth false with isAlive still true and calls die, which clears isAlive and so runs
 * once. Where the dead character is a guard, die also brings in the next one through
 * SchoolGuardsHandler.
 */
#include "characters/EnemyHealthController.h"

#include <string>

#include "characters/FightHandler.h"
#include "characters/RoundControl.h"
#include "characters/SchoolGuardsHandler.h"
#include "characters/ThirdPersonNavMeshFollow.h"
#include "levelplay/GameController.h"
#include "platform/core/Context.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/navigation/CrowdWalker.h"
#include "platform/physics/CapsuleCollider.h"
#include "ports/Port.h"
#include "shell/settings/TagsDefiner.h"

TRELLIS_REGISTER(EnemyHealthController)
void EnemyHealthController::bind(engine::ClassBuilder<EnemyHealthController>& b) {
    b.field("opponentHealth", &EnemyHealthController::opponentHealth)
        .field("afterDeathEvent", &EnemyHealthController::afterDeathEvent)
        .field("healthSlider", &EnemyHealthController::healthSlider)
        .field("haveHealth", &EnemyHealthController::haveHealth)
        .field("isAlive", &EnemyHealthController::isAlive)
        .field("deathTrigger", &EnemyHealthController::deathTrigger)
        .field("getHitTrigger", &EnemyHealthController::getHitTrigger);
    b.op("updatePower", &EnemyHealthController::updatePower)
        .op("HealthBar", &EnemyHealthController::HealthBar)
        .op("OffEnemy", &EnemyHealthController::OffEnemy)
        .op("takeTriggerNames", &EnemyHealthController::takeTriggerNames);
}

// The guards' distance within which killing one sends the next.
static constexpr float kNextGuardRange = 25;

void EnemyHealthController::awake() {
    Instance = this;
    ports::provide<ports::FightHealthBar>(this);
    if (auto* slider = gameObject()->getComponentInChildren<engine::Slider>(true)) healthSlider = slider;
    animator_ = gameObject()->getComponent<engine::Animator>();
    chaser_ = gameObject()->getComponent<ThirdPersonNavMeshFollow>();
}

void EnemyHealthController::onDestroy() { ports::withdraw<ports::FightHealthBar>(this); }

// For the first half second the trigger names are the component's own. The operation is invoked by
// name, so this string and the one in bind must change together.
void EnemyHealthController::start() { invoke("takeTriggerNames", 0.5); }

// Without a FightHandler in the scene the names already set are kept.
void EnemyHealthController::takeTriggerNames() {
    if (const FightHandler* tuning = FightHandler::Instance.get()) {
        deathTrigger = tuning->deathTrigger;
        getHitTrigger = tuning->getHitTrigger;
    }
}

void EnemyHealthController::HealthBar() {
    if (healthSlider) healthSlider->gameObject()->setActive(true);
}

// Switches the object off without destroying it.
void EnemyHealthController::OffEnemy() { gameObject()->setActive(false); }

// With a health of 100 and hits of 15, six hits leave 10 and the seventh gives -5, which clears
// haveHealth. isAlive stays true until the next update, so another hit before then is still
// subtracted.
void EnemyHealthController::updatePower(int power) {
    if (!isAlive || gameObject()->isDestroying()) return;
    GameController* controller = GameController::Instance.get();
    // Compared first, so repeated hits don't assign the same controller again.
    if (animator_ && controller && controller->enemyAnimator && animator_->controller() != controller->enemyAnimator)
        animator_->setController(controller->enemyAnimator);
    HealthBar();
    const TagsDefiner* tags = TagsDefiner::Instance.get();
    const bool isFriend = tags && !tags->friendTag.empty() && gameObject()->compareTag(tags->friendTag);
    // The friend never starts chasing when hit. Others look for their targets first, and are set
    // following only if they aren't fighting already.
    if (!isFriend && chaser_) {
        chaser_->findTargets();
        if (!chaser_->isToFight) ThirdPersonNavMeshFollow::setFollwing(*this, chaser_, true, 0);
    }
    opponentHealth -= power;
    const FightHandler* tuning = FightHandler::Instance.get();
    const std::string fightBool = tuning ? tuning->enemyFightBool : std::string("EnemyFight");
    // A hit breaks off the character's own attack. The parameter is looked up first because a
    // controller may not have it.
    if (animator_ && animator_->hasParameter(fightBool) && animator_->getBool(fightBool))
        animator_->setBool(fightBool, false);
    // The bar is lowered by the same power rather than set from opponentHealth, so the two agree
    // only if they started out equal.
    if (healthSlider) healthSlider->setValue(healthSlider->value() - static_cast<float>(power));
    if (opponentHealth <= 0) haveHealth = false;
    else if (animator_) animator_->setTrigger(getHitTrigger);
    // A passer-by of the town crowd leaves its route.
    if (auto* walker = gameObject()->getComponent<engine::CrowdWalker>()) {
        walker->stopWalking();
        walker->setEnabled(false);
    }
}

void EnemyHealthController::update() {
    if (!haveHealth && isAlive) die();
}

void EnemyHealthController::die() {
    // Cleared before the event and the other handlers run, so a hit they cause on this character
    // is ignored.
    isAlive = false;
    if (animator_) animator_->setTrigger(deathTrigger);
    RoundControl* rounds = RoundControl::Instance.get();
    if (rounds) rounds->enemyKnockedOut();
    engine::log().info("Round = " + std::to_string(rounds ? rounds->EnemyKilled : 0));
    afterDeathEvent.run();
    if (auto* capsule = gameObject()->getComponent<engine::CapsuleCollider>()) capsule->setEnabled(false);
    if (chaser_) chaser_->setEnabled(false);
    if (healthSlider) healthSlider->gameObject()->setActive(false);
    if (rounds && rounds->InstantiatedEnemy) engine::world().destroy(rounds->InstantiatedEnemy.get(), 2);
    invoke("OffEnemy", 2.5);

    const TagsDefiner* tags = TagsDefiner::Instance.get();
    SchoolGuardsHandler* guards = SchoolGuardsHandler::Instance.get();
    if (guards && tags && !tags->guardTag.empty() && gameObject()->compareTag(tags->guardTag)) {
        // The death is reported before the nearest guard is asked for, so the handler knows of it
        // when it answers.
        guards->guardDied(gameObject());
        engine::GameObject* next = guards->getNearestGuard();
        // The limit is inclusive: a guard exactly 25 away is sent, one at 25.1 is not, and with no
        // guard left nothing happens.
        if (next && guards->getDistance(next->transform()) <= kNextGuardRange) {
            guards->assignGuard();
            guards->violationMade(Violation_Type::Hit_Guard);
        }
    }
}
