#pragma once
// The shell's main menu buttons: level selection and the garage through the loading scene, and
// the more-games, privacy-policy and rate-us pages opened with the system.
#include "platform/core/Component.h"
#include "platform/core/Registry.h"

namespace Trellis {

class MainMenuButtonHandler : public engine::Component {
    TRELLIS_CLASS(MainMenuButtonHandler)
public:
    void startLevelSelection();
    void startGarage();
    void moreAppsButtonPressed();
    void privacyPolicyButtonPressed();
    void rateUsButtonPressed();
};

}  // namespace Trellis
