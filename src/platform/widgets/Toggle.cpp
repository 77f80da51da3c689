#include "platform/widgets/Toggle.h"

#include "platform/widgets/Canvas.h"

namespace engine {

TRELLIS_REGISTER(Toggle)
void Toggle::bind(ClassBuilder<Toggle>& b) {
    b.field("isOn", &Toggle::isOn_)
        .field("interactable", &Toggle::interactable)
        .field("onValueChanged", &Toggle::onValueChanged);
    b.op("SetIsOn", &Toggle::SetIsOn)
        .op("SetIsOnWithoutNotify", &Toggle::SetIsOnWithoutNotify)
        .op("SetInteractable", &Toggle::SetInteractable)
        .op("SetEnabled", &Toggle::SetEnabled);
}

void Toggle::setIsOn(bool on) {
    if (isOn_ == on) return;
    isOn_ = on;
    onValueChanged.run();
    // By index: a listener may add another, which then hears the next change, not this one.
    for (std::size_t i = 0, n = listeners_.size(); i < n; ++i) listeners_[i](on);
}

bool Toggle::press() {
    if (!interactable || !isActiveAndEnabled() || !isShownOnScreen(*this)) return false;
    setIsOn(!isOn_);
    return true;
}

}  // namespace engine
