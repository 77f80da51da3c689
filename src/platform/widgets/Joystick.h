#pragma once
// The on-screen stick. Headless there is no touch: the stick's position is Input's held stick
// state (set by input scripts), and a Joystick reports it only while it is on screen, so hiding
// the game canvas or switching the joystick off stops the player as taking the thumb off would.
#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Registry.h"

namespace engine {

class Joystick : public Component {
    TRELLIS_CLASS(Joystick)
public:
    // Offsets shorter than this read as zero, as a real stick's rest position does.
    float deadZone = 0;

    // The held direction (x right, y forward, length <= 1), or zero while the joystick isn't on
    // screen (disabled, on an inactive object, or under a disabled canvas).
    Vec2 direction() const;
    void SetEnabled(bool on) { setEnabled(on); }
};

}  // namespace engine
