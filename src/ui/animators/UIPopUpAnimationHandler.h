#pragma once
// A pulsing button: the scale grows by speedOfScalling per frame up to limitOfScale, shrinks back
// to 1, and again, while isStartMoving. The step is per frame, not per second.
#include "platform/core/Component.h"
#include "platform/widgets/RectTransform.h"
#include "platform/core/Registry.h"

class UIPopUpAnimationHandler : public engine::Component {
    TRELLIS_CLASS(UIPopUpAnimationHandler)
public:
    engine::Ref<engine::RectTransform> rectTransform;  // taken before the first frame
    float limitOfScale = 1.5f;
    float speedOfScalling = 0.05f;
    bool limitReached = false;
    bool isStartMoving = true;

    void start() override;
    void update() override;

    void startMoving() { isStartMoving = true; }
    // Back to scale 1 at once.
    void stopMoving();

private:
    bool badSpeed_ = false;
};
