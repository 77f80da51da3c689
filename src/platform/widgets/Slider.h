#pragma once
// A value within a range (progress bars, volume). The value always reads within the range, also
// when a scene file gives one outside it or the range changes after it was set. A change of value
// (a player's drag or `SetValue`) tells the code listeners once; setting the value it has tells nobody.
#include <functional>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Registry.h"

namespace engine {

class Slider : public Component {
    TRELLIS_CLASS(Slider)
public:
    float minValue = 0;
    float maxValue = 1;
    // False: a bar that shows a value (loading, health) and takes no drag in a window; code and
    // scripts still set it.
    bool interactable = true;
    float value() const;
    // Clamped to [minValue, maxValue], as a slider does.
    void setValue(float v);
    void SetValue(float v) { setValue(v); }
    void SetEnabled(bool on) { setEnabled(on); }
    // 0 at minValue, 1 at maxValue (0 for an empty range).
    float normalizedValue() const;
    // Listeners receive the new value; they live as long as the slider.
    void addListener(std::function<void(float)> listener) { listeners_.push_back(std::move(listener)); }

private:
    float value_ = 0;
    std::vector<std::function<void(float)>> listeners_;
};

}  // namespace engine
