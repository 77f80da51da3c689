/*
 * Runs a level with limited shots at breakable targets. update() turns a button or key request
 * into shoot(), which aims at once and leaves the ball's launch and the target's shattering to
 * delayed routines. Shots and hits are counted when fired, while hitsTarget, the count that wins,
 * rises only when a target shatters. pending_ links the two, holding targets that are hit but not
 * yet broken.
 */
#include "minigames/SlingShotHandler.h"

#include <algorithm>

#include "levelplay/GameController.h"
#include "minigames/Throwing.h"
#include "platform/core/Context.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "shell/settings/TagsDefiner.h"

TRELLIS_REGISTER(SlingShotHandler)
void SlingShotHandler::bind(engine::ClassBuilder<SlingShotHandler>& b) {
    b.field("ball", &SlingShotHandler::ball)
        .field("ballInstantiatingPos", &SlingShotHandler::ballInstantiatingPos)
        .field("ballThrowingSpeed", &SlingShotHandler::ballThrowingSpeed)
        .field("timeAfterBallDisappers", &SlingShotHandler::timeAfterBallDisappers)
        .field("totalBallsCount", &SlingShotHandler::totalBallsCount)
        .field("targetCount", &SlingShotHandler::targetCount)
        .field("counterText", &SlingShotHandler::counterText)
        .field("TotalBallsText", &SlingShotHandler::TotalBallsText)
        .field("timeAfterLevelCompletes", &SlingShotHandler::timeAfterLevelCompletes)
        .field("glassParticles", &SlingShotHandler::glassParticles)
        .field("sound", &SlingShotHandler::sound)
        .field("hitSuccessfulEvent", &SlingShotHandler::hitSuccessfulEvent)
        .field("Air_Push", &SlingShotHandler::Air_Push)
        .field("throwTrigger", &SlingShotHandler::throwTrigger)
        .field("hitsTarget", &SlingShotHandler::hitsTarget)
        .field("totalBallsHit", &SlingShotHandler::totalBallsHit)
        .field("currentBallsCount", &SlingShotHandler::currentBallsCount);
    b.op("hitBallButtonClicked", &SlingShotHandler::hitBallButtonClicked);
    b.getter("hasWon", &SlingShotHandler::hasWon);
}

void SlingShotHandler::start() {
    // A negative count would show "0 / -2" and fail at the first press; no shots is the nearest
    // sound reading.
    if (totalBallsCount < 0) {
        engine::log().error("SlingShotHandler: totalBallsCount " + std::to_string(totalBallsCount) +
                            " is negative; the slingshot has no shots");
        totalBallsCount = 0;
    }
    if (targetCount < 1) engine::log().error("SlingShotHandler: targetCount must be at least 1; the level can't be won");
    if (sound) sound->setActive(false);
    player_ = throwing::findPlayer();
    showCounts();
}

void SlingShotHandler::showCounts() {
    if (counterText) counterText->text = std::to_string(totalBallsHit) + " / " + std::to_string(targetCount);
    if (TotalBallsText)
        TotalBallsText->text = std::to_string(currentBallsCount) + " / " + std::to_string(totalBallsCount);
}

void SlingShotHandler::update() {
    // The key and the button share one flag, so both before the same update make one shot.
    if (throwing::throwKeyDown()) throwRequested_ = true;
    if (!throwRequested_) return;
    throwRequested_ = false;
    // After the win a request is still cleared but fires nothing.
    if (!won_) shoot();
}

void SlingShotHandler::shoot() {
    engine::GameObject* hit = throwing::aim(ballInstantiatingPos.get(), kAimRange, balls_);
    if (!hit) return;  // aimed at nothing: no shot is used
    throwing::playClip(Air_Push);
    throwing::fireTrigger(player_.get(), throwTrigger);
    // The shots are checked after aiming, so a press aimed at nothing does not fail the level.
    // With totalBallsCount 5, five shots are allowed and a sixth that meets something fails it.
    if (currentBallsCount >= totalBallsCount) {
        if (GameController* controller = GameController::Instance.get()) controller->levelFailed();
        return;
    }
    startRoutine(launchAfter(kLaunchDelay));
    const std::string tag = TagsDefiner::Instance ? TagsDefiner::Instance->slingTargetTag : std::string();
    // A target stays in place for kShatterDelay after its hit, so another shot can meet it again;
    // that shot uses a ball but adds no hit.
    const bool pending = std::any_of(pending_.begin(), pending_.end(), [&](const auto& p) { return p.get() == hit; });
    if (throwing::isBodyTagged(hit, tag) && !pending) {
        pending_.emplace_back(hit);
        startRoutine(shatterAfter(hit, kShatterDelay));
        ++totalBallsHit;
    }
    ++currentBallsCount;
    showCounts();
}

engine::Routine SlingShotHandler::launchAfter(double delay) {
    co_await engine::WaitForSeconds{delay};
    throwing::launch(ball.get(), ballInstantiatingPos.get(), ballThrowingSpeed, timeAfterBallDisappers, balls_);
}

engine::Routine SlingShotHandler::shatterAfter(engine::Ref<engine::GameObject> target, double delay) {
    co_await engine::WaitForSeconds{delay};
    // Done before the early return, so destroyed targets don't stay in the list.
    std::erase_if(pending_, [&](const auto& p) { return p.get() == target.get() || !p; });
    // A target destroyed meanwhile by something else breaks nothing and counts nothing.
    if (!target) co_return;
    // The particles take the target's position, so this has to come before destroy().
    if (glassParticles) {
        glassParticles->transform().setPosition(target->transform().position());
        glassParticles->gameObject()->setActive(true);
        glassParticles->play();
    }
    engine::world().destroy(target.get());
    if (sound) {
        sound->setActive(true);
        startRoutine(hideSoundAfter(kSoundTime));
    }
    ++hitsTarget;
    // Equality lets the win run once: with targetCount 3, a fourth target shattering later makes
    // hitsTarget 4 and passes by. A targetCount below 1 is not met, as the count is at least 1
    // here.
    if (hitsTarget == targetCount) {
        won_ = true;
        hitSuccessfulEvent.run();
        if (GameController* controller = GameController::Instance.get())
            controller->LevelCompleted(timeAfterLevelCompletes);
    }
}

// Switches the sound object off again, so that a later shatter can activate it anew.
engine::Routine SlingShotHandler::hideSoundAfter(double delay) {
    co_await engine::WaitForSeconds{delay};
    if (sound) sound->setActive(false);
}
