/*
 * Runs a ball-throwing level from request to verdict. The button and the key both set one flag,
 * which update() turns into a throw; the throw starts two delayed routines, one launching the ball
 * and one judging the object the ray met. A judged hit changes the counters, the teacher's
 * animator and the throw button, and a further routine undoes the reaction later. The win test in
 * update() reads the counters that judge() leaves behind. The reaction bool on the teacher's
 * animator decides whether a hit is cheered or gets the player caught.
 */
#include "minigames/ShootingWithRaycast.h"

#include "levelplay/GameController.h"
#include "levelplay/Timer.h"
#include "minigames/Throwing.h"
#include "platform/animation/Animator.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Context.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/widgets/Button.h"
#include "ports/Port.h"
#include "ports/Sounds.h"
#include "shell/settings/TagsDefiner.h"
#include "ui/sound/UIToggleHandler.h"
#include "characters/ThirdPersonNavMeshFollow.h"

TRELLIS_REGISTER(ShootingWithRaycast)
void ShootingWithRaycast::bind(engine::ClassBuilder<ShootingWithRaycast>& b) {
    b.field("player", &ShootingWithRaycast::player)
        .field("EyesClose", &ShootingWithRaycast::EyesClose)
        .field("ball", &ShootingWithRaycast::ball)
        .field("ballInstantiatingPos", &ShootingWithRaycast::ballInstantiatingPos)
        .field("ballThrowingSpeed", &ShootingWithRaycast::ballThrowingSpeed)
        .field("timeAfterBallDisappers", &ShootingWithRaycast::timeAfterBallDisappers)
        .field("targetCount", &ShootingWithRaycast::targetCount)
        .field("ballThrowObjects", &ShootingWithRaycast::ballThrowObjects)
        .field("hitReactionBool", &ShootingWithRaycast::hitReactionBool)
        .field("timeForReaction", &ShootingWithRaycast::timeForReaction)
        .field("otherCam", &ShootingWithRaycast::otherCam)
        .field("isShowOtherCam", &ShootingWithRaycast::isShowOtherCam)
        .field("ballHitBtn", &ShootingWithRaycast::ballHitBtn)
        .field("ballCountText", &ShootingWithRaycast::ballCountText)
        .field("navMeshAnimator", &ShootingWithRaycast::navMeshAnimator)
        .field("clonebool", &ShootingWithRaycast::clonebool)
        .field("hitWhileTeacherFacing", &ShootingWithRaycast::hitWhileTeacherFacing)
        .field("hitSuccessfulEvent", &ShootingWithRaycast::hitSuccessfulEvent)
        .field("hintText", &ShootingWithRaycast::hintText)
        .field("reactingHint", &ShootingWithRaycast::reactingHint)
        .field("readyHint", &ShootingWithRaycast::readyHint)
        .field("Air_Push", &ShootingWithRaycast::Air_Push)
        .field("Ouuccchh", &ShootingWithRaycast::Ouuccchh)
        .field("Audience_Ohh", &ShootingWithRaycast::Audience_Ohh)
        .field("throwTrigger", &ShootingWithRaycast::throwTrigger)
        .field("hitsTarget", &ShootingWithRaycast::hitsTarget)
        .field("totalBallsHit", &ShootingWithRaycast::totalBallsHit)
        .field("isCaught", &ShootingWithRaycast::isCaught);
    b.op("hitBallButtonClicked", &ShootingWithRaycast::hitBallButtonClicked)
        .op("caught", &ShootingWithRaycast::caught)
        .op("AudienceSoundPlay", &ShootingWithRaycast::AudienceSoundPlay);
    b.getter("hasWon", &ShootingWithRaycast::hasWon);
}

void ShootingWithRaycast::start() {
    // A player found here replaces the one set in the scene; when none is found, the scene's
    // stays.
    if (engine::GameObject* found = throwing::findPlayer()) player = found;
    classmates.clear();
    if (TagsDefiner::Instance && !TagsDefiner::Instance->enemyTag.empty())
        for (engine::GameObject* o : engine::world().findAllWithTag(TagsDefiner::Instance->enemyTag))
            classmates.emplace_back(o);
    if (targetCount < 1) engine::log().error("ShootingWithRaycast: targetCount must be at least 1; the level can't be won");
    showCount();
    GameController* controller = GameController::Instance.get();
    if (controller && controller->getCurrentLevelIndex() == kExtraObjectsLevel) {
        if (ballThrowObjects) ballThrowObjects->setActive(true);
        if (player)
            if (auto* animator = player->getComponent<engine::Animator>()) animator->setLayerWeight(1, 1);
    }
}

// Only records the request; update() does the throwing, so several presses before the next update
// give one throw.
void ShootingWithRaycast::hitBallButtonClicked() {
    throwRequested_ = true;
    if (auto* sounds = ports::get<ports::Sounds>()) sounds->playButtonClickSound();
}

void ShootingWithRaycast::update() {
    // The key obeys the button's state, so it can't throw while the first hit's reaction has the
    // button off.
    if (throwing::throwKeyDown() && throwButtonInteractable()) throwRequested_ = true;
    if (throwRequested_) {
        throwRequested_ = false;
        throwBall();
    }
    // A hit that reaches targetCount while the teacher is still reacting sets isCaught as well, so
    // it does not win. won_ is set before the event runs and keeps it from firing again.
    if (!won_ && !isCaught && targetCount > 0 && hitsTarget >= targetCount) {
        won_ = true;
        if (UIToggleHandler* toggles = UIToggleHandler::Instance.get()) toggles->disableUI();
        hitSuccessfulEvent.run();
    }
}

// The throw trigger is fired even when the ray meets nothing; only the ball and the check need a
// hit.
void ShootingWithRaycast::throwBall() {
    throwing::fireTrigger(player.get(), throwTrigger);
    engine::GameObject* hit = throwing::aim(ballInstantiatingPos.get(), kAimRange, balls_);
    if (!hit) return;
    startRoutine(launchAfter(kLaunchDelay));
    // The result is fixed by what the ray met at the throw, not by the ball's flight: the ball
    // leaves at 0.6 s and the check follows 0.3 s after it.
    startRoutine(checkAfter(hit, kCheckDelay));
}

engine::Routine ShootingWithRaycast::launchAfter(double delay) {
    co_await engine::WaitForSeconds{delay};
    throwing::playClip(Air_Push);
    throwing::launch(ball.get(), ballInstantiatingPos.get(), ballThrowingSpeed, timeAfterBallDisappers, balls_);
}

engine::Routine ShootingWithRaycast::checkAfter(engine::Ref<engine::GameObject> hit, double delay) {
    co_await engine::WaitForSeconds{delay};
    const std::string tag = TagsDefiner::Instance ? TagsDefiner::Instance->teacherTag : std::string();
    if (hit && throwing::isBodyTagged(hit.get(), tag)) judge(*hit);
}

void ShootingWithRaycast::judge(engine::GameObject& teacher) {
    auto* animator = teacher.getComponent<engine::Animator>();
    if (Timer* timer = Timer::Instance.get()) timer->StopTimer();
    // Tested before the increment, so this is the first hit only; the button stays off until
    // reactionEnd() turns it back on.
    if (hitsTarget == 0) {
        setThrowButton(false);
        showHint(reactingHint);
    }
    throwing::playClip(Ouuccchh);
    ++hitsTarget;
    ++totalBallsHit;
    showCount();
    // The old reaction state must be read before the bool is set below, as it decides between
    // cheering and being caught. With timeForReaction 5, a second hit 6 s after the first is
    // cheered and reacts until 11 s, so a third at 8 s gets the player caught. Without an animator
    // or a bool name, no hit counts as made during a reaction.
    const bool reacting = animator && !hitReactionBool.empty() && animator->getBool(hitReactionBool);
    if (!reacting) setCheering(true);
    else catchPlayer(teacher);
    if (animator && !hitReactionBool.empty()) animator->setBool(hitReactionBool, true);
    if (auto* voice = teacher.getComponent<engine::AudioSource>()) voice->setEnabled(false);
    if (EyesClose) EyesClose->setActive(false);
    startRoutine(reactionEnd(&teacher, timeForReaction));
}

// Hands over to the catching sequence: the scene's event runs first, then the player's behaviours
// stop and the teacher gets navMeshAnimator and its follow component. isCaught, which this class
// does not clear again, blocks the win from then on.
void ShootingWithRaycast::catchPlayer(engine::GameObject& teacher) {
    hitWhileTeacherFacing.run();
    // The player's own behaviours stop; its body, colliders, animator and voice stay.
    if (player)
        for (const auto& c : player->components()) {
            if (dynamic_cast<engine::Rigidbody*>(c.get()) || dynamic_cast<engine::Collider*>(c.get()) ||
                dynamic_cast<engine::Animator*>(c.get()) || dynamic_cast<engine::AudioSource*>(c.get()))
                continue;
            c->setEnabled(false);
        }
    auto* animator = teacher.getComponent<engine::Animator>();
    if (animator && navMeshAnimator) animator->setController(navMeshAnimator);
    isCaught = true;
    if (auto* walker = teacher.getComponent<ThirdPersonNavMeshFollow>()) walker->setEnabled(true);
    setCheering(false);
    // The main camera goes off only when otherCam has been switched on to replace it.
    if (isShowOtherCam && otherCam) {
        otherCam->setActive(true);
        if (engine::GameObject* main = engine::world().findWithTag("MainCamera")) main->setActive(false);
    }
}

// Undoes what judge() set, after the delay. If the teacher is gone by then, the EyesClose object
// and the button are still restored.
engine::Routine ShootingWithRaycast::reactionEnd(engine::Ref<engine::GameObject> teacher, double delay) {
    co_await engine::WaitForSeconds{delay};
    if (teacher) {
        if (auto* animator = teacher->getComponent<engine::Animator>(); animator && !hitReactionBool.empty())
            animator->setBool(hitReactionBool, false);
        if (auto* voice = teacher->getComponent<engine::AudioSource>()) voice->setEnabled(true);
    }
    if (EyesClose) EyesClose->setActive(true);
    // A reaction that ends with the button already on leaves the hint as it is.
    if (!throwButtonInteractable()) {
        setThrowButton(true);
        showHint(readyHint);
    }
}

// Not called from this class: a scene action names it. The teacher is looked up by tag again,
// since no reference to it is kept, and the controller is given 3 seconds before the failure.
void ShootingWithRaycast::caught() {
    throwing::fireTrigger(player.get(), "Caught");
    TagsDefiner* tags = TagsDefiner::Instance.get();
    if (tags && !tags->teacherTag.empty())
        if (engine::GameObject* teacher = engine::world().findWithTag(tags->teacherTag))
            if (auto* voice = teacher->getComponent<engine::AudioSource>()) voice->setEnabled(false);
    if (GameController* controller = GameController::Instance.get()) controller->levelFailed(kCaughtFailDelay);
}

void ShootingWithRaycast::AudienceSoundPlay() { throwing::playClip(Audience_Ohh); }

void ShootingWithRaycast::setCheering(bool on) {
    for (const auto& mate : classmates)
        if (mate)
            if (auto* animator = mate->getComponent<engine::Animator>()) animator->setBool(clonebool, on);
}

void ShootingWithRaycast::showCount() {
    if (ballCountText) ballCountText->text = std::to_string(totalBallsHit) + " / " + std::to_string(targetCount);
}

void ShootingWithRaycast::showHint(const std::string& hint) {
    if (hintText && !hint.empty()) hintText->text = hint;
}

void ShootingWithRaycast::setThrowButton(bool interactable) {
    if (!ballHitBtn) return;
    if (auto* button = ballHitBtn->getComponent<engine::Button>()) button->interactable = interactable;
}

// Counts as on when there is no button, so the key still works in a scene without one.
bool ShootingWithRaycast::throwButtonInteractable() const {
    if (!ballHitBtn) return true;
    auto* button = ballHitBtn->getComponent<engine::Button>();
    return !button || button->interactable;
}
