/*
 * Passes on the input's held stick while the joystick is shown, and zero otherwise.
 */
#include "platform/widgets/Joystick.h"

#include <cmath>

#include "platform/widgets/Canvas.h"
#include "platform/core/Context.h"
#include "platform/device/Input.h"

namespace engine {

TRELLIS_REGISTER(Joystick)
void Joystick::bind(ClassBuilder<Joystick>& b) {
    b.field("deadZone", &Joystick::deadZone);
    b.op("SetEnabled", &Joystick::SetEnabled);
}

Vec2 Joystick::direction() const {
    if (!isShownOnScreen(*this)) return {};
    const Vec2 held = input().stick();
    if (std::sqrt(held.x * held.x + held.y * held.y) < deadZone) return {};
    // Not rescaled past the dead zone: with deadZone 0.2, the length jumps from 0 to 0.2.
    return held;
}

}  // namespace engine
