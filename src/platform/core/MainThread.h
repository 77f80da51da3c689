#pragma once
// Answers of outside services (the ad networks, the consent service) reach the game the way a
// phone's SDKs deliver them: as callbacks on the main thread, run by the frame loop, never inside
// the call that asked. `MainThreadQueue` is that Event Queue: a service posts a callback with the
// real time at which it is due, and the engine drains the queue once per frame (after the
// scheduler, before the late updates). A callback posted while the queue drains runs at the next
// drain at the earliest, so a drain is bounded and a callback never runs inside its poster.
//
// `ApplicationPauseHooks` lets a service hear the application going to the background and coming
// back (the engine's notifyPause), as components do through onApplicationPause.
#include <cstdint>
#include <functional>
#include <map>
#include <utility>
#include <vector>

#include "platform/core/Context.h"

namespace engine {

class MainThreadQueue {
public:
    // Runs `callback` at the first drain at which the real time has reached `dueRealTime`.
    // Callbacks due at the same time run in the order they were posted.
    void post(double dueRealTime, std::function<void()> callback);
    // Runs the callbacks due at `realTime` that were posted before this drain began.
    void drain(double realTime);
    std::size_t pending() const { return pending_.size(); }

private:
    // Ordered by (due, order of posting): few entries are ever pending, so a map serves.
    std::map<std::pair<double, std::uint64_t>, std::function<void()>> pending_;
    std::uint64_t seq_ = 0;
};

class ApplicationPauseHooks {
public:
    using Hook = std::function<void(bool paused)>;
    // Returns a token for unsubscribe; hooks run in subscription order.
    std::uint64_t subscribe(Hook hook);
    void unsubscribe(std::uint64_t token);
    void notify(bool paused);

private:
    std::vector<std::pair<std::uint64_t, Hook>> hooks_;
    std::uint64_t next_ = 1;
};

// The current engine's queue and pause hooks.
inline MainThreadQueue& mainThread() { return perEngine<MainThreadQueue>(); }
inline ApplicationPauseHooks& applicationPauseHooks() { return perEngine<ApplicationPauseHooks>(); }

}  // namespace engine
