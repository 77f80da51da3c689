#include "platform/widgets/Image.h"

#include <algorithm>

namespace engine {

TRELLIS_REGISTER(Image)
void Image::bind(ClassBuilder<Image>& b) {
    b.field("sprite", &Image::sprite).field("color", &Image::color).field("fillAmount", &Image::fillAmount_);
    b.op("SetFillAmount", &Image::SetFillAmount).op("SetEnabled", &Image::SetEnabled);
}

namespace {
// NaN (only code can make one) reads as empty rather than spreading into the screen dump.
float clamp01(float v) { return v >= 0 ? std::min(v, 1.0f) : 0.0f; }
}  // namespace

float Image::fillAmount() const { return clamp01(fillAmount_); }

void Image::setFillAmount(float amount) { fillAmount_ = clamp01(amount); }

}  // namespace engine
