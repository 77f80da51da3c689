/*
 * Steps a character through a list of animations by writing two bools and an int into its
 * animator. At start the animator is taken from the object and the sequence may begin; after that
 * each getNextAnim call hands out one step. The shared index names the step still to be played, so
 * startAnimation and getNextAnim both use it first and then move it on.
 */
#include "levelplay/openings/AnimationSequenceDefiner.h"

#include "platform/core/Context.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"

void AnimationTypes::bind(engine::RecordBuilder<AnimationTypes>& b) {
    b.field("canExit", &AnimationTypes::canExit)
        .field("isSitting", &AnimationTypes::isSitting)
        .field("animation_Type", &AnimationTypes::animation_Type)
        .field("onReachIndexEvent", &AnimationTypes::onReachIndexEvent);
}

TRELLIS_REGISTER(AnimationSequenceDefiner)
void AnimationSequenceDefiner::bind(engine::ClassBuilder<AnimationSequenceDefiner>& b) {
    using A = AnimationSequenceDefiner;
    b.field("isPlayOnAwake", &A::isPlayOnAwake)
        .field("animationTypes", &A::animationTypes)
        .field("currentAnimationTypeIndex", &A::currentAnimationTypeIndex)
        .field("isAnimStarted", &A::isAnimStarted)
        .field("sittingBool", &A::sittingBool)
        .field("animInteger", &A::animInteger)
        .field("canExit", &A::canExit)
        .field("animator", &A::animator);
    b.op("startAnimation", &A::startAnimation).op("getNextAnim", &A::getNextAnim).op("playNextAnim", &A::playNextAnim);
}

TRELLIS_REGISTER(AnimationDefiner)
void AnimationDefiner::bind(engine::ClassBuilder<AnimationDefiner>& b) {
    b.field("isSitting", &AnimationDefiner::isSitting)
        .field("canExit", &AnimationDefiner::canExit)
        .field("animation_Type", &AnimationDefiner::animation_Type);
}

void AnimationSequenceDefiner::start() {
    // Replaces whatever the scene put in the field. It has to come before startAnimation, which
    // without an animator would move the index on and set nothing.
    animator = gameObject()->getComponent<engine::Animator>();
    if (isPlayOnAwake) startAnimation();
}

// Both routes set the bools before the int is written, so they already belong to the new step when
// its number arrives.
void AnimationSequenceDefiner::setBools(const AnimationTypes& step) {
    if (!animator) return;
    animator->setBool(sittingBool, step.isSitting);
    animator->setBool(canExit, step.canExit);
}

// Plays from the current index without rewinding: called after two of three steps, it plays the
// third.
void AnimationSequenceDefiner::startAnimation() {
    // A sequence started again past its end (or with no steps) has nothing to play; indexing on
    // would read past the list.
    if (!hasStep(currentAnimationTypeIndex)) {
        engine::log().error("AnimationSequenceDefiner on '" + gameObject()->path() + "': no step " +
                            std::to_string(currentAnimationTypeIndex) + " to start (" +
                            std::to_string(animationTypes.size()) + " authored)");
        return;
    }
    const AnimationTypes& step = animationTypes[static_cast<std::size_t>(currentAnimationTypeIndex)];
    setBools(step);
    if (animator) animator->setInteger(animInteger, static_cast<int>(step.animation_Type));
    isAnimStarted = true;
    ++currentAnimationTypeIndex;
}

// With three steps, startAnimation plays step 0, two calls here return the types of steps 1 and 2,
// and the next returns 0 and clears isAnimStarted. The index and the last bools then stay as they
// are, so further calls return 0 too.
int AnimationSequenceDefiner::getNextAnim() {
    if (!hasStep(currentAnimationTypeIndex)) {
        isAnimStarted = false;
        return static_cast<int>(AnimationType::NoAnimation);
    }
    const AnimationTypes& step = animationTypes[static_cast<std::size_t>(currentAnimationTypeIndex)];
    setBools(step);
    ++currentAnimationTypeIndex;
    return static_cast<int>(step.animation_Type);
}

void AnimationSequenceDefiner::playNextAnim() {
    const int next = getNextAnim();
    if (animator) animator->setInteger(animInteger, next);
}
