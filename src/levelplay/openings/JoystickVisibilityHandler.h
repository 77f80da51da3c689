#pragma once
// Hides and shows the on-screen joystick's pictures during cut-scenes. Only the images go: the
// joystick itself stays on screen and keeps working as input. The images switched are those of
// the joystick's tree that are active at the moment of the call.
#include "platform/core/Component.h"
#include "platform/core/Registry.h"

class JoystickVisibilityHandler : public engine::Component {
    TRELLIS_CLASS(JoystickVisibilityHandler)
public:
    static inline engine::Ref<JoystickVisibilityHandler> Instance;

    engine::Ref<engine::GameObject> joystick;

    void awake() override { Instance = this; }

    void hideJoystick();
    void showJoystick();

private:
    void setImages(bool on);
};
