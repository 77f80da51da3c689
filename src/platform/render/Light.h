#pragma once
// A lamp in the scene: its colour and brightness, data only. The window lights every scene with one
// directional light; lamps such as an alarm or a camera's status light are state that scenes switch
// and colour (and that scripts and the inspector read).
#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Registry.h"

namespace engine {

class Light : public Component {
    TRELLIS_CLASS(Light)
public:
    Color color{1, 1, 1, 1};
    float intensity = 1;
    float range = 10;

    void SetEnabled(bool on) { setEnabled(on); }
};

}  // namespace engine
