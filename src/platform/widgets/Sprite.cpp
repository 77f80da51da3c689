/*
 * Binds a sprite's size as a field and answers classInfo() with the class information for Sprite.
 */
#include "platform/widgets/Sprite.h"

#include "platform/core/Registry.h"

namespace engine {

TRELLIS_REGISTER(Sprite)
void Sprite::bind(ClassBuilder<Sprite>& b) { b.field("size", &Sprite::size); }
const ClassInfo* Sprite::classInfo() const { return classInfoOf<Sprite>(); }

}  // namespace engine
