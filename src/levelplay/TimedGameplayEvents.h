#pragma once
// A list of timed scene events that scene actions can start: the controller runs them, so they
// end with the gameplay scene.
#include <vector>

#include "levelplay/GameController.h"

class TimedGameplayEvents : public engine::Component {
    TRELLIS_CLASS(TimedGameplayEvents)
public:
    std::vector<GameplayEvent> gameplayEvents;
    void InvokeGameEvent();
};
