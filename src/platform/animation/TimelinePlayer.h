#pragma once
// Plays a cut-scene's timeline headless: a clock from 0 to `duration` in game time, advanced in
// update(), and signals — scene actions fired once each when the clock passes their time.
//
// Within a frame, signals fire in time order (authored order for equal times), each with the
// clock set to its time. When a signal's actions pause or stop the timeline (or restart it, or
// move its clock), the later signals of that frame wait: after resume() they fire as the clock
// moves on from the pausing signal's time. A frame that advances past several signals fires
// them all; only setTime() skips signals (those before the new time).
#include <cstdint>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Registry.h"

namespace engine {

// At the end: Hold keeps playing on the last moment, None stops (running onStopped), Loop
// starts over from 0 with every signal armed again.
enum class TimelineWrapMode { Hold, None, Loop };
enum class TimelineState { Stopped, Playing, Paused };

}  // namespace engine

TRELLIS_ENUM(engine::TimelineWrapMode, "Hold", "None", "Loop")

namespace engine {

struct TimelineSignal {
    float time = 0;  // seconds from the start; a negative time is a logged error and never fires
    ActionList actions;
    static void bind(RecordBuilder<TimelineSignal>& b);
};

class TimelinePlayer : public Component {
    TRELLIS_CLASS(TimelinePlayer)
public:
    float duration = 0;
    TimelineWrapMode wrapMode = TimelineWrapMode::Hold;
    bool playOnAwake = true;
    std::vector<TimelineSignal> signals;
    ActionList onStopped;  // after stop() and at the end with wrap mode None

    // From the start when stopped; a paused timeline resumes; a playing one goes on.
    void play();
    void pause();
    void resume();
    // Back to 0 and stopped; runs onStopped if it wasn't stopped already.
    void stop();
    // Moves the clock (clamped to 0..duration) without firing what lies between; signals at or
    // after the new time fire when it gets there.
    void setTime(double t);

    double time() const { return time_; }
    TimelineState state() const { return state_; }
    bool isPlaying() const { return state_ == TimelineState::Playing; }

    // playOnAwake plays each time it becomes live; it stops (without onStopped) when it isn't.
    void onEnable() override;
    void onDisable() override;
    void update() override;

    void Play() { play(); }
    void Pause() { pause(); }
    void Resume() { resume(); }
    void Stop() { stop(); }
    void SetTime(float t) { setTime(t); }

private:
    // Signal indices by time, built at play; bad signals are reported then and left out.
    void arm();
    void rearm(double from);
    // Fires the signals due up to `until`; false when their actions interrupted the run.
    bool fireUntil(double until);
    void advance(double dt);
    void finish();  // wrap mode None at the end
    double length() const { return duration > 0 ? duration : 0; }

    TimelineState state_ = TimelineState::Stopped;
    double time_ = 0;
    std::vector<std::size_t> order_;  // signals in firing order
    std::size_t next_ = 0;            // first of order_ not yet fired in this pass
    std::uint64_t run_ = 0;           // bumped by anything that moves the clock or the state from outside
    bool reported_ = false;
};

}  // namespace engine
