#pragma once
// The level controller and interface toggler as a level template's scene actions reach them. A
// template's paths point only inside its own tree, so a level authored as a template can't name the
// gameplay scene's GameController object; it names this component instead, which calls the
// scene's Instance (and does nothing, with a logged error, while there is none).
#include "platform/core/Component.h"
#include "platform/core/Registry.h"

class LevelHooks : public engine::Component {
    TRELLIS_CLASS(LevelHooks)
public:
    void LevelCompleted();
    void levelFailed();
    void LevelCompletedAfter(float seconds);
    void levelFailedAfter(float seconds);
    void reachedCurrentTarget();
    void showCurrentHelp();
    void setActiveMapNavigation(bool on);
    void StartParty();
    void enableUI();
    void disableUI();
};
