#include "platform/core/Log.h"

#include <cstdio>

namespace engine {

void Log::write(LogLevel level, std::string_view message) {
    if (hooks_.empty()) {
        if (echo_)
            std::fprintf(stderr, "%s%.*s\n", level == LogLevel::Error ? "error: " : "",
                         static_cast<int>(message.size()), message.data());
        return;
    }
    // Copy: a hook may subscribe or unsubscribe while we iterate.
    auto hooks = hooks_;
    for (auto& e : hooks) e.hook(level, message);
}

int Log::subscribe(Hook hook) {
    hooks_.push_back({nextId_, std::move(hook)});
    return nextId_++;
}

void Log::unsubscribe(int id) {
    std::erase_if(hooks_, [id](const Entry& e) { return e.id == id; });
}

}  // namespace engine
