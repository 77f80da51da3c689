#pragma once
// A picture on the interface: a sprite tinted by a colour and filled to a fraction (radial
// timers, progress pictures).
#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Registry.h"
#include "platform/widgets/Sprite.h"

namespace engine {

class Image : public Component {
    TRELLIS_CLASS(Image)
public:
    Sprite* sprite = nullptr;  // null: a plain coloured rectangle
    Color color;

    // Always reads within 0..1, also when a scene file gives a value outside it.
    float fillAmount() const;
    void setFillAmount(float amount);

    void SetFillAmount(float amount) { setFillAmount(amount); }
    void SetEnabled(bool on) { setEnabled(on); }

private:
    float fillAmount_ = 1;
};

}  // namespace engine
