/*
 * Counts the knock-outs of both sides and moves the fight on to the next round or to its end. A
 * knock-out raises one of the two counters, and the counter's value decides between ResetFight,
 * which fades and schedules Fighting, and the calls that end the level. Fighting then sets up the
 * round from the same counters, so they must be raised before it runs. Delayed steps are scheduled
 * by their bound names, so those strings must match the ones in bind.
 */
#include "characters/RoundControl.h"

#include <string>

#include "characters/PlayerFightController.h"
#include "levelplay/openings/BlackOutFadeInOut.h"
#include "levelplay/CountDown.h"
#include "levelplay/GameController.h"
#include "platform/animation/Animator.h"
#include "platform/core/Context.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "ports/InterfaceToggles.h"
#include "ports/Port.h"

TRELLIS_REGISTER(RoundControl)
void RoundControl::bind(engine::ClassBuilder<RoundControl>& b) {
    b.field("EnemyKilled", &RoundControl::EnemyKilled)
        .field("PlayerKilled", &RoundControl::PlayerKilled)
        .field("PlayerWins", &RoundControl::PlayerWins)
        .field("EnemyWins", &RoundControl::EnemyWins)
        .field("RoundNo", &RoundControl::RoundNo)
        .field("Enemy", &RoundControl::Enemy)
        .field("InstantiatedEnemy", &RoundControl::InstantiatedEnemy)
        .field("EndingAnim", &RoundControl::EndingAnim);
    b.op("Fighting", &RoundControl::Fighting).op("ResetFight", &RoundControl::ResetFight).op("endingAnim", &RoundControl::endingAnim);
}

void RoundControl::update() {
    if (EnemyKilled == 1 && PlayerKilled == 1) engine::log().info("final round");
}

void RoundControl::Fighting() {
    GameController* controller = GameController::Instance.get();
    if (controller && controller->Player)
        if (auto* animator = controller->Player->getComponent<engine::Animator>()) animator->setTrigger("Idle");
    if (controller) controller->setCanFight();
    // Besides refilling health this clears the player's knocked-out mark; without it, updatePower
    // would ignore every hit after a lost round.
    if (PlayerFightController* player = PlayerFightController::Instance.get()) player->ResetPlayerHealth();
    if (CountDown* countDown = CountDown::Instance.get()) {
        countDown->StartCountDown();
        countDown->CounterRefresh();
    }
    if (auto* toggles = ports::get<ports::InterfaceToggles>()) toggles->DisableJoyStick();
    if (engine::GameObject* tmpl = Enemy.get()) {
        // The template itself is never used up, so each round can copy it again. The copy has to
        // be switched on because the template is inactive.
        engine::GameObject* copy = engine::world().instantiate(*tmpl, tmpl->transform().position(),
                                                               tmpl->transform().rotation(), tmpl->parent());
        copy->setActive(true);
        InstantiatedEnemy = copy;
    }
    // The label follows from the counters: 1 and 1 gives the final round, a single 1 gives round
    // 2, and at 0 and 0 the text is left as the scene has it.
    if (RoundNo) {
        if (EnemyKilled == 1 && PlayerKilled == 1) RoundNo->SetText("FINL ROUND");
        else if (EnemyKilled == 1 || PlayerKilled == 1) RoundNo->SetText("Round 2");
    }
}

void RoundControl::ResetFight() {
    // After the player's second loss the level is failing, so no further round may be scheduled.
    if (PlayerKilled >= 2) return;
    if (BlackOutFadeInOut* fade = BlackOutFadeInOut::Instance.get()) fade->fadeIn();
    invoke("Fighting", 2);
}

void RoundControl::endingAnim() {
    if (EndingAnim) EndingAnim->setActive(true);
    if (GameController* controller = GameController::Instance.get())
        if (controller->Player) controller->Player->setActive(false);
}

// The counters cross over here: the player's wins are the enemy's knock-outs, and the other way
// round.
void RoundControl::showScore() {
    if (PlayerWins) PlayerWins->SetText(std::to_string(EnemyKilled));
    if (EnemyWins) EnemyWins->SetText(std::to_string(PlayerKilled));
}

void RoundControl::enemyKnockedOut() {
    ++EnemyKilled;
    showScore();
    if (EnemyKilled == 2) {
        if (BlackOutFadeInOut* fade = BlackOutFadeInOut::Instance.get()) fade->fadeIn();
        invoke("endingAnim", 2);
        if (GameController* controller = GameController::Instance.get()) controller->LevelCompleted(6);
    } else {
        ResetFight();
    }
}

void RoundControl::playerKnockedOut() {
    // The opponent goes after 1.5 s, while the next round starts no sooner than 2 s after the
    // knock-out, so the old copy is gone before Fighting makes a new one.
    if (InstantiatedEnemy) engine::world().destroy(InstantiatedEnemy.get(), 1.5);
    ++PlayerKilled;
}

// Relies on playerKnockedOut having counted this loss already. At 1 the next round is scheduled,
// at 2 the level fails; the score texts catch up here in both cases.
void RoundControl::afterPlayerKnockOut() {
    if (PlayerKilled == 2) {
        if (GameController* controller = GameController::Instance.get()) controller->levelFailed(3);
    } else {
        ResetFight();
    }
    showScore();
}
