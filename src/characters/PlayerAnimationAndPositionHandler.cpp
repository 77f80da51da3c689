/*
 * Runs scripted scenes from three fields: currentAnimIndex names the scene,
 * currentAnimationTypeIndex the step to give out next, and isAnimStarted tells whether a scene is
 * running. startAnimation places the model, plays step 0 and leaves the step index at 1;
 * getNextAnim then gives out one step per call and ends the scene when the index reaches the end
 * of the list. Animator values go through setPlayerInteger and setPlayerBoolean, which do nothing
 * while the model or its animator is missing.
 */
#include "characters/PlayerAnimationAndPositionHandler.h"

#include "levelplay/GameController.h"
#include "platform/core/Context.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "ports/ObjectiveCamera.h"
#include "ports/Port.h"
#include "ui/sound/UIToggleHandler.h"

void PositionHandler::bind(engine::RecordBuilder<PositionHandler>& b) {
    b.field("desc", &PositionHandler::desc).field("transform", &PositionHandler::transform);
}

void Animations::bind(engine::RecordBuilder<Animations>& b) {
    b.field("positionIndex", &Animations::positionIndex)
        .field("isToDisableUI", &Animations::isToDisableUI)
        .field("isCam", &Animations::isCam)
        .field("camPos", &Animations::camPos)
        .field("isToCompleteLevelOnEnd", &Animations::isToCompleteLevelOnEnd)
        .field("animationTypes", &Animations::animationTypes)
        .field("onEndAnimEvent", &Animations::onEndAnimEvent);
}

TRELLIS_REGISTER(PlayerAnimationAndPositionHandler)
void PlayerAnimationAndPositionHandler::bind(engine::ClassBuilder<PlayerAnimationAndPositionHandler>& b) {
    using H = PlayerAnimationAndPositionHandler;
    b.field("animPlayer", &H::animPlayer)
        .field("MainPlayer", &H::MainPlayer)
        .field("playerPositionHandler", &H::playerPositionHandler)
        .field("playerAnimations", &H::playerAnimations)
        .field("isToShowAnimInStart", &H::isToShowAnimInStart)
        .field("currentAnimIndex", &H::currentAnimIndex)
        .field("isAnimStarted", &H::isAnimStarted)
        .field("animInt", &H::animInt)
        .field("isSitting", &H::isSitting)
        .field("canExit", &H::canExit)
        .field("currentAnimationTypeIndex", &H::currentAnimationTypeIndex);
    // Overloads need separate operation names, and the casts choose which one each name means.
    // resetPlayerInteger is the form without an argument, which sets 0.
    b.op("startAnimation", &H::startAnimation)
        .op("setPlayerPosition", static_cast<void (H::*)(int)>(&H::setPlayerPosition))
        .op("setPlayerPositionAt", static_cast<void (H::*)(engine::GameObject*)>(&H::setPlayerPosition))
        .op("setPlayerInteger", static_cast<void (H::*)(int)>(&H::setPlayerInteger))
        .op("resetPlayerInteger", static_cast<void (H::*)()>(&H::setPlayerInteger))
        .op("checkIsSitting", &H::checkIsSitting)
        .op("playNextAnim", &H::playNextAnim);
}

void PlayerAnimationAndPositionHandler::awake() { Instance = this; }

void PlayerAnimationAndPositionHandler::start() {
    // currentAnimIndex defaults to 3, the fourth scene; with a shorter list and no other index
    // set, this ends in startAnimation's logged error.
    if (isToShowAnimInStart) startAnimation(currentAnimIndex);
}

// Looked up on each call and not kept, so a change of animPlayer takes effect at once.
engine::Animator* PlayerAnimationAndPositionHandler::modelAnimator() const {
    return animPlayer ? animPlayer->getComponent<engine::Animator>() : nullptr;
}

// Logs nothing itself: startAnimation reports a bad index, while checkIsSitting and getNextAnim
// quietly do nothing. The pointer leads into playerAnimations and holds only while that list is
// unchanged.
const Animations* PlayerAnimationAndPositionHandler::scene(int index) const {
    if (index >= 0 && static_cast<std::size_t>(index) < playerAnimations.size())
        return &playerAnimations[static_cast<std::size_t>(index)];
    return nullptr;
}

void PlayerAnimationAndPositionHandler::startAnimation(int index) {
    const Animations* s = scene(index);
    // Tested before anything is touched, so a bad index leaves a running scene as it is.
    if (!s) {
        engine::log().error(gameObject()->path() + ": playerAnimations has no scene " + std::to_string(index));
        return;
    }
    currentAnimationTypeIndex = 0;
    const AnimationTypes* first = s->animationTypes.empty() ? nullptr : &s->animationTypes.front();
    // Runs before the model is placed and before currentAnimIndex changes, so whatever this event
    // calls still sees the previous scene's index.
    if (first) first->onReachIndexEvent.run();
    setPlayerPosition(s->positionIndex);
    currentAnimIndex = index;
    // Always hidden, also with MainPlayer set: the placing showed the player, the scene hides it.
    if (UIToggleHandler::Instance) UIToggleHandler::Instance->disableUI();
    if (GameController* gc = GameController::Instance.get())
        if (engine::GameObject* player = gc->getCurrentPlayer()) player->setActive(false);
    // Must follow the placing: the place's AnimationDefiner may have set its own animation and
    // sitting state, and the first step's values have to win over them.
    if (first) {
        setPlayerBoolean(isSitting, first->isSitting);
        setPlayerInteger(static_cast<int>(first->animation_Type));
    }
    isAnimStarted = true;
    // Step 0 has just been played, so 1 is the next to give out. A scene without steps gets 1 as
    // well, and its first getNextAnim ends it.
    currentAnimationTypeIndex = 1;
    if (s->isCam)
        if (auto* camera = ports::get<ports::ObjectiveCamera>()) camera->setCameraPosition(s->camPos);
}

void PlayerAnimationAndPositionHandler::setPlayerPosition(int index) {
    if (index < 0 || static_cast<std::size_t>(index) >= playerPositionHandler.size()) {
        engine::log().error(gameObject()->path() + ": playerPositionHandler has no position " + std::to_string(index));
        return;
    }
    setPlayerPosition(playerPositionHandler[static_cast<std::size_t>(index)].transform.get());
}

void PlayerAnimationAndPositionHandler::setPlayerPosition(engine::GameObject* place) {
    // Checked before the model is switched off, so a failed placing leaves it as it was. If both
    // objects are missing, the model is the one reported.
    if (!animPlayer || !place) {
        engine::log().error(gameObject()->path() + (animPlayer ? ": the position's object is missing"
                                                               : ": the animation model (animPlayer) is missing"));
        return;
    }
    // Off and on again: its animator starts afresh at the new place.
    animPlayer->setActive(false);
    animPlayer->setActive(true);
    animPlayer->transform().setPosition(place->transform().position());
    animPlayer->transform().setRotation(place->transform().rotation());
    // Lets a place bring its own pose when the model is put there outside a scene. This is the
    // only spot in the class that writes canExit; scene steps set just the animation and the
    // sitting state.
    if (const auto* definer = place->getComponent<AnimationDefiner>()) {
        setPlayerInteger(static_cast<int>(definer->animation_Type));
        setPlayerBoolean(isSitting, definer->isSitting);
        setPlayerBoolean(canExit, definer->canExit);
    }
    // Every successful placing does this, also outside a scene: the controllable player is shown
    // or hidden by MainPlayer alone.
    if (GameController* gc = GameController::Instance.get())
        if (engine::GameObject* player = gc->getCurrentPlayer()) player->setActive(MainPlayer);
}

void PlayerAnimationAndPositionHandler::setPlayerInteger(int index) {
    if (engine::Animator* animator = modelAnimator()) {
        animator->setInteger(animInt, 0);
        animator->setInteger(animInt, index);
    }
}

void PlayerAnimationAndPositionHandler::setPlayerBoolean(const std::string& nameOfBool, bool boolean) {
    if (engine::Animator* animator = modelAnimator()) animator->setBool(nameOfBool, boolean);
}

void PlayerAnimationAndPositionHandler::checkIsSitting() {
    const Animations* s = scene(currentAnimIndex);
    // The index stands one past the step played last, so the valid range is 1 to the list's size
    // inclusive. With three steps, 3 reads the last one, at position 2; 0 means no step has been
    // played and leaves the bool alone.
    if (!s || currentAnimationTypeIndex < 1 ||
        static_cast<std::size_t>(currentAnimationTypeIndex) > s->animationTypes.size())
        return;
    setPlayerBoolean(isSitting, s->animationTypes[static_cast<std::size_t>(currentAnimationTypeIndex - 1)].isSitting);
}

int PlayerAnimationAndPositionHandler::getNextAnim() {
    // Only while a scene runs: a late event after its end must not end it (complete the level,
    // run its end event) a second time.
    const Animations* s = scene(currentAnimIndex);
    if (!isAnimStarted || !s) return 0;
    // With three steps, startAnimation leaves the index at 1, two calls give out steps 1 and 2,
    // and the next call, at index 3, comes here and ends the scene.
    if (currentAnimationTypeIndex < 0 ||
        static_cast<std::size_t>(currentAnimationTypeIndex) >= s->animationTypes.size()) {
        // Cleared before the end event runs: if that event starts another scene, the flag
        // startAnimation sets must not be overwritten.
        isAnimStarted = false;
        if (s->isToCompleteLevelOnEnd) {
            if (GameController* gc = GameController::Instance.get()) gc->LevelCompleted();
        } else {
            setPlayerInteger(0);
            s->onEndAnimEvent.run();
        }
        return 0;
    }
    const AnimationTypes& step = s->animationTypes[static_cast<std::size_t>(currentAnimationTypeIndex)];
    setPlayerBoolean(isSitting, step.isSitting);
    // Raised as the step is given out, which keeps the index one past the step played last, as
    // checkIsSitting expects.
    ++currentAnimationTypeIndex;
    return static_cast<int>(step.animation_Type);
}

void PlayerAnimationAndPositionHandler::playNextAnim() {
    // getNextAnim returns 0 both when it has no step to give and when a step's own type is 0, so
    // the result alone can't tell the two apart. The index, raised by one for each step given out,
    // can.
    const int before = currentAnimationTypeIndex;
    const int type = getNextAnim();
    if (currentAnimationTypeIndex != before) setPlayerInteger(type);  // a step was left, NoAnimation too
}
