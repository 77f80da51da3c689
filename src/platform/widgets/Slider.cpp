/*
 * Holds a value that is clamped both when stored and when read, so range edits made directly on
 * the fields need no update step.
 */
#include "platform/widgets/Slider.h"

#include <algorithm>

namespace engine {

TRELLIS_REGISTER(Slider)
void Slider::bind(ClassBuilder<Slider>& b) {
    b.field("minValue", &Slider::minValue).field("maxValue", &Slider::maxValue).field("value", &Slider::value_)
        .field("interactable", &Slider::interactable);
    b.op("SetValue", &Slider::SetValue).op("SetEnabled", &Slider::SetEnabled);
}

namespace {
// A range written backwards still bounds the value.
float clampTo(float v, float a, float b) { return std::clamp(v, std::min(a, b), std::max(a, b)); }
}  // namespace

float Slider::value() const { return clampTo(value_, minValue, maxValue); }

void Slider::setValue(float v) {
    // Compares clamped readings: a stored 5 in 0..1 already reads 1, so setting 1 notifies nobody.
    const float before = value();
    value_ = clampTo(v, minValue, maxValue);
    if (value_ == before) return;
    // value_ is read again for each listener, so if one sets the slider, later ones receive the
    // newer value.
    for (std::size_t i = 0, n = listeners_.size(); i < n; ++i) listeners_[i](value_);
}

float Slider::normalizedValue() const {
    float span = maxValue - minValue;
    // Also holds for a backwards range: 2.5 between 10 and 0 gives -7.5 / -10 = 0.75.
    return span == 0 ? 0 : (value() - minValue) / span;
}

}  // namespace engine
