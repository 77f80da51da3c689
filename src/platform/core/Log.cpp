#include "platform/core/Log.h"

#include <cstdio>
#include <string>

namespace engine {

void Log::write(LogLevel level, std::string_view message) {
    if (hooks_.empty()) {
        if (echo_)
            std::fprintf(stderr, "%s%.*s\n", level == LogLevel::Error ? "error: " : "",
                         static_cast<int>(message.size()), message.data());
        if (unheard_.size() < kUnheardLimit) unheard_.push_back({level, std::string(message)});
        else ++unheardDropped_;
        return;
    }
    // Copy: a hook may subscribe or unsubscribe while we iterate.
    auto hooks = hooks_;
    for (auto& e : hooks) e.hook(level, message);
}

int Log::subscribe(Hook hook) {
    // A copy: the hook may write to the log, which (with no hook subscribed yet) adds to the list.
    const auto unheard = unheard_;
    for (const Unheard& u : unheard) hook(u.level, u.message);
    if (unheardDropped_ > 0)
        hook(LogLevel::Info, "log: " + std::to_string(unheardDropped_) +
                                 " more messages written before anyone listened are not shown");
    hooks_.push_back({nextId_, std::move(hook)});
    return nextId_++;
}

void Log::unsubscribe(int id) {
    std::erase_if(hooks_, [id](const Entry& e) { return e.id == id; });
}

}  // namespace engine
