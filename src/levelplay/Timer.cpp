/*
 * Counts CurrentTime down in repeated ticks scheduled by name, refreshes the text on each and
 * reports a failed level through a port once nothing is left. StartTimer sets the time and begins
 * the ticks; PauseTimer and ResumeTimer stop and restart them without touching the time. isRunning
 * keeps a second schedule from being laid over the first. Formatting the time also moves the hurry
 * warning.
 */
#include "levelplay/Timer.h"

#include <cmath>
#include <cstdio>

#include "platform/runtime/Engine.h"
#include "ports/LevelOutcome.h"
#include "ports/Port.h"

TRELLIS_REGISTER(Timer)
void Timer::bind(engine::ClassBuilder<Timer>& b) {
    b.field("MaxTime", &Timer::MaxTime)
        .field("CurrentTime", &Timer::CurrentTime)
        .field("Interval", &Timer::Interval)
        .field("TimerText", &Timer::TimerText)
        .field("HurryText", &Timer::HurryText)
        .field("isCheckPointFormat", &Timer::isCheckPointFormat);
    b.op("StartTimer", &Timer::StartTimer)
        .op("PauseTimer", &Timer::PauseTimer)
        .op("ResumeTimer", &Timer::ResumeTimer)
        .op("StopTimer", &Timer::StopTimer)
        .op("ResetTimer", &Timer::ResetTimer)
        .op("UpdateTimer", &Timer::UpdateTimer)
        .op("ClearHurry", &Timer::ClearHurry);
}

namespace {
constexpr const char* kTick = "UpdateTimer";
}

void Timer::start() {
    showHurry(false);
    CurrentTimeSeconds = CurrentTime;
    // Set while the warning is hidden, so FormatTime doesn't raise it yet: a clock started at 8 s
    // shows none until ClearHurry has run. A time above 10 clears the flag at its first
    // formatting.
    isHurry = true;
    invoke("ClearHurry", 5);
}

void Timer::scheduleTicks() {
    // A tick that takes nothing off would never end the level, and one every frame forever.
    if (!(Interval > 0)) {
        engine::log().error("Timer: Interval " + std::to_string(Interval) + " must be above 0; using 1");
        Interval = 1;
    }
    invokeRepeating(kTick, Interval, Interval);
}

void Timer::StartTimer(float startTime) {
    if (isRunning) cancelInvoke(kTick);
    scheduleTicks();
    isRunning = true;
    CurrentTime = startTime;
    // Shown at once, because the first tick comes a whole Interval later.
    formatedTime = FormatTime();
    if (TimerText) TimerText->SetText(formatedTime);
}

void Timer::PauseTimer() {
    if (!isRunning) return;
    isRunning = false;
    cancelInvoke(kTick);
}

void Timer::StopTimer() { PauseTimer(); }

void Timer::ResumeTimer() {
    if (isRunning) return;
    scheduleTicks();
    isRunning = true;
}

void Timer::UpdateTimer() {
    CurrentTime -= Interval;
    formatedTime = FormatTime();
    if (TimerText) TimerText->SetText(formatedTime);
    else engine::log().error("Timer Text Missing!!!");
    if (CurrentTime <= 0) {
        engine::log().info("Time's Up . . . . .. . . . .  .");
        cancelInvoke(kTick);  // isRunning stays as it was
        if (auto* outcome = ports::get<ports::LevelOutcome>()) outcome->levelFailed();
    }
}

// The added 1e-6 lets a value such as 59.9999999 count as 60. 3725 s gives "01:02:05" with hours
// and "02:05" without.
std::string Timer::format(double seconds, bool withHours) {
    // Whole seconds of a time span; a clock that went below zero shows zero.
    long long total = seconds > 0 ? static_cast<long long>(std::floor(seconds + 1e-6)) : 0;
    int hours = static_cast<int>((total / 3600) % 24);
    int minutes = static_cast<int>((total / 60) % 60);
    int secs = static_cast<int>(total % 60);
    char buffer[32];
    if (withHours) std::snprintf(buffer, sizeof buffer, "%02d:%02d:%02d", hours, minutes, secs);
    else std::snprintf(buffer, sizeof buffer, "%02d:%02d", minutes, secs);
    return buffer;
}

std::string Timer::FormatTime() {
    std::string text = format(CurrentTime, isCheckPointFormat);
    // isHurry lets each change happen once: ticks of 1 s down from 12 show the warning at 10 and
    // hide it at 1.
    if (CurrentTime <= 1 && isHurry) {
        engine::log().info("Hide HurryTrue");
        showHurry(false);
        isHurry = false;
    } else if (CurrentTime > 1 && CurrentTime <= 10 && !isHurry) {
        isHurry = true;
        showHurry(true);
    } else if (CurrentTime > 10 && isHurry) {
        showHurry(false);
        isHurry = false;
    }
    return text;
}

void Timer::showHurry(bool on) {
    if (HurryText) HurryText->setActive(on);
}
