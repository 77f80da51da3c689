#pragma once
// The gameplay scene's interface toggler, as the level controller uses it: the gameplay canvas and
// the joystick's images (the joystick object itself stays active).
namespace ports {

class InterfaceToggles {
public:
    virtual void EnableGameCanvas() = 0;
    virtual void DisableGameCanvas() = 0;
    virtual void enableJoyStick() = 0;
    virtual void DisableJoyStick() = 0;

protected:
    ~InterfaceToggles() = default;
};

}  // namespace ports
