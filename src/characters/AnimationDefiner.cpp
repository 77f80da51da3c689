/*
 * Registers the component and binds its fields by name; the class runs no logic itself.
 */
#include "characters/AnimationDefiner.h"

TRELLIS_REGISTER(AnimationDefiner)
void AnimationDefiner::bind(engine::ClassBuilder<AnimationDefiner>& b) {
    b.field("animation_Type", &AnimationDefiner::animation_Type)
        .field("isSitting", &AnimationDefiner::isSitting)
        .field("canExit", &AnimationDefiner::canExit);
}
