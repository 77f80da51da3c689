#pragma once
// The level clock: counts the level time down in ticks of `Interval` seconds of game time (so it
// slows with the time scale), shows it as minutes and seconds, raises the hurry warning in the
// last ten seconds and fails the level when the time is up (through the level-outcome port, so
// the timer needs no level controller of its own).
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Registry.h"
#include "platform/widgets/Text.h"

class Timer : public engine::Component {
    TRELLIS_CLASS(Timer)
public:
    static inline engine::Ref<Timer> Instance;

    float MaxTime = 0;  // restored by ResetTimer
    float CurrentTime = 0;  // seconds left
    float CurrentTimeSeconds = 0;  // CurrentTime as the scene started
    float Interval = 1;
    std::string formatedTime;
    engine::Ref<engine::Text> TimerText;
    engine::Ref<engine::GameObject> HurryText;  // optional
    bool isHurry = false;
    bool isRunning = false;
    bool isCheckPointFormat = false;  // show hours as well

    void awake() override { Instance = this; }
    void start() override;

    void StartTimer(float startTime);
    void PauseTimer();
    void ResumeTimer();
    void StopTimer();
    void ResetTimer() { CurrentTime = MaxTime; }

    // One tick, scheduled by name every Interval seconds.
    void UpdateTimer();
    // Formats CurrentTime and moves the hurry warning; returns the text.
    std::string FormatTime();
    // Ends the grace period after the scene starts, during which the warning counts as shown.
    void ClearHurry() { isHurry = false; }

    // "{0:D2}:{1:D2}" or, with hours, "{0:D2}:{1:D2}:{2:D2}"; negative times show as zero.
    static std::string format(double seconds, bool withHours);

private:
    void scheduleTicks();
    void showHurry(bool on);
};
