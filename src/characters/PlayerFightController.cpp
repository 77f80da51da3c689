/*
 * Turns button presses into animator triggers, deals the player's hits and takes the opponent's.
 * The buttons only start an animation; damage is dealt separately by attack(), which looks for a
 * new enemyObject when the current one is gone or out of reach. Losing all health is handled in
 * two steps: updatePower marks the knock-out and reports it to RoundControl at once, and the next
 * update() runs knockOut for the animation, the chaser and the follow-up. ResetPlayerHealth has to
 * be called before the player can be hurt again.
 */
#include "characters/PlayerFightController.h"

#include <limits>

#include "characters/EnemyHealthController.h"
#include "characters/RoundControl.h"
#include "characters/ThirdPersonNavMeshFollow.h"
#include "levelplay/GameController.h"
#include "platform/core/Context.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Collider.h"
#include "shell/flow/ShellCalls.h"
#include "shell/settings/TagsDefiner.h"

TRELLIS_REGISTER(PlayerFightController)
void PlayerFightController::bind(engine::ClassBuilder<PlayerFightController>& b) {
    b.field("attackTrigger", &PlayerFightController::attackTrigger)
        .field("attackPower", &PlayerFightController::attackPower)
        .field("hitDistance", &PlayerFightController::hitDistance)
        .field("dieTrigger", &PlayerFightController::dieTrigger)
        .field("getHitTrigger", &PlayerFightController::getHitTrigger)
        .field("healthBar", &PlayerFightController::healthBar)
        .field("fightAudio", &PlayerFightController::fightAudio)
        .field("HitSound", &PlayerFightController::HitSound)
        .field("capturingCam", &PlayerFightController::capturingCam)
        .field("playerHealth", &PlayerFightController::playerHealth)
        .field("haveHealth", &PlayerFightController::haveHealth)
        .field("enemyObject", &PlayerFightController::enemyObject)
        .field("Kicking", &PlayerFightController::Kicking)
        .field("Air_Push", &PlayerFightController::Air_Push)
        .field("Ouuccchh", &PlayerFightController::Ouuccchh);
    // attack is overloaded, so the casts choose which version each name gets. attack(float)
    // schedules its call through the string "attack", so that name must stay bound to the version
    // without parameters.
    b.op("attackBtnClicked", &PlayerFightController::attackBtnClicked)
        .op("kickBtnClicked", &PlayerFightController::kickBtnClicked)
        .op("punchBtnClicked", &PlayerFightController::punchBtnClicked)
        .op("attack", static_cast<void (PlayerFightController::*)()>(&PlayerFightController::attack))
        .op("attackAfter", static_cast<void (PlayerFightController::*)(float)>(&PlayerFightController::attack))
        .op("checkEnemy", &PlayerFightController::checkEnemy)
        .op("updatePower", &PlayerFightController::updatePower)
        .op("ResetPlayerHealth", &PlayerFightController::ResetPlayerHealth)
        .op("toggleRootMotion", &PlayerFightController::toggleRootMotion);
}

void PlayerFightController::start() {
    animator_ = gameObject()->getComponent<engine::Animator>();
    haveHealth = true;
    if (healthBar) healthBar->setValue(100);
}

void PlayerFightController::fire(const std::string& trigger) {
    if (animator_) animator_->setTrigger(trigger);
}

void PlayerFightController::attackBtnClicked() { fire(attackTrigger); }
void PlayerFightController::kickBtnClicked() { fire("Kick"); }
void PlayerFightController::punchBtnClicked() { fire("Box"); }

void PlayerFightController::toggleRootMotion() {
    engine::log().info("In toggle funciton");
    applyRootMotion_ = !applyRootMotion_;
}

// The hit, miss and pain clips share this one source, so a new clip takes the place of the one set
// before. HitSound is a separate source and can sound together with the pain cry.
void PlayerFightController::playFightSound(engine::AudioClip* clip) {
    if (!fightAudio || !clip) return;
    fightAudio->clip = clip;
    fightAudio->play();
}

void PlayerFightController::attack() {
    engine::GameObject* enemy = enemyObject.get();
    if (!enemy || (enemy->transform().position() - transform().position()).length() > hitDistance) checkEnemy();
    // Read again, because checkEnemy may have put another object, or null, into enemyObject.
    enemy = enemyObject.get();
    // An enemy already being destroyed, or one without an EnemyHealthController, counts as a miss:
    // no damage is dealt and the miss clip plays.
    EnemyHealthController* keeper = enemy && !enemy->isDestroying() ? enemy->getComponent<EnemyHealthController>() : nullptr;
    if (keeper) keeper->updatePower(attackPower);
    playFightSound(keeper ? Kicking : Air_Push);
}

void PlayerFightController::checkEnemy() {
    enemiesList.clear();
    const TagsDefiner* tags = TagsDefiner::Instance.get();
    if (!tags) return;
    for (engine::Collider* c : engine::physics().overlapSphere(transform().position(), hitDistance)) {
        engine::GameObject* o = c->gameObject();
        if (!o) continue;
        // A tag left empty in the settings is skipped, so it can't match objects by accident.
        if ((!tags->enemyTag.empty() && o->compareTag(tags->enemyTag)) ||
            (!tags->guardTag.empty() && o->compareTag(tags->guardTag)))
            enemiesList.push_back(o);
    }
    if (!enemiesList.empty()) enemyObject = getNearestEnemy();
}

// The sphere search finds colliders, while this measures to the object's position. With a reach of
// 5, a large enemy whose collider starts at 4.8 but whose position is 5.4 away is in the list, yet
// the result is null and the attack becomes a miss. An object listed twice through two colliders
// does no harm, and on equal distances the first one stays.
engine::GameObject* PlayerFightController::getNearestEnemy() const {
    engine::GameObject* best = nullptr;
    float bestDistance = std::numeric_limits<float>::max();
    for (const auto& e : enemiesList) {
        if (!e) continue;
        const float d = (e->transform().position() - transform().position()).length();
        if (d < bestDistance) {
            bestDistance = d;
            best = e.get();
        }
    }
    return best && bestDistance <= hitDistance ? best : nullptr;
}

void PlayerFightController::updatePower(int power) {
    // Knocked out already: further hits (some were on their way) must not count another round.
    if (!haveHealth || knockedOut_) return;
    // Health isn't clamped and may end below zero: from 100, six hits of 15 leave 10 and the
    // seventh gives -5, which is why the test below is for above zero and not for exactly zero.
    playerHealth -= power;
    fire(getHitTrigger);
    if (healthBar) healthBar->setValue(static_cast<float>(playerHealth));
    playFightSound(Ouuccchh);
    if (HitSound) HitSound->play();
    if (playerHealth > 0) return;

    // The two flags have different lives. haveHealth is false only until the next update() has run
    // knockOut, while knockedOut_ stays true until ResetPlayerHealth and keeps later hits out in
    // between.
    haveHealth = false;
    knockedOut_ = true;
    // Must come before knockOut, whose afterPlayerKnockOut call compares the count raised here to
    // choose between another round and a failed level.
    if (RoundControl* rounds = RoundControl::Instance.get()) rounds->playerKnockedOut();
    if (engine::GameObject* enemy = enemyObject.get())
        if (auto* chaser = enemy->getComponent<ThirdPersonNavMeshFollow>()) chaser->stopHitting();
    Trellis::postCurrentLevelEvent(ports::GameEvent::Health_Finish, ports::EventParameter::Level);
}

void PlayerFightController::update() {
    if (!haveHealth) knockOut();
}

void PlayerFightController::knockOut() {
    fire(dieTrigger);
    // Set back right away so that update() runs the knock-out once and not on every frame. Hits
    // stay blocked by knockedOut_.
    haveHealth = true;
    // The player may be knocked out without ever having attacked, so no opponent may be known yet;
    // the search finds the one whose chaser has to be stopped.
    if (!enemyObject) checkEnemy();
    if (engine::GameObject* enemy = enemyObject.get()) {
        if (auto* chaser = enemy->getComponent<ThirdPersonNavMeshFollow>()) {
            chaser->stopHitting();
            chaser->setEnabled(false);
        }
    }
    if (auto* box = gameObject()->getComponent<engine::BoxCollider>()) box->setEnabled(false);
    if (RoundControl* rounds = RoundControl::Instance.get()) rounds->afterPlayerKnockOut();
}

void PlayerFightController::ResetPlayerHealth() {
    playerHealth = 100;
    knockedOut_ = false;
    if (healthBar) healthBar->setValue(100);
}
