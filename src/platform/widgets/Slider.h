#pragma once
// A value within a range (progress bars, volume). The value always reads within the range, also
// when a scene file gives one outside it or the range changes after it was set.
#include "platform/core/Component.h"
#include "platform/core/Registry.h"

namespace engine {

class Slider : public Component {
    TRELLIS_CLASS(Slider)
public:
    float minValue = 0;
    float maxValue = 1;
    float value() const;
    // Clamped to [minValue, maxValue], as a slider does.
    void setValue(float v);
    void SetValue(float v) { setValue(v); }
    void SetEnabled(bool on) { setEnabled(on); }
    // 0 at minValue, 1 at maxValue (0 for an empty range).
    float normalizedValue() const;

private:
    float value_ = 0;
};

}  // namespace engine
