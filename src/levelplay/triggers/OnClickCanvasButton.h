#pragma once
// A clickable object with a zoom pulse: a click grows it to `scaleZoom` over `timeZoomOut`, runs
// the actions, and shrinks it back over `timeZoomIn`, in real time (it also plays while the game
// is paused). A click during a pulse is ignored. Scripts click it with `tap PATH`.
#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Registry.h"

namespace Trellis::Utilities {

class OnClickCanvasButton : public engine::Component {
    TRELLIS_CLASS(OnClickCanvasButton)
public:
    engine::ActionList onClick;
    engine::Vec3 scaleZoom{1.2f, 1.2f, 1.2f};
    float timeZoomOut = 0.05f;
    float timeZoomIn = 0.1f;
    bool running = false;

    void onEnable() override;
    void OnPointerClick();

private:
    engine::Routine pulse();
    engine::Routine scaleOver(engine::Vec3 from, engine::Vec3 to, float seconds);
};

}  // namespace Trellis::Utilities
