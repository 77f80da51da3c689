/*
 * Registers the spawn point marker and binds its animation type by name.
 */
#include "levelplay/openings/AnimationHandlerOnStart.h"

TRELLIS_REGISTER(AnimationHandlerOnStart)
void AnimationHandlerOnStart::bind(engine::ClassBuilder<AnimationHandlerOnStart>& b) {
    b.field("animationType", &AnimationHandlerOnStart::animationType);
}
