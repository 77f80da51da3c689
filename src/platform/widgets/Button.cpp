#include "platform/widgets/Button.h"

#include "platform/widgets/Canvas.h"

namespace engine {

TRELLIS_REGISTER(Button)
void Button::bind(ClassBuilder<Button>& b) {
    b.field("interactable", &Button::interactable).field("onClick", &Button::onClick);
    b.op("SetInteractable", &Button::SetInteractable).op("SetEnabled", &Button::SetEnabled);
}

bool Button::press() {
    if (!interactable || !isActiveAndEnabled() || !isShownOnScreen(*this)) return false;
    onClick.run();
    // By index: a listener may add another, which then hears the next press, not this one.
    for (std::size_t i = 0, n = listeners_.size(); i < n; ++i) listeners_[i]();
    return true;
}

}  // namespace engine
