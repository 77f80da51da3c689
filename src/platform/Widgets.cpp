/*
 * Registers the text, slider and button widgets for scenes and holds the rules for slider values
 * and button presses.
 */
#include "platform/Widgets.h"

#include <algorithm>

#include "platform/GameObject.h"

namespace engine {

TRELLIS_REGISTER(Text)
void Text::bind(ClassBuilder<Text>& b) {
    b.field("text", &Text::text).field("color", &Text::color);
    b.op("SetText", &Text::SetText);
}

TRELLIS_REGISTER(Slider)
void Slider::bind(ClassBuilder<Slider>& b) {
    b.field("minValue", &Slider::minValue).field("maxValue", &Slider::maxValue).field("value", &Slider::value_);
    b.op("SetValue", &Slider::SetValue);
}

// std::clamp needs its lower bound first, so reversed limits are sorted: with minValue 10 and
// maxValue 0, a value of 12 becomes 10.
void Slider::setValue(float v) { value_ = std::clamp(v, std::min(minValue, maxValue), std::max(minValue, maxValue)); }

TRELLIS_REGISTER(Button)
void Button::bind(ClassBuilder<Button>& b) {
    b.field("interactable", &Button::interactable).field("onClick", &Button::onClick);
    b.op("SetInteractable", &Button::SetInteractable);
}

// The click actions have finished by the time this returns true.
bool Button::press() {
    if (!interactable || !isActiveAndEnabled()) return false;
    onClick.run();
    return true;
}

}  // namespace engine
