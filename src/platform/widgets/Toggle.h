#pragma once
// An on/off control. A change of value runs onValueChanged (scene actions) and then the code
// listeners, once per change; setting the value it already has notifies nobody.
#include <functional>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Registry.h"

namespace engine {

class Toggle : public Component {
    TRELLIS_CLASS(Toggle)
public:
    bool interactable = true;
    ActionList onValueChanged;

    bool isOn() const { return isOn_; }
    void setIsOn(bool on);
    // For code that restores a stored value without triggering what a player's change does.
    void setIsOnWithoutNotify(bool on) { isOn_ = on; }
    // A player's tap: flips the value. Refused like a button's press (not interactable or not on
    // screen); returns whether it was taken.
    bool press();
    // Code listeners receive the new value; they live as long as the toggle.
    void addListener(std::function<void(bool)> listener) { listeners_.push_back(std::move(listener)); }

    void SetIsOn(bool on) { setIsOn(on); }
    void SetIsOnWithoutNotify(bool on) { setIsOnWithoutNotify(on); }
    void SetInteractable(bool on) { interactable = on; }
    void SetEnabled(bool on) { setEnabled(on); }

private:
    bool isOn_ = false;
    std::vector<std::function<void(bool)>> listeners_;
};

}  // namespace engine
