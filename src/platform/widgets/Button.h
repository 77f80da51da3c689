#pragma once
// A pressable control whose press runs scene actions.
#include "platform/core/Component.h"
#include "platform/core/Registry.h"

namespace engine {

class Button : public Component {
    TRELLIS_CLASS(Button)
public:
    bool interactable = true;
    ActionList onClick;
    // Refused (returns false, runs nothing) when the button is not interactable or not on
    // screen: disabled, on an inactive object, or under a disabled canvas.
    bool press();
    void SetInteractable(bool on) { interactable = on; }
    void SetEnabled(bool on) { setEnabled(on); }
};

}  // namespace engine
