#pragma once
// The older flow's start-up splash: initialises the older key set, waits, opens the main menu.
#include "platform/core/Component.h"
#include "platform/core/Registry.h"

class Splash : public engine::Component {
    TRELLIS_CLASS(Splash)
public:
    float Time = 0;  // seconds of game time to wait; set in the scene

    void start() override;

private:
    engine::Routine run();
};
