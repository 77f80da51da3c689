#pragma once
// The end of a level, provided by the gameplay scene's level controller. Gameplay components (timers,
// triggers, fights) end the level through it without naming the controller.
namespace ports {

class LevelOutcome {
public:
    virtual void LevelCompleted() = 0;
    virtual void levelFailed() = 0;

protected:
    ~LevelOutcome() = default;
};

}  // namespace ports
