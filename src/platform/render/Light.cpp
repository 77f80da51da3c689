/*
 * Registers the lamp's colour, intensity and range as fields and SetEnabled as an operation.
 */
#include "platform/render/Light.h"

namespace engine {

TRELLIS_REGISTER(Light)
void Light::bind(ClassBuilder<Light>& b) {
    b.field("color", &Light::color).field("intensity", &Light::intensity).field("range", &Light::range);
    b.op("SetEnabled", &Light::SetEnabled);
}

}  // namespace engine
