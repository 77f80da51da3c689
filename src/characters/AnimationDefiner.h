#pragma once
// Marks a place of the player's animation model with the animation it plays there: when the
// model is put at this object, "AnimInt" becomes `animation_Type` and the bools "isSitting" and
// "canExit" these values.
#include "levelplay/AnimationHandlerOnStart.h"
#include "platform/core/Component.h"
#include "platform/core/Registry.h"

class AnimationDefiner : public engine::Component {
    TRELLIS_CLASS(AnimationDefiner)
public:
    AnimationType animation_Type = AnimationType::NoAnimation;
    bool isSitting = false;
    bool canExit = true;
};
