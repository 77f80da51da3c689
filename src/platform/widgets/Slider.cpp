#include "platform/widgets/Slider.h"

#include <algorithm>

namespace engine {

TRELLIS_REGISTER(Slider)
void Slider::bind(ClassBuilder<Slider>& b) {
    b.field("minValue", &Slider::minValue).field("maxValue", &Slider::maxValue).field("value", &Slider::value_);
    b.op("SetValue", &Slider::SetValue).op("SetEnabled", &Slider::SetEnabled);
}

namespace {
// A range written backwards still bounds the value.
float clampTo(float v, float a, float b) { return std::clamp(v, std::min(a, b), std::max(a, b)); }
}  // namespace

float Slider::value() const { return clampTo(value_, minValue, maxValue); }

void Slider::setValue(float v) { value_ = clampTo(v, minValue, maxValue); }

float Slider::normalizedValue() const {
    float span = maxValue - minValue;
    return span == 0 ? 0 : (value() - minValue) / span;
}

}  // namespace engine
