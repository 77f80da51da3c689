/*
 * Binds a text widget's fields and operations by name; the setters themselves are inline in the
 * header.
 */
#include "platform/widgets/Text.h"

namespace engine {

TRELLIS_REGISTER(Text)
void Text::bind(ClassBuilder<Text>& b) {
    b.field("text", &Text::text)
        .field("color", &Text::color)
        .field("fontSize", &Text::fontSize)
        .field("alignment", &Text::alignment);
    b.op("SetText", &Text::SetText).op("SetEnabled", &Text::SetEnabled);
}

}  // namespace engine
