#include "platform/core/MainThread.h"

#include <algorithm>

#include "platform/core/Time.h"

namespace engine {

void MainThreadQueue::post(double dueRealTime, std::function<void()> callback) {
    pending_.emplace(std::make_pair(dueRealTime, seq_++), std::move(callback));
}

void MainThreadQueue::drain(double realTime) {
    // Only what was posted before this drain: a callback that posts another can't keep it going.
    const std::uint64_t end = seq_;
    for (auto it = pending_.begin(); it != pending_.end() && it->first.first <= realTime + kTimeEpsilon;) {
        if (it->first.second >= end) {
            ++it;
            continue;
        }
        std::function<void()> callback = std::move(it->second);
        it = pending_.erase(it);
        callback();
        // The callback may have posted entries before `it` (due now, posted later): they wait, and
        // `it` stays valid because a map's erase and insert leave other iterators alone.
    }
}

std::uint64_t ApplicationPauseHooks::subscribe(Hook hook) {
    hooks_.emplace_back(next_, std::move(hook));
    return next_++;
}

void ApplicationPauseHooks::unsubscribe(std::uint64_t token) {
    std::erase_if(hooks_, [token](const auto& h) { return h.first == token; });
}

void ApplicationPauseHooks::notify(bool paused) {
    auto hooks = hooks_;  // a hook may subscribe or unsubscribe while being told
    for (auto& [token, hook] : hooks) hook(paused);
}

}  // namespace engine
