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
    return true;
}

}  // namespace engine
