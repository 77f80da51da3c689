#pragma once
// A pressable control whose press runs scene actions, then the code listeners.
#include <functional>
#include <vector>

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
    // Code listeners hear every press that was taken; they live as long as the button.
    void addListener(std::function<void()> listener) { listeners_.push_back(std::move(listener)); }

private:
    std::vector<std::function<void()>> listeners_;
};

}  // namespace engine
