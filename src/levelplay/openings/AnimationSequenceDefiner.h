#pragma once
// A character's scripted animation sequence: a list of steps, each an animation type (the value of
// the state machine's int parameter) with two bools, sitting and can-exit. startAnimation() plays
// the step at the index and moves the index on; getNextAnim() is what the end of a step asks for:
// the next step's type with its bools set, or 0 (NoAnimation) once the steps are used up.
// playNextAnim() does both halves for an animation event: the next type into the int parameter.
//
// The parameter names are those of the player's animation model ("isSitting", "AnimInt",
// "canExit"), set per scene when a model names them otherwise.
#include <string>
#include <vector>

#include "levelplay/openings/AnimationHandlerOnStart.h"
#include "platform/animation/Animator.h"
#include "platform/core/Component.h"
#include "platform/core/Registry.h"

struct AnimationTypes {
    bool canExit = true;
    bool isSitting = false;
    AnimationType animation_Type = AnimationType::NoAnimation;
    engine::ActionList onReachIndexEvent;  // scene data; the sequence itself doesn't run it
    static void bind(engine::RecordBuilder<AnimationTypes>& b);
};

class AnimationSequenceDefiner : public engine::Component {
    TRELLIS_CLASS(AnimationSequenceDefiner)
public:
    bool isPlayOnAwake = true;
    std::vector<AnimationTypes> animationTypes;
    int currentAnimationTypeIndex = 0;
    bool isAnimStarted = false;
    std::string sittingBool = "isSitting";
    std::string animInteger = "AnimInt";
    std::string canExit = "canExit";
    engine::Ref<engine::Animator> animator;  // the state machine of this object, taken at start

    void start() override;

    void startAnimation();
    int getNextAnim();
    void playNextAnim();

private:
    bool hasStep(int index) const { return index >= 0 && index < static_cast<int>(animationTypes.size()); }
    void setBools(const AnimationTypes& step);
};

// A marker on a position object: the animation a character placed there plays.
class AnimationDefiner : public engine::Component {
    TRELLIS_CLASS(AnimationDefiner)
public:
    bool isSitting = false;
    bool canExit = true;
    AnimationType animation_Type = AnimationType::NoAnimation;
};
