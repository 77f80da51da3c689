/*
 * Makes each new engine context current and unwinds it on destruction.
 */
#include "platform/core/Context.h"

#include <atomic>

namespace engine {

std::size_t Context::nextSlotIndex() {
    static std::atomic<std::size_t> next{0};
    return next++;
}

Context::Context()
    : previous_(current_), scheduler_(time_, log_), world_(scheduler_, log_), clock_(time_.unscaledTime) {
    current_ = this;
}

Context::~Context() {
    world_.destroyAll();
    // A replaced slot is listed twice in order_; its second reset does nothing.
    for (auto it = order_.rbegin(); it != order_.rend(); ++it) slots_[*it].reset();
    current_ = previous_;
}

}  // namespace engine
