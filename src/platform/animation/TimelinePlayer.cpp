/*
 * Each update() passes the frame's game time to advance(), which moves the clock forward, fires
 * the signals it reaches and applies the wrap mode at the end. Starting from stopped makes arm()
 * sort the indices of usable signals into order_, so times edited during a run don't reorder it
 * until the next such start. next_ is the cursor into that order, moved on by fireUntil() and set
 * again by rearm() or a wrap. Signal actions can call back into the player, so run_ counts changes
 * such as a stop or a seek and tells fireUntil() to abandon the rest of the frame.
 */
#include "platform/animation/TimelinePlayer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "platform/core/Context.h"

namespace engine {

void TimelineSignal::bind(RecordBuilder<TimelineSignal>& b) {
    b.field("time", &TimelineSignal::time).field("actions", &TimelineSignal::actions);
}

TRELLIS_REGISTER(TimelinePlayer)
void TimelinePlayer::bind(ClassBuilder<TimelinePlayer>& b) {
    b.field("duration", &TimelinePlayer::duration)
        .field("wrapMode", &TimelinePlayer::wrapMode)
        .field("playOnAwake", &TimelinePlayer::playOnAwake)
        .field("signals", &TimelinePlayer::signals)
        .field("onStopped", &TimelinePlayer::onStopped);
    b.op("Play", &TimelinePlayer::Play)
        .op("Pause", &TimelinePlayer::Pause)
        .op("Resume", &TimelinePlayer::Resume)
        .op("Stop", &TimelinePlayer::Stop)
        .op("SetTime", &TimelinePlayer::SetTime);
}

namespace {
// A frame that spans more loops than this (a tiny looping timeline at a large time scale) skips
// the signals of the extra loops instead of firing them over and over.
constexpr int kMaxWrapsPerFrame = 64;

std::string seconds(double t) {
    char text[32];
    std::snprintf(text, sizeof text, "%g s", t);
    return text;
}
}  // namespace

void TimelinePlayer::play() {
    if (state_ == TimelineState::Paused) return resume();
    if (state_ == TimelineState::Playing) return;
    arm();
    // arm() leaves the cursor at the first signal; a clock moved by setTime() while stopped needs
    // it past the earlier ones.
    rearm(time_);
    state_ = TimelineState::Playing;
    ++run_;
}

void TimelinePlayer::pause() {
    if (state_ != TimelineState::Playing) return;
    state_ = TimelineState::Paused;
    // Counted so that actions which pause and resume at once still end this frame's firing, though
    // the state reads Playing again.
    ++run_;
}

void TimelinePlayer::resume() {
    if (state_ == TimelineState::Paused) state_ = TimelineState::Playing;
}

void TimelinePlayer::stop() {
    if (state_ == TimelineState::Stopped) return;
    state_ = TimelineState::Stopped;
    time_ = 0;
    ++run_;
    onStopped.run();
}

void TimelinePlayer::setTime(double t) {
    time_ = std::clamp(t, 0.0, length());
    rearm(time_);
    ++run_;
}

void TimelinePlayer::onEnable() {
    if (playOnAwake) play();
}

void TimelinePlayer::onDisable() {
    state_ = TimelineState::Stopped;
    time_ = 0;
    ++run_;
}

void TimelinePlayer::update() { advance(engine::time().deltaTime); }

void TimelinePlayer::arm() {
    order_.clear();
    // The same fields give the same errors at every play: only the first play with any reports.
    const bool quiet = reported_;
    auto report = [&](const std::string& what) {
        reported_ = true;
        if (!quiet)
            log().error("TimelinePlayer on '" + (gameObject() ? gameObject()->path() : std::string("?")) +
                        "': " + what);
    };
    if (duration < 0) report("duration " + seconds(duration) + " is negative; it plays as 0");
    if (wrapMode == TimelineWrapMode::Loop && length() <= 0)
        report("a looping timeline needs a duration above 0; it holds instead");
    for (std::size_t i = 0; i < signals.size(); ++i) {
        float t = signals[i].time;
        std::string at = "signals[" + std::to_string(i) + "] at " + seconds(t);
        // Written as a negation so that a NaN time is rejected here too and doesn't reach the
        // sort, whose ordering it would break.
        if (!(t >= 0)) report(at + " is before the start and never fires");
        else if (t > length() + kTimeEpsilon)
            report(at + " is after the end (" + seconds(length()) + ") and never fires");
        else order_.push_back(i);
    }
    std::stable_sort(order_.begin(), order_.end(),
                     [this](std::size_t a, std::size_t b) { return signals[a].time < signals[b].time; });
    next_ = 0;
}

void TimelinePlayer::rearm(double from) {
    next_ = 0;
    while (next_ < order_.size() && order_[next_] < signals.size() && signals[order_[next_]].time + kTimeEpsilon < from)
        ++next_;
}

bool TimelinePlayer::fireUntil(double until) {
    const std::uint64_t run = run_;
    while (next_ < order_.size()) {
        std::size_t i = order_[next_];
        if (i >= signals.size()) {  // code shortened the list since play
            ++next_;
            continue;
        }
        if (signals[i].time > until + kTimeEpsilon) break;
        // Moved on before the actions run, so a signal that pauses the timeline isn't fired again
        // on resume.
        ++next_;
        time_ = signals[i].time;
        // A copy: the actions may edit this timeline's signals while they run.
        ActionList actions = signals[i].actions;
        actions.run();
        if (run_ != run || state_ != TimelineState::Playing) return false;
    }
    return true;
}

void TimelinePlayer::advance(double dt) {
    if (state_ != TimelineState::Playing) return;
    const double end = length();
    double target = time_ + dt;
    for (int wraps = 0;; ++wraps) {
        if (!fireUntil(std::min(target, end))) return;
        if (target + kTimeEpsilon < end) {
            time_ = target;
            return;
        }
        if (wrapMode == TimelineWrapMode::None) return finish();
        if (wrapMode == TimelineWrapMode::Hold || end <= 0) {
            time_ = end;
            return;
        }
        // With duration 10, the clock at 9.5 and a 1 s frame, the target 10.5 fires signals up to
        // 10, becomes 0.5 here, and the next pass fires those from 0 to 0.5.
        target -= end;
        if (wraps >= kMaxWrapsPerFrame) {
            // A 1 s loop given a 100.5 s frame from 0 fires 65 passes, which leaves a target of
            // 35.5; the clock then lands on 0.5 with the signals before that skipped.
            time_ = std::fmod(target, end);
            rearm(time_);
            return;
        }
        time_ = 0;
        next_ = 0;
    }
}

void TimelinePlayer::finish() {
    // State and clock are reset before onStopped runs, so its actions can call play() and start
    // again from 0.
    state_ = TimelineState::Stopped;
    time_ = 0;
    ++run_;
    onStopped.run();
}

}  // namespace engine
